#include "platform/base/FileBeside.h"
#include "platform/base/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace pellix {

namespace {

// "<stem>.~<pid>-<n>-<random><suffix>": the random part keeps another account that writes the
// folder from taking, ahead of time, every name this process would try.
std::string TemporaryName(const std::string& stem, const char* suffix)
{
    static std::atomic<unsigned> counter{0};
    std::uint32_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = 0;
    char tail[12];
    std::snprintf(tail, sizeof tail, "-%08x", random);
    return stem + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + tail + suffix;
}

// Writes the bytes into the new file `fd`, gives it the rights of the file it replaces and
// flushes it to the disk; closes it, telling what it then was in `written` when asked. 0 or the
// errno.
int WriteAndClose(int fd, std::string_view bytes, const struct stat* replaced, struct stat* written = nullptr)
{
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
    if (!error && replaced)
        error = TakeRightsOf(fd, *replaced);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (!error && written && ::fstat(fd, written) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
}

// Whether the name holds the file written as `file` was: the same inode, and a file made there
// anew since, which may take the freed inode's number, has another modification time.
bool Holds(int folder, const std::string& name, const struct stat& file)
{
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == file.st_dev && st.st_ino == file.st_ino && st.st_size == file.st_size &&
           st.st_mtim.tv_sec == file.st_mtim.tv_sec && st.st_mtim.tv_nsec == file.st_mtim.tv_nsec;
}

// A rename's flag the file system does not take: the exchange on a CIFS share or exFAT, any flag
// on NFS or a FUSE file system.
bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Keeps what stands under `name` under a second name of its own beside it, for an undo: by a hard
// link where the file system makes one, else (exFAT, FAT) by moving it there, which leaves the name
// empty until the new file takes it. 0 with the second name in `aside` (empty when nothing stood
// there) and `moved` telling whether it was moved; or the errno, nothing changed.
int KeepAside(int folder, const std::string& name, std::string& aside, bool& moved)
{
    moved = false;
    int error = EEXIST;
    // A name taken already beside it (planted) is passed over, never used.
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        aside = TemporaryName(name, ".old");
        int kept = ::linkat(folder, name.c_str(), folder, aside.c_str(), 0);
        if (kept != 0 && errno != EEXIST && errno != ENOENT) {
            kept = ::renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE);
            if (kept != 0 && Unsupported(errno))
                kept = ::renameat(folder, name.c_str(), folder, aside.c_str());
            moved = kept == 0;
        }
        if (kept == 0)
            return 0;
        error = errno;
    }
    aside.clear();
    return error == ENOENT ? 0 : error;
}

} // namespace

int CreateFileAt(int folder, const std::string& stem, const char* suffix, int access, std::string& temporary,
                 unsigned mode)
{
    // A name taken already (a file left by a crash, a planted link) is passed over, never used.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(stem, suffix);
        int fd;
        do {
            fd = ::openat(folder, temporary.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0)
            GiveNewRights(fd, folder, stem, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int CreateFileBeside(const std::string& nativePath, std::string& temporary, unsigned mode)
{
    return CreateFileAt(AT_FDCWD, nativePath, ".part", O_WRONLY, temporary, mode);
}

int ReplaceFileWhole(const std::string& nativePath, std::string_view bytes)
{
    return ReplaceFileAt(AT_FDCWD, nativePath, bytes);
}

int ReplaceFileAt(int folder, const std::string& name, std::string_view bytes)
{
    struct stat existing {};
    const bool replacing = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(existing.st_mode);
    std::string temp;
    const int fd = CreateFileAt(folder, name, ".part", O_WRONLY, temp);
    if (fd < 0)
        return errno;
    int error = WriteAndClose(fd, bytes, replacing ? &existing : nullptr);
    if (!error && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0)
        error = errno;
    if (error)
        ::unlinkat(folder, temp.c_str(), 0);
    return error;
}

int WriteNewFileAt(int folder, const std::string& stem, const std::string& suffix, std::string_view bytes,
                   std::string& name, unsigned mode)
{
    std::string temp;
    const int fd = CreateFileAt(folder, stem, ".part", O_WRONLY, temp, mode);
    if (fd < 0)
        return errno;
    int error = WriteAndClose(fd, bytes, nullptr);
    for (int n = 1; !error && n <= 1000; ++n) {
        name = n == 1 ? stem + suffix : stem + " (" + std::to_string(n) + ")" + suffix;
        if (::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        error = errno;
        if (Unsupported(error)) {
            // Without the flag a second name made by a hard link is as exclusive; without hard
            // links (FAT) the name is taken by a new empty file and the written one put over it.
            if (::linkat(folder, temp.c_str(), folder, name.c_str(), 0) == 0) {
                ::unlinkat(folder, temp.c_str(), 0);
                return 0;
            }
            error = errno;
            if (error != EEXIST) {
                const int taken = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                error = taken < 0 ? errno : 0;
                if (taken >= 0) {
                    ::close(taken);
                    if (::renameat(folder, temp.c_str(), folder, name.c_str()) == 0)
                        return 0;
                    error = errno;
                    ::unlinkat(folder, name.c_str(), 0);
                }
            }
        }
        if (error == EEXIST)
            error = 0; // taken: the next name
        else
            break;
    }
    ::unlinkat(folder, temp.c_str(), 0);
    name.clear();
    return error ? error : EEXIST;
}

StagedFile::StagedFile(StagedFile&& other) noexcept { *this = std::move(other); }

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        Finish();
        m_folder = other.m_folder;
        m_name = std::move(other.m_name);
        m_temp = std::move(other.m_temp);
        m_written = other.m_written;
        m_state = other.m_state;
        other.m_state = State::Empty;
        other.m_temp.clear();
    }
    return *this;
}

int StagedFile::Stage(int folder, const std::string& name, std::string_view bytes)
{
    Finish();
    struct stat existing {};
    const bool replacing = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(existing.st_mode);
    if (replacing && S_ISDIR(existing.st_mode))
        return EISDIR;
    // Opening it for writing would fail, and replacing it must not succeed instead.
    if (replacing && ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    const int fd = CreateFileAt(folder, name, ".part", O_WRONLY, m_temp);
    if (fd < 0)
        return errno;
    const int error = WriteAndClose(fd, bytes, replacing ? &existing : nullptr, &m_written);
    if (error) {
        ::unlinkat(folder, m_temp.c_str(), 0);
        m_temp.clear();
        return error;
    }
    m_folder = folder;
    m_name = name;
    m_state = State::Staged;
    return 0;
}

int StagedFile::Commit()
{
    if (m_state != State::Staged)
        return EINVAL;
    int error = 0;
    // Exchanged in one step: the old file is then under the temporary's name.
    if (::renameat2(m_folder, m_temp.c_str(), m_folder, m_name.c_str(), RENAME_EXCHANGE) == 0) {
        m_state = State::Committed;
        return 0;
    }
    error = errno;
    if (error == ENOENT) {
        if (::renameat2(m_folder, m_temp.c_str(), m_folder, m_name.c_str(), RENAME_NOREPLACE) == 0) {
            m_temp.clear(); // nothing stood there
            m_state = State::Committed;
            return 0;
        }
        error = errno;
    }
    if (Unsupported(error)) {
        // A file system without the exchange: what stands there is kept under a second name first,
        // and comes back if the staged file cannot take its place.
        std::string old;
        bool moved = false;
        error = KeepAside(m_folder, m_name, old, moved);
        if (!error && ::renameat(m_folder, m_temp.c_str(), m_folder, m_name.c_str()) == 0) {
            m_temp = std::move(old);
            m_state = State::Committed;
            return 0;
        }
        if (!error) {
            error = errno;
            if (moved)
                ::renameat(m_folder, old.c_str(), m_folder, m_name.c_str());
            else if (!old.empty())
                ::unlinkat(m_folder, old.c_str(), 0);
        }
    }
    ::unlinkat(m_folder, m_temp.c_str(), 0);
    m_temp.clear();
    m_state = State::Empty;
    return error;
}

int StagedFile::Undo()
{
    if (m_state != State::Committed)
        return EINVAL;
    // Another account may have put something else under the name meanwhile: that stays.
    if (!Holds(m_folder, m_name, m_written))
        return ESTALE;
    int error = 0;
    if (m_temp.empty()) {
        if (::unlinkat(m_folder, m_name.c_str(), 0) != 0)
            error = errno;
    } else if (::renameat2(m_folder, m_temp.c_str(), m_folder, m_name.c_str(), RENAME_EXCHANGE) != 0) {
        // Without the exchange what stood there takes its name back over the new file.
        if (::renameat(m_folder, m_temp.c_str(), m_folder, m_name.c_str()) != 0)
            error = errno;
        else
            m_temp.clear();
    }
    if (error)
        return error;
    // What stays under the temporary's name now is the new file: Finish removes it.
    m_state = State::Staged;
    Finish();
    return 0;
}

void StagedFile::Finish()
{
    if (m_state != State::Empty && !m_temp.empty())
        ::unlinkat(m_folder, m_temp.c_str(), 0);
    m_temp.clear();
    m_state = State::Empty;
}

int WriteKeptFile(const std::string& nativePath, std::string_view bytes)
{
    if (nativePath.empty())
        return ENOENT;
    struct stat existing {};
    if (::lstat(nativePath.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode) &&
        ::faccessat(AT_FDCWD, nativePath.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    const int error = ReplaceFileWhole(nativePath, bytes);
    if (!error)
        SyncFolderOf(nativePath);
    return error;
}

FileIdentity IdentityOf(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

namespace {

bool Names(const struct stat& st, const FileIdentity& opened)
{
    return opened.known && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == opened.device
           && static_cast<std::uint64_t>(st.st_ino) == opened.inode;
}

void Split(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a chain of links ends at, walked by name; empty when the chain does not end (a ring,
// an unreadable link, a name too long). Only a candidate: the caller checks the file it names.
std::string EndOfLinks(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            return {};
        link.resize(static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return {};
}

int OpenFolder(const std::string& folder)
{
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

std::string SaveTargetOf(const std::string& nativePath, const FileIdentity& opened)
{
    struct stat st {};
    if (!opened.known || ::lstat(nativePath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return nativePath;
    const std::string end = EndOfLinks(nativePath);
    if (end.empty() || ::lstat(end.c_str(), &st) != 0 || !Names(st, opened))
        return nativePath;
    return end;
}

int OpenSaveSpot(const std::string& nativePath, const FileIdentity& opened, SaveSpot& spot)
{
    spot = SaveSpot{};
    std::string folder, name;
    Split(nativePath, folder, name);
    if (name.empty())
        return EISDIR;
    const int own = OpenFolder(folder);
    if (own < 0)
        return errno;
    struct stat st {};
    if (opened.known && ::fstatat(own, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        const std::string end = EndOfLinks(nativePath);
        std::string endFolder, endName;
        Split(end, endFolder, endName);
        const int there = end.empty() || endName.empty() ? -1 : OpenFolder(endFolder);
        // Checked in the folder the save will write to: a link re-pointed after the walk, or a
        // folder swapped on the way, no longer names the opened file and the link is replaced.
        if (there >= 0 && ::fstatat(there, endName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && Names(st, opened)) {
            ::close(own);
            spot.folder = there;
            spot.name = endName;
            return 0;
        }
        if (there >= 0)
            ::close(there);
    }
    spot.folder = own;
    spot.name = name;
    return 0;
}

} // namespace pellix
