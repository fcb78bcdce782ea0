#pragma once
// Files and folders as the platform offers them: path conversion, attributes, folder and file
// operations, temporary names, the last-error value and file search with Windows wildcards.
#include "platform/base/WinTypes.h"
#include "platform/base/String.h"

#include <string>
#include <string_view>

#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_CANT_RESOLVE_FILENAME
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#endif

namespace pellix {

// A Windows-1252 path as stored in files or composed by the program ('\' or '/' separated) as
// the native UTF-8 path with '/'. Nothing else is changed: no case mapping, no drive letters.
std::string ToNativePath(std::string_view cp1252Path);
inline std::string ToNativePath(LPCSTR cp1252Path) { return ToNativePath(std::string_view(cp1252Path ? cp1252Path : "")); }
inline std::string ToNativePath(const CString& cp1252Path) { return ToNativePath(cp1252Path.View()); }
// A native UTF-8 path as Windows-1252 text with '/' separators; characters Windows-1252 cannot
// hold become '?'.
CString FromNativePath(std::string_view nativePath);

// The Windows error code for an errno value (ENOENT 2, ENOTDIR 3, EACCES 5, EEXIST 183, ...).
DWORD Win32ErrorFromErrno(int err) noexcept;

} // namespace pellix

// Per thread, as on Windows.
DWORD GetLastError() noexcept;
void SetLastError(DWORD dwErrCode) noexcept;
