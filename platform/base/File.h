#pragma once
// CFile (a file on disk), CMemFile (a growing memory buffer) and CStdioFile (text lines).
//
// File names are Windows-1252 strings as the program and its stored files spell them; they are
// converted to UTF-8 at the system call, and a '\' is read as '/'. Errors are Windows error
// numbers in CFileException::m_lOsError (ENOENT -> 2 "file not found", ...).
//
// Share modes are advisory locks (flock) between programs that use them: shareExclusive and a
// writer's shareDenyWrite take an exclusive lock, a reader's shareDenyWrite a shared one;
// shareDenyNone takes none. A conflicting open fails with sharingViolation.
#include "platform/base/Exception.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/WinTypes.h"

#include <cstdio>

struct CFileStatus {
    // Creation time is the birth time where the file system keeps one, else the modification
    // time.
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0; // CFile::Attribute bits (readOnly: no owner write permission)
    char m_szFullName[MAX_PATH] = {}; // Windows-1252, absolute, cut to MAX_PATH - 1
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum Attribute : BYTE {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    static constexpr int hFileNull = -1;

    CFile();
    // Opens or throws CFileException.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with *pError (when given) filled: cause, Windows error, file name.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Returns the bytes read; fewer than asked only at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    // A position before the start throws badSeek.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetPosition() const;
    // Writes through to the disk (fsync).
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    virtual CString GetFileName() const; // "name.ext"
    virtual CString GetFileTitle() const; // "name"
    virtual CString GetFilePath() const; // as opened
    virtual void SetFilePath(LPCTSTR lpszNewName);
    BOOL IsOpen() const { return m_hFile != hFileNull; }

    BOOL GetStatus(CFileStatus& rStatus) const;
    static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    // Both throw CFileException on failure.
    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void Remove(LPCTSTR lpszFileName);

    int m_hFile = hFileNull; // the descriptor
    BOOL m_bCloseOnDelete = TRUE;

protected:
    [[noreturn]] void ThrowErrno(int nErrno) const;
    CString m_strFileName;
    UINT m_nOpenFlags = 0;
};

// A file in memory. The own buffer grows as written (malloc'd, so Detach hands out a buffer the
// caller releases with free()). An attached buffer stays the caller's: it is never freed here,
// and it grows only when nGrowBytes is not 0 (then it must come from malloc).
class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // The buffer, now the caller's; the file is empty afterwards.
    BYTE* Detach();

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    void Flush() override {}
    void Close() override;
    void Abort() override;

    // Read-only view of the content (valid until the next write).
    const BYTE* GetData() const { return m_lpBuffer; }

private:
    void GrowFile(size_t nNewLen);
    void Free();

    BYTE* m_lpBuffer = nullptr;
    size_t m_nBufferSize = 0;
    size_t m_nFileSize = 0;
    size_t m_nPosition = 0;
    UINT m_nGrowBytes = 1024;
    bool m_bAutoDelete = true;
};

// Text lines over stdio. In text mode (not typeBinary) a written "\n" becomes "\r\n" as on
// Windows; reading accepts "\n" and "\r\n" in both modes.
class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override;
    ULONGLONG GetPosition() const override;
    // Hands the buffered text to the system (no disk sync: log files flush often).
    void Flush() override;
    void Close() override;
    void Abort() override;

    // The longest line ReadString(CString&) hands out; a longer one comes in pieces of this size
    // (one byte more when a lone "\r" falls at the cut).
    static constexpr size_t kMaxLineLength = 1024 * 1024;

    virtual void WriteString(LPCTSTR lpsz);
    // One line without its line end; FALSE at the end of the file.
    virtual BOOL ReadString(CString& rString);
    // Up to nMax - 1 characters of a line, keeping "\n" when it fits; null at the end.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

    FILE* m_pStream = nullptr;
};

namespace pellix {
// Same as ToNativePath (FileSystem.h), kept for callers that use this name.
inline std::string NativePathOf(LPCTSTR lpszPath) { return ToNativePath(lpszPath); }
} // namespace pellix
