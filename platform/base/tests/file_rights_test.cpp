// The rights of what the program makes: every road that makes a file or folder gives it the same
// rights, decided by the folder it is made in; a copy never carries the source's special bits.
#include "platform/base/File.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileRights.h"
#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class FileRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pellix-rights-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // As a desktop session sets it: the umask takes the group's write away.
        m_umask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(m_umask);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string m_dir;
    mode_t m_umask = 0;
};

} // namespace

// Each road makes a file or a folder in a folder of each kind: only a set-group-id folder its
// group may add to gives the group what the umask took away, also to a folder made inside a
// folder made there; a set-group-id home folder (not the group's to add to) and a plain one keep
// what the umask leaves.
TEST_F(FileRightsTest, WhatIsMadeTakesItsRightsFromTheFolderItIsMadeIn)
{
    struct Road {
        const char* name;
        bool folder;
        std::function<bool(const std::string& path)> make;
    };
    const Road roads[] = {
        {"CreateDirectory", true, [](const std::string& p) { return ::CreateDirectory(p.c_str(), nullptr) != FALSE; }},
        {"MakeFolders, two levels", true,
         [](const std::string& p) { return pellix::MakeFolders(p + "/inner") == 0; }},
        {"a file opened to be made", false,
         [](const std::string& p) {
             CFile file;
             return file.Open(p.c_str(), CFile::modeCreate | CFile::modeWrite) != FALSE;
         }},
        {"a file written beside and renamed", false,
         [](const std::string& p) {
             std::string temp;
             const int fd = pellix::CreateFileBeside(p, temp);
             return fd >= 0 && ::close(fd) == 0 && ::rename(temp.c_str(), p.c_str()) == 0;
         }},
        {"a copy", false,
         [this](const std::string& p) {
             std::ofstream(m_dir + "/source") << "Text";
             ::chmod((m_dir + "/source").c_str(), 0666);
             return ::CopyFile((m_dir + "/source").c_str(), p.c_str(), FALSE) != FALSE;
         }},
    };
    const struct {
        const char* name;
        mode_t mode;
        bool shared;
    } folders[] = {
        {"shared", 02775, true},
        {"set-group-id, not the group's to add to", 02755, false},
        {"plain, the group's to add to", 0775, false},
    };
    for (const auto& f : folders) {
        const std::string folder = m_dir + "/" + std::to_string(f.mode);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), f.mode), 0);
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(f.name) + ", " + road.name);
            const std::string made = folder + "/" + road.name;
            ASSERT_TRUE(road.make(made));
            const mode_t want = road.folder ? (f.shared ? 0775 : 0755) : (f.shared ? 0664 : 0644);
            EXPECT_EQ(ModeOf(made) & 0777, want);
            if (road.folder && f.shared) {
                EXPECT_TRUE(ModeOf(made) & S_ISGID) << "the group's folder lost its set-group-id bit";
            }
            if (::access((made + "/inner").c_str(), F_OK) == 0) {
                EXPECT_EQ(ModeOf(made + "/inner") & 0777, want) << "a folder made in a made folder";
            }
        }
    }
}

// A folder on the way that this account may pass but not list (a home folder of mode 0711 above
// the documents) is no obstacle: the folders below it are made as "mkdir -p" makes them. Run as
// root, the test acts as the "nobody" account, which root's rights would not stop.
TEST_F(FileRightsTest, FoldersAreMadeBelowAFolderThatMayBePassedButNotListed)
{
    const uid_t nobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    const std::string home = m_dir + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0711), 0);
    if (asRoot) {
        ASSERT_EQ(::chown(home.c_str(), nobody, static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(::chmod(home.c_str(), 0311), 0);
    if (asRoot) {
        ASSERT_EQ(::seteuid(nobody), 0);
    }
    const int made = pellix::MakeFolders(home + "/Dokumente/Texte");
    const bool there = ::access((home + "/Dokumente/Texte").c_str(), F_OK) == 0;
    if (asRoot) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(made, 0) << std::strerror(made);
    EXPECT_TRUE(there);
    ::chmod(home.c_str(), 0700);
}

// A copy is data: whatever special bits its source has (a set-user-id file planted in a folder
// others may write), the copy has none of them and no execute bit, and no more read and write
// bits than the source.
TEST_F(FileRightsTest, ACopyNeverTakesTheSourcesSpecialBits)
{
    const struct {
        mode_t source;
        mode_t copy;
    } cases[] = {
        {04755, 0644},
        {02775, 0644},
        {01777, 0644},
        {06711, 0600},
        {0600, 0600},
    };
    const std::string source = m_dir + "/source", copy = m_dir + "/copy";
    std::ofstream(source) << "#!/bin/sh\nid\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        for (const bool own : {false, true}) {
            ::unlink(copy.c_str());
            ASSERT_TRUE(own ? pellix::CopyFileNoLink(source.c_str(), copy.c_str())
                            : ::CopyFile(source.c_str(), copy.c_str(), TRUE));
            EXPECT_EQ(ModeOf(copy), c.copy) << (own ? "own copy" : "copy");
            EXPECT_EQ(ReadAll(copy), "#!/bin/sh\nid\n");
        }
    }
}

// A copy from a file the caller opened and checked copies that file, from its start, with the
// rights given, whatever was put under its name since (here a link to another file) and wherever
// the caller had read it to.
TEST_F(FileRightsTest, ACopyOfAnOpenedFileCopiesThatFileWithTheRightsGiven)
{
    const std::string kept = m_dir + "/kept", other = m_dir + "/other", copy = m_dir + "/copy";
    std::ofstream(kept) << "Fragen";
    std::ofstream(other) << "fremd";
    ASSERT_EQ(::chmod(kept.c_str(), 04755), 0);
    const int fd = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char first[2];
    ASSERT_EQ(::read(fd, first, sizeof first), 2);
    ASSERT_EQ(::unlink(kept.c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), kept.c_str()), 0);
    std::ofstream(copy) << "alt";
    EXPECT_TRUE(pellix::CopyOpenedFile(fd, copy.c_str(), 0666));
    ::close(fd);
    EXPECT_EQ(ReadAll(copy), "Fragen");
    EXPECT_EQ(ModeOf(copy), 0644u);
}

// Work kept as a file where the user chose it, in a folder others may write: a link under the
// name is replaced (its target stays), a file of the user's is replaced keeping its rights, and
// a file this account may not write stays as it is. Run as root, the test acts as "nobody".
TEST_F(FileRightsTest, AKeptFileReplacesOnlyWhatThisAccountMayWrite)
{
    const uid_t nobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    const std::string folder = m_dir + "/shared", target = folder + "/Hund.txt", victim = m_dir + "/victim";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02777), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    const struct {
        const char* name;
        std::function<void()> plant;
        int error;
        const char* content;
        mode_t mode;
    } cases[] = {
        {"nothing there", [] {}, 0, "neu", 0664},
        {"a link to another file", [&] { ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0); }, 0, "neu", 0664},
        {"a file of the user's", [&] {
             std::ofstream(target) << "alt";
             ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
             if (asRoot) {
                 ASSERT_EQ(::chown(target.c_str(), nobody, static_cast<gid_t>(-1)), 0);
             }
         }, 0, "neu", 0640},
        {"another account's file", [&] {
             std::ofstream(target) << "alt";
             ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
         }, EACCES, "alt", 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(target.c_str());
        std::ofstream(victim) << "keep";
        c.plant();
        if (asRoot) {
            ASSERT_EQ(::seteuid(nobody), 0);
        }
        const int error = pellix::WriteKeptFile(target, "neu");
        if (asRoot) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        if (!asRoot && c.error) {
            continue; // every file here is the test's own
        }
        EXPECT_EQ(error, c.error) << std::strerror(error);
        EXPECT_EQ(ReadAll(target), c.content);
        EXPECT_EQ(ModeOf(target), c.mode);
        EXPECT_EQ(ReadAll(victim), "keep");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++entries;
        EXPECT_EQ(entries, 1u) << "nothing half-written stays";
    }
}

// Another account that writes the folder sees this process's number and plants links under the
// names of the temporaries it will try: the kept file is written all the same, and nothing is
// written where the links lead.
TEST_F(FileRightsTest, AKeptFileIsWrittenPastTemporariesPlantedUnderItsNames)
{
    const std::string target = m_dir + "/Hund.txt", victim = m_dir + "/victim";
    std::ofstream(victim) << "keep";
    for (int n = 0; n < 5000; ++n)
        ASSERT_EQ(::symlink(victim.c_str(), (target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(n) +
                                             ".part").c_str()), 0);
    EXPECT_EQ(pellix::WriteKeptFile(target, "neu"), 0);
    EXPECT_EQ(ReadAll(target), "neu");
    EXPECT_EQ(ReadAll(victim), "keep");
}
