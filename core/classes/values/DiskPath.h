#pragma once
// Internal to core: a CString path (Windows-1252, '\' or '/' separators) as the file system's
// UTF-8 path with '/' separators, and the pieces every save through a temporary file shares.
#include "platform/base/String.h"

class CFile;

#include <string>
#include <string_view>

namespace pellix::core {
std::string DiskPath(const CString& path);
// errno as the Windows error number callers compare against (2 not found, 5 access ...).
LONG OsErrorFromErrno(int error);
// Writes the bytes to a fresh temporary file beside the native path, flushes them to the disk
// and renames the file over the path, so a failed write leaves the old file; the new file keeps
// the permissions of the one it replaces. 0, or the errno of what failed.
int ReplaceFileContents(const std::string& nativePath, std::string_view bytes);
// Opens `file` for writing on a fresh temporary file beside the path (pellix::CreateFileBeside),
// for a save that renames it over the path once complete. The temporary's name; throws a
// CFileException naming the path when it cannot be created.
CString OpenTemporaryBeside(CFile& file, const CString& path);
// The same beside a native path (a link followed to its end may name what Windows-1252 cannot);
// failures name `shown`. The temporary's native name.
std::string OpenTemporaryBeside(CFile& file, const std::string& nativePath, const CString& shown);
} // namespace pellix::core
