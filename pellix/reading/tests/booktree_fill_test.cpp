// The book tree in a window: filled from a temporary library (books written by the book's own
// writer, one damaged book among them, ranked folders), from a homework folder and from homework
// task frames; icons from a profile, the info box and tool tips, the reading-text path and the
// offered segmentations, clicks, and the icon update after a reading.
#include "boxtree/BoxtreeDoc.h"
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/TextFrage.h"
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/PellixApp.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/reading/BookTreeRules.h"
#include "pellix/reading/TreeBookCtrl.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/ui.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pellix::literals;
using namespace pellix::reading;
namespace homework = pellix::homework;

namespace {

// Overrides both path lookups so that every texts and templates path the tree builds points into
// the test's own folder; SetUp fills m_texts and m_templates before FillSegmentationNames runs.
class CBookTreeTestApp : public CPellixApp {
public:
    CFileName m_texts, m_templates;
    CFileName GetPathTexte(LANGUAGES_TYPE) override { return m_texts; }
    CFileName GetPathVorlagen(LANGUAGES_TYPE) override { return m_templates; }
};

// One chapter of a test book: its word count goes into each of its segments, each entry of levels
// becomes one segment of that difficulty, and questions is the number of blank questions it gets.
struct ChapterFixture {
    const char* title;
    int words;
    std::vector<int> levels;
    int questions;
};

// Builds the book in memory only; with m_CdDir "Buch" a chapter's text lies at
// <texts>/Buch/<subdir>/<title>.qby, the path GetTextFilePath is checked against. An empty chapter
// list gives a book with no chapters, which the fill leaves out.
CBook MakeBook(const char* title, const char* description, const std::vector<ChapterFixture>& chapters)
{
    CBook book;
    book.m_ID.CoCreateGuid();
    book.m_Titel = title;
    book.m_Beschreibung = description;
    book.m_CdDir = "Buch";
    book.AllocateTexts(static_cast<int>(chapters.size()));
    for (size_t i = 0; i < chapters.size(); ++i) {
        const ChapterFixture& fixture = chapters[i];
        CTextContents& chapter = book.m_pTexte[i];
        chapter.m_Titel = fixture.title;
        chapter.m_Beschreibung = "Beschreibung";
        chapter.m_IDText.CoCreateGuid();
        chapter.m_Dateiname = CString(fixture.title) + ".qby";
        // One segment per level, so a chapter with levels {80, 100} offers two segmentations and
        // one with {80} offers one.
        chapter.AllocateSegmentProps(static_cast<int>(fixture.levels.size()));
        for (size_t k = 0; k < fixture.levels.size(); ++k) {
            chapter.listSeg[k].m_Schwierigkeit = fixture.levels[k];
            chapter.listSeg[k].m_nWords = fixture.words;
            // Only level 100 goes to "0B"; every other level, here always 80, goes to "8B".
            chapter.listSeg[k].m_Subdir = fixture.levels[k] == 100 ? "0B" : "8B";
        }
        // A question map is made only for chapters that have questions. Each question is keyed by
        // its own new GUID, so the map holds exactly fixture.questions entries; that count shows
        // up as "Sinnentnehmende Fragen: 2" in the info box.
        if (fixture.questions > 0) {
            CTextFragenMap* map = book.NewFrage(static_cast<INT_PTR>(i));
            for (int q = 0; q < fixture.questions; ++q) {
                CTextFrage question;
                question.m_ID.CoCreateGuid();
                map->SetAt(question.m_ID.ConvertIDToString(), question);
            }
        }
    }
    return book;
}

// Raw bytes, with parent folders created first; used for the damaged book, the empty rank files
// and texts.ini.
void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Integer midpoint: a rect from 10 to 30 wide gives x 20.
CPoint CentreOf(const RECT& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A mouse event on the tree's viewport at a point of the tree's client area.
void Mouse(CWnd* over, QEvent::Type type, POINT client)
{
    QWidget* w = over->GetWidget();
    // A scroll area takes its mouse input on its viewport, so the event is sent there rather than
    // to the outer widget.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        w = area->viewport();
    // The point is given in the tree widget's coordinates and is mapped through global
    // coordinates, because the viewport's origin can sit inside the frame, away from the widget's
    // origin.
    const QPoint global = over->GetWidget()->mapToGlobal(QPoint(client.x, client.y));
    QMouseEvent e(type, w->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class BookTreeTest : public ::testing::Test {
protected:
    // Each test starts on an empty folder with its own registry hive, and message boxes go to
    // m_messages, so tests can count and read them. The tree draws read state from m_doc through
    // m_pDoc.
    void SetUp() override
    {
        m_dir = UniqueTestDir("booktree");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Texte");
        fs::create_directories(m_dir / "Vorlagen");
        const auto files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        // Settings written during the test land in the hive in m_dir, which TearDown deletes.
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CBookTreeTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_texts = CString((m_dir / "Texte").string().c_str());
        m_app->m_templates = CString((m_dir / "Vorlagen").string().c_str());
        m_app->FillSegmentationNames();
        m_doc = std::make_unique<CPellixDoc>();
        // The unique_ptr owns the document, so MFC's auto-delete is turned off.
        m_doc->m_bAutoDelete = FALSE;
        m_tree = std::make_unique<CTreeBookCtrl>();
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "Lesen", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 600), nullptr, 0));
        // The tree is a child of a visible popup window, so item rects and mouse events have real
        // geometry.
        ASSERT_TRUE(m_tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 400, 600), &m_wnd, 21133));
        m_tree->SetImageLists();
        m_tree->m_pDoc = m_doc.get();
    }
    // Windows are destroyed before the objects that back them, and the tree goes before the
    // document it points to. The store is reset to nullptr before the folder is removed.
    void TearDown() override
    {
        m_tree->DestroyWindow();
        m_wnd.DestroyWindow();
        m_tree.reset();
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        fs::remove_all(m_dir);
    }

    CString Templates() const { return m_app->m_templates; }
    void Save(CBook& book, const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(book.OnSaveDocument(path.string().c_str(), FALSE, TRUE));
    }

    // The library: three book files (the middle one damaged) and three folders ranked 3, 1 and
    // none, in the order the file search lists them.
    void MakeLibrary()
    {
        // Files are named A to D so that the file search meets them in that order. Each ".book"
        // folder is a directory holding the same inner book "Drinnen". A "<n>.rng" file inside a
        // folder gives its rank, and "Ohne" has none. texts.ini offers segmentations 80 and 100.
        const fs::path templates = m_dir / "Vorlagen";
        // Chapter 1 has 100 words at levels 80 and 100 and two questions. Chapter 2 has 40 words
        // at level 80 only, and no questions.
        m_first = MakeBook("Am Meer", "Kurze Texte", {{"Kapitel 1", 100, {80, 100}, 2}, {"Kapitel 2", 40, {80}, 0}});
        Save(m_first, templates / "A Erstes.book");
        // Not a book file; the fill reports it in exactly one message box and goes on.
        Write(templates / "B Kaputt.book", "kein Buch");
        m_last = MakeBook("Im Wald", "Lange Texte", {{"Pilze", 10, {80}, 0}});
        Save(m_last, templates / "C Letztes.book");
        m_empty = MakeBook("Leer", "", {});
        Save(m_empty, templates / "D Leer.book");
        CBook inner = MakeBook("Drinnen", "", {{"Eins", 5, {80}, 0}});
        for (const char* folder : {"Drei.book", "Eins.book", "Ohne.book"})
            Save(inner, templates / folder / "Innen.book");
        Write(templates / "Drei.book" / "3.rng", "");
        Write(templates / "Eins.book" / "1.rng", "");
        Write(m_dir / "Texte" / "texts.ini", "<Segmentations>80,100</Segmentations>\r\n");
    }

    // A null parent stands for TVI_ROOT.
    std::vector<HTREEITEM> Children(HTREEITEM parent) const
    {
        std::vector<HTREEITEM> out;
        for (HTREEITEM c = m_tree->GetChildItem(parent ? parent : TVI_ROOT); c; c = m_tree->GetNextSiblingItem(c))
            out.push_back(c);
        return out;
    }
    std::vector<std::string> Texts(HTREEITEM parent) const
    {
        std::vector<std::string> out;
        for (HTREEITEM c : Children(parent))
            out.emplace_back(m_tree->GetItemText(c).GetString());
        return out;
    }
    // Each child's icon id, to be compared against the k* kinds.
    std::vector<int> Kinds(HTREEITEM parent) const
    {
        std::vector<int> out;
        for (HTREEITEM c : Children(parent))
            out.push_back(m_tree->GetItemIconId(c));
        return out;
    }
    CPoint On(HTREEITEM item)
    {
        // Scrolls the item into view first, so GetItemRect finds a visible rect.
        m_tree->EnsureVisible(item);
        CRect r;
        EXPECT_TRUE(m_tree->GetItemRect(item, &r, TRUE));
        return CentreOf(r);
    }
    // Packs the item's centre into the LPARAM form that mouse messages carry.
    LPARAM At(HTREEITEM item) { return MAKELPARAM(On(item).x, On(item).y); }
    // Sets the last word read for a text in the document's map. The fill chooses chapter icons
    // from this value.
    void Read(const CGUID& text, DWORD lastWord) { m_doc->m_mapTextsRead.SetAt(text.ConvertIDToString(), lastWord); }

    // Declared first, so it is built before and destroyed after every other member; the tooltip
    // test advances it by hand.
    pellix::ui::VirtualClock m_clock;
    fs::path m_dir;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CBookTreeTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    CWnd m_wnd;
    std::unique_ptr<CTreeBookCtrl> m_tree;
    CBook m_first, m_last, m_empty;
};

// The same fill is run twice, with chapter 1 (100 words) read to word 49 and then to word 50. Word
// 49 still gives kChapterShort, and word 50 gives kChapterRead.
TEST_F(BookTreeTest, FillsBooksAndRankedFoldersPastADamagedBook)
{
    MakeLibrary();
    const CTextContents& ch1 = m_first.m_pTexte[0];
    const CTextContents& ch2 = m_first.m_pTexte[1];
    // The book counts as read, and chapter 2 is the last text of the last book, so the book shows
    // kBookLast and chapter 2 shows kChapterLast. Chapter 2 is only half read at 20 of 40 words.
    m_doc->m_mapBooksRead.SetAt(m_first.m_ID.ConvertIDToString(), 0);
    m_doc->m_guidLastBook = m_first.m_ID;
    m_doc->m_guidLastText = ch2.m_IDText;
    Read(ch2.m_IDText, 20);
    for (auto [lastWord, icon] : {std::pair<DWORD, int>{49, kChapterShort}, {50, kChapterRead}}) {
        SCOPED_TRACE(lastWord);
        Read(ch1.m_IDText, lastWord);
        m_messages.Clear();
        // The tree is cleared on each pass so that the second fill does not add to the first. The
        // messages are cleared too, so the single box counted is that pass's report of the damaged
        // book.
        ASSERT_TRUE(m_tree->ClearTree());
        m_tree->FillFromFolder(Templates(), TVI_ROOT, FALSE);

        // The damaged book says so itself and the fill goes on; a book without chapters is not
        // listed; folders go 1, 3, then the one without a rank file.
        ASSERT_EQ(m_messages.shown().size(), 1u);
        // Folder nodes show the folder name without ".book" and are listed by rank, 1 before 3,
        // with the unranked one last.
        EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"Am Meer", "Im Wald", "Eins", "Drei", "Ohne"}));
        EXPECT_EQ(Kinds(nullptr), (std::vector<int>{kBookLast, kBookNew, kFolder, kFolder, kFolder}));
        const std::vector<HTREEITEM> top = Children(nullptr);
        // A ranked folder's item data is its rank.
        EXPECT_EQ(m_tree->GetItemData(top[2]), 1u);
        EXPECT_EQ(m_tree->GetItemData(top[3]), 3u);
        EXPECT_EQ(Texts(top[2]), std::vector<std::string>{"Drinnen"});
        EXPECT_EQ(Kinds(top[0]), (std::vector<int>{icon, kChapterLast}));
        // "Im Wald" has no read entries, so both the book and its chapter show as new.
        EXPECT_EQ(Kinds(top[1]), std::vector<int>{kChapterNew});

        // The last text read is the one to select, not the first chapter.
        const HTREEITEM second = Children(top[0])[1];
        EXPECT_EQ(m_tree->m_hSelectItem, second);
        EXPECT_EQ(m_tree->GetItemData(second), 1u);
        EXPECT_EQ(m_tree->GetBookPath(top[0]), CFileName(Templates()) ^ "A Erstes.book");
        // A folder node has no book path of its own.
        EXPECT_EQ(m_tree->GetBookPath(top[2]), "");
    }
}

TEST_F(BookTreeTest, HomeworkFolderGathersItsBooksUnderTheHomeworkNode)
{
    MakeLibrary();
    // With the homework flag set, the same library is placed under a single "Hausaufgabe" node,
    // remembered in m_hHomeworkItem.
    m_tree->FillFromFolder(Templates(), TVI_ROOT, TRUE);
    EXPECT_EQ(Texts(nullptr), std::vector<std::string>{"Hausaufgabe"});
    EXPECT_EQ(Kinds(nullptr), std::vector<int>{kHomework});
    EXPECT_EQ(m_tree->m_hHomeworkItem, Children(nullptr)[0]);
    EXPECT_EQ(Texts(m_tree->m_hHomeworkItem), (std::vector<std::string>{"Am Meer", "Im Wald", "Eins", "Drei", "Ohne"}));
    EXPECT_TRUE(m_tree->IsHomeworkBook(Children(m_tree->m_hHomeworkItem)[0]));

    // A homework folder without books says that it has no texts, and that node is selected.
    ASSERT_TRUE(m_tree->ClearTree());
    fs::create_directories(m_dir / "leer");
    // A homework folder with no books gets a placeholder child, and SelectInitialItem selects that
    // placeholder.
    m_tree->FillFromFolder(CString((m_dir / "leer").string().c_str()), TVI_ROOT, TRUE);
    EXPECT_EQ(Texts(nullptr), std::vector<std::string>{"Hausaufgabe"});
    EXPECT_EQ(Texts(m_tree->m_hHomeworkItem), std::vector<std::string>{"<keine Lesetexte enthalten>"});
    EXPECT_EQ(Kinds(m_tree->m_hHomeworkItem), std::vector<int>{kNoTexts});
    EXPECT_TRUE(m_tree->SelectInitialItem());
    EXPECT_EQ(m_tree->GetSelectedItem(), Children(m_tree->m_hHomeworkItem)[0]);
}

TEST_F(BookTreeTest, HomeworkTaskTakesTheBookListOfItsLanguage)
{
    // A ".hal" with one reading task whose books are kept per language: the Swiss list is the
    // task's, the plain one is for a task without "Sprache".
    CBook swiss = MakeBook("Berge", "Hoch", {{"Alp", 30, {80}, 1}});
    CBook plain = MakeBook("Flachland", "", {{"Feld", 30, {80}, 0}});
    // Nests a book the way a homework keeps it: the book frame and an empty chapter-texts frame
    // inside a complete-book frame, inside a list. The info box below still reads the question
    // count from the book frame.
    auto listOf = [](CBook& book) {
        CBoxtreeFrame bookFrame, texts, complete, list;
        book.SetToFrame(bookFrame);
        complete.AddData(bookFrame, homework::kKeyBook);
        complete.AddData(texts, homework::kKeyChapterTexts);
        list.AddData(complete, homework::kKeyBookComplete);
        return list;
    };
    const CString halPath((m_dir / "Anna.hal").string().c_str());
    {
        CBoxtreeDoc file;
        CBoxtreeFrame task, language;
        // The task holds three things: "Sprache" set to "de_CH", a "de_CH" frame with its own
        // texts list (Berge), and a top-level texts list (Flachland).
        language.AddData(listOf(swiss), homework::kKeyTexts);
        task.AddData(CString("de_CH"), homework::kKeyLanguage);
        task.AddData(language, "de_CH");
        task.AddData(listOf(plain), homework::kKeyTexts);
        file.m_RootFrame.AddData(task, "Lesen 1");
        ASSERT_TRUE(file.OnSaveDocument(halPath, TRUE, FALSE));
    }
    CBoxtreeDoc file;
    ASSERT_TRUE(file.OnOpenDocument(halPath, TRUE));
    CBoxtreeFrame* task = homework::GetTask(file.m_RootFrame, "Lesen 1");
    ASSERT_NE(task, nullptr);

    // The tree keeps pointers to the task frame and the homework root, so file must stay alive
    // while the tree is in use.
    m_tree->FillFromHomework(task, TVI_ROOT, TRUE, &file.m_RootFrame);
    EXPECT_EQ(m_tree->m_pTaskFrame, task);
    EXPECT_EQ(m_tree->m_pHomeworkRoot, &file.m_RootFrame);
    EXPECT_EQ(Texts(nullptr), std::vector<std::string>{"Hausaufgabe"});
    ASSERT_EQ(Texts(m_tree->m_hHomeworkItem), std::vector<std::string>{"Berge"});
    const HTREEITEM book = Children(m_tree->m_hHomeworkItem)[0];
    // The book node resolves to the complete-book frame inside the language frame's list, not to
    // the plain list.
    EXPECT_EQ(m_tree->GetBookFrame(book), static_cast<CBoxtreeFrame*>(task->GetAtEx("de_CH.Lesetexte.BuchKomplett")));
    CBook loaded;
    ASSERT_TRUE(m_tree->LoadBook(book, loaded, FALSE, TRUE));
    EXPECT_EQ(loaded.m_Titel, "Berge");

    // The chapter's info comes from the homework's own book, questions included.
    m_tree->Expand(book, TVE_EXPAND);
    // Nothing has been read in this test, so the box says "noch nicht gelesen".
    m_tree->SendMessage(WM_RBUTTONDOWN, 0, At(Children(book)[0]));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, "Buchtitel: Berge\r\nKapitel: Alp\r\n\r\nBeschreibung\r\n\r\n"
                                          "Der Text wurde noch nicht gelesen\r\nSinnentnehmende Fragen: 1");

    // Without "Sprache" the plain list counts.
    ASSERT_TRUE(m_tree->ClearTree());
    // Once the language key is removed, the fill falls back to the task's top-level list.
    task->RemoveAt(homework::kKeyLanguage);
    m_tree->FillFromHomework(task, TVI_ROOT, TRUE, &file.m_RootFrame);
    EXPECT_EQ(Texts(m_tree->m_hHomeworkItem), std::vector<std::string>{"Flachland"});

    // An empty list: the homework node says there is nothing, with a tip.
    ASSERT_TRUE(m_tree->ClearTree());
    CBoxtreeFrame emptyTask, emptyList;
    emptyTask.AddData(emptyList, homework::kKeyTexts);
    // A task whose only list is empty gets the placeholder child. The placeholder is chosen for
    // selection and given a tip in m_mapToolTips.
    m_tree->FillFromHomework(&emptyTask, TVI_ROOT, TRUE, &file.m_RootFrame);
    EXPECT_EQ(Texts(nullptr), std::vector<std::string>{"Hausaufgabe"});
    EXPECT_EQ(Texts(m_tree->m_hHomeworkItem), std::vector<std::string>{"<keine Lesetexte enthalten>"});
    EXPECT_EQ(m_tree->m_hSelectItem, Children(m_tree->m_hHomeworkItem)[0]);
    CString tip;
    EXPECT_TRUE(m_tree->m_mapToolTips.Lookup(m_tree->m_hSelectItem, tip));
    EXPECT_EQ(tip, "Diese Hausaufgabe enthält keine Lesetexte.\nBitte wählen Sie unter den unten aufgeführten Texten."_cp1252);
}

TEST_F(BookTreeTest, InfoBoxTipsAndTextPath)
{
    MakeLibrary();
    // Word 49 of 100 is reported as 50.0% read in the info box below, although the fill test still
    // counts it as short.
    Read(m_first.m_pTexte[0].m_IDText, 49);
    m_tree->FillFromFolder(Templates(), TVI_ROOT, FALSE);
    const HTREEITEM book = Children(nullptr)[0];
    const HTREEITEM first = Children(book)[0], second = Children(book)[1];
    m_tree->Expand(book, TVE_EXPAND);

    // Right click on a chapter: its info; on a book: the book's.
    m_messages.Clear();
    m_tree->SendMessage(WM_RBUTTONDOWN, 0, At(first));
    EXPECT_EQ(m_tree->GetSelectedItem(), first);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].caption, "Info über Lesetext"_cp1252);
    EXPECT_EQ(m_messages.shown()[0].text, "Buchtitel: Am Meer\r\nKapitel: Kapitel 1\r\n\r\nBeschreibung\r\n\r\n"
                                          "Der Text wurde zu 50.0% gelesen\r\nSinnentnehmende Fragen: 2");
    m_tree->SendMessage(WM_RBUTTONDOWN, 0, At(book));
    ASSERT_EQ(m_messages.shown().size(), 2u);
    EXPECT_EQ(m_messages.shown()[1].text, "Buchtitel: Am Meer\r\nKurze Texte");

    // A book file gone since the fill: no info, the navigation tree is asked to look again.
    fs::rename(m_dir / "Vorlagen" / "A Erstes.book", m_dir / "weg.book");
    // With m_nMode set to 2, a book file missing since the fill gives the wrong-homework-disk
    // message in place of the info box.
    m_tree->m_nMode = 2;
    m_tree->SendMessage(WM_RBUTTONDOWN, 0, At(second));
    ASSERT_EQ(m_messages.shown().size(), 3u);
    EXPECT_EQ(m_messages.shown()[2].text, "Dies ist die falsche Hausaufgabendiskette.");
    // The file is moved back so that the text-path lookups below find the book.
    fs::rename(m_dir / "weg.book", m_dir / "Vorlagen" / "A Erstes.book");

    // Tips: the chapter's word count once the mouse rested on it, also after a single move onto
    // the node.
    Mouse(m_tree.get(), QEvent::MouseMove, On(first));
    m_clock.Advance(100);
    ASSERT_NE(m_tree->m_pToolTip, nullptr);
    EXPECT_EQ(m_tree->m_pToolTip->GetShownText(), "100 Wörter"_cp1252);
    Mouse(m_tree.get(), QEvent::MouseMove, On(first) + CPoint(2, 0));
    EXPECT_EQ(m_tree->m_pToolTip->GetShownText(), "100 Wörter"_cp1252) << "a move on the same node keeps it";
    Mouse(m_tree.get(), QEvent::MouseMove, On(book));
    // The delay is exactly 100 ms: at 99 no tip shows, and one more ms shows the book's tip. That
    // tip is the description plus a line saying that some chapters have questions.
    m_clock.Advance(99);
    ASSERT_NE(m_tree->m_pToolTip, nullptr);
    EXPECT_FALSE(m_tree->m_pToolTip->IsTipShown());
    m_clock.Advance(1);
    EXPECT_EQ(m_tree->m_pToolTip->GetShownText(), "Kurze Texte\nEinige Kapitel enthalten sinnentnehmende Fragen");

    // The reading text of a difficulty: 81 is looked up as 80.
    m_tree->SelectItem(first);
    m_messages.Clear();
    const CFileName texts(m_app->m_texts);
    EXPECT_EQ(m_tree->GetTextFilePath(81), texts ^ "Buch" ^ "8B" ^ "Kapitel 1.qby");
    EXPECT_EQ(m_tree->GetTextFilePath(100), texts ^ "Buch" ^ "0B" ^ "Kapitel 1.qby");
    EXPECT_TRUE(m_messages.shown().empty());
    // A level the chapter lacks: none, and the box names what it offers.
    EXPECT_EQ(m_tree->GetTextFilePath(30), "");
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].caption, "Hinweis");
    EXPECT_EQ(m_messages.shown()[0].text, pellix::LoadText(61229) + "\r\nSilbenweise\r\nWörter ohne Limit\r\n"_cp1252);
    EXPECT_EQ(m_tree->GetOfferedSegmentations(second), "Silbenweise\r\n");
}

TEST_F(BookTreeTest, ClicksOpenBooksAndSelect)
{
    MakeLibrary();
    m_tree->FillFromFolder(Templates(), TVI_ROOT, FALSE);
    const HTREEITEM book = Children(nullptr)[0];
    const HTREEITEM folder = Children(nullptr)[2];
    // The open state is read before each click. A left click must both select the book or folder
    // and flip whether it is expanded.
    for (HTREEITEM node : {book, folder}) {
        const BOOL open = (m_tree->GetItemState(node, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        m_tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(node));
        EXPECT_EQ(m_tree->GetSelectedItem(), node);
        EXPECT_NE((m_tree->GetItemState(node, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, open);
    }
    // A chapter is selected, never opened; outside a reading view a double click starts nothing.
    const HTREEITEM chapter = Children(book)[0];
    m_tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(chapter));
    EXPECT_EQ(m_tree->GetSelectedItem(), chapter);
    // m_messages was not cleared after the fill, so a count of one means the double click added no
    // box.
    m_tree->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(chapter));
    EXPECT_TRUE(m_messages.shown().size() == 1u); // only the damaged book's report
}

TEST_F(BookTreeTest, AfterAReadingOnlyThePreviousMarksGo)
{
    MakeLibrary();
    const CTextContents& ch1 = m_first.m_pTexte[0];
    const CTextContents& ch2 = m_first.m_pTexte[1];
    m_doc->m_mapBooksRead.SetAt(m_first.m_ID.ConvertIDToString(), 0);
    m_doc->m_guidLastBook = m_first.m_ID;
    m_doc->m_guidLastText = ch2.m_IDText;
    // Before the new reading, chapter 1 is short at 10 of 100 words, and chapter 2 is the last
    // text and short at 5 of 40.
    Read(ch1.m_IDText, 10);
    Read(ch2.m_IDText, 5);
    m_tree->FillFromFolder(Templates(), TVI_ROOT, FALSE);
    const std::vector<HTREEITEM> top = Children(nullptr);
    ASSERT_EQ(Kinds(top[0]), (std::vector<int>{kChapterShort, kChapterLastShort}));

    // "Pilze" of the other book was just read.
    m_tree->SelectItem(Children(top[1])[0]);
    // Am Meer loses its last mark and becomes read, and Im Wald becomes the last book. Chapter 2
    // keeps its short mark but is no longer last, and "Pilze" becomes kChapterLast.
    m_tree->MarkLastRead(TVI_ROOT);
    EXPECT_EQ(Kinds(nullptr), (std::vector<int>{kBookRead, kBookLast, kFolder, kFolder, kFolder}));
    EXPECT_EQ(Kinds(top[0]), (std::vector<int>{kChapterShort, kChapterShort}));
    EXPECT_EQ(Kinds(top[1]), std::vector<int>{kChapterLast});
    // The chapters in the folders were never read and keep their icon.
    EXPECT_EQ(Kinds(Children(top[2])[0]), std::vector<int>{kChapterNew});
}

} // namespace
