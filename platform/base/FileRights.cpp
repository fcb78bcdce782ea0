#include "platform/base/FileRights.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellix {

namespace {

int OpenFolderAt(int parent, const std::string& name, int flags)
{
    int fd;
    do {
        fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

void GiveNewRights(int made, int folder, const std::string& path, unsigned mode)
{
    struct stat parent {};
    int found;
    if (folder != AT_FDCWD) {
        found = ::fstat(folder, &parent);
    } else {
        const size_t slash = path.find_last_of('/');
        found = ::stat(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash).c_str(), &parent);
    }
    struct stat st {};
    if (found != 0 || !S_ISDIR(parent.st_mode) || !IsGroupSharedFolder(parent.st_mode) || ::fstat(made, &st) != 0)
        return;
    const mode_t wanted = (st.st_mode & 07777) | (mode & S_IRWXG);
    if (wanted != (st.st_mode & 07777))
        ::fchmod(made, wanted);
}

int MakeFolderAt(int parent, const std::string& name, unsigned mode)
{
    if (::mkdirat(parent, name.c_str(), mode & 0777) != 0)
        return errno;
    // The folder just made, never a link someone put in its place since.
    const int fd = OpenFolderAt(parent, name, O_NOFOLLOW);
    if (fd >= 0) {
        GiveNewRights(fd, parent, name, mode);
        ::close(fd);
    }
    return 0;
}

int MakeFolders(const std::string& nativePath)
{
    if (nativePath.empty())
        return ENOENT;
    // Walked by descriptors: each folder is made in, and judged by, the folder it is really in.
    // Held only to go on from (O_PATH): a folder this account may pass but not list is on the way
    // as for "mkdir -p".
    int at = OpenFolderAt(AT_FDCWD, nativePath[0] == '/' ? "/" : ".", O_PATH);
    if (at < 0)
        return errno;
    size_t start = 0;
    while (start < nativePath.size()) {
        size_t end = nativePath.find('/', start);
        if (end == std::string::npos)
            end = nativePath.size();
        const std::string part = nativePath.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        int next = OpenFolderAt(at, part, O_PATH);
        if (next < 0 && errno == ENOENT) {
            const int made = MakeFolderAt(at, part);
            // Made meanwhile by another station: it is used as found.
            next = made == 0 || made == EEXIST ? OpenFolderAt(at, part, O_PATH) : (errno = made, -1);
        }
        const int error = errno;
        ::close(at);
        if (next < 0)
            return error;
        at = next;
    }
    ::close(at);
    return 0;
}

int TakeRightsOf(int fd, const struct stat& replaced)
{
    mode_t mode = replaced.st_mode & 0777;
    struct stat made {};
    if (::fstat(fd, &made) != 0
        || (made.st_gid != replaced.st_gid && ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0))
        mode &= ~static_cast<mode_t>(S_IRWXG);
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

} // namespace pellix
