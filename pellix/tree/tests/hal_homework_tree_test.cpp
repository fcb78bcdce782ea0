// The tree's homework on fixture volumes: the removable volumes are folders named by
// PELLIX_EXTRA_VOLUMES (a folder that does not exist is a volume not inserted) over an empty mount
// table, and the homework files are written by the tagged-tree writer. Covered: the nodes and
// their icons as media come and go, the search's outcomes (found, result, damaged-homework
// override, messages), the check codes, a damaged file that never gets a node nor a cached
// document, and the documents and languages the views ask for.
#include "boxtree/BoxtreeDoc.h"
#include "core/classes/text/TextProp.h"
#include "pellix/app/Messages.h"
#include "pellix/app/Splitter.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/tests/ProfileFixture.h"
#include "pellix/tree/LeftView.h"
#include "platform/ui/DeviceWatcher.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace pellix::tree;
namespace hw = pellix::homework;

namespace {

std::string g_mountInfo;       // the fixture's (empty) mount table
bool g_includeAllVolumes = false; // the search folders list every volume, not only those with homework

class HalPane : public CView {
    DECLARE_DYNCREATE(HalPane)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(HalPane, CView)

class HalTree : public CLeftView {
    DECLARE_DYNCREATE(HalTree)
public:
    HalTree() { m_MountSources = {g_mountInfo, g_mountInfo + ".sys"}; }
    CString BuildSearchFolders(BOOL bIncludeAll) override
    {
        return CLeftView::BuildSearchFolders(bIncludeAll || g_includeAllVolumes);
    }

protected:
    CFileName GetOwnBooksFolder() const override { return {}; }
    CRuntimeClass* FindPaneClass(const char*) const override { return RUNTIME_CLASS(HalPane); }
};
IMPLEMENT_DYNCREATE(HalTree, CLeftView)

class HalLayout : public CFrameWnd {
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        return outer.CreateStatic(this, 1, 2)
               && inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0))
               && inner.CreateView(0, 0, RUNTIME_CLASS(HalTree), CSize(200, 300), ctx)
               && inner.CreateView(1, 0, RUNTIME_CLASS(HalPane), CSize(200, 40), ctx)
               && outer.CreateView(0, 1, RUNTIME_CLASS(HalPane), CSize(10, 10), ctx);
    }
    CSplitter outer, inner;
};

struct Task {
    const char* name;
    char kind;             // 'R' reading, 'D' word list, '-' neither
    bool done = false;
    const char* language = nullptr;
};

struct Row {
    int depth;
    std::string text;
    int kind;
    bool operator==(const Row&) const = default;
};
void PrintTo(const Row& r, std::ostream* os)
{
    *os << std::string(r.depth * 2, ' ') << r.text << " [" << r.kind << "]";
}

} // namespace

class HomeworkTreeTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        g_mountInfo = (m_dir / "mountinfo").string();
        g_includeAllVolumes = false;
        WriteBytes(g_mountInfo, "");
        ::setenv("PELLIX_EXTRA_VOLUMES", (Stick("A") + ":" + Stick("B")).c_str(), 1);
        m_doc->m_bAutoDelete = FALSE;
        pellix::ui::SetDialogSink(&m_dialogs);
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->DestroyWindow();
        m_clock.Settle();
        pellix::ui::SetDialogSink(nullptr);
        ::unsetenv("PELLIX_EXTRA_VOLUMES");
        ProfileTest::TearDown();
    }

    std::string Stick(const char* name) const { return (m_dir / ("stick" + std::string(name))).string(); }
    std::string On(const char* stick, const char* file) const { return Stick(stick) + "/" + file; }

    // A homework file as the other edition writes it; damaged: its root checksum does not match.
    static void WriteHomework(const std::string& path, const std::vector<Task>& tasks, int showOnly = 0,
                              bool damaged = false)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.OnNewDocument();
        CBoxtreeFrame& root = doc.m_RootFrame;
        root.AddData(CString("2.7.69"), hw::kKeyVersionCorvane);
        if (showOnly)
            root.AddData(showOnly, hw::kKeyShowOnlyHomework);
        CBoxtreeFrame settings, empty;
        CTextProp().SetToFrame(settings);
        for (const Task& t : tasks) {
            CBoxtreeFrame task;
            if (t.kind == 'R')
                task.AddData(settings, hw::kKeyReadingSettings);
            if (t.kind == 'D')
                task.AddData(empty, hw::kKeyDiagSettings);
            if (t.language)
                task.AddData(CString(t.language), hw::kKeyLanguage);
            if (t.done)
                task.AddData(empty, hw::kKeyResults);
            root.AddData(task, t.name);
        }
        root.SetCheckSumme();
        if (damaged)
            root.m_dwCheckSumme += 1;
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str(), FALSE, FALSE));
    }

    void Open()
    {
        m_frame = new HalLayout;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = m_doc.get();
        ASSERT_TRUE(m_frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0, &ctx));
        m_tree = dynamic_cast<CLeftView*>(m_frame->inner.GetPane(0, 0));
        ASSERT_NE(m_tree, nullptr);
        m_frame->InitialUpdateFrame(m_doc.get(), TRUE);
        m_clock.Settle();
    }
    CTreeCtrl& Tree() { return m_tree->GetTreeCtrl(); }
    HTREEITEM Slot(TreeSlot slot) { return static_cast<HTREEITEM>(m_doc->m_hTreeItems[slot]); }
    // The homework part of the tree: from the homework root to the print station.
    std::vector<Row> HomeworkRows()
    {
        std::vector<Row> rows;
        for (HTREEITEM node = Slot(kSlotHomeworkRoot); node && node != Slot(kSlotPrintStation);
             node = Tree().GetNextSiblingItem(node)) {
            rows.push_back({0, std::string(Tree().GetItemText(node).View()), m_tree->GetItemIconId(node)});
            for (HTREEITEM task = Tree().GetChildItem(node); task; task = Tree().GetNextSiblingItem(task))
                rows.push_back({1, std::string(Tree().GetItemText(task).View()), m_tree->GetItemIconId(task)});
        }
        return rows;
    }
    void Select(HTREEITEM node)
    {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(Tree().SelectItem(node));
        m_clock.Settle();
    }
    HTREEITEM Find(const char* text) { return m_tree->FindItemByText(Slot(kSlotHomeworkRoot), text, TRUE); }
    HTREEITEM FindTop(const char* text)
    {
        for (HTREEITEM node = Tree().GetRootItem(); node; node = Tree().GetNextSiblingItem(node))
            if (Tree().GetItemText(node) == text)
                return node;
        return nullptr;
    }
    // A search as the tree's command 0 runs it, after the media changed.
    void SearchAgain()
    {
        m_tree->SendMessage(WM_TREECOMMAND, 0, 0);
        m_clock.Settle();
    }
    std::vector<std::string> Shown()
    {
        std::vector<std::string> texts;
        for (const auto& box : m_messages.shown())
            texts.emplace_back(box.caption + ": " + box.text);
        return texts;
    }

    pellix::ui::VirtualClock m_clock;
    pellix::ui::ScriptedDialogSink m_dialogs;
    HalLayout* m_frame = nullptr;
    CLeftView* m_tree = nullptr;
};

TEST_F(HomeworkTreeTest, EachHomeworkOnTheVolumesGetsANodeWithItsTasks)
{
    WriteHomework(On("A", "Anna Muster 12.03.2023.hal"), {{"Lesen", 'R', true}, {"Liste", 'D'}});
    WriteHomework(On("B", "Ben 01.04.2024.HAL"), {{"Texte", 'R'}}, 1); // the extension in capitals
    WriteBytes(On("B", "Notizen.txt"), "kein Hausaufgabe");
    std::filesystem::create_directories(On("B", "Alt.hal")); // a folder, no file
    Open();

    const std::vector<Row> expected = {
        {0, "Hausaufgabe vom 12.03.2023", kHomeworkFile}, {1, "Lesen", kReadDone}, {1, "Liste", kDiagNew},
        {0, "Hausaufgabe vom 01.04.2024", kHomeworkFile}, {1, "Texte", kReadNew},
    };
    EXPECT_EQ(HomeworkRows(), expected);
    EXPECT_EQ(m_tree->m_strSearchFolders, CString((Stick("A") + "/;" + Stick("B") + "/;").c_str()));
    EXPECT_EQ(m_tree->GetNodes().GetCount(), Tree().GetCount());

    // Paths: a task answers with its file's; the exact path is in the tree, another case is not.
    HTREEITEM liste = Find("Liste");
    EXPECT_EQ(m_tree->GetHomeworkPath(liste), CString(On("A", "Anna Muster 12.03.2023.hal").c_str()));
    EXPECT_TRUE(m_tree->IsHomeworkInTree(On("B", "Ben 01.04.2024.HAL").c_str()));
    EXPECT_FALSE(m_tree->IsHomeworkInTree(On("B", "Ben 01.04.2024.hal").c_str()));

    // Ben's homework allows only its own tasks: the reading root is locked, a task is not.
    Select(Slot(kSlotReadingRoot));
    EXPECT_TRUE(m_tree->IsLockedByHomework());
    Select(Find("Lesen"));
    EXPECT_FALSE(m_tree->IsLockedByHomework());
    EXPECT_EQ(m_tree->GetHomeworkFolder(), CString(Stick("A").c_str()));
}

TEST_F(HomeworkTreeTest, MediaComingAndGoingTurnTheHomeworkRootAround)
{
    Open();
    const HTREEITEM root = Slot(kSlotHomeworkRoot);
    const std::vector<Row> placeholder = {{0, "Hausaufgabe", kHomeworkFile}};
    const std::vector<Row> removed = {{0, "Hausaufgabe", kHomeworkRemoved}};
    EXPECT_EQ(HomeworkRows(), placeholder) << "no volume: the start-up placeholder stays";

    const struct {
        const char* step;
        std::vector<const char*> files; // on stick A; none: the stick is out
        std::vector<Row> rows;
    } steps[] = {
        {"two files", {"A 01.01.2024.hal", "B 02.01.2024.hal"},
         {{0, "Hausaufgabe vom 01.01.2024", kHomeworkFile}, {1, "Lesen", kReadNew},
          {0, "Hausaufgabe vom 02.01.2024", kHomeworkFile}, {1, "Lesen", kReadNew}}},
        {"stick out", {}, removed},
        {"stick out again", {}, removed},
        {"one file", {"C 03.01.2024.hal"}, {{0, "Hausaufgabe vom 03.01.2024", kHomeworkFile}, {1, "Lesen", kReadNew}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        std::filesystem::remove_all(Stick("A"));
        for (const char* file : s.files)
            WriteHomework(On("A", file), {{"Lesen", 'R'}});
        // The medium's notice: the search runs once the notices have settled.
        m_tree->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        m_clock.Advance(CLeftView::kDeviceDelayMs);
        m_clock.Settle();
        EXPECT_EQ(HomeworkRows(), s.rows);
        EXPECT_EQ(Slot(kSlotHomeworkRoot), root) << "the homework root keeps its node";
        EXPECT_EQ(m_tree->m_mapHomeworkFlags.GetCount(), static_cast<INT_PTR>(s.files.size()));
        EXPECT_EQ(m_tree->GetNodes().GetCount(), Tree().GetCount());
        EXPECT_EQ(m_tree->GetHomeworkCache().GetCount(), s.files.size());
    }
}

TEST_F(HomeworkTreeTest, SearchOutcomes)
{
    Open();
    const std::string damaged = On("A", "Kaputt 01.01.2024.hal");
    const std::string chosenGood = (m_dir / "Eigene" / "Clara 05.05.2024.hal").string();
    const std::string chosenText = (m_dir / "Eigene" / "Clara.txt").string();
    const std::string damagedMessage = "Pr\xFC" "fsummenfehler: " + damaged + " ist besch\xE4" "digt.";
    const std::string oldFormat = "Fehler: Dieses Hausaufgabenformat wird nicht l\xE4" "nger unterst\xFC" "tzt.";
    const std::string huge = On("A", "Gross 01.01.2024.hal");
    const std::string tooLarge = "Fehler: Die Hausaufgabe " + huge + " ist zu gro\xDF, um ge\xF6" "ffnet zu werden.";
    const struct {
        const char* what;
        std::function<void()> media;
        std::string chosen;
        bool exerciseRunning;
        BOOL result, found;
        int override;
        std::vector<std::string> nodes; // the top-level homework nodes with a file
        std::vector<std::string> messages;
        bool chosenKept;
    } cases[] = {
        {"nothing anywhere", [] {}, "", false, FALSE, FALSE, 0, {}, {}, false},
        {"an exercise is running", [&] { WriteHomework(On("A", "Anna 01.01.2024.hal"), {{"Lesen", 'R'}}); }, "", true,
         FALSE, FALSE, 0, {}, {}, false},
        {"only a damaged file", [&] { WriteHomework(damaged, {{"Lesen", 'R'}}, 0, true); }, "", false, TRUE, TRUE, 1, {},
         {damagedMessage}, false},
        {"a damaged file and a good one on another volume",
         [&] {
             WriteHomework(damaged, {{"Lesen", 'R'}}, 0, true);
             WriteHomework(On("B", "Ben 02.02.2024.hal"), {{"Lesen", 'R'}});
         },
         "", false, TRUE, TRUE, 0, {"Hausaufgabe vom 02.02.2024"}, {damagedMessage}, false},
        {"the old format's marker beside a homework",
         [&] {
             WriteBytes(On("A", "PATIENTIDENT.ID"), "");
             WriteHomework(On("A", "Anna 01.01.2024.hal"), {{"Lesen", 'R'}});
         },
         "", false, TRUE, TRUE, 0, {"Hausaufgabe vom 01.01.2024"}, {oldFormat}, false},
        {"a chosen homework", [&] { WriteHomework(chosenGood, {{"Lesen", 'R'}}); }, chosenGood, false, TRUE, TRUE, 0,
         {"Hausaufgabe vom 05.05.2024"}, {}, true},
        {"a chosen text file", [&] { WriteBytes(chosenText, "Text"); }, chosenText, false, TRUE, FALSE, 1, {}, {}, false},
        // Over the reader's limit: too large, not damaged; the other volume's homework still comes.
        {"a homework too large to read",
         [&] {
             WriteHomework(huge, {{"Lesen", 'R'}});
             std::filesystem::resize_file(huge, CBoxtreeDoc::kMaxFileBytes + 1);
             WriteHomework(On("B", "Ben 02.02.2024.hal"), {{"Lesen", 'R'}});
         },
         "", false, TRUE, TRUE, 0, {"Hausaufgabe vom 02.02.2024"}, {tooLarge}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Stick("A"));
        std::filesystem::remove_all(Stick("B"));
        c.media();
        const std::string damagedBefore = ReadBytes(damaged);
        m_tree->RefreshSearchFolders();
        m_tree->m_strChosenHomework = c.chosen.c_str();
        m_doc->m_bExerciseRunning = c.exerciseRunning;
        m_messages.Clear();
        BOOL found = FALSE;
        EXPECT_EQ(m_tree->SearchHomework(found), c.result);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(m_tree->m_nHomeworkOverride, c.override);
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(m_tree->m_strChosenHomework.IsEmpty(), !c.chosenKept);
        std::vector<std::string> nodes;
        for (HTREEITEM node = Tree().GetRootItem(); node; node = Tree().GetNextSiblingItem(node))
            if (const NodeRecord* r = m_tree->GetNodeRecord(node); r && r->kind == kHomeworkFile && !r->path.IsEmpty())
                nodes.emplace_back(Tree().GetItemText(node).View());
        EXPECT_EQ(nodes, c.nodes);
        m_clock.Settle(); // the switch the search posted runs and spends the override
        EXPECT_EQ(m_tree->m_nHomeworkOverride, 0);
        m_doc->m_bExerciseRunning = 0;

        // A damaged file is never handed out as open, so nothing can save over it.
        if (!damagedBefore.empty()) {
            std::weak_ptr<CBoxtreeDoc> doc;
            EXPECT_FALSE(m_tree->OpenHomeworkDocument(damaged.c_str(), doc));
            EXPECT_TRUE(doc.expired());
            EXPECT_TRUE(m_tree->GetHomeworkCache().Find(damaged.c_str()).expired());
            EXPECT_EQ(ReadBytes(damaged), damagedBefore);
        }
    }
}

TEST_F(HomeworkTreeTest, CheckCodes)
{
    const std::string anna = On("A", "Anna 01.01.2024.hal");
    WriteHomework(anna, {{"Lesen", 'R'}});
    Open();
    HTREEITEM node = Slot(kSlotHomeworkRoot);
    Select(node);
    EXPECT_EQ(m_tree->CheckHomework(), 2);
    std::filesystem::remove(anna);
    EXPECT_EQ(m_tree->CheckHomework(), -4) << "the file went after the search";

    // The homework root without a file: what waits on the volumes.
    const std::string oldFormat = "Hausaufgabe: Dieses Hausaufgaben-Format wird nicht mehr unterst\xFC" "tzt.";
    const struct {
        const char* what;
        std::vector<std::string> files; // on stick A
        bool includeAll;                // the folders list every volume
        int code;
        std::vector<std::string> messages;
    } cases[] = {
        {"no volume", {}, false, -6, {}},
        {"a homework that did not open", {"Kaputt.hal"}, false, -5, {}},
        {"old settings files only", {"Alt.prp"}, true, -6, {oldFormat}},
        {"old exercise files only", {"ALT.DGS"}, true, -6, {oldFormat}},
        {"a homework beside old files", {"Alt.prp", "Neu.hal"}, true, -5, {}},
        {"an empty volume", {}, true, -6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Stick("A"));
        std::filesystem::create_directories(Stick("A"));
        SearchAgain(); // the homework root has no file now
        for (const std::string& file : c.files)
            WriteBytes(On("A", file.c_str()), "x");
        g_includeAllVolumes = c.includeAll;
        Select(Slot(kSlotHomeworkRoot));
        m_messages.Clear();
        EXPECT_EQ(m_tree->CheckHomework(), c.code);
        EXPECT_EQ(Shown(), c.messages);
        g_includeAllVolumes = false;
    }
}

TEST_F(HomeworkTreeTest, TheViewsGetTheCachedDocumentStampedAndTheTasksLanguage)
{
    const std::string anna = On("A", "Anna 01.01.2024.hal");
    WriteHomework(anna, {{"Englisch", 'R', false, "en_US"}, {"Deutsch", 'R'}, {"Schweiz", 'D', false, "de_CH"}});
    const std::string before = ReadBytes(anna);
    Open();

    const struct {
        const char* task;
        LANGUAGES_TYPE language;
    } cases[] = {{"Englisch", LANGUAGE_ENGLISH}, {"Deutsch", LANGUAGE_GERMAN}, {"Schweiz", LANGUAGE_SWISS_GERMAN}};
    std::shared_ptr<CBoxtreeDoc> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        Select(Find(c.task));
        std::weak_ptr<CBoxtreeDoc> weak;
        ASSERT_TRUE(m_tree->GetHomeworkDocument(weak));
        std::shared_ptr<CBoxtreeDoc> doc = weak.lock();
        ASSERT_NE(doc, nullptr);
        if (!first)
            first = doc;
        EXPECT_EQ(doc, first) << "one document per file, opened once";
        // The product version, "1.2.3.4" and never the resource's "1, 2, 3, 4".
        const CString version = hw::GetText(doc->m_RootFrame, hw::kKeyVersionPellix);
        EXPECT_EQ(version, hw::ProgramVersion());
        EXPECT_FALSE(version.IsEmpty());
        EXPECT_EQ(version.Find(','), -1);
        EXPECT_EQ(m_tree->GetHomeworkLanguage(nullptr), c.language);
        EXPECT_EQ(m_tree->GetHomeworkLanguage(hw::GetTask(doc->m_RootFrame, c.task)), c.language);
    }
    EXPECT_EQ(ReadBytes(anna), before) << "the stamp waits for a save";
    Select(Slot(kSlotReadingRoot));
    std::weak_ptr<CBoxtreeDoc> none;
    EXPECT_FALSE(m_tree->GetHomeworkDocument(none));
    EXPECT_EQ(m_tree->GetHomeworkLanguage(nullptr), LANGUAGE_GERMAN);
    first.reset();

    // A homework the learner picks by hand joins the one on the volume.
    const std::string picked = (m_dir / "Eigene" / "Ben 02.02.2024.hal").string();
    WriteHomework(picked, {{"Lesen", 'R'}});
    m_dialogs.fileAnswers.push_back(CString(picked.c_str()));
    m_tree->ChooseHomeworkFile();
    m_clock.Settle();
    ASSERT_EQ(m_dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(m_dialogs.fileRequests[0].open);
    EXPECT_EQ(m_dialogs.fileRequests[0].filter, CString("Morvath Lese-Hausaufgaben (*.hal)|*.hal||"));
    EXPECT_NE(FindTop("Hausaufgabe vom 01.01.2024"), nullptr);
    EXPECT_NE(FindTop("Hausaufgabe vom 02.02.2024"), nullptr);
    EXPECT_EQ(m_tree->m_strChosenHomework, CString(picked.c_str()));
}

// A task is shown while sticks come and go: while its homework is there, the task stays selected
// and is the node the pane shows, whatever homework came beside it or took the homework root.
// Once its stick went, the node selected is the one the pane shows: another homework in the
// homework root's place, with a box naming the homework that went; with none left, the homework
// root, and the tree names the homework that went, for the pane to say so, until the learner
// picks another node.
TEST_F(HomeworkTreeTest, TheShownTaskOutlivesMediaComingAndGoing)
{
    ::setenv("PELLIX_EXTRA_VOLUMES", (Stick("A") + ":" + Stick("B") + ":" + Stick("C")).c_str(), 1);
    const std::string anna = On("B", "Anna 01.01.2024.hal");
    WriteHomework(anna, {{"Lesen 1", 'R'}, {"Lesen 2", 'R'}});
    Open();
    Select(Find("Lesen 2"));
    const std::string shownTask = "Hausaufgabe vom 01.01.2024/Lesen 2";
    // The current node as "<homework>/<task>", and whether the selection is it.
    auto shown = [&]() -> std::string {
        const HTREEITEM current = m_tree->GetCurrentItem();
        if (!current)
            return "<none>";
        EXPECT_EQ(Tree().GetSelectedItem(), current) << "the selection is the node shown";
        const HTREEITEM parent = Tree().GetParentItem(current);
        return (parent ? std::string(Tree().GetItemText(parent).View()) + "/" : std::string())
               + std::string(Tree().GetItemText(current).View());
    };
    ASSERT_EQ(shown(), shownTask);

    const std::string went = "Hausaufgabe: " + anna + " wurde nicht gefunden oder der Pfad ist ung\xFCltig.";
    const struct {
        const char* step;
        std::function<void()> media;
        std::string shown;
        std::string gone;
        std::vector<std::string> boxes;
    } steps[] = {
        // Stick A comes first in the volumes' order: its homework takes the homework root.
        {"a stick with homework of its own comes", [&] { WriteHomework(On("A", "Ben 02.02.2024.hal"), {{"Lesen 1", 'R'}}); },
         shownTask, "", {}},
        {"a stick without homework comes", [&] { std::filesystem::create_directories(Stick("C")); }, shownTask, "", {}},
        {"the other stick goes", [&] { std::filesystem::remove_all(Stick("A")); }, shownTask, "", {}},
        {"it comes back", [&] { WriteHomework(On("A", "Ben 02.02.2024.hal"), {{"Lesen 1", 'R'}}); }, shownTask, "", {}},
        {"the task's own stick goes", [&] { std::filesystem::remove_all(Stick("B")); }, "Hausaufgabe vom 02.02.2024",
         "", {went}},
        {"it comes back, its task shown again",
         [&] {
             WriteHomework(anna, {{"Lesen 1", 'R'}, {"Lesen 2", 'R'}});
             SearchAgain();
             Select(m_tree->FindItemByText(FindTop("Hausaufgabe vom 01.01.2024"), "Lesen 2", TRUE));
             std::filesystem::remove_all(Stick("A"));
         },
         shownTask, "", {}},
        {"the task's own stick goes, no other homework left", [&] { std::filesystem::remove_all(Stick("B")); },
         "Hausaufgabe", anna, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        m_messages.Clear();
        s.media();
        m_tree->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        m_clock.Advance(CLeftView::kDeviceDelayMs);
        m_clock.Settle();
        EXPECT_EQ(shown(), s.shown);
        EXPECT_EQ(m_tree->GetGoneHomework(), CString(s.gone.c_str()));
        EXPECT_EQ(Shown(), s.boxes);
        EXPECT_EQ(m_tree->GetNodes().GetCount(), Tree().GetCount());
    }

    // The word holds while the homework root stays the node shown; another node ends it.
    m_tree->SendMessage(WM_TREEREFRESH, 0, 0);
    EXPECT_EQ(m_tree->GetGoneHomework(), CString(anna.c_str()));
    Select(Slot(kSlotReadingRoot));
    EXPECT_TRUE(m_tree->GetGoneHomework().IsEmpty());
    Select(Slot(kSlotHomeworkRoot));
    EXPECT_TRUE(m_tree->GetGoneHomework().IsEmpty());

    // The stick back: a search shows the homework the learner is on.
    WriteHomework(anna, {{"Lesen 1", 'R'}, {"Lesen 2", 'R'}});
    SearchAgain();
    EXPECT_EQ(shown(), "Hausaufgabe vom 01.01.2024");
}

// Homework files of one name on two sticks, and one whose name differs only by case beside one of
// them: each node names what tells it from the others, and the pane's file line with it; a
// homework whose name nothing shares keeps its name. The names follow the media as they change.
TEST_F(HomeworkTreeTest, HomeworkOfOneNameOnTwoMediaIsToldApart)
{
    WriteHomework(On("A", "Hausaufgabe.hal"), {{"Lesen", 'R'}});
    WriteHomework(On("A", "hausaufgabe.hal"), {{"Lesen", 'R'}});
    WriteHomework(On("B", "Hausaufgabe.hal"), {{"Lesen", 'R'}});
    WriteHomework(On("B", "Ben 02.02.2024.hal"), {{"Lesen", 'R'}});
    Open();
    // The top-level homework nodes as "<text> | <file line>", in tree order.
    auto names = [&] {
        std::vector<std::string> out;
        for (HTREEITEM node = Tree().GetRootItem(); node; node = Tree().GetNextSiblingItem(node))
            if (const NodeRecord* r = m_tree->GetNodeRecord(node); r && r->kind == kHomeworkFile && !r->path.IsEmpty())
                out.push_back(std::string(Tree().GetItemText(node).View()) + " | "
                              + std::string(m_tree->GetHomeworkFileLabel(node).View()));
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> both = {
        "Hausaufgabe [stickA/Hausaufgabe.hal] | stickA/Hausaufgabe.hal",
        "Hausaufgabe [stickA/hausaufgabe.hal] | stickA/hausaufgabe.hal",
        "Hausaufgabe [stickB] | stickB/Hausaufgabe.hal",
        "Hausaufgabe vom 02.02.2024 | Ben 02.02.2024.hal",
    };
    EXPECT_EQ(names(), both);
    // A task node answers with its homework's file line.
    Select(Tree().GetChildItem(FindTop("Hausaufgabe [stickB]")));
    EXPECT_EQ(m_tree->GetHomeworkFileLabel(), CString("stickB/Hausaufgabe.hal"));

    std::filesystem::remove(On("A", "hausaufgabe.hal"));
    SearchAgain();
    EXPECT_EQ(names(), (std::vector<std::string>{"Hausaufgabe [stickA] | stickA/Hausaufgabe.hal",
                                                 "Hausaufgabe [stickB] | stickB/Hausaufgabe.hal",
                                                 "Hausaufgabe vom 02.02.2024 | Ben 02.02.2024.hal"}));
    std::filesystem::remove_all(Stick("A"));
    SearchAgain();
    EXPECT_EQ(names(), (std::vector<std::string>{"Hausaufgabe vom 02.02.2024 | Ben 02.02.2024.hal",
                                                 "Hausaufgabe | Hausaufgabe.hal"}));
}
