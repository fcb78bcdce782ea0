// The navigation tree in the main window's layout (tree over a strip on the left, one exchangeable
// pane on the right) on a profile with settings: the build order and icons, the node operations,
// the pane switch a selection makes, print forwarding, document hints, and the device-notice
// debounce on the virtual clock. The right-hand panes are stand-ins named through the tree's
// class lookup, so the real ones of later parts never clash with them.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/TextProp.h"
#include "craftbay/EditorDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/app/Splitter.h"
#include "pellix/tests/ProfileFixture.h"
#include "pellix/tree/LeftView.h"
#include "platform/ui/FileCommandIds.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace pellix::tree;

namespace {

// Each pane's constructor adds one here under its own class name, so a test can tell a pane made
// anew from one kept; two reading nodes in a row leave "ReadingPane" at 1.
std::map<std::string, int> g_made;                     // pane class -> views made
// Each pane's OnPrintRequest appends its name and the WPARAM it got. The print test clears it per
// case, so only what reached the pane just shown is compared.
std::vector<std::pair<std::string, WPARAM>> g_prints;  // pane class, WM_PRINTREQUEST code
// Raised by TestLeftView::RefreshSearchFolders. SetUp resets it, and the device test resets it
// again after Open because the first build also runs a search.
int g_searches = 0;                                    // device-timer searches
// Returned by TestLeftView::GetOwnBooksFolder. SetUp points it at the profile's "Vorlagen" folder,
// which SaveProject writes into and the GetBsdPath results are compared against.
CString g_ownBooks;                                    // the own-books folder of the test tree

// Defines a drawing-free CView subclass that counts its constructions and records WM_PRINTREQUEST
// under #Name. IMPLEMENT_DYNCREATE also stores #Name as the runtime class name, which is why
// RightPane can compare against plain strings such as "ReadingPane". Because the macro expands the
// message map and the dynamic-creation code, it must be used at namespace scope.
#define STAND_IN(Name)                                                                    \
    class Name : public CView {                                                           \
        DECLARE_DYNCREATE(Name)                                                           \
    public:                                                                               \
        Name() { ++g_made[#Name]; }                                                       \
        void OnDraw(CDC*) override {}                                                     \
        afx_msg LRESULT OnPrintRequest(WPARAM w, LPARAM)                                  \
        {                                                                                 \
            g_prints.emplace_back(#Name, w);                                              \
            return 0;                                                                     \
        }                                                                                 \
        DECLARE_MESSAGE_MAP()                                                             \
    };                                                                                    \
    IMPLEMENT_DYNCREATE(Name, CView)                                                      \
    BEGIN_MESSAGE_MAP(Name, CView)                                                        \
    ON_MESSAGE(WM_PRINTREQUEST, OnPrintRequest)                                           \
    END_MESSAGE_MAP()

// StripPane fills the cell under the tree and HomePane is the first right pane; the other five are
// reached only through FindPaneClass.
STAND_IN(HomePane)
STAND_IN(ReadingRootPane)
STAND_IN(ReadingPane)
STAND_IN(ExercisePane)
STAND_IN(PrintStationPane)
STAND_IN(TrashPane)
STAND_IN(StripPane)

class TestLeftView : public CLeftView {
    // Dynamic creation is required because MainLayout and CMainFrame create this view from a
    // RUNTIME_CLASS rather than with new.
    DECLARE_DYNCREATE(TestLeftView)
protected:
    // Project scans read the test folder instead of the real own-books folder.
    CFileName GetOwnBooksFolder() const override { return g_ownBooks; }
    // Maps the pane names the tree asks for to the panes above. An unknown name yields nullptr;
    // the selection test shows the welcome pane is then shown.
    CRuntimeClass* FindPaneClass(const char* name) const override
    {
        // Built once on the first call and shared by every test, which is fine because it holds
        // only class pointers.
        static const std::map<std::string, CRuntimeClass*> panes = {
            {"CHome", RUNTIME_CLASS(HomePane)},
            {"CLesenRootView", RUNTIME_CLASS(ReadingRootPane)},
            {"CLesenView", RUNTIME_CLASS(ReadingPane)},
            {"CDiagnoseView", RUNTIME_CLASS(ExercisePane)},
            {"CDruckstationView", RUNTIME_CLASS(PrintStationPane)},
            {"CTrashFormView", RUNTIME_CLASS(TrashPane)},
        };
        auto it = panes.find(name);
        return it == panes.end() ? nullptr : it->second;
    }
    // Every run of the device timer (and of the first build) asks for the folders once.
    BOOL RefreshSearchFolders() override
    {
        // Counted so the debounce test can check that three quick notices end in exactly one
        // search.
        ++g_searches;
        // Every call returns FALSE.
        return FALSE;
    }
};
IMPLEMENT_DYNCREATE(TestLeftView, CLeftView)

class MainLayout : public CFrameWnd {
public:
    // Builds the window layout. The outer 1x2 splitter holds, in cell (0,0), the inner 2x1
    // splitter with the tree over StripPane, and HomePane on the right. The inner splitter must
    // take outer.IdFromRowCol(0,0) as its ID, or the outer splitter does not treat it as its left
    // pane. Any failed step returns FALSE, so Create fails and Open's assertion stops the test.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        if (!outer.CreateStatic(this, 1, 2)
            || !inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0))
            || !inner.CreateView(0, 0, RUNTIME_CLASS(TestLeftView), CSize(200, 300), ctx)
            || !inner.CreateView(1, 0, RUNTIME_CLASS(StripPane), CSize(200, 40), ctx)
            || !outer.CreateView(0, 1, RUNTIME_CLASS(HomePane), CSize(10, 10), ctx))
            return FALSE;
        // Column 0 gets an ideal width of 200 and a minimum of 100. Both RecalcLayout calls come
        // after all panes exist, so the sizes are applied.
        outer.SetColumnInfo(0, 200, 100);
        outer.RecalcLayout();
        inner.RecalcLayout();
        return TRUE;
    }
    // Public so the fixture can reach panes by cell: inner (0,0) is the tree and outer (0,1) is
    // the pane that switches.
    CSplitter outer, inner;
};

// One tree node as flattened by Rows: its depth, its text and the icon id from GetItemIconId. The
// defaulted == lets a whole tree be compared with a single EXPECT_EQ.
struct Row {
    int depth;
    std::string text;
    int kind;
    bool operator==(const Row&) const = default;
};
// gtest finds this by argument-dependent lookup and uses it to print Rows when an expectation
// fails, indenting two spaces per level. A depth-2 node "Tiere" prints as four spaces, "Tiere" and
// its kind in brackets.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << std::string(r.depth * 2, ' ') << r.text << " [" << r.kind << "]";
}

} // namespace

// Builds on ProfileTest, which supplies m_doc, m_dir, m_app and m_messages as used below.
class LeftViewTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        // The globals outlive each test, so they are reset here before any window makes panes.
        g_made.clear();
        g_prints.clear();
        g_searches = 0;
        // Same folder as the one created on the next line, so GetOwnBooksFolder names an existing
        // directory.
        g_ownBooks = CString((m_dir / "Vorlagen").string().c_str());
        std::filesystem::create_directories(m_dir / "Vorlagen");
        // With m_bAutoDelete FALSE, closing the last view does not delete the document the profile
        // fixture owns through m_doc.
        m_doc->m_bAutoDelete = FALSE;
    }
    void TearDown() override
    {
        // m_frame stays null in tests that never call Open. Destroying a CFrameWnd also frees its
        // C++ object, so the frame is not deleted here.
        if (m_frame)
            m_frame->DestroyWindow();
        // Runs whatever is still queued or timed before the profile is torn down beneath it.
        m_clock.Settle();
        ProfileTest::TearDown();
    }

    // The document's list takes ownership of each settings object. Tests add them in a chosen
    // order to check that equal types keep it.
    void AddExercise(const char* name, int type)
    {
        auto* settings = new CEinstellungenDialog(nullptr, name);
        settings->m_eTestType = static_cast<Test_enum_type>(type);
        m_doc->m_DiagSettings.AddTail(settings);
    }
    // Reading-text properties are appended in order; the tree lists them in that order below the
    // reading root.
    void AddReading(const char* name)
    {
        auto* props = new CTextProp;
        props->m_Name = name;
        m_doc->m_TextProps.AddTail(props);
    }
    // Writes an editor project with the given book titles into the own-books folder. Saving the
    // same name again replaces it, which is how the rebuild test adds a book.
    void SaveProject(const char* file, std::vector<const char*> books)
    {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        project.OnNewDocument();
        for (const char* title : books)
            project.AddBook(title, "");
        ASSERT_TRUE(project.OnSaveDocument((m_dir / "Vorlagen" / file).c_str()));
    }
    // Makes the window and runs its first update, as the document template does.
    void Open()
    {
        m_frame = new MainLayout;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = m_doc.get();
        ASSERT_TRUE(m_frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0, &ctx));
        // The dynamic_cast fails unless inner (0,0) really holds the tree, so a broken layout
        // stops the test here.
        m_tree = dynamic_cast<CLeftView*>(m_frame->inner.GetPane(0, 0));
        ASSERT_NE(m_tree, nullptr);
        m_frame->InitialUpdateFrame(m_doc.get(), TRUE);
        m_clock.Settle();
    }
    CTreeCtrl& Tree() { return m_tree->GetTreeCtrl(); }
    // The profile stores node handles as untyped values, so they are cast back to tree handles
    // here.
    HTREEITEM Slot(TreeSlot slot) { return static_cast<HTREEITEM>(m_doc->m_hTreeItems[slot]); }
    std::string RightPane() { return m_frame->outer.GetPane(0, 1)->GetRuntimeClass()->m_lpszClassName; }
    // Walks the tree depth-first, each node followed by its children and then its next sibling,
    // which is the order the expected row lists are written in.
    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM node, int depth) {
            for (; node; node = Tree().GetNextSiblingItem(node)) {
                rows.push_back({depth, std::string(Tree().GetItemText(node).View()), m_tree->GetItemIconId(node)});
                walk(Tree().GetChildItem(node), depth + 1);
            }
        };
        walk(Tree().GetRootItem(), 0);
        return rows;
    }
    // SelectItem on its own only posts the switch, as the selection test shows, so Settle is
    // needed before the pane can be checked.
    void Select(HTREEITEM node)
    {
        ASSERT_TRUE(Tree().SelectItem(node));
        m_clock.Settle();
    }

    // Timers and posted messages move only when the test calls Advance or Settle, which makes the
    // debounce times exact.
    pellix::ui::VirtualClock m_clock;
    MainLayout* m_frame = nullptr;
    CLeftView* m_tree = nullptr;
};

// Exercise type 2 sorts before type 7, and Silben stays before Reime because both are type 7. The
// used map with the last node picks the icons: Reime is done, Woerter is done and Saetze, the last
// node, is marked last.
TEST_F(LeftViewTest, BuildsInOrderWithIconsFromThePracticeRecord)
{
    AddExercise("Silben", 7);
    AddExercise("Anlaute", 2);
    AddExercise("Reime", 7);
    AddReading("Woerter");
    AddReading("Saetze");
    m_doc->m_mapUsedNodes.SetAt("Reime", 1);
    m_doc->m_mapUsedNodes.SetAt("Saetze", 1);
    m_doc->m_mapUsedNodes.SetAt("Woerter", 1);
    m_doc->m_strLastNode = "Saetze";
    CBook book;
    // One book in the recycle bin is what gives the trash node kTrashFull.
    m_doc->m_TrashList.AddBook(book, "", "");
    SaveProject("A.bsd", {"Tiere", "Pflanzen"});
    // Not a project file, so it must be reported and shown without books, while C.bsd after it
    // still appears.
    WriteBytes(m_dir / "Vorlagen" / "B.bsd", "kein Projekt");
    SaveProject("C.bsd", {"Meer"});
    // Cleared so that only messages raised by the build count for the report check below.
    m_messages.Clear();
    Open();

    // Exercise settings by type (equal types keep their order), the reading root last; the
    // project that does not open shows without books and hides none after it.
    const std::vector<Row> expected = {
        {0, "Unterricht", kExerciseRoot},
        {1, "Anlaute", kDiagNew},
        {1, "Silben", kDiagNew},
        {1, "Reime", kDiagDone},
        {1, "Texte lesen", kReadingRoot},
        {2, "Woerter", kReadDone},
        {2, "Saetze", kReadLast},
        {0, "\xDC" "bungsmaterial erstellen", kOwnMaterialRoot},
        {1, "Wortlisten erstellen", kListEditor},
        {1, "Eigene Lesetexte", kOwnTextsProject},
        {2, "Tiere", kBook},
        {2, "Pflanzen", kBook},
        {1, "Eigene Lesetexte", kOwnTextsProject},
        {1, "Eigene Lesetexte", kOwnTextsProject},
        {2, "Meer", kBook},
        {0, "Hausaufgabe", kHomeworkFile},
        {0, "Druckstation", kPrintStation},
        {0, "Gel\xF6schte Objekte", kTrashFull},
    };
    EXPECT_EQ(Rows(), expected);
    EXPECT_FALSE(m_messages.shown().empty()) << "the broken project is reported";

    // The profile's slots name the nodes; the exercise root is current and shows the welcome.
    const struct {
        TreeSlot slot;
        int kind;
    } kSlots[] = {{kSlotExerciseRoot, kExerciseRoot}, {kSlotReadingRoot, kReadingRoot},
                 {kSlotOwnMaterialRoot, kOwnMaterialRoot}, {kSlotHomeworkRoot, kHomeworkFile},
                 {kSlotPrintStation, kPrintStation}, {kSlotTrash, kTrashFull}, {kSlotCurrent, kExerciseRoot}};
    for (const auto& s : kSlots)
        EXPECT_EQ(m_tree->GetItemIconId(Slot(s.slot)), s.kind) << s.slot;
    EXPECT_EQ(RightPane(), "HomePane");
    // Bold marks the current node.
    EXPECT_TRUE(Tree().GetItemState(Slot(kSlotExerciseRoot), TVIS_BOLD) & TVIS_BOLD);

    // Records behind the nodes: one per node, with what the other parts read.
    EXPECT_EQ(m_tree->GetNodes().GetCount(), Tree().GetCount());
    HTREEITEM anlaute = Tree().GetChildItem(Slot(kSlotExerciseRoot));
    EXPECT_EQ(m_tree->GetItemName(anlaute), CString("Anlaute"));
    // GetItemPosition gives a position in m_DiagSettings, so the record leads back to the settings
    // it was built from.
    EXPECT_EQ(m_doc->m_DiagSettings.GetItem(m_tree->GetItemPosition(anlaute))->m_strName, CString("Anlaute"));
    CString name;
    // The reading root carries no item name.
    EXPECT_FALSE(m_tree->LookupItemName(Slot(kSlotReadingRoot), name));
    // Not exact, so the lowercase "pflanzen" finds the book node Pflanzen. Its index is 1 as the
    // second book of A.bsd, and both the book and its project give A.bsd as their path.
    HTREEITEM project = m_tree->FindItemByText(Slot(kSlotOwnMaterialRoot), "pflanzen", FALSE);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(m_tree->GetBookIndex(project), 1);
    EXPECT_EQ(m_tree->GetBsdPath(project), g_ownBooks + "/A.bsd");
    EXPECT_EQ(m_tree->GetBsdPath(Tree().GetParentItem(project)), g_ownBooks + "/A.bsd");
    EXPECT_EQ(m_tree->GetBsdPath(Slot(kSlotOwnMaterialRoot)), CString());

    // A second build (hint 4) leaves no record of the first behind.
    m_doc->UpdateViews(nullptr, 4);
    m_clock.Settle();
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(m_tree->GetNodes().GetCount(), Tree().GetCount());
}

// With no exercise settings the reading root is the exercise root's only child, and an empty
// recycle bin gives kTrashEmpty.
TEST_F(LeftViewTest, AProfileWithoutExerciseSettingsHasOnlyTheReadingRoot)
{
    Open();
    HTREEITEM exercise = Slot(kSlotExerciseRoot);
    HTREEITEM only = Tree().GetChildItem(exercise);
    EXPECT_EQ(only, Slot(kSlotReadingRoot));
    EXPECT_EQ(Tree().GetNextSiblingItem(only), nullptr);
    EXPECT_EQ(m_tree->GetItemIconId(Slot(kSlotTrash)), kTrashEmpty);
}

TEST_F(LeftViewTest, PathsTextsAndTopLevel)
{
    AddReading("Silben");
    AddReading("Woerter");
    Open();
    HTREEITEM reading = Slot(kSlotReadingRoot);
    // Silben was added first, so Woerter is the second child of the reading root.
    HTREEITEM woerter = Tree().GetNextSiblingItem(Tree().GetChildItem(reading));
    // The path joins node texts with backslashes from the top-level node down; a top-level node's
    // path is its own text.
    EXPECT_EQ(m_tree->GetItemPath(woerter), CString("Unterricht\\Texte lesen\\Woerter"));
    EXPECT_EQ(m_tree->GetItemPath(Slot(kSlotTrash)), CString("Gel\xF6schte Objekte"));
    EXPECT_EQ(m_tree->GetTopLevelItem(woerter), Slot(kSlotExerciseRoot));
    EXPECT_EQ(m_tree->GetTopLevelItem(Slot(kSlotPrintStation)), Slot(kSlotPrintStation));

    const struct {
        HTREEITEM start;
        const char* text;
        BOOL exact;
        HTREEITEM found;
    } cases[] = {
        {Slot(kSlotExerciseRoot), "Woerter", TRUE, woerter},
        {Slot(kSlotExerciseRoot), "WOERTER", TRUE, woerter}, // deeper nodes ignore case
        {reading, "texte LESEN", FALSE, reading},
        {reading, "texte LESEN", TRUE, nullptr},             // the start itself compared exactly
        {reading, "Unterricht", FALSE, nullptr},             // only below the start
        {Slot(kSlotExerciseRoot), "Druckstation", FALSE, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_tree->FindItemByText(c.start, c.text, c.exact), c.found) << c.text << " exact " << c.exact;
}

TEST_F(LeftViewTest, SelectionSwitchesThePaneOnceTheCommandComesRound)
{
    AddExercise("Silben", 3);
    AddReading("Woerter");
    AddReading("Saetze");
    Open();
    ASSERT_EQ(RightPane(), "HomePane");
    HTREEITEM reading = Slot(kSlotReadingRoot);
    HTREEITEM woerter = Tree().GetChildItem(reading);
    HTREEITEM exercise = Tree().GetChildItem(Slot(kSlotExerciseRoot));

    // Selecting posts the switch; the pane changes only when it is delivered.
    ASSERT_TRUE(Tree().SelectItem(woerter));
    // The pane is still HomePane, but the current slot has already moved to the selected node.
    EXPECT_EQ(RightPane(), "HomePane");
    EXPECT_EQ(Slot(kSlotCurrent), woerter);
    m_clock.Settle();
    EXPECT_EQ(RightPane(), "ReadingPane");
    // After switching to the reading pane the right view mode is 0.
    EXPECT_EQ(m_tree->m_nRightViewMode, 0);
    EXPECT_FALSE(Tree().GetItemState(Slot(kSlotExerciseRoot), TVIS_BOLD) & TVIS_BOLD);
    EXPECT_TRUE(Tree().GetItemState(woerter, TVIS_BOLD) & TVIS_BOLD);

    // A second reading node keeps the reading pane; the exercise root makes its pane anew.
    CWnd* shown = m_frame->outer.GetPane(0, 1);
    Select(Tree().GetNextSiblingItem(woerter));
    EXPECT_EQ(m_frame->outer.GetPane(0, 1), shown);
    EXPECT_EQ(g_made["ReadingPane"], 1);
    // Taken after Open, because the layout and the first switch have already made HomePanes.
    const int homes = g_made["HomePane"];
    Select(Slot(kSlotExerciseRoot));
    EXPECT_EQ(g_made["HomePane"], homes + 1);
    // A zero WPARAM refreshes the current node and makes its pane again.
    m_tree->SendMessage(WM_TREEREFRESH, 0, 0);
    EXPECT_EQ(g_made["HomePane"], homes + 2) << "a refresh re-runs the switch for the same node";

    // After an exercise run the exercise pane is made anew once, and the flag is spent.
    Select(exercise);
    EXPECT_EQ(g_made["ExercisePane"], 1);
    // Set as an exercise run would set it; the next refresh consumes it and a further refresh
    // makes no new pane.
    m_tree->m_bRecreateDiagView = 1;
    m_tree->SendMessage(WM_TREEREFRESH, 0, 0);
    EXPECT_EQ(g_made["ExercisePane"], 2);
    EXPECT_EQ(m_tree->m_bRecreateDiagView, 0);
    m_tree->SendMessage(WM_TREEREFRESH, 0, 0);
    EXPECT_EQ(g_made["ExercisePane"], 2);

    // A refresh naming another node switches to it without moving the selection.
    m_tree->SendMessage(WM_TREEREFRESH, reinterpret_cast<WPARAM>(Slot(kSlotTrash)), 0);
    EXPECT_EQ(RightPane(), "TrashPane");
    EXPECT_EQ(Tree().GetSelectedItem(), exercise);

    // A pane whose class is not there yet shows the welcome pane.
    Select(Tree().GetChildItem(Slot(kSlotOwnMaterialRoot)));
    EXPECT_EQ(RightPane(), "HomePane");
}

// Only the reading root and print station panes take print commands. The direct print arrives as
// ID_FILE_PRINT, as the expected list shows, and for the trash all three calls return FALSE.
TEST_F(LeftViewTest, PrintGoesToTheReadingRootAndThePrintStationOnly)
{
    Open();
    const struct {
        HTREEITEM node;
        const char* pane;
        bool prints;
    } cases[] = {
        {Slot(kSlotReadingRoot), "ReadingRootPane", true},
        {Slot(kSlotPrintStation), "PrintStationPane", true},
        {Slot(kSlotTrash), "TrashPane", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        Select(c.node);
        ASSERT_EQ(RightPane(), c.pane);
        // Cleared after Select so that anything the switch itself caused is not counted.
        g_prints.clear();
        for (UINT command : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
            // What the tree does not forward goes on to the frame, which has its own routes.
            EXPECT_EQ(m_tree->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr), c.prints ? TRUE : FALSE) << command;
        }
        // The check runs after Settle, so requests delivered through the message queue are counted
        // as well.
        m_clock.Settle();
        const std::vector<std::pair<std::string, WPARAM>> expected = {
            {c.pane, ID_FILE_PRINT}, {c.pane, ID_FILE_PRINT}, {c.pane, ID_FILE_PRINT_PREVIEW}};
        EXPECT_EQ(g_prints, c.prints ? expected : decltype(expected){});
    }
}

// Hint 2 re-reads the used map and the last node, so marking Woerter last turns Silben from last
// into done. Hint 3 re-reads the recycle bin.
TEST_F(LeftViewTest, HintsRestyleAndTheRecycleBinIcon)
{
    AddReading("Silben");
    AddReading("Woerter");
    Open();
    HTREEITEM silben = Tree().GetChildItem(Slot(kSlotReadingRoot));
    HTREEITEM woerter = Tree().GetNextSiblingItem(silben);
    EXPECT_EQ(m_tree->GetItemIconId(silben), kReadNew);

    // A finished run (hint 2) marks the node practised last.
    m_doc->m_mapUsedNodes.SetAt("Silben", 1);
    m_doc->m_strLastNode = "Silben";
    m_doc->UpdateViews(nullptr, 2);
    EXPECT_EQ(m_tree->GetItemIconId(silben), kReadLast);
    m_doc->m_mapUsedNodes.SetAt("Woerter", 1);
    m_doc->m_strLastNode = "Woerter";
    m_doc->UpdateViews(nullptr, 2);
    EXPECT_EQ(m_tree->GetItemIconId(silben), kReadDone);
    EXPECT_EQ(m_tree->GetItemIconId(woerter), kReadLast);

    // Hint 3 follows the recycle bin both ways.
    CBook book;
    m_doc->m_TrashList.AddBook(book, "", "");
    m_doc->UpdateViews(nullptr, 3);
    EXPECT_EQ(m_tree->GetItemIconId(Slot(kSlotTrash)), kTrashFull);
    m_doc->m_TrashList.RemoveAllAndDelete();
    m_doc->UpdateViews(nullptr, 3);
    EXPECT_EQ(m_tree->GetItemIconId(Slot(kSlotTrash)), kTrashEmpty);
}

// Three notices 50 ms apart end at t=100. Advance(199) reaches t=299 with no search and Advance(1)
// reaches t=300 with one, so the search waits 200 ms after the last notice. After that the pending
// flag is 0 and a further second brings no second search.
TEST_F(LeftViewTest, DeviceNoticesFoldIntoOneSearchAfterTheLast)
{
    Open();
    g_searches = 0;
    for (int i = 0; i < 3; ++i) {
        if (i)
            m_clock.Advance(50);
        EXPECT_TRUE(m_tree->SendMessage(WM_DEVICECHANGE, 0x8000, 0));
        EXPECT_EQ(m_tree->m_bDevicePending, 1);
    }
    m_clock.Advance(199);
    EXPECT_EQ(g_searches, 0) << "the last notice restarted the wait";
    m_clock.Advance(1);
    EXPECT_EQ(g_searches, 1);
    EXPECT_EQ(m_tree->m_bDevicePending, 0);
    m_clock.Advance(1000);
    EXPECT_EQ(g_searches, 1) << "the timer is gone after its search";
}

// The icon follows the frames a task holds: reading settings alone give a reading icon, and
// diagnosis settings, also alongside reading ones, give a diagnosis icon. A "Daten" frame turns
// new into done, and a task with neither kind of settings gets kNoTask. The plain value
// GLOBAL_SHOW_ONLY_HA makes no node.
TEST_F(LeftViewTest, HomeworkTasksTakeTheirIconFromTheirFrame)
{
    Open();
    CBoxtreeFrame root, settings, empty;
    const struct {
        const char* name;
        std::vector<const char*> frames;
        bool data;
        int kind;
    } tasks[] = {
        {"Lesen neu", {"LeseEinstellungen"}, false, kReadNew},
        {"Lesen fertig", {"LeseEinstellungen"}, true, kReadDone},
        {"Liste", {"DiagEinstellung"}, false, kDiagNew},
        {"Beides", {"LeseEinstellungen", "DiagEinstellung"}, true, kDiagDone},
        {"Hinweise", {}, true, kNoTask},
    };
    for (const auto& t : tasks) {
        CBoxtreeFrame task;
        for (const char* frame : t.frames)
            task.AddData(settings, frame);
        if (t.data)
            task.AddData(empty, "Daten");
        root.AddData(task, t.name);
    }
    root.AddData(1, "GLOBAL_SHOW_ONLY_HA"); // a value, not a task
    HTREEITEM homework = Slot(kSlotHomeworkRoot);
    m_tree->AddHomeworkTasks(homework, &root);
    std::vector<Row> expected = {{0, "Hausaufgabe", kHomeworkFile}};
    for (const auto& t : tasks)
        expected.push_back({1, t.name, t.kind});
    std::vector<Row> rows = Rows();
    std::vector<Row> homeworkRows;
    // Keeps the "Hausaufgabe" row and the depth-1 rows right after it, and stops at the next row
    // outside them.
    for (const Row& r : rows)
        if (r.text == "Hausaufgabe" || (!homeworkRows.empty() && r.depth == 1))
            homeworkRows.push_back(r);
        else if (!homeworkRows.empty())
            break;
    EXPECT_EQ(homeworkRows, expected);

    // The frame that is no task leaves the pane as it was (never the recycle bin's pane).
    Select(Slot(kSlotReadingRoot));
    // Selecting the task without settings leaves the reading root's pane in place and never makes
    // a trash pane.
    Select(m_tree->FindItemByText(homework, "Hinweise", FALSE));
    EXPECT_EQ(RightPane(), "ReadingRootPane");
    EXPECT_EQ(g_made["TrashPane"], 0);
}

// Code 2 rebuilds the books of the projects already shown, and code 20 reads the folder's projects
// again.
TEST_F(LeftViewTest, OwnTextCommandsRebuildProjectsAndBooks)
{
    SaveProject("A.bsd", {"Tiere"});
    Open();
    HTREEITEM own = Slot(kSlotOwnMaterialRoot);
    HTREEITEM tiere = m_tree->FindItemByText(own, "Tiere", FALSE);
    ASSERT_NE(tiere, nullptr);
    Select(tiere);
    ASSERT_EQ(Slot(kSlotCurrent), tiere);

    // The project gained a book: code 2 rebuilds the books; the shown book's node went, so no
    // handle to it stays current (the selection moved on, or nothing is current), and code 3
    // follows.
    SaveProject("A.bsd", {"Tiere", "Meer"});
    // The Tiere node is rebuilt, so the current slot must not keep its old handle: it either names
    // a valid node or is empty.
    m_tree->SendMessage(WM_TREECOMMAND, 2, 0);
    EXPECT_NE(Slot(kSlotCurrent), tiere);
    if (HTREEITEM current = Slot(kSlotCurrent)) {
        EXPECT_TRUE(Tree().IsValidItem(current));
    }
    m_clock.Settle();
    auto books = [&] {
        std::vector<std::string> texts;
        for (HTREEITEM project = Tree().GetChildItem(own); project; project = Tree().GetNextSiblingItem(project))
            for (HTREEITEM book = Tree().GetChildItem(project); book; book = Tree().GetNextSiblingItem(book))
                texts.push_back(std::string(Tree().GetItemText(book).View()));
        return texts;
    };
    EXPECT_EQ(books(), (std::vector<std::string>{"Tiere", "Meer"}));
    EXPECT_EQ(m_tree->GetNodes().GetCount(), Tree().GetCount());

    // Code 20 (content language changed) reads the projects of the folder again.
    SaveProject("B.bsd", {"Wald"});
    m_tree->SendMessage(WM_TREECOMMAND, 20, 0);
    EXPECT_EQ(books(), (std::vector<std::string>{"Tiere", "Meer", "Wald"}));
    EXPECT_EQ(m_tree->GetNodes().GetCount(), Tree().GetCount());
}

TEST_F(LeftViewTest, ASearchAskedForByTheLearnerOffersTheFileDialogWhenNothingIsFound)
{
    // IDNO is queued to answer the yes/no question, so no file dialog is opened. Code 1 is the
    // learner's search; finding nothing gives exactly one message.
    Open();
    m_messages.Clear();
    m_messages.QueueAnswer(IDNO);
    m_tree->SendMessage(WM_TREECOMMAND, 1, 0);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].caption, CString("Hausaufgabe"));
    EXPECT_EQ(m_messages.shown()[0].text.Left(38), CString("Es wurden keine Hausaufgaben gefunden."));
    EXPECT_EQ(m_messages.shown()[0].type & MB_YESNO, static_cast<UINT>(MB_YESNO));
}

// Uses CMainFrame instead of MainLayout so the switch can set the frame's edit flags. m_pMainWnd
// is set for the test and reset before the frame is destroyed.
TEST_F(LeftViewTest, TheFramesEditCommandsFollowThePane)
{
    // The program's own frame around the test tree: the switch sets its command flags.
    auto* frame = new CMainFrame;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(TestLeftView);
    ctx.m_pCurrentDoc = m_doc.get();
    ASSERT_TRUE(frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0, &ctx));
    m_app->m_pMainWnd = frame;
    m_tree = frame->GetLeftView();
    ASSERT_NE(m_tree, nullptr);
    frame->InitialUpdateFrame(m_doc.get(), TRUE);
    m_clock.Settle();
    const struct {
        TreeSlot slot;
        const char* flags;
    } cases[] = {{kSlotTrash, ".D.."}, {kSlotPrintStation, "...."}, {kSlotTrash, ".D.."}, {kSlotExerciseRoot, "...."}};
    for (const auto& c : cases) {
        Select(Slot(c.slot));
        std::string flags;
        // The flags are written as four characters, rename, delete, up and down; only the trash
        // node allows delete.
        flags += frame->m_bCanRename ? 'R' : '.';
        flags += frame->m_bCanDelete ? 'D' : '.';
        flags += frame->m_bCanMoveUp ? 'U' : '.';
        flags += frame->m_bCanMoveDown ? 'W' : '.';
        EXPECT_EQ(flags, c.flags) << c.slot;
    }
    m_app->m_pMainWnd = nullptr;
    frame->DestroyWindow();
}
