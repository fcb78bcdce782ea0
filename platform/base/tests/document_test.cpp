/*
 * Tests the document save and open paths against a real temporary folder, checking file bytes,
 * folder entries, path, modified flag, message text and wait-cursor depth after each call.
 * CTestDoc writes and reads a number and a string through Serialize and counts its Serialize and
 * DeleteContents calls. The fixture creates a fresh folder for each test and removes it
 * afterwards. It also routes every message to a ScriptedSink, whose shown() list and queued
 * answers the tests inspect and script. The last test covers view registration and UpdateAllViews
 * through a recording hook.
 */
#include "platform/base/Document.h"
#include "platform/base/MessageSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The counters show whether Serialize and DeleteContents ran. m_bFailWhileStoring makes a store
// write and flush its record and then throw a disk-full file exception, so a save fails with bytes
// already written.
class CTestDoc : public CDocument {
public:
    CString m_text;
    int m_n = 0;
    int m_nSerialized = 0;
    int m_nDeleted = 0;
    bool m_bFailWhileStoring = false;

    void Serialize(CArchive& ar) override
    {
        ++m_nSerialized;
        if (ar.IsStoring()) {
            ar << m_n << m_text;
            if (m_bFailWhileStoring) {
                ar.Flush(); // part of the record is already in the file
                AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL);
            }
        } else {
            ar >> m_n >> m_text;
        }
    }
    // Clears both fields and counts the call before the base runs; tests read m_nDeleted to see
    // that an open emptied the document even when nothing was read.
    void DeleteContents() override
    {
        ++m_nDeleted;
        m_text.Empty();
        m_n = 0;
        CDocument::DeleteContents();
    }
};

// Returns the file's raw bytes. A missing file gives an empty string, because the unopened stream
// yields end of input at once.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next line reads or opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so after the call the pattern holds the
        // name of the folder it created.
        char pattern[] = "/tmp/pellix-doc-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // Unlinking a symbolic link removes the link, not its target, so links pointing outside
        // the folder are safe here. The folder is assumed flat, and the result of rmdir is
        // ignored.
        for (const std::string& name : Entries())
            ::unlink((m_dir + "/" + name).c_str());
        ::rmdir(m_dir.c_str());
    }
    // readdir returns names in no fixed order, so tests that expect several entries sort the
    // result before comparing.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(m_dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            }
            ::closedir(d);
        }
        return names;
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::string m_dir;
    pellix::ScriptedSink m_sink;
    // Declared after m_sink, so it is built after the sink and destroyed before it. It routes
    // messages to m_sink for the whole test.
    pellix::ScopedMessageSink m_scope{&m_sink};
};

} // namespace

TEST_F(DocumentTest, SavesAndOpensThroughSerialize)
{
    CTestDoc doc;
    // Stack documents opt out of the auto-delete that the last test relies on when the final view
    // goes away.
    doc.m_bAutoDelete = FALSE;
    doc.m_n = 7;
    doc.m_text = "Haus";
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.DoSave(Path("a.doc").c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), Path("a.doc").c_str());
    EXPECT_EQ(doc.GetTitle(), "a.doc");
    // Nine bytes: m_n = 7 as four bytes, low byte first, then the length 4 in one byte, then the
    // four characters of the text.
    EXPECT_EQ(ReadAll(Path("a.doc")), std::string("\x07\x00\x00\x00\x04Haus", 9));
    // The only entry left is the target, so whatever the save wrote on the way has been renamed or
    // removed.
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.doc"}); // no temporary file left

    CTestDoc back;
    back.m_bAutoDelete = FALSE;
    // Preset text that the open must replace.
    back.m_text = "old";
    ASSERT_TRUE(back.OnOpenDocument(Path("a.doc").c_str()));
    EXPECT_EQ(back.m_n, 7);
    EXPECT_EQ(back.m_text, "Haus");
    EXPECT_FALSE(back.IsModified());
    EXPECT_TRUE(m_sink.shown().empty());
    EXPECT_EQ(m_sink.WaitCursorDepth(), 0);
}

TEST_F(DocumentTest, AnEmptyFileIsNotRead)
{
    WriteAll(Path("empty.doc"), "");
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_text = "old";
    // A zero-length file counts as a successful open: Serialize is never called, but
    // DeleteContents runs once, so the old text is gone.
    EXPECT_TRUE(doc.OnOpenDocument(Path("empty.doc").c_str()));
    EXPECT_EQ(doc.m_nSerialized, 0);
    EXPECT_EQ(doc.m_nDeleted, 1);
    EXPECT_TRUE(doc.m_text.IsEmpty());
}

TEST_F(DocumentTest, FailedOpenIsReportedAndLeavesTheDocumentEmpty)
{
    // The length byte announces 9 characters, but only 2 follow, so reading runs into the end of
    // the file.
    WriteAll(Path("short.doc"), std::string("\x07\x00\x00\x00\x09Ha", 7)); // string cut short
    struct Case {
        const char* file;
        const char* inText;
    };
    const Case cases[] = {
        {"missing.doc", "nicht gefunden"},
        {"short.doc", "unerwartetes Dateiformat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_sink.Clear();
        // For the missing file this is empty, so the check at the end also proves that no file was
        // created.
        const std::string before = ReadAll(Path(c.file));
        CTestDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.m_text = "old";
        // Setting a path and the modified flag first lets the checks below show that the failed
        // open cleared both.
        doc.SetPathName(Path(c.file).c_str());
        doc.SetModifiedFlag();
        EXPECT_FALSE(doc.OnOpenDocument(Path(c.file).c_str()));
        EXPECT_TRUE(doc.m_text.IsEmpty());
        EXPECT_EQ(doc.m_n, 0);
        ASSERT_EQ(m_sink.shown().size(), 1u);
        const CString& text = m_sink.shown()[0].text;
        // The single message must name the full path and contain the cause fragment for its case.
        EXPECT_GE(text.Find(Path(c.file).c_str()), 0) << text.GetString();
        EXPECT_GE(text.Find(c.inText), 0) << text.GetString();
        EXPECT_EQ(m_sink.WaitCursorDepth(), 0);
        // Nothing can write the emptied document over the file that failed to load.
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(doc.GetPathName().IsEmpty());
        // If the document were still modified and had a path, this queued yes would save it; the
        // file matching its earlier bytes shows that no write happened.
        m_sink.QueueAnswer(IDYES);
        EXPECT_TRUE(doc.SaveModified());
        EXPECT_EQ(ReadAll(Path(c.file)), before);
    }
}

TEST_F(DocumentTest, AFailureIsToldInTheInterfacesLanguageWithItsFileName)
{
    // The table holds the prompt with its placeholder, never a text with a path in it.
    pellix::SetTextTranslator([](CString& text) {
        if (text == "%1 hat ein unerwartetes Dateiformat.")
            text = "%1 has an unexpected file format.";
    });
    WriteAll(Path("short.doc"), std::string("\x07\x00\x00\x00\x09Ha", 7));
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    EXPECT_FALSE(doc.OnOpenDocument(Path("short.doc").c_str()));
    // Reset before the assertions, so a failing ASSERT cannot leave the translator installed for
    // later tests.
    pellix::SetTextTranslator(nullptr);
    ASSERT_EQ(m_sink.shown().size(), 1u);
    EXPECT_EQ(std::string(m_sink.shown()[0].text.GetString()), Path("short.doc") + " has an unexpected file format.");
}

TEST_F(DocumentTest, SaveFailingPartWayLeavesTheOldFile)
{
    WriteAll(Path("keep.doc"), "old content");
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    // 10000 characters, so a sizeable part of the record is flushed before the throw.
    doc.m_text = CString('x', 10000);
    doc.m_bFailWhileStoring = true;
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.OnSaveDocument(Path("keep.doc").c_str()));
    // The old bytes survive and no extra entry remains, so a partial write never reaches the
    // target name. The document stays modified so it can be saved again.
    EXPECT_EQ(ReadAll(Path("keep.doc")), "old content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"keep.doc"});
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(m_sink.shown().size(), 1u);
    EXPECT_GE(m_sink.shown()[0].text.Find("voll"), 0);
}

TEST_F(DocumentTest, ReadOnlyFileIsNotReplaced)
{
    WriteAll(Path("ro.doc"), "old");
    ASSERT_EQ(::chmod(Path("ro.doc").c_str(), 0444), 0);
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    EXPECT_FALSE(doc.OnSaveDocument(Path("ro.doc").c_str()));
    EXPECT_EQ(ReadAll(Path("ro.doc")), "old");
    ASSERT_EQ(m_sink.shown().size(), 1u);
    // The message names the read-only cause, by the fragment checked here.
    EXPECT_GE(m_sink.shown()[0].text.Find("schreibgesch"), 0);
}

// Whatever the folder answers (missing, a file in its place, a ring of links, a name too long),
// the save fails at once with a message and leaves nothing behind.
TEST_F(DocumentTest, ASaveIntoAFolderThatRefusesItFailsAtOnce)
{
    WriteAll(Path("plainfile"), "x");
    // A relative link named loop that points to loop resolves to itself, so any path through it
    // fails with too many levels of links.
    ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
    const char* cases[] = {"gone/a.doc", "plainfile/a.doc", "loop/a.doc"};
    // A single component of 300 bytes is longer than the 255-byte name limit of common Linux file
    // systems.
    const std::string tooLong = std::string(300, 'd') + "/a.doc";
    std::vector<std::string> targets(std::begin(cases), std::end(cases));
    targets.push_back(tooLong);
    for (const std::string& name : targets) {
        SCOPED_TRACE(name.substr(0, 40));
        m_sink.Clear();
        CTestDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.m_text = "Punkte 7";
        EXPECT_FALSE(doc.OnSaveDocument((m_dir + "/" + name).c_str()));
        EXPECT_EQ(m_sink.shown().size(), 1u);
        EXPECT_EQ(m_sink.WaitCursorDepth(), 0);
    }
    std::vector<std::string> left = Entries();
    std::sort(left.begin(), left.end());
    // Only the two entries made above remain: no folder, temporary file or target was created.
    EXPECT_EQ(left, (std::vector<std::string>{"loop", "plainfile"}));
}

// A file kept elsewhere through a link (a synced folder, a stick) gets the save while the link
// still ends at the file the document was read from; the link stays.
TEST_F(DocumentTest, ASaveThroughALinkWritesTheFileItWasOpenedFrom)
{
    // An initial record with m_n = 5 and an empty text (length byte 0).
    WriteAll(Path("real.doc"), std::string("\x05\0\0\0\0", 5));
    // Three ways to reach the same file: a relative link, an absolute link, and a link to the
    // relative link, which takes two steps.
    ASSERT_EQ(::symlink("real.doc", Path("relative.doc").c_str()), 0);
    ASSERT_EQ(::symlink(Path("real.doc").c_str(), Path("absolute.doc").c_str()), 0);
    ASSERT_EQ(::symlink("relative.doc", Path("chained.doc").c_str()), 0);
    int n = 0;
    for (const char* link : {"relative.doc", "absolute.doc", "chained.doc"}) {
        SCOPED_TRACE(link);
        CTestDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnOpenDocument(Path(link).c_str()));
        // Twice: the first save made a new file, which the second must follow to as well.
        for (int save = 0; save < 2; ++save) {
            // n runs on across all links, from 1 to 6, so each save writes a first byte that no
            // earlier save wrote.
            doc.m_n = ++n;
            ASSERT_TRUE(doc.OnSaveDocument(Path(link).c_str()));
            struct stat st {};
            // lstat looks at the link itself, so this fails if the save replaced the link with a
            // plain file.
            ASSERT_EQ(::lstat(Path(link).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link became a plain file";
            EXPECT_EQ(ReadAll(Path("real.doc")), std::string(1, static_cast<char>(n)) + std::string("\0\0\0\0", 4));
        }
    }
    std::vector<std::string> left = Entries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"absolute.doc", "chained.doc", "real.doc", "relative.doc"}));
    EXPECT_TRUE(m_sink.shown().empty());
}

// In a folder others can write (the profiles' share, a shared homework folder) the file may be
// replaced by a link, or its link re-pointed, between the open and the save. Anything that does
// not end at the opened file is not followed: the link itself is replaced in its folder and the
// file it points to, anywhere else, keeps its bytes (or is never made).
TEST_F(DocumentTest, ALinkThatNoLongerEndsAtTheOpenedFileIsReplacedNotFollowed)
{
    namespace fs = std::filesystem;
    // A second folder outside the test folder, standing for files that no save into the test
    // folder may touch.
    char pattern[] = "/tmp/pellix-home-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path home = pattern; // the learner's own files, outside the shared folder
    const std::string bashrc = "export PATH=$HOME/bin:$PATH\n";
    struct Case {
        const char* name;
        bool open;              // read before the save
        bool throughLink;       // opened through a link to a kept copy
        const char* pointTo;    // where the link points at save time (in home)
    };
    const Case cases[] = {
        {"replaced by a link", true, false, ".bashrc"},
        {"link re-pointed", true, true, ".bashrc"},
        {"dangling link", true, false, "later.doc"},
        {"link never opened", false, false, ".bashrc"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fs::remove returns false without throwing when the path is absent, so each case can
        // start from scratch.
        fs::remove(Path("Anna.pdt"));
        fs::remove(Path("kept.pdt"));
        std::ofstream(home / ".bashrc", std::ios::binary) << bashrc;
        WriteAll(Path("kept.pdt"), std::string("\x01\0\0\0\0", 5));
        // The file under test is either a link to kept.pdt or kept.pdt itself, renamed to the
        // document's name.
        if (c.throughLink)
            fs::create_symlink("kept.pdt", Path("Anna.pdt"));
        else
            fs::rename(Path("kept.pdt"), Path("Anna.pdt"));
        CTestDoc doc;
        doc.m_bAutoDelete = FALSE;
        if (c.open) {
            ASSERT_TRUE(doc.OnOpenDocument(Path("Anna.pdt").c_str()));
        }

        // After the open, the real file is moved aside, or its link dropped. A link into home then
        // takes the same name, as another writer to the folder could do.
        if (!c.throughLink && fs::exists(Path("Anna.pdt")))
            fs::rename(Path("Anna.pdt"), Path("kept.pdt"));
        else
            fs::remove(Path("Anna.pdt"));
        fs::create_symlink(home / c.pointTo, Path("Anna.pdt"));

        doc.m_n = ++n;
        ASSERT_TRUE(doc.OnSaveDocument(Path("Anna.pdt").c_str()));
        EXPECT_EQ(ReadAll((home / ".bashrc").string()), bashrc) << "a file outside the folder was replaced";
        EXPECT_FALSE(fs::exists(home / "later.doc")) << "a file was made outside the folder";
        EXPECT_FALSE(fs::is_symlink(Path("Anna.pdt")));
        // The save leaves a plain file under the name, holding the new record. kept.pdt keeps its
        // first record, and the link target in home keeps its bytes or is never created.
        EXPECT_EQ(ReadAll(Path("Anna.pdt")), std::string(1, static_cast<char>(n)) + std::string("\0\0\0\0", 4));
        EXPECT_EQ(ReadAll(Path("kept.pdt")), std::string("\x01\0\0\0\0", 5));
    }
    // home is outside m_dir, so TearDown would not remove it.
    fs::remove_all(home);
    EXPECT_TRUE(m_sink.shown().empty());
}

TEST_F(DocumentTest, SaveModifiedAsksAndFollowsTheAnswer)
{
    struct Case {
        int answer;
        BOOL result;
        bool saved;
    };
    // Yes saves and returns TRUE, no returns TRUE without writing, and cancel returns FALSE.
    const Case cases[] = {{IDYES, TRUE, true}, {IDNO, TRUE, false}, {IDCANCEL, FALSE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ::unlink(Path("ask.doc").c_str());
        m_sink.Clear();
        m_sink.QueueAnswer(c.answer);
        CTestDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.SetPathName(Path("ask.doc").c_str());
        doc.SetModifiedFlag();
        EXPECT_EQ(doc.SaveModified(), c.result);
        EXPECT_EQ(::access(Path("ask.doc").c_str(), F_OK) == 0, c.saved);
        ASSERT_EQ(m_sink.shown().size(), 1u);
        // MB_TYPEMASK keeps only the button set, dropping any icon bits.
        EXPECT_EQ(m_sink.shown()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    }
    // Unmodified: no question.
    m_sink.Clear();
    CTestDoc clean;
    clean.m_bAutoDelete = FALSE;
    // An unmodified document returns TRUE without showing any question.
    EXPECT_TRUE(clean.SaveModified());
    EXPECT_TRUE(m_sink.shown().empty());
}

TEST_F(DocumentTest, UserExceptionIsNotReported)
{
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    CUserException e(FALSE);
    // A user exception has nothing to show, so reporting it stays silent.
    doc.ReportSaveLoadException("x", &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    EXPECT_TRUE(m_sink.shown().empty());
}

namespace {
// The hook is a plain function pointer with no context, so recorded calls go to this global,
// cleared at the start of the test.
std::vector<std::pair<CView*, LPARAM>> g_updates;
void RecordUpdate(CView* pView, CView*, LPARAM lHint, CObject*) { g_updates.emplace_back(pView, lHint); }
} // namespace

TEST(DocumentViews, UpdateAllViewsSkipsTheSenderAndLastViewClosesTheDocument)
{
    pellix::DocumentViewHooks hooks;
    hooks.pfnUpdateView = &RecordUpdate;
    pellix::SetDocumentViewHooks(hooks);
    g_updates.clear();

    auto* doc = new CTestDoc; // auto-deleting: goes away with its last view
    // Bare addresses stand in for views, serving only as identities to add, walk, compare and
    // remove.
    auto* v1 = reinterpret_cast<CView*>(0x1000);
    auto* v2 = reinterpret_cast<CView*>(0x2000);
    doc->AddView(v1);
    doc->AddView(v2);
    std::vector<CView*> walked;
    for (POSITION pos = doc->GetFirstViewPosition(); pos != nullptr;)
        walked.push_back(doc->GetNextView(pos));
    EXPECT_EQ(walked, (std::vector<CView*>{v1, v2}));

    doc->UpdateAllViews(v1, 42);
    // The sender v1 is skipped, so only v2 receives the hint 42.
    EXPECT_EQ(g_updates, (std::vector<std::pair<CView*, LPARAM>>{{v2, 42}}));

    // A POSITION that no view walk handed out; GetNextView throws a CInvalidArgException pointer,
    // which must be freed with Delete.
    POSITION bogus = reinterpret_cast<POSITION>(static_cast<UINT_PTR>(99));
    try {
        doc->GetNextView(bogus);
        ADD_FAILURE() << "no exception";
    } catch (CInvalidArgException* e) {
        e->Delete();
    }

    doc->RemoveView(v1);
    doc->RemoveView(v2); // deletes doc; LeakSanitizer checks it went
    // Restores the default hooks so that later tests do not call RecordUpdate.
    pellix::SetDocumentViewHooks(pellix::DocumentViewHooks{});
}
