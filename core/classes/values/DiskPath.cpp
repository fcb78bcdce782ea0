#include "core/classes/values/DiskPath.h"

#include "platform/base/Exception.h"
#include "platform/base/FileSystem.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace pellix::core {

std::string DiskPath(const CString& path)
{
    return pellix::ToNativePath(path);
}

LONG OsErrorFromErrno(int error)
{
    return CFileException::ErrnoToOsError(error);
}

std::string SaveTarget(std::string nativePath)
{
    if (char* resolved = ::realpath(nativePath.c_str(), nullptr)) {
        nativePath = resolved;
        std::free(resolved);
    }
    return nativePath;
}

std::string TemporaryBeside(const std::string& nativePath)
{
    static std::atomic<unsigned> counter{0};
    return nativePath + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

} // namespace pellix::core
