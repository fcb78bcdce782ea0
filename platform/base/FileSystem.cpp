/*
 * Puts a Windows-style file API (code page 1252 paths with backslashes, BOOL or DWORD results, a
 * per-thread last error) on top of POSIX calls. Each call turns its path into a native UTF-8 path
 * with ToNativePath, works on that, and on failure maps errno to a Win32 code through
 * Win32ErrorFromErrno or ErrorFor before storing it with SetLastError. FindMatchingFiles reads a
 * folder once, keeps the names WildcardMatch accepts, stats them and sorts them.
 * FindFirstFile/FindNextFile and CFileFind then walk that fixed list. Copies are written whole to
 * a temporary beside the destination and only then renamed into place.
 */
#include "platform/base/FileSystem.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileBeside.h"
#include "platform/base/Paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace pellix {

// The backslashes are turned into slashes after the text becomes UTF-8, so "\\srv\share\a.txt"
// becomes "//srv/share/a.txt" before the mount lookup. A UNC name that no mount resolves is
// returned in that slashed form.
std::string ToNativePath(std::string_view cp1252Path)
{
    std::string utf8 = Cp1252ToUtf8(cp1252Path);
    for (char& c : utf8) {
        if (c == '\\')
            c = '/';
    }
    // "\\server\share\..." from a Windows station opens through the mount of that share; only
    // such names read the mount table.
    if (utf8.size() > 2 && utf8[0] == '/' && utf8[1] == '/' && utf8[2] != '/') {
        if (auto mounted = paths::FromUncPath(utf8, paths::NetworkMounts()))
            return *mounted;
    }
    return utf8;
}

// Flushes the folder holding the path, so that a rename or a new entry in it reaches the disk.
// "a.txt" flushes "." and "/a" flushes "/". A folder that cannot be opened is passed over without
// an error.
void SyncFolderOf(const std::string& nativePath)
{
    const size_t slash = nativePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Only the text encoding is converted back: slashes stay slashes.
CString FromNativePath(std::string_view nativePath)
{
    return CString(std::string_view(Utf8ToCp1252(nativePath)));
}

// A path that exists as written (lstat, so a final link counts as found) is returned unchanged.
// Otherwise each part is tried in turn, and a part not found is replaced by the folder entry equal
// to it ignoring case in code page 1252. When several entries match, the bytewise smallest wins,
// so the answer is stable. An unreadable folder or no match gives back the native path unchanged,
// and the caller's own open then fails in the usual way.
std::string FindPathNoCase(std::string_view cp1252Path)
{
    const std::string native = ToNativePath(cp1252Path);
    struct stat st {};
    if (native.empty() || lstat(native.c_str(), &st) == 0)
        return native;
    std::string resolved = native[0] == '/' ? "/" : "";
    size_t start = native[0] == '/' ? 1 : 0;
    // "<=" lets the part after the last slash be handled. A trailing slash yields an empty part,
    // which is skipped.
    while (start <= native.size()) {
        size_t end = native.find('/', start);
        if (end == std::string::npos)
            end = native.size();
        const std::string part = native.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        // A relative path is searched from the current folder.
        const std::string dir = resolved.empty() ? "." : resolved;
        std::string candidate = resolved + (resolved.empty() || resolved.back() == '/' ? "" : "/") + part;
        if (lstat(candidate.c_str(), &st) != 0) {
            DIR* d = opendir(dir.c_str());
            if (!d)
                return native;
            std::unique_ptr<DIR, int (*)(DIR*)> guard(d, closedir);
            const std::string wanted = Utf8ToCp1252(part);
            std::string best;
            while (struct dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (Cp1252CompareNoCase(Utf8ToCp1252(name), wanted) == 0 && (best.empty() || name < best))
                    best = name;
            }
            if (best.empty())
                return native;
            candidate = resolved + (resolved.empty() || resolved.back() == '/' ? "" : "/") + best;
        }
        resolved = candidate;
    }
    return resolved;
}

DWORD Win32ErrorFromErrno(int err) noexcept
{
    // Several errno values share one Win32 code, and any errno not listed becomes
    // ERROR_INVALID_FUNCTION.
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return ERROR_NOT_READY;
    case EIO: return ERROR_READ_FAULT;
    default: return ERROR_INVALID_FUNCTION;
    }
}

} // namespace pellix

namespace {
// Each thread has its own last error, so a failure in one thread never overwrites what another is
// about to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;
} // namespace

DWORD GetLastError() noexcept { return t_lastError; }

void SetLastError(DWORD dwErrCode) noexcept { t_lastError = dwErrCode; }

// --- Helpers -------------------------------------------------------------------------------------

namespace {

std::string Native(LPCSTR path) { return pellix::ToNativePath(path); }

// Examples: "a" gives ".", "/a" gives "/", and "/x/y" gives "/x".
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// stat follows links, so a link to a folder counts as a folder.
bool IsDir(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means "file not found" when the folder exists and "path not found" when it does not.
DWORD ErrorFor(int err, const std::string& path)
{
    if (err == ENOENT && !IsDir(ParentOf(path)))
        return ERROR_PATH_NOT_FOUND;
    return pellix::Win32ErrorFromErrno(err);
}

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

BOOL FailErrno(const std::string& path) { return Fail(ErrorFor(errno, path)); }

// Copies `text` (with its terminator) when it fits; else returns the size needed.
DWORD ReturnText(const std::string& text, DWORD nBufferLength, LPSTR lpBuffer)
{
    const DWORD len = static_cast<DWORD>(text.size());
    // Keeps the Windows contract. When the text fits, the result is its length without the
    // terminator; when it does not, the result is the size needed with the terminator. Tracing
    // "/tmp/" (5 bytes): a buffer of 5 returns 6 and copies nothing, while a buffer of 6 copies it
    // and returns 5.
    if (!lpBuffer || nBufferLength <= len)
        return len + 1;
    std::memcpy(lpBuffer, text.c_str(), len + 1);
    return len;
}

FILETIME FileTimeOf(const struct timespec& ts) { return pellix::FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

// A link is reported as a reparse point, never as a directory, even when it ends at a folder.
// Read-only is judged by the owner's write bit alone. Hidden means a leading dot, but "." and ".."
// are not hidden. NORMAL is given only when no other bit is set.
DWORD AttributesOf(const struct stat& st, bool isLink, std::string_view name)
{
    DWORD a = 0;
    if (isLink)
        a |= FILE_ATTRIBUTE_REPARSE_POINT;
    else if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name[0] == '.' && name != "..")
        a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b", while "/" gives an empty name.
std::string LastComponent(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Lexical resolution of "." and ".." in an absolute path.
std::string Normalize(const std::string& absolute)
{
    // Links are never looked at. ".." at the root stays at the root, so "/../a" gives "/a".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string CurrentDir()
{
    std::string buf(PATH_MAX, '\0');
    // Any getcwd failure, such as a path longer than PATH_MAX, falls back to "/".
    if (!getcwd(buf.data(), buf.size()))
        return "/";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

std::string Absolute(const std::string& native)
{
    if (!native.empty() && native[0] == '/')
        return Normalize(native);
    return Normalize(CurrentDir() + "/" + native);
}

// Renames without replacing: the kernel's no-replace rename, else link and unlink, else (file
// systems without either, such as FAT sticks) a check and a plain rename.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only a kernel or file system without the no-replace flag falls through to the other ways.
    // Any other error, EEXIST included, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat st {};
    // Folders cannot be hard-linked, so they skip this way. A link that fails with EEXIST is the
    // final answer. Other link failures, such as a file system with no hard links, go on to the
    // check below.
    if (lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (link(from.c_str(), to.c_str()) == 0)
            return unlink(from.c_str());
        if (errno == EEXIST)
            return -1;
    }
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

// Copies what `in` holds (read from its start) into a new file beside `dst`; returns its path or
// "". The copy is made as any new file there is (FileRights.h), with no more than the read and
// write bits of `mode`: a copy is data, never a program, and never set-user-id, set-group-id or
// sticky, whatever the source had. It keeps the source's times.
std::string CopyToTemporary(int in, const struct stat& st, const std::string& dst, unsigned mode, int& err)
{
    std::string tmp;
    const int out = pellix::CreateFileBeside(dst, tmp, mode & 0666);
    if (out < 0) {
        err = errno;
        return std::string();
    }
    bool ok = true;
    char buf[65536];
    for (off_t at = 0; ok;) {
        const ssize_t n = pread(in, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        at += n;
        ssize_t done = 0;
        // A short write is continued from where it stopped. A write that returns 0 is treated as a
        // full disk (ENOSPC).
        while (done < n) {
            const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                err = w < 0 ? errno : ENOSPC;
                ok = false;
                break;
            }
            done += w;
        }
    }
    if (ok) {
        // The times are set before fsync, so the flush covers them too. A failure of futimens does
        // not fail the copy.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        if (fsync(out) != 0) {
            err = errno;
            ok = false;
        }
    }
    // A close error counts only when nothing failed before it, so `err` keeps the first error.
    if (close(out) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        // On any failure the partial temporary is removed and "" is returned, with the cause in
        // `err`.
        unlink(tmp.c_str());
        return std::string();
    }
    return tmp;
}

} // namespace

// --- Wildcards and listings -----------------------------------------------------------------------

namespace pellix {

bool WildcardMatch(std::string_view pattern, std::string_view name) noexcept
{
    // Iterative '*' matching with one backtrack point: linear in practice, no recursion.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size()
                   && (pattern[p] == '?' || Cp1252ToLower(pattern[p]) == Cp1252ToLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    if (p == pattern.size())
        return true;
    // A trailing ".*" matches a name without an extension.
    return pattern.substr(p) == ".*" || (pattern.substr(p) == "." && p + 1 == pattern.size());
}

namespace {

// Returns false when lstat fails, for example when the entry vanished after readdir, and the
// caller then skips it. For a link, attributes, size and times come from the file it ends at when
// that resolves; a dangling link keeps its own.
bool StatEntry(const std::string& path, std::string_view cpName, FoundFile& f)
{
    struct stat lst {};
    if (lstat(path.c_str(), &lst) != 0)
        return false;
    const bool isLink = S_ISLNK(lst.st_mode);
    struct stat st = lst;
    if (isLink) {
        struct stat target {};
        if (stat(path.c_str(), &target) == 0)
            st = target;
    }
    f.attributes = AttributesOf(st, isLink, cpName);
    f.size = S_ISREG(st.st_mode) ? static_cast<ULONGLONG>(st.st_size) : 0;
    f.lastWriteTime = FileTimeOf(st.st_mtim);
    f.lastAccessTime = FileTimeOf(st.st_atim);
    // The status change time serves as creation time unless statx reports a birth time below. For
    // a link that birth time is the link's own.
    f.creationTime = FileTimeOf(st.st_ctim);
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), isLink ? AT_SYMLINK_NOFOLLOW : 0, STATX_BTIME, &sx) == 0
        && (sx.stx_mask & STATX_BTIME)) {
        struct timespec birth {};
        birth.tv_sec = sx.stx_btime.tv_sec;
        birth.tv_nsec = sx.stx_btime.tv_nsec;
        f.creationTime = FileTimeOf(birth);
    }
    return true;
}

} // namespace

DWORD FindMatchingFiles(std::string_view cp1252Pattern, std::vector<FoundFile>& out)
{
    out.clear();
    const std::string native = ToNativePath(cp1252Pattern);
    const size_t slash = native.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    const std::string mask = Utf8ToCp1252(slash == std::string::npos ? native : native.substr(slash + 1));
    // A pattern ending in a slash has no mask and finds nothing.
    if (mask.empty())
        return ERROR_FILE_NOT_FOUND;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        const int err = errno;
        return err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> guard(d, closedir);
    const std::string prefix = dir == "/" ? "/" : dir + "/";
    while (struct dirent* e = readdir(d)) {
        const std::string utf8 = e->d_name;
        const std::string cp = Utf8ToCp1252(utf8);
        // Names that do not survive the round trip through code page 1252, or are too long for
        // MAX_PATH, are left out, since the caller could not name them back.
        if (Cp1252ToUtf8(cp) != utf8 || cp.size() >= MAX_PATH)
            continue;
        if (!WildcardMatch(mask, cp))
            continue;
        FoundFile f;
        f.name = cp;
        f.nativePath = prefix + utf8;
        if (!StatEntry(f.nativePath, cp, f))
            continue;
        out.push_back(std::move(f));
    }
    // "." sorts first and ".." second, then names in case-insensitive code page order, with ties
    // broken bytewise so the order is fully determined.
    std::sort(out.begin(), out.end(), [](const FoundFile& a, const FoundFile& b) {
        const int rankA = a.name == "." ? 0 : a.name == ".." ? 1 : 2;
        const int rankB = b.name == "." ? 0 : b.name == ".." ? 1 : 2;
        if (rankA != rankB)
            return rankA < rankB;
        const int c = Cp1252CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    // An empty result is reported as not found, which FindFirstFile relies on when it reads the
    // first entry.
    return out.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

} // namespace pellix

// --- The file system calls ---------------------------------------------------------------------

DWORD GetFileAttributes(LPCSTR lpFileName)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = Native(lpFileName);
    struct stat lst {};
    if (lstat(path.c_str(), &lst) != 0) {
        SetLastError(ErrorFor(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    const bool isLink = S_ISLNK(lst.st_mode);
    struct stat st = lst;
    // When the link's target cannot be stat'ed, the result of this call is ignored and a dangling
    // link is described by the link itself.
    if (isLink)
        stat(path.c_str(), &st);
    return AttributesOf(st, isLink, pellix::Utf8ToCp1252(LastComponent(path)));
}

DWORD GetFileAttributesA(LPCSTR lpFileName) { return GetFileAttributes(lpFileName); }

BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    const std::string path = Native(lpFileName);
    struct stat st {};
    if (!lpFileName || stat(path.c_str(), &st) != 0)
        return FailErrno(path);
    // Only the read-only attribute acts. Setting it clears write for owner, group and others;
    // clearing it gives back only the owner's write. The set-id and sticky bits stay as they were.
    // stat and chmod follow links, so a link's target is changed.
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (chmod(path.c_str(), mode) != 0)
        return FailErrno(path);
    return TRUE;
}

BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName || !*lpPathName)
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = Native(lpPathName);
    // Trailing slashes are dropped before the name reaches MakeFolderAt, with a lone "/" kept. The
    // folder gets its rights by the FileRights rule, and a taken name reports
    // ERROR_ALREADY_EXISTS.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (const int error = pellix::MakeFolderAt(AT_FDCWD, path)) {
        errno = error;
        return FailErrno(path);
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    return CreateDirectory(lpPathName, lpSecurityAttributes);
}

BOOL RemoveDirectory(LPCSTR lpPathName)
{
    if (!lpPathName || !*lpPathName)
        return Fail(ERROR_PATH_NOT_FOUND);
    const std::string path = Native(lpPathName);
    if (rmdir(path.c_str()) != 0)
        return Fail(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFor(errno, path));
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) { return RemoveDirectory(lpPathName); }

BOOL DeleteFile(LPCSTR lpFileName)
{
    if (!lpFileName || !*lpFileName)
        return Fail(ERROR_PATH_NOT_FOUND);
    const std::string path = Native(lpFileName);
    struct stat st {};
    // lstat means a link to a folder is removed as a link. Only a real folder is refused with
    // access denied, as the Windows call does.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0)
        return FailErrno(path);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) { return DeleteFile(lpFileName); }

namespace {

// The copy of what the open file `in` holds into `dst` (see CopyToTemporary): beside it, then
// renamed into place.
BOOL CopyOpenFile(int in, const std::string& dst, BOOL bFailIfExists, unsigned mode)
{
    struct stat a {}, b {};
    if (fstat(in, &a) != 0)
        return Fail(pellix::Win32ErrorFromErrno(errno));
    // Only a file's bytes: a pipe or a device in its place never ends.
    if (!S_ISREG(a.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // stat follows a link at the destination, so the checks judge the file it ends at.
    if (stat(dst.c_str(), &b) == 0) {
        if (bFailIfExists)
            return Fail(ERROR_FILE_EXISTS);
        // The same device and inode mean source and destination are one file, and the copy would
        // wipe out what it reads.
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return Fail(ERROR_SHARING_VIOLATION); // copying a file onto itself
        if (S_ISDIR(b.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
    }
    int err = 0;
    const std::string tmp = CopyToTemporary(in, a, dst, mode, err);
    if (tmp.empty())
        return Fail(ErrorFor(err, dst));
    // With bFailIfExists a no-replace rename is used, so a file that appeared after the check
    // above is still not overwritten. Otherwise rename swaps the name over in one step, replacing
    // a link at the destination instead of writing through it.
    const int r = bFailIfExists ? RenameNoReplace(tmp, dst) : rename(tmp.c_str(), dst.c_str());
    if (r != 0) {
        err = errno;
        unlink(tmp.c_str());
        return Fail(err == EEXIST ? ERROR_FILE_EXISTS : ErrorFor(err, dst));
    }
    return TRUE;
}

// An own copy never reads the source through a link and is readable and writable by this user,
// whatever the source allowed (a shared file readable only through its group would make a copy
// its owner cannot read back).
BOOL CopyOneFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists, bool ownCopy)
{
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName)
        return Fail(ERROR_PATH_NOT_FOUND);
    const std::string src = Native(lpExistingFileName);
    const std::string dst = Native(lpNewFileName);
    // Not blocking: opening a pipe in the file's place would wait for a writer forever.
    const int in = open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (ownCopy ? O_NOFOLLOW : 0));
    if (in < 0)
        return errno == ELOOP ? Fail(ERROR_ACCESS_DENIED) : FailErrno(src);
    struct stat st {};
    // When fstat fails the copy gets no rights bits at all. Otherwise an own copy adds the owner's
    // read and write: a source of 0040 gives 0640, while a plain copy stays 0040.
    const mode_t mode = fstat(in, &st) != 0 ? 0 : ownCopy ? (st.st_mode & 0666) | S_IRUSR | S_IWUSR : st.st_mode & 0666;
    const BOOL copied = CopyOpenFile(in, dst, bFailIfExists, mode);
    close(in);
    return copied;
}

} // namespace

BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    return CopyOneFile(lpExistingFileName, lpNewFileName, bFailIfExists, false);
}

// Always replaces an existing destination.
BOOL pellix::CopyFileNoLink(LPCSTR from, LPCSTR to)
{
    return CopyOneFile(from, to, FALSE, true);
}

namespace {

// Takes ownership of `fd` and closes it on every path where it is valid. Anything that is not a
// regular file, or is larger than `largest`, is refused. The read expects exactly the size fstat
// gave, so a file that shrank meanwhile stops early and returns false.
bool ReadWhole(int fd, std::uint64_t largest, std::string& bytes)
{
    if (fd < 0)
        return false;
    struct stat st {};
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                 static_cast<std::uint64_t>(st.st_size) <= largest;
    if (whole) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        whole = done == bytes.size();
    }
    ::close(fd);
    return whole;
}

} // namespace

bool pellix::ReadRegularFile(const std::string& nativePath, std::uint64_t largest, std::string& bytes)
{
    // O_NONBLOCK lets a FIFO under the name open without waiting, and ReadWhole then refuses it as
    // not regular.
    return ReadWhole(::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), largest, bytes);
}

bool pellix::ReadRegularFileAt(int folder, const std::string& name, std::uint64_t largest, std::string& bytes)
{
    // O_NOFOLLOW makes the open fail when `name` is itself a link.
    return ReadWhole(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC), largest, bytes);
}

BOOL pellix::CopyOpenedFile(int from, LPCSTR to, unsigned mode)
{
    // Always replaces, with exactly the `mode` given, and the caller keeps `from` open.
    if (from < 0 || !to || !*to)
        return Fail(ERROR_INVALID_PARAMETER);
    return CopyOpenFile(from, Native(to), FALSE, mode);
}

BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName)
        return Fail(ERROR_PATH_NOT_FOUND);
    const std::string src = Native(lpExistingFileName);
    const std::string dst = Native(lpNewFileName);
    struct stat st {};
    // lstat so that a link is moved as a link.
    if (lstat(src.c_str(), &st) != 0)
        return FailErrno(src);
    const bool replace = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0;
    struct stat target {};
    // A folder is never replaced, matching the Windows refusal.
    if (replace && lstat(dst.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    int r = replace ? rename(src.c_str(), dst.c_str()) : RenameNoReplace(src, dst);
    if (r == 0)
        return TRUE;
    // Falls back to a copy across devices only for regular files with COPY_ALLOWED. CopyFile opens
    // the source again by name, and the source is then removed; the result of that unlink is not
    // checked.
    if (errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
        if (!CopyFile(lpExistingFileName, lpNewFileName, replace ? FALSE : TRUE))
            return FALSE;
        unlink(src.c_str());
        return TRUE;
    }
    if (errno == EXDEV)
        return Fail(ERROR_NOT_SAME_DEVICE);
    if (errno == EEXIST || errno == ENOTEMPTY)
        return Fail(ERROR_ALREADY_EXISTS);
    // The source was found by lstat above, so ENOENT is judged against the destination, and a
    // missing destination folder reports path not found.
    return FailErrno(errno == ENOENT ? dst : src);
}

BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    // Copying across devices is allowed, but an existing destination is not replaced.
    return MoveFileEx(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

DWORD GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const std::string native = Native(lpFileName);
    // Made absolute and resolved lexically, with no links followed and no check that the path
    // exists.
    std::string full = pellix::FromNativePath(Absolute(native)).Str();
    // A trailing separator stays: the name names a folder.
    if (!native.empty() && native.back() == '/' && full != "/")
        full += '/';
    const DWORD r = ReturnText(full, nBufferLength, lpBuffer);
    // The file part is set only when the text was copied. It points into the caller's buffer at
    // the last component: "/a/b" gives lpBuffer + 3. It is null when the path ends with a slash.
    if (lpFilePart && r == full.size()) {
        const size_t slash = full.find_last_of('/');
        *lpFilePart = slash + 1 < full.size() ? lpBuffer + slash + 1 : nullptr;
    }
    return r;
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer)
{
    return ReturnText(pellix::FromNativePath(CurrentDir()).Str(), nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectory(LPCSTR lpPathName)
{
    if (!lpPathName || !*lpPathName)
        return Fail(ERROR_PATH_NOT_FOUND);
    const std::string path = Native(lpPathName);
    // The current folder belongs to the process, so every thread's relative paths change with it.
    if (chdir(path.c_str()) != 0)
        return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFor(errno, path));
    return TRUE;
}

DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string dir = pellix::FromNativePath(pellix::paths::TempDir()).Str();
    // The result always ends with a slash, as the Windows call's does.
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return ReturnText(dir, nBufferLength, lpBuffer);
}

UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only backslashes are turned into slashes here. The code page conversion happens when a name
    // is opened.
    std::string folder = lpPathName;
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    if (folder.empty())
        folder.assign(1, '.'); // not = ".": GCC 12 warns falsely (-Wrestrict) on that form
    if (folder.back() != '/')
        folder += '/';
    // The name is the folder, at most three characters of the prefix, the number in hex and
    // ".tmp".
    const std::string prefix = std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);
    auto nameFor = [&](UINT number) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
        return folder + prefix + hex + ".tmp";
    };
    auto emit = [&](const std::string& name) -> bool {
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return true;
    };
    uUnique &= 0xFFFFu;
    // A nonzero number only builds the name: no folder check and no file made, as on Windows.
    if (uUnique != 0)
        return emit(nameFor(uUnique)) ? uUnique : 0;

    if (!IsDir(pellix::ToNativePath(folder))) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Start at a random number so that processes do not walk the same sequence.
    uint16_t start = 0;
    if (getrandom(&start, sizeof start, GRND_NONBLOCK) != sizeof start)
        start = static_cast<uint16_t>(getpid() ^ time(nullptr));
    for (UINT i = 0; i < 0xFFFFu; ++i) {
        // Each number from 1 to FFFF is tried exactly once. A start of 0 tries 1 first, and a
        // start of FFFF wraps to 1 as well.
        const UINT number = (start + i) % 0xFFFFu + 1; // 1..FFFF
        const std::string name = nameFor(number);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        const std::string native = pellix::ToNativePath(name);
        // O_EXCL claims the name for this caller alone. The empty file is left in place as the
        // reservation, readable and writable only by its owner.
        const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            emit(name);
            return number;
        }
        if (errno != EEXIST) {
            SetLastError(ErrorFor(errno, native));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// --- FindFirstFile ---------------------------------------------------------------------------------

namespace {

// Allocated on the heap, its address itself is the HANDLE the caller gets back.
struct FindState {
    uint32_t magic = 0x46494E44; // "FIND": a check against foreign handles
    std::vector<pellix::FoundFile> found;
    size_t next = 0;
};

// Guards g_findHandles. A handle is valid only while its pointer is in that list.
std::mutex g_findMutex;
std::vector<FindState*> g_findHandles;

void Fill(const pellix::FoundFile& f, LPWIN32_FIND_DATA data)
{
    // Zeroing first terminates cFileName, and a name is cut at MAX_PATH - 1 bytes.
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = f.attributes;
    data->ftCreationTime = f.creationTime;
    data->ftLastAccessTime = f.lastAccessTime;
    data->ftLastWriteTime = f.lastWriteTime;
    data->nFileSizeHigh = static_cast<DWORD>(f.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(f.size);
    std::memcpy(data->cFileName, f.name.c_str(), std::min<size_t>(f.name.size(), MAX_PATH - 1));
}

FindState* Lookup(HANDLE h)
{
    std::lock_guard lock(g_findMutex);
    auto it = std::find(g_findHandles.begin(), g_findHandles.end(), static_cast<FindState*>(h));
    return it == g_findHandles.end() ? nullptr : *it;
}

} // namespace

HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData)
{
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The state goes into the list only once the search succeeds, so a failed call leaves nothing
    // to close.
    auto state = std::make_unique<FindState>();
    const DWORD r = pellix::FindMatchingFiles(lpFileName, state->found);
    if (r != ERROR_SUCCESS) {
        SetLastError(r);
        return INVALID_HANDLE_VALUE;
    }
    // found is not empty here, since FindMatchingFiles reports not found for an empty list.
    Fill(state->found[0], lpFindFileData);
    state->next = 1;
    std::lock_guard lock(g_findMutex);
    g_findHandles.push_back(state.get());
    return state.release();
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData)
{
    FindState* s = Lookup(hFindFile);
    if (!s || !lpFindFileData)
        return Fail(ERROR_INVALID_HANDLE);
    // Runs through the list made by FindFirstFile, so entries added to the folder later are not
    // seen.
    if (s->next >= s->found.size())
        return Fail(ERROR_NO_MORE_FILES);
    Fill(s->found[s->next++], lpFindFileData);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    std::lock_guard lock(g_findMutex);
    auto it = std::find(g_findHandles.begin(), g_findHandles.end(), static_cast<FindState*>(hFindFile));
    if (it == g_findHandles.end())
        return Fail(ERROR_INVALID_HANDLE);
    // The state is freed and its pointer leaves the list, so a second close or any later use of
    // the handle fails the lookup.
    delete *it;
    g_findHandles.erase(it);
    return TRUE;
}

// --- CFileFind -------------------------------------------------------------------------------------

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD)
{
    // Any earlier search is dropped first.
    Close();
    const std::string pattern = pstrName && *pstrName ? pstrName : "*.*";
    const DWORD r = pellix::FindMatchingFiles(pattern, m_found);
    if (r != ERROR_SUCCESS) {
        SetLastError(r);
        return FALSE;
    }
    std::string native = pellix::ToNativePath(pattern);
    const size_t slash = native.find_last_of('/');
    // The root is the pattern's folder, made absolute in code page form. GetFilePath joins the
    // names to it.
    native = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    m_root = pellix::FromNativePath(Absolute(native));
    m_next = 0;
    m_open = true;
    return TRUE;
}

// Each call moves to the next entry and reports whether another follows. With three entries, the
// calls return TRUE (entry 0), TRUE (entry 1), FALSE (entry 2). After that, entry 2 stays current.
BOOL CFileFind::FindNextFile()
{
    if (!m_open || m_next >= m_found.size())
        return FALSE;
    ++m_next;
    return m_next < m_found.size() ? TRUE : FALSE;
}

void CFileFind::Close()
{
    m_found.clear();
    m_root.Empty();
    m_next = 0;
    m_open = false;
}

const pellix::FoundFile* CFileFind::Current() const
{
    // Valid only after the first FindNextFile, as with the platform's object.
    return m_open && m_next >= 1 && m_next <= m_found.size() ? &m_found[m_next - 1] : nullptr;
}

ULONGLONG CFileFind::GetLength() const
{
    const auto* f = Current();
    return f ? f->size : 0;
}

CString CFileFind::GetFileName() const
{
    const auto* f = Current();
    return f ? CString(std::string_view(f->name)) : CString();
}

CString CFileFind::GetFilePath() const
{
    const auto* f = Current();
    if (!f)
        return CString();
    CString path = m_root;
    if (path.IsEmpty() || path.View().back() != '/')
        path += "/";
    path += CString(std::string_view(f->name));
    return path;
}

// "dot > 0" leaves a name like ".profile" whole, while "a.b.txt" gives "a.b".
CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetRoot() const { return m_open ? m_root : CString(); }

namespace {
// The member pointer picks which of the three stored times is returned, so one helper serves every
// getter.
BOOL TimeOut(const pellix::FoundFile* f, FILETIME pellix::FoundFile::*field, FILETIME* out)
{
    if (!f || !out)
        return FALSE;
    *out = f->*field;
    return TRUE;
}
BOOL TimeOut(const pellix::FoundFile* f, FILETIME pellix::FoundFile::*field, CTime& out)
{
    if (!f)
        return FALSE;
    // The stored file time is turned back into Unix seconds for CTime.
    out = CTime(pellix::UnixFromFileTime(f->*field));
    return TRUE;
}
} // namespace

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    return TimeOut(Current(), &pellix::FoundFile::lastWriteTime, pTimeStamp);
}
BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    return TimeOut(Current(), &pellix::FoundFile::lastAccessTime, pTimeStamp);
}
BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    return TimeOut(Current(), &pellix::FoundFile::creationTime, pTimeStamp);
}
BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    return TimeOut(Current(), &pellix::FoundFile::lastWriteTime, refTime);
}
BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    return TimeOut(Current(), &pellix::FoundFile::lastAccessTime, refTime);
}
BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    return TimeOut(Current(), &pellix::FoundFile::creationTime, refTime);
}

BOOL CFileFind::IsDots() const
{
    const auto* f = Current();
    // Needs the directory attribute as well, so only "." and ".." folder entries count. Entries
    // that are links carry the reparse attribute instead.
    return f && (f->attributes & FILE_ATTRIBUTE_DIRECTORY) && (f->name == "." || f->name == "..");
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    const auto* f = Current();
    // True when any bit of the mask is set. FILE_ATTRIBUTE_NORMAL is given only when no other
    // attribute is, so that mask matches plain files alone.
    return f && (f->attributes & dwMask) != 0;
}
