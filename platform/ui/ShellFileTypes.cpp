// File-type registration for a program run from its build tree (WinApp.h).
#include "platform/ui/ShellFileTypes.h"
#include "platform/ui/WinApp.h"

#include "platform/base/Paths.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace pellix::ui {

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

} // namespace pellix::ui

void CWinApp::RegisterShellFileTypes(BOOL /*bCompat*/)
{
    const std::string programDir = pellix::paths::ProgramDir();
    // Installed, the package manager has registered what the installation holds.
    if (programDir.empty() || pellix::paths::DataDir() != programDir)
        return;
    const QDir folder(QString::fromStdString(programDir + "/desktop"));
    const QStringList entries = folder.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    const QStringList packages = folder.entryList({QStringLiteral("*.xml")}, QDir::Files);
    if (entries.size() != 1 || packages.size() != 1)
        return;
    QFile entry(folder.filePath(entries.front()));
    if (!entry.open(QIODevice::ReadOnly) || entry.size() > 64 * 1024)
        return;
    if (pellix::ui::UnknownMimeTypes(pellix::ui::DesktopEntryMimeTypes(QString::fromUtf8(entry.readAll()))).isEmpty())
        return;
    // The tools may be missing; the program runs the same without the registration.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString xdgMenu = QStandardPaths::findExecutable(QStringLiteral("xdg-desktop-menu"));
    const auto start = [this](const QString& tool, const QString& file) {
        if (tool.isEmpty())
            return;
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(tool, {QStringLiteral("install"), QStringLiteral("--mode"), QStringLiteral("user"),
                              QStringLiteral("--novendor"), file});
        m_shellRegistration.push_back(std::move(process));
    };
    start(xdgMime, folder.filePath(packages.front()));
    start(xdgMenu, entry.fileName());
}
