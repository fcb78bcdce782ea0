#pragma once
// Internal to core: a CString path (Windows-1252, '\' or '/' separators) as the file system's
// UTF-8 path with '/' separators.
#include "platform/base/String.h"

#include <string>

namespace pellix::core {
std::string DiskPath(const CString& path);
// errno as the Windows error number callers compare against (2 not found, 5 access ...).
LONG OsErrorFromErrno(int error);
} // namespace pellix::core
