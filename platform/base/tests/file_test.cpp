/*
 * Exercises the Windows-style file classes (CFile with its CFileException, CMemFile, CStdioFile)
 * and the copy helpers against a fresh folder per test. FileTest makes that folder with mkdtemp in
 * SetUp and removes it in TearDown, and Path joins names under it, so no test sees another's
 * files. Every check of written content goes through ReadAll, which reads the bytes with the
 * standard library and so does not depend on the class under test. The tests cover open modes,
 * error causes, sharing, pipes and links in place of files, stored Windows-1252 names, rename and
 * remove, in-memory growth and line reading.
 */
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads every byte through the standard library; a missing file reads as an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/pellix-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    std::string m_dir;
};

} // namespace

// Traces one file through three opens: 11 bytes created, then kept at 11 and grown to 12, then cut
// back to zero.
TEST_F(FileTest, OpenModesCreateTruncateAndKeep)
{
    const std::string p = Path("a.bin");
    {
        CFile f(p.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("hello world", 11);
        EXPECT_EQ(f.GetLength(), 11u);
        f.Close();
    }
    {
        // modeNoTruncate together with modeCreate opens the existing file as it is instead of
        // emptying it.
        CFile f(p.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(f.GetLength(), 11u);
        f.SeekToEnd();
        f.Write("!", 1);
        // After the append the position is 12; six back lands on the 'w' at 6, so a 16-byte read
        // returns just the 6 bytes left.
        f.Seek(-6, CFile::current);
        char buf[16] = {};
        EXPECT_EQ(f.Read(buf, sizeof(buf)), 6u);
        EXPECT_STREQ(buf, "world!");
        // A read at the end returns 0 rather than throwing.
        EXPECT_EQ(f.Read(buf, 4), 0u); // at the end
    }
    EXPECT_EQ(ReadAll(p), "hello world!");
    {
        // modeCreate alone empties a file that is already there.
        CFile f(p.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(f.GetLength(), 0u);
    }
}

TEST_F(FileTest, FailuresCarryTheWindowsErrorAndCause)
{
    std::ofstream(Path("x")) << "x";
    ::mkdir(Path("dir").c_str(), 0755);
    struct Case {
        std::string name;
        UINT flags;
        int cause;
        LONG osError;
    };
    // A missing file or missing folder is fileNotFound; a path through a plain file ("x/a") is
    // badPath; a folder opened as a file is accessDenied; the empty name counts as not found.
    const Case cases[] = {
        {Path("missing"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {Path("nodir/a"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {Path("x/a"), CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {Path("dir"), CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {"", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.name.c_str(), c.flags, &e));
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_EQ(e.m_lOsError, c.osError);
        // The exception keeps the name exactly as passed, the empty one included.
        EXPECT_EQ(e.m_strFileName, c.name.c_str());
    }
    // The throwing constructor carries the same.
    try {
        CFile f(Path("missing").c_str(), CFile::modeRead);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        // 2 is the value of ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(e->m_lOsError, 2);
        // Find gives -1 when the text is absent, so any index from 0 up means the message holds
        // it.
        EXPECT_GE(e->GetErrorMessage().Find("nicht gefunden"), 0);
        // The exception is thrown by pointer, so the catcher must release it with Delete.
        e->Delete();
    }
}

TEST_F(FileTest, ExclusiveShareRefusesASecondOpenAndKeepsTheContent)
{
    const std::string p = Path("locked");
    std::ofstream(p) << "content";
    CFile first(p.c_str(), CFile::modeReadWrite | CFile::shareExclusive);
    CFile second;
    CFileException e;
    // This open asks to create and would empty the file, so the sharing check has to come before
    // any truncation.
    EXPECT_FALSE(second.Open(p.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(ReadAll(p), "content"); // the refused create did not truncate
    // A read that only denies others writing is refused too while the exclusive open is held, and
    // allowed once it is closed.
    EXPECT_FALSE(second.Open(p.c_str(), CFile::modeRead | CFile::shareDenyWrite, &e));
    first.Close();
    EXPECT_TRUE(second.Open(p.c_str(), CFile::modeRead | CFile::shareDenyWrite, &e));
}

// A pipe planted where a file is read (a shared homework folder) is refused at once: an open
// never waits for a writer to come, nor reads from one that never ends.
TEST_F(FileTest, APipeInPlaceOfAFileIsRefusedAtOnce)
{
    const std::string pipe = Path("Anna.pdt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    {
        // A writer holds it open: nothing would ever end the reading.
        const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        CFile f;
        CFileException error;
        // The writer is closed before the ASSERT, which would otherwise leave the test and keep
        // the descriptor open.
        const BOOL opened = f.Open(pipe.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error);
        ::close(writer);
        ASSERT_FALSE(opened);
        EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    }
    // With no writer, a blocking open of a pipe would wait for its peer in any mode; each mode
    // must come back refused instead.
    for (const UINT mode : {UINT(CFile::modeRead), UINT(CFile::modeWrite), UINT(CFile::modeReadWrite)}) {
        SCOPED_TRACE(mode);
        CFile f;
        EXPECT_FALSE(f.Open(pipe.c_str(), mode));
    }
    // The failed copy leaves no destination behind.
    EXPECT_FALSE(::CopyFile(pipe.c_str(), Path("copy.pdt").c_str(), FALSE));
    EXPECT_EQ(::GetFileAttributes(Path("copy.pdt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A copy taken out of a folder others may write reads the file itself or nothing: a link put in
// its place after the caller looked is refused at the open, wherever it points. The copy is the
// user's own to read back.
TEST_F(FileTest, ACopyWithoutLinksTakesOnlyTheFileItself)
{
    std::ofstream(Path("secret")) << "geheim";
    std::ofstream(Path("Tiere.frg")) << "Fragen";
    ASSERT_EQ(::symlink(Path("secret").c_str(), Path("link.frg").c_str()), 0);
    ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling.frg").c_str()), 0);
    std::ofstream(Path("copy")) << "old";
    // A shared file readable only through its group: the copy is its owner's to read back. The
    // owner who is not root reads its own file through the owner's bits alone.
    const mode_t ownerRead = ::geteuid() == 0 ? 0 : S_IRUSR;
    // Group read plus set-group-id; the owner read bit is added only when not root.
    ASSERT_EQ(::chmod(Path("Tiere.frg").c_str(), ownerRead | S_IRGRP | S_ISGID), 0);
    ASSERT_TRUE(pellix::CopyFileNoLink(Path("Tiere.frg").c_str(), Path("copy").c_str()));
    EXPECT_EQ(ReadAll(Path("copy")), "Fragen");
    struct stat copied {};
    ASSERT_EQ(::stat(Path("copy").c_str(), &copied), 0);
    // The copy gets owner read and write plus the source's group read, without set-group-id.
    EXPECT_EQ(copied.st_mode & 07777, static_cast<mode_t>(S_IRUSR | S_IWUSR | S_IRGRP));
    for (const char* link : {"link.frg", "dangling.frg"}) {
        SCOPED_TRACE(link);
        // Each link is refused with ERROR_ACCESS_DENIED, and the earlier copy stays as it was, so
        // the destination is not touched before the source is accepted.
        EXPECT_FALSE(pellix::CopyFileNoLink(Path(link).c_str(), Path("copy").c_str()));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(ReadAll(Path("copy")), "Fragen");
    }
    // The plain copy goes where a link leads, as the platform's does.
    EXPECT_TRUE(::CopyFile(Path("link.frg").c_str(), Path("copy").c_str(), FALSE));
    EXPECT_EQ(ReadAll(Path("copy")), "geheim");
}

TEST_F(FileTest, StoredNamesUseBackslashesAndWindows1252)
{
    ::mkdir(Path("sub").c_str(), 0755);
    // "Übung.txt" in Windows-1252 under "sub\" lands as UTF-8 under sub/.
    const std::string stored = m_dir + "\\sub\\\xDC" "bung.txt";
    {
        CFile f(stored.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("x", 1);
        // The names come back in the stored Windows-1252 form, not the UTF-8 used on disk.
        EXPECT_EQ(f.GetFileName(), "\xDC" "bung.txt");
        EXPECT_EQ(f.GetFileTitle(), "\xDC" "bung");
    }
    EXPECT_EQ(ReadAll(Path("sub/\xC3\x9C" "bung.txt")), "x");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(stored.c_str(), st));
    EXPECT_EQ(st.m_size, 1u);
    EXPECT_EQ(st.m_attribute & CFile::directory, 0);
    EXPECT_GT(st.m_mtime.GetTime(), 0);
    EXPECT_GT(st.m_ctime.GetTime(), 0);
    // The full name is reported as stored, backslashes included.
    EXPECT_STREQ(st.m_szFullName, stored.c_str());
    ASSERT_TRUE(CFile::GetStatus(Path("sub").c_str(), st));
    EXPECT_NE(st.m_attribute & CFile::directory, 0);
}

TEST_F(FileTest, RenameRefusesToReplaceAndRemoveDeletes)
{
    std::ofstream(Path("a")) << "a";
    std::ofstream(Path("b")) << "b";
    try {
        // Rename never replaces: an existing destination throws accessDenied and keeps its
        // content.
        CFile::Rename(Path("a").c_str(), Path("b").c_str());
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        e->Delete();
    }
    EXPECT_EQ(ReadAll(Path("b")), "b");
    CFile::Rename(Path("a").c_str(), Path("c").c_str());
    EXPECT_EQ(ReadAll(Path("c")), "a");
    CFile::Remove(Path("c").c_str());
    CFileStatus st;
    EXPECT_FALSE(CFile::GetStatus(Path("c").c_str(), st));
    try {
        // Removing a name that is already gone throws fileNotFound.
        CFile::Remove(Path("c").c_str());
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
}

TEST(MemFile, GrowsSeeksAndDetaches)
{
    // 100 writes of 10 bytes far exceed 16, so the buffer must grow as needed.
    CMemFile f(16);
    for (int i = 0; i < 100; ++i)
        f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 1000u);
    // Five before the end of 1000 is 995, so an 8-byte read returns only "56789".
    f.Seek(-5, CFile::end);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 5u);
    EXPECT_STREQ(buf, "56789");
    // Position 1010 is past the 1000-byte end; the write fills 1000 to 1009 with zeros and makes
    // the length 1011.
    f.Seek(1010, CFile::begin); // past the end: the gap reads as zeros after a write
    f.Write("x", 1);
    EXPECT_EQ(f.GetLength(), 1011u);
    EXPECT_EQ(f.GetData()[1005], 0);
    // From 1011, -2000 would land at -989; LLONG_MIN would overflow a signed sum. Both must throw
    // badSeek.
    for (const LONGLONG before : {-2000LL, LLONG_MIN}) {
        try {
            f.Seek(before, CFile::current);
            ADD_FAILURE() << "no exception for " << before;
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::badSeek);
            e->Delete();
        }
    }
    // Detach hands the buffer to the caller and leaves the file empty; the test releases it with
    // std::free.
    BYTE* p = f.Detach();
    EXPECT_EQ(f.GetLength(), 0u);
    std::free(p);
}

TEST(MemFile, AFixedBufferDoesNotGrow)
{
    BYTE buffer[4] = {1, 2, 3, 4};
    // A buffer given from outside is used in place and has a fixed size of 4.
    CMemFile f(buffer, sizeof(buffer));
    EXPECT_EQ(f.GetLength(), 4u);
    f.Write("\x09\x09", 2);
    EXPECT_EQ(buffer[0], 9);
    try {
        // Two bytes are used, so three more would need 5 of the 4; this throws CMemoryException
        // instead of growing.
        f.Write("abc", 3);
        ADD_FAILURE() << "no exception";
    } catch (CMemoryException* e) {
        e->Delete();
    }
}

TEST_F(FileTest, StdioFileLines)
{
    const std::string p = Path("lines.txt");
    {
        // typeText writes each "\n" as "\r\n".
        CStdioFile f(p.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("eins\nzwei\n");
    }
    EXPECT_EQ(ReadAll(p), "eins\r\nzwei\r\n");
    {
        // typeBinary writes the text unchanged, so "a\nb\r\nc" mixes both line ends and has no
        // final one.
        CStdioFile f(p.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        f.WriteString("a\nb\r\nc");
    }
    CStdioFile f(p.c_str(), CFile::modeRead);
    std::vector<CString> lines;
    CString line;
    // ReadString into a CString drops either line end, and the last line is returned without one.
    while (f.ReadString(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<CString>{"a", "b", "c"}));

    f.SeekToBegin();
    char small[3];
    // A buffer of 3 holds "a\n" plus its terminator; this form keeps the newline.
    ASSERT_NE(f.ReadString(small, sizeof(small)), nullptr);
    EXPECT_STREQ(small, "a\n");
    char larger[8];
    ASSERT_NE(f.ReadString(larger, sizeof(larger)), nullptr);
    EXPECT_STREQ(larger, "b\n"); // the "\r" before "\n" is dropped

    // Lines past the cap come in pieces; one of exactly the cap is one line.
    const size_t cap = CStdioFile::kMaxLineLength;
    {
        CStdioFile w(p.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        // One line of exactly cap x's ending in "\r\n", one of 2*cap+3 y's, then "end" without a
        // line end.
        w.WriteString((std::string(cap, 'x') + "\r\n" + std::string(2 * cap + 3, 'y') + "\nend").c_str());
    }
    CStdioFile r(p.c_str(), CFile::modeRead);
    std::vector<size_t> sizes;
    while (r.ReadString(line))
        sizes.push_back(static_cast<size_t>(line.GetLength()));
    // The x line is one piece; the y line comes as cap, cap and 3; "end" gives the last 3.
    EXPECT_EQ(sizes, (std::vector<size_t>{cap, cap, cap, 3, 3}));
}
