#pragma once
// Internal to core: a CString path (Windows-1252, '\' or '/' separators) as the file system's
// UTF-8 path with '/' separators, and the pieces every save through a temporary file shares.
#include "platform/base/FileBeside.h"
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
// A save that replaces a native path's file: refuses an existing file this user may not write
// (it stays as it is), opens the temporary as above and gives it the read and write permissions of
// the file it replaces, never a set-user or set-group bit (a link that is replaced is no file of
// ours: neither its rights nor its mode count). The temporary's native name; throws a
// CFileException naming `shown`.
std::string OpenReplacementBeside(CFile& file, const std::string& nativeTarget, const CString& shown);
// Ends such a save once everything is written: flushes the temporary to the disk, closes it and
// renames it over the target. Which file the target now is; throws a CFileException naming
// `shown` (the caller aborts the file and removes the temporary).
pellix::FileIdentity CommitReplacement(CFile& file, const std::string& temp, const std::string& nativeTarget,
                                       const CString& shown);
} // namespace pellix::core
