// The word-list exercise pane in the whole program offscreen, on a scratch home with word lists of
// its own: the pane as the tree's switch makes it for a profile exercise and for a homework task,
// what a start hands to the exercise window and what the run leaves in the profile and in the
// homework file. A fake pane (the same pane with the modal run replaced) makes runs with and
// without answers; the real exercise window runs on the self-running virtual clock, answered by
// a small bot that presses the keys a learner would.
#include "pellix/wordlists/tests/ExerciseFixture.h"

#include "boxtree/BoxtreeDoc.h"
#include "boxtree/BoxtreeFrame.h"
#include "core/tests/Screenshot.h"
#include "outside/diagnose/AufgabenDialog.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/FarbenDialog.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "pellix/wordlists/DiagnoseView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>
#include <QKeyEvent>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
namespace hw = pellix::homework;

namespace {

// What a start handed to the exercise window, as the fake run saw it.
struct Seen {
    int passes = 0;
    int speakDelay = -1;
    int runContext = 0;
    int homework = 0;
    int started = 0;
    CBoxtreeFrame* taskFrame = nullptr;
    CString title;
    CString filePath;
    CGUID runGuid;
    int resumeIndex = -1;
    int wordMs = 0;
    int inputDelay = -1;
    int entriesBefore = -1;
};

// How the fake run ends: with answers or without, and what it changes meanwhile.
struct FakeRun {
    int answers = 0;
    std::function<void(CDiagnoseFenster&)> during;
};

std::vector<Seen> g_seen;
FakeRun g_run;

class FakeRunView : public CDiagnoseView {
    DECLARE_DYNCREATE(FakeRunView)
protected:
    INT_PTR RunExerciseWindow(CDiagnoseFenster& window) override
    {
        Seen seen;
        CEinstellungenDialog& s = window.GetDlgSet();
        seen.passes = s.m_nPassCount;
        seen.speakDelay = s.m_bySpeakDelay;
        seen.runContext = window.m_nRunContext;
        seen.homework = window.m_bHausaufgabe;
        seen.started = window.m_bStarted;
        seen.taskFrame = window.m_pTaskFrame;
        seen.title = window.m_strTitel;
        seen.filePath = s.m_strFilePath;
        seen.runGuid = s.m_RunGUID;
        seen.resumeIndex = s.m_nResumeIndex;
        seen.wordMs = s.m_nWordDisplayMs;
        seen.inputDelay = s.m_nInputDelayMs;
        if (!window.PrepareRun(7))
            return -1;
        seen.entriesBefore = window.GetStatistic()->GetNEntries();
        g_seen.push_back(seen);
        for (int i = 0; i < g_run.answers; ++i)
            window.GetStatistic()->Add({"Hase", "+", 1, 400});
        if (g_run.during)
            g_run.during(window);
        window.FinishRun();
        return IDOK;
    }
};
IMPLEMENT_DYNCREATE(FakeRunView, CDiagnoseView)

// Answers what a learner answers, on the virtual clock: OK (or Cancel) in the task dialog, the
// "right" key whenever the exercise window shows a word or waits for the answer, and in the
// colour dialog a new word colour (from the dialog sink's answers) and OK.
class Bot : public ModalBot {
public:
    bool cancelTask = false;
    int taskDialogs = 0;
    int keys = 0;

protected:
    void Answer(CWnd* active) override
    {
        if (auto* colours = dynamic_cast<CDiagnoseFarbenDialog*>(active)) {
            colours->SendMessage(WM_COMMAND, MAKEWPARAM(CDiagnoseFarbenDialog::IDC_WORD, BN_CLICKED), 0);
            colours->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else if (auto* task = dynamic_cast<CAufgabeDialog*>(active)) {
            ++taskDialogs;
            task->SendMessage(WM_COMMAND, MAKEWPARAM(cancelTask ? IDCANCEL : IDOK, BN_CLICKED), 0);
        } else if (auto* window = dynamic_cast<CDiagnoseFenster*>(active)) {
            CDiagnoseAblauf* run = window->GetAblauf();
            if (run && (run->GetPhase() == CDiagnoseAblauf::Word || run->GetPhase() == CDiagnoseAblauf::Answer)) {
                ++keys;
                QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier);
                QApplication::sendEvent(window->GetWidget(), &press);
            }
        }
    }
};

CWortListeDlg MakeList(std::initializer_list<const char*> words)
{
    CWortListeDlg list;
    for (const char* w : words)
        list.AddWort(pellix::FromUtf8(w));
    list.m_strBeschreibung = "Zum Testen";
    return list;
}

} // namespace

class DiagnoseViewTest : public ExerciseFixture<Bot> {
protected:
    void SetUp() override
    {
        ExerciseFixture::SetUp();
        g_seen.clear();
        g_run = {};
        SaveList(m_lists / "Tiere.wrdlst", MakeList({"Hase", "Igel", "Fuchs"}));
        SaveList(m_lists / "Farben.wrdlst", MakeList({"rot", "blau", "gelb", "grün"}));
    }

    void StartProgram()
    {
        ASSERT_TRUE(Start());
        CPellixDoc* doc = Profile();
        ASSERT_NE(doc, nullptr);
        // Short runs: one pass, answers taken at once, a short fixation.
        doc->m_nPasses = 1;
        doc->m_nInputPauseMs = 0;
        doc->m_nFixationMs = 20;
        m_tree = m_app->GetLeftView();
        ASSERT_NE(m_tree, nullptr);
    }

    // The profile's exercise node of that type (its settings are the profile's).
    HTREEITEM ExerciseNode(int type)
    {
        const auto root = static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotExerciseRoot]);
        for (HTREEITEM node = Tree().GetChildItem(root); node; node = Tree().GetNextSiblingItem(node))
            if (CEinstellungenDialog* s = Settings(node); s && s->m_eTestType == type)
                return node;
        return nullptr;
    }
    // Any exercise node, its settings made of that type.
    HTREEITEM ExerciseNodeAs(int type)
    {
        const auto root = static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotExerciseRoot]);
        HTREEITEM node = ExerciseNode(type);
        if (!node)
            for (node = Tree().GetChildItem(root); node && !Settings(node); node = Tree().GetNextSiblingItem(node)) {
            }
        if (node)
            Settings(node)->m_eTestType = static_cast<Test_enum_type>(type);
        return node;
    }
    CEinstellungenDialog* Settings(HTREEITEM node)
    {
        const POSITION pos = m_tree->GetItemPosition(node);
        return Profile()->m_DiagSettings.IsValidPosition(pos) ? Profile()->m_DiagSettings.GetItem(pos) : nullptr;
    }

    // Selects the node; the switch makes the pane and its first update fills it. With fake, the
    // pane is made again as the fake one, as the switch would, and filled the same way.
    CDiagnoseView* Show(HTREEITEM node, bool fake)
    {
        EXPECT_TRUE(Tree().SelectItem(node));
        Pump();
        if (fake) {
            m_tree->ReplaceRightPane(RUNTIME_CLASS(FakeRunView), "Pellix", TRUE);
            Profile()->UpdateViews(m_tree, 0);
            Pump();
        }
        return dynamic_cast<CDiagnoseView*>(m_tree->GetRightPane());
    }

    HTREEITEM SelectList(CDiagnoseView& view, const char* text)
    {
        HTREEITEM item = view.GetListTree().FindItem(nullptr, pellix::FromUtf8(text));
        EXPECT_NE(item, nullptr) << text;
        view.GetListTree().SelectItem(item);
        Pump();
        return item;
    }

    // "Jetzt üben": the click posts the start; the run happens once the posts are delivered, its
    // modal windows answered by the bot on the self-running clock.
    void ClickStart(CDiagnoseView& view) { Click(view, CDiagnoseView::IDC_START); }
    void Click(CDiagnoseView& view, int id)
    {
        if (!m_bot.GetSafeHwnd())
            m_bot.Start();
        m_clock.RunWhenIdle(true);
        const size_t runs = g_seen.size();
        view.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        EXPECT_EQ(g_seen.size(), runs) << "the click only posts the start";
        Pump();
        m_clock.RunWhenIdle(false);
    }

    // A homework with one word-list task "Tiere üben" of the given type: its settings, and its
    // list "Obst" inside the task. Added to the tree as the homework root.
    fs::path MakeHomework(const char* version, int type, int passes, bool lockContent = false, bool withList = true,
                          const char* language = nullptr)
    {
        const fs::path path = m_dir / "stick/Hausaufgabe_01.hal";
        fs::create_directories(path.parent_path());
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        CBoxtreeFrame& root = doc.m_RootFrame;
        if (*version)
            root.AddData(CString(version), hw::kKeyVersionCorvane);
        root.AddData(lockContent ? 1 : 0, hw::kKeyLockContent);
        CBoxtreeFrame task;
        CEinstellungenDialog settings(nullptr, "Tiere üben");
        settings.m_eTestType = static_cast<Test_enum_type>(type);
        settings.m_nPassCount = passes;
        settings.m_nFixationTimeMs = 20;
        settings.m_nInputDelayMs = 0;
        CBoxtreeFrame settingsFrame;
        settings.SetToFrame(settingsFrame);
        task.AddData(settingsFrame, hw::kKeyDiagSettings);
        CBoxtreeFrame lists;
        if (withList) {
            CBoxtreeFrame obst;
            MakeList({"Apfel", "Birne", "Kirsche"}).SetToFrame(obst);
            lists.AddData(obst, "Obst");
        }
        task.AddData(lists, hw::kKeyWordLists);
        if (language)
            task.AddData(CString(language), hw::kKeyLanguage);
        root.AddData(task, pellix::FromUtf8("Tiere üben"));
        EXPECT_TRUE(doc.OnSaveDocument(pellix::FromNativePath(path.string()), TRUE, FALSE));
        HTREEITEM last = nullptr;
        EXPECT_TRUE(m_tree->AddHomeworkNode(pellix::FromNativePath(path.string()), last));
        m_homeworkNode = last;
        return path;
    }
    HTREEITEM HomeworkTask() { return Tree().GetChildItem(m_homeworkNode); }

    static CBoxtreeFrame* ReopenTask(const fs::path& path, CBoxtreeDoc& doc)
    {
        doc.m_bAutoDelete = FALSE;
        if (!doc.OnOpenDocument(pellix::FromNativePath(path.string()), TRUE))
            return nullptr;
        return hw::GetTask(doc.m_RootFrame, pellix::FromUtf8("Tiere üben"));
    }
    static int ResultFrames(CBoxtreeFrame& task)
    {
        auto* data = dynamic_cast<CBoxtreeFrame*>(task.GetAt(hw::kKeyResults));
        int n = 0;
        if (data)
            for (POSITION p = data->GetHeadPosition(); p;)
                if (auto* f = dynamic_cast<CBoxtreeFrame*>(data->GetNext(p)); f && f->m_strName == CDiagnoseStatistik::FrameName())
                    ++n;
        return n;
    }

    std::vector<CString> Children(CTreeCtrl& tree, HTREEITEM parent)
    {
        std::vector<CString> texts;
        for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }

    HTREEITEM m_homeworkNode = nullptr;
};

TEST_F(DiagnoseViewTest, AProfileExerciseShowsItsTypeAndTheLists)
{
    StartProgram();
    HTREEITEM node = ExerciseNodeAs(9);
    ASSERT_NE(node, nullptr);
    Settings(node)->m_nWordDisplayMs = 250;
    Settings(node)->m_nJumpWidthPx = -40;
    CDiagnoseView* view = Show(node, false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nViewMode, 0);
    EXPECT_EQ(view->GetCurrentSettings(), Settings(node));
    EXPECT_EQ(view->m_nWordMs, 250);
    EXPECT_EQ(view->m_nJumpPx, -40);
    EXPECT_EQ(view->GetDlgItemInt(CDiagnoseView::IDC_WORD_MS), 250u);

    // The title is the node's; the modes are the type's; a moving-word type hides the delay.
    CString title;
    view->GetDlgItemText(CDiagnoseView::IDC_TITLE, title);
    EXPECT_EQ(title, Tree().GetItemText(node));
    auto* modes = static_cast<CComboBox*>(view->GetDlgItem(CDiagnoseView::IDC_MODE));
    ASSERT_EQ(modes->GetCount(), 3);
    CString first;
    modes->GetLBText(0, first);
    EXPECT_EQ(first, diagnose::Str(diagnose::kIdModeSupervised));
    EXPECT_FALSE(view->GetDlgItem(CDiagnoseView::IDC_SPEAK)->IsWindowVisible());
    EXPECT_TRUE(view->GetDlgItem(CDiagnoseView::IDC_JUMP_PX)->IsWindowVisible());
    EXPECT_FALSE(view->GetDlgItem(CDiagnoseView::IDC_INSTRUCTION)->IsWindowVisible());
    EXPECT_TRUE(view->IsControlUsed(CDiagnoseView::IDC_JUMP_PX));
    EXPECT_FALSE(view->IsControlUsed(CDiagnoseView::IDC_SPEAK));

    // Both lists of the profile, in the root (no folder map names them).
    CTreeWortListCtrl& lists = view->GetListTree();
    EXPECT_NE(lists.FindItem(nullptr, "Tiere"), nullptr);
    EXPECT_NE(lists.FindItem(nullptr, "Farben"), nullptr);

    // The instruction tab shows the type's page and hides the settings.
    auto* tab = static_cast<CTabCtrl*>(view->GetDlgItem(CDiagnoseView::IDC_TAB));
    EXPECT_EQ(tab->GetItemCount(), 2);
    tab->SetCurSel(1);
    NMHDR change{tab->GetSafeHwnd(), static_cast<UINT_PTR>(CDiagnoseView::IDC_TAB), TCN_SELCHANGE};
    view->SendMessage(WM_NOTIFY, CDiagnoseView::IDC_TAB, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(view->m_fileInstruction, view->GetInstructionFile());
    EXPECT_EQ(view->m_fileInstruction.GetFileName(), CString("TEST_9a_EINZEL.rtf"));
    EXPECT_TRUE(view->GetDlgItem(CDiagnoseView::IDC_INSTRUCTION)->IsWindowVisible());
    EXPECT_FALSE(view->GetDlgItem(CDiagnoseView::IDC_START)->IsWindowVisible());
    SaveScreenshot(*view, "wordlist-pane-instructions");
    tab->SetCurSel(0);
    view->SendMessage(WM_NOTIFY, CDiagnoseView::IDC_TAB, reinterpret_cast<LPARAM>(&change));
    SelectList(*view, "Tiere");
    SaveScreenshot(*view, "wordlist-pane");
    for (const auto& box : m_messages.shown())
        ADD_FAILURE() << "unexpected message: " << box.text.GetString();
}

// What a start hands to the window and what the run leaves in the profile, with and without
// answers. Step 4 of a start writes the pane into the settings; only a run with answers makes the
// profile keep the window's settings and the practised marks.
TEST_F(DiagnoseViewTest, AProfileRunKeepsWhatChangedOnlyWhenItWasAnswered)
{
    struct Case {
        int type;
        int speakEntry; // selected in the delay combo
        int answers;
        int passes;     // profile 3
        int speakDelay;
    };
    const Case cases[] = {
        {22, 5, 2, 3, 15}, // "1.5 Sekunden", spoken type
        {3, 5, 1, 6, 0},   // doubled passes, no delay
        {4, 5, 0, 3, 0},   // no answers: nothing stored
    };
    StartProgram();
    Profile()->m_nPasses = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_seen.clear();
        Profile()->m_strLastNode.Empty();
        Profile()->m_strLastWordList.Empty();
        Profile()->m_mapUsedWordLists.RemoveAll();
        Profile()->m_mapUsedNodes.RemoveAll();
        Profile()->SetModifiedFlag(FALSE);
        HTREEITEM node = ExerciseNodeAs(c.type);
        ASSERT_NE(node, nullptr);
        CDiagnoseView* view = Show(node, true);
        ASSERT_NE(dynamic_cast<FakeRunView*>(view), nullptr);
        SelectList(*view, "Tiere");
        static_cast<CComboBox*>(view->GetDlgItem(CDiagnoseView::IDC_SPEAK))->SetCurSel(c.speakEntry);
        view->SetDlgItemInt(CDiagnoseView::IDC_WORD_MS, 321);
        g_run.answers = c.answers;
        // The window's settings bar changes the display time during the run.
        g_run.during = [](CDiagnoseFenster& w) { w.GetDlgSet().m_nWordDisplayMs = 444; };
        ClickStart(*view);

        ASSERT_EQ(g_seen.size(), 1u);
        const Seen& seen = g_seen.front();
        EXPECT_EQ(seen.passes, c.passes);
        EXPECT_EQ(seen.speakDelay, c.speakDelay);
        EXPECT_EQ(seen.runContext, 2);
        EXPECT_EQ(seen.homework, 0);
        EXPECT_EQ(seen.started, 1);
        EXPECT_EQ(seen.title, CString("Wortschatz"));
        EXPECT_EQ(seen.filePath, Settings(node)->m_strName);
        EXPECT_EQ(seen.runGuid, CGUID());
        EXPECT_EQ(seen.resumeIndex, 0);
        EXPECT_EQ(seen.wordMs, 321);
        EXPECT_EQ(Profile()->m_bExerciseRunning, 0);

        DWORD used = 0;
        if (c.answers) {
            EXPECT_EQ(Profile()->m_strLastWordList, CString("Tiere"));
            EXPECT_TRUE(Profile()->m_mapUsedWordLists.Lookup("Tiere", used));
            EXPECT_EQ(Profile()->m_strLastNode, m_tree->GetItemName(node));
            EXPECT_TRUE(Profile()->m_mapUsedNodes.Lookup(m_tree->GetItemName(node), used));
            EXPECT_TRUE(Profile()->IsModified());
            EXPECT_EQ(Settings(node)->m_nWordDisplayMs, 444);
            EXPECT_EQ(view->m_nWordMs, 444);
            // The update after the run marks the list practised last.
            EXPECT_EQ(view->GetListTree().GetItemIcon(view->m_hLastList), 2230);
        } else {
            EXPECT_TRUE(Profile()->m_strLastWordList.IsEmpty());
            EXPECT_FALSE(Profile()->m_mapUsedWordLists.Lookup("Tiere", used));
            EXPECT_TRUE(Profile()->m_strLastNode.IsEmpty());
            EXPECT_FALSE(Profile()->IsModified());
            EXPECT_EQ(Settings(node)->m_nWordDisplayMs, 321);
        }
    }
    for (const auto& box : m_messages.shown())
        ADD_FAILURE() << "unexpected message: " << box.text.GetString();
}

TEST_F(DiagnoseViewTest, ACancelledTaskDialogOrNoListStartsNothing)
{
    StartProgram();
    HTREEITEM node = ExerciseNodeAs(4);
    CDiagnoseView* view = Show(node, true);
    ASSERT_NE(view, nullptr);

    // No list chosen: the message, no run. A folder is no list either.
    view->GetListTree().SelectItem(nullptr);
    view->PostMessage(WM_TREECOMMAND, CDiagnoseView::kCodeRun, 0);
    Pump();
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_TRUE(g_seen.empty());

    SelectList(*view, "Tiere");
    m_bot.cancelTask = true;
    ClickStart(*view);
    EXPECT_EQ(m_bot.taskDialogs, 1);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(Profile()->m_bExerciseRunning, 0);
    EXPECT_EQ(view->GetExerciseWindow(), nullptr);

    // Whatever timer is set on the pane restarts the exercise, once.
    m_bot.cancelTask = false;
    view->SetTimer(3, 100, nullptr);
    m_clock.RunWhenIdle(true);
    m_clock.Advance(100);
    Pump();
    m_clock.Advance(1000);
    m_clock.RunWhenIdle(false);
    EXPECT_EQ(g_seen.size(), 1u);
}

// "Farben": the new colours reach every exercise of the profile by the group of its type.
TEST_F(DiagnoseViewTest, ColoursReachEveryExerciseByItsGroup)
{
    StartProgram();
    CDiagprpList& all = Profile()->m_DiagSettings;
    ASSERT_GE(all.GetCount(), 2);
    HTREEITEM node = ExerciseNodeAs(0);
    CEinstellungenDialog* current = Settings(node);
    CEinstellungenDialog* other = nullptr;
    for (POSITION p = all.GetHeadPosition(); p && !other;) {
        CEinstellungenDialog* s = all.GetItem(p);
        all.GetNext(p);
        if (s != current)
            other = s;
    }
    ASSERT_NE(other, nullptr);
    other->m_eTestType = static_cast<Test_enum_type>(9);
    other->m_nColour2 = 0x999999;
    CDiagnoseView* view = Show(node, true);
    ASSERT_NE(view, nullptr);
    Profile()->SetModifiedFlag(FALSE);
    m_dialogs.colorAnswers.push_back(0x00AA00);
    Click(*view, CDiagnoseView::IDC_COLOURS);
    EXPECT_EQ(current->m_nColour1, 0x00AA00u);
    EXPECT_EQ(current->m_nColour2, 0x00AA00u) << "a flashed type's mark takes the word's colour";
    EXPECT_EQ(other->m_nColour1, 0x00AA00u);
    EXPECT_EQ(other->m_nColour2, 0x999999u) << "a moving-word type keeps its mark";
    EXPECT_TRUE(Profile()->IsModified());
}

// Out-of-range values are refused by the data exchange and nothing runs; the bounds run.
TEST_F(DiagnoseViewTest, EditRangesAreRefusedBeforeTheRun)
{
    struct Case {
        int id;
        int bad;
        int bound;
    };
    const Case cases[] = {
        {CDiagnoseView::IDC_WORD_MS, 49, 50},    {CDiagnoseView::IDC_WORD_MS, 1001, 1000},
        {CDiagnoseView::IDC_PAUSE_MS, -1, 0},    {CDiagnoseView::IDC_PAUSE_MS, 1001, 1000},
        {CDiagnoseView::IDC_FONT_PX, 4, 5},      {CDiagnoseView::IDC_FONT_PX, 501, 500},
        {CDiagnoseView::IDC_JUMP_PX, -501, -500}, {CDiagnoseView::IDC_JUMP_PX, 501, 500},
    };
    StartProgram();
    HTREEITEM node = ExerciseNodeAs(20); // no task dialog, every control shown
    CDiagnoseView* view = Show(node, true);
    ASSERT_NE(view, nullptr);
    SelectList(*view, "Tiere");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_seen.clear();
        const size_t shown = m_messages.shown().size();
        view->SetDlgItemInt(c.id, static_cast<UINT>(c.bad), TRUE);
        ClickStart(*view);
        EXPECT_TRUE(g_seen.empty()) << c.bad;
        EXPECT_EQ(m_messages.shown().size(), shown + 1) << "the validation message";
        view->SetDlgItemInt(c.id, static_cast<UINT>(c.bound), TRUE);
        ClickStart(*view);
        EXPECT_EQ(g_seen.size(), 1u) << c.bound;
    }
}

// A homework task: the lists of the task come first, the creator's build decides the passes, the
// run writes the last-edit time and its results into the file, and a changed file runs nothing.
TEST_F(DiagnoseViewTest, AHomeworkRunIsSavedIntoTheFileWithItsPasses)
{
    struct Case {
        const char* version;
        int build;
        int answers;
        int passes; // homework 4, profile 3, type 3 doubles
        int results;
    };
    const Case cases[] = {
        {"Corvane 2.0.70", 70, 2, 8, 1},
        {"Corvane 2.0.69", 69, 1, 6, 1},
        {"Corvane 2.0.70", 70, 0, 8, 0}, // no answers: saved, but no results
    };
    StartProgram();
    Profile()->m_nPasses = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        g_seen.clear();
        Profile()->m_strLastWordList.Empty();
        m_tree->RemoveHomeworkNodes();
        const fs::path file = MakeHomework(c.version, 3, 4);
        CDiagnoseView* view = Show(HomeworkTask(), true);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_nViewMode, 2);
        EXPECT_EQ(view->GetCreatorBuild(), c.build);
        CTreeWortListCtrl& lists = view->GetListTree();
        ASSERT_NE(lists.GetHomeworkRoot(), nullptr);
        EXPECT_EQ(Children(lists, lists.GetHomeworkRoot()), std::vector<CString>{"Obst"});
        SelectList(*view, "Obst");
        g_run.answers = c.answers;
        ClickStart(*view);

        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].passes, c.passes);
        EXPECT_EQ(g_seen[0].runContext, 3);
        EXPECT_EQ(g_seen[0].homework, 1);
        EXPECT_NE(g_seen[0].taskFrame, nullptr);
        EXPECT_EQ(g_seen[0].entriesBefore, 0) << "the list came from the task's frame";
        EXPECT_TRUE(Profile()->m_strLastWordList.IsEmpty() == (c.answers == 0));

        CBoxtreeDoc reopened;
        CBoxtreeFrame* task = ReopenTask(file, reopened);
        ASSERT_NE(task, nullptr);
        EXPECT_FALSE(hw::GetText(reopened.m_RootFrame, hw::kKeyLastEdit).IsEmpty());
        EXPECT_EQ(ResultFrames(*task), c.results);
    }

    // The file changed on disk since the pane looked: nothing runs, the tree searches again.
    g_seen.clear();
    m_tree->RemoveHomeworkNodes();
    const fs::path file = MakeHomework("Corvane 2.0.70", 3, 4);
    CDiagnoseView* view = Show(HomeworkTask(), true);
    ASSERT_NE(view, nullptr);
    SelectList(*view, "Obst");
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::minutes(2));
    ClickStart(*view);
    EXPECT_TRUE(g_seen.empty());
    for (const auto& box : m_messages.shown())
        ADD_FAILURE() << "unexpected message: " << box.text.GetString();
}

TEST_F(DiagnoseViewTest, AHomeworkWithoutListsAndLockedContentShowsThePlaceholder)
{
    StartProgram();
    MakeHomework("Corvane 2.0.70", 4, 1, true, false);
    CDiagnoseView* view = Show(HomeworkTask(), true);
    ASSERT_NE(view, nullptr);
    CTreeWortListCtrl& lists = view->GetListTree();
    ASSERT_NE(lists.GetHomeworkRoot(), nullptr);
    EXPECT_EQ(Children(lists, lists.GetHomeworkRoot()), std::vector<CString>{"<Keine Wortlisten enthalten>"});
    EXPECT_EQ(lists.FindItem(nullptr, "Tiere"), nullptr) << "content locked: no profile lists";
    HTREEITEM placeholder = lists.GetChildItem(lists.GetHomeworkRoot());
    EXPECT_FALSE(lists.IsListItem(placeholder));
    lists.SelectItem(placeholder);
    ClickStart(*view);
    EXPECT_TRUE(g_seen.empty());
}

// The real exercise window on the self-running clock, answered by the bot: from a profile node,
// and from a homework task whose file then holds the results.
TEST_F(DiagnoseViewTest, TheRealExerciseWindowRunsFromAProfileNodeAndAHomeworkTask)
{
    StartProgram();
    Profile()->m_nPasses = 3; // three words shown
    HTREEITEM node = ExerciseNodeAs(4);
    Settings(node)->SetRunParameters(0, 3); // supervised: the learner's key judges
    CDiagnoseView* view = Show(node, false);
    ASSERT_NE(view, nullptr);
    SelectList(*view, "Tiere");
    ClickStart(*view);
    EXPECT_EQ(m_bot.taskDialogs, 1);
    EXPECT_GE(m_bot.keys, 3);
    EXPECT_EQ(Profile()->m_strLastWordList, CString("Tiere"));
    EXPECT_EQ(Profile()->m_bExerciseRunning, 0);

    const fs::path file = MakeHomework("Corvane 2.0.70", 4, 3);
    view = Show(HomeworkTask(), false);
    ASSERT_NE(view, nullptr);
    SelectList(*view, "Obst");
    ClickStart(*view);
    EXPECT_EQ(m_bot.taskDialogs, 2);
    CBoxtreeDoc reopened;
    CBoxtreeFrame* task = ReopenTask(file, reopened);
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(ResultFrames(*task), 1);
    auto* data = dynamic_cast<CBoxtreeFrame*>(task->GetAt(hw::kKeyResults));
    CDiagnoseStatistik results;
    ASSERT_EQ(results.GetFromFrame(*dynamic_cast<CBoxtreeFrame*>(data->GetAt(CDiagnoseStatistik::FrameName()))), 1);
    EXPECT_EQ(results.GetNEntries(), 3);
    EXPECT_EQ(results.GetNRight(), 3);
    // Each run ends with its result for the learner, and nothing else is shown.
    EXPECT_EQ(m_messages.shown().size(), 2u);
    for (const auto& box : m_messages.shown())
        EXPECT_NE(box.text.Find(" richtig."), -1) << "unexpected message: " << box.text.GetString();
}

// A run that empties the card box removes its file: the tree makes the pane again.
TEST_F(DiagnoseViewTest, ACardBoxThatVanishedMakesTheTreeRecreateThePane)
{
    StartProgram();
    HTREEITEM node = ExerciseNodeAs(3);
    CDiagnoseView* view = Show(node, true);
    ASSERT_NE(view, nullptr);
    const CString cardBox = view->GetCardBoxPath(*Settings(node));
    ASSERT_FALSE(cardBox.IsEmpty());
    fs::create_directories(fs::path(pellix::ToNativePath(cardBox)).parent_path());
    SaveList(pellix::ToNativePath(cardBox), MakeList({"Hase", "Igel"}));
    // The card box shows in its folder; shown anew from the file.
    Profile()->UpdateViews(nullptr, 0);
    Pump();
    CTreeWortListCtrl& lists = view->GetListTree();
    ASSERT_NE(lists.GetCardBoxRoot(), nullptr);
    SelectList(*view, "Tiere");
    g_run.answers = 1;
    g_run.during = [&](CDiagnoseFenster&) { fs::remove(pellix::ToNativePath(cardBox)); };
    ClickStart(*view);
    ASSERT_EQ(g_seen.size(), 1u);
    Pump();
    CWnd* pane = m_tree->GetRightPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_STREQ(pane->GetRuntimeClass()->m_lpszClassName, "CDiagnoseView") << "made again by the tree";
    EXPECT_EQ(m_tree->m_bRecreateDiagView, 0) << "the switch took the request";
    EXPECT_EQ(Profile()->m_bExerciseRunning, 0);
}

// Only card-box lists are deleted here; a list that cannot be read stays where it is.
TEST_F(DiagnoseViewTest, DeletingACardBoxListPutsItIntoTheBin)
{
    StartProgram();
    HTREEITEM node = ExerciseNodeAs(3);
    CDiagnoseView* view = Show(node, true);
    ASSERT_NE(view, nullptr);
    const fs::path box = pellix::ToNativePath(view->GetCardBoxPath(*Settings(node)));
    fs::create_directories(box.parent_path());
    SaveList(box, MakeList({"Hase", "Igel"}));
    const fs::path broken = box.parent_path() / ("Kaputt" + box.extension().string());
    WriteBytes(broken, "not a list");
    Profile()->UpdateViews(nullptr, 0);
    Pump();
    CTreeWortListCtrl& lists = view->GetListTree();
    ASSERT_NE(lists.GetCardBoxRoot(), nullptr);
    const INT_PTR binBefore = Profile()->m_TrashList.GetEntryCount();

    // The delete command is offered for card-box lists only.
    auto* frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    SelectList(*view, "Kaputt");
    EXPECT_EQ(frame->m_bCanDelete, 1);
    SelectList(*view, "Tiere");
    EXPECT_EQ(frame->m_bCanDelete, 0);

    // A profile list: not deleted, nothing asked.
    EXPECT_FALSE(view->DeleteWordList(lists.FindItem(nullptr, "Tiere")));
    EXPECT_TRUE(fs::exists(m_lists / "Tiere.wrdlst"));
    EXPECT_TRUE(m_messages.shown().empty());

    // The unreadable card-box list: asked, then kept with its file; the bin stays as it was.
    m_messages.QueueAnswer(IDOK);
    EXPECT_FALSE(view->DeleteWordList(lists.FindItem(lists.GetCardBoxRoot(), "Kaputt")));
    EXPECT_TRUE(fs::exists(broken));
    EXPECT_EQ(Profile()->m_TrashList.GetEntryCount(), binBefore);

    // Cancel keeps the list; OK moves it into the bin.
    const CString name = pellix::FromNativePath(box.stem().string());
    m_messages.QueueAnswer(IDCANCEL);
    EXPECT_TRUE(view->DeleteWordList(lists.FindItem(lists.GetCardBoxRoot(), name)));
    EXPECT_TRUE(fs::exists(box));
    m_messages.QueueAnswer(IDOK);
    EXPECT_TRUE(view->DeleteWordList(lists.FindItem(lists.GetCardBoxRoot(), name)));
    EXPECT_FALSE(fs::exists(box));
    ASSERT_EQ(Profile()->m_TrashList.GetEntryCount(), binBefore + 1);
    const CDeletedObj* record = Profile()->m_TrashList.GetInfo(Profile()->m_TrashList.GetLastEntryPosition());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_strName, name);
    EXPECT_EQ(record->m_bNeedsRights, 0);
    EXPECT_EQ(record->m_bNoListIndex, 1);
    EXPECT_EQ(lists.FindItem(nullptr, name), nullptr);
    ASSERT_NE(lists.GetCardBoxRoot(), nullptr) << "the unreadable list is still in the folder";

    // The last list of the folder takes the folder with it.
    fs::remove(broken);
    SaveList(broken, MakeList({"Hase", "Igel"}));
    m_messages.QueueAnswer(IDOK);
    EXPECT_TRUE(view->DeleteWordList(lists.FindItem(lists.GetCardBoxRoot(), "Kaputt")));
    EXPECT_EQ(lists.GetCardBoxRoot(), nullptr);
}

// Another station renamed the list the pane shows: its start says the file is not there, and the
// pane shows the lists as they are now, the list under its new name.
TEST_F(DiagnoseViewTest, AListRenamedElsewhereIsShownAnewOnceItsStartFindsItGone)
{
    StartProgram();
    HTREEITEM node = ExerciseNodeAs(9);
    CDiagnoseView* view = Show(node, true);
    ASSERT_NE(view, nullptr);
    SelectList(*view, "Tiere");
    fs::rename(m_lists / "Tiere.wrdlst", m_lists / "Schulwoerter.wrdlst");
    ClickStart(*view);
    EXPECT_TRUE(g_seen.empty());
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_GE(m_messages.shown()[0].text.Find("Tiere.wrdlst"), 0) << m_messages.shown()[0].text.GetString();
    auto* pane = dynamic_cast<CDiagnoseView*>(m_tree->GetRightPane());
    ASSERT_NE(pane, nullptr);
    CTreeWortListCtrl& lists = pane->GetListTree();
    EXPECT_EQ(lists.FindItem(nullptr, "Tiere"), nullptr);
    EXPECT_NE(lists.FindItem(nullptr, "Schulwoerter"), nullptr);
    EXPECT_NE(lists.FindItem(nullptr, "Farben"), nullptr);
}

namespace {
int RefusedLock(const char*, char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "EDIT_WORTLISTEN*tom*station2*");
    return 0;
}
} // namespace

// A card box beside the learner's profile on the server is the learner's own: it is deleted
// without the stations' word-lists lock, also by a station whose server is gone. One in a folder
// the learners share (a stand-alone start's profiles folder) waits for the lock, here refused.
TEST_F(DiagnoseViewTest, DeletingTheLearnersOwnCardBoxListNeedsNoSharedLock)
{
    StartProgram();
    HTREEITEM node = ExerciseNodeAs(3);
    struct Restore {
        CWinAppEx& app;
        ~Restore()
        {
            app.m_hNetworkDriver = nullptr;
            app.m_pfnLockCommonRessource = nullptr;
            app.m_bNetworkConnected = 0;
        }
    } restore{*m_app};
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "on the server, beside the profile" : "in the shared profiles folder");
        // The program handle stands in for the network library: it is never freed.
        m_app->m_hNetworkDriver = own ? ::GetModuleHandle(nullptr) : nullptr;
        m_app->m_pfnLockCommonRessource = &RefusedLock;
        m_app->m_bNetworkConnected = own ? 0 : 1;
        CDiagnoseView* view = Show(node, true);
        ASSERT_NE(view, nullptr);
        const fs::path box = pellix::ToNativePath(view->GetCardBoxPath(*Settings(node)));
        ASSERT_FALSE(box.empty());
        EXPECT_EQ(box.string().find(".disk/") != std::string::npos, own) << box;
        fs::create_directories(box.parent_path());
        SaveList(box, MakeList({"Hase", "Igel"}));
        Profile()->UpdateViews(nullptr, 0);
        Pump();
        CTreeWortListCtrl& lists = view->GetListTree();
        ASSERT_NE(lists.GetCardBoxRoot(), nullptr);
        m_messages.Clear();
        m_messages.QueueAnswer(IDOK);
        EXPECT_EQ(view->DeleteWordList(lists.FindItem(lists.GetCardBoxRoot(), pellix::FromNativePath(box.stem().string()))),
                  own ? TRUE : FALSE);
        EXPECT_EQ(fs::exists(box), !own);
        ASSERT_EQ(m_messages.shown().size(), own ? 1u : 2u) << "the question, and a refusal that says who";
        if (!own)
            EXPECT_GE(m_messages.shown()[1].text.Find("tom"), 0) << m_messages.shown()[1].text.GetString();
        fs::remove(box);
    }
}

// A fresh installation: the word lists' image, as install_library copies it into the documents
// root, brings the default word lists, which the pane shows in their folders, the first one open.
TEST_F(DiagnoseViewTest, AFreshInstallationHasWordListsToPractise)
{
    const fs::path image = fs::path(pellix::paths::ProgramDir()).parent_path() / "wordlists/image";
    ASSERT_TRUE(fs::is_directory(image / "Vorlagen/de_DE")) << "the word lists are built with the program";
    fs::copy(image / "Vorlagen/de_DE", m_lists, fs::copy_options::recursive | fs::copy_options::skip_existing);
    StartProgram();
    CDiagnoseView* view = Show(ExerciseNodeAs(4), false);
    ASSERT_NE(view, nullptr);
    CTreeWortListCtrl& lists = view->GetListTree();
    HTREEITEM first = lists.FindItem(nullptr, pellix::FromUtf8("Erste Wörter"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(lists.IsFolderItem(first));
    EXPECT_TRUE(lists.GetItemState(first, TVIS_EXPANDED) & TVIS_EXPANDED);
    const std::vector<CString> inFirst = Children(lists, first);
    EXPECT_NE(std::find(inFirst.begin(), inFirst.end(), "Zwei Buchstaben"), inFirst.end());
    HTREEITEM animals = lists.FindItem(nullptr, "Tiere");
    ASSERT_NE(animals, nullptr);
    EXPECT_EQ(lists.GetItemText(lists.GetParentItem(animals)), CString("Sachgruppen"));
    SaveScreenshot(*view, "wordlist-pane-fresh");
}

// The older homework form keeps its settings in a file beside the homework; a start says that the
// form is no longer supported and runs with the profile's input delay, as a homework run.
TEST_F(DiagnoseViewTest, TheOlderHomeworkFormTakesItsSettingsFromAFileBesideIt)
{
    StartProgram();
    const fs::path file = MakeHomework("", 4, 1);
    CEinstellungenDialog old(nullptr, "Alt");
    old.m_eTestType = static_cast<Test_enum_type>(9);
    old.m_nWordDisplayMs = 650;
    const CString extension = diagnose::Str(diagnose::kIdSettingsExtension);
    ASSERT_TRUE(old.OnSaveDocument(pellix::FromNativePath((file.parent_path() / "Alt").string()) + extension, FALSE));
    CDiagnoseView* view = Show(HomeworkTask(), true);
    ASSERT_NE(view, nullptr);
    view->m_nViewMode = 1;
    Profile()->UpdateViews(nullptr, 0);
    Pump();
    ASSERT_EQ(view->GetCurrentSettings(), &view->m_HomeworkSettings);
    EXPECT_EQ(view->m_nWordMs, 650);
    EXPECT_EQ(view->GetListTree().GetHomeworkRoot(), nullptr) << "no lists inside the older form";

    Profile()->m_nInputPauseMs = 77;
    SelectList(*view, "Tiere");
    ClickStart(*view);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, pellix::FromUtf8("Dieses Hausaufgabenformat wird nicht länger unterstützt."));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].runContext, 3);
    EXPECT_EQ(g_seen[0].homework, 1);
    EXPECT_EQ(g_seen[0].inputDelay, 77);
    EXPECT_EQ(g_seen[0].wordMs, 650);
}

// The delay entries carry their value: an English pane shows the stored delay translated and the
// run takes that value, not the number of another entry.
TEST_F(DiagnoseViewTest, TheSpeakingDelayKeepsItsValueInEnglish)
{
    MachineKey().SetDWORDValue("SpracheInterface", LANGUAGE_ENGLISH);
    StartProgram();
    HTREEITEM node = ExerciseNodeAs(22);
    ASSERT_NE(node, nullptr);
    Settings(node)->m_bySpeakDelay = 10;
    CDiagnoseView* view = Show(node, true);
    ASSERT_NE(view, nullptr);
    auto* speak = static_cast<CComboBox*>(view->GetDlgItem(CDiagnoseView::IDC_SPEAK));
    CString shown;
    ASSERT_GE(speak->GetCurSel(), 0);
    speak->GetLBText(speak->GetCurSel(), shown);
    EXPECT_EQ(shown, CString("1.0 seconds"));
    SelectList(*view, "Tiere");
    g_run.answers = 1;
    ClickStart(*view);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].speakDelay, 10);
    EXPECT_EQ(Settings(node)->m_bySpeakDelay, 10);
}

// A word-list run under a homework task marks the task by its results and leaves the profile's
// practised-last node alone.
TEST_F(DiagnoseViewTest, AHomeworkRunMarksItsTaskAndKeepsTheProfilesMarks)
{
    StartProgram();
    HTREEITEM own = ExerciseNodeAs(4);
    ASSERT_NE(own, nullptr);
    const CString ownName = m_tree->GetItemName(own);
    Profile()->m_strLastNode = ownName;
    Profile()->m_mapUsedNodes.SetAt(ownName, 0);
    Profile()->UpdateViews(nullptr, 2);
    ASSERT_EQ(m_tree->GetItemIconId(own), pellix::tree::kDiagLast);

    MakeHomework("Corvane 2.0.70", 4, 1);
    EXPECT_EQ(m_tree->GetItemIconId(HomeworkTask()), pellix::tree::kDiagNew);
    CDiagnoseView* view = Show(HomeworkTask(), true);
    ASSERT_NE(view, nullptr);
    SelectList(*view, "Obst");
    g_run.answers = 2;
    ClickStart(*view);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(m_tree->GetItemIconId(HomeworkTask()), pellix::tree::kDiagDone);
    EXPECT_EQ(Profile()->m_strLastNode, ownName);
    EXPECT_EQ(m_tree->GetItemIconId(own), pellix::tree::kDiagLast);
}

// A homework task's content language holds for the task only: the profile's pane after it lists
// the learner's own language's lists again; a list whose file is gone does not start: the pane
// says so and marks nothing.
TEST_F(DiagnoseViewTest, ListsFollowTheLearnersLanguageAfterAHomeworkTasksOwn)
{
    const fs::path english = m_lists.parent_path() / "en_US";
    fs::create_directories(english);
    SaveList(english / "Animals.wrdlst", MakeList({"cat", "dog"}));
    StartProgram();
    MakeHomework("Corvane 2.0.70", 4, 1, false, true, "en_US");
    ASSERT_NE(Show(HomeworkTask(), true), nullptr);
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);

    CDiagnoseView* view = Show(ExerciseNodeAs(4), true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_GERMAN);
    CTreeWortListCtrl& lists = view->GetListTree();
    EXPECT_EQ(lists.FindItem(nullptr, "Animals"), nullptr);
    HTREEITEM tiere = SelectList(*view, "Tiere");
    ASSERT_NE(tiere, nullptr);

    fs::remove(m_lists / "Tiere.wrdlst");
    m_messages.Clear();
    g_run.answers = 1;
    ClickStart(*view);
    EXPECT_TRUE(g_seen.empty());
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.Find("Tiere"), -1) << m_messages.shown()[0].text.GetString();
    EXPECT_TRUE(Profile()->m_strLastWordList.IsEmpty());
    EXPECT_NE(lists.GetItemIcon(tiere), pellix::wordlists::kIconLastList);
    EXPECT_EQ(Profile()->m_bExerciseRunning, 0);
}

// A word-list task named like the root's last-edit item: the start's stamp leaves the task alone,
// and the run's results go into it.
TEST_F(DiagnoseViewTest, AWordListTaskNamedLikeTheLastEditItemKeepsItsResults)
{
    StartProgram();
    const fs::path file = MakeHomework("Corvane 2.0.70", 3, 4);
    {
        CBoxtreeDoc doc;
        CBoxtreeFrame* task = ReopenTask(file, doc);
        ASSERT_NE(task, nullptr);
        task->m_strName = hw::kKeyLastEdit;
        ASSERT_TRUE(doc.OnSaveDocument(pellix::FromNativePath(file.string()), TRUE, FALSE));
    }
    m_tree->RemoveHomeworkNodes();
    HTREEITEM last = nullptr;
    ASSERT_TRUE(m_tree->AddHomeworkNode(pellix::FromNativePath(file.string()), last));
    m_homeworkNode = last;
    CDiagnoseView* view = Show(HomeworkTask(), true);
    ASSERT_NE(view, nullptr);
    SelectList(*view, "Obst");
    g_run.answers = 2;
    ClickStart(*view);
    ASSERT_EQ(g_seen.size(), 1u);

    CBoxtreeDoc reopened;
    reopened.m_bAutoDelete = FALSE;
    ASSERT_TRUE(reopened.OnOpenDocument(pellix::FromNativePath(file.string()), TRUE));
    CBoxtreeFrame* task = hw::GetTask(reopened.m_RootFrame, hw::kKeyLastEdit);
    ASSERT_NE(task, nullptr) << "the task is still in the file";
    EXPECT_EQ(ResultFrames(*task), 1);
    EXPECT_EQ(hw::GetText(reopened.m_RootFrame, hw::kKeyLastEdit).GetLength(), 16);
}
