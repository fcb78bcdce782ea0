// Compiling a project into reading texts and book files with the fake syllable libraries (and
// once with the real one), cleaning up removed books and chapters, and taking divisions back.
#include "craftbay/tests/CraftbayTestSupport.h"

#include "core/classes/text/Book.h"
#include "core/classes/text/Lesenbase.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

using namespace craftbay_test;

namespace {

// The reading text's words as "wi|r", in text order, joined by blanks.
std::string Divisions(const fs::path& file)
{
    const std::string bytes = ReadBytes(file);
    CLesenbase text(nullptr);
    if (text.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), 0, 0) != 0)
        return "<unreadable>";
    std::string words;
    for (UINT i = 0; i < text.m_nWort; ++i)
        words += std::string(i ? " " : "") + std::string(text.m_pWort[i].GetWortText(2).View());
    return words;
}

// What the fake library was asked since the last call.
std::string AskedFake()
{
    HMODULE fake = GetModuleHandle((std::string(CRAFTBAY_FAKES) + "/complete/libhyphora.so").c_str());
    if (!fake)
        return "<not loaded>";
    auto take = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(fake, "FakeTakeAsked")));
    return take ? take() : "<no probe>";
}

class CompileTest : public CraftbayFixture {
protected:
    int Compile(CEditorDoc& doc, int onlyChanged = 0)
    {
        return m_creator.CreateTexte(&doc, TextsFolder(doc), TemplatesFolder(doc), onlyChanged);
    }
    CAbstractTextCreator m_creator;
};

TEST_F(CompileTest, WritesBothSegmentationsAndTheBook)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Teil 1/2", "Wir backen 2009 im Ofen."}, {"Leer", " ... "}}}});
    ASSERT_EQ(Compile(doc), 1);
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(doc.m_bCompiledOnce, 1);
    // Numbers and words of one or two letters never go to the library.
    EXPECT_EQ(AskedFake(), "backen,ofen,wir,");

    // The slash of the heading becomes its code; the empty chapter gets no file.
    EXPECT_EQ(FilesBelow(m_texts / "Projekt"),
              (std::vector<std::string>{"Tiere/0B/Teil 1472.qby", "Tiere/8B/Teil 1472.qby"}));
    EXPECT_EQ(Divisions(m_texts / "Projekt/Tiere/0B/Teil 1472.qby"), "Wir backen 2009 im Ofen");
    EXPECT_EQ(Divisions(m_texts / "Projekt/Tiere/8B/Teil 1472.qby"), "Wi|r ba|ck|en 2009 im Of|en");

    CBook book;
    ASSERT_TRUE(book.OnOpenDocument((m_templates / "Projekt.book/Tiere.book").c_str(), 0, 0));
    EXPECT_EQ(book.m_CdTitle, "lokal installiert");
    EXPECT_EQ(book.m_CdDir, "Projekt");
    EXPECT_EQ(book.m_strExtra, "Projekt");
    ASSERT_EQ(book.m_nText, 2);
    const CTextContents& chapter = book.m_pTexte[0];
    ASSERT_EQ(chapter.m_nSegmentierungen, 2);
    EXPECT_EQ(chapter.m_Dateiname, "Teil 1472.qby");
    EXPECT_EQ(chapter.listSeg[0].m_Schwierigkeit, 100);
    EXPECT_EQ(chapter.listSeg[0].m_Subdir, "Tiere\\0B");
    EXPECT_EQ(chapter.listSeg[0].m_nSegmente, 5);
    EXPECT_EQ(chapter.listSeg[1].m_Schwierigkeit, 80);
    EXPECT_EQ(chapter.listSeg[1].m_nSegmente, 9);
    EXPECT_EQ(chapter.listSeg[1].m_nWords, 5);
    EXPECT_EQ(book.m_pTexte[1].m_nSegmentierungen, 0);
    EXPECT_EQ(book.GetSubPathToText(0, 80), "Projekt\\Tiere\\8B\\Teil 1472.qby");

    // The reading text carries the editor's header mark, the chapter's and the book's identity.
    CLesenbase text(nullptr);
    const std::string bytes = ReadBytes(m_texts / "Projekt/Tiere/8B/Teil 1472.qby");
    ASSERT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), 0, 0), 0);
    EXPECT_EQ(text.m_nHeaderMark, 1);
    EXPECT_TRUE(text.m_TextID == static_cast<const GUID&>(doc.m_Books.GetHead()->m_pTexte[0].m_IDText));
    EXPECT_TRUE(text.m_BookID == static_cast<const GUID&>(doc.m_Books.GetHead()->m_ID));

    // Whole words rest as long as their letters ask for.
    CLesenbase whole(nullptr);
    const std::string wholeBytes = ReadBytes(m_texts / "Projekt/Tiere/0B/Teil 1472.qby");
    ASSERT_EQ(whole.LoadFromMemory(reinterpret_cast<const BYTE*>(wholeBytes.data()), wholeBytes.size(), 0, 0), 0);
    EXPECT_EQ(whole.m_pWort[1].m_pPhonem[0].m_nTimeOut, 800u);
    EXPECT_EQ(whole.m_pWort[3].m_pPhonem[0].m_nTimeOut, 700u);
}

// A dash between blanks is punctuation of the word before it, as a hyphen is, never a word the
// cursor stops on.
TEST_F(CompileTest, DashesBetweenWordsAreNoWordsToRead)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund – er bellt — laut - weg."}}}});
    ASSERT_EQ(Compile(doc), 1);
    const fs::path file = m_texts / "Projekt/Tiere/0B/Hund.qby";
    EXPECT_EQ(Divisions(file), "Der Hund er bellt laut weg");
    CLesenbase text(nullptr);
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), 0, 0), 0);
    ASSERT_EQ(text.m_nWort, 6u);
    EXPECT_EQ(text.m_pWort[1].m_Satzzeichen, " \x96 ");
    EXPECT_EQ(text.m_pWort[3].m_Satzzeichen, " \x97 ");
    EXPECT_EQ(doc.m_Books.GetHead()->m_pTexte[0].GetNWords(), 6);
}

TEST_F(CompileTest, WholeWordDurationsFollowTheLetterCount)
{
    EXPECT_EQ(CAbstractTextCreator::GetPhonemTimeout(0), 800u);
    EXPECT_EQ(CAbstractTextCreator::GetPhonemTimeout(1), 500u);
    EXPECT_EQ(CAbstractTextCreator::GetPhonemTimeout(2), 700u);
    EXPECT_EQ(CAbstractTextCreator::GetPhonemTimeout(3), 800u);
    EXPECT_EQ(CAbstractTextCreator::MakeValidPathFromTitle("a:b"), "a58b");
    EXPECT_EQ(CAbstractTextCreator::MakeValidPathFromTitle("\\/:*?\"<>|"), "9247584263346062124");
}

TEST_F(CompileTest, StopsBeforeWritingWhenThereIsNothingToSplit)
{
    struct Case {
        const char* name;
        std::vector<BookSpec> books;
        int onlyChanged;
    };
    const std::vector<Case> cases = {
        {"numbers only", {{"Zahlen", {{"Eins", "2009, 12! 7"}}}}, 0},
        {"nothing changed", {{"Tiere", {{"Hund", "Der Hund"}}}}, 1},
    };
    UseLibrary(Library::Fake);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        CEditorDoc doc;
        FillProject(doc, "Projekt", c.books);
        for (POSITION p = doc.m_Books.GetHeadPosition(); p;)
            doc.m_Books.GetNext(p)->m_bModified = 0;
        EXPECT_EQ(Compile(doc, c.onlyChanged), 0);
        EXPECT_EQ(ShownTexts(), std::vector<CString>{"Fehler. Erstellung wird abgebrochen"});
        EXPECT_TRUE(FilesBelow(m_dir / "Texte").empty());
        EXPECT_TRUE(FilesBelow(m_dir / "Vorlagen").empty());
        EXPECT_EQ(doc.m_bCompiledOnce, 0);
    }
}

TEST_F(CompileTest, UnknownWordsWithoutTheLibraryAskForManualSegmentation)
{
    UseLibrary(Library::Missing);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Da ist ein Hund."}}}});
    EXPECT_EQ(Compile(doc), 0);
    EXPECT_EQ(m_creator.m_strLastMessage, CString(CStringEx(22008)));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].caption, "Wortdatenbank");
    EXPECT_TRUE(FilesBelow(m_texts).empty());

    // Once the user divided the long words, the same project compiles without the library.
    m_creator.m_pUserSegmentMap->SetAt("ist", "ist");
    m_creator.m_pUserSegmentMap->SetAt("ein", "ein");
    m_creator.m_pUserSegmentMap->SetAt("hund", "hund");
    EXPECT_EQ(Compile(doc), 1);
    EXPECT_TRUE(m_creator.m_strLastMessage.IsEmpty());
    EXPECT_EQ(Divisions(m_texts / "Projekt/Tiere/8B/Hund.qby"), "Da ist ein Hund");
}

TEST_F(CompileTest, OnlyChangedBooksAreWrittenAndEveryWordFindsItsDivision)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Bello"}}}, {"Pflanzen", {{"Baum", "Eiche"}}}});
    doc.SetActiveBook(INT_PTR{0});
    doc.m_Books.GetHead()->m_bModified = 0;
    ASSERT_EQ(Compile(doc, 1), 1);
    EXPECT_EQ(doc.m_bCompiledOnce, 0);
    EXPECT_EQ(FilesBelow(m_texts / "Projekt"),
              (std::vector<std::string>{"Pflanzen/0B/Baum.qby", "Pflanzen/8B/Baum.qby"}));
    EXPECT_EQ(Divisions(m_texts / "Projekt/Pflanzen/8B/Baum.qby"), "Ei|ch|e");
}

// A chapter whose heading changed is written under its new name and its old reading texts go; a
// heading another chapter takes over keeps its files, and so does the unchanged chapter.
TEST_F(CompileTest, ARenamedChapterLeavesNoOldTextsBehind)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze ruht."}, {"Maus", "Wir backen."}}}});
    ASSERT_EQ(Compile(doc), 1);
    CBook& book = *doc.m_Books.GetHead();
    book.m_pTexte[0].m_Titel = "Wolf";  // renamed
    book.m_pTexte[1].m_Titel = "Maus";  // takes the heading of the third
    book.m_pTexte[2].m_Titel = "Vogel"; // which is renamed as well
    ASSERT_EQ(Compile(doc), 1);
    EXPECT_EQ(FilesBelow(m_texts / "Projekt"),
              (std::vector<std::string>{"Tiere/0B/Maus.qby", "Tiere/0B/Vogel.qby", "Tiere/0B/Wolf.qby",
                                        "Tiere/8B/Maus.qby", "Tiere/8B/Vogel.qby", "Tiere/8B/Wolf.qby"}));
    EXPECT_EQ(Divisions(m_texts / "Projekt/Tiere/0B/Maus.qby"), "Die Katze ruht");

    // A heading changed only in case names the same file where case is ignored (a stick, a
    // share): the text just written under it stays.
    book.m_pTexte[0].m_Titel = "WOLF";
    ASSERT_EQ(Compile(doc), 1);
    EXPECT_TRUE(fs::exists(m_texts / "Projekt/Tiere/0B/WOLF.qby"));
    EXPECT_TRUE(fs::exists(m_texts / "Projekt/Tiere/0B/Wolf.qby")) << "kept, as it may be the same file";
}

// The compiled book is in a folder the stations share: what it names as a chapter's old texts goes
// only if it is such a text, in the book's own folder, never through a link put in a folder's place.
TEST_F(CompileTest, ARenamedChapterRemovesOnlyItsOwnOldTexts)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}});
    ASSERT_EQ(Compile(doc), 1);
    const std::string bookFile = (m_templates / "Projekt.book/Tiere.book").string();
    CBook forged;
    ASSERT_TRUE(forged.OnOpenDocument(bookFile.c_str(), 0, 0));
    forged.m_pTexte[0].m_Dateiname = "notes.txt";
    WriteBytes(m_texts / "Projekt/Tiere/0B/notes.txt", "keep");
    // 8B is a link to another folder holding a text of the chapter's old name.
    fs::create_directory(m_dir / "elsewhere");
    WriteBytes(m_dir / "elsewhere/Hund.qby", "keep");
    fs::remove_all(m_texts / "Projekt/Tiere/8B");
    fs::create_directory_symlink(m_dir / "elsewhere", m_texts / "Projekt/Tiere/8B");
    ASSERT_TRUE(forged.OnSaveDocument(bookFile.c_str(), 1, 1));

    doc.m_Books.GetHead()->m_pTexte[0].m_Titel = "Wolf";
    ASSERT_EQ(Compile(doc), 1);
    EXPECT_TRUE(fs::exists(m_texts / "Projekt/Tiere/0B/notes.txt"));
    EXPECT_TRUE(fs::exists(m_dir / "elsewhere/Hund.qby"));

    // The same book with the chapter's true old name: its old text goes, the link's target stays.
    forged.m_pTexte[0].m_Dateiname = "Hund.qby";
    ASSERT_TRUE(forged.OnSaveDocument(bookFile.c_str(), 1, 1));
    WriteBytes(m_texts / "Projekt/Tiere/0B/Hund.qby", "old");
    ASSERT_EQ(Compile(doc), 1);
    EXPECT_FALSE(fs::exists(m_texts / "Projekt/Tiere/0B/Hund.qby"));
    EXPECT_TRUE(fs::exists(m_dir / "elsewhere/Hund.qby"));
}

// The book's own folder in the shared texts folder is a link another account put in its place,
// leading to a folder of this account's with a text of the chapter's old name: a recompile that
// renames the chapter removes nothing there.
TEST_F(CompileTest, ARenamedChapterRemovesNothingThroughALinkInTheBooksPlace)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}});
    ASSERT_EQ(Compile(doc), 1);
    for (const char* level : {"0B", "8B"}) {
        fs::create_directories(m_dir / "mine" / level);
        WriteBytes(m_dir / "mine" / level / "Hund.qby", "mine");
    }
    fs::rename(m_texts / "Projekt/Tiere", m_texts / "Projekt/Tiere.old");
    fs::create_directory_symlink(m_dir / "mine", m_texts / "Projekt/Tiere");

    doc.m_Books.GetHead()->m_pTexte[0].m_Titel = "Wolf";
    Compile(doc);
    for (const char* level : {"0B", "8B"})
        EXPECT_TRUE(fs::exists(m_dir / "mine" / level / "Hund.qby")) << level;
}

// The same link: a recompile makes the book's folder in the texts folder in the link's place and
// writes its texts there, not over this account's files of the same names where the link led.
TEST_F(CompileTest, ARecompileWritesNoTextThroughALinkInTheBooksPlace)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}});
    ASSERT_EQ(Compile(doc), 1);
    fs::create_directories(m_dir / "mine/0B");
    WriteBytes(m_dir / "mine/0B/Hund.qby", "mine");
    fs::rename(m_texts / "Projekt/Tiere", m_texts / "Projekt/Tiere.old");
    fs::create_directory_symlink(m_dir / "mine", m_texts / "Projekt/Tiere");

    EXPECT_EQ(Compile(doc), 1);
    EXPECT_FALSE(fs::is_symlink(m_texts / "Projekt/Tiere"));
    EXPECT_TRUE(fs::exists(m_texts / "Projekt/Tiere/8B/Hund.qby"));
    std::ifstream in(m_dir / "mine/0B/Hund.qby", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "mine");
    EXPECT_FALSE(fs::exists(m_dir / "mine/8B/Hund.qby"));
}

// The same one step up: a link in the project's place in the texts folder, leading to a folder of
// this account's laid out as the texts are. A recompile that renames a chapter writes and removes
// nothing there; the project's folder is made in the link's place.
TEST_F(CompileTest, ARecompileWritesAndRemovesNothingThroughALinkInTheProjectsPlace)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze miaut."}}}});
    ASSERT_EQ(Compile(doc), 1);
    for (const char* file : {"Tiere/0B/Hund.qby", "Tiere/8B/Hund.qby", "Tiere/0B/Katze.qby"})
        WriteBytes(m_dir / "mine" / file, "mine");
    fs::rename(m_texts / "Projekt", m_texts / "Projekt.old");
    fs::create_directory_symlink(m_dir / "mine", m_texts / "Projekt");

    doc.m_Books.GetHead()->m_pTexte[0].m_Titel = "Wolf";
    EXPECT_EQ(Compile(doc), 1);
    EXPECT_EQ(FilesBelow(m_dir / "mine"), (std::vector<std::string>{"Tiere/0B/Hund.qby", "Tiere/0B/Katze.qby", "Tiere/8B/Hund.qby"}));
    for (const char* file : {"Tiere/0B/Hund.qby", "Tiere/8B/Hund.qby", "Tiere/0B/Katze.qby"})
        EXPECT_EQ(ReadBytes(m_dir / "mine" / file), "mine") << file;
    EXPECT_FALSE(fs::is_symlink(m_texts / "Projekt"));
    EXPECT_EQ(FilesBelow(m_texts / "Projekt"), (std::vector<std::string>{"Tiere/0B/Katze.qby", "Tiere/0B/Wolf.qby",
                                                                           "Tiere/8B/Katze.qby", "Tiere/8B/Wolf.qby"}));
}

// A link in the place of the project's folder of book files, leading to a folder of this
// account's with a file of the book's name: the recompile writes its book file in a folder made in
// the link's place, not over the account's file.
TEST_F(CompileTest, ARecompileWritesNoBookFileThroughALinkInTheTemplatesFoldersPlace)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}});
    ASSERT_EQ(Compile(doc), 1);
    WriteBytes(m_dir / "mine/Tiere.book", "mine");
    fs::rename(m_templates / "Projekt.book", m_templates / "Projekt.book.old");
    fs::create_directory_symlink(m_dir / "mine", m_templates / "Projekt.book");

    EXPECT_EQ(Compile(doc), 1);
    EXPECT_EQ(ReadBytes(m_dir / "mine/Tiere.book"), "mine");
    EXPECT_FALSE(fs::is_symlink(m_templates / "Projekt.book"));
    CBook book;
    EXPECT_TRUE(book.OnOpenDocument((m_templates / "Projekt.book/Tiere.book").c_str(), 0, 0));
}

// A link or a folder another account put where a reading text goes: the link is replaced, its
// target kept; the folder fails the compile, which leaves the book and its texts as they were.
TEST_F(CompileTest, ALinkOrFolderWhereATextGoesTakesNothingOfTheAccounts)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}});
    ASSERT_EQ(Compile(doc), 1);
    const fs::path level = m_texts / "Projekt/Tiere";
    WriteBytes(m_dir / "victim", "keep");
    fs::remove(level / "0B/Hund.qby");
    fs::create_symlink(m_dir / "victim", level / "0B/Hund.qby");
    ASSERT_EQ(Compile(doc), 1);
    EXPECT_FALSE(fs::is_symlink(level / "0B/Hund.qby"));
    std::ifstream in(m_dir / "victim", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep");

    fs::remove(level / "8B/Hund.qby");
    fs::create_directory(level / "8B/Hund.qby");
    doc.m_Books.GetHead()->m_pTexte[0].m_Titel = "Wolf";
    ASSERT_EQ(Compile(doc), 1) << "Wolf is a new name";
    doc.m_Books.GetHead()->m_pTexte[0].m_Titel = "Hund";
    EXPECT_EQ(Compile(doc), 0);
    CBook onDisk;
    ASSERT_TRUE(onDisk.OnOpenDocument((m_templates / "Projekt.book/Tiere.book").c_str(), 0, 0));
    EXPECT_EQ(onDisk.m_pTexte[0].m_Dateiname, "Wolf.qby");
    EXPECT_EQ(FilesBelow(level), (std::vector<std::string>{"0B/Wolf.qby", "8B/Wolf.qby"}));
}

// The disk fills up while the book file is written (a file-size limit between the size of the
// reading texts and that of the book, whose long description makes it the largest file): the
// book on disk still names the chapter's old texts, so they stay, and the texts written under the
// new name, which no book names, go. The next compile that succeeds removes the old ones.
TEST_F(CompileTest, AFailedBookSaveLeavesTheTextsItsBookNames)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}});
    doc.m_Books.GetHead()->m_Beschreibung = CString(std::string(200000, 'x').c_str());
    ASSERT_EQ(Compile(doc), 1);
    const fs::path level = m_texts / "Projekt/Tiere/0B";
    ASSERT_TRUE(fs::exists(level / "Hund.qby"));
    ASSERT_LT(fs::file_size(level / "Hund.qby"), 65536u);
    const std::string bookFile = (m_templates / "Projekt.book/Tiere.book").string();
    ASSERT_GT(fs::file_size(bookFile), 65536u);

    doc.m_Books.GetHead()->m_pTexte[0].m_Titel = "Wolf";
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const auto ignored = ::signal(SIGXFSZ, SIG_IGN);
    rlimit full = unlimited;
    full.rlim_cur = 65536;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const int compiled = Compile(doc);
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ::signal(SIGXFSZ, ignored);
    ASSERT_EQ(compiled, 0) << "the book file could not be written";

    // What the stations read now: the book on disk, and each text it names.
    CBook onDisk;
    ASSERT_TRUE(onDisk.OnOpenDocument(bookFile.c_str(), 0, 0)) << "the old book stays as it was";
    ASSERT_EQ(onDisk.m_nText, 1);
    EXPECT_EQ(onDisk.m_pTexte[0].m_Dateiname, "Hund.qby");
    EXPECT_EQ(FilesBelow(m_texts / "Projekt"), (std::vector<std::string>{"Tiere/0B/Hund.qby", "Tiere/8B/Hund.qby"}));

    ASSERT_EQ(Compile(doc), 1);
    EXPECT_EQ(FilesBelow(m_texts / "Projekt"), (std::vector<std::string>{"Tiere/0B/Wolf.qby", "Tiere/8B/Wolf.qby"}));
}

// A compile that fails at any of its files, or that the caller undoes (the project's save failed),
// leaves every text and book file as it was: the changed chapter's texts keep their old words, a
// renamed chapter's old texts stay, nothing stands under its new name, no temporary is left. Once
// the obstacle is gone the compile puts all of it in place and the renamed chapter's old texts go.
TEST_F(CompileTest, AFailedOrUndoneCompileLeavesTextsAndBooksAsTheyWere)
{
    UseLibrary(Library::Fake);
    const fs::path books = m_templates / "Projekt.book", level = m_texts / "Projekt/Tiere/8B";
    const fs::path questions = books / pellix::ToNativePath(CBook::QuestionsPath("Tiere.book"));
    const struct Case {
        const char* name;
        std::function<void()> block, unblock; // none: compiled, then undone
        bool writable = true;                 // the obstacle holds for an account that is not root
    } cases[] = {
        {"the book file read-only", [&] { fs::permissions(books / "Tiere.book", fs::perms(0444)); },
         [&] { fs::permissions(books / "Tiere.book", fs::perms(0644)); }, false},
        {"a folder where the questions file goes", [&] { fs::remove(questions), fs::create_directory(questions); },
         [&] { fs::remove(questions); }},
        {"a folder where a text goes", [&] { fs::remove(level / "Hund.qby"), fs::create_directory(level / "Hund.qby"); },
         [&] { fs::remove(level / "Hund.qby"); }},
        {"compiled, then undone", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.writable && ::geteuid() == 0)
            continue; // root writes a read-only file
        fs::remove_all(m_texts);
        fs::remove_all(m_templates);
        m_messages.Clear();
        CEditorDoc doc;
        FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze ruht."}}}});
        ASSERT_EQ(Compile(doc), 1);
        CBook& tiere = *doc.m_Books.GetHead();
        tiere.m_pTexte[0].m_Text = "Der Hund bellt. Das Reh ist scheu.";
        tiere.m_pTexte[1].m_Titel = "Kater";
        if (c.block)
            c.block();
        const auto texts = ContentsBelow(m_texts), bookFiles = ContentsBelow(m_templates);
        if (c.block) {
            EXPECT_EQ(Compile(doc), 0);
            EXPECT_EQ(m_messages.shown().size(), 1u) << "the failure is said";
        } else {
            CCompiledFiles placed;
            ASSERT_EQ(m_creator.CreateTexte(&doc, TextsFolder(doc), TemplatesFolder(doc), 0, &placed), 1);
            EXPECT_NE(ContentsBelow(m_texts), texts);
            EXPECT_EQ(placed.Undo(), 1);
        }
        EXPECT_EQ(ContentsBelow(m_texts), texts);
        EXPECT_EQ(ContentsBelow(m_templates), bookFiles);

        if (c.unblock)
            c.unblock();
        ASSERT_EQ(Compile(doc), 1);
        EXPECT_EQ(FilesBelow(m_texts / "Projekt"), (std::vector<std::string>{"Tiere/0B/Hund.qby", "Tiere/0B/Kater.qby",
                                                                               "Tiere/8B/Hund.qby", "Tiere/8B/Kater.qby"}));
        EXPECT_NE(Divisions(m_texts / "Projekt/Tiere/0B/Hund.qby").find("scheu"), std::string::npos);
        CBook onDisk;
        ASSERT_TRUE(onDisk.OnOpenDocument((books / "Tiere.book").c_str(), 0, 0));
        EXPECT_EQ(onDisk.m_pTexte[1].m_Dateiname, "Kater.qby");
    }
}

// A compile that fails at a later book tells of it only once what it put in place for the books
// before is back: while the box waits, the stations read no book's new texts or book file.
TEST_F(CompileTest, AFailureIsToldOnlyOnceWhatTheCompilePutInPlaceIsBack)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}, {"Pflanzen", {{"Rose", "Die Rose ist rot."}}}});
    ASSERT_EQ(Compile(doc), 1);
    doc.m_Books.GetHead()->m_pTexte[0].m_Text = "Der Hund bellt. Das Reh ist scheu.";
    doc.m_Books.GetTail()->m_pTexte[0].m_Text = "Die Rose ist rot. Das Reh ist scheu.";
    const fs::path blocked = m_texts / "Projekt/Pflanzen/8B/Rose.qby";
    fs::remove(blocked);
    fs::create_directory(blocked);
    const auto texts = ContentsBelow(m_texts), books = ContentsBelow(m_templates);

    struct Watching : pellix::ScriptedSink {
        std::function<void()> onShown;
        int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
        {
            onShown();
            return ScriptedSink::MessageBox(owner, text, caption, type);
        }
    } watching;
    std::map<std::string, std::string> textsShown, booksShown;
    watching.onShown = [&] { textsShown = ContentsBelow(m_texts), booksShown = ContentsBelow(m_templates); };
    pellix::ScopedMessageSink sink(&watching);
    EXPECT_EQ(Compile(doc), 0);
    ASSERT_EQ(watching.shown().size(), 1u);
    EXPECT_EQ(textsShown, texts);
    EXPECT_EQ(booksShown, books);
    EXPECT_EQ(ContentsBelow(m_texts), texts);
    EXPECT_EQ(ContentsBelow(m_templates), books);
}

// Two accounts compile one shared project, each with a store of its own. A word the compiling
// account's store does not hold keeps the division its compiled text has (the other account's
// correction), and the division compiled last where two books differ; the account's own
// corrections still come first.
TEST_F(CompileTest, ARecompileKeepsTheDivisionsItsCompiledTextsHold)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "über Ofen"}}}, {"Pflanzen", {{"Baum", "über Banane"}}}});
    ASSERT_EQ(Compile(doc), 1);
    const fs::path tiere = m_texts / "Projekt/Tiere/8B/Hund.qby", pflanzen = m_texts / "Projekt/Pflanzen/8B/Baum.qby";
    EXPECT_EQ(Divisions(tiere), Cp("üb|er Of|en").View());

    // The first account corrects two words and compiles the book it changed.
    m_creator.m_pUserSegmentMap->SetAt(Cp("über"), Cp("ü|ber"));
    m_creator.m_pUserSegmentMap->SetAt("banane", "ban|ane");
    CBook& tiereBook = *doc.m_Books.GetHead();
    CBook& pflanzenBook = *doc.m_Books.GetTail();
    pflanzenBook.m_bModified = 1;
    ASSERT_EQ(Compile(doc, 1), 1);
    EXPECT_EQ(Divisions(pflanzen), Cp("ü|ber Ban|ane").View());
    // Its texts were written after the other book's, whatever the clock's steps.
    for (const fs::path& older : {tiere, m_texts / "Projekt/Tiere/0B/Hund.qby"})
        fs::last_write_time(older, fs::last_write_time(pflanzen) - std::chrono::hours(1));

    // The second account, with a store of its own that holds "ofen", adds words to both books.
    UnLoadHyphoraAPI();
    CSegmentierungenStorage::Instance().RemoveAll();
    fs::create_directories(m_dir / "other");
    ::setenv("XDG_DATA_HOME", (m_dir / "other").c_str(), 1);
    CAbstractTextCreator other;
    other.LoadAPI();
    ASSERT_TRUE(other.m_pUserSegmentMap->IsEmpty());
    other.m_pUserSegmentMap->SetAt("ofen", "o|fen");
    doc.m_bSegmentierungenImported = 1;
    tiereBook.m_pTexte[0].m_Text += " laut";
    pflanzenBook.m_pTexte[0].m_Text += " Ast";
    tiereBook.m_bModified = 1;
    ASSERT_EQ(other.CreateTexte(&doc, TextsFolder(doc), TemplatesFolder(doc), 1), 1);
    EXPECT_EQ(Divisions(tiere), Cp("ü|ber O|fen la|ut").View());
    EXPECT_EQ(Divisions(pflanzen), Cp("ü|ber Ban|ane As|t").View());
}

// Another account makes a compiled text of the shared folder huge (a sparse file, which costs it
// no disk): a recompile that looks its words up there reads no more of it than the reader would.
TEST_F(CompileTest, ARecompileReadsNoCompiledTextLargerThanTheReaderTakes)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}, {"Pflanzen", {{"Baum", "Der Baum"}}}});
    ASSERT_EQ(Compile(doc), 1);
    fs::resize_file(m_texts / "Projekt/Pflanzen/8B/Baum.qby", std::uintmax_t{3} << 29);
    doc.m_Books.GetHead()->m_pTexte[0].m_Text += " Katze";
    rusage before{}, after{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &before), 0);
    Compile(doc);
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &after), 0);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "KiB more at the peak";
}

TEST_F(CompileTest, CompiledDivisionsComeBackIntoTheUserMap)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Wir backen"}}}});
    ASSERT_EQ(Compile(doc), 1);
    m_creator.m_pUserSegmentMap->RemoveAll();
    ASSERT_EQ(m_creator.LoadSegmentierungenFromTexts(&doc, TextsBase(), TemplatesBase()), 1);
    CString value;
    ASSERT_TRUE(m_creator.m_pUserSegmentMap->Lookup("backen", value));
    EXPECT_EQ(value, "ba|ck|en");
    EXPECT_EQ(m_creator.m_pUserSegmentMap->GetCount(), 2);

    CAbstractTextCreator unbound;
    EXPECT_EQ(unbound.LoadSegmentierungenFromTexts(&doc, TextsBase(), TemplatesBase()), 0);
}

TEST_F(CompileTest, CleanupRemovesWhatLeftTheProject)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Bello bellt"}, {"Katze", "Minka schnurrt"}}}});
    ASSERT_EQ(Compile(doc), 1);
    // A link inside the output goes as a link; what it names stays.
    WriteBytes(m_dir / "outside.txt", "keep");
    fs::create_symlink(m_dir / "outside.txt", m_texts / "Projekt/Tiere/8B/link.txt");
    fs::create_directory_symlink(m_dir, m_texts / "Projekt/Tiere/dirlink");

    doc.SetActiveBook(INT_PTR{0});
    doc.SetActiveKapitel(1);
    doc.DeleteActiveText();
    ASSERT_EQ(m_creator.BereinigeTexte(&doc, TextsBase(), TemplatesBase()), 1);
    EXPECT_EQ(FilesBelow(m_texts / "Projekt"),
              (std::vector<std::string>{"Tiere/0B/Hund.qby", "Tiere/8B/Hund.qby", "Tiere/8B/link.txt"}));
    CBook book;
    ASSERT_TRUE(book.OnOpenDocument((m_templates / "Projekt.book/Tiere.book").c_str(), 0, 0));
    EXPECT_EQ(book.m_nText, 1);

    const fs::path started = fs::current_path();
    doc.DeleteActiveBook();
    ASSERT_EQ(m_creator.BereinigeTexte(&doc, TextsBase(), TemplatesBase()), 1);
    EXPECT_FALSE(fs::exists(m_texts / "Projekt"));
    EXPECT_FALSE(fs::exists(m_templates / "Projekt.book"));
    EXPECT_EQ(ReadBytes(m_dir / "outside.txt"), "keep");
    EXPECT_TRUE(fs::exists(m_dir / "install"));
    // The working folder stays where the program was started: file dialogs never open in the
    // installation's folder after a cleanup.
    EXPECT_EQ(fs::current_path(), started);
}

// A cleanup after a chapter was deleted that cannot write the book file again (a full disk)
// leaves the chapter's texts: the book file on disk still names them, and the stations read it.
TEST_F(CompileTest, ACleanupThatCannotSaveTheBookFileKeepsTheTextsItNames)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Bello bellt"}, {"Katze", "Minka schnurrt"}}}});
    // The book file, with its long description, is the one a file-size limit stops.
    doc.m_Books.GetHead()->m_Beschreibung = CString(std::string(200000, 'x').c_str());
    ASSERT_EQ(Compile(doc), 1);
    ASSERT_LT(fs::file_size(m_texts / "Projekt/Tiere/0B/Katze.qby"), 65536u);
    const auto books = ContentsBelow(m_templates);

    doc.SetActiveBook(INT_PTR{0});
    doc.SetActiveKapitel(1);
    doc.DeleteActiveText();
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const auto ignored = ::signal(SIGXFSZ, SIG_IGN);
    rlimit full = unlimited;
    full.rlim_cur = 65536;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const int cleaned = m_creator.BereinigeTexte(&doc, TextsBase(), TemplatesBase());
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ::signal(SIGXFSZ, ignored);
    EXPECT_EQ(cleaned, 1);
    EXPECT_EQ(ContentsBelow(m_templates), books);
    EXPECT_EQ(FilesBelow(m_texts), (std::vector<std::string>{"Projekt/Tiere/0B/Hund.qby", "Projekt/Tiere/0B/Katze.qby",
                                                              "Projekt/Tiere/8B/Hund.qby", "Projekt/Tiere/8B/Katze.qby"}));
}

// Another account swapped the project's folder of book files for a link to a folder of this
// account's holding the same book file: a cleanup after a chapter was deleted reads, saves and
// removes nothing there, and nothing of the project's texts, whose books it cannot see.
TEST_F(CompileTest, CleanupTouchesNoBookFileThroughALinkInTheTemplatesFoldersPlace)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Bello bellt"}, {"Katze", "Minka schnurrt"}}}});
    ASSERT_EQ(Compile(doc), 1);
    fs::rename(m_templates / "Projekt.book", m_dir / "mine");
    fs::create_directory_symlink(m_dir / "mine", m_templates / "Projekt.book");
    const auto mine = ContentsBelow(m_dir / "mine"), texts = ContentsBelow(m_texts);

    doc.SetActiveBook(INT_PTR{0});
    doc.SetActiveKapitel(1);
    doc.DeleteActiveText();
    ASSERT_EQ(m_creator.BereinigeTexte(&doc, TextsBase(), TemplatesBase()), 1);
    EXPECT_EQ(ContentsBelow(m_dir / "mine"), mine);
    EXPECT_EQ(ContentsBelow(m_texts), texts);
}

TEST_F(CompileTest, TitlesNeverLeadOutOfTheProjectFolders)
{
    UseLibrary(Library::Fake);
    struct Case {
        const char* project;
        const char* book;
    };
    for (const Case c : {Case{"..", "Tiere"}, Case{".", "Tiere"}, Case{"", "Tiere"}, Case{"Projekt", ".."},
                         Case{"Projekt", "."}}) {
        SCOPED_TRACE(std::string(c.project) + " / " + c.book);
        m_messages.Clear();
        fs::remove_all(m_texts);
        fs::remove_all(m_templates);
        WriteBytes(m_texts / "de_DE" / "keep.qby", "other language");
        CEditorDoc doc;
        FillProject(doc, c.project, {{c.book, {{"Hund", "Bello bellt"}}}});
        EXPECT_EQ(m_creator.CreateTexte(&doc, TextsBase() + "/" + CAbstractTextCreator::MakeValidPathFromTitle(c.project),
                                        TemplatesBase() + "/" + c.project + ".book", 0),
                  0);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text.Left(38), "Verzeichnis kann nicht erstellt werden");
        EXPECT_EQ(FilesBelow(m_texts), std::vector<std::string>{"de_DE/keep.qby"});
        EXPECT_TRUE(FilesBelow(m_templates).empty());

        // Cleaning up such a project deletes nothing either.
        doc.DeleteActiveBook();
        m_creator.BereinigeTexte(&doc, TextsBase(), TemplatesBase());
        EXPECT_EQ(FilesBelow(m_texts), std::vector<std::string>{"de_DE/keep.qby"});
    }
}

TEST_F(CompileTest, CleanupIgnoresBookFilesThatPointElsewhere)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Bello bellt"}}}});
    ASSERT_EQ(Compile(doc), 1);
    // A book file whose folder fields lead out of the project.
    WriteBytes(m_texts / "Fremd" / "keep.qby", "other project");
    CBook foreign;
    foreign.m_Titel = "..";
    foreign.m_strExtra = "..\\Fremd";
    foreign.AllocateTexts(1);
    foreign.m_pTexte[0].AllocateSegmentProps(1);
    foreign.m_pTexte[0].listSeg[0].m_Subdir = "..\\..\\Fremd";
    foreign.m_pTexte[0].m_Dateiname = "keep.qby";
    ASSERT_TRUE(foreign.OnSaveDocument((m_templates / "Projekt.book/Fremd.book").c_str(), 0, 0));
    doc.DeleteActiveBook();
    m_creator.BereinigeTexte(&doc, TextsBase(), TemplatesBase());
    EXPECT_EQ(ReadBytes(m_texts / "Fremd" / "keep.qby"), "other project");
    EXPECT_FALSE(fs::exists(m_texts / "Projekt"));
}

// Another account that writes the shared texts folder put a link there (in the project's place,
// or as a folder of the project) leading to this account's folders, and a book file in the shared
// templates folder whose folder fields lead through it. A cleanup removes nothing where it leads.
TEST_F(CompileTest, CleanupRemovesNothingThroughALinkInTheTextsFolder)
{
    UseLibrary(Library::Fake);
    struct Case {
        const char* name;
        bool projectIsLink; // else a link inside the project's folder
        bool bookStays;     // the project keeps its own book, only the planted one goes
    };
    for (const Case c : {Case{"a link inside the project, a foreign book", false, true},
                         Case{"the project a link, its own book deleted", true, false},
                         Case{"the project a link, a removed chapter", true, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_texts);
        fs::remove_all(m_templates);
        fs::remove_all(m_dir / "mine");
        CEditorDoc doc;
        // A second book keeps the project when the first goes.
        FillProject(doc, "Projekt",
                    {{"Tiere", {{"Hund", "Bello bellt"}, {"Katze", "Minka schnurrt"}}}, {"Andere", {{"Maus", "Die Maus"}}}});
        ASSERT_EQ(Compile(doc), 1);
        // This account's own folder, laid out as the texts are.
        for (const char* file : {"Tiere/0B/Hund.qby", "Tiere/0B/Katze.qby", "Tiere/8B/Katze.qby", "Fremd/0B/Hund.qby"})
            WriteBytes(m_dir / "mine" / file, "mine");
        if (c.projectIsLink) {
            fs::rename(m_texts / "Projekt", m_texts / "Projekt.old");
            fs::create_directory_symlink(m_dir / "mine", m_texts / "Projekt");
        } else {
            fs::create_directory_symlink(m_dir / "mine", m_texts / "Projekt/elsewhere");
            CBook foreign;
            foreign.m_Titel = "Fremd";
            foreign.m_strExtra = "Projekt\\elsewhere";
            foreign.AllocateTexts(1);
            foreign.m_pTexte[0].AllocateSegmentProps(1);
            foreign.m_pTexte[0].listSeg[0].m_Subdir = "elsewhere\\Fremd\\0B";
            foreign.m_pTexte[0].m_Dateiname = "Hund.qby";
            ASSERT_TRUE(foreign.OnSaveDocument((m_templates / "Projekt.book/Fremd.book").c_str(), 0, 0));
        }
        doc.SetActiveBook(INT_PTR{0});
        if (!c.bookStays) {
            doc.DeleteActiveBook();
        } else if (c.projectIsLink) {
            doc.SetActiveKapitel(1);
            doc.DeleteActiveText();
        }
        ASSERT_EQ(m_creator.BereinigeTexte(&doc, TextsBase(), TemplatesBase()), 1);
        EXPECT_EQ(FilesBelow(m_dir / "mine"), (std::vector<std::string>{"Fremd/0B/Hund.qby", "Tiere/0B/Hund.qby",
                                                                         "Tiere/0B/Katze.qby", "Tiere/8B/Katze.qby"}));
    }
}

TEST_F(CompileTest, RealDictionaryCompileReadsBackThroughTheProject)
{
    if (!fs::exists(fs::path(CRAFTBAY_BIN) / "libhyphora.so"))
        GTEST_SKIP() << "the syllable library is not built";
    UseLibrary(Library::Real);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Ofen ist warm."}}}});
    ASSERT_EQ(Compile(doc), 1) << (ShownTexts().empty() ? "" : ShownTexts()[0].GetString());
    const fs::path file = m_dir / "Projekt.bsd";
    ASSERT_TRUE(doc.OnSaveDocument(file.c_str()));

    CEditorDoc read;
    ASSERT_TRUE(read.OnOpenDocument(file.c_str()));
    CBook book;
    ASSERT_TRUE(book.OnOpenDocument((m_templates / "Projekt.book/Tiere.book").c_str(), 0, 0));
    EXPECT_TRUE(book.m_ID == static_cast<const GUID&>(read.m_Books.GetHead()->m_ID));
    EXPECT_EQ(Divisions(m_texts / pellix::ToNativePath(book.GetSubPathToText(0, 80))), "Der O|fen ist warm");
    EXPECT_EQ(Divisions(m_texts / pellix::ToNativePath(book.GetSubPathToText(0, 100))), "Der Ofen ist warm");
}

} // namespace
