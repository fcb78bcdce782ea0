#pragma once
// What CWinApp::RegisterShellFileTypes reads, without a window.
#include <QString>
#include <QStringList>

namespace pellix::ui {

// The types of a desktop entry's "MimeType=" key (its [Desktop Entry] group only).
QStringList DesktopEntryMimeTypes(const QString& desktopEntryText);
// Those of `types` the system's MIME database does not know.
QStringList UnknownMimeTypes(const QStringList& types);

} // namespace pellix::ui
