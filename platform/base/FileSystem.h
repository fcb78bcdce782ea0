#pragma once
// Files and folders as the platform offers them: path conversion, attributes, folder and file
// operations, temporary names, the last-error value and file search with Windows wildcards.
#include "platform/base/WinTypes.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_CANT_RESOLVE_FILENAME
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#endif

#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif

#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFFu))
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
// A symbolic link: walkers that must stay inside a tree skip entries with this bit.
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* PSECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

namespace pellix {

// A Windows-1252 path as stored in files or composed by the program ('\' or '/' separated) as
// the native UTF-8 path with '/'. Nothing else is changed: no case mapping, no drive letters.
std::string ToNativePath(std::string_view cp1252Path);
inline std::string ToNativePath(LPCSTR cp1252Path) { return ToNativePath(std::string_view(cp1252Path ? cp1252Path : "")); }
inline std::string ToNativePath(const CString& cp1252Path) { return ToNativePath(cp1252Path.View()); }
// A native UTF-8 path as Windows-1252 text with '/' separators; characters Windows-1252 cannot
// hold become '?'.
CString FromNativePath(std::string_view nativePath);

// For names that come from data (stored files, tables) and were written for a file system that
// ignores case: the native path of an existing entry whose components match `cp1252Path` without
// case (an exact spelling wins), or the plain native path when there is none.
std::string FindPathNoCase(std::string_view cp1252Path);

// After a file was renamed into place: syncs the folder holding the native path, so the rename
// itself reaches the disk.
void SyncFolderOf(const std::string& nativePath);

// CopyFile over any copy there, except that the source is never read through a link (a link in
// its place, put there in a folder others may write after the caller looked, is refused at the
// open: ERROR_ACCESS_DENIED) and that the copy is this user's own: readable and writable by them
// whatever the source allowed.
BOOL CopyFileNoLink(LPCSTR from, LPCSTR to);
// CopyFile over any copy there from a file the caller opened and checked (from its start), so
// that what is copied is the file that was checked, whatever is put under its name since. The
// copy gets the rights of a new file there with no more than `mode` allows: a copy out of a
// folder others may write passes fixed rights (0666), never the source's.
BOOL CopyOpenedFile(int from, LPCSTR to, unsigned mode);

// The whole of the regular file at the native path, at most `largest` bytes, into `bytes`. False
// for anything else: a pipe or device under the name (never waited on), a larger file, a read
// that ends short.
bool ReadRegularFile(const std::string& nativePath, std::uint64_t largest, std::string& bytes);
// The same for the file `name` in the open folder `folder`, never read through a link under the
// name: a caller that opened the folder without following links reads nothing elsewhere.
bool ReadRegularFileAt(int folder, const std::string& name, std::uint64_t largest, std::string& bytes);

// The Windows error code for an errno value (ENOENT 2, ENOTDIR 3, EACCES 5, EEXIST 183, ...).
DWORD Win32ErrorFromErrno(int err) noexcept;

// Windows wildcard matching of one name: '*' any run of characters, '?' exactly one, compared
// without case by the Windows-1252 tables. A pattern ending in ".*" also matches the name
// without that dot ("*.*" matches everything, "readme.*" matches "readme").
bool WildcardMatch(std::string_view pattern, std::string_view name) noexcept;

// One entry of a folder listing.
struct FoundFile {
    std::string name;       // Windows-1252
    std::string nativePath; // the entry's path, UTF-8
    DWORD attributes = 0;
    ULONGLONG size = 0;
    FILETIME creationTime{}; // birth time where the file system keeps it, else the change time
    FILETIME lastAccessTime{};
    FILETIME lastWriteTime{};
};

// The entries of the folder part of `pattern` whose names match its last part, sorted by name
// without case ("." and ".." first when the pattern matches them). Names that Windows-1252 cannot
// spell are left out: no caller could open them by the name it would get. Symbolic links carry
// FILE_ATTRIBUTE_REPARSE_POINT and are never followed into. On failure the error code
// (ERROR_PATH_NOT_FOUND when the folder is missing) is returned and the list is empty.
DWORD FindMatchingFiles(std::string_view cp1252Pattern, std::vector<FoundFile>& out);

} // namespace pellix

// Per thread, as on Windows.
DWORD GetLastError() noexcept;
void SetLastError(DWORD dwErrCode) noexcept;

// All paths are Windows-1252 text, '\' or '/' separated; failures return FALSE / 0 /
// INVALID_FILE_ATTRIBUTES and set the last error.

// Directory, read-only (the owner may not write), hidden (a dot file), symbolic link; NORMAL for
// a plain file with none of these.
DWORD GetFileAttributes(LPCSTR lpFileName);
DWORD GetFileAttributesA(LPCSTR lpFileName);
// Only FILE_ATTRIBUTE_READONLY changes anything (the owner's write permission).
BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes);
// One level, made as platform/base/FileRights.h says; ERROR_ALREADY_EXISTS when the name exists,
// ERROR_PATH_NOT_FOUND without a parent.
BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Empty folders only (ERROR_DIR_NOT_EMPTY).
BOOL RemoveDirectory(LPCSTR lpPathName);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
BOOL DeleteFile(LPCSTR lpFileName);
BOOL DeleteFileA(LPCSTR lpFileName);
// Copies into a temporary file beside the target and renames it into place, so the target is
// never half-written. The copy is made as any new file there is (platform/base/FileRights.h)
// with no more than the source's read and write bits, never another bit of the source's (no
// set-user-id, set-group-id, sticky or execute bit); it keeps the source's modification time.
// With bFailIfExists an existing target is left alone (ERROR_FILE_EXISTS).
BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// Files and folders; never replaces an existing target (ERROR_ALREADY_EXISTS). Files move
// across file systems by copy and delete.
BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
// Absolute, '.' and '..' resolved by text, '/' separated. Returns the length, or the size
// needed (with the terminator) when the buffer is too small. lpFilePart (when given) points at
// the last component inside lpBuffer.
DWORD GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectory(LPCSTR lpPathName);
// $TMPDIR or /tmp, with a trailing '/'.
DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);
// "<path>/<first 3 characters of prefix><4 hex digits>.tmp" into a MAX_PATH buffer. With
// uUnique 0 a number is picked whose file does not exist yet and the (empty) file is created;
// otherwise the name is only formed. Returns the number used, 0 on failure.
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);

// A listing taken at FindFirstFile (see pellix::FindMatchingFiles).
HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// The file search object: FindFile takes the listing, each FindNextFile moves to the next entry
// and returns FALSE when that entry is the last one.
class CFileFind {
public:
    CFileFind() = default;
    virtual ~CFileFind() = default;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Null: "*.*" in the current folder.
    virtual BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
    virtual BOOL FindNextFile();
    void Close();

    ULONGLONG GetLength() const;
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const; // root + '/' + name
    virtual CString GetFileTitle() const; // the name without its extension
    virtual CString GetRoot() const;      // the absolute folder searched, no trailing '/'

    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
    BOOL GetCreationTime(FILETIME* pTimeStamp) const;
    BOOL GetLastWriteTime(CTime& refTime) const;
    BOOL GetLastAccessTime(CTime& refTime) const;
    BOOL GetCreationTime(CTime& refTime) const;

    BOOL IsDots() const;
    BOOL MatchesMask(DWORD dwMask) const;
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsCompressed() const { return FALSE; }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }

private:
    const pellix::FoundFile* Current() const;

    std::vector<pellix::FoundFile> m_found;
    CString m_root;
    size_t m_next = 0; // index of the entry the next FindNextFile moves to
    bool m_open = false;
};
