#include "core/classes/values/DiskPath.h"

#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/FileBeside.h"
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
    struct stat existing;
    const bool replacing = ::lstat(nativePath.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode);
    std::string temp;
    const int fd = pellix::CreateFileBeside(nativePath, temp);
    if (fd < 0)
        return errno;
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!error && replacing && ::fchmod(fd, existing.st_mode & 0777) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.c_str(), nativePath.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(temp.c_str());
    return error;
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
    file.m_hFile = fd;
    file.m_bCloseOnDelete = TRUE;
    file.SetFilePath(shown); // failures name the file being saved, not its temporary
    return temp;
}

} // namespace pellix::core
