/*
 * Carries the platform's file classes on POSIX descriptors, keeping Windows behaviour where
 * callers see it. CFile::Open turns share modes into flock locks, truncates only once the lock is
 * held, refuses directories, FIFOs and sockets, and reports failures as CFileException causes
 * derived from errno. CMemFile is either a growing heap buffer or a fixed buffer from the caller,
 * with Attach and Detach moving ownership. CStdioFile opens through CFile::Open and wraps the same
 * descriptor in a FILE stream, so its Close and Abort must clear m_hFile too. It adds line reading
 * and writing with CRLF handling.
 */
#include "platform/base/File.h"

#include "platform/base/FileRights.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

// The lock a share mode asks for: 0 none, LOCK_SH or LOCK_EX.
int LockFor(UINT nOpenFlags)
{
    // 0x70 masks the share bits. For example, modeWrite|shareDenyWrite gives LOCK_EX, while the
    // same share mode for reading gives LOCK_SH, so several readers can hold it together.
    // shareDenyNone and compatibility mode take no lock.
    const UINT share = nOpenFlags & 0x70;
    const bool writes = (nOpenFlags & (CFile::modeWrite | CFile::modeReadWrite)) != 0;
    switch (share) {
    case CFile::shareExclusive:
    case CFile::shareDenyRead: return LOCK_EX;
    case CFile::shareDenyWrite: return writes ? LOCK_EX : LOCK_SH;
    default: return 0;
    }
}

// Creation time: the birth time where the file system keeps one, else the modification time.
time_t BirthTime(int dirfd, const char* path, int flags, const struct stat& st)
{
    // The mask is checked as well as the return code, because statx can succeed on a file system
    // that keeps no birth time. GetStatus on an open file passes the descriptor with an empty path
    // and AT_EMPTY_PATH.
    struct statx sx {};
    if (::statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return static_cast<time_t>(sx.stx_btime.tv_sec);
    return st.st_mtime;
}

// The full name as Windows-1252 text: relative names are taken from the current folder.
CString FullNameOf(LPCTSTR name)
{
    // A leading backslash also counts as absolute. The name is not normalized, so "a/../b" keeps
    // its dots. When getcwd fails, for instance on a folder path longer than 4096 bytes, the name
    // is returned relative.
    CString full(name ? name : "");
    if (!full.IsEmpty() && full[0] != '/' && full[0] != '\\') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof(cwd)) != nullptr)
            full = pellix::FromNativePath(cwd) + "/" + full;
    }
    return full;
}

// Only two attributes are made. Read-only means the owner's write bit is clear, whoever runs the
// process. m_ctime holds the creation (birth) time, not the inode change time.
void FillStatus(const struct stat& st, time_t birth, LPCTSTR name, CFileStatus& rStatus)
{
    rStatus.m_mtime = CTime(st.st_mtime);
    rStatus.m_atime = CTime(st.st_atime);
    rStatus.m_ctime = CTime(birth);
    rStatus.m_size = static_cast<ULONGLONG>(st.st_size);
    BYTE attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= CFile::directory;
    if (!(st.st_mode & S_IWUSR))
        attr |= CFile::readOnly;
    rStatus.m_attribute = attr;
    pellix::CopyBounded(rStatus.m_szFullName, sizeof(rStatus.m_szFullName), FullNameOf(name));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CFile

CFile::CFile() = default;

// e lives on the stack, so the failure is thrown as a new heap copy that catchers can Delete.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Uses Abort, not Close, so the destructor never throws. A handle with m_bCloseOnDelete FALSE is
// left open.
CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

void CFile::ThrowErrno(int nErrno) const { CFileException::ThrowErrno(nErrno, m_strFileName); }

// A handle already open is dropped with Abort, and its close errors are ignored. failOs fills the
// three fields callers read from pError.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_hFile != hFileNull)
        Abort();
    m_strFileName = lpszFileName ? lpszFileName : "";
    m_nOpenFlags = nOpenFlags;

    auto failOs = [&](LONG osError) {
        if (pError) {
            pError->m_lOsError = osError;
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
            pError->m_strFileName = m_strFileName;
        }
        return FALSE;
    };
    auto fail = [&](int err) { return failOs(CFileException::ErrnoToOsError(err)); };

    // An empty name fails as ENOENT, which reaches the caller as fileNotFound.
    if (m_strFileName.IsEmpty())
        return fail(ENOENT);

    // modeReadWrite is tested first, so flags with both access bits open read-write.
    int flags = O_CLOEXEC;
    if (nOpenFlags & modeReadWrite)
        flags |= O_RDWR;
    else if (nOpenFlags & modeWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    const std::string path = pellix::ToNativePath(m_strFileName);
    // Truncation waits until the lock is ours, so a refused open leaves the file alone.
    const bool truncate = (flags & O_TRUNC) != 0;
    // O_TRUNC never reaches open(); the ftruncate after the lock does the truncating instead.
    flags &= ~O_TRUNC;
    // A file this open makes gets the rights of a new file there (FileRights.h): made apart from
    // an open of the file already there, so that only a file of its own making gets them.
    int fd = -1;
    bool made = false;
    // The inner loop retries on EINTR and recomputes made each time. The outer loop runs at most
    // three times, and only when the fallback open of an existing file finds it removed (ENOENT)
    // and O_CREAT is set.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        do {
            made = (flags & O_CREAT) != 0;
            // Not blocking: a pipe planted under the file's name would wait for a writer forever.
            fd = ::open(path.c_str(), flags | (made ? O_EXCL : 0) | O_NONBLOCK, 0666);
            if (fd < 0 && made && errno == EEXIST) {
                made = false;
                fd = ::open(path.c_str(), (flags & ~O_CREAT) | O_NONBLOCK);
            }
        } while (fd < 0 && errno == EINTR);
        // Gone between the two opens: made again. A name that exists and opens as nothing (a link
        // to nowhere) fails after the last attempt.
        if (fd >= 0 || errno != ENOENT || !(flags & O_CREAT))
            break;
    }
    // ENXIO, which a non-blocking open for writing returns for a FIFO without a reader, is
    // reported as EINVAL.
    if (fd < 0)
        return fail(errno == ENXIO ? EINVAL : errno);
    // made is true only when the O_EXCL open created the file, so an existing file keeps its
    // rights.
    if (made)
        pellix::GiveNewRights(fd, AT_FDCWD, path, 0666);

    struct stat st {};
    // A directory fails as EISDIR; FIFOs and sockets fail as EACCES and so reach the caller as
    // accessDenied. The error is taken before close so that close cannot overwrite errno.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? EACCES : errno;
        ::close(fd);
        return fail(err);
    }
    // O_NONBLOCK was needed only for the open. Clearing it lets later reads and writes block as
    // usual; a failing F_GETFL leaves the flag set.
    if (const int fl = ::fcntl(fd, F_GETFL); fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if (const int lock = LockFor(nOpenFlags)) {
        // Only a lock held by someone else refuses the open; a file system without locks
        // (some network shares) is used unlocked.
        if (::flock(fd, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            // A refused lock becomes ERROR_SHARING_VIOLATION, which gives the cause
            // sharingViolation, as a Windows open would report.
            return failOs(ERROR_SHARING_VIOLATION);
        }
    }
    // If truncating fails, the descriptor is closed and nothing is stored, so the object stays
    // unopened.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    m_hFile = fd;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Loops over short reads and returns less than nCount only at end of file. EINTR is retried; any
// other error throws with this file's name.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        const ssize_t n = ::read(m_hFile, out + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

// Loops over short writes. A write that takes nothing counts as a full disk (ENOSPC).
void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        const ssize_t n = ::write(m_hFile, in + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            ThrowErrno(ENOSPC);
        done += static_cast<UINT>(n);
    }
}

// Any nFrom other than begin or current is treated as the end. EINVAL, for example a resulting
// offset below zero, becomes badSeek with the error number 131.
ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(m_hFile, static_cast<off_t>(lOff), whence);
    if (pos < 0) {
        if (errno == EINVAL)
            AfxThrowFileException(CFileException::badSeek, 131 /* ERROR_NEGATIVE_SEEK */, m_strFileName);
        ThrowErrno(errno);
    }
    return static_cast<ULONGLONG>(pos);
}

// Only regular files have a length here; pipes and devices throw CNotSupportedException.
ULONGLONG CFile::GetLength() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    struct stat st {};
    if (::fstat(m_hFile, &st) != 0)
        ThrowErrno(errno);
    if (!S_ISREG(st.st_mode))
        AfxThrowNotSupportedException();
    return static_cast<ULONGLONG>(st.st_size);
}

// A length above LLONG_MAX cannot be passed to ftruncate as off_t and throws instead.
void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (dwNewLen > static_cast<ULONGLONG>(LLONG_MAX) || ::ftruncate(m_hFile, static_cast<off_t>(dwNewLen)) != 0)
        ThrowErrno(errno ? errno : EINVAL);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(pos);
}

// Commits the data to disk. EINVAL and EROFS, which fsync gives for descriptors it cannot sync,
// are ignored; a closed file does nothing.
void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno(errno);
}

// The handle is cleared before close, so a throwing Close still leaves the object closed and the
// destructor will not close the descriptor again. EINTR is not reported.
void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    const int fd = m_hFile;
    m_hFile = hFileNull;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

// Ignores close errors and never throws, which makes it usable from destructors and failure paths.
void CFile::Abort()
{
    if (m_hFile == hFileNull)
        return;
    ::close(m_hFile);
    m_hFile = hFileNull;
}

// Splits at whichever comes last, '/' or '\'. With neither, ReverseFind gives -1 and Mid(0)
// returns the whole name; "dir\a.txt" gives "a.txt".
CString CFile::GetFileName() const
{
    const int slash = std::max(m_strFileName.ReverseFind('/'), m_strFileName.ReverseFind('\\'));
    return m_strFileName.Mid(slash + 1);
}

// dot > 0 keeps a leading-dot name such as ".profile" whole, and "a.b.txt" gives "a.b".
CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFile::GetFilePath() const { return m_strFileName; }

void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName ? lpszNewName : ""; }

// Returns FALSE for a closed file. The full name comes from the name given at Open.
BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    struct stat st {};
    if (m_hFile == hFileNull || ::fstat(m_hFile, &st) != 0)
        return FALSE;
    FillStatus(st, BirthTime(m_hFile, "", AT_EMPTY_PATH, st), m_strFileName, rStatus);
    return TRUE;
}

// stat follows symbolic links, so the status is the target's, while the full name is the one
// passed in.
BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    struct stat st {};
    const std::string path = pellix::ToNativePath(lpszFileName);
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return FALSE;
    FillStatus(st, BirthTime(AT_FDCWD, path.c_str(), 0, st), lpszFileName, rStatus);
    return TRUE;
}

// RENAME_NOREPLACE makes an existing target fail. Where the file system rejects the flag (EINVAL
// or ENOSYS), link fails the same way on an existing target, and the old name is then unlinked.
// Errors name the old file.
void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    const std::string from = pellix::ToNativePath(lpszOldName);
    const std::string to = pellix::ToNativePath(lpszNewName);
    // Windows refuses to move onto an existing file; so do we.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            CFileException::ThrowErrno(errno, lpszOldName);
        if (::link(from.c_str(), to.c_str()) != 0)
            CFileException::ThrowErrno(errno, lpszOldName);
        ::unlink(from.c_str());
    }
}

// lstat means a symbolic link to a directory is unlinked as a link, while a real directory is
// refused as EACCES (accessDenied).
void CFile::Remove(LPCTSTR lpszFileName)
{
    const std::string path = pellix::ToNativePath(lpszFileName);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        CFileException::ThrowErrno(EACCES, lpszFileName);
    if (::unlink(path.c_str()) != 0)
        CFileException::ThrowErrno(errno, lpszFileName);
}

// ---------------------------------------------------------------------------------------------
// CMemFile

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

// Attach marks the buffer as the caller's, so the destructor's Free does not free it.
CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) { Attach(lpBuffer, nBufferSize, nGrowBytes); }

CMemFile::~CMemFile() { Free(); }

// Frees the buffer only when this object owns it, then returns to the empty, owning state of a
// fresh growing file.
void CMemFile::Free()
{
    if (m_bAutoDelete)
        std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
}

// With nGrowBytes 0 the buffer is a fixed file whose whole size is content. Otherwise it is room
// for a file that starts empty.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    Free();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = nBufferSize;
    // A fixed buffer is a file of that content; a growing one starts empty.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_nPosition = 0;
    m_nGrowBytes = nGrowBytes;
    m_bAutoDelete = false;
}

// The caller now owns the returned buffer. The file size is not returned, and the object is left
// empty.
BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
    return p;
}

// Always FALSE with genericException and ERROR_NOT_SUPPORTED; the error's file name is left as it
// was.
BOOL CMemFile::Open(LPCTSTR, UINT, CFileException* pError)
{
    // A memory file has no name to open.
    if (pError) {
        pError->m_cause = CFileException::genericException;
        pError->m_lOsError = ERROR_NOT_SUPPORTED;
    }
    return FALSE;
}

// For example, buffer 100, step 1024 and 150 bytes needed: max(150, 200) is 200, rounded up to the
// step gives 1024. A fixed buffer (step 0) throws CMemoryException as soon as it would have to
// grow.
void CMemFile::GrowFile(size_t nNewLen)
{
    if (nNewLen <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    // Grow by the step and at least double, so that large writes cost linear time.
    size_t newSize = std::max(nNewLen, m_nBufferSize * 2);
    newSize = (newSize + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    BYTE* p = static_cast<BYTE*>(std::realloc(m_lpBuffer, newSize));
    if (p == nullptr)
        AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = newSize;
}

// A position past the end, left by Seek, reads nothing rather than failing.
UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (m_nPosition >= m_nFileSize || nCount == 0)
        return 0;
    const size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

// After a seek past the end, the gap is zero-filled. For example, size 10, position 20 and 5 bytes
// written: bytes 10 to 19 become 0 and the size becomes 25.
void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    const size_t end = m_nPosition + nCount;
    GrowFile(end);
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = end;
    m_nFileSize = std::max(m_nFileSize, end);
}

// Only a result below zero or beyond LLONG_MAX is refused; positions past the end are allowed, and
// Write fills them in later.
ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = nFrom == begin ? 0 : nFrom == current ? static_cast<LONGLONG>(m_nPosition) : static_cast<LONGLONG>(m_nFileSize);
    // Checked without negating lOff, which overflows for the smallest value.
    if (lOff < 0 ? base + lOff < 0 : lOff > LLONG_MAX - base)
        AfxThrowFileException(CFileException::badSeek, 131, m_strFileName);
    m_nPosition = static_cast<size_t>(base + lOff);
    return m_nPosition;
}

// Lengths above SIZE_MAX / 2 throw before GrowFile could double past size_t. Growing zero-fills
// the new bytes, and shrinking pulls the position back to the new end.
void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > SIZE_MAX / 2)
        AfxThrowMemoryException();
    const size_t n = static_cast<size_t>(dwNewLen);
    GrowFile(n);
    if (n > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, n - m_nFileSize);
    m_nFileSize = n;
    if (m_nPosition > n)
        m_nPosition = n;
}

void CMemFile::Close() { Free(); }
void CMemFile::Abort() { Free(); }

// ---------------------------------------------------------------------------------------------
// CStdioFile

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    // Goes to CStdioFile::Open, so the stream is made, and a failure is thrown as a heap copy of
    // the stack error.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Abort closes the stream and clears m_hFile, so the CFile destructor that runs next finds nothing
// to close.
CStdioFile::~CStdioFile()
{
    if (m_pStream != nullptr)
        Abort();
}

// The mode only has to match the descriptor's access; fdopen with "w" does not truncate, because
// CFile::Open already did whatever truncating was asked for. If fdopen fails, CFile::Abort closes
// the descriptor so that nothing stays open.
BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (!CFile::Open(lpszFileName, nOpenFlags, pError))
        return FALSE;
    const char* mode = (nOpenFlags & modeReadWrite) ? "r+" : (nOpenFlags & modeWrite) ? "w" : "r";
    m_pStream = ::fdopen(m_hFile, mode);
    if (m_pStream == nullptr) {
        const int err = errno;
        CFile::Abort();
        if (pError) {
            pError->m_lOsError = CFileException::ErrnoToOsError(err);
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
            pError->m_strFileName = m_strFileName;
        }
        return FALSE;
    }
    return TRUE;
}

// A short count is end of file unless the stream's error flag is set; an error with errno 0 is
// reported as EIO.
UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (m_pStream == nullptr)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const size_t n = std::fread(lpBuf, 1, nCount, m_pStream);
    if (n < nCount && std::ferror(m_pStream))
        ThrowErrno(errno ? errno : EIO);
    return static_cast<UINT>(n);
}

// Data goes into the stream's buffer, so a write error may only appear at Flush or Close.
void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_pStream == nullptr)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (std::fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        ThrowErrno(errno ? errno : EIO);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_pStream == nullptr)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : SEEK_END;
    if (::fseeko(m_pStream, static_cast<off_t>(lOff), whence) != 0) {
        if (errno == EINVAL)
            AfxThrowFileException(CFileException::badSeek, 131, m_strFileName);
        ThrowErrno(errno);
    }
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const
{
    if (m_pStream == nullptr)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const off_t pos = ::ftello(m_pStream);
    if (pos < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(pos);
}

// Buffered writes are flushed first so the descriptor's size includes them.
ULONGLONG CStdioFile::GetLength() const
{
    if (m_pStream != nullptr)
        std::fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::Flush()
{
    if (m_pStream == nullptr)
        return;
    if (std::fflush(m_pStream) != 0)
        ThrowErrno(errno);
}

// fclose also closes the descriptor, so m_hFile is cleared so that CFile does not close a number
// that may already be reused.
void CStdioFile::Close()
{
    if (m_pStream == nullptr)
        return;
    FILE* f = m_pStream;
    m_pStream = nullptr;
    m_hFile = hFileNull;
    if (std::fclose(f) != 0)
        ThrowErrno(errno);
}

// The CFile::Abort call covers a descriptor that never got a stream.
void CStdioFile::Abort()
{
    if (m_pStream != nullptr) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
        m_hFile = hFileNull;
    }
    CFile::Abort();
}

// In text mode each "\n" is written as "\r\n": "a\nb" becomes "a\r\nb", and an existing "\r\n"
// becomes "\r\r\n". typeBinary writes the bytes unchanged.
void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz == nullptr)
        AfxThrowInvalidArgException();
    if (m_nOpenFlags & typeBinary) {
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
        return;
    }
    std::string text;
    for (const char* p = lpsz; *p; ++p) {
        if (*p == '\n')
            text.push_back('\r');
        text.push_back(*p);
    }
    Write(text.data(), static_cast<UINT>(text.size()));
}

// Reads at most kMaxLineLength characters per call and drops the newline and a trailing '\r'.
// Returns FALSE only at end of file with nothing read; an empty line still gives TRUE.
BOOL CStdioFile::ReadString(CString& rString)
{
    if (m_pStream == nullptr)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    std::string line;
    bool any = false;
    bool split = true;
    int c = 0;
    while (line.size() < kMaxLineLength) {
        c = std::getc(m_pStream);
        if (c == EOF || c == '\n') {
            split = false;
            any = any || c == '\n';
            break;
        }
        any = true;
        line.push_back(static_cast<char>(c));
    }
    // At the cap, the next character decides. "\r\n", "\n" or end of file finishes the line here;
    // any other character is pushed back, so the next call continues the same line.
    if (split) {
        // A line of exactly the cap ends here, not in an empty piece.
        c = std::getc(m_pStream);
        if (c == '\r') {
            const int next = std::getc(m_pStream);
            if (next != '\n' && next != EOF) {
                std::ungetc(next, m_pStream);
                line.push_back('\r'); // a lone "\r" at the cut stays with this piece
            }
            split = false;
        } else if (c == '\n' || c == EOF) {
            split = false;
        } else {
            std::ungetc(c, m_pStream);
        }
    }
    if (std::ferror(m_pStream))
        ThrowErrno(errno ? errno : EIO);
    // The '\r' is stripped only from a line that really ended, so a piece cut at the cap keeps its
    // own '\r'.
    if (!split && !line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(std::move(line));
    return any ? TRUE : FALSE;
}

// Works like fgets: at most nMax - 1 characters, and the '\n' is kept, with "\r\n" reduced to
// "\n". For example, nMax 5 on "ab\r\ncd" gives "ab\n". Returns nullptr at end of file with
// nothing read.
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (m_pStream == nullptr)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (lpsz == nullptr || nMax == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    int c = 0;
    while (n + 1 < nMax && (c = std::getc(m_pStream)) != EOF) {
        any = true;
        if (c == '\n') {
            if (n > 0 && lpsz[n - 1] == '\r')
                --n;
            lpsz[n++] = '\n';
            break;
        }
        lpsz[n++] = static_cast<char>(c);
    }
    lpsz[n] = '\0';
    return any ? lpsz : nullptr;
}
