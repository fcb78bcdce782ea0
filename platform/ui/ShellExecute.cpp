/*
 * Opens a local document with the desktop's program. ShellExecute checks the verb, resolves the
 * name to an absolute path and rejects anything that is not a plain, non-executable file. It hands
 * the rest to the opener set by SetFileOpener or, while none is set, to QDesktopServices.
 */
#include "platform/ui/ShellExecute.h"

#include "platform/base/FileSystem.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace pellix::ui {
namespace {

bool OpenWithDesktop(const std::string& nativePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(nativePath)));
}

FileOpener g_opener = nullptr;

HINSTANCE Result(intptr_t code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

void SetFileOpener(FileOpener opener)
{
    g_opener = opener;
}

} // namespace pellix::ui

HINSTANCE ShellExecute(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR lpDirectory, INT)
{
    using pellix::ui::Result;
    // A null or empty verb counts as open, and the comparison ignores case.
    if (lpOperation && *lpOperation && CString(lpOperation).CompareNoCase("open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);
    std::string path = pellix::ToNativePath(lpFile);
    if (path.front() != '/') {
        std::string folder = lpDirectory && *lpDirectory ? pellix::ToNativePath(lpDirectory) : std::string();
        if (folder.empty()) {
            char cwd[4096];
            if (!::getcwd(cwd, sizeof cwd))
                return Result(SE_ERR_PNF);
            folder = cwd;
        }
        if (folder.front() != '/')
            return Result(SE_ERR_PNF);
        // The name a.txt in the folder /tmp or /tmp/ gives /tmp/a.txt either way.
        path = folder + (folder.back() == '/' ? "" : "/") + path;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Result(errno == ENOENT ? SE_ERR_FNF : SE_ERR_PNF);
    // A program, or a launcher the desktop would run, is no document.
    const bool launcher = path.size() >= 8 && CString(path.substr(path.size() - 8).c_str()).CompareNoCase(".desktop") == 0;
    // stat follows a link, so a link to a regular file passes. An execute bit for any one class is
    // enough to refuse the file.
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) || launcher)
        return Result(SE_ERR_ACCESSDENIED);
    const pellix::ui::FileOpener open = pellix::ui::g_opener ? pellix::ui::g_opener : pellix::ui::OpenWithDesktop;
    // 33 is the first value above 32, the range that callers read as success.
    return Result(open(path) ? 33 : SE_ERR_NOASSOC);
}
