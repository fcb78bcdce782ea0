#pragma once
// What CWinApp::RegisterShellFileTypes reads and writes, without a window.
#include <QString>
#include <QStringList>

namespace pellix::ui {

// The types of a desktop entry's "MimeType=" key (its [Desktop Entry] group only).
QStringList DesktopEntryMimeTypes(const QString& desktopEntryText);
// Those of `types` the system's MIME database does not know.
QStringList UnknownMimeTypes(const QStringList& types);
// The program a desktop entry's "Exec=" key starts, when it is named by an absolute path
// (quoted or not); "" for a name looked up in the path, or no key.
QString DesktopEntryProgram(const QString& desktopEntryText);

// Where the per-user registration of a program's desktop entry and file types lives.
struct ShellPlaces {
    QString dataHome;         // XDG_DATA_HOME: applications/ and mime/packages/
    QStringList dataDirs;     // XDG_DATA_DIRS: where an installation's entry is found
    QString legacyMenuDir;    // ~/.gnome/apps, where older registrations left copies
    // A build tree's program: its entry and MIME package to register (empty when installed),
    // and whether the system already knows every type of that entry.
    QString buildEntry;
    QString buildPackage;
    bool typesKnown = false;
};

// What changed: desktop entries or the user's desktop database (desktop), MIME packages (mime),
// whose database is then to be rebuilt.
struct ShellChanges {
    bool desktop = false;
    bool mime = false;
};

// The name a build tree registers its entry and types under for the entry id `id`: never the
// package's own, so that it cannot shadow an installed program's entry.
QString BuildTreeRegistrationName(const QString& id);

// Brings the per-user registration of entry id `id` up to date:
// - a per-user entry (either name) whose program is gone is removed, and so is one under the
//   package's name that starts a build tree's program (left by older registrations);
// - where an installation's entry exists (or the program is installed), the build tree's
//   registration is removed: the installed program's entry wins;
// - otherwise a build tree registers its entry and types under its own name when the system
//   lacks a type or its entry is missing. Only the entry and the MIME package are written;
// - the user's desktop database (applications/mimeinfo.cache, where there is one) lists neither
//   the build tree's entry nor one under the package's name that the user's folder lacks: it
//   ranks above an installation's, whose entry then wins from the moment it is installed.
ShellChanges UpdateShellRegistration(const QString& id, const ShellPlaces& places);

} // namespace pellix::ui
