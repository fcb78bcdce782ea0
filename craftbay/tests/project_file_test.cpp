// The ".bsd" project file, byte for byte, and the project's book and chapter bookkeeping.
#include "craftbay/tests/CraftbayTestSupport.h"

#include "core/classes/values/StringEx.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace craftbay_test;

namespace {

std::string Int(int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Word(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
std::string Str(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

const GUID kFirst = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kSecond = {0x99AABBCC, 0xDDEE, 0xFF00, {9, 10, 11, 12, 13, 14, 15, 16}};

// A book record without chapters: version text, chapter count, description, title, CD folder,
// CD title, GUID, the editor's extra field.
std::string BookBody(const std::string& title, const std::string& description, const GUID& id)
{
    return Str("Buchbeschreibung V1.0") + Int(0) + Str(description) + Str(title) + Str("P") + Str("") +
           std::string(reinterpret_cast<const char*>(&id), 16) + Str("P");
}

// Two books, compiled once, empty question maps, segmentations imported.
std::string ProjectBytes(int version)
{
    std::string bytes = Int(version) + Word(2);
    bytes += Word(0xFFFF) + Word(1) + Word(5) + "CBook" + BookBody("Tiere", "Zoo", kFirst);
    bytes += Word(0x8001) + BookBody("Pflanzen", "", kSecond);
    bytes += Int(1);
    if (version >= 2)
        bytes += Word(0) + Word(0);
    if (version >= 3)
        bytes += Int(1);
    return bytes;
}

class ProjectFileTest : public CraftbayFixture {};

TEST_F(ProjectFileTest, ReadsEveryVersionAndWritesVersionThree)
{
    struct Case {
        int version;
        int imported;
    };
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{7, 1}}) {
        SCOPED_TRACE(c.version);
        const fs::path file = m_dir / "Meine.Texte.bsd";
        WriteBytes(file, ProjectBytes(c.version));
        CEditorDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
        EXPECT_EQ(doc.m_nFileVersion, c.version > 3 ? 3 : c.version);
        ASSERT_EQ(doc.m_Books.GetCount(), 2);
        EXPECT_EQ(doc.m_Books.GetHead()->m_Titel, "Tiere");
        EXPECT_EQ(doc.m_Books.GetHead()->m_Beschreibung, "Zoo");
        EXPECT_TRUE(doc.m_Books.GetTail()->m_ID == kSecond);
        EXPECT_EQ(doc.m_bCompiledOnce, 1);
        EXPECT_EQ(doc.m_bSegmentierungenImported, c.imported);
        EXPECT_EQ(doc.GetActiveBook(), nullptr);

        // Whatever was read, the file written is version 3 with the same books.
        doc.m_bSegmentierungenImported = 1;
        const fs::path saved = m_dir / "saved.bsd";
        ASSERT_TRUE(doc.OnSaveDocument(saved.c_str()));
        EXPECT_EQ(ReadBytes(saved), ProjectBytes(3));
    }
}

TEST_F(ProjectFileTest, ChaptersAndQuestionsSurviveASaveAndLoad)
{
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Der Hund", "Der Hund bellt."}, {"Die Katze", "Sie schläft."}}}});
    CTextFragenMap* questions = doc.GetActiveBook()->NewFrage(1);
    CTextFrage question;
    question.m_strTextVorher = "Wer schläft?";
    questions->SetAt("q1", question);
    const fs::path file = m_dir / "Projekt.bsd";
    ASSERT_TRUE(doc.OnSaveDocument(file.c_str()));

    CEditorDoc read;
    ASSERT_TRUE(read.OnOpenDocument(file.c_str()));
    ASSERT_EQ(read.m_Books.GetCount(), 1);
    CBook* book = read.m_Books.GetHead();
    ASSERT_EQ(book->m_nText, 2);
    EXPECT_EQ(book->m_pTexte[1].m_Text, Cp("Sie schläft."));
    EXPECT_EQ(book->GetNFragen(INT_PTR{1}), 1);
    EXPECT_EQ(book->GetFrage(INT_PTR{0}), nullptr);
}

TEST_F(ProjectFileTest, BrokenFilesAreRefusedAndLeaveNoBooks)
{
    std::string wrongClass = ProjectBytes(3);
    wrongClass.replace(wrongClass.find("CBook"), 5, "CWort");
    std::string countTooLarge = ProjectBytes(3);
    countTooLarge[4] = 9;
    std::string repeated = ProjectBytes(3);
    // The second record refers back to the first book instead of bringing its own.
    const size_t second = repeated.find(Word(0x8001));
    repeated = repeated.substr(0, second) + Word(2) + Int(1) + Word(0) + Word(0) + Int(1);
    for (const std::string& bytes : {wrongClass, countTooLarge, repeated, ProjectBytes(3).substr(0, 40)}) {
        const fs::path file = m_dir / "broken.bsd";
        WriteBytes(file, bytes);
        CEditorDoc doc;
        doc.SetTitle("Alt");
        EXPECT_FALSE(doc.OnOpenDocument(file.c_str()));
        EXPECT_EQ(doc.m_Books.GetCount(), 0);
        EXPECT_EQ(doc.m_strTitle, "Alt") << "a failed open keeps the title";
    }
}

TEST_F(ProjectFileTest, TitleIsCutOnceAtItsLastDot)
{
    struct Case {
        const char* file;
        const char* title;
        const char* cut;
    };
    for (const Case c : {Case{"Meine.Texte.bsd", "Meine.Texte", "Meine"}, Case{"a.b.c.bsd", "a.b.c", "a.b"},
                         Case{".bsd", ".bsd", ""}}) {
        const fs::path file = m_dir / c.file;
        WriteBytes(file, ProjectBytes(3));
        CEditorDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
        EXPECT_EQ(doc.m_strTitle, c.title);
        EXPECT_EQ(doc.GetTitle(), c.cut);
        EXPECT_EQ(doc.GetTitle(), c.cut) << "asked again";
    }
}

TEST_F(ProjectFileTest, ActiveBookFollowsDeletions)
{
    CEditorDoc doc;
    FillProject(doc, "P", {{"A", {}}, {"B", {}}, {"C", {}}});
    ASSERT_EQ(doc.SetActiveBook(INT_PTR{0}), 1);
    doc.DeleteActiveBook();
    EXPECT_EQ(doc.GetActiveBook()->m_Titel, "B");
    EXPECT_EQ(doc.SetActiveBook(INT_PTR{2}), 0) << "two books left";
    EXPECT_EQ(doc.GetActiveBook()->m_Titel, "B");
    doc.SetActiveBook(INT_PTR{1});
    doc.DeleteActiveBook();
    EXPECT_EQ(doc.GetActiveBook()->m_Titel, "B");
    doc.DeleteActiveBook();
    EXPECT_EQ(doc.GetActiveBook(), nullptr);
    EXPECT_EQ(doc.AddText("x", "y", nullptr, -1), -1);

    CBookList list;
    CBook a, b;
    a.m_Titel = "a";
    b.m_Titel = "b";
    const POSITION first = list.AddTail(a);
    const POSITION last = list.AddTail(b);
    EXPECT_EQ(list.MoveDown(first), 1);
    EXPECT_EQ(list.GetHead()->m_Titel, "b");
    bool thrown = false;
    try {
        list.MoveDown(last); // the last one cannot go down
    } catch (CInvalidArgException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(ProjectFileTest, CompileChecksRefuseDuplicatesAndMissingHeadings)
{
    struct Case {
        std::vector<BookSpec> books;
        UINT message;
    };
    const std::vector<Case> cases = {
        {{}, 22021},
        {{{"Tiere", {}}, {"tiere", {}}}, 22019},
        {{{"Tiere", {{"Hund", "a"}, {"HUND", "b"}}}}, 22020},
        // Both headings become the file name "a47b.qby".
        {{{"Tiere", {{"a/b", "a"}, {"a47b", "b"}}}}, 22020},
        {{{"Tiere", {{"", "a"}}}}, 22023},
        {{{"Tiere", {{"Hund", "a"}}}}, 0},
    };
    for (const Case& c : cases) {
        m_messages.Clear();
        CEditorDoc doc;
        FillProject(doc, "P", c.books);
        EXPECT_EQ(doc.IsDocumentOkForCompile(1, 0), c.message == 0 ? 1 : 0);
        if (c.message) {
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].caption, "Fehler");
            const CString start = CString(CStringEx(c.message)).Left(20);
            EXPECT_EQ(m_messages.shown()[0].text.Left(20), start);
        }
    }
}

} // namespace

// The project lies in a folder other stations write too. A copy read before another station's
// save is never saved over it, however little that save changed; the refusal is told, the file
// keeps what the other station wrote, and the project's own saves go on as before.
TEST_F(ProjectFileTest, ASaveNeverReplacesWhatAnotherStationSavedAfterTheRead)
{
    const fs::path file = m_dir / "Eigene.bsd";
    const struct {
        const char* name;
        std::function<void()> meanwhile;
    } others[] = {
        {"moves a book: same size", [&] {
             CEditorDoc other;
             ASSERT_TRUE(other.OnOpenDocument(file.c_str()));
             other.m_Books.MoveUp(other.m_Books.FindIndex(1));
             ASSERT_TRUE(other.OnSaveDocument(file.c_str()));
         }},
        {"deletes a book", [&] {
             CEditorDoc other;
             ASSERT_TRUE(other.OnOpenDocument(file.c_str()));
             other.SetActiveBook(INT_PTR{0});
             other.DeleteActiveBook();
             ASSERT_TRUE(other.OnSaveDocument(file.c_str()));
         }},
        {"deletes the project", [&] { fs::remove(file); }},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        WriteBytes(file, ProjectBytes(3));
        CEditorDoc here;
        ASSERT_TRUE(here.OnOpenDocument(file.c_str()));
        here.AddBook("Meer", "");
        ASSERT_TRUE(here.OnSaveDocument(file.c_str())) << "its own save";
        here.AddBook("Wald", "");
        ASSERT_TRUE(here.OnSaveDocument(file.c_str())) << "and the next one";
        other.meanwhile();
        const std::string theirs = fs::exists(file) ? ReadBytes(file) : "";
        m_messages.Clear();
        here.AddBook("Berge", "");
        EXPECT_FALSE(here.OnSaveDocument(file.c_str()));
        EXPECT_EQ(fs::exists(file) ? ReadBytes(file) : "", theirs);
        EXPECT_EQ(ShownTexts(), std::vector<CString>{Cp("Das Projekt wurde inzwischen an einem anderen Rechner geändert.\n"
                                                         "Ihre Änderung wurde nicht gespeichert.")});
        // Saved elsewhere, or read again, it saves.
        EXPECT_TRUE(here.OnSaveDocument((m_dir / "Kopie.bsd").c_str()));
        if (fs::exists(file)) {
            ASSERT_TRUE(here.OnOpenDocument(file.c_str()));
            here.AddBook("Berge", "");
            EXPECT_TRUE(here.OnSaveDocument(file.c_str()));
        }
    }
}

namespace {
// What another station does while this one waits for the server's answer about the texts lock.
std::function<void()> g_whileAskingForTheLock;
BOOL LockHeldAfterTheWait()
{
    // The other station's own save asks nobody.
    if (const auto meanwhile = std::exchange(g_whileAskingForTheLock, {}))
        meanwhile();
    return TRUE;
}
} // namespace

// The server may keep a save waiting for its answer about the lock, while a station that took the
// lock this one lost saves the project and gives the lock back: the file is checked once the
// answer is in, so that save is not written over.
TEST_F(ProjectFileTest, ASaveChecksTheFileOnlyOnceTheServerHasAnsweredForTheLock)
{
    const fs::path file = m_dir / "Eigene.bsd";
    WriteBytes(file, ProjectBytes(3));
    CEditorDoc here;
    ASSERT_TRUE(here.OnOpenDocument(file.c_str()));
    g_whileAskingForTheLock = [&] {
        CEditorDoc other;
        ASSERT_TRUE(other.OnOpenDocument(file.c_str()));
        other.AddBook("Wald", "");
        ASSERT_TRUE(other.OnSaveDocument(file.c_str()));
    };
    CEditorDoc::s_pfnSharedLockHeld = &LockHeldAfterTheWait;
    here.AddBook("Meer", "");
    const BOOL saved = here.OnSaveDocument(file.c_str());
    CEditorDoc::s_pfnSharedLockHeld = nullptr;
    EXPECT_FALSE(saved);
    CEditorDoc onDisk;
    ASSERT_TRUE(onDisk.OnOpenDocument(file.c_str()));
    EXPECT_EQ(onDisk.m_Books.GetCount(), 3) << "the other station's book is kept";
    EXPECT_EQ(ShownTexts(), std::vector<CString>{Cp("Das Projekt wurde inzwischen an einem anderen Rechner geändert.\n"
                                                     "Ihre Änderung wurde nicht gespeichert.")});
}
