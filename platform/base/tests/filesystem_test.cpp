/*
 * Checks the path and folder layer that lets stored Windows paths work on a native file system.
 * Two table tests cover wildcard matching without case and the conversion of stored paths
 * (backslashes, Windows-1252) to native UTF-8 paths and back. FolderTest gives each remaining test
 * its own mkdtemp folder, with At, Write and Read to build and inspect files under it. Those tests
 * drive the Win32-style functions (attributes, folder creation and removal, copy and move,
 * temporary names, full paths, searches and CFileFind), resolve share names through a mount table,
 * and check after each failing call the Windows error code read with GetLastError.
 */
#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(Wildcards, MatchingTable)
{
    // Each row gives a pattern, a name and whether they must match.
    struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.hal", "aufgabe.hal", true},
        {"*.hal", "AUFGABE.HAL", true},
        {"*.hal", "aufgabe.hall", false},
        {"*.hal", "aufgabe.hal.bak", false},
        {"TEST_*.rtf", "test_1.RTF", true},
        {"TEST_*.rtf", "xtest_1.rtf", false},
        {"*", ".", true},
        {"*", "..", true},
        {"*.*", "noextension", true},
        {"*.*", "a.b", true},
        {"readme.*", "readme", true},
        {"readme.*", "readme.txt", true},
        {"?.book", "a.book", true},
        {"?.book", "ab.book", false},
        {"a?c", "ac", false},
        {"\xC4rger*", "\xE4rger.txt", true}, // Ärger / ärger
        {"*\xDF*", "stra\xDF" "e", true},
        {"*a*b*c*", "xxaxxbxxcxx", true},
        {"*a*b*c*", "xxaxxcxxbxx", false},
        {"", "", true},
        {"", "a", false},
        {"abc", "abc", true},
    };
    // Matching ignores case, also for the Windows-1252 letters in the table; "*.*" and "readme.*"
    // match names without a dot; "?" stands for exactly one character; the stars of "*a*b*c*" need
    // the letters in that order.
    for (const auto& c : cases)
        EXPECT_EQ(pellix::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(PathHelper, StoredPathsBecomeNative)
{
    // Backslashes become slashes and the Windows-1252 byte becomes its two-byte UTF-8 form; a
    // native path passes unchanged, a null one gives "", and FromNativePath reverses the encoding.
    EXPECT_EQ(pellix::ToNativePath("Texte\\Kapitel 1\\Pr\xFC" "fung.hal"), "Texte/Kapitel 1/Pr\xC3\xBC" "fung.hal");
    EXPECT_EQ(pellix::ToNativePath("/home/u/a.book"), "/home/u/a.book");
    EXPECT_EQ(pellix::ToNativePath(static_cast<LPCSTR>(nullptr)), "");
    EXPECT_STREQ(pellix::FromNativePath("/home/u/Pr\xC3\xBC" "fung"), "/home/u/Pr\xFC" "fung");
}

class FolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes into the array, so it cannot be a string literal.
        char tmpl[] = "/tmp/pellix-fs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    std::string At(const std::string& rel) const { return m_dir + "/" + rel; }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line.
    void Write(const std::string& rel, const std::string& text) const { std::ofstream(At(rel)) << text; }
    std::string Read(const std::string& rel) const
    {
        std::ifstream in(At(rel));
        std::ostringstream s;
        // Reads the whole file; a missing file gives "".
        s << in.rdbuf();
        return s.str();
    }
    std::string m_dir;
};

TEST_F(FolderTest, AttributesAndFolders)
{
    Write("plain.txt", "x");
    Write(".hidden", "x");
    Write("locked.txt", "x");
    ASSERT_EQ(chmod(At("locked.txt").c_str(), 0444), 0);
    // A plain file reports exactly FILE_ATTRIBUTE_NORMAL; a leading dot gives HIDDEN, mode 0444
    // gives READONLY, and a folder gives exactly DIRECTORY.
    EXPECT_EQ(GetFileAttributes(At("plain.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(GetFileAttributes(At(".hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(GetFileAttributes(At("locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributes(m_dir.c_str()), FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_EQ(GetFileAttributes(At("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A missing file and a missing parent folder are told apart: FILE_NOT_FOUND against
    // PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributes(At("nofolder/missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // One level at a time, Windows separators accepted.
    const std::string sub = m_dir + "\\Sch\xFC" "ler";
    ASSERT_TRUE(CreateDirectory(sub.c_str(), nullptr));
    struct stat st {};
    EXPECT_EQ(stat(At("Sch\xC3\xBCler").c_str(), &st), 0); // UTF-8 on disk
    // A second create is ERROR_ALREADY_EXISTS; "a/b" fails with PATH_NOT_FOUND because only the
    // last level is ever made.
    EXPECT_FALSE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectory(At("a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    Write("Sch\xC3\xBCler/file", "x");
    // A folder with a file in it stays (ERROR_DIR_NOT_EMPTY), and DeleteFile refuses a folder with
    // ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectory(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(DeleteFile(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFile((sub + "\\file").c_str()));
    EXPECT_TRUE(RemoveDirectory(sub.c_str()));
    EXPECT_FALSE(DeleteFile(At("missing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A Windows station names files on a share "\\server\share\..."; here they open through the
// share's mount, which the mount table (a fixture) names.
TEST_F(FolderTest, ShareNamesOpenThroughTheirMount)
{
    // A line in the /proc mountinfo layout: the fifth field is the mount point (the test folder),
    // and after "-" come the type cifs and the source //schule/profile.
    Write("mountinfo", "50 22 0:50 / " + m_dir + " rw - cifs //schule/profile rw\n");
    Write("Anna.pdt", "Anna");
    // The variable is saved so that the end of the test can restore or unset it.
    const char* old = std::getenv("PELLIX_MOUNT_TABLE");
    const std::string saved = old ? old : "";
    setenv("PELLIX_MOUNT_TABLE", At("mountinfo").c_str(), 1);
    struct Case {
        const char* name;
        bool opens;
    };
    // Server and share match without case and with either slash; an unknown server resolves to
    // nothing.
    const Case cases[] = {
        {"\\\\schule\\profile\\Anna.pdt", true},
        {"\\\\SCHULE\\Profile\\Anna.pdt", true},
        {"//schule/profile/Anna.pdt", true},
        {"\\\\andere\\profile\\Anna.pdt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pellix::ToNativePath(c.name) == At("Anna.pdt"), c.opens) << c.name;
        EXPECT_EQ(GetFileAttributesA(c.name) != INVALID_FILE_ATTRIBUTES, c.opens) << c.name;
    }
    // An unmatched share name only has its backslashes turned into slashes.
    EXPECT_EQ(pellix::ToNativePath("\\\\andere\\profile\\Anna.pdt"), "//andere/profile/Anna.pdt");
    if (old)
        setenv("PELLIX_MOUNT_TABLE", saved.c_str(), 1);
    else
        unsetenv("PELLIX_MOUNT_TABLE");
}

// Each path part is looked up without case, including the Windows-1252 byte against the UTF-8 name
// on disk.
TEST_F(FolderTest, DataNamesAreFoundWithoutCase)
{
    ASSERT_TRUE(CreateDirectory(At("Anweisungen").c_str(), nullptr));
    Write("Anweisungen/de_DE.CSV", "x");
    ::mkdir(At("Anweisungen/\xC3\x9C" "bung").c_str(), 0755); // Übung, UTF-8 on disk
    Write("Anweisungen/\xC3\x9C" "bung/Text.txt", "x");
    struct {
        std::string stored; // Windows-1252
        std::string expected;
    } cases[] = {
        {m_dir + "\\ANWEISUNGEN\\de_de.csv", At("Anweisungen/de_DE.CSV")},
        {m_dir + "/anweisungen/\xFC" "BUNG/TEXT.TXT", At("Anweisungen/\xC3\x9C" "bung/Text.txt")},
        {m_dir + "/Anweisungen/de_DE.CSV", At("Anweisungen/de_DE.CSV")},
        {m_dir + "/anweisungen/missing.csv", At("anweisungen/missing.csv")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pellix::FindPathNoCase(c.stored), c.expected) << c.stored;
}

TEST_F(FolderTest, CopyAndMove)
{
    Write("a.txt", "first");
    Write("b.txt", "second");
    // With the fail-if-exists flag set, an existing destination gives ERROR_FILE_EXISTS and keeps
    // its content; without it the file is overwritten.
    EXPECT_FALSE(CopyFile(At("a.txt").c_str(), At("b.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(Read("b.txt"), "second");
    ASSERT_TRUE(CopyFile(At("a.txt").c_str(), At("b.txt").c_str(), FALSE));
    EXPECT_EQ(Read("b.txt"), "first");
    ASSERT_TRUE(CopyFile(At("a.txt").c_str(), At("c.txt").c_str(), TRUE));
    EXPECT_EQ(Read("c.txt"), "first");
    EXPECT_FALSE(CopyFile(At("missing").c_str(), At("d.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A copy onto itself fails and must leave the file intact.
    EXPECT_FALSE(CopyFile(At("a.txt").c_str(), At("a.txt").c_str(), FALSE));
    EXPECT_EQ(Read("a.txt"), "first");

    // No temporary files are left behind.
    std::vector<pellix::FoundFile> files;
    // "?.txt*" matches a.txt, b.txt and c.txt plus anything named after them, so a leftover
    // temporary would raise the count above 3.
    ASSERT_EQ(pellix::FindMatchingFiles(At("?.txt*"), files), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(files.size(), 3u);

    // MoveFile never replaces; MoveFileEx does when asked.
    EXPECT_FALSE(MoveFile(At("a.txt").c_str(), At("b.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(MoveFileEx(At("a.txt").c_str(), At("b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetFileAttributes(At("a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(CreateDirectory(At("dir").c_str(), nullptr));
    // A folder can be moved as well.
    ASSERT_TRUE(MoveFile(At("dir").c_str(), At("renamed").c_str()));
    EXPECT_EQ(GetFileAttributes(At("renamed").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FolderTest, TemporaryFileNamesAreUniqueAndCreated)
{
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        char name[MAX_PATH];
        // With 0 as the number, each call creates a new empty file named from the prefix's first
        // three letters and ending ".tmp".
        const UINT n = GetTempFileName(m_dir.c_str(), "AudioTemp", 0, name);
        ASSERT_NE(n, 0u);
        const std::string s = name;
        EXPECT_EQ(s.rfind(m_dir + "/Aud", 0), 0u) << s;
        EXPECT_EQ(s.substr(s.size() - 4), ".tmp");
        EXPECT_EQ(GetFileAttributes(name), FILE_ATTRIBUTE_NORMAL) << s;
        names.insert(s);
    }
    // All 50 names differ.
    EXPECT_EQ(names.size(), 50u);

    // A given number only forms the name.
    char name[MAX_PATH];
    // A given number is returned and written in uppercase hex, the trailing backslash is dropped,
    // and no file is made.
    EXPECT_EQ(GetTempFileName((m_dir + "\\").c_str(), "~", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::string(name), m_dir + "/~1A2B.tmp");
    EXPECT_EQ(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES);
    // A missing folder gives 0.
    EXPECT_EQ(GetTempFileName(At("missing").c_str(), "x", 0, name), 0u);

    char temp[MAX_PATH];
    const DWORD len = GetTempPath(sizeof temp, temp);
    ASSERT_GT(len, 0u);
    EXPECT_EQ(temp[len - 1], '/');
    // A 2-byte buffer is too small; the return is the size needed, length plus terminator.
    EXPECT_EQ(GetTempPath(2, temp), len + 1); // too small: the size needed
}

TEST_F(FolderTest, FullPathAndCurrentFolder)
{
    char cwd[4096];
    ASSERT_GT(GetCurrentDirectory(sizeof cwd, cwd), 0u);
    // The current folder is saved first and restored right after, so other tests are not affected.
    ASSERT_TRUE(SetCurrentDirectory(m_dir.c_str()));
    char full[4096];
    LPSTR part = nullptr;
    // "sub\..\x\.\file.hal" folds against the current folder to "x/file.hal"; neither sub nor x
    // has to exist.
    const DWORD len = GetFullPathName("sub\\..\\x\\.\\file.hal", sizeof full, full, &part);
    ASSERT_TRUE(SetCurrentDirectory(cwd));
    char real[4096];
    ASSERT_NE(realpath(m_dir.c_str(), real), nullptr);
    // The expected path is built from realpath, so the result is compared in its resolved form.
    EXPECT_EQ(std::string(full), std::string(real) + "/x/file.hal");
    EXPECT_EQ(len, std::strlen(full));
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "file.hal");
    // "/a/c" does not fit in 3 bytes; 5 is the size needed, terminator included.
    EXPECT_EQ(GetFullPathName("/a/b/../c", 3, full, nullptr), 5u);
    EXPECT_FALSE(SetCurrentDirectory(At("missing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FolderTest, SearchListsSortedMatchesWithDots)
{
    ASSERT_TRUE(CreateDirectory(At("Kapitel").c_str(), nullptr));
    Write("b.hal", "12345");
    Write("A.HAL", "");
    Write("c.book", "");
    Write("Kapitel/inner.hal", "");
    // A link to "/" must be reported as a reparse point and not as a folder, so a walker does not
    // follow it.
    ASSERT_EQ(symlink("/", At("escape").c_str()), 0);

    // The platform's search: "." and ".." first, then by name without case.
    WIN32_FIND_DATA data;
    std::vector<std::string> names;
    HANDLE h = FindFirstFile(At("*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        names.push_back(data.cFileName);
        if (names.back() == "b.hal") {
            EXPECT_EQ(data.nFileSizeLow, 5u);
        }
        if (names.back() == "escape") {
            EXPECT_EQ(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
                      FILE_ATTRIBUTE_REPARSE_POINT);
        }
    } while (FindNextFile(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    // "." and ".." come first, then the names sorted without case, so A.HAL comes before b.hal and
    // Kapitel is last.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.HAL", "b.hal", "c.book", "escape", "Kapitel"}));

    // No match in an existing folder is FILE_NOT_FOUND; a missing folder is PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFile(At("*.rng").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFile(At("nofolder/*.hal").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A handle that no search gave out returns FALSE.
    EXPECT_FALSE(FindNextFile(reinterpret_cast<HANDLE>(0x42), &data));

    // CFileFind: FindNextFile moves to an entry and is FALSE on the last one.
    CFileFind finder;
    // FindFile only starts the search; FindNextFile must be called before each entry is read.
    BOOL more = finder.FindFile((m_dir + "\\*.hal").c_str());
    ASSERT_TRUE(more);
    std::vector<std::string> paths;
    while (more) {
        // FindNextFile returns FALSE once it has moved onto the last entry, so the loop still
        // reads that entry.
        more = finder.FindNextFile();
        paths.push_back(finder.GetFilePath().GetString());
        EXPECT_FALSE(finder.IsDirectory());
    }
    char real[4096];
    ASSERT_NE(realpath(m_dir.c_str(), real), nullptr);
    // The paths are full and resolved, in the same case-free order.
    EXPECT_EQ(paths, (std::vector<std::string>{std::string(real) + "/A.HAL", std::string(real) + "/b.hal"}));
    // After the loop the finder stays on b.hal, so its title, name and 5-byte length can be read.
    EXPECT_STREQ(finder.GetFileTitle(), "b");
    EXPECT_STREQ(finder.GetFileName(), "b.hal");
    EXPECT_EQ(finder.GetLength(), 5u);
    EXPECT_STREQ(finder.GetRoot(), real);
    CTime written;
    ASSERT_TRUE(finder.GetLastWriteTime(written));
    // The file was just written, so its time must be within a minute of now.
    EXPECT_LT(std::llabs(static_cast<long long>(written.GetTime() - time(nullptr))), 60);

    // Dots are directories the walker skips.
    ASSERT_TRUE(finder.FindFile(At("*").c_str()));
    // The first entry is ".", which counts both as dots and as a folder.
    finder.FindNextFile();
    EXPECT_TRUE(finder.IsDots());
    EXPECT_TRUE(finder.IsDirectory());
    finder.Close();
    // After Close there is no next entry, and a pattern that matches nothing makes FindFile return
    // FALSE.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_FALSE(finder.FindFile(At("*.none").c_str()));
}

} // namespace
