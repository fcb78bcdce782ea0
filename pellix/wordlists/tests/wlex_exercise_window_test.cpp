// The word-list exercise as the learner meets it, in German and in English: the real pane and the
// real exercise window on the self-running virtual clock, driven by clicks and keys sent to the
// widgets, as the window system delivers them. What the window says while it waits for an answer,
// its settings bar, what "Jetzt üben" does in a homework task, a task this program cannot read,
// and the distractor entry a list's folder suggests.
#include "pellix/wordlists/tests/ExerciseFixture.h"

#include "boxtree/BoxtreeDoc.h"
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/app/Languages.h"
#include "core/tests/Screenshot.h"
#include "outside/diagnose/AufgabenDialog.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/WortListMap.h"
#include "pellix/app/tests/UserInput.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "pellix/wordlists/DiagnoseView.h"
#include "pellix/wordlists/ExerciseTypes.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>

namespace fs = std::filesystem;
namespace hw = pellix::homework;

namespace {

// A key pressed on the widget that has the focus inside the window (the window itself when none
// of its widgets has it).
void PressKey(CWnd& window, Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    if (!target || !window.GetWidget()->isAncestorOf(target))
        target = window.GetWidget();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

CString TextOf(CWnd* wnd)
{
    CString text;
    if (wnd)
        wnd->GetWindowText(text);
    return text;
}

// Answers what a learner answers: OK in the task dialog; in the exercise window, once it first
// waits for an answer, whatever the test looks at, then the answer key at every word.
class Bot : public ModalBot {
public:
    Qt::Key answer = Qt::Key_J;
    std::function<void(CDiagnoseFenster&)> whileWaiting;
    int taskDialogs = 0;
    int keys = 0;

protected:
    void Answer(CWnd* active) override
    {
        if (auto* task = dynamic_cast<CAufgabeDialog*>(active)) {
            ++taskDialogs;
            LeftClick(*task->GetDlgItem(IDOK));
        } else if (auto* window = dynamic_cast<CDiagnoseFenster*>(active)) {
            CDiagnoseAblauf* run = window->GetAblauf();
            if (!run || run->GetPhase() != CDiagnoseAblauf::Answer)
                return;
            if (whileWaiting) {
                auto look = std::move(whileWaiting);
                whileWaiting = nullptr;
                look(*window);
            }
            ++keys;
            PressKey(*window, answer);
        }
    }
};

CWortListeDlg MakeList(std::initializer_list<const char*> words)
{
    CWortListeDlg list;
    for (const char* w : words)
        list.AddWort(pellix::FromUtf8(w));
    return list;
}

// A homework task: its name, its settings frame as stored, its lists' frames.
struct Task {
    const char* name;
    CBoxtreeFrame settings;
    std::vector<std::pair<const char*, CBoxtreeFrame>> lists;
};

CBoxtreeFrame OurSettings(int type, int wordMs)
{
    CEinstellungenDialog settings(nullptr, "Aufgabe");
    settings.m_eTestType = static_cast<Test_enum_type>(type);
    settings.m_nWordDisplayMs = wordMs;
    settings.m_nPassCount = 2;
    settings.m_nFixationTimeMs = 20;
    CBoxtreeFrame frame;
    settings.SetToFrame(frame);
    return frame;
}

CBoxtreeFrame OurList(std::initializer_list<const char*> words)
{
    CBoxtreeFrame frame;
    MakeList(words).SetToFrame(frame);
    return frame;
}

// The other edition's forms: frames of the same names whose inside this program does not know.
CBoxtreeFrame ForeignFrame(const char* type)
{
    CBoxtreeFrame frame;
    frame.m_strType = type;
    frame.AddData(4, "Typ");
    frame.AddData(900, "Wortdauer");
    frame.AddData(CString("Apfel"), "Wort");
    return frame;
}

} // namespace

class ExerciseWindowTest : public ExerciseFixture<Bot> {
protected:
    void SetUp() override
    {
        ExerciseFixture::SetUp();
        SaveList(m_lists / "Tiere.wrdlst", MakeList({"Hase", "Igel", "Fuchs"}));
        SaveList(m_lists / "Farben.wrdlst", MakeList({"rot", "blau", "gelb"}));
        CDiagnoseFenster::SetScancode(0, 0x21); // F: wrong
    }

    void StartProgram(LANGUAGES_TYPE interfaceLanguage = LANGUAGE_GERMAN)
    {
        MachineKey().SetDWORDValue("SpracheInterface", interfaceLanguage);
        ASSERT_TRUE(Start());
        ASSERT_NE(Profile(), nullptr);
        Profile()->m_nPasses = 2;
        Profile()->m_nInputPauseMs = 0;
        Profile()->m_nFixationMs = 20;
        m_tree = m_app->GetLeftView();
        ASSERT_NE(m_tree, nullptr);
    }

    // An exercise node of the profile, its settings made of that type and supervised.
    HTREEITEM ExerciseNodeAs(int type)
    {
        const auto root = static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotExerciseRoot]);
        for (HTREEITEM node = Tree().GetChildItem(root); node; node = Tree().GetNextSiblingItem(node)) {
            const POSITION pos = m_tree->GetItemPosition(node);
            if (!Profile()->m_DiagSettings.IsValidPosition(pos))
                continue;
            CEinstellungenDialog* s = Profile()->m_DiagSettings.GetItem(pos);
            s->m_eTestType = static_cast<Test_enum_type>(type);
            s->SetRunParameters(0, 3);
            return node;
        }
        return nullptr;
    }

    CDiagnoseView* Show(HTREEITEM node)
    {
        EXPECT_TRUE(Tree().SelectItem(node));
        Pump();
        return dynamic_cast<CDiagnoseView*>(m_tree->GetRightPane());
    }

    // "Jetzt üben" clicked; what the click starts runs on the self-running clock, its modal
    // windows answered by the bot.
    void ClickStart(CDiagnoseView& view)
    {
        if (!m_bot.GetSafeHwnd())
            m_bot.Start();
        m_clock.RunWhenIdle(true);
        LeftClick(*view.GetDlgItem(CDiagnoseView::IDC_START));
        Pump();
        m_clock.RunWhenIdle(false);
    }

    fs::path MakeHomework(std::vector<Task> tasks)
    {
        const fs::path path = m_dir / "stick/Hausaufgabe_01.hal";
        fs::create_directories(path.parent_path());
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        CBoxtreeFrame& root = doc.m_RootFrame;
        root.AddData(CString("Corvane 2.0.70"), hw::kKeyVersionCorvane);
        for (Task& t : tasks) {
            CBoxtreeFrame task;
            task.AddData(t.settings, hw::kKeyDiagSettings);
            CBoxtreeFrame lists;
            for (auto& [name, list] : t.lists)
                lists.AddData(list, name);
            task.AddData(lists, hw::kKeyWordLists);
            root.AddData(task, pellix::FromUtf8(t.name));
        }
        EXPECT_TRUE(doc.OnSaveDocument(pellix::FromNativePath(path.string()), TRUE, FALSE));
        HTREEITEM last = nullptr;
        EXPECT_TRUE(m_tree->AddHomeworkNode(pellix::FromNativePath(path.string()), last));
        m_homeworkNode = last;
        return path;
    }
    HTREEITEM HomeworkTask(const char* name)
    {
        for (HTREEITEM item = Tree().GetChildItem(m_homeworkNode); item; item = Tree().GetNextSiblingItem(item))
            if (Tree().GetItemText(item) == pellix::FromUtf8(name))
                return item;
        ADD_FAILURE() << "no task " << name;
        return nullptr;
    }

    HTREEITEM m_homeworkNode = nullptr;
};

class ExerciseWindowInLanguage : public ExerciseWindowTest, public ::testing::WithParamInterface<LANGUAGES_TYPE> {
protected:
    bool English() const { return GetParam() == LANGUAGE_ENGLISH; }
};

// While a supervised run waits for an answer the window names the keys set in the options, in the
// learner's language; its title and result box speak that language; the settings bar shows each
// number field with its label.
TEST_P(ExerciseWindowInLanguage, TheWaitingWindowNamesItsKeysAndItsBarShowsItsLabels)
{
    const CString keys = English() ? "Enter = right, F = wrong" : "Eingabe = richtig, F = falsch";
    const CString title = English() ? "Vocabulary" : "Wortschatz";
    const std::vector<CString> labels = English() ? std::vector<CString>{"Word (ms)", "Pause (ms)", "Font (px)"}
                                                  : std::vector<CString>{"Wort (ms)", "Pause (ms)", "Schrift (px)"};
    CDiagnoseFenster::SetScancode(1, 0x1C); // the learner answers "right" with Enter
    StartProgram(GetParam());
    CDiagnoseView* view = Show(ExerciseNodeAs(4));
    ASSERT_NE(view, nullptr);
    view->GetListTree().SelectItem(view->GetListTree().FindItem(nullptr, "Tiere"));
    Pump();

    bool looked = false;
    m_bot.answer = Qt::Key_Return;
    m_bot.whileWaiting = [&](CDiagnoseFenster& window) {
        looked = true;
        CWnd* hint = window.GetDlgItem(CDiagnoseFenster::IDC_KEYS);
        EXPECT_TRUE(hint && hint->IsWindowVisible());
        EXPECT_EQ(TextOf(hint), keys);
        EXPECT_EQ(TextOf(&window), title);

        const int ids[] = {CDiagnoseFenster::IDC_BAR_WORD_LABEL, CDiagnoseFenster::IDC_BAR_PAUSE_LABEL,
                           CDiagnoseFenster::IDC_BAR_FONT_LABEL};
        for (int id : ids) {
            ASSERT_NE(window.GetDlgItem(id), nullptr) << id;
            EXPECT_FALSE(window.GetDlgItem(id)->IsWindowVisible()) << "the bar starts closed";
        }
        LeftClick(*window.GetDlgItem(CDiagnoseFenster::IDC_BAR_TOGGLE));
        for (size_t i = 0; i < std::size(ids); ++i) {
            CWnd* label = window.GetDlgItem(ids[i]);
            EXPECT_TRUE(label->IsWindowVisible());
            EXPECT_EQ(TextOf(label), labels[i]);
        }
        pellix::ui::PumpMessages();
        SaveScreenshot(window, English() ? "exercise-window-english" : "exercise-window-german");
    };
    ClickStart(*view);
    EXPECT_TRUE(looked);
    EXPECT_GE(m_bot.keys, 2);
    ASSERT_EQ(m_messages.shown().size(), 1u) << "the result, nothing else";
    EXPECT_EQ(m_messages.shown()[0].caption, title);
    EXPECT_EQ(Profile()->m_strLastWordList, CString("Tiere")) << "the keys answered";
}

// A task with one list has it chosen, ready to start; with two the learner chooses, and "Jetzt
// üben" on a folder or on nothing says what to choose.
TEST_P(ExerciseWindowInLanguage, AHomeworkTaskHasItsOnlyListChosenAndAStartWithoutAListSaysWhatToChoose)
{
    StartProgram(GetParam());
    const fs::path file = MakeHomework({
        {"Eine Liste", OurSettings(4, 300), {{"Obst", OurList({"Apfel", "Birne"})}}},
        {"Zwei Listen", OurSettings(4, 300), {{"Obst", OurList({"Apfel"})}, {"Gemüse", OurList({"Lauch"})}}},
    });
    const CString noList = English() ? CString("Please choose the word list you want to practise with.")
                                     : pellix::FromUtf8("Bitte wählen Sie eine Wortliste aus, mit der Sie üben möchten.");

    CDiagnoseView* view = Show(HomeworkTask("Zwei Listen"));
    ASSERT_NE(view, nullptr);
    CTreeWortListCtrl& lists = view->GetListTree();
    EXPECT_EQ(lists.GetSelectedItem(), lists.GetHomeworkRoot()) << "two lists: the learner chooses";
    for (HTREEITEM chosen : {lists.GetHomeworkRoot(), static_cast<HTREEITEM>(nullptr)}) {
        lists.SelectItem(chosen);
        m_messages.Clear();
        ClickStart(*view);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, noList);
        EXPECT_EQ(m_bot.taskDialogs, 0);
    }

    view = Show(HomeworkTask("Eine Liste"));
    ASSERT_NE(view, nullptr);
    HTREEITEM selected = view->GetListTree().GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(view->GetListTree().GetItemText(selected), CString("Obst"));
    SaveScreenshot(*view, English() ? "homework-task-one-list-english" : "homework-task-one-list-german");
    m_messages.Clear();
    ClickStart(*view);
    EXPECT_EQ(m_bot.taskDialogs, 1) << "the run started at once";
    EXPECT_GE(m_bot.keys, 2);
    CBoxtreeDoc reopened;
    reopened.m_bAutoDelete = FALSE;
    ASSERT_TRUE(reopened.OnOpenDocument(pellix::FromNativePath(file.string()), TRUE));
    CBoxtreeFrame* task = hw::GetTask(reopened.m_RootFrame, "Eine Liste");
    ASSERT_NE(task, nullptr);
    EXPECT_NE(task->GetAt(hw::kKeyResults), nullptr) << "the run's results are in the task";
}

// A task stored in the other edition's form shows its own (default) state, not the settings of the
// task shown before it, cannot be changed, and says at the start that it does not run here; its
// file stays as it was.
TEST_P(ExerciseWindowInLanguage, ATaskOfTheOtherEditionsFormSaysItCannotRunAndLeavesItsFileAlone)
{
    StartProgram(GetParam());
    const fs::path file = MakeHomework({
        {"Eigene", OurSettings(9, 650), {{"Obst", OurList({"Apfel", "Birne"})}}},
        {"Fremde", ForeignFrame("DiagEinstellung"), {{"Obst", ForeignFrame("Wortliste")}}},
    });
    CDiagnoseView* view = Show(HomeworkTask("Eigene"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nWordMs, 650);
    EXPECT_TRUE(view->GetDlgItem(CDiagnoseView::IDC_WORD_MS)->IsWindowEnabled());

    view = Show(HomeworkTask("Fremde"));
    ASSERT_NE(view, nullptr);
    const CEinstellungenDialog defaults;
    EXPECT_EQ(view->m_nWordMs, defaults.m_nWordDisplayMs);
    EXPECT_EQ(view->GetDlgItemInt(CDiagnoseView::IDC_WORD_MS), static_cast<UINT>(defaults.m_nWordDisplayMs));
    EXPECT_FALSE(view->GetDlgItem(CDiagnoseView::IDC_WORD_MS)->IsWindowEnabled());
    SaveScreenshot(*view, English() ? "homework-task-foreign-english" : "homework-task-foreign-german");

    const std::string before = ReadBytes(file);
    const auto stamp = fs::last_write_time(file);
    CTreeWortListCtrl& lists = view->GetListTree();
    for (HTREEITEM chosen : {lists.FindItem(lists.GetHomeworkRoot(), "Obst"), lists.GetHomeworkRoot()}) {
        lists.SelectItem(chosen);
        m_messages.Clear();
        ClickStart(*view);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text,
                  English() ? CString("This task was made with another edition of the program and cannot be done here.")
                            : diagnose::Str(diagnose::kIdForeignTask));
    }
    EXPECT_EQ(m_bot.taskDialogs, 0);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(fs::last_write_time(file), stamp);
    EXPECT_EQ(Profile()->m_bExerciseRunning, 0);
}

// The distractor entry follows the folder of the chosen list, whose name is in the content
// language (German here) whatever language the entries are shown in.
TEST_P(ExerciseWindowInLanguage, TheDistractorEntryFollowsTheListsFolder)
{
    CWortListMap folders;
    folders.SetAt("Tiere", pellix::FromUtf8("Pseudowörter"));
    folders.SetAt("Farben", pellix::FromUtf8("Natürliche Wörter"));
    ASSERT_TRUE(folders.OnSaveDocument(pellix::FromNativePath((m_lists / "Wortlistenordner.map").string()), FALSE));
    StartProgram(GetParam());
    CDiagnoseView* view = Show(ExerciseNodeAs(4));
    ASSERT_NE(view, nullptr);
    CTreeWortListCtrl& lists = view->GetListTree();
    auto* distractor = static_cast<CComboBox*>(view->GetDlgItem(CDiagnoseView::IDC_DISTRACTOR));
    for (auto [list, entry] : {std::pair{"Tiere", 1}, std::pair{"Farben", 2}, std::pair{"Tiere", 1}}) {
        HTREEITEM item = lists.FindItem(nullptr, list);
        ASSERT_NE(item, nullptr) << list;
        ASSERT_NE(lists.GetParentItem(item), nullptr) << list << " lies in its folder";
        lists.SelectItem(item);
        Pump();
        EXPECT_EQ(distractor->GetCurSel(), entry) << list;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ExerciseWindowInLanguage, ::testing::Values(LANGUAGE_GERMAN, LANGUAGE_ENGLISH),
                         [](const auto& info) { return info.param == LANGUAGE_ENGLISH ? "English" : "German"; });

TEST(DistractorForFolder, MatchesTheGermanOrTheShownEntry)
{
    const std::vector<CString> english = {"Chosen list", "Pseudo-words", "Real words"};
    const struct {
        const char* folder;
        int entry;
    } cases[] = {
        {"Pseudowörter", 1}, {"Meine pseudowörter", 1}, {"Natürliche Wörter (leicht)", 2},
        {"Pseudo-words", 1}, {"real words", 2},         {"Tiere", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pellix::wordlists::DistractorForFolder(pellix::FromUtf8(c.folder), english), c.entry) << c.folder;
}
