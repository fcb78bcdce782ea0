/*
 * Turns CString paths into UTF-8 paths with '/' separators, and errno values into Windows error
 * numbers.
 */
#include "core/classes/DiskPath.h"

#include "platform/base/Exception.h"

#include <algorithm>

namespace pellix::core {

std::string DiskPath(const CString& path)
{
    std::string utf8 = pellix::ToUtf8(path);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return utf8;
}

LONG OsErrorFromErrno(int error)
{
    return CFileException::ErrnoToOsError(error);
}

} // namespace pellix::core
