#pragma once
// A file in memory, with a path a reader can open it by (/proc/self/fd/<n>), for fuzz targets
// whose readers take a file name. A file on disk rewritten for every input costs far more than
// the reading: the file system flushes a file truncated and written again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

class MemoryFile {
public:
    explicit MemoryFile(const char* name) : m_fd(::memfd_create(name, MFD_CLOEXEC))
    {
        if (m_fd < 0)
            std::abort();
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the contents; gives the path.
    const std::string& Write(const void* data, size_t size)
    {
        if (::ftruncate(m_fd, 0) != 0)
            std::abort();
        const auto* bytes = static_cast<const uint8_t*>(data);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(m_fd, bytes + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                std::abort();
            done += static_cast<size_t>(n);
        }
        return m_path;
    }
    const std::string& Path() const { return m_path; }

private:
    int m_fd;
    std::string m_path;
};
