// Files that change together: each is written whole beside its place, put in place in one step,
// and until it is finished what stood there comes back on Undo, whatever stood there.
#include "platform/base/FileBeside.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What the file system under the shared folder cannot do, as on a stick or a share: exchange two
// names (exFAT, a CIFS share), take any flag to a rename (NFS, a FUSE file system), make a hard
// link (exFAT, FAT). As there, an exchange with a name that is missing fails for that first.
struct Limits {
    bool noExchange = false, noRenameFlags = false, noLinks = false;
} g_limits;

const struct FileSystem {
    const char* what;
    Limits limits;
} kFileSystems[] = {
    {"every rename and links", {}},
    {"no exchange (a CIFS share)", {true, false, false}},
    {"no rename flags (NFS)", {true, true, false}},
    {"no exchange, no links (exFAT)", {true, false, true}},
    {"no rename flags, no links (a FUSE file system)", {true, true, true}},
};

} // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept
{
    struct stat st {};
    if ((flags & RENAME_EXCHANGE) && ::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if ((flags && g_limits.noRenameFlags) || ((flags & RENAME_EXCHANGE) && g_limits.noExchange)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept
{
    if (g_limits.noLinks) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
}

namespace {

// Every entry of the folder: a file as its bytes, a link as "-> target", a folder as "<folder>".
std::map<std::string, std::string> Entries(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = "<folder>";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class StagedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pellix-staged-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directory(m_dir / "shared");
        m_folder = ::open((m_dir / "shared").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(m_folder, 0);
    }
    // The shared folder empty again, opened anew.
    void Empty()
    {
        fs::remove_all(m_dir / "shared");
        fs::create_directory(m_dir / "shared");
        ::close(m_folder);
        m_folder = ::open((m_dir / "shared").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(m_folder, 0);
    }
    void TearDown() override
    {
        g_limits = {};
        ::close(m_folder);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
    int m_folder = -1;
};

// Whatever stands under the name (a file with its rights, nothing, a link to a file of the
// account's) and whatever the file system can do, the staged file changes nothing until it is
// committed; an undo brings back exactly what stood there and leaves no temporary; a finished
// commit leaves only the new file, and the link's target is never written.
TEST_F(StagedFileTest, UndoBringsBackWhatStoodThereAndFinishKeepsOnlyTheNewFile)
{
    const fs::path shared = m_dir / "shared", name = shared / "Tiere.book";
    Write(m_dir / "mine", "mine");
    const struct Case {
        const char* what;
        void (*place)(const fs::path& name, const fs::path& dir);
    } cases[] = {
        {"a file", [](const fs::path& at, const fs::path&) {
             Write(at, "old");
             fs::permissions(at, fs::perms(0640));
         }},
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"a link", [](const fs::path& at, const fs::path& dir) { fs::create_symlink(dir / "mine", at); }},
    };
    for (const FileSystem& system : kFileSystems) {
        SCOPED_TRACE(system.what);
        g_limits = system.limits;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Empty();
            c.place(name, m_dir);
            const auto before = Entries(shared);
            const bool wasFile = fs::is_regular_file(fs::symlink_status(name));

            pellix::StagedFile file;
            ASSERT_EQ(file.Stage(m_folder, "Tiere.book", "new"), 0);
            EXPECT_EQ(Entries(shared).size(), before.size() + 1) << "only a temporary beside it";
            ASSERT_EQ(file.Commit(), 0);
            EXPECT_EQ(Entries(shared)["Tiere.book"], "new");
            if (wasFile) {
                EXPECT_EQ(fs::status(name).permissions(), fs::perms(0640)) << "the rights of the file it replaced";
            }
            ASSERT_EQ(file.Undo(), 0);
            EXPECT_EQ(Entries(shared), before);

            ASSERT_EQ(file.Stage(m_folder, "Tiere.book", "new"), 0);
            ASSERT_EQ(file.Commit(), 0);
            file.Finish();
            EXPECT_EQ(Entries(shared), (std::map<std::string, std::string>{{"Tiere.book", "new"}}));
            std::ifstream in(m_dir / "mine", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
        }
    }
}

// What a save of the file alone would refuse is refused at once, leaving nothing: a folder under
// the name, a file this account may not write. A file another account put under the name after
// the commit stays on Undo, and what the commit replaced goes with the finish.
TEST_F(StagedFileTest, RefusedTargetsAndAnotherAccountsFileStay)
{
    const fs::path shared = m_dir / "shared";
    fs::create_directory(shared / "Tiere.book");
    pellix::StagedFile file;
    EXPECT_EQ(file.Stage(m_folder, "Tiere.book", "new"), EISDIR);
    EXPECT_EQ(Entries(shared), (std::map<std::string, std::string>{{"Tiere.book", "<folder>"}}));
    fs::remove(shared / "Tiere.book");

    Write(shared / "Tiere.book", "old");
    if (::geteuid() != 0) { // root may write any file
        fs::permissions(shared / "Tiere.book", fs::perms(0444));
        EXPECT_EQ(file.Stage(m_folder, "Tiere.book", "new"), EACCES);
        EXPECT_EQ(Entries(shared), (std::map<std::string, std::string>{{"Tiere.book", "old"}}));
        fs::permissions(shared / "Tiere.book", fs::perms(0644));
    }

    ASSERT_EQ(file.Stage(m_folder, "Tiere.book", "new"), 0);
    ASSERT_EQ(file.Commit(), 0);
    fs::remove(shared / "Tiere.book");
    Write(shared / "Tiere.book", "theirs");
    EXPECT_EQ(file.Undo(), ESTALE);
    file.Finish();
    EXPECT_EQ(Entries(shared), (std::map<std::string, std::string>{{"Tiere.book", "theirs"}}));
}

// A new file never takes a name that stands already (a file, a link, a dangling link: each
// stays as it was, its target unwritten), whatever the file system can do; and a write that fails
// (the disk full) leaves neither a temporary nor anything under the name.
TEST_F(StagedFileTest, ANewFileTakesAFreeNameWholeOrLeavesNothing)
{
    const fs::path shared = m_dir / "shared";
    Write(m_dir / "mine", "mine");
    const struct Case {
        const char* what;
        void (*place)(const fs::path& shared, const fs::path& dir);
        const char* name; // the name the new file takes
    } cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, "Eingaben.txt"},
        {"a file", [](const fs::path& at, const fs::path&) { Write(at / "Eingaben.txt", "old"); }, "Eingaben (2).txt"},
        {"a link", [](const fs::path& at, const fs::path& dir) { fs::create_symlink(dir / "mine", at / "Eingaben.txt"); },
         "Eingaben (2).txt"},
        {"a dangling link and a file", [](const fs::path& at, const fs::path& dir) {
             fs::create_symlink(dir / "gone", at / "Eingaben.txt");
             Write(at / "Eingaben (2).txt", "old");
         }, "Eingaben (3).txt"},
    };
    for (const FileSystem& system : kFileSystems) {
        SCOPED_TRACE(system.what);
        g_limits = system.limits;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Empty();
            c.place(shared, m_dir);
            const auto before = Entries(shared);

            // The disk full at the first byte.
            struct rlimit limit {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
            const struct rlimit full {0, limit.rlim_max};
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
            std::string name = "unchanged";
            const int error = pellix::WriteNewFileAt(m_folder, "Eingaben", ".txt", "neu", name, 0600);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            std::signal(SIGXFSZ, oldHandler);
            EXPECT_EQ(error, EFBIG);
            EXPECT_TRUE(name.empty());
            EXPECT_EQ(Entries(shared), before) << "nothing left of the write";

            ASSERT_EQ(pellix::WriteNewFileAt(m_folder, "Eingaben", ".txt", "neu", name, 0600), 0);
            EXPECT_EQ(name, c.name);
            auto expected = before;
            expected[c.name] = "neu";
            EXPECT_EQ(Entries(shared), expected) << "the new file alone beside what stood there";
            EXPECT_EQ(fs::status(shared / name).permissions(), fs::perms(0600));
            std::ifstream in(m_dir / "mine", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
        }
    }
}

} // namespace
