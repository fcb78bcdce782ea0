#include "platform/base/FileBeside.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pellix {

int CreateFileBeside(const std::string& nativePath, std::string& temporary, unsigned mode)
{
    static std::atomic<unsigned> counter{0};
    // A name taken already (a file left by a crash, a planted link) is passed over, never used.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = nativePath + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
        int fd;
        do {
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace pellix
