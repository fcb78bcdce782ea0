// File-type registration for a program run from its build tree (WinApp.h).
#include "platform/ui/ShellFileTypes.h"
#include "platform/ui/WinApp.h"

#include "platform/base/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace pellix::ui {

namespace {

// Desktop entries and MIME packages are a few kilobytes; anything larger is not one of ours.
constexpr qint64 kMaxFileSize = 64 * 1024;

QString ReadSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return QString();
    return QString::fromUtf8(file.read(kMaxFileSize));
}

bool CopySmallFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxFileSize)
        return false;
    const QByteArray bytes = in.read(kMaxFileSize);
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    QSaveFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// The user's desktop database lists, per file type, every entry of the user's folder that opens it;
// with many programs installed for the user it grows past the entries' limit.
constexpr qint64 kMaxCacheSize = 8 * 1024 * 1024;

// Takes `entries` (file names) out of every type's list of the desktop database at `path`; a type
// left with none goes. false when nothing changed, or the file is missing or not one to touch.
bool UnlistEntries(const QString& path, const QStringList& entries)
{
    // Only a plain file: a pipe would hold the start until someone writes to it.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCacheSize)
        return false;
    const QList<QByteArray> lines = file.read(kMaxCacheSize).split('\n');
    file.close();
    QByteArray out;
    bool changed = false, inCache = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line's end stays as it was: a database written with "\r\n" keeps them.
        const bool crlf = lines[i].endsWith('\r');
        const QByteArray line = crlf ? lines[i].chopped(1) : lines[i];
        if (line.startsWith('['))
            inCache = line.trimmed() == "[MIME Cache]";
        // A comment is the other program's words: kept as it stands, whatever it names.
        const qsizetype equals = line.startsWith('#') ? -1 : line.indexOf('=');
        QList<QByteArray> kept;
        bool dropped = false;
        if (inCache && equals > 0) {
            for (const QByteArray& entry : line.mid(equals + 1).split(';')) {
                if (entries.contains(QString::fromUtf8(entry.trimmed())))
                    dropped = true;
                else if (!entry.isEmpty())
                    kept << entry;
            }
        }
        if (dropped) {
            changed = true;
            if (kept.isEmpty())
                continue;
            out += line.left(equals + 1) + kept.join(';') + ';';
        } else {
            out += line;
        }
        if (crlf)
            out += '\r';
        if (i + 1 < lines.size())
            out += '\n';
    }
    if (!changed)
        return false;
    QSaveFile save(path);
    return save.open(QIODevice::WriteOnly) && save.write(out) == out.size() && save.commit();
}

// A build tree's program keeps the entry it registers beside it, in desktop/<id>.desktop.
bool IsBuildTreeProgram(const QString& program, const QString& id)
{
    return QFileInfo::exists(QFileInfo(program).absolutePath() + QStringLiteral("/desktop/") + id +
                             QStringLiteral(".desktop"));
}

} // namespace

QStringList DesktopEntryMimeTypes(const QString& desktopEntryText)
{
    QStringList types;
    bool inEntry = false;
    for (const QString& raw : desktopEntryText.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("MimeType=")))
            for (const QString& type : line.mid(9).split(';', Qt::SkipEmptyParts))
                types << type.trimmed();
    }
    return types;
}

QStringList UnknownMimeTypes(const QStringList& types)
{
    QMimeDatabase db;
    QStringList unknown;
    for (const QString& type : types)
        if (!db.mimeTypeForName(type).isValid())
            unknown << type;
    return unknown;
}

QString DesktopEntryProgram(const QString& desktopEntryText)
{
    bool inEntry = false;
    for (const QString& raw : desktopEntryText.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec=")))
            continue;
        // The key's own escapes first (\\ and \s), then the command line's quoting.
        QString exec;
        const QString value = line.mid(5).trimmed();
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == '\\' || value[i + 1] == 's')) {
                exec += value[i + 1] == 's' ? QChar(' ') : QChar('\\');
                ++i;
            } else {
                exec += value[i];
            }
        }
        QString program;
        if (exec.startsWith('"')) {
            // A quoted argument: \" \` \$ \\ stand for the character itself.
            for (qsizetype i = 1; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size())
                    ++i;
                program += exec[i];
            }
        } else {
            program = exec.section(' ', 0, 0);
        }
        return program.startsWith('/') ? program : QString();
    }
    return QString();
}

QString BuildTreeRegistrationName(const QString& id) { return id + QStringLiteral(".BuildTree"); }

ShellChanges UpdateShellRegistration(const QString& id, const ShellPlaces& places)
{
    ShellChanges changes;
    if (id.isEmpty() || places.dataHome.isEmpty())
        return changes;
    const QString applications = places.dataHome + QStringLiteral("/applications/");
    const QString packages = places.dataHome + QStringLiteral("/mime/packages/");
    const QString buildName = BuildTreeRegistrationName(id);
    const QString buildEntry = applications + buildName + QStringLiteral(".desktop");
    // The user's desktop database ranks above every system folder's. A build tree's entry listed
    // there would open homework even once the package's entry is installed, and one that is gone
    // would open nothing; so it never lists the build tree's entry, nor one under the package's
    // name that the user's folder does not hold. Desktops that read the entries themselves, and
    // xdg-open where no database names a program for a type, still find the build tree's.
    const auto unlist = [&] {
        QStringList entries{buildName + QStringLiteral(".desktop")};
        if (!QFileInfo::exists(applications + id + QStringLiteral(".desktop")))
            entries << id + QStringLiteral(".desktop");
        if (UnlistEntries(applications + QStringLiteral("mimeinfo.cache"), entries))
            changes.desktop = true;
    };

    // Entries that start nothing, or that shadow the package's entry with a build tree's program.
    for (const QString& folder : {applications, places.legacyMenuDir + '/'}) {
        if (folder == QStringLiteral("/"))
            continue;
        for (const QString& name : {id, buildName}) {
            const QString path = folder + name + QStringLiteral(".desktop");
            if (!QFileInfo::exists(path))
                continue;
            const QString program = DesktopEntryProgram(ReadSmallFile(path));
            if (program.isEmpty())
                continue;
            if ((!QFileInfo::exists(program) || (name == id && IsBuildTreeProgram(program, id))) &&
                QFile::remove(path) && folder == applications)
                changes.desktop = true;
        }
    }

    bool installed = places.buildEntry.isEmpty();
    for (const QString& dir : places.dataDirs)
        if (!dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/applications/") + id + QStringLiteral(".desktop")))
            installed = true;
    if (installed) {
        // The build tree's registration, and the types older ones left under the package's name.
        if (QFile::exists(buildEntry) && QFile::remove(buildEntry))
            changes.desktop = true;
        for (const QString& name : {buildName, id}) {
            const QString package = packages + name + QStringLiteral(".xml");
            if (QFile::exists(package) && QFile::remove(package))
                changes.mime = true;
        }
        unlist();
        return changes;
    }

    if (!places.typesKnown || !QFileInfo::exists(buildEntry)) {
        if (CopySmallFile(places.buildPackage, packages + buildName + QStringLiteral(".xml")))
            changes.mime = true;
        if (CopySmallFile(places.buildEntry, buildEntry))
            changes.desktop = true;
    }
    unlist();
    return changes;
}

} // namespace pellix::ui

void CWinApp::RegisterShellFileTypes(BOOL /*bCompat*/)
{
    const std::string programDir = pellix::paths::ProgramDir();
    if (programDir.empty())
        return;
    pellix::ui::ShellPlaces places;
    places.dataHome = QString::fromStdString(pellix::paths::XdgDataHome());
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    places.dataDirs = (dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dataDirs)
                          .split(':', Qt::SkipEmptyParts);
    places.legacyMenuDir = QString::fromStdString(pellix::paths::HomeDir()) + QStringLiteral("/.gnome/apps");
    QString id = QGuiApplication::desktopFileName();
    // Installed, the package manager has registered what the installation holds; a build tree
    // registers the entry and types it keeps in its desktop folder.
    if (pellix::paths::DataDir() == programDir) {
        const QDir folder(QString::fromStdString(programDir + "/desktop"));
        const QStringList entries = folder.entryList({QStringLiteral("*.desktop")}, QDir::Files);
        const QStringList packages = folder.entryList({QStringLiteral("*.xml")}, QDir::Files);
        if (entries.size() != 1 || packages.size() != 1)
            return;
        id = QFileInfo(entries.front()).completeBaseName();
        places.buildEntry = folder.filePath(entries.front());
        places.buildPackage = folder.filePath(packages.front());
        QFile entry(places.buildEntry);
        if (!entry.open(QIODevice::ReadOnly) || entry.size() > pellix::ui::kMaxFileSize)
            return;
        places.typesKnown =
            pellix::ui::UnknownMimeTypes(pellix::ui::DesktopEntryMimeTypes(QString::fromUtf8(entry.readAll()))).isEmpty();
    }
    const pellix::ui::ShellChanges changes = pellix::ui::UpdateShellRegistration(id, places);
    // The tools may be missing; the program runs the same without the databases rebuilt.
    const auto start = [this](const QString& name, const QStringList& arguments) {
        const QString tool = QStandardPaths::findExecutable(name);
        if (tool.isEmpty())
            return;
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(tool, arguments);
        m_shellRegistration.push_back(std::move(process));
    };
    // The user's desktop database was kept by UpdateShellRegistration itself: its tool would list
    // the build tree's entry there.
    if (changes.mime)
        start(QStringLiteral("update-mime-database"), {places.dataHome + QStringLiteral("/mime")});
}
