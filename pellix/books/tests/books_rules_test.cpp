// The own-book and recycle-bin rules without windows: book names, chapter buttons and moves, the
// lock holder, the compiled book's rename on disk, the bin's rows and the restore into project
// and list files, with failures injected through read-only files and blocking folders.
#include "core/tests/TestDir.h"
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "outside/diagnose/WortListMap.h"
#include "pellix/books/BookRules.h"
#include "pellix/books/TrashRules.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using namespace pellix::books;

namespace {

const CString kForbidden = "\\/:*?\"<>|_~";

fs::path Native(const CString& path) { return pellix::ToNativePath(path); }

TEST(BookRules, NameChecksInTheirOrder)
{
    const std::vector<CString> titles = {"Tiere", "Meer", "Wald"};
    const struct {
        const char* name;
        int index;
        BookName want;
        char bad;
    } cases[] = {
        {"Haustiere", 0, BookName::Ok, 0},
        {"Tiere", 0, BookName::Ok, 0},        // its own row is no duplicate
        {"TIERE", 0, BookName::Ok, 0},
        {"meer", 0, BookName::Duplicate, 0},  // another row, without case
        {"WALD", 1, BookName::Duplicate, 0},
        {"Zoo_Tiere", 0, BookName::Forbidden, '_'},
        {"Zoo~", 0, BookName::Forbidden, '~'},
        {"a/b", 0, BookName::Forbidden, '/'},
        {"a:b|c", 0, BookName::Forbidden, ':'}, // the first one named
        {"_", 0, BookName::Forbidden, '_'},   // before the duplicate and empty checks
        {"", 0, BookName::Empty, 0},
        {".", 0, BookName::NotPlain, 0},
        {"..", 0, BookName::NotPlain, 0},
        {".Tiere", 0, BookName::NotPlain, 0},
        {"Tiere.", 0, BookName::NotPlain, 0},
        {"Ti.ere", 0, BookName::Ok, 0},
    };
    for (const auto& c : cases) {
        const BookNameVerdict v = CheckBookName(c.name, c.index, titles, kForbidden);
        EXPECT_EQ(v.result, c.want) << c.name;
        EXPECT_EQ(v.forbidden, c.bad) << c.name;
    }
    EXPECT_TRUE(SameBookName("Tiere", "tIERE"));
    EXPECT_TRUE(SameBookName(pellix::FromUtf8("Bär"), pellix::FromUtf8("BÄR")));
    EXPECT_FALSE(SameBookName("Tiere", "Tiere2"));
}

TEST(BookRules, ChapterButtonsAndMoves)
{
    const struct {
        int s, n;
        const char* buttons; // remove edit up down
        int up, down;        // targets of the moves
    } cases[] = {
        {-1, 0, "....", -1, -1}, {-1, 3, "....", -1, -1}, {0, 1, "RE..", -1, -1},
        {0, 3, "RE.D", -1, 1},   {1, 3, "REUD", 0, 2},    {2, 3, "REU.", 1, -1},
    };
    for (const auto& c : cases) {
        const ChapterButtons b = ChapterButtonStates(c.s, c.n);
        std::string got;
        got += b.remove ? 'R' : '.';
        got += b.edit ? 'E' : '.';
        got += b.up ? 'U' : '.';
        got += b.down ? 'D' : '.';
        EXPECT_EQ(got, c.buttons) << c.s << "/" << c.n;
        EXPECT_EQ(ChapterMoveTarget(c.s, c.n, true), c.up) << c.s << "/" << c.n;
        EXPECT_EQ(ChapterMoveTarget(c.s, c.n, false), c.down) << c.s << "/" << c.n;
    }
}

TEST(BookRules, LockHolderFromTheStarFields)
{
    const CString templ = "gesperrt von <user> am Rechner <system>.";
    const struct {
        const char* buffer;
        const char* message;
    } cases[] = {
        {"EDIT_TEXTE*anna*PC-7*12:00", "gesperrt von anna am Rechner PC-7."},
        {"EDIT_TEXTE*anna", "gesperrt von anna am Rechner ."},
        {"", "gesperrt von  am Rechner ."},
    };
    for (const auto& c : cases) {
        CString user, computer;
        LockHolder(c.buffer, user, computer);
        EXPECT_EQ(LockMessage(templ, user, computer), CString(c.message)) << c.buffer;
    }
}

TEST(BookRules, PathsOfACompiledBook)
{
    EXPECT_EQ(BookFilePath("/v", "Eigene Lesetexte", "Tiere", ".book"), CString("/v/Eigene Lesetexte.book/Tiere.book"));
    EXPECT_EQ(BookTextsFolder("/t", "Eigene Lesetexte", "Tiere"), CString("/t/Eigene Lesetexte/Tiere"));
    EXPECT_EQ(RetitleSubFolder("Tiere\\8B", "Zoo"), CString("Zoo\\8B"));
    EXPECT_EQ(RetitleSubFolder("Tiere", "Zoo"), CString("Zoo"));
}

class CompiledRenameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("books-rename");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Texte" / "Tiere" / "8B");
        WriteBytes(m_dir / "Texte" / "Tiere" / "8B" / "Hund.qby", "text");
        CBook book;
        book.m_Titel = "Tiere";
        book.AllocateTexts(1);
        book.m_pTexte[0].m_Titel = "Hund";
        book.m_pTexte[0].AllocateSegmentProps(1);
        book.m_pTexte[0].listSeg[0].m_Subdir = "Tiere\\8B";
        CTextFrage question;
        question.m_strAntwortRichtig = "bellt";
        book.NewFrage(0)->SetAt("q1", question);
        fs::create_directories(m_dir / "Vorlagen");
        ASSERT_TRUE(book.OnSaveDocument(Path("Vorlagen/Tiere.book"), FALSE, TRUE));
        m_files = {Path("Vorlagen/Tiere.book"), Path("Vorlagen/Zoo.book"), Path("Texte/Tiere"), Path("Texte/Zoo")};
    }
    void TearDown() override { fs::remove_all(m_dir); }
    CString Path(const char* rel) const { return CString((m_dir / rel).string().c_str()); }

    fs::path m_dir;
    CompiledBookRename m_files;
    pellix::ScriptedSink m_messages;
    pellix::ScopedMessageSink m_sink{&m_messages};
};

TEST_F(CompiledRenameTest, TheBookFileFollowsTheTextsFolder)
{
    EXPECT_EQ(RenameCompiledBook(m_files, "Zoo"), CompiledRename::Done);
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Tiere.book"));
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Zoo/8B/Hund.qby"));
    CBook renamed;
    ASSERT_TRUE(renamed.OnOpenDocument(m_files.newBookFile, FALSE, TRUE));
    EXPECT_EQ(renamed.m_Titel, CString("Zoo"));
    EXPECT_EQ(renamed.m_pTexte[0].listSeg[0].m_Subdir, CString("Zoo\\8B"));
    // The comprehension questions go with the book.
    EXPECT_EQ(renamed.GetNFragen(INT_PTR{0}), 1);
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Tiere.frg"));
    EXPECT_EQ(QuestionsFileOf(Path("Vorlagen/Tiere.book")), Path("Vorlagen/Tiere.frg"));
}

TEST_F(CompiledRenameTest, ATextsFolderThatCannotMoveKeepsTheOldBookFile)
{
    // A folder of the new name is there already: the move never replaces it.
    fs::create_directories(m_dir / "Texte" / "Zoo");
    EXPECT_EQ(RenameCompiledBook(m_files, "Zoo"), CompiledRename::FolderKept);
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Zoo.book"));
    CBook old;
    ASSERT_TRUE(old.OnOpenDocument(m_files.oldBookFile, FALSE, TRUE));
    EXPECT_EQ(old.m_Titel, CString("Tiere"));
    EXPECT_EQ(old.GetNFragen(INT_PTR{0}), 1);
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Zoo.frg"));
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Tiere/8B/Hund.qby"));

    // Questions that cannot move (a folder in the new file's place) keep the old book too.
    fs::remove_all(m_dir / "Texte" / "Zoo");
    fs::create_directories(m_dir / "Vorlagen/Zoo.frg/x");
    EXPECT_EQ(RenameCompiledBook(m_files, "Zoo"), CompiledRename::QuestionsKept);
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Zoo.book"));
    EXPECT_TRUE(fs::exists(m_dir / "Vorlagen/Tiere.frg"));
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Tiere/8B/Hund.qby"));

    fs::remove(m_dir / "Vorlagen/Tiere.book");
    EXPECT_EQ(RenameCompiledBook(m_files, "Zoo"), CompiledRename::NotOpened);
}

TEST_F(CompiledRenameTest, ALinkInAProjectFoldersPlaceLeadsNothingElsewhere)
{
    // Another account that writes the shared folders puts a link to a folder of this user's, which
    // holds a folder of the book's name, in the place of the project's texts folder.
    const fs::path own = m_dir / "own";
    fs::create_directories(own / "Tiere");
    fs::rename(m_dir / "Texte", m_dir / "Texte.real");
    fs::create_directory_symlink(own, m_dir / "Texte");
    EXPECT_EQ(RenameCompiledBook(m_files, "Zoo"), CompiledRename::FolderKept);
    EXPECT_TRUE(fs::exists(own / "Tiere"));
    EXPECT_FALSE(fs::exists(own / "Zoo"));
    EXPECT_TRUE(fs::exists(m_dir / "Vorlagen/Tiere.book"));
    EXPECT_TRUE(fs::exists(m_dir / "Vorlagen/Tiere.frg"));
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Zoo.book"));

    // The same in the place of the folder of book files, to a folder holding a book of the name.
    fs::remove(m_dir / "Texte");
    fs::rename(m_dir / "Texte.real", m_dir / "Texte");
    fs::rename(m_dir / "Vorlagen", own / "books");
    fs::create_directory_symlink(own / "books", m_dir / "Vorlagen");
    EXPECT_EQ(RenameCompiledBook(m_files, "Zoo"), CompiledRename::NotOpened);
    EXPECT_TRUE(fs::exists(own / "books/Tiere.book"));
    EXPECT_TRUE(fs::exists(own / "books/Tiere.frg"));
    EXPECT_FALSE(fs::exists(own / "books/Zoo.book"));
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Tiere/8B/Hund.qby"));
}

// --- The recycle bin

TEST(TrashRules, RowsOfTheContentLanguage)
{
    CTrashList bin;
    CBook book;
    book.m_Titel = "Tiere";
    CTextContents chapter;
    chapter.m_Titel = "Hund";
    CWortListeDlg list;
    bin.AddBook(book, "/v", "Eigenes Material\\Eigene Lesetexte");
    bin.AddText(chapter, "/v", "Eigenes Material\\Eigene Lesetexte\\Tiere");
    bin.AddWordList(list, "/w", "Wortlisten", "Anlaute");
    CDeletedObj* infos[3];
    POSITION pos = bin.GetHeadPosition();
    for (CDeletedObj*& info : infos)
        info = bin.GetNextInfo(pos);
    infos[0]->m_nLanguage = 7;
    infos[0]->m_dtDeleted = COleDateTime(2026, 3, 5, 14, 7, 9);
    infos[1]->m_nLanguage = 9;
    infos[2]->m_nLanguage = 7;
    infos[2]->m_dtDeleted.SetStatus(COleDateTime::null);

    const std::vector<TrashRow> rows = TrashRows(bin, 7);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, TrashKind::Book);
    EXPECT_EQ(rows[0].name, CString("Tiere"));
    EXPECT_EQ(rows[0].deleted, CString("05.03.2026 14:07:09"));
    EXPECT_EQ(rows[0].origin, CString("Eigenes Material\\Eigene Lesetexte"));
    EXPECT_EQ(rows[0].pos, bin.GetHeadPosition());
    EXPECT_EQ(rows[1].kind, TrashKind::WordList);
    EXPECT_EQ(rows[1].name, CString("Anlaute"));
    EXPECT_EQ(rows[1].deleted, CString());
    EXPECT_EQ(TrashRows(bin, 9).at(0).kind, TrashKind::Chapter);

    CString project, bookTitle;
    SplitChapterPath("Eigenes Material\\Eigene Lesetexte\\Tiere", project, bookTitle);
    EXPECT_EQ(project, CString("Eigene Lesetexte"));
    EXPECT_EQ(bookTitle, CString("Tiere"));
    EXPECT_EQ(ProjectOfBookPath("Eigenes Material\\Eigene Lesetexte"), CString("Eigene Lesetexte"));
}

// The user and the tree as a test plays them: answers from a queue, every told text noted.
class ScriptedRestorer : public CTrashRestorer {
public:
    using CTrashRestorer::CTrashRestorer;
    std::deque<int> answers;
    std::vector<CString> asked, told, changed, compiledInto;
    bool allowed = true;
    bool compileBooks = false;
    int compiles = 0;
    std::function<void()> meanwhile; // while the first question is up (another station acts)

protected:
    int Ask(const CString& text, const CString&) override
    {
        if (auto fn = std::exchange(meanwhile, nullptr))
            fn();
        asked.push_back(text);
        const int answer = answers.empty() ? IDOK : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    void Tell(const CString& text, const CString&) override { told.push_back(text); }
    BOOL MayRestore(CObject*) override { return allowed; }
    int CreateTexte(CEditorDoc* project, const CString&, const CString& templates, int) override
    {
        compiledInto.push_back(templates);
        // As the compiler writes them: each book beside its questions.
        if (compileBooks) {
            fs::create_directories(pellix::ToNativePath(templates));
            for (POSITION p = project->m_Books.GetHeadPosition(); p;) {
                CBook* book = project->m_Books.GetNext(p);
                if (!book->OnSaveDocument(templates + "/" + book->m_Titel + ".book", FALSE, TRUE))
                    return 0;
            }
        }
        return ++compiles, 1;
    }
    int BereinigeTexte(CEditorDoc*, const CString&, const CString&) override { return 1; }
    int LoadSegmentierungenFromTexts(CEditorDoc*, const CString&, const CString&) override { return 1; }
    void ProjectChanged(const CString& title) override { changed.push_back(title); }
};

class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("books-restore");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Vorlagen");
        m_folders.texts = Path("Texte");
        m_folders.templates = Path("Vorlagen");
        m_folders.bookExt = ".book";
        m_folders.projectExt = ".bsd";
        m_folders.listExt = ".wrdlst";
        m_folders.defaultProject = "Eigene Lesetexte";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    CString Path(const char* rel) const { return CString((m_dir / rel).string().c_str()); }

    static CBook Book(const char* title, std::vector<const char*> chapters)
    {
        CBook book;
        book.m_Titel = title;
        for (const char* heading : chapters) {
            CTextContents chapter;
            chapter.m_Titel = heading;
            book.InsertBefore(-1, chapter);
        }
        return book;
    }
    void SaveProject(std::vector<CBook> books)
    {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        project.OnNewDocument();
        for (CBook& b : books)
            project.m_Books.AddTail(b);
        ASSERT_TRUE(project.OnSaveDocument(Path("Vorlagen/Eigene Lesetexte.bsd")));
    }
    // Book titles with their chapters: "Tiere(Hund,Katze) Meer()".
    std::string Project()
    {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        if (!project.OnOpenDocument(Path("Vorlagen/Eigene Lesetexte.bsd")))
            return "<none>";
        std::string out;
        for (POSITION p = project.m_Books.GetHeadPosition(); p;) {
            const CBook* b = project.m_Books.GetNext(p);
            out += (out.empty() ? "" : " ") + std::string(b->m_Titel.View()) + "(";
            for (int i = 0; i < b->m_nText; ++i)
                out += (i ? "," : "") + std::string(b->m_pTexte[i].m_Titel.View());
            out += ")";
        }
        return out;
    }
    // The book with one comprehension question to its first chapter.
    static CBook WithAQuestion(CBook book)
    {
        CTextFrage question;
        question.m_strTextVorher = "Wie heißt der Hund?";
        question.m_strAntwortRichtig = "Bello";
        CTextFragenMap questions;
        questions.SetAt("1", question);
        book.SetFrage(0, questions);
        return book;
    }
    std::vector<POSITION> Entries()
    {
        std::vector<POSITION> out;
        for (POSITION p = m_bin.GetHeadPosition(); p;) {
            out.push_back(p);
            m_bin.GetNextInfo(p);
        }
        return out;
    }

    fs::path m_dir;
    RestoreFolders m_folders;
    CTrashList m_bin;
    CWrdListList m_lists;
    pellix::ScriptedSink m_messages;
    pellix::ScopedMessageSink m_sink{&m_messages};
};

TEST_F(RestoreTest, BooksAndChaptersGoBackIntoTheirProject)
{
    SaveProject({Book("Meer", {"Wal"})});
    m_bin.AddBook(Book("Tiere", {"Hund"}), Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
    // A chapter of a book that is gone makes the book again.
    CTextContents fish;
    fish.m_Titel = "Hai";
    m_bin.AddText(fish, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte\\Fische");
    CTextContents crab;
    crab.m_Titel = "Krebs";
    m_bin.AddText(crab, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte\\Meer");

    ScriptedRestorer r(m_folders);
    EXPECT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    EXPECT_EQ(Project(), "Meer(Wal,Krebs) Tiere(Hund) Fische(Hai)");
    EXPECT_EQ(m_bin.GetEntryCount(), 0);
    EXPECT_EQ(r.GetRestored(), 3);
    EXPECT_EQ(r.compiles, 3);
    // The tree hears of the new books only.
    EXPECT_EQ(r.changed, (std::vector<CString>{Path("Vorlagen") + "/Eigene Lesetexte.bsd",
                                               Path("Vorlagen") + "/Eigene Lesetexte.bsd"}));
    EXPECT_TRUE(r.asked.empty());
}

TEST_F(RestoreTest, ReplaceQuestionCancelKeepsProjectAndEntryAndEndsTheRestore)
{
    SaveProject({Book("Tiere", {"Alt"})});
    const std::string before = ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd");
    m_bin.AddBook(Book("tiere", {"Neu"}), Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
    m_bin.AddBook(Book("Meer", {}), Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");

    ScriptedRestorer cancel(m_folders);
    cancel.answers = {IDCANCEL};
    EXPECT_EQ(cancel.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Cancelled);
    ASSERT_EQ(cancel.asked.size(), 1u);
    EXPECT_EQ(cancel.asked[0].Left(6), CString("tiere\n"));
    EXPECT_EQ(ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd"), before);
    EXPECT_EQ(m_bin.GetEntryCount(), 2);

    ScriptedRestorer replace(m_folders);
    replace.answers = {IDOK};
    EXPECT_EQ(replace.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    EXPECT_EQ(Project(), "tiere(Neu) Meer()");
    EXPECT_EQ(m_bin.GetEntryCount(), 0);
}

// A chapter deleted, then its book: restoring the chapter (alone, or before the book) brings the
// book back from the bin as it was deleted and puts the chapter into it; nothing is asked and
// nothing dropped. A book of that title made again since takes the chapter itself, and when the
// book may not be restored the chapter stays in the bin with it.
TEST_F(RestoreTest, AChapterWhoseBookIsInTheBinBringsTheBookBack)
{
    const struct {
        const char* name;
        std::vector<CBook> project;
        bool bothSelected;
        bool bookAllowed;
        const char* after;
        int restored, refused, left;
        bool deletedAgainLater = false; // the title made again and deleted after its first book
    } cases[] = {
        {"the chapter alone", {Book("Meer", {})}, false, true, "Meer() Tiere(Hund,Katze)", 2, 0, 0},
        {"the chapter, then the book", {Book("Meer", {})}, true, true, "Meer() Tiere(Hund,Katze)", 2, 0, 0},
        {"a book of that title made again", {Book("Meer", {}), Book("Tiere", {"Neu"})}, false, true,
         "Meer() Tiere(Neu,Katze)", 1, 0, 1},
        {"the book may not be restored", {Book("Meer", {})}, false, false, "Meer()", 0, 2, 2},
        {"the book it came from, not a later one of its title", {Book("Meer", {})}, false, true,
         "Meer() Tiere(Hund,Katze)", 2, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveProject(c.project);
        m_bin.RemoveAllAndDelete();
        CTextContents katze;
        katze.m_Titel = "Katze";
        m_bin.AddText(katze, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte\\Tiere");
        m_bin.GetInfo(m_bin.GetHeadPosition())->m_bNeedsRights = 0;
        m_bin.AddBook(Book("Tiere", {"Hund"}), Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
        if (c.deletedAgainLater)
            m_bin.AddBook(Book("Tiere", {"Maus"}), Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
        std::vector<POSITION> selected = Entries();
        selected.resize(c.bothSelected ? 2 : 1);
        ScriptedRestorer r(m_folders);
        r.allowed = c.bookAllowed;
        EXPECT_EQ(r.Restore(m_bin, selected, m_lists), CTrashRestorer::Outcome::Done);
        EXPECT_EQ(Project(), c.after);
        EXPECT_TRUE(r.asked.empty());
        EXPECT_EQ(r.GetRestored(), c.restored);
        EXPECT_EQ(r.GetRefused(), c.refused);
        EXPECT_EQ(m_bin.GetEntryCount(), c.left);
    }
}

TEST_F(RestoreTest, AnEntryLeavesTheBinOnlyOnceItsFileWasSaved)
{
    CWortListeDlg list;
    list.m_strBeschreibung = "Anlaute";
    const struct {
        const char* what;
        std::function<void()> add;
        const char* blocked; // read-only, or (a list) a folder in the file's place
    } cases[] = {
        {"book", [this] { m_bin.AddBook(Book("Tiere", {"Hund"}), Path("Vorlagen"), "E\\Eigene Lesetexte"); },
         "Vorlagen/Eigene Lesetexte.bsd"},
        {"chapter", [this] {
             CTextContents c;
             c.m_Titel = "Hund";
             m_bin.AddText(c, Path("Vorlagen"), "E\\Eigene Lesetexte\\Tiere");
         }, "Vorlagen/Eigene Lesetexte.bsd"},
        {"word list", [this, &list] { m_bin.AddWordList(list, Path("Listen"), "Wortlisten", "Anlaute"); },
         "Listen/Anlaute.wrdlst"},
    };
    for (const auto& c : cases) {
        m_bin.RemoveAllAndDelete();
        SaveProject({Book("Meer", {})});
        fs::create_directories(m_dir / "Listen/Anlaute.wrdlst");
        c.add();
        m_bin.AddBook(Book("Wald", {}), Path("Vorlagen"), "E\\Eigene Lesetexte");
        ::SetFileAttributes(Path(c.blocked), FILE_ATTRIBUTE_READONLY);
        const auto bytes = [this, &c] { return fs::is_directory(m_dir / c.blocked) ? "<folder>" : ReadBytes(m_dir / c.blocked); };
        const std::string before = bytes();

        ScriptedRestorer r(m_folders);
        EXPECT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Failed) << c.what;
        ASSERT_EQ(r.told.size(), 1u) << c.what;
        EXPECT_EQ(r.told[0], pellix::LoadText(61289)) << c.what;
        EXPECT_EQ(m_bin.GetEntryCount(), 2) << c.what << ": kept, and the next one not tried";
        EXPECT_EQ(bytes(), before) << c.what;
        EXPECT_TRUE(r.changed.empty()) << c.what;
        ::SetFileAttributes(Path(c.blocked), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_EQ(m_lists.GetCount(), 0);
}

TEST_F(RestoreTest, RefusedEntriesAreCountedAndStay)
{
    SaveProject({});
    m_bin.AddBook(Book("Tiere", {}), Path("Vorlagen"), "E\\Eigene Lesetexte");
    m_bin.AddBook(Book("Meer", {}), Path("Vorlagen"), "E\\Eigene Lesetexte");
    POSITION second = Entries()[1];
    m_bin.GetInfo(second)->m_bNeedsRights = 0; // made by someone who needs no rights

    ScriptedRestorer r(m_folders);
    r.allowed = false;
    EXPECT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    EXPECT_EQ(r.GetRefused(), 1);
    EXPECT_EQ(r.GetRestored(), 1);
    EXPECT_EQ(Project(), "Meer()");
    ASSERT_EQ(m_bin.GetEntryCount(), 1);
    EXPECT_EQ(m_bin.GetInfo(m_bin.GetHeadPosition())->m_strName, CString("Tiere"));
}

TEST_F(RestoreTest, AProjectFileThatIsGoneIsMadeAgainUnderItsOwnTitle)
{
    m_bin.AddBook(Book("Tiere", {"Hund"}), Path("Vorlagen"), "E\\Meine Texte");
    ScriptedRestorer r(m_folders);
    EXPECT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    EXPECT_TRUE(fs::exists(m_dir / "Vorlagen/Meine Texte.bsd"));
    EXPECT_EQ(r.changed, std::vector<CString>{Path("Vorlagen") + "/Meine Texte.bsd"});
    // Compiled where the tree looks for the books of "Meine Texte.bsd".
    EXPECT_EQ(r.compiledInto, std::vector<CString>{Path("Vorlagen") + "/Meine Texte.book"});
}

// Every project node shows "Eigene Lesetexte": a delete names the project by its file, and the
// restore puts the book or chapter back into that file, not into a new project named after the
// node's text.
TEST_F(RestoreTest, BooksAndChaptersGoBackIntoTheProjectFileTheyCameFrom)
{
    CEditorDoc lesestart;
    lesestart.m_bAutoDelete = FALSE;
    lesestart.OnNewDocument();
    CBook zoo = Book("Zoo", {"Der Bär"});
    lesestart.m_Books.AddTail(zoo);
    const CString file = Path("Vorlagen/Lesestart.bsd");
    ASSERT_TRUE(lesestart.OnSaveDocument(file));

    const BinPlace ofBook = BinPlaceOfProject(file, "Eigenes Material\\Eigene Lesetexte", 0);
    EXPECT_EQ(ofBook.origin, Path("Vorlagen"));
    EXPECT_EQ(ofBook.treePath, "Eigenes Material\\Lesestart");
    const BinPlace ofChapter = BinPlaceOfProject(file, "Eigenes Material\\Eigene Lesetexte\\Zoo", 1);
    EXPECT_EQ(ofChapter.treePath, "Eigenes Material\\Lesestart\\Zoo");
    m_bin.AddBook(Book("Tiere", {"Hund"}), ofBook.origin, ofBook.treePath);
    CTextContents monkey;
    monkey.m_Titel = "Der Affe";
    m_bin.AddText(monkey, ofChapter.origin, ofChapter.treePath);
    // Entries written before the bin named files say "Eigene Lesetexte" for every project: the
    // chapter goes to the project holding its book, the book to the folder's only project.
    CTextContents parrot;
    parrot.m_Titel = "Der Papagei";
    m_bin.AddText(parrot, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte\\Zoo");
    m_bin.AddBook(Book("Meer", {}), Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");

    ScriptedRestorer r(m_folders);
    EXPECT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    EXPECT_EQ(m_bin.GetEntryCount(), 0);
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Eigene Lesetexte.bsd"));
    CEditorDoc back;
    back.m_bAutoDelete = FALSE;
    ASSERT_TRUE(back.OnOpenDocument(file));
    std::string books;
    for (POSITION p = back.m_Books.GetHeadPosition(); p;) {
        const CBook* b = back.m_Books.GetNext(p);
        books += std::string(b->m_Titel.View()) + "(";
        for (int i = 0; i < b->m_nText; ++i)
            books += (i ? "," : "") + std::string(b->m_pTexte[i].m_Titel.View());
        books += ") ";
    }
    EXPECT_EQ(books, "Zoo(Der Bär,Der Affe,Der Papagei) Tiere(Hund) Meer() ");
    EXPECT_EQ(r.changed, (std::vector<CString>{file, file}));
    for (const CString& into : r.compiledInto)
        EXPECT_EQ(into, Path("Vorlagen") + "/Lesestart.book");
}

// A list shown in one of the editor's folders comes back into it.
TEST_F(RestoreTest, AWordListComesBackIntoItsFolder)
{
    CWortListeDlg list;
    m_bin.AddWordList(list, Path("Listen"), "Eigenes Material\\Wortlisten\\Tiere", "Anlaute");
    m_bin.AddWordList(list, Path("Listen"), "Eigenes Material\\Wortlisten", "Reime");
    ScriptedRestorer r(m_folders);
    EXPECT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    CWortListMap map;
    ASSERT_TRUE(map.OnOpenDocument(pellix::wordlists::FolderMapPath(CFileName(Path("Listen"))), FALSE));
    CString folder;
    EXPECT_TRUE(map.Lookup("Anlaute", folder));
    EXPECT_EQ(folder, "Tiere");
    EXPECT_FALSE(map.Lookup("Reime", folder));
}

TEST_F(RestoreTest, WordListsAskBeforeOverwritingAndJoinTheIndex)
{
    CWortListeDlg list;
    list.m_strBeschreibung = "Anlaute";
    m_bin.AddWordList(list, Path("Listen/de_DE"), "Wortlisten", "Anlaute");
    m_bin.AddWordList(list, Path("Listen/de_DE"), "Wortlisten", "Reime");
    WriteBytes(m_dir / "Listen/de_DE/Anlaute.wrdlst", "alt");

    // Cancel skips that list only; the other one is written into its (new) folder.
    ScriptedRestorer skip(m_folders);
    skip.answers = {IDCANCEL};
    EXPECT_EQ(skip.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    EXPECT_EQ(skip.asked, std::vector<CString>{"  Anlaute"});
    EXPECT_EQ(ReadBytes(m_dir / "Listen/de_DE/Anlaute.wrdlst"), "alt");
    EXPECT_TRUE(fs::exists(m_dir / "Listen/de_DE/Reime.wrdlst"));
    ASSERT_EQ(m_bin.GetEntryCount(), 1);
    ASSERT_EQ(m_lists.GetCount(), 1);
    EXPECT_EQ(m_lists.GetItem(m_lists.GetHeadPosition())->m_strName, CString("Reime"));

    // OK overwrites; a list that was never in the index stays out of it.
    m_bin.GetInfo(m_bin.GetHeadPosition())->m_bNoListIndex = 1;
    ScriptedRestorer overwrite(m_folders);
    EXPECT_EQ(overwrite.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    CWortListeDlg back;
    ASSERT_TRUE(back.OnOpenDocument(Path("Listen/de_DE/Anlaute.wrdlst"), FALSE));
    EXPECT_EQ(back.m_strBeschreibung, CString("Anlaute"));
    EXPECT_EQ(m_bin.GetEntryCount(), 0);
    EXPECT_EQ(m_lists.GetCount(), 1);
}

// The word lists lie in a folder other accounts write too (one without the lock: a stand-alone
// start on the same share). A restore writes over the list only as the learner agreed to write
// over it; the folder map is read once the question is answered, so another's placement made
// meanwhile stays beside this one. A refusal says why and keeps the entry; a restore says nothing.
TEST_F(RestoreTest, AWordListIsWrittenOnlyOverWhatTheLearnerAgreedTo)
{
    const fs::path file = m_dir / "Listen/Obst.wrdlst";
    const CFileName mapFile = pellix::wordlists::FolderMapPath(CFileName(Path("Listen")));
    const CString changed = pellix::FromUtf8("Die Wortliste wurde inzwischen an einem anderen Rechner geändert.\n"
                                             "Ihre Änderung wurde nicht gespeichert.");
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        bool restored;
    } cases[] = {
        {"nothing happened", [] {}, true},
        {"the list was written meanwhile", [&] { WriteBytes(file, "ihre"); }, false},
        {"the list was deleted meanwhile", [&] { fs::remove(file); }, false},
        {"the folder map was written meanwhile",
         [&] {
             CWortListMap theirs;
             theirs.SetAt("Reime", "Verse");
             ASSERT_TRUE(theirs.OnSaveDocument(mapFile, FALSE));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir / "Listen");
        WriteBytes(file, "alt");
        m_bin.RemoveAllAndDelete();
        CWortListeDlg list;
        list.AddWort("Apfel");
        m_bin.AddWordList(list, Path("Listen"), "Eigenes Material\\Wortlisten\\Essen", "Obst");
        ScriptedRestorer r(m_folders);
        r.meanwhile = c.meanwhile;
        const CTrashRestorer::Outcome outcome = r.Restore(m_bin, Entries(), m_lists);
        EXPECT_EQ(r.asked, std::vector<CString>{"  Obst"});
        CWortListMap map;
        CString folder;
        const bool mapRead = fs::exists(pellix::ToNativePath(mapFile)) && map.OnOpenDocument(mapFile, FALSE);
        if (c.restored) {
            EXPECT_EQ(outcome, CTrashRestorer::Outcome::Done);
            EXPECT_TRUE(r.told.empty()) << r.told.front().GetString();
            EXPECT_TRUE(m_messages.shown().empty()) << m_messages.shown().front().text.GetString();
            CWortListeDlg back;
            ASSERT_TRUE(back.OnOpenDocument(CString(file.c_str()), FALSE));
            EXPECT_EQ(m_bin.GetEntryCount(), 0);
            ASSERT_TRUE(mapRead);
            EXPECT_TRUE(map.Lookup("Obst", folder));
            EXPECT_EQ(folder, "Essen");
            if (map.Lookup("Reime", folder))
                EXPECT_EQ(folder, "Verse");
        } else {
            EXPECT_EQ(outcome, CTrashRestorer::Outcome::Cancelled);
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].text, changed);
            EXPECT_TRUE(r.told.empty());
            EXPECT_EQ(m_bin.GetEntryCount(), 1);
            EXPECT_FALSE(mapRead) << "the folder map was written for a list that was not";
            EXPECT_EQ(fs::exists(file) ? ReadBytes(file) : std::string("<none>"),
                      std::string(c.what).find("deleted") != std::string::npos ? "<none>" : "ihre");
        }
        m_messages.Clear();
    }
}

// A book deleted with comprehension questions and restored after a restart: the profile's form
// of a book holds no questions, so the bin keeps them beside the profile (the compiled questions
// file, or for a book never compiled the project's questions); the restore puts them back into
// the project, and a compiled book's questions file back as it was. The bin's copy goes only once
// the profile is stored without the entry: a session that restores and then does not store it
// leaves the stored bin an entry that comes back with its questions again.
TEST_F(RestoreTest, ABooksQuestionsComeBackAfterARestart)
{
    for (const bool compiled : {true, false}) {
        SCOPED_TRACE(compiled ? "compiled" : "never compiled");
        fs::remove_all(m_dir / "Vorlagen");
        fs::create_directories(m_dir / "Vorlagen");
        SaveProject({Book("Tiere", {"Hund"}), Book("Meer", {"Wal"})});
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        const CString projectFile = Path("Vorlagen/Eigene Lesetexte.bsd");
        ASSERT_TRUE(project.OnOpenDocument(projectFile));
        project.SetActiveBook(static_cast<INT_PTR>(0));
        CBook* book = project.GetActiveBook();
        ASSERT_TRUE(book);
        CTextFrage question;
        question.m_strTextVorher = "Wie heißt der Hund?";
        question.m_strAntwortRichtig = "Bello";
        CTextFragenMap questions;
        questions.SetAt("1", question);
        book->SetFrage(0, questions);
        ASSERT_TRUE(project.OnSaveDocument(projectFile));
        const CString folder =
            m_folders.templates + "/" + CAbstractTextCreator::GetProjectFolder(&project) + m_folders.bookExt;
        const CString frg = folder + "/Tiere.frg";
        std::string before;
        if (compiled) {
            fs::create_directories(pellix::ToNativePath(folder));
            ASSERT_TRUE(book->OnSaveDocument(folder + "/Tiere.book", FALSE, TRUE));
            before = ReadBytes(Native(frg));
            ASSERT_GT(before.size(), 2u);
        }

        const CString profile = Path("Anna.pdt");
        auto storeBin = [&](CTrashList& bin) {
            CFile file;
            if (!file.Open(profile, CFile::modeCreate | CFile::modeWrite))
                return false;
            CArchive ar(&file, CArchive::store);
            bin.Serialize(ar);
            ar.Close();
            return true;
        };
        const CBook copy(*book);
        BinDelete del;
        del.addEntry = [&] { return m_bin.AddBook(copy, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte"); };
        del.storeBin = [&] { return storeBin(m_bin); };
        del.letGo = [&] {
            project.DeleteActiveBook();
            return project.OnSaveDocument(projectFile) != FALSE;
        };
        del.keep.push_back(KeptBookQuestions(frg, BinFolderOf(profile), copy));
        ASSERT_EQ(DeleteIntoBin(&m_bin, del), BinDeleteOutcome::Deleted);
        EXPECT_FALSE(fs::exists(pellix::ToNativePath(frg))) << "the questions stayed beside the compiled book";
        EXPECT_EQ(Project(), "Meer(Wal)");

        m_bin.RemoveAllAndDelete();
        m_folders.binFolder = BinFolderOf(profile);
        // The restart: the bin as the stored profile has it. The first session restores the book
        // and ends without storing the profile; the next one restores it again over the book.
        auto storedBin = [&](CTrashList& bin) {
            CFile file;
            ASSERT_TRUE(file.Open(profile, CFile::modeRead));
            CArchive ar(&file, CArchive::load);
            bin.Serialize(ar);
        };
        for (const char* session : {"not stored afterwards", "stored afterwards"}) {
            SCOPED_TRACE(session);
            CTrashList reloaded;
            storedBin(reloaded);
            ASSERT_EQ(reloaded.GetEntryCount(), 1);
            ScriptedRestorer r(m_folders);
            r.compileBooks = compiled;
            EXPECT_EQ(r.Restore(reloaded, {reloaded.GetHeadPosition()}, m_lists), CTrashRestorer::Outcome::Done);
            if (compiled) {
                EXPECT_EQ(ReadBytes(Native(frg)), before) << "the questions file came back changed";
            } else {
                EXPECT_FALSE(fs::exists(pellix::ToNativePath(folder))) << "a book never compiled came back compiled";
            }
            CEditorDoc restored;
            restored.m_bAutoDelete = FALSE;
            ASSERT_TRUE(restored.OnOpenDocument(projectFile));
            ASSERT_TRUE(restored.GetBookByTitlePos("Tiere"));
            restored.SetActiveBook(restored.GetBookByTitlePos("Tiere"));
            CTextFragenMap* back = restored.GetActiveBook()->GetFrage(0);
            ASSERT_TRUE(back) << "the project's book has no questions";
            EXPECT_EQ(back->GetCount(), 1);
            EXPECT_FALSE(fs::is_empty(pellix::ToNativePath(BinFolderOf(profile))))
                << "the bin's copy went before the profile was stored without its entry";
            if (session == std::string("stored afterwards")) {
                ASSERT_TRUE(storeBin(reloaded));
                SweepKeptFiles(reloaded, profile);
                EXPECT_TRUE(fs::is_empty(pellix::ToNativePath(BinFolderOf(profile)))) << "the bin's copy stayed";
            }
        }
    }
}

// A book restored, rid of its questions and deleted again before the profile was stored: its
// first entry's copy is still in the bin's folder under the same name, waiting for the store. The
// new entry keeps the book as it was deleted then, and it comes back without those questions.
TEST_F(RestoreTest, ABookDeletedAgainBeforeTheStoreComesBackAsItWasThen)
{
    SaveProject({Book("Tiere", {"Hund"})});
    const CString projectFile = Path("Vorlagen/Eigene Lesetexte.bsd");
    const CString profile = Path("Anna.pdt");
    m_folders.binFolder = BinFolderOf(profile);
    // The project's book as it is now, changed by `edit`, saved and reopened.
    auto withBook = [&](const std::function<void(CEditorDoc&, CBook&)>& edit) {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        ASSERT_TRUE(project.OnOpenDocument(projectFile));
        const POSITION pos = project.GetBookByTitlePos("Tiere");
        ASSERT_TRUE(pos);
        project.SetActiveBook(pos);
        edit(project, *project.GetActiveBook());
    };
    // The learner's delete; the store is the profile's save with its sweep.
    auto deleteBook = [&] {
        withBook([&](CEditorDoc& project, CBook& book) {
            const CBook copy(book);
            BinDelete del;
            del.addEntry = [&] { return m_bin.AddBook(copy, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte"); };
            del.storeBin = [&] {
                WriteBytes(Native(profile), "Profil");
                SweepKeptFiles(m_bin, profile);
                return true;
            };
            del.letGo = [&] {
                project.DeleteActiveBook();
                return project.OnSaveDocument(projectFile) != FALSE;
            };
            // Never compiled: the questions are the project's.
            del.keep.push_back(KeptBookQuestions(Path("Vorlagen/Eigene Lesetexte.book/Tiere.frg"), m_folders.binFolder, copy));
            EXPECT_EQ(DeleteIntoBin(&m_bin, del), BinDeleteOutcome::Deleted);
        });
    };
    auto restore = [&] {
        ScriptedRestorer r(m_folders);
        EXPECT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
        ASSERT_EQ(m_bin.GetEntryCount(), 0);
    };

    withBook([&](CEditorDoc& project, CBook& book) {
        CTextFrage question;
        question.m_strAntwortRichtig = "Bello";
        CTextFragenMap questions;
        questions.SetAt("1", question);
        book.SetFrage(0, questions);
        ASSERT_TRUE(project.OnSaveDocument(projectFile));
    });
    deleteBook();
    restore();
    withBook([&](CEditorDoc& project, CBook& book) {
        ASSERT_TRUE(book.GetFrage(0)) << "the first restore lost the questions";
        book.m_Fragen.RemoveAll();
        ASSERT_TRUE(project.OnSaveDocument(projectFile));
    });
    deleteBook();
    restore();
    withBook([](CEditorDoc&, CBook& book) {
        const CTextFragenMap* back = book.GetFrage(0);
        EXPECT_TRUE(!back || back->IsEmpty()) << "questions removed before the delete came back";
    });
}

// Whatever step fails, the object stays in its file, the bin and its folder hold nothing for it,
// the kept file is where it was, and the learner hears of it. A store that fails again on the way back leaves the stored
// bin with the entry, so its copy stays with it.
TEST_F(RestoreTest, ADeleteIntoTheBinThatFailsLeavesEverythingAsItWas)
{
    const CString kept = Path("Tiere.frg");
    WriteBytes(Native(kept), "Fragen");
    const CString binFolder = BinFolderOf(Path("Anna.pdt"));
    const CString copy = binFolder + "/Tiere.frg";
    struct Case {
        const char* name;
        std::vector<bool> stores; // answers of the profile's stores, in turn
        bool letGo;
        bool plantLink;           // the bin's folder is a link someone put there
        BinDeleteOutcome want;
        int storesTried;
        bool copyStays;
    };
    const Case cases[] = {
        {"profile not stored", {false}, true, false, BinDeleteOutcome::BinNotStored, 1, false},
        {"object not let go", {true, true}, false, false, BinDeleteOutcome::NotLetGo, 2, false},
        {"nor the bin stored again", {true, false}, false, false, BinDeleteOutcome::NotLetGo, 2, true},
        {"bin folder a planted link", {true}, true, true, BinDeleteOutcome::NotKept, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(pellix::ToNativePath(binFolder));
        fs::remove_all(m_dir / "elsewhere");
        if (c.plantLink) {
            fs::create_directories(m_dir / "elsewhere");
            fs::create_directory_symlink(m_dir / "elsewhere", pellix::ToNativePath(binFolder));
        }
        size_t stored = 0;
        bool wentOut = false;
        BinDelete del;
        del.addEntry = [&] { return m_bin.AddBook(Book("Tiere", {}), Path("Vorlagen"), "Eigenes Material"); };
        del.storeBin = [&] { return stored < c.stores.size() && c.stores[stored++]; };
        del.letGo = [&] { return wentOut = c.letGo; };
        del.keep.push_back({kept, copy, {}});
        pellix::ScriptedSink boxes;
        {
            pellix::ScopedMessageSink scoped(&boxes);
            EXPECT_EQ(DeleteIntoBin(&m_bin, del), c.want);
        }
        // The stores say themselves why they failed; a copy that cannot be made is told here.
        EXPECT_EQ(boxes.shown().size(), c.want == BinDeleteOutcome::NotKept ? 1u : 0u);
        EXPECT_EQ(stored, static_cast<size_t>(c.storesTried));
        EXPECT_FALSE(wentOut);
        EXPECT_EQ(m_bin.GetEntryCount(), 0);
        EXPECT_EQ(ReadBytes(Native(kept)), "Fragen");
        EXPECT_EQ(fs::exists(pellix::ToNativePath(copy)), c.copyStays);
        EXPECT_TRUE(!fs::exists(m_dir / "elsewhere") || fs::is_empty(m_dir / "elsewhere")) << "a copy went through the link";
    }
}

// A full bin makes room for the new entry by letting its oldest go: a delete that fails gives
// the oldest back, as it gives back everything else. The questions of an entry let go leave the
// bin's folder with the profile's next store, those of the entries held stay.
TEST_F(RestoreTest, ADeleteThatFailsKeepsTheOldestEntryOfAFullBin)
{
    struct Case {
        const char* name;
        std::vector<bool> stores;
        bool letGo;
        BinDeleteOutcome want;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"profile not stored", {false}, true, BinDeleteOutcome::BinNotStored, "B0", "B50"},
        {"object not let go", {true, true}, false, BinDeleteOutcome::NotLetGo, "B0", "B50"},
        {"deleted", {true}, true, BinDeleteOutcome::Deleted, "B1", "Tiere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bin.RemoveAllAndDelete();
        const CString binFolder = BinFolderOf(Path("Anna.pdt"));
        fs::remove_all(Native(binFolder));
        ASSERT_TRUE(fs::create_directory(Native(binFolder)));
        fs::permissions(Native(binFolder), fs::perms::owner_all);
        // The two oldest books' questions are kept in the bin's folder.
        std::vector<fs::path> kept;
        for (int i = 0; i <= CTrashList::kMaxEntriesBeforeAdd; ++i) {
            CBook book = Book(("B" + std::to_string(i)).c_str(), {});
            book.m_ID.CoCreateGuid();
            m_bin.AddBook(book, Path("Vorlagen"), "Eigenes Material");
            if (i < 2) {
                kept.push_back(Native(BookQuestionsInBin(binFolder, book)));
                WriteBytes(kept.back(), "Fragen");
            }
        }
        const INT_PTR full = m_bin.GetEntryCount();
        size_t stored = 0;
        BinDelete del;
        del.addEntry = [&] { return m_bin.AddBook(Book("Tiere", {}), Path("Vorlagen"), "Eigenes Material"); };
        del.storeBin = [&] { return stored < c.stores.size() && c.stores[stored++]; };
        del.letGo = [&] { return c.letGo; };
        EXPECT_EQ(DeleteIntoBin(&m_bin, del), c.want);
        ASSERT_EQ(m_bin.GetEntryCount(), full);
        EXPECT_EQ(m_bin.GetInfo(m_bin.GetHeadPosition())->m_strName, CString(c.first));
        EXPECT_EQ(m_bin.GetInfo(m_bin.GetLastEntryPosition())->m_strName, CString(c.last));
        EXPECT_TRUE(fs::exists(kept[0])) << "the stored bin held the oldest entry when its questions went";
        SweepKeptFiles(m_bin, Path("Anna.pdt"));
        EXPECT_EQ(fs::exists(kept[0]), c.first == std::string("B0"));
        EXPECT_TRUE(fs::exists(kept[1]));
    }
}

// The sweep after the profile's store takes only the questions of entries that left the bin and
// that no entry holds again, and nothing at all through a link planted in the folder's place
// (the profiles' folder may be writable by others).
TEST_F(RestoreTest, TheBinsFolderLosesOnlyQuestionsNoEntryHolds)
{
    const CString binFolder = BinFolderOf(Path("Anna.pdt"));
    CBook held = Book("Tiere", {});
    held.m_ID.CoCreateGuid();
    CBook gone = Book("Meer", {});
    gone.m_ID.CoCreateGuid();
    CBook unnoted = Book("Wald", {});
    unnoted.m_ID.CoCreateGuid();
    m_bin.AddBook(held, Path("Vorlagen"), "Eigenes Material");
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link in the folder's place" : "the folder");
        fs::remove_all(Native(binFolder));
        fs::remove_all(m_dir / "elsewhere");
        const fs::path files = link ? m_dir / "elsewhere" : Native(binFolder);
        fs::create_directories(files);
        fs::permissions(files, fs::perms::owner_all);
        if (link)
            fs::create_directory_symlink(files, Native(binFolder));
        for (const CBook* b : {&held, &gone, &unnoted})
            WriteBytes(files / Native(BookQuestionsInBin(binFolder, *b)).filename(), "Fragen");
        WriteBytes(files / "notiz.txt", "bleibt");
        for (const CBook* b : {&held, &gone})
            m_bin.LetGoOfKept(KeptQuestionsName(b));
        SweepKeptFiles(m_bin, Path("Anna.pdt"));
        EXPECT_TRUE(fs::exists(files / Native(BookQuestionsInBin(binFolder, held)).filename()));
        EXPECT_EQ(fs::exists(files / Native(BookQuestionsInBin(binFolder, gone)).filename()), link);
        EXPECT_TRUE(fs::exists(files / Native(BookQuestionsInBin(binFolder, unnoted)).filename()));
        EXPECT_TRUE(m_bin.TakeLetGoKept().empty()) << "the sweep kept its note";
    }
}

// The templates and the bin's folder may lie where others write: a link planted in place of a
// questions file, on the way into the bin or out of it, never carries another file's bytes along.
TEST_F(RestoreTest, ALinkInPlaceOfAQuestionsFileCarriesNothingAlong)
{
    WriteBytes(m_dir / "secret", "geheim");
    auto carried = [&] {
        for (const auto& e : fs::recursive_directory_iterator(m_dir))
            if (e.path() != m_dir / "secret" && !e.is_symlink() && e.is_regular_file()
                && ReadBytes(e.path()) == "geheim")
                return e.path().string();
        return std::string();
    };
    const CString binFolder = BinFolderOf(Path("Anna.pdt"));
    const CBook tiere = Book("Tiere", {"Hund"});

    // Into the bin: the compiled book's questions file is a link.
    const CString frg = Path("Vorlagen/Tiere.frg");
    fs::create_symlink(m_dir / "secret", Native(frg));
    BinDelete del;
    del.addEntry = [&] { return m_bin.AddBook(tiere, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte"); };
    del.letGo = [] { return true; };
    del.keep.push_back(KeptBookQuestions(frg, binFolder, tiere));
    ASSERT_EQ(DeleteIntoBin(&m_bin, del), BinDeleteOutcome::Deleted);
    EXPECT_EQ(carried(), "");

    // Out of it: the bin's copy is a link.
    fs::remove_all(m_dir / "Vorlagen");
    fs::create_directories(m_dir / "Vorlagen");
    SaveProject({Book("Meer", {"Wal"})});
    fs::remove_all(Native(binFolder));
    fs::create_directories(Native(binFolder));
    fs::create_symlink(m_dir / "secret", Native(BookQuestionsInBin(binFolder, tiere)));
    m_folders.binFolder = binFolder;
    ScriptedRestorer r(m_folders);
    r.compileBooks = true;
    ASSERT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
    EXPECT_EQ(Project(), "Meer(Wal) Tiere(Hund)");
    EXPECT_EQ(carried(), "");
}

// The bin's folder of a shared profile is open to every account that may write the profile: a
// file under an entry's name that is not what the program keeps there (another account's
// set-user-id file, a program, a second name of a file elsewhere) is never copied out, its bytes
// go nowhere and it stays where it is. What the program kept comes back byte for byte with the
// rights of a new file beside the compiled book, whatever rights the copy in the bin has.
TEST_F(RestoreTest, OnlyWhatTheBinKeptComesBackAndWithTheRightsOfANewFile)
{
    const struct Umask {
        mode_t old = ::umask(022); // as a desktop session sets it
        ~Umask() { ::umask(old); }
    } umask;
    const CString profile = Path("Anna.pdt");
    WriteBytes(Native(profile), "profile");
    ::chmod(Native(profile).c_str(), 0660); // a shared profile: the group may write it
    const CString binFolder = BinFolderOf(profile);
    m_folders.binFolder = binFolder;
    const fs::path frg = Native(CompiledQuestionsOf(m_folders.templates, "Eigene Lesetexte", ".book", "Tiere"));
    WriteBytes(m_dir / "elsewhere", "#!/bin/sh\nid\n");
    const struct {
        const char* name;
        mode_t mode;
        bool otherOwner; // as root: owned by an account that may not write the profile
        bool secondName;
        bool kept;
    } cases[] = {
        {"another account's set-user-id file", 04755, true, false, false},
        {"a set-user-id file", 04644, false, false, false},
        {"a program", 0755, false, false, false},
        {"a second name of a file elsewhere", 0644, false, true, false},
        {"another account's file", 0644, true, false, ::geteuid() != 0},
        {"the kept questions, shared", 0660, false, false, true},
        {"the kept questions, read-only", 0400, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBook tiere = Book("Tiere", {"Hund"});
        tiere.m_ID.CoCreateGuid();
        fs::remove_all(m_dir / "Vorlagen");
        fs::create_directories(m_dir / "Vorlagen");
        SaveProject({Book("Meer", {"Wal"})});
        fs::remove_all(Native(binFolder));
        ASSERT_TRUE(fs::create_directory(Native(binFolder)));
        ::chmod(Native(binFolder).c_str(), 02770);
        const fs::path planted = Native(BookQuestionsInBin(binFolder, tiere));
        // What the program keeps reads as questions; what is planted need not.
        if (c.secondName)
            ASSERT_EQ(::link((m_dir / "elsewhere").c_str(), planted.c_str()), 0);
        else if (c.kept)
            ASSERT_TRUE(KeptBookQuestions(CString(), binFolder, WithAQuestion(tiere)).write(CString(planted.c_str())));
        else
            WriteBytes(planted, "#!/bin/sh\nid\n");
        const std::string bytes = ReadBytes(planted);
        if (c.otherOwner && ::geteuid() == 0) {
            ASSERT_EQ(::chown(planted.c_str(), 65534, static_cast<gid_t>(-1)), 0);
        }
        ASSERT_EQ(::chmod(planted.c_str(), c.mode), 0);

        m_bin.RemoveAllAndDelete();
        m_bin.AddBook(tiere, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
        ScriptedRestorer r(m_folders);
        r.compileBooks = true; // the compiled book's folder is there: the copy goes beside it
        ASSERT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Done);
        EXPECT_EQ(Project(), "Meer(Wal) Tiere(Hund)");
        struct stat st {};
        if (!c.kept) {
            EXPECT_NE(fs::exists(frg) ? ReadBytes(frg) : "", "#!/bin/sh\nid\n") << "its bytes came out";
            EXPECT_TRUE(fs::exists(planted));
            continue;
        }
        ASSERT_EQ(::stat(frg.c_str(), &st), 0) << frg;
        EXPECT_EQ(ReadBytes(frg), bytes);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
}

// A book's title comes from a project file others may write: the questions file it names stays
// in the compiled book's folder, so a delete never moves a file from elsewhere into the bin.
TEST_F(RestoreTest, ABooksTitleNamesNoQuestionsFileOutsideItsFolder)
{
    WriteBytes(m_dir / "victim.frg", "mine");
    fs::create_directories(m_dir / "Vorlagen/Eigene Lesetexte.book");
    const CBook book = Book("../../victim", {});
    BinDelete del;
    del.addEntry = [&] { return m_bin.AddBook(book, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte"); };
    del.letGo = [] { return true; };
    del.keep.push_back(KeptBookQuestions(CompiledQuestionsOf(m_folders.templates, "Eigene Lesetexte", ".book", book.m_Titel),
                                         BinFolderOf(Path("Anna.pdt")), book));
    ASSERT_EQ(DeleteIntoBin(&m_bin, del), BinDeleteOutcome::Deleted);
    EXPECT_EQ(ReadBytes(m_dir / "victim.frg"), "mine");
}

// A restore reads a book's questions from the bin's copy; a copy it cannot read (bytes cut short
// on a share, or not questions at all) is all there is of the questions: the restore says so and
// stops, the book stays in the bin with its copy.
TEST_F(RestoreTest, ABinCopyTheRestoreCannotReadStaysInTheBin)
{
    CBook tiere = WithAQuestion(Book("Tiere", {"Hund"}));
    tiere.m_ID.CoCreateGuid();
    const CString binFolder = BinFolderOf(Path("Anna.pdt"));
    const CString kept = BookQuestionsInBin(binFolder, tiere);
    ASSERT_TRUE(fs::create_directory(Native(binFolder)));
    fs::permissions(Native(binFolder), fs::perms::owner_all);
    ASSERT_TRUE(KeptBookQuestions(CString(), binFolder, tiere).write(kept));
    const std::string whole = ReadBytes(Native(kept));
    ASSERT_GT(whole.size(), 8u);
    tiere.m_Fragen.RemoveAll(); // the profile's form of the book holds none
    for (const std::string& bytes : {whole.substr(0, whole.size() / 2), std::string("Fragen")}) {
        SCOPED_TRACE(bytes.size());
        fs::remove_all(m_dir / "Vorlagen");
        fs::create_directories(m_dir / "Vorlagen");
        SaveProject({Book("Meer", {"Wal"})});
        WriteBytes(Native(kept), bytes);
        m_bin.RemoveAllAndDelete();
        m_bin.AddBook(tiere, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
        m_folders.binFolder = binFolder;
        ScriptedRestorer r(m_folders);
        ASSERT_EQ(r.Restore(m_bin, Entries(), m_lists), CTrashRestorer::Outcome::Failed);
        ASSERT_EQ(r.told.size(), 1u);
        EXPECT_EQ(r.told[0], pellix::FromUtf8("Die Fragen zum Buch „Tiere“ im Papierkorb können nicht gelesen werden. "
                                              "Das Buch bleibt im Papierkorb.\n")
                                 + kept);
        EXPECT_EQ(Project(), "Meer(Wal)");
        EXPECT_EQ(m_bin.GetEntryCount(), 1);
        EXPECT_EQ(r.compiles, 0);
        ASSERT_TRUE(fs::exists(Native(kept))) << "the only copy of the questions went";
        EXPECT_EQ(ReadBytes(Native(kept)), bytes);
        // Nor does it go when the profile is stored, or when a full bin later lets its oldest
        // entries go.
        for (int i = 0; i <= CTrashList::kMaxEntriesBeforeAdd; ++i)
            m_bin.AddBook(Book(("B" + std::to_string(i)).c_str(), {}), Path("Vorlagen"), "Eigenes Material");
        BinDelete del;
        del.addEntry = [&] { return m_bin.AddBook(Book("Katze", {}), Path("Vorlagen"), "Eigenes Material"); };
        del.storeBin = [] { return true; };
        del.letGo = [] { return true; };
        ASSERT_EQ(DeleteIntoBin(&m_bin, del), BinDeleteOutcome::Deleted);
        SweepKeptFiles(m_bin, Path("Anna.pdt"));
        EXPECT_TRUE(fs::exists(Native(kept))) << "a sweep took the only copy of the questions";
    }
}

} // namespace
