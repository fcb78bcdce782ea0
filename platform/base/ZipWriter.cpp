#include "platform/base/ZipWriter.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileSystem.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pellix {

namespace {

struct Entry {
    std::string utf8Name;
    std::vector<unsigned char> bytes;
};

bool IsFlatName(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    return name.Find('/') < 0 && name.Find('\\') < 0;
}

bool WriteAll(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The whole file, or false for anything but a readable regular file within the limit.
bool ReadWholeFile(const std::string& nativePath, std::vector<unsigned char>& out)
{
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0
              && static_cast<unsigned long long>(st.st_size) <= ZipWriter::kMaxEntryBytes;
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t r = ::read(fd, out.data() + got, out.size() - got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        // A file that shrank meanwhile gives what it still had; one that grew is cut at the size
        // it had when it was opened.
        out.resize(got);
    }
    ::close(fd);
    return ok;
}

// libzip writes its own temporary file and renames it over `tempPath`; ours then goes over
// the target, so a failure anywhere leaves the target alone.
bool WriteArchive(const std::string& tempPath, const std::vector<Entry>& entries)
{
    if (entries.empty()) {
        // The end record alone: what unpackers read as an empty archive.
        static const unsigned char kEmpty[22] = {'P', 'K', 5, 6};
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = WriteAll(fd, kEmpty, sizeof kEmpty) && ::fsync(fd) == 0;
        return ::close(fd) == 0 && ok;
    }
    int err = 0;
    zip_t* za = zip_open(tempPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const Entry& e : entries) {
        // libzip reads the bytes at zip_close; `entries` outlives that.
        zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        if (!src) {
            zip_discard(za);
            return false;
        }
        const zip_int64_t index = zip_file_add(za, e.utf8Name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
            zip_discard(za);
            return false;
        }
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    // On the disk before it replaces the old archive.
    const int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

struct ZipWriter::State {
    std::string target; // native
    std::vector<Entry> entries;
    std::set<std::string> names;
};

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter() = default;

bool ZipWriter::IsOpen() const
{
    return m != nullptr;
}

bool ZipWriter::Open(const CString& path)
{
    if (m || path.IsEmpty())
        return false;
    m = std::make_unique<State>();
    m->target = ToNativePath(path);
    return true;
}

bool ZipWriter::AddBytes(const CString& name, const void* data, size_t size)
{
    if (!m || !IsFlatName(name) || size > kMaxEntryBytes || (size > 0 && !data))
        return false;
    std::string utf8 = Cp1252ToUtf8(name.View());
    if (m->names.count(utf8))
        return false;
    Entry e;
    e.utf8Name = utf8;
    const auto* p = static_cast<const unsigned char*>(data);
    e.bytes.assign(p, p + size);
    m->entries.push_back(std::move(e));
    m->names.insert(std::move(utf8));
    return true;
}

bool ZipWriter::AddFile(const CString& name, const CString& sourcePath)
{
    if (!m || !IsFlatName(name))
        return false;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(ToNativePath(sourcePath), bytes))
        return false;
    return AddBytes(name, bytes.data(), bytes.size());
}

bool ZipWriter::Close()
{
    if (!m)
        return false;
    const std::unique_ptr<State> s = std::move(m);
    // Beside the target (the rename stays on one file system), with the rights of a new file there.
    std::string temp;
    const int fd = CreateFileBeside(s->target, temp);
    struct stat made {};
    if (fd < 0)
        return false;
    const bool known = ::fstat(fd, &made) == 0;
    ::close(fd);
    struct stat st {};
    const bool exists = ::stat(s->target.c_str(), &st) == 0;
    // A read-only archive stays as it is, as documents do; the rename would replace it.
    if (!known || (exists && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR) || ::access(s->target.c_str(), W_OK) != 0))) {
        ::unlink(temp.c_str());
        return false;
    }
    // The archive library writes a file of its own and renames it over the temporary: the rights
    // are given to what is there once it is done, an archive it replaces giving its own.
    bool ok = WriteArchive(temp, s->entries);
    if (ok) {
        const int written = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        ok = written >= 0 && (exists ? TakeRightsOf(written, st) == 0 : ::fchmod(written, made.st_mode & 07777) == 0);
        if (written >= 0)
            ::close(written);
    }
    if (!ok || ::rename(temp.c_str(), s->target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(s->target);
    return true;
}

void ZipWriter::Discard()
{
    m.reset();
}

} // namespace pellix
