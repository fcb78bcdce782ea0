// The own-book and recycle-bin panes in the main window's layout, switched by the real navigation
// tree, offscreen: a book is made, renamed, filled through the text editor (the syllable library
// divides its words), its chapters moved and deleted, the book deleted and restored, and the tree
// follows every step. Failures are injected through read-only project files and a folder that
// blocks a move.
#include "core/classes/app/WinAppEx.h"
#include "core/tests/Screenshot.h"
#include "core/tests/TestDir.h"
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/EditorIds.h"
#include "craftbay/SegmentierungenStorage.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/PellixApp.h"
#include "pellix/app/Splitter.h"
#include "pellix/books/BookRules.h"
#include "pellix/app/Messages.h"
#include "pellix/books/BookView.h"
#include "pellix/books/TexteEditView.h"
#include "pellix/books/TrashFormView.h"
#include "pellix/books/TrashRules.h"
#include "pellix/dialogs/RenameObjectDialog.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;
namespace I = craftbay::ids;
using namespace pellix::tree;

namespace {

// The program's application with its folders in the scratch folder.
class CBooksTestApp : public CPellixApp {
public:
    CFileName m_base, m_templates, m_texts;
    CFileName GetBaseDir() override { return m_base; }
    CFileName GetPathVorlagen(LANGUAGES_TYPE) override { return m_templates; }
    CFileName GetPathTexte(LANGUAGES_TYPE) override { return m_texts; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

class CStandInPane : public CView {
    DECLARE_DYNCREATE(CStandInPane)
protected:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CStandInPane, CView)

// The real tree, without the homework search over the machine's drives.
class CBooksTree : public CLeftView {
    DECLARE_DYNCREATE(CBooksTree)
protected:
    BOOL RefreshSearchFolders() override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CBooksTree, CLeftView)

class CBooksLayout : public CFrameWnd {
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        if (!outer.CreateStatic(this, 1, 2)
            || !inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0))
            || !inner.CreateView(0, 0, RUNTIME_CLASS(CBooksTree), CSize(220, 300), ctx)
            || !inner.CreateView(1, 0, RUNTIME_CLASS(CStandInPane), CSize(220, 40), ctx)
            || !outer.CreateView(0, 1, RUNTIME_CLASS(CStandInPane), CSize(10, 10), ctx))
            return FALSE;
        outer.SetColumnInfo(0, 220, 100);
        outer.RecalcLayout();
        inner.RecalcLayout();
        return TRUE;
    }
    CSplitter outer, inner;
};

void PressKey(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A click on a list row, as the mouse gives it.
void ClickRow(CListCtrl& list, int row)
{
    auto* w = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->topLevelItem(row), nullptr);
    const QPoint at = w->visualItemRect(w->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &e);
    }
}

// Runs fn once the modal loop that starts next is running.
void WhenShown(std::function<void()> fn)
{
    QTimer::singleShot(0, std::move(fn));
}

CDialog* ModalDialog()
{
    return dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

} // namespace

class BooksPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("books-panes");
        fs::remove_all(m_dir);
        for (const char* sub : {"base", "config", "data", "Vorlagen", "Texte", "Wortlisten"})
            fs::create_directories(m_dir / sub);
        m_savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        pellix::registry::SetDefaultStore(
            std::make_unique<pellix::registry::RegistryStore>(pellix::registry::HiveFiles::InFolder(m_dir.string(), 1)));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CBooksTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_base = Path("base");
        m_app->m_templates = Path("Vorlagen");
        m_app->m_texts = Path("Texte");
        m_app->m_PathConfigFiles = Path("config");
        m_app->m_PathWortlisten = Path("Wortlisten");
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();
        m_doc->m_bAutoDelete = FALSE;
        // A delete stores the recycle bin in the profile before the book or chapter goes.
        m_doc->SetPathName(Path("data/LastData.pdt"));
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->DestroyWindow();
        m_app->m_pLeftView = nullptr;
        m_clock.Settle();
        UnLoadHyphoraAPI();
        CSegmentierungenStorage::Instance().RemoveAll();
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        ::setenv("XDG_DATA_HOME", m_savedData.c_str(), 1);
        fs::remove_all(m_dir);
    }

    CString Path(const char* rel) const { return CString((m_dir / rel).string().c_str()); }
    CString ProjectPath() const { return Path("Vorlagen/Eigene Lesetexte.bsd"); }

    // A project of these books, each with chapters of heading and text; compiled when asked.
    void SaveProject(std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> books,
                     bool compile = false)
    {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        project.OnNewDocument();
        for (const auto& [title, chapters] : books) {
            project.SetActiveBook(project.AddBook(title, ""));
            for (const auto& [heading, text] : chapters)
                project.AddText(heading, text, "", -1);
        }
        project.SetTitle("Eigene Lesetexte");
        if (compile) {
            CAbstractTextCreator creator;
            ASSERT_EQ(creator.LoadAPI(), 1) << "the syllable library is built beside the tests";
            for (POSITION p = project.m_Books.GetHeadPosition(); p;)
                project.m_Books.GetNext(p)->m_bModified = 1;
            ASSERT_EQ(creator.CreateTexte(&project, Path("Texte/Eigene Lesetexte"), Path("Vorlagen/Eigene Lesetexte.book"), 0), 1);
            project.m_bCompiledOnce = 1;
        }
        ASSERT_TRUE(project.OnSaveDocument(ProjectPath()));
    }
    // "Tiere(Hund,Katze) Meer()".
    std::string Project()
    {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        if (!project.OnOpenDocument(ProjectPath()))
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
    void Open()
    {
        m_frame = new CBooksLayout;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = m_doc.get();
        ASSERT_TRUE(m_frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 650), nullptr, nullptr, 0, &ctx));
        m_tree = dynamic_cast<CLeftView*>(m_frame->inner.GetPane(0, 0));
        ASSERT_NE(m_tree, nullptr);
        m_app->m_pLeftView = m_tree;
        m_frame->InitialUpdateFrame(m_doc.get(), TRUE);
        m_frame->ShowWindow(SW_SHOW);
        m_clock.Settle();
    }
    CTreeCtrl& Tree() { return m_tree->GetTreeCtrl(); }
    HTREEITEM Slot(TreeSlot slot) { return static_cast<HTREEITEM>(m_doc->m_hTreeItems[slot]); }
    HTREEITEM ProjectNode()
    {
        for (HTREEITEM n = Tree().GetChildItem(Slot(kSlotOwnMaterialRoot)); n; n = Tree().GetNextSiblingItem(n))
            if (m_tree->GetItemIconId(n) == kOwnTextsProject)
                return n;
        return nullptr;
    }
    // The project node's books as "title:index".
    std::vector<std::string> BookNodes()
    {
        std::vector<std::string> out;
        for (HTREEITEM n = Tree().GetChildItem(ProjectNode()); n; n = Tree().GetNextSiblingItem(n))
            out.push_back(std::string(Tree().GetItemText(n).View()) + ":" + std::to_string(m_tree->GetBookIndex(n)));
        return out;
    }
    bool ProjectShowsChildren()
    {
        TVITEM item{};
        item.mask = TVIF_CHILDREN;
        item.hItem = ProjectNode();
        return Tree().GetItem(&item) && item.cChildren != 0;
    }
    void Select(HTREEITEM node)
    {
        ASSERT_TRUE(Tree().SelectItem(node));
        m_clock.Settle();
    }
    template <class T>
    T* Pane()
    {
        return dynamic_cast<T*>(m_frame->outer.GetPane(0, 1));
    }
    static void SelectRow(CListCtrl& list, int row)
    {
        for (int r = 0; r < list.GetItemCount(); ++r)
            list.SetItemState(r, r == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetSelectionMark(row);
    }
    // The Delete key on the bin's list, as the list tells its pane.
    static void PressDeleteInList(CTrashFormView& bin)
    {
        NMLVKEYDOWN key{};
        key.hdr.code = LVN_KEYDOWN;
        key.hdr.idFrom = CTrashFormView::kList;
        key.hdr.hwndFrom = bin.m_List.GetSafeHwnd();
        key.wVKey = VK_DELETE;
        bin.SendMessage(WM_NOTIFY, CTrashFormView::kList, reinterpret_cast<LPARAM>(&key));
    }
    static std::vector<std::string> Rows(CListCtrl& list, int column = 0)
    {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetItemCount(); ++r)
            out.push_back(std::string(list.GetItemText(r, column).View()));
        return out;
    }
    std::vector<CString> Shown()
    {
        std::vector<CString> out;
        for (const auto& s : m_messages.shown())
            out.push_back(s.text);
        return out;
    }
    // Types a chapter into the text editor that opens next and presses OK; notes whether its
    // re-segment button showed.
    void WriteChapterWhenShown(const char* heading, const char* text, bool& resegmentShown)
    {
        WhenShown([heading, text, &resegmentShown] {
            CDialog* editor = ModalDialog();
            ASSERT_NE(editor, nullptr);
            resegmentShown = editor->GetDlgItem(I::kResegmentButton)->IsWindowVisible();
            editor->SetDlgItemText(I::kHeading, heading);
            editor->SetDlgItemText(I::kText, pellix::FromUtf8(text));
            editor->SendMessage(WM_COMMAND, IDOK, 0);
        });
    }

    fs::path m_dir;
    std::string m_savedData;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CBooksTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    pellix::ui::VirtualClock m_clock;
    CBooksLayout* m_frame = nullptr;
    CLeftView* m_tree = nullptr;
};

TEST_F(BooksPanesTest, ABookIsMadeRenamedFilledMovedDeletedAndRestored)
{
    SaveProject({});
    Open();
    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);

    // A new book through the editor's dialog: the tree gains its node and shows its pane.
    WhenShown([] {
        CDialog* dialog = ModalDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->SetDlgItemText(I::kBookTitle, "Tiere");
        dialog->SetDlgItemText(I::kBookDescription, "Vom Bauernhof");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    books->SendMessage(WM_COMMAND, MAKEWPARAM(CTexteEditView::kNewBook, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Tiere()");
    EXPECT_EQ(BookNodes(), std::vector<std::string>{"Tiere:0"});
    EXPECT_NE(Pane<CBookView>(), nullptr);

    // Renamed in place in the book list; the question is answered yes.
    Select(ProjectNode());
    books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    ASSERT_EQ(Rows(books->m_BookList), std::vector<std::string>{"Tiere"});
    SelectRow(books->m_BookList, 0);
    CEdit* edit = books->m_BookList.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("  Haustiere ");
    PressKey(edit->GetWidget(), Qt::Key_Return);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Haustiere()");
    EXPECT_EQ(BookNodes(), std::vector<std::string>{"Haustiere:0"});
    EXPECT_EQ(Rows(books->m_BookList), std::vector<std::string>{"Haustiere"});
    SaveScreenshot(*m_frame, "books_own_texts");

    // Two chapters through the text editor; the syllable library divides their words.
    Select(Tree().GetChildItem(ProjectNode()));
    auto* book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->m_strTitel, CString("Haustiere"));
    bool resegment = true;
    WriteChapterWhenShown("Hund", "Der Hund bellt im Garten.", resegment);
    book->SendMessage(WM_COMMAND, MAKEWPARAM(CBookView::kAddChapter, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_FALSE(resegment) << "a new chapter has nothing to divide again";
    WriteChapterWhenShown("Katze", "Die Katze schläft unter dem Tisch.", resegment);
    book->AddChapter();
    m_clock.Settle();
    EXPECT_EQ(Project(), "Haustiere(Hund,Katze)");
    EXPECT_EQ(Rows(book->m_TextList), (std::vector<std::string>{"Hund", "Katze"}));
    const CString bookFile = Path("Vorlagen/Eigene Lesetexte.book/Haustiere.book");
    CBook compiled;
    ASSERT_TRUE(compiled.OnOpenDocument(bookFile, FALSE, FALSE));
    ASSERT_EQ(compiled.m_nText, 2);
    const int syllables = compiled.GetSegmentierung(1, 80);
    ASSERT_GE(syllables, 0);
    const CSegmentProp& level = compiled.m_pTexte[1].listSeg[syllables];
    EXPECT_GT(level.m_nSegmente, level.m_nWords) << "Katze, schläft and unter have two syllables each";
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Eigene Lesetexte/Haustiere/8B/Katze.qby"));
    SaveScreenshot(*m_frame, "books_book");

    // An existing chapter opens with its re-segment button; Cancel changes nothing.
    WhenShown([&resegment] {
        CDialog* editor = ModalDialog();
        ASSERT_NE(editor, nullptr);
        resegment = editor->GetDlgItem(I::kResegmentButton)->IsWindowVisible();
        editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(book->m_TextList.EditText(0), IDCANCEL);
    EXPECT_TRUE(resegment);

    // Moving: nothing at either end; "ab" on the first moves it in the project and the book file.
    const std::string bytes = ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd");
    SelectRow(book->m_TextList, 1);
    book->UpdateButtons();
    EXPECT_FALSE(book->m_btnDown.IsWindowEnabled());
    EXPECT_TRUE(book->m_btnUp.IsWindowEnabled());
    book->MoveChapter(FALSE);
    SelectRow(book->m_TextList, 0);
    book->MoveChapter(TRUE);
    EXPECT_EQ(ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd"), bytes);
    book->SendMessage(WM_COMMAND, MAKEWPARAM(CBookView::kDown, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Haustiere(Katze,Hund)");
    ASSERT_TRUE(compiled.OnOpenDocument(bookFile, FALSE, FALSE));
    EXPECT_EQ(compiled.m_pTexte[0].m_Titel, CString("Katze"));
    EXPECT_EQ(Rows(book->m_TextList), (std::vector<std::string>{"Katze", "Hund"}));
    EXPECT_EQ(book->m_TextList.GetSelectionMark(), 1) << "the moved chapter stays selected";

    // Deleting a chapter: into the bin, its compiled text gone.
    SelectRow(book->m_TextList, 0);
    m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
    book->DeleteChapter();
    m_clock.Settle();
    EXPECT_EQ(Project(), "Haustiere(Hund)");
    EXPECT_FALSE(fs::exists(m_dir / "Texte/Eigene Lesetexte/Haustiere/8B/Katze.qby"));
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
    // The bin keeps what the deleted text divided, for a restore by any account.
    const auto keptDivisions = [this](POSITION entry) {
        return ReadBytes(pellix::ToNativePath(pellix::books::BinFolderOf(m_doc->GetPathName()) + "/"
                                              + pellix::books::KeptDivisionsName(m_doc->m_TrashList.GetAt(entry))));
    };
    EXPECT_NE(keptDivisions(m_doc->m_TrashList.GetHeadPosition()).find("katze\t"), std::string::npos);
    {
        // The bin was stored with the chapter before the project let it go.
        CPellixDoc stored;
        stored.m_bAutoDelete = FALSE;
        ASSERT_TRUE(stored.OnOpenDocument(Path("data/LastData.pdt")));
        EXPECT_EQ(stored.m_TrashList.GetEntryCount(), 1);
    }

    // Deleting the last book: the project node has no children left.
    Select(ProjectNode());
    books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    SelectRow(books->m_BookList, 0);
    m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
    books->DeleteBook();
    m_clock.Settle();
    EXPECT_EQ(Project(), "");
    EXPECT_TRUE(BookNodes().empty());
    EXPECT_FALSE(ProjectShowsChildren());
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 2);
    EXPECT_NE(keptDivisions(m_doc->m_TrashList.GetLastEntryPosition()).find("\nhund\thund\n"), std::string::npos);
    EXPECT_EQ(m_tree->GetItemIconId(Slot(kSlotTrash)), kTrashFull);

    // The bin gives the book back, then the chapter into it; the tree shows the book again.
    Select(Slot(kSlotTrash));
    auto* bin = Pane<CTrashFormView>();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(Rows(bin->m_List), (std::vector<std::string>{"Katze", "Haustiere"}));
    EXPECT_EQ(Rows(bin->m_List, 2), (std::vector<std::string>{"Kapitelvorlage", "Buchvorlage"}));
    SaveScreenshot(*m_frame, "books_recycle_bin");
    SelectRow(bin->m_List, 1);
    bin->RestoreSelected();
    m_clock.Settle();
    EXPECT_EQ(Project(), "Haustiere(Hund)");
    EXPECT_EQ(BookNodes(), std::vector<std::string>{"Haustiere:0"});
    EXPECT_TRUE(ProjectShowsChildren());
    ASSERT_EQ(Rows(bin->m_List), std::vector<std::string>{"Katze"});
    SelectRow(bin->m_List, 0);
    bin->SendMessage(WM_COMMAND, MAKEWPARAM(CTrashFormView::kRestore, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Haustiere(Hund,Katze)");
    EXPECT_TRUE(Rows(bin->m_List).empty());
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Eigene Lesetexte/Haustiere/8B/Katze.qby"));
    EXPECT_EQ(m_tree->GetItemIconId(Slot(kSlotTrash)), kTrashEmpty);
}

// A chapter deleted, then its book: the chapter restored first brings its book back (as it was
// deleted, with its other chapters) and goes into it, so the book's entry leaves the bin with it
// and no later restore replaces what came back. The restore is stored at once, as the delete was.
TEST_F(BooksPanesTest, AChapterRestoredBeforeItsBookBringsTheBookBack)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}, {"Meer", {}}}, true);
    Open();
    HTREEITEM tiere = Tree().GetChildItem(ProjectNode());
    Select(tiere);
    auto* book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    SelectRow(book->m_TextList, 1);
    m_messages.QueueAnswer(IDOK);
    book->DeleteChapter();
    m_clock.Settle();
    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    SelectRow(books->m_BookList, 0);
    m_messages.QueueAnswer(IDOK);
    books->DeleteBook();
    m_clock.Settle();
    ASSERT_EQ(Project(), "Meer()");

    Select(Slot(kSlotTrash));
    auto* bin = Pane<CTrashFormView>();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(Rows(bin->m_List), (std::vector<std::string>{"Katze", "Tiere"}));
    SelectRow(bin->m_List, 0);
    bin->SendMessage(WM_COMMAND, MAKEWPARAM(CTrashFormView::kRestore, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Meer() Tiere(Hund,Katze)");
    EXPECT_TRUE(Rows(bin->m_List).empty());
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Eigene Lesetexte/Tiere/8B/Katze.qby"));
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Eigene Lesetexte/Tiere/8B/Hund.qby"));
    CPellixDoc stored;
    stored.m_bAutoDelete = FALSE;
    ASSERT_TRUE(stored.OnOpenDocument(Path("data/LastData.pdt")));
    EXPECT_EQ(stored.m_TrashList.GetEntryCount(), 0) << "the restore was not stored";
}

namespace {

// A box as the learner sees it: while the first one is up, something else happens (another
// station on the share saves the project).
class BoxWhileSomethingHappens : public pellix::ScriptedSink {
public:
    std::function<void()> meanwhile;
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        if (auto fn = std::exchange(meanwhile, nullptr))
            fn();
        return ScriptedSink::MessageBox(owner, text, caption, type);
    }
};

} // namespace

TEST_F(BooksPanesTest, ARestoreWhoseProjectCannotBeSavedLeavesNoCompiledFiles)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}, {"Meer", {}}}, true);
    Open();
    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    SelectRow(books->m_BookList, 0);
    m_messages.QueueAnswer(IDOK);
    books->SendMessage(WM_COMMAND, MAKEWPARAM(CTexteEditView::kDeleteBook, BN_CLICKED), 0);
    m_clock.Settle();
    ASSERT_EQ(Project(), "Meer()");
    const fs::path bookFile = m_dir / "Vorlagen/Eigene Lesetexte.book/Tiere.book";
    const fs::path text = m_dir / "Texte/Eigene Lesetexte/Tiere/8B/Hund.qby";
    ASSERT_FALSE(fs::exists(bookFile));

    // The project cannot be saved: the book stays in the bin, and the stations find no compiled
    // book and no texts of a book their project does not hold, already while the box that tells
    // the failure is up (the program may end during it).
    ::SetFileAttributes(ProjectPath(), FILE_ATTRIBUTE_READONLY);
    Select(Slot(kSlotTrash));
    auto* bin = Pane<CTrashFormView>();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(Rows(bin->m_List), std::vector<std::string>{"Tiere"});
    SelectRow(bin->m_List, 0);
    BoxWhileSomethingHappens boxes;
    bool compiledWhileTold = false;
    std::function<void()> look = [&] {
        compiledWhileTold = compiledWhileTold || fs::exists(bookFile) || fs::exists(text);
        boxes.meanwhile = look;
    };
    boxes.meanwhile = look;
    {
        const pellix::ScopedMessageSink scoped(&boxes);
        bin->SendMessage(WM_COMMAND, MAKEWPARAM(CTrashFormView::kRestore, BN_CLICKED), 0);
        m_clock.Settle();
    }
    ASSERT_FALSE(boxes.shown().empty()) << "the failure is told";
    EXPECT_FALSE(compiledWhileTold);
    ::SetFileAttributes(ProjectPath(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Project(), "Meer()");
    EXPECT_EQ(Rows(bin->m_List), std::vector<std::string>{"Tiere"});
    EXPECT_FALSE(fs::exists(bookFile));
    EXPECT_FALSE(fs::exists(text));
}

TEST_F(BooksPanesTest, RenameChecksAndATextsFolderThatCannotMove)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}, {"Meer", {}}}, true);
    Open();
    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    ASSERT_EQ(Rows(books->m_BookList), (std::vector<std::string>{"Tiere", "Meer"}));
    const std::string before = ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd");

    const struct {
        const char* name;
        const char* message; // the end of the one message shown; null: none
    } refused[] = {
        {"Zoo_Tiere", "werden: _"},
        {"Zoo~", "werden: ~"},
        {"..", "Ungültiger Name"},
        {"MEER", "MEER"},  // 22019 names the title
        {"   ", nullptr},  // empty: nothing
        {"tiere", nullptr}, // only the case: nothing
    };
    for (const auto& c : refused) {
        m_messages.Clear();
        EXPECT_FALSE(books->RenameBook(0, pellix::FromUtf8(c.name))) << c.name;
        if (c.message) {
            ASSERT_EQ(Shown().size(), 1u) << c.name;
            const CString want = pellix::FromUtf8(c.message);
            EXPECT_NE(Shown()[0].Find(want), -1) << c.name;
        } else {
            EXPECT_TRUE(Shown().empty()) << c.name;
        }
        EXPECT_EQ(ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd"), before) << c.name;
    }

    // A folder of the new name blocks the texts' move: project, tree and book file keep "Tiere".
    fs::create_directories(m_dir / "Texte/Eigene Lesetexte/Zoo");
    m_messages.Clear();
    EXPECT_FALSE(books->RenameBook(0, "Zoo"));
    EXPECT_EQ(Shown(), std::vector<CString>{"Konnte Buch nicht umbenennen."});
    EXPECT_EQ(Project(), "Tiere(Hund) Meer()");
    EXPECT_EQ(BookNodes(), (std::vector<std::string>{"Tiere:0", "Meer:1"}));
    EXPECT_TRUE(fs::exists(m_dir / "Vorlagen/Eigene Lesetexte.book/Tiere.book"));
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Eigene Lesetexte.book/Zoo.book"));

    // Without the block the whole book moves.
    fs::remove(m_dir / "Texte/Eigene Lesetexte/Zoo");
    m_messages.Clear();
    EXPECT_TRUE(books->RenameBook(0, "Zoo"));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Project(), "Zoo(Hund) Meer()");
    EXPECT_EQ(BookNodes(), (std::vector<std::string>{"Zoo:0", "Meer:1"}));
    EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Eigene Lesetexte.book/Tiere.book"));
    EXPECT_TRUE(fs::exists(m_dir / "Texte/Eigene Lesetexte/Zoo/8B/Hund.qby"));
}

TEST_F(BooksPanesTest, TheClickedChapterIsTheOneTheButtonsAndTheMenuMove)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
    Open();
    Select(Tree().GetChildItem(ProjectNode()));
    auto* book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    EXPECT_FALSE(book->m_btnEdit.IsWindowEnabled()) << "no chapter chosen yet";

    ClickRow(book->m_TextList, 1);
    EXPECT_TRUE(book->m_btnEdit.IsWindowEnabled());
    EXPECT_TRUE(book->m_btnDelete.IsWindowEnabled());
    EXPECT_TRUE(book->m_btnUp.IsWindowEnabled());
    EXPECT_FALSE(book->m_btnDown.IsWindowEnabled());

    // "Nach oben" from the menu moves the clicked chapter.
    book->SendMessage(WM_COMMAND, ID_NACH_OBEN, 0);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Tiere(Katze,Hund)");
    book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(Rows(book->m_TextList), (std::vector<std::string>{"Katze", "Hund"}));
    EXPECT_EQ(book->m_TextList.GetSelectionMark(), 0) << "the moved chapter stays chosen";
}

TEST_F(BooksPanesTest, TheChapterColumnShowsALongHeadingWhereThereIsRoom)
{
    const char* longHeading = "Der Hund und die Katze im großen Garten";
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {longHeading, "Die Katze schläft."}}}, {"Meer", {{"Wal", "Der Wal taucht."}}}}, true);
    Open();
    Select(Tree().GetChildItem(ProjectNode()));
    auto* book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    CListCtrl& list = book->m_TextList;
    CDC* dc = list.GetDC();
    CFont* old = dc->SelectObject(list.GetFont());
    const int headingWidth = dc->GetTextExtent(pellix::FromUtf8(longHeading)).cx;
    dc->SelectObject(old);
    list.ReleaseDC(dc);
    CRect client;
    list.GetClientRect(&client);
    ASSERT_GT(client.Width(), headingWidth + 250) << "the pane leaves room for the heading";
    EXPECT_GT(list.GetColumnWidth(0), headingWidth) << "the heading shows whole";
    EXPECT_LT(list.GetColumnWidth(0) + list.GetColumnWidth(1), client.Width()) << "the description keeps a part of the row";

    // A book of short headings keeps the column's first width.
    Select(Tree().GetNextSiblingItem(Tree().GetChildItem(ProjectNode())));
    book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->m_TextList.GetColumnWidth(0), 200);
}

TEST_F(BooksPanesTest, DeletingCleansCompiledFilesOnlyOnceTheProjectWasSaved)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
    Open();
    ::SetFileAttributes(ProjectPath(), FILE_ATTRIBUTE_READONLY);
    const fs::path dog = m_dir / "Texte/Eigene Lesetexte/Tiere/8B/Hund.qby";
    ASSERT_TRUE(fs::exists(dog));

    Select(Tree().GetChildItem(ProjectNode()));
    auto* book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    SelectRow(book->m_TextList, 0);
    m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
    book->DeleteChapter();
    m_clock.Settle();

    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    SelectRow(books->m_BookList, 0);
    m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
    books->DeleteBook();
    m_clock.Settle();

    EXPECT_EQ(Project(), "Tiere(Hund,Katze)");
    EXPECT_TRUE(fs::exists(dog));
    EXPECT_TRUE(fs::exists(m_dir / "Vorlagen/Eigene Lesetexte.book/Tiere.book"));
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
    EXPECT_EQ(BookNodes(), std::vector<std::string>{"Tiere:0"});
    ::SetFileAttributes(ProjectPath(), FILE_ATTRIBUTE_NORMAL);

    // A bin that cannot be stored (the profile is read-only) keeps the chapter and the book in
    // their project: the end of the run could not save the bin either.
    ASSERT_TRUE(m_doc->DoSave(Path("data/LastData.pdt")));
    ::SetFileAttributes(Path("data/LastData.pdt"), FILE_ATTRIBUTE_READONLY);
    m_messages.Clear();
    Select(Tree().GetChildItem(ProjectNode()));
    book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    SelectRow(book->m_TextList, 0);
    m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
    book->DeleteChapter();
    m_clock.Settle();
    Select(ProjectNode());
    books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    SelectRow(books->m_BookList, 0);
    m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
    books->DeleteBook();
    m_clock.Settle();
    EXPECT_EQ(Project(), "Tiere(Hund,Katze)");
    EXPECT_TRUE(fs::exists(dog));
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
    EXPECT_EQ(Shown().size(), 4u) << "each delete: its question, then the save that failed";
    ::SetFileAttributes(Path("data/LastData.pdt"), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(BooksPanesTest, ADeletedBookTakesNoFileFromWhereALinkInItsFoldersPlaceLeads)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}, {"Meer", {}}}, true);
    // Another account that writes the shared folder puts a link to a folder of this user's in the
    // place of the project's book files; that folder holds a file of the book's questions' name.
    const fs::path own = m_dir / "own";
    fs::rename(m_dir / "Vorlagen/Eigene Lesetexte.book", own);
    fs::create_directory_symlink(own, m_dir / "Vorlagen/Eigene Lesetexte.book");
    {
        std::ofstream mine(own / "Tiere.frg", std::ios::binary);
        mine << "mine";
    }
    Open();
    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    SelectRow(books->m_BookList, 0);
    m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
    books->SendMessage(WM_COMMAND, MAKEWPARAM(CTexteEditView::kDeleteBook, BN_CLICKED), 0);
    m_clock.Settle();

    EXPECT_EQ(Project(), "Meer()");
    EXPECT_EQ(ReadBytes(own / "Tiere.frg"), "mine");
    EXPECT_TRUE(fs::exists(own / "Tiere.book"));
}

TEST_F(BooksPanesTest, TheBinListsItsLanguageSortsByDateAndDeletes)
{
    CBook book;
    const struct {
        const char* name;
        int language;
        COleDateTime when;
    } entries[] = {
        {"Tiere", 7, COleDateTime(2026, 1, 2, 8, 0, 0)},
        {"Meer", 7, COleDateTime(2025, 12, 10, 9, 30, 0)},
        {"Animals", 9, COleDateTime(2025, 11, 1, 0, 0, 0)},
        {"Wald", 7, COleDateTime(2025, 12, 24, 18, 0, 0)},
    };
    for (const auto& e : entries) {
        book.m_Titel = e.name;
        POSITION pos = m_doc->m_TrashList.AddBook(book, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
        m_doc->m_TrashList.GetInfo(pos)->m_nLanguage = static_cast<BYTE>(e.language);
        m_doc->m_TrashList.GetInfo(pos)->m_dtDeleted = e.when;
    }
    Open();
    Select(Slot(kSlotTrash));
    auto* bin = Pane<CTrashFormView>();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(Rows(bin->m_List), (std::vector<std::string>{"Tiere", "Meer", "Wald"}));
    EXPECT_EQ(Rows(bin->m_List, 1)[0], "02.01.2026 08:00:00");

    // By the date's value (as text "02.01.2026" would come first), then the other way round.
    NMLISTVIEW click{};
    click.hdr.code = LVN_COLUMNCLICK;
    click.hdr.idFrom = CTrashFormView::kList;
    click.hdr.hwndFrom = bin->m_List.GetSafeHwnd();
    click.iSubItem = 1;
    bin->SendMessage(WM_NOTIFY, CTrashFormView::kList, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Rows(bin->m_List), (std::vector<std::string>{"Meer", "Wald", "Tiere"}));
    bin->SendMessage(WM_NOTIFY, CTrashFormView::kList, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Rows(bin->m_List), (std::vector<std::string>{"Tiere", "Wald", "Meer"}));

    // Restore without a selection does nothing; with one, Cancel at the question neither.
    m_messages.Clear();
    SelectRow(bin->m_List, -1);
    bin->RestoreSelected();
    EXPECT_TRUE(Shown().empty());
    SelectRow(bin->m_List, 0);
    m_messages.QueueAnswer(IDCANCEL);
    // The tree made the language's empty project; Cancel leaves it as it is.
    const std::string project = ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd");
    bin->RestoreSelected();
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 4);
    EXPECT_EQ(ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd"), project);

    // The Delete key deletes the selection for good without a question.
    m_messages.Clear();
    SelectRow(bin->m_List, 1); // "Wald"
    PressDeleteInList(*bin);
    m_clock.Settle();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 3);
    EXPECT_TRUE(m_doc->IsModified());
    ASSERT_EQ(Rows(bin->m_List).size(), 2u);

    // Nothing selected: the hint; "alles endgültig löschen" takes the other language too.
    SelectRow(bin->m_List, -1);
    bin->DeleteSelected();
    EXPECT_EQ(Shown(), std::vector<CString>{pellix::FromUtf8("Markieren Sie die Objekte, die Sie löschen wollen.")});
    bin->SendMessage(WM_COMMAND, MAKEWPARAM(CTrashFormView::kEmpty, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
    EXPECT_TRUE(Rows(bin->m_List).empty());
    EXPECT_EQ(m_tree->GetItemIconId(Slot(kSlotTrash)), kTrashEmpty);
}

// The project lies in a shared folder: another station may save it while the delete asks. The
// book goes from the project as it is once the learner said yes; what the other one added stays.
TEST_F(BooksPanesTest, ABookDeletedWhileAnotherStationSavedTheProjectKeepsTheirChange)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}, {"Meer", {{"Wal", "Der Wal taucht."}}}});
    Open();
    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    SelectRow(books->m_BookList, 0);
    BoxWhileSomethingHappens boxes;
    boxes.meanwhile = [this] {
        SaveProject({{"Wald", {{"Baum", "Der Baum wächst."}}},
                     {"Tiere", {{"Hund", "Der Hund bellt."}}},
                     {"Meer", {{"Wal", "Der Wal taucht."}}}});
    };
    boxes.QueueAnswer(IDOK);
    {
        pellix::ScopedMessageSink scoped(&boxes);
        books->SendMessage(WM_COMMAND, MAKEWPARAM(CTexteEditView::kDeleteBook, BN_CLICKED), 0);
        m_clock.Settle();
    }
    EXPECT_EQ(Project(), "Wald(Baum) Meer(Wal)");
    EXPECT_EQ(BookNodes(), (std::vector<std::string>{"Wald:0", "Meer:1"}));
    ASSERT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
    EXPECT_EQ(m_doc->m_TrashList.GetInfo(m_doc->m_TrashList.GetHeadPosition())->m_strName, CString("Tiere"));
}

// The same for a chapter: the other station put a book before this one and a chapter before the
// chosen one. The chapter the learner said yes to goes, and nothing of theirs.
TEST_F(BooksPanesTest, AChapterDeletedWhileAnotherStationSavedTheProjectIsTheOneChosen)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}},
                 {"Meer", {{"Wal", "Der Wal taucht."}}}});
    Open();
    Select(Tree().GetChildItem(ProjectNode()));
    auto* book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    SelectRow(book->m_TextList, 1);
    BoxWhileSomethingHappens boxes;
    boxes.meanwhile = [this] {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        ASSERT_TRUE(project.OnOpenDocument(ProjectPath()));
        project.SetActiveBook(project.GetBookByTitlePos("Tiere"));
        project.AddText("Maus", "Die Maus piept.", "", 0);
        project.SetActiveBook(project.AddBook("Wald", ""));
        project.AddText("Baum", "Der Baum wächst.", "", -1);
        project.AddText("Ast", "Der Ast bricht.", "", -1);
        for (INT_PTR i = project.m_Books.GetCount() - 1; i > 0; --i)
            project.m_Books.MoveUp(project.m_Books.FindIndex(i));
        ASSERT_TRUE(project.OnSaveDocument(ProjectPath()));
    };
    boxes.QueueAnswer(IDOK);
    {
        pellix::ScopedMessageSink scoped(&boxes);
        book->SendMessage(WM_COMMAND, MAKEWPARAM(CBookView::kDeleteChapter, BN_CLICKED), 0);
        m_clock.Settle();
    }
    EXPECT_EQ(Project(), "Wald(Baum,Ast) Tiere(Maus,Hund) Meer(Wal)");
    ASSERT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
    EXPECT_EQ(m_doc->m_TrashList.GetInfo(m_doc->m_TrashList.GetHeadPosition())->m_strName, CString("Katze"));
}

// A book's questions and divisions the bin keeps in its folder go with the entry when the learner
// deletes it for good, by the Delete key or by emptying the bin, once the profile is stored
// without it: until then the stored bin still holds the entry. Nothing else in the folder goes; a
// save that fails (a read-only profile, then the end of the run) leaves them with the stored bin.
TEST_F(BooksPanesTest, QuestionsKeptForABinEntryGoWhenItIsDeletedForGood)
{
    const CString profile = m_doc->GetPathName();
    const CString binFolder = pellix::books::BinFolderOf(profile);
    std::vector<fs::path> kept, divisions;
    for (const char* title : {"Tiere", "Meer"}) {
        CBook book;
        book.m_Titel = title;
        book.m_ID.CoCreateGuid();
        m_doc->m_TrashList.AddBook(book, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
        kept.push_back(pellix::ToNativePath(pellix::books::BookQuestionsInBin(binFolder, book)));
        divisions.push_back(pellix::ToNativePath(binFolder + "/" + pellix::books::KeptDivisionsName(&book)));
    }
    ASSERT_TRUE(m_doc->DoSave(profile));
    ASSERT_TRUE(fs::create_directory(pellix::ToNativePath(binFolder)));
    for (const fs::path& file : kept)
        std::ofstream(file) << "Fragen";
    for (const fs::path& file : divisions)
        std::ofstream(file) << "wal\twal\n";
    const fs::path note = fs::path(pellix::ToNativePath(binFolder)) / "notiz.txt";
    std::ofstream(note) << "bleibt";
    Open();
    Select(Slot(kSlotTrash));
    auto* bin = Pane<CTrashFormView>();
    ASSERT_NE(bin, nullptr);
    const std::vector<std::string> rows = Rows(bin->m_List);
    const auto tiere = std::find(rows.begin(), rows.end(), "Tiere");
    ASSERT_NE(tiere, rows.end());
    SelectRow(bin->m_List, static_cast<int>(tiere - rows.begin()));
    PressDeleteInList(*bin);
    m_clock.Settle();
    ASSERT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
    EXPECT_TRUE(fs::exists(kept[0])) << "the questions went before the profile was stored without their entry";
    ASSERT_TRUE(m_doc->SaveNow());
    EXPECT_FALSE(fs::exists(kept[0])) << "the questions of the entry deleted for good stayed";
    EXPECT_FALSE(fs::exists(divisions[0])) << "the divisions of the entry deleted for good stayed";
    EXPECT_TRUE(fs::exists(kept[1]));
    EXPECT_TRUE(fs::exists(divisions[1]));

    bin->SendMessage(WM_COMMAND, MAKEWPARAM(CTrashFormView::kEmpty, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
    ::SetFileAttributes(profile, FILE_ATTRIBUTE_READONLY);
    m_messages.Clear();
    EXPECT_FALSE(m_doc->SaveNow());
    EXPECT_EQ(Shown().size(), 1u) << "the failed save was not told";
    EXPECT_TRUE(fs::exists(kept[1])) << "a failed save took questions the stored profile's bin still holds";
    ::SetFileAttributes(profile, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(m_doc->SaveNow());
    EXPECT_FALSE(fs::exists(kept[1])) << "emptying the bin left questions behind";
    EXPECT_FALSE(fs::exists(divisions[1])) << "emptying the bin left divisions behind";
    EXPECT_TRUE(fs::exists(note));
}

// A guest's session never stores the profile: the stored bin still holds what a guest deletes
// for good, and with it the questions the bin's folder keeps for it.
TEST_F(BooksPanesTest, AGuestsDeleteForGoodKeepsTheQuestionsTheStoredBinHolds)
{
    const CString binFolder = pellix::books::BinFolderOf(m_doc->GetPathName());
    ASSERT_TRUE(fs::create_directory(pellix::ToNativePath(binFolder)));
    fs::permissions(pellix::ToNativePath(binFolder), fs::perms::owner_all);
    CBook book;
    book.m_Titel = "Tiere";
    book.m_ID.CoCreateGuid();
    m_doc->m_TrashList.AddBook(book, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
    ASSERT_TRUE(m_doc->DoSave(Path("data/LastData.pdt")));
    const fs::path kept = pellix::ToNativePath(pellix::books::BookQuestionsInBin(binFolder, book));
    std::ofstream(kept) << "Fragen";
    m_app->m_nProfileMode = 0;
    Open();
    Select(Slot(kSlotTrash));
    auto* bin = Pane<CTrashFormView>();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(Rows(bin->m_List), std::vector<std::string>{"Tiere"});
    SelectRow(bin->m_List, 0);
    PressDeleteInList(*bin);
    m_clock.Settle();
    ASSERT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
    EXPECT_TRUE(fs::exists(kept)) << "a guest's delete took questions the stored profile's bin still holds";
}

// Book titles run longer than the name column's usual 150 pixels: the column takes the widest
// title that the list can show beside its scroll bar, so a title that fits the pane is shown
// whole, and one longer still leaves the other columns in sight.
TEST_F(BooksPanesTest, TheBinShowsWholeEveryTitleThatFitsThePane)
{
    auto add = [this](const CString& title) {
        CBook book;
        book.m_Titel = title;
        m_doc->m_TrashList.AddBook(book, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte");
        m_doc->UpdateViews(nullptr, 3);
        m_clock.Settle();
    };
    add("Tiere");
    Open();
    Select(Slot(kSlotTrash));
    auto* bin = Pane<CTrashFormView>();
    ASSERT_NE(bin, nullptr);
    auto* list = qobject_cast<QTreeWidget*>(bin->m_List.GetWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->columnWidth(0), 150) << "short titles keep the column's usual width";

    add("Die kleine Raupe Nimmersatt und ihre Freunde im Garten");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QModelIndex longest = list->model()->index(1, 0);
    const int needed = list->sizeHintForIndex(longest).width() + (list->rootIsDecorated() ? list->indentation() : 0);
    EXPECT_GE(list->columnWidth(0), needed) << "a title that fits the pane is cut";
    EXPECT_LE(list->columnWidth(0), list->viewport()->width());
    SaveScreenshot(*m_frame, "books_recycle_bin_titles");

    std::string endless = "Ein Buch";
    while (QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(endless)) < 3 * list->width())
        endless += " mit einem noch längeren Titel";
    add(pellix::FromUtf8(endless.c_str()));
    EXPECT_LE(list->columnWidth(0), list->viewport()->width()) << "a title longer than the pane pushed the other columns out";
    EXPECT_GT(list->columnWidth(0), 150);
    m_frame->MoveWindow(CRect(0, 0, 700, 500));
    m_clock.Settle();
    EXPECT_LE(list->columnWidth(0), list->viewport()->width()) << "the column did not follow the narrower pane";
}

namespace {

// The server's texts lock as servane keeps it for the stations: one holder, a second ask of the
// holder granted without a second hold, one release for it, and a refusal that names the holder
// as "name*user*computer*since". This program is one station; the other one holds or frees the
// lock through Hold and Free, and may save the project just before it lets this one have it.
struct TextsLockServer {
    static inline std::string holder; // empty: free; "here": this program
    static inline std::string other = "EDIT_TEXTE*tom*station2*01.02.2026 10:00:00";
    static inline std::function<void()> otherSavesFirst;
    static inline int asked = 0;

    static void Reset()
    {
        holder.clear();
        otherSavesFirst = nullptr;
        asked = 0;
    }
    // One holder for both names: the texts' and the word lists' locks go together here.
    static int Lock(const char* name, char* buffer, int size)
    {
        EXPECT_TRUE(std::string(name) == "EDIT_TEXTE" || std::string(name) == "EDIT_WORTLISTEN") << name;
        ++asked;
        if (auto save = std::exchange(otherSavesFirst, nullptr)) {
            holder = other;
            save();
            holder.clear();
        }
        if (holder.empty() || holder == "here") {
            holder = "here";
            return 1;
        }
        std::snprintf(buffer, static_cast<size_t>(size), "%s", holder.c_str());
        return 0;
    }
    static int Unlock(const char*)
    {
        if (holder != "here")
            return 0;
        holder.clear();
        return 1;
    }
};

} // namespace

class SharedProjectTest : public BooksPanesTest {
protected:
    void SetUp() override
    {
        BooksPanesTest::SetUp();
        TextsLockServer::Reset();
        m_app->m_pfnLockCommonRessource = &TextsLockServer::Lock;
        m_app->m_pfnUnLockCommonRessource = &TextsLockServer::Unlock;
        m_app->m_bNetworkConnected = 1;
    }
    void TearDown() override
    {
        TextsLockServer::Reset();
        BooksPanesTest::TearDown();
    }
    // The bin's first row restored with its button (the question answered OK): what was shown.
    std::vector<CString> RestoreFirstBinRow()
    {
        Select(Slot(kSlotTrash));
        auto* bin = Pane<CTrashFormView>();
        if (!bin) {
            ADD_FAILURE() << "the bin's pane is not there";
            return {};
        }
        SelectRow(bin->m_List, 0);
        m_messages.Clear();
        bin->SendMessage(WM_COMMAND, MAKEWPARAM(CTrashFormView::kRestore, BN_CLICKED), 0);
        m_clock.Settle();
        return Shown();
    }
    // The other station saves the project: fn changes it as read.
    void OtherStationSaves(const std::function<void(CEditorDoc&)>& fn)
    {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        ASSERT_TRUE(project.OnOpenDocument(ProjectPath()));
        fn(project);
        ASSERT_TRUE(project.OnSaveDocument(ProjectPath()));
    }
    static void MoveChapter(CEditorDoc& project, const char* book, int from, int to)
    {
        project.SetActiveBook(project.GetBookByTitlePos(book));
        CBook* b = project.GetActiveBook();
        for (; from < to; ++from)
            b->MoveDown(from);
        for (; from > to; --from)
            b->MoveUp(from);
    }
    CBookView* ShowBook(const char* title)
    {
        for (HTREEITEM n = Tree().GetChildItem(ProjectNode()); n; n = Tree().GetNextSiblingItem(n))
            if (Tree().GetItemText(n) == title)
                Select(n);
        return Pane<CBookView>();
    }
    // A double-click on a chapter row, as the mouse gives it.
    static void DoubleClickRow(CListCtrl& list, int row)
    {
        auto* w = qobject_cast<QTreeWidget*>(list.GetWidget());
        ASSERT_NE(w, nullptr);
        const QPoint at = w->visualItemRect(w->topLevelItem(row)).center();
        QMouseEvent e(QEvent::MouseButtonDblClick, at, w->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &e);
    }
    static void Click(CWnd& pane, UINT button) { pane.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }
    // The focus to a control of the active main window, as a click or Tab gives it.
    void FocusOn(CWnd& control)
    {
        m_frame->SetActiveWindow();
        control.SetFocus();
        for (int i = 0; i < 100 && QApplication::focusWidget() != control.GetWidget(); ++i)
            QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control.GetWidget());
    }
    // An "x" typed at the end of the book's description, then the focus moved on, as a click does.
    void TypeIntoDescription(CBookView& book)
    {
        CWnd* description = book.GetDlgItem(CBookView::kDescription);
        FocusOn(*description);
        PressKey(description->GetWidget(), Qt::Key_End);
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(description->GetWidget(), &typed);
        FocusOn(book.m_TextList); // the edit loses the focus
    }
    // The heading the text editor shows once it is up, or "" when none came up; the editor is
    // then left with Cancel.
    std::string EditorOpenedOn(const std::function<void()>& act)
    {
        std::string heading;
        WhenShown([&heading] {
            if (CDialog* editor = ModalDialog()) {
                CString text;
                editor->GetDlgItemText(I::kHeading, text);
                heading = text.IsEmpty() ? "(new)" : std::string(text.View());
                editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
            }
        });
        act();
        m_clock.Settle();
        return heading;
    }
    std::string ProjectBytes() { return ReadBytes(m_dir / "Vorlagen/Eigene Lesetexte.bsd"); }
    // Every road of the panes that changes the shared project, as the learner takes it.
    struct Road {
        const char* what;
        std::function<void()> act;
    };
    std::vector<Road> Roads()
    {
        return {
            {"auf", [&] { ClickRow(ShowBook("Tiere")->m_TextList, 1); Click(*Pane<CBookView>(), CBookView::kUp); }},
            {"ab", [&] { ClickRow(ShowBook("Tiere")->m_TextList, 0); Click(*Pane<CBookView>(), CBookView::kDown); }},
            {"Kapitel bearbeiten", [&] {
                 ClickRow(ShowBook("Tiere")->m_TextList, 0);
                 EXPECT_EQ(EditorOpenedOn([&] { DoubleClickRow(Pane<CBookView>()->m_TextList, 0); }), "");
             }},
            {"Kapitel hinzufügen", [&] {
                 CBookView* book = ShowBook("Tiere");
                 EXPECT_EQ(EditorOpenedOn([&] { Click(*book, CBookView::kAddChapter); }), "");
             }},
            {"Kapitel löschen", [&] {
                 ClickRow(ShowBook("Tiere")->m_TextList, 0);
                 m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
                 Click(*Pane<CBookView>(), CBookView::kDeleteChapter);
             }},
            {"Buchbeschreibung", [&] {
                 m_messages.QueueAnswer(IDOK);     // the refusal
                 m_messages.QueueAnswer(IDCANCEL); // the offer to keep the typing: nothing kept
                 TypeIntoDescription(*ShowBook("Tiere"));
             }},
            {"Neues Buch anlegen", [&] {
                 Select(ProjectNode());
                 WhenShown([this] {
                     CDialog* dialog = ModalDialog();
                     ASSERT_NE(dialog, nullptr);
                     dialog->SetDlgItemText(I::kBookTitle, "Wald");
                     m_messages.QueueAnswer(IDOK);     // the refusal
                     m_messages.QueueAnswer(IDCANCEL); // the offer to keep the typing: nothing kept
                     m_messages.QueueAnswer(IDYES);    // the typing may go
                     dialog->SendMessage(WM_COMMAND, IDOK, 0);
                     // A refusal keeps the dialog with what was typed: left with Esc.
                     if (ModalDialog() == dialog)
                         PressKey(dialog->GetDlgItem(I::kBookTitle)->GetWidget(), Qt::Key_Escape);
                 });
                 Click(*Pane<CTexteEditView>(), CTexteEditView::kNewBook);
             }},
            {"Buch löschen", [&] {
                 Select(ProjectNode());
                 ClickRow(Pane<CTexteEditView>()->m_BookList, 1);
                 m_messages.QueueAnswer(IDOK); // the question, answered with OK (Cancel is its default)
                 Click(*Pane<CTexteEditView>(), CTexteEditView::kDeleteBook);
             }},
            {"Umbenennen (F2)", [&] {
                 Select(ProjectNode());
                 auto* books = Pane<CTexteEditView>();
                 PressKey(books->m_BookList.GetWidget(), Qt::Key_End); // the last book chosen by key
                 PressKey(books->m_BookList.GetWidget(), Qt::Key_F2);
                 CEdit* edit = books->m_BookList.GetEditControl();
                 ASSERT_NE(edit, nullptr);
                 edit->SetWindowText("See");
                 PressKey(edit->GetWidget(), Qt::Key_Return);
             }},
        };
    }
};

// The server keeps one hold of a name however often it is asked, and one release frees it: a
// change made while this program holds the lock for another neither asks again nor lets it go.
TEST_F(SharedProjectTest, TheLockIsAskedForOnceGivenBackByTheLastHolderAndARefusalSaysWhy)
{
    {
        const pellix::books::TextsLock outer(nullptr);
        ASSERT_TRUE(outer.Held());
        {
            const pellix::books::TextsLock inner(nullptr);
            EXPECT_TRUE(inner.Held());
        }
        EXPECT_EQ(TextsLockServer::holder, "here");
    }
    EXPECT_EQ(TextsLockServer::holder, "");
    EXPECT_EQ(TextsLockServer::asked, 1);

    // A refusal that names no holder shows what the server said instead of a holder nobody is.
    TextsLockServer::holder = "Keine Verbindung zum Server";
    m_messages.Clear();
    EXPECT_FALSE(pellix::books::TextsLock(nullptr).Held());
    EXPECT_EQ(Shown(), std::vector<CString>{"Keine Verbindung zum Server"});
    // A holder row the server lost leaves only the lock's name: the usual refusal, naming nobody.
    TextsLockServer::holder = "EDIT_TEXTE";
    m_messages.Clear();
    EXPECT_FALSE(pellix::books::TextsLock(nullptr).Held());
    EXPECT_EQ(Shown(), std::vector<CString>{pellix::FromUtf8("Texte können momentan nicht bearbeitet werden,\nda sie "
                                                              "von  am Rechner  zur Bearbeitung geöffnet sind.")});
}

// While another station holds the texts lock, every change this station tries is refused with
// the holder named, and the project stays as it is: no chapter moves, no description, no chapter
// or book goes or comes, no editor opens, no book is renamed.
TEST_F(SharedProjectTest, WhileAnotherStationHoldsTheLockNothingChanges)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}, {"Meer", {}}}, true);
    Open();
    TextsLockServer::holder = TextsLockServer::other;
    const std::string before = ProjectBytes();
    const CString refusal = pellix::FromUtf8("Texte können momentan nicht bearbeitet werden,\nda sie von tom am Rechner "
                                             "station2 zur Bearbeitung geöffnet sind.");
    for (const Road& t : Roads()) {
        SCOPED_TRACE(t.what);
        m_messages.Clear();
        t.act();
        m_clock.Settle();
        const std::vector<CString> shown = Shown();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), refusal), 1);
        EXPECT_EQ(ProjectBytes(), before);
        EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
        EXPECT_EQ(TextsLockServer::holder, TextsLockServer::other);
    }
    EXPECT_EQ(BookNodes(), (std::vector<std::string>{"Tiere:0", "Meer:1"}));
}

// A guest's work is not kept, and neither would be what it put into the recycle bin: whether its
// logon was cancelled (the server then grants locks to anyone who asks) or its server refused it
// or was out of reach, every road is refused with one message that says why, the server is not
// asked, and nothing the stations share changes: project, compiled books and texts, the bin. A
// delete whose bin cannot be stored (a profile that is not kept) is refused with that message
// even where the lock is granted.
TEST_F(SharedProjectTest, AGuestChangesNothingTheStationsShare)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}, {"Meer", {}}}, true);
    Open();
    auto shared = [this] {
        std::map<std::string, std::string> files;
        for (const char* root : {"Vorlagen", "Texte"})
            for (const auto& e : fs::recursive_directory_iterator(m_dir / root))
                files[e.path().lexically_relative(m_dir).string()] = e.is_regular_file() ? ReadBytes(e.path()) : "/";
        return files;
    };
    const auto before = shared();
    const CString guest = pellix::FromUtf8(
        "Sie arbeiten als Gast, Ihre Arbeit wird nicht gespeichert: was die Arbeitsplätze teilen, können Sie nicht ändern.");
    const CString unconnected =
        pellix::FromUtf8("Keine Verbindung zum Server: was die Arbeitsplätze teilen, kann jetzt nicht bearbeitet werden.");
    const CString noBin = pellix::FromUtf8(
        "Das Profil wird in dieser Sitzung nicht gespeichert: es kann nichts in den Papierkorb gelegt werden.");
    const struct {
        const char* who;
        int connected;
        bool lockLibrary; // the network library answers locks
        bool deletesOnly; // only the roads that put something into the bin
        CString told;
    } sessions[] = {
        {"logon cancelled", 1, true, false, guest},
        {"server refused or out of reach", 0, true, false, unconnected},
        {"profile not kept, lock granted", 1, false, true, noBin},
    };
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.who);
        m_app->m_nProfileMode = 0;
        m_app->m_bNetworkConnected = session.connected;
        m_app->m_pfnLockCommonRessource = session.lockLibrary ? &TextsLockServer::Lock : nullptr;
        TextsLockServer::asked = 0;
        for (const Road& road : Roads()) {
            if (session.deletesOnly && std::string_view(road.what).find("löschen") == std::string_view::npos)
                continue;
            SCOPED_TRACE(road.what);
            m_messages.Clear();
            road.act();
            m_clock.Settle();
            const std::vector<CString> shown = Shown();
            EXPECT_EQ(std::count(shown.begin(), shown.end(), session.told), 1);
            EXPECT_EQ(shared(), before);
            EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
        }
        EXPECT_EQ(TextsLockServer::asked, 0) << "a guest asks the server for no lock";
        EXPECT_EQ(BookNodes(), (std::vector<std::string>{"Tiere:0", "Meer:1"}));
    }
}

// Station 2 saves the project (a chapter moved, the book described anew) and lets the lock go as
// this station asks for it to edit a chapter. The editor edits the project as station 2 left it,
// on the chapter the row showed, and OK keeps what station 2 did; the lock is held while the
// editor is up.
TEST_F(SharedProjectTest, TheChapterEditorWorksOnTheProjectAsItIsOnceTheLockIsHeld)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
    Open();
    CBookView* book = ShowBook("Tiere");
    ASSERT_NE(book, nullptr);
    TextsLockServer::otherSavesFirst = [this] {
        OtherStationSaves([](CEditorDoc& project) {
            MoveChapter(project, "Tiere", 1, 0);
            project.GetActiveBook()->m_Beschreibung = "Changed at station 2";
        });
    };
    std::string heldWhileUp;
    WhenShown([&heldWhileUp] {
        CDialog* editor = ModalDialog();
        ASSERT_NE(editor, nullptr);
        heldWhileUp = TextsLockServer::holder;
        CString heading;
        editor->GetDlgItemText(I::kHeading, heading);
        EXPECT_EQ(heading, "Hund");
        editor->SetDlgItemText(I::kText, "Der Hund bellt laut.");
        editor->SendMessage(WM_COMMAND, IDOK, 0);
        if (ModalDialog() == editor) {
            ADD_FAILURE() << "OK left the editor up";
            editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
    });
    DoubleClickRow(book->m_TextList, 0);
    m_clock.Settle();
    EXPECT_EQ(heldWhileUp, "here");
    EXPECT_EQ(TextsLockServer::holder, "") << "given back";
    EXPECT_EQ(Project(), "Tiere(Katze,Hund)");
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    ASSERT_TRUE(project.OnOpenDocument(ProjectPath()));
    const CBook* tiere = project.m_Books.GetHead();
    EXPECT_EQ(tiere->m_Beschreibung, CString("Changed at station 2"));
    EXPECT_EQ(tiere->m_pTexte[1].m_Text, CString("Der Hund bellt laut."));
    EXPECT_EQ(tiere->m_pTexte[0].m_Text, CString("Die Katze schläft."));
    book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(Rows(book->m_TextList), (std::vector<std::string>{"Katze", "Hund"})) << "the pane shows it as it is";
}

// The pane still shows the project as it was before another station saved it. What the learner
// does goes to the chapter or book the row or node shows, found again by its id or title, and
// the pane then shows the project as it is.
TEST_F(SharedProjectTest, AStalePaneActsOnWhatItShows)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}, {"Maus", "Die Maus piept."}}},
                 {"Meer", {{"Wal", "Der Wal taucht."}}}},
                true);
    Open();
    CBookView* book = ShowBook("Tiere");
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(Rows(book->m_TextList), (std::vector<std::string>{"Hund", "Katze", "Maus"}));

    // Hund went to the end: "ab" on the row of Katze moves Katze, not what is at its row now.
    OtherStationSaves([](CEditorDoc& project) { MoveChapter(project, "Tiere", 0, 2); });
    ClickRow(book->m_TextList, 1);
    Click(*book, CBookView::kDown);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Tiere(Maus,Katze,Hund) Meer(Wal)");
    book = Pane<CBookView>();
    EXPECT_EQ(Rows(book->m_TextList), (std::vector<std::string>{"Maus", "Katze", "Hund"}));
    EXPECT_EQ(book->m_TextList.GetSelectionMark(), 1) << "Katze stays chosen";

    // Maus went to the end: the editor opens on the chapter of the row clicked.
    OtherStationSaves([](CEditorDoc& project) { MoveChapter(project, "Tiere", 0, 2); });
    EXPECT_EQ(EditorOpenedOn([&] { DoubleClickRow(book->m_TextList, 2); }), "Hund");
    book = Pane<CBookView>();
    EXPECT_EQ(Rows(book->m_TextList), (std::vector<std::string>{"Katze", "Hund", "Maus"}));

    // A chapter deleted meanwhile opens nothing; the pane shows it gone.
    OtherStationSaves([](CEditorDoc& project) {
        project.SetActiveBook(project.GetBookByTitlePos("Tiere"));
        project.SetActiveKapitel(0);
        project.DeleteActiveText();
    });
    EXPECT_EQ(EditorOpenedOn([&] { DoubleClickRow(book->m_TextList, 0); }), "");
    book = Pane<CBookView>();
    EXPECT_EQ(Rows(book->m_TextList), (std::vector<std::string>{"Hund", "Maus"}));

    // A book put before the others: the tree's node of Meer still has the old index and opens Meer.
    OtherStationSaves([](CEditorDoc& project) {
        project.AddBook("Wald", "");
        project.m_Books.MoveUp(project.m_Books.FindIndex(2));
        project.m_Books.MoveUp(project.m_Books.FindIndex(1));
    });
    book = ShowBook("Meer");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->m_strTitel, CString("Meer"));
    EXPECT_EQ(Rows(book->m_TextList), std::vector<std::string>{"Wal"});
    // The project's pane shows the books as they are, and so does the tree.
    Select(ProjectNode());
    EXPECT_EQ(Rows(Pane<CTexteEditView>()->m_BookList), (std::vector<std::string>{"Wald", "Tiere", "Meer"}));
    EXPECT_EQ(BookNodes(), (std::vector<std::string>{"Wald:0", "Tiere:1", "Meer:2"}));
}

// The lock was lost while the editor was up (the server let it go): another station saved the
// project meanwhile, or holds the lock now and may save at any moment. OK then writes nothing:
// not the project, not the compiled book; the learner is told and the editor stays with the text
// typed.
TEST_F(SharedProjectTest, AChangedBookFileIsNeverWrittenWhereALinkInItsFoldersPlaceLeads)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
    // Another account that writes the shared folder puts a link to a folder of this user's in the
    // place of the project's book files; that folder holds a book file of the same name.
    const fs::path own = m_dir / "own";
    fs::rename(m_dir / "Vorlagen/Eigene Lesetexte.book", own);
    fs::create_directory_symlink(own, m_dir / "Vorlagen/Eigene Lesetexte.book");
    const std::string before = ReadBytes(own / "Tiere.book");
    auto names = [&own] {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(own))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> there = names();
    Open();
    CBookView* book = ShowBook("Tiere");
    ASSERT_NE(book, nullptr);

    // A chapter moved down and a description typed: both change the book file in their project's
    // folder, and change the project alone when a link stands there.
    ClickRow(book->m_TextList, 0);
    Click(*book, CBookView::kDown);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Tiere(Katze,Hund)");
    book = Pane<CBookView>();
    ASSERT_NE(book, nullptr);
    TypeIntoDescription(*book);
    m_clock.Settle();
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    ASSERT_TRUE(project.OnOpenDocument(ProjectPath()));
    EXPECT_EQ(project.m_Books.GetHead()->m_Beschreibung, "x");
    EXPECT_EQ(ReadBytes(own / "Tiere.book"), before) << "nothing written through the link";
    EXPECT_EQ(names(), there) << "nor beside the file";
    EXPECT_TRUE(fs::is_symlink(m_dir / "Vorlagen/Eigene Lesetexte.book"));
}

TEST_F(SharedProjectTest, AfterALostLockOkWritesOverNothing)
{
    const CString changed = pellix::FromUtf8("Das Projekt wurde inzwischen an einem anderen Rechner "
                                             "geändert.\nIhre Änderung wurde nicht gespeichert.");
    const CString held = pellix::FromUtf8("Texte können momentan nicht bearbeitet werden,\nda sie von tom am Rechner "
                                          "station2 zur Bearbeitung geöffnet sind.");
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        CString told;
        std::vector<std::string> rows;
    } cases[] = {
        {"another station saved",
         [this] {
             TextsLockServer::holder.clear();
             OtherStationSaves([](CEditorDoc& project) { MoveChapter(project, "Tiere", 1, 0); });
         },
         changed, {"Katze", "Hund"}},
        {"another station holds the lock", [] { TextsLockServer::holder = TextsLockServer::other; }, held,
         {"Hund", "Katze"}},
    };
    SaveProject({{"Tiere", {}}});
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextsLockServer::Reset();
        SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
        Select(ProjectNode());
        CBookView* book = ShowBook("Tiere");
        ASSERT_NE(book, nullptr);
        const fs::path bookFile = m_dir / "Vorlagen/Eigene Lesetexte.book/Tiere.book";
        const std::string compiled = ReadBytes(bookFile);
        std::string theirs;
        bool stayed = false;
        m_messages.Clear();
        WhenShown([&] {
            CDialog* editor = ModalDialog();
            ASSERT_NE(editor, nullptr);
            c.meanwhile();
            theirs = ProjectBytes();
            editor->SetDlgItemText(I::kText, "Der Hund bellt laut.");
            editor->SendMessage(WM_COMMAND, IDOK, 0);
            stayed = ModalDialog() == editor;
            m_messages.QueueAnswer(IDYES); // the typed text is given up
            editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        DoubleClickRow(book->m_TextList, 0);
        m_clock.Settle();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(ProjectBytes(), theirs);
        EXPECT_EQ(ReadBytes(bookFile), compiled);
        ASSERT_EQ(Shown().size(), 2u);
        EXPECT_EQ(Shown()[0], c.told);
        EXPECT_EQ(Rows(Pane<CBookView>()->m_TextList), c.rows);
    }
}

// The steering station has the texts reloaded while the editor is up: the book's pane goes with
// its node, and the editor's end touches nothing of it.
TEST_F(SharedProjectTest, AReloadOfTheTextsWhileTheEditorIsUpFreesNothingUnderIt)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}}, true);
    Open();
    CBookView* book = ShowBook("Tiere");
    ASSERT_NE(book, nullptr);
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        WhenShown([&] {
            CDialog* editor = ModalDialog();
            ASSERT_NE(editor, nullptr);
            m_tree->SendMessage(WM_TREECOMMAND, 2);
            m_clock.Settle();
            if (button == IDOK)
                editor->SetDlgItemText(I::kText, "Der Hund bellt laut.");
            editor->SendMessage(WM_COMMAND, button, 0);
        });
        DoubleClickRow(book->m_TextList, 0);
        m_clock.Settle();
        EXPECT_EQ(TextsLockServer::holder, "") << "given back";
        book = ShowBook("Tiere");
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(Rows(book->m_TextList), std::vector<std::string>{"Hund"});
    }
}

// A chapter comes back from the bin into the project only under the texts lock: while another
// station holds it, the restore is refused with the holder named and the bin keeps the chapter.
TEST_F(SharedProjectTest, RestoringFromTheBinWaitsForTheTextsLock)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
    Open();
    CBookView* book = ShowBook("Tiere");
    ASSERT_NE(book, nullptr);
    m_messages.QueueAnswer(IDOK); // yes, delete it
    ClickRow(book->m_TextList, 1);
    Click(*book, CBookView::kDeleteChapter);
    m_clock.Settle();
    ASSERT_EQ(Project(), "Tiere(Hund)");
    ASSERT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);

    TextsLockServer::holder = TextsLockServer::other;
    const std::string before = ProjectBytes();
    EXPECT_EQ(RestoreFirstBinRow(),
              (std::vector<CString>{pellix::FromUtf8("Wollen Sie die ausgewählten Objekte wiederherstellen?"),
                                    pellix::FromUtf8("Texte können momentan nicht bearbeitet werden,\nda sie von tom "
                                                     "am Rechner station2 zur Bearbeitung geöffnet sind.")}));
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);

    TextsLockServer::holder.clear();
    RestoreFirstBinRow();
    EXPECT_EQ(Project(), "Tiere(Hund,Katze)");
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
    EXPECT_EQ(TextsLockServer::holder, "") << "given back";
}

// A station without its server brings no word list back into the lists the stations share, as
// it brings back no book: the bin keeps the list, and the folder map stays as it was.
TEST_F(SharedProjectTest, AStationWithoutItsServerRestoresNoWordList)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}}, true);
    Open();
    const fs::path lists = m_dir / "Vorlagen" / "Wortlisten";
    CWortListeDlg list;
    list.AddWort("Apfel");
    m_doc->m_TrashList.AddWordList(list, CString(lists.c_str()), "Eigenes Material\\Wortlisten\\Obst", "Essen");
    m_app->m_bNetworkConnected = 0;
    EXPECT_EQ(RestoreFirstBinRow(),
              (std::vector<CString>{pellix::FromUtf8("Wollen Sie die ausgewählten Objekte wiederherstellen?"),
                                    pellix::FromUtf8("Keine Verbindung zum Server: was die Arbeitsplätze teilen, "
                                                     "kann jetzt nicht bearbeitet werden.")}));
    EXPECT_FALSE(fs::exists(lists)) << "nothing written into the shared lists";
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
}

namespace {

// Every file under the folders with its bytes: what the stations share, as it stands.
std::map<std::string, std::string> FilesUnder(std::initializer_list<fs::path> folders)
{
    std::map<std::string, std::string> files;
    for (const fs::path& folder : folders)
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                files[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<folder>";
    return files;
}

// A box as the learner sees it: while the box whose text holds `match` is up, something happens.
class BoxWhileItIsUp : public pellix::ScriptedSink {
public:
    CString match;
    std::function<void()> meanwhile;
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        if (text.Find(match) >= 0)
            if (auto fn = std::exchange(meanwhile, nullptr))
                fn();
        return ScriptedSink::MessageBox(owner, text, caption, type);
    }
};

} // namespace

// The server goes while the learner answers the question before a restore writes over a book,
// a chapter or a word list, or another station takes the lock meanwhile: the restore writes
// nothing the stations share (the compiled texts neither), says why, and the entry stays.
TEST_F(SharedProjectTest, ARestoreAfterTheLockWentWritesNoSharedFile)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
    Open();
    const fs::path lists = m_dir / "Vorlagen" / "Wortlisten";
    WriteBytes(lists / "Obst.wrdlst", "alt");
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    ASSERT_TRUE(project.OnOpenDocument(ProjectPath()));
    const CBook tiere(*project.m_Books.GetHead());
    const struct {
        const char* what;
        std::function<void()> add;
        const char* question;
    } entries[] = {
        {"a book",
         [&] { m_doc->m_TrashList.AddBook(tiere, Path("Vorlagen"), "Eigenes Material\\Eigene Lesetexte"); },
         "existiert bereits"},
        {"a chapter",
         [&] {
             m_doc->m_TrashList.AddText(tiere.m_pTexte[0], Path("Vorlagen"),
                                        "Eigenes Material\\Eigene Lesetexte\\Tiere");
         },
         "existiert bereits"},
        {"a word list",
         [&] {
             CWortListeDlg list;
             list.AddWort("Apfel");
             m_doc->m_TrashList.AddWordList(list, CString(lists.c_str()), "Eigenes Material\\Wortlisten\\Essen",
                                            "Obst");
         },
         "  Obst"},
    };
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        const char* told;
    } losses[] = {
        {"the server went", [this] { m_app->m_bNetworkConnected = 0; }, "Keine Verbindung zum Server"},
        {"another station took the lock", [] { TextsLockServer::holder = TextsLockServer::other; }, "von tom am Rechner"},
    };
    for (const auto& entry : entries) {
        for (const auto& loss : losses) {
            SCOPED_TRACE(std::string(entry.what) + ", " + loss.what);
            TextsLockServer::Reset();
            m_app->m_bNetworkConnected = 1;
            m_doc->m_TrashList.RemoveAllAndDelete();
            entry.add();
            m_doc->UpdateViews(nullptr, 3);
            const auto before = FilesUnder({m_dir / "Vorlagen", m_dir / "Texte"});
            BoxWhileItIsUp boxes;
            boxes.match = pellix::FromUtf8(entry.question);
            boxes.meanwhile = loss.meanwhile;
            boxes.QueueAnswer(IDOK); // restore
            boxes.QueueAnswer(IDOK); // write over it
            {
                pellix::ScopedMessageSink scoped(&boxes);
                Select(Slot(kSlotTrash));
                auto* bin = Pane<CTrashFormView>();
                ASSERT_NE(bin, nullptr);
                SelectRow(bin->m_List, 0);
                Click(*bin, CTrashFormView::kRestore);
                m_clock.Settle();
            }
            EXPECT_EQ(boxes.meanwhile, nullptr) << "the question was not asked";
            EXPECT_TRUE(FilesUnder({m_dir / "Vorlagen", m_dir / "Texte"}) == before) << "a shared file was written";
            EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
            ASSERT_GE(boxes.shown().size(), 3u);
            EXPECT_GE(boxes.shown()[2].text.Find(pellix::FromUtf8(loss.told)), 0) << boxes.shown()[2].text.GetString();
        }
    }
    m_app->m_bNetworkConnected = 1;
}

namespace {

// Types into a control, a key event a character.
void TypeInto(QWidget* widget, const char* text)
{
    for (const QChar ch : QString::fromUtf8(text)) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &e);
        }
    }
}

} // namespace

// Renaming in the book list as the learner does it: F2 on the chosen book, the name typed, Enter.
// A title another book has is refused before the question whether to rename; a free one (a word
// list's name among them) is asked about and taken.
TEST_F(BooksPanesTest, F2RenamesABookAndATakenTitleIsRefusedBeforeTheQuestion)
{
    SaveProject({{"Tiere", {}}, {"Meer", {}}});
    Open();
    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    auto rename = [&](const char* typed) {
        PressKey(books->m_BookList.GetWidget(), Qt::Key_Home); // the first book chosen by key
        PressKey(books->m_BookList.GetWidget(), Qt::Key_F2);
        CEdit* edit = books->m_BookList.GetEditControl();
        ASSERT_NE(edit, nullptr);
        PressKey(edit->GetWidget(), Qt::Key_Backspace); // the whole name is selected
        TypeInto(edit->GetWidget(), typed);
        PressKey(edit->GetWidget(), Qt::Key_Return);
        m_clock.Settle();
    };

    m_messages.Clear();
    rename("meer");
    CString taken = CStringEx(22019);
    taken.Replace("%name", "meer");
    EXPECT_EQ(Shown(), std::vector<CString>{taken});
    EXPECT_EQ(Project(), "Tiere() Meer()");

    // A title longer than a book's may be is refused with the reason, never cut.
    m_messages.Clear();
    rename("Märchen für Jörg – Frühjahr und Sommer 2026!");
    EXPECT_EQ(Shown(), std::vector<CString>{pellix::FromUtf8("Bitte geben Sie höchstens 35 Zeichen ein.")});
    EXPECT_EQ(Project(), "Tiere() Meer()");

    // A word list of the name is no book: the name is free for one.
    CWinAppEx* app = AfxGetAppEx();
    const LANGUAGES_TYPE language = app->GetLanguageKontent();
    const CFileName lists = app->GetPathWortlisten(language) ^ app->GetLanguageKontentDIC(language, FALSE);
    fs::create_directories(pellix::ToNativePath(lists));
    std::ofstream(pellix::ToNativePath(lists ^ "Zoo.wrdlst")) << "x";
    m_messages.Clear();
    rename("Zoo");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], pellix::FromUtf8("Wollen Sie dieses Objekt wirklich umbenennen?"));
    EXPECT_EQ(Project(), "Zoo() Meer()");
    EXPECT_EQ(Rows(books->m_BookList), (std::vector<std::string>{"Zoo", "Meer"}));
    EXPECT_EQ(BookNodes(), (std::vector<std::string>{"Zoo:0", "Meer:1"}));
}

// Both stations show a book and type its description. What is typed here replaces the description
// this pane showed, never one station 2 saved since: the learner is told, is offered to keep what
// was typed (a text file or the clipboard), and the pane shows station 2's. A project station 2 changed elsewhere (a chapter moved) takes the description typed here,
// the compiled book too.
TEST_F(SharedProjectTest, ADescriptionTypedAtBothStationsIsNotLostSilently)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
    Open();
    const CString changed = pellix::FromUtf8("Das Projekt wurde inzwischen an einem anderen Rechner "
                                             "geändert.\nIhre Änderung wurde nicht gespeichert.");
    auto described = [this](const std::function<void(CBook&)>& station2) {
        CBookView* book = ShowBook("Tiere");
        ASSERT_NE(book, nullptr);
        OtherStationSaves([&](CEditorDoc& project) {
            project.SetActiveBook(project.GetBookByTitlePos("Tiere"));
            station2(*project.GetActiveBook());
        });
        TypeIntoDescription(*book);
        m_clock.Settle();
    };
    auto descriptions = [this] {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        EXPECT_TRUE(project.OnOpenDocument(ProjectPath()));
        CBook compiled;
        EXPECT_TRUE(compiled.OnOpenDocument(Path("Vorlagen/Eigene Lesetexte.book/Tiere.book"), FALSE, FALSE));
        return std::pair(std::string(project.m_Books.GetHead()->m_Beschreibung.View()),
                         std::string(compiled.m_Beschreibung.View()));
    };

    m_messages.Clear();
    QGuiApplication::clipboard()->clear();
    m_messages.QueueAnswer(IDOK);
    m_messages.QueueAnswer(IDNO); // what was typed goes to the clipboard, not to a file
    described([](CBook& book) { book.m_Beschreibung = "Von Station 2"; });
    EXPECT_EQ(Shown(), (std::vector<CString>{changed,
                                             pellix::FromUtf8("Ihre Eingaben können nicht gespeichert werden. Möchten "
                                                              "Sie sie als Textdatei an einem anderen Ort sichern?\n\n"
                                                              "Mit „Nein“ werden sie in die Zwischenablage kopiert."),
                                             pellix::FromUtf8("Ihre Eingaben wurden in die Zwischenablage kopiert.")}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x")) << "the typed description is kept";
    EXPECT_EQ(descriptions().first, "Von Station 2");
    CString shown;
    Pane<CBookView>()->GetDlgItemText(CBookView::kDescription, shown);
    EXPECT_EQ(shown, "Von Station 2");

    m_messages.Clear();
    described([](CBook& book) { book.MoveDown(0); });
    EXPECT_EQ(Shown(), std::vector<CString>{});
    EXPECT_EQ(descriptions(), std::pair(std::string("Von Station 2x"), std::string("Von Station 2x")));
    EXPECT_EQ(Project(), "Tiere(Katze,Hund)");
    EXPECT_EQ(TextsLockServer::holder, "") << "given back";
}

// While the learner reads that another station changed the description, the tree rebuilds its
// book nodes (a reload of the texts delivered by the box's loop) and the book's pane goes: what
// was typed is still offered, and nothing of the gone pane is touched.
TEST_F(SharedProjectTest, ThePaneGoneWhileTheDescriptionsBoxIsUpIsNotTouched)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}}, true);
    Open();
    CBookView* book = ShowBook("Tiere");
    ASSERT_NE(book, nullptr);
    OtherStationSaves([](CEditorDoc& project) {
        project.SetActiveBook(project.GetBookByTitlePos("Tiere"));
        project.GetActiveBook()->m_Beschreibung = "Von Station 2";
    });
    BoxWhileItIsUp sink;
    sink.match = pellix::FromUtf8("anderen Rechner");
    sink.meanwhile = [this] {
        m_tree->SendMessage(WM_TREECOMMAND, 2);
        m_clock.Settle();
    };
    sink.QueueAnswer(IDOK);
    sink.QueueAnswer(IDNO); // what was typed goes to the clipboard
    QGuiApplication::clipboard()->clear();
    pellix::ScopedMessageSink scoped(&sink);
    // An "x" typed at the end of the description, then a click into the tree (the pane may be gone).
    CWnd* description = book->GetDlgItem(CBookView::kDescription);
    FocusOn(*description);
    PressKey(description->GetWidget(), Qt::Key_End);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(description->GetWidget(), &typed);
    FocusOn(Tree());
    m_clock.Settle();
    EXPECT_EQ(std::count_if(sink.shown().begin(), sink.shown().end(),
                            [](const auto& box) { return box.text.Find(pellix::FromUtf8("als Textdatei")) >= 0; }),
              1)
        << "what was typed is offered once";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x"));
}

// The same while the learner answers whether a chapter goes: the answer deletes nothing once the
// pane that asked is gone, and nothing of it is touched.
TEST_F(SharedProjectTest, ThePaneGoneWhileTheDeleteQuestionIsUpDeletesNothing)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}, {"Katze", "Die Katze schläft."}}}}, true);
    Open();
    CBookView* book = ShowBook("Tiere");
    ASSERT_NE(book, nullptr);
    ClickRow(book->m_TextList, 0);
    BoxWhileItIsUp sink;
    sink.match = pellix::FromUtf8("wirklich gelöscht");
    sink.meanwhile = [this] {
        m_tree->SendMessage(WM_TREECOMMAND, 2);
        m_clock.Settle();
    };
    sink.QueueAnswer(IDOK);
    pellix::ScopedMessageSink scoped(&sink);
    Click(*book, CBookView::kDeleteChapter);
    m_clock.Settle();
    EXPECT_EQ(Project(), "Tiere(Hund,Katze)");
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
    EXPECT_EQ(TextsLockServer::holder, "");
}

// Answers the offer to keep typed work with "No" (the clipboard) and the question before typed
// work goes with "Yes"; every other box with its default.
class KeepingSink : public pellix::ScriptedSink {
public:
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        if ((type & MB_TYPEMASK) == MB_YESNOCANCEL)
            QueueAnswer(IDNO);
        else if ((type & MB_TYPEMASK) == MB_YESNO && text.Find("verwerfen") != -1)
            QueueAnswer(IDYES);
        ++(((type & MB_TYPEMASK) == MB_YESNOCANCEL) ? offers : others);
        return ScriptedSink::MessageBox(owner, text, caption, type);
    }
    int offers = 0;
    int others = 0;
};

// A refused store of typed text, as the learner meets it: another station holds the texts, the
// server is gone, or the disk is full.
struct Refusal {
    const char* what;
    std::string holder; // the lock's holder; empty: granted
    bool diskFull;
};
const Refusal kRefusals[] = {
    {"another station holds the texts", "EDIT_TEXTE*tom*station2*01.02.2026 10:00:00", false},
    {"the server is gone", "Keine Verbindung zum Server", false},
    {"the disk is full", "", true},
};

// Runs act with the disk full (writes beyond a few bytes refused) when asked.
void MaybeDiskFull(bool full, const std::function<void()>& act)
{
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const auto ignored = ::signal(SIGXFSZ, SIG_IGN);
    if (full) {
        rlimit limited = unlimited;
        limited.rlim_cur = 4;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    act();
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ::signal(SIGXFSZ, ignored);
}

void TypeInto(CDialog& dialog, int id, const char* text)
{
    CWnd* field = dialog.GetDlgItem(id);
    dialog.SetForegroundWindow();
    field->SetFocus();
    for (int i = 0; i < 100 && QApplication::focusWidget() != field->GetWidget(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field->GetWidget());
    for (const QChar ch : QString::fromUtf8(text)) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field->GetWidget(), &key);
    }
}

// "Buch einfügen" whose store is refused keeps the dialog with the title and description as
// typed and offers to keep them; a title another station took meanwhile is said, and the dialog
// stays for another one. Leaving it then asks before the typing goes.
TEST_F(SharedProjectTest, ARefusedNewBookKeepsTheDialogWithWhatWasTyped)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}}, true);
    Open();
    struct Case {
        const char* what;
        std::string holder;
        bool diskFull;
        bool takenMeanwhile;
    };
    std::vector<Case> cases;
    for (const Refusal& r : kRefusals)
        cases.push_back({r.what, r.holder, r.diskFull, false});
    cases.push_back({"the title was taken meanwhile", "", false, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeepingSink boxes;
        pellix::ScopedMessageSink scoped(&boxes);
        QGuiApplication::clipboard()->clear();
        Select(ProjectNode());
        const std::string before = ProjectBytes();
        bool open = false;
        CString title, description;
        WhenShown([&] {
            CDialog* dialog = ModalDialog();
            ASSERT_NE(dialog, nullptr);
            TypeInto(*dialog, I::kBookTitle, "Wald");
            TypeInto(*dialog, I::kBookDescription, "Von Tieren");
            if (c.takenMeanwhile)
                OtherStationSaves([](CEditorDoc& project) { project.AddBook("Wald", "Von Station 2"); });
            TextsLockServer::holder = c.holder;
            MaybeDiskFull(c.diskFull, [&] { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
            TextsLockServer::holder.clear();
            open = dialog->GetSafeHwnd() && dialog->IsWindowVisible();
            dialog->GetDlgItemText(I::kBookTitle, title);
            dialog->GetDlgItemText(I::kBookDescription, description);
            PressKey(dialog->GetDlgItem(I::kBookTitle)->GetWidget(), Qt::Key_Escape);
        });
        Click(*Pane<CTexteEditView>(), CTexteEditView::kNewBook);
        m_clock.Settle();
        EXPECT_TRUE(open) << "the dialog stays";
        EXPECT_EQ(title, "Wald");
        EXPECT_EQ(description, "Von Tieren");
        EXPECT_EQ(boxes.offers, c.takenMeanwhile ? 0 : 1) << "a refused store offers to keep the typing";
        if (!c.takenMeanwhile) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Wald\r\n\r\nVon Tieren"));
            EXPECT_EQ(ProjectBytes(), before);
        }
        EXPECT_EQ(ModalDialog(), nullptr) << "Esc, answered yes, ended it";
    }
}

// A book's description whose store is refused stays in the pane as typed and is offered to be
// kept, once: the pane moving on later loses nothing unoffered.
TEST_F(SharedProjectTest, ARefusedDescriptionIsOfferedToBeKept)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}}, true);
    Open();
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        KeepingSink boxes;
        pellix::ScopedMessageSink scoped(&boxes);
        QGuiApplication::clipboard()->clear();
        CBookView* book = ShowBook("Tiere");
        ASSERT_NE(book, nullptr);
        const std::string before = ProjectBytes();
        const auto refused = [&](const std::function<void()>& act) {
            TextsLockServer::holder = r.holder;
            MaybeDiskFull(r.diskFull, act);
            TextsLockServer::holder.clear();
            m_clock.Settle();
        };
        refused([&] { TypeIntoDescription(*book); });
        EXPECT_EQ(boxes.offers, 1);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x"));
        CString shown;
        book->GetDlgItemText(CBookView::kDescription, shown);
        EXPECT_EQ(shown, "x") << "the pane keeps what was typed";
        EXPECT_EQ(ProjectBytes(), before);
        refused([&] {
            FocusOn(*book->GetDlgItem(CBookView::kDescription));
            FocusOn(book->m_TextList);
        });
        EXPECT_EQ(boxes.offers, 1) << "offered once for one text";
        Select(ProjectNode()); // moves on, the typing put back
    }
}

// A book's rename whose save is refused (the disk full) keeps the rename dialog with the typed
// title, and the tree goes on showing the title the book has.
TEST_F(SharedProjectTest, ARefusedBookRenameKeepsTheDialogAndTheTitle)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}}, true);
    Open();
    Select(ProjectNode());
    auto* books = Pane<CTexteEditView>();
    ASSERT_NE(books, nullptr);
    ClickRow(books->m_BookList, 0);
    const std::string before = ProjectBytes();
    CRenameObjectDialog dialog(books);
    dialog.m_pTarget = books;
    bool stayed = false;
    CString typed;
    std::vector<std::string> nodes;
    m_messages.Clear();
    m_messages.QueueAnswer(IDOK); // the refusal
    WhenShown([&] {
        CWnd* name = dialog.GetDlgItem(CRenameObjectDialog::kNewName);
        name->SetWindowText("Wald");
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CRenameObjectDialog::kNewName, EN_CHANGE),
                           reinterpret_cast<LPARAM>(name->GetSafeHwnd()));
        MaybeDiskFull(true, [&] { PressKey(name->GetWidget(), Qt::Key_Return); });
        m_clock.Settle();
        stayed = ModalDialog() == &dialog;
        dialog.GetDlgItemText(CRenameObjectDialog::kNewName, typed);
        nodes = BookNodes();
        m_messages.QueueAnswer(IDYES); // the typed title may go
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    dialog.DoModal();
    EXPECT_TRUE(stayed) << "the dialog stays with what was typed";
    EXPECT_EQ(typed, "Wald");
    EXPECT_EQ(nodes, std::vector<std::string>{"Tiere:0"});
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_EQ(Rows(books->m_BookList), std::vector<std::string>{"Tiere"});
}

// The pane does not stay with a refused description once the learner leaves it: when the offer
// to keep the text is cancelled, the text goes to a file of the user's own data, and the box
// says where.
TEST_F(SharedProjectTest, ARefusedDescriptionWhoseOfferIsCancelledIsKeptInTheUsersData)
{
    SaveProject({{"Tiere", {{"Hund", "Der Hund bellt."}}}}, true);
    Open();
    CBookView* book = ShowBook("Tiere");
    ASSERT_NE(book, nullptr);
    m_messages.Clear();
    m_messages.QueueAnswer(IDOK);     // the refusal that names the holder
    m_messages.QueueAnswer(IDCANCEL); // the offer to keep the text
    TextsLockServer::holder = TextsLockServer::other;
    TypeIntoDescription(*book);
    TextsLockServer::holder.clear();
    m_clock.Settle();
    Select(ProjectNode()); // the learner moves on
    std::vector<fs::path> kept;
    if (fs::exists(m_dir / "data"))
        for (const auto& e : fs::recursive_directory_iterator(m_dir / "data"))
            if (e.path().extension() == ".txt")
                kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << "the typed description is kept";
    EXPECT_EQ(ReadBytes(kept[0]), "x\n");
    const std::vector<CString> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], pellix::FromUtf8("Ihre Eingaben wurden in dieser Datei gesichert:\n\n") +
                            pellix::FromUtf8(kept[0].string()));
}
