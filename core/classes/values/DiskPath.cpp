/*
 * Thin wrappers over the platform's path and file helpers, plus the two halves of a save through a
 * temporary: OpenReplacementBeside creates the temporary and CommitReplacement makes it the
 * target. The caller serializes in between and, on failure, aborts the file and unlinks the
 * temporary.
 */
#include "core/classes/values/DiskPath.h"

#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileRights.h"
#include "platform/base/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellix::core {

std::string DiskPath(const CString& path)
{
    return pellix::ToNativePath(path);
}

LONG OsErrorFromErrno(int error)
{
    return CFileException::ErrnoToOsError(error);
}

int ReplaceFileContents(const std::string& nativePath, std::string_view bytes)
{
    return pellix::ReplaceFileWhole(nativePath, bytes);
}

CString OpenTemporaryBeside(CFile& file, const CString& path)
{
    return pellix::FromNativePath(OpenTemporaryBeside(file, DiskPath(path), path));
}

std::string OpenTemporaryBeside(CFile& file, const std::string& nativePath, const CString& shown)
{
    std::string temp;
    const int fd = pellix::CreateFileBeside(nativePath, temp);
    if (fd < 0)
        CFileException::ThrowErrno(errno, shown);
    // The CFile takes over the descriptor and closes it when it is closed or destroyed.
    file.m_hFile = fd;
    file.m_bCloseOnDelete = TRUE;
    file.SetFilePath(shown); // failures name the file being saved, not its temporary
    return temp;
}

std::string OpenReplacementBeside(CFile& file, const std::string& nativeTarget, const CString& shown)
{
    struct stat existing;
    // lstat does not follow links, so a link at the target counts as not replacing: no write check
    // is made and no rights are copied.
    const bool replacing = ::lstat(nativeTarget.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode);
    // Opening it for writing would fail, and renaming over it must not succeed instead.
    if (replacing && ::access(nativeTarget.c_str(), W_OK) != 0)
        CFileException::ThrowErrno(errno, shown);
    // Made new, never opened by name: a link planted under the temporary's name is not followed.
    std::string temp = OpenTemporaryBeside(file, nativeTarget, shown);
    if (replacing)
        pellix::TakeRightsOf(file.m_hFile, existing);
    return temp;
}

pellix::FileIdentity CommitReplacement(CFile& file, const std::string& temp, const std::string& nativeTarget,
                                       const CString& shown)
{
    // The data reaches the disk before the rename, so the target never names a partly written
    // file; the identity is read while the descriptor is still open.
    if (::fsync(file.m_hFile) != 0)
        CFileException::ThrowErrno(errno, shown);
    const pellix::FileIdentity written = pellix::IdentityOf(file.m_hFile);
    file.Close();
    if (::rename(temp.c_str(), nativeTarget.c_str()) != 0)
        CFileException::ThrowErrno(errno, shown);
    return written;
}

} // namespace pellix::core
