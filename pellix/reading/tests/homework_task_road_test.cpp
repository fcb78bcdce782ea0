// Homework tasks on the reading road, the whole program offscreen: panes that go on showing a
// homework the tree's cache dropped, tasks whose names and items clash with the root's own, a
// homework file changed or pulled while the pane shows it, a task without reading settings, one
// whose settings are locked and one without texts.
#include "pellix/reading/tests/ReadingRoadFixture.h"

#include "core/tests/TestDir.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/app/tests/UserInput.h"
#include "pellix/homework/HaHomeView.h"
#include "pellix/homework/HomeworkFile.h"
#include "platform/ui/DeviceWatcher.h"
#include "pellix/wordlists/DiagnoseView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"

#include <QGuiApplication>
#include <QImage>
#include <QTreeView>

namespace reading_road {

namespace hw = pellix::homework;

namespace {

// "Daten" elements of a task: "i" an item, "F<n>" a frame of n results.
std::string ResultsLayout(CBoxtreeFrame& task)
{
    std::string layout;
    for (POSITION pos = task.GetHeadPosition(); pos;) {
        CObject* e = task.CObList::GetNext(pos);
        if (auto* f = dynamic_cast<CBoxtreeFrame*>(e); f && f->m_strName == hw::kKeyResults)
            layout += " F" + std::to_string(f->GetCount());
        else if (auto* i = dynamic_cast<CBoxtreeObject*>(e); i && i->m_strName == hw::kKeyResults)
            layout += " i";
    }
    return layout;
}

} // namespace

class HomeworkRoadTest : public ReadingRoadTest {
protected:
    // A stick with the homework "Anna.hal" (one reading task "Lesen" of the book "Tiere").
    void SetUp() override
    {
        ReadingRoadTest::SetUp();
        m_stick = UseStick();
        m_file = m_stick / "Anna.hal";
        m_book = MakeBook(m_chapters);
        WriteHomework(m_file, m_book, m_chapters, true);
    }

    // The teacher's edition changes the file: opened, edited, saved with a valid sum.
    void Edit(const fs::path& file, const std::function<void(CBoxtreeFrame& root)>& change)
    {
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnOpenDocument(file.c_str(), TRUE));
        change(doc.m_RootFrame);
        ASSERT_TRUE(doc.OnSaveDocument(file.c_str(), TRUE, FALSE));
    }

    // "Jetzt üben" on the shown task, every question answered right: one reading, no message.
    void PractiseWithoutMessages()
    {
        m_messages.Clear();
        const Seen seen = Practise({{true, true}});
        EXPECT_EQ(seen.readingWindows, 1);
        for (const auto& box : m_messages.shown())
            ADD_FAILURE() << "unexpected message: " << box.text.GetString();
    }

    // A newer homework (the teacher added an item) copied over the file in place.
    std::string CopyNewerInPlace() { return CopyNewerHomeworkInPlace(m_file); }

    // The task node of the homework shown; its chapter "Der Hund" picked in the book tree.
    HTREEITEM ShowTask(const char* task = nullptr)
    {
        const HTREEITEM homework = HomeworkNode(m_file);
        if (!homework)
            return nullptr;
        Tree().Expand(homework, TVE_EXPAND);
        HTREEITEM node = Tree().GetChildItem(homework);
        while (node && task && Tree().GetItemText(node) != task)
            node = Tree().GetNextSiblingItem(node);
        if (!node || !Show(node) || !View() || View()->GetMode() != 2)
            return nullptr;
        const HTREEITEM homeworkTexts = BookTreeItem(nullptr, pellix::LoadText(61252));
        const HTREEITEM chapter = homeworkTexts ? ChapterItem("Tiere", "Der Hund", homeworkTexts) : nullptr;
        if (chapter)
            View()->GetBookTree().SelectItem(chapter);
        return chapter;
    }

    // The system says a volume came or went; the tree's search follows once the notices settle.
    void MediaChanged()
    {
        Left().SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        m_clock->Advance(CLeftView::kDeviceDelayMs);
        m_clock->Settle();
        for (int i = 0; i < 5; ++i)
            pellix::ui::PumpMessages();
    }

    // "Standard wiederherstellen" on the homework, confirmed.
    void RestoreDefaults()
    {
        m_messages.Clear();
        m_messages.QueueAnswer(IDOK);
        m_app->m_pMainWnd->SendMessage(WM_COMMAND, MAKEWPARAM(ID_STANDARD_WIEDERHERSTELLEN, 0), 0);
        pellix::ui::PumpMessages();
    }

    fs::path m_stick, m_file;
    std::vector<ChapterFixture> m_chapters;
    CBook m_book;
};

// The homework leaves the library open beside its own texts: the task still preselects a
// chapter of the homework (the last one read of them, if any), never one of the library that
// happens to fill first or that was read last, and "Jetzt üben" reads that chapter.
TEST_F(HomeworkRoadTest, ATaskPreselectsAChapterOfTheHomework)
{
    std::vector<ChapterFixture> zooChapters = {{"Der Affe", 12, {}, "Affe.qby"}, {"Die Giraffe", 8, {}, "Giraffe.qby"}};
    CBook zoo = MakeBook(zooChapters, false, "Zoo");
    ASSERT_TRUE(Start());
    InstallBook(zoo, zooChapters);
    WriteTextsIni();
    auto showTask = [&] {
        const HTREEITEM homework = HomeworkNode(m_file);
        Tree().Expand(homework, TVE_EXPAND);
        return homework && Show(Tree().GetChildItem(homework)) && View() && View()->GetMode() == 2;
    };
    const struct {
        const char* name;
        CGUID lastRead;
        const char* preselected;
    } cases[] = {
        {"nothing read yet", CGUID(), "Der Hund"},
        {"the homework's second chapter read last", m_chapters[1].id, "Die Katze"},
        {"a chapter of the library read last", zooChapters[1].id, "Der Hund"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Profile()->m_guidLastText = c.lastRead;
        ASSERT_TRUE(showTask());
        CTreeBookCtrl& tree = View()->GetBookTree();
        ASSERT_NE(ChapterItem("Zoo", "Der Affe"), nullptr) << "the library is shown too";
        const HTREEITEM selected = tree.GetSelectedItem();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(tree.GetItemText(selected), c.preselected);
        EXPECT_TRUE(tree.IsHomeworkBook(tree.GetParentItem(selected)));
    }

    Profile()->m_guidLastText = CGUID();
    ASSERT_TRUE(showTask());
    const Seen seen = Practise({{true, true}});
    EXPECT_EQ(seen.readingWindows, 1);
    EXPECT_EQ(seen.windowTitle, "Tiere: Der Hund");
}

// The file goes without a device notice (a mail attachment deleted, a share gone) and the
// restore command asks the cache for it: the cache drops the document while the pane still
// shows it. A right click on a homework chapter then shows its info from frames still alive.
TEST_F(HomeworkRoadTest, ChapterInfoAfterTheCacheDroppedTheHomework)
{
    ASSERT_TRUE(Start());
    WriteTextsIni();
    const HTREEITEM chapter = ShowTask();
    ASSERT_NE(chapter, nullptr);

    fs::remove(m_file);
    RestoreDefaults();
    EXPECT_EQ(Left().GetHomeworkCache().GetCount(), 0u) << "the cache dropped the document";
    ASSERT_NE(View(), nullptr) << "the reading pane is still the one filled from that document";

    CTreeBookCtrl& tree = View()->GetBookTree();
    tree.EnsureVisible(chapter);
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(chapter, &r, TRUE));
    m_messages.Clear();
    m_messages.QueueAnswer(IDOK);
    tree.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    pellix::ui::PumpMessages();
    EXPECT_EQ(BoxesSaying("Der Hund"), 1) << "the chapter's info";
}

// The same with the word-list pane: its list tree keeps each homework list's frame, and
// "details" on a list (a right click) reads it.
TEST_F(HomeworkRoadTest, ListDetailsAfterTheCacheDroppedTheHomework)
{
    const fs::path file = m_stick / "Woerter.hal";
    fs::remove(m_file);
    {
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        CBoxtreeFrame task, settingsFrame, lists, obst;
        CEinstellungenDialog settings(nullptr, "Tiere");
        settings.m_eTestType = static_cast<Test_enum_type>(4);
        settings.SetToFrame(settingsFrame);
        task.AddData(settingsFrame, hw::kKeyDiagSettings);
        CWortListeDlg list;
        list.AddWort("Apfel");
        list.AddWort("Birne");
        list.SetToFrame(obst);
        lists.AddData(obst, "Obst");
        task.AddData(lists, hw::kKeyWordLists);
        doc.m_RootFrame.AddData(task, "Woerter");
        ASSERT_TRUE(doc.OnSaveDocument(file.c_str(), TRUE, FALSE));
    }
    ASSERT_TRUE(Start());
    CDiagnoseView* view = nullptr;
    const HTREEITEM obst = ShowWordListTask(file, view);
    ASSERT_NE(obst, nullptr);
    CTreeWortListCtrl& lists = view->GetListTree();
    ASSERT_NE(lists.GetHomeworkFrame(obst), nullptr);

    fs::remove(file);
    RestoreDefaults();
    EXPECT_EQ(Left().GetHomeworkCache().GetCount(), 0u);
    ASSERT_EQ(Left().GetRightPane(), view) << "the word-list pane is still the one filled from that document";

    lists.EnsureVisible(obst);
    CRect r;
    ASSERT_TRUE(lists.GetItemRect(obst, &r, TRUE));
    Watcher watcher;
    ASSERT_TRUE(watcher.CreateEx(0, nullptr, "watcher", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    int dialogs = 0;
    watcher.onTick = [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(top)); dialog && top->isVisible()) {
                ++dialogs;
                dialog->EndDialog(IDOK);
            }
    };
    watcher.SetTimer(1, 100, nullptr);
    m_clock->RunWhenIdle(true);
    lists.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    m_clock->RunWhenIdle(false);
    watcher.KillTimer(1);
    watcher.DestroyWindow();
    EXPECT_EQ(dialogs, 1) << "the list's details";
}

// Task frames named like the root's own items, and a task with a "Daten" item that is not ours:
// the start's stamp leaves the task alone, and every reading's results land in one frame of it.
TEST_F(HomeworkRoadTest, TasksNamedLikeRootItemsKeepTheirResultsInOneFrame)
{
    const struct {
        const char* task;
        bool foreignResults;
    } cases[] = {{"Letzte Bearbeitung", false}, {"VERSION_PELLIX", true}, {"Lesen", true}};
    ASSERT_TRUE(Start());
    WriteTextsIni();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        WriteHomework(m_file, m_book, m_chapters, true);
        Edit(m_file, [&](CBoxtreeFrame& root) {
            CBoxtreeFrame* task = hw::GetTask(root, "Lesen");
            ASSERT_NE(task, nullptr);
            task->m_strName = c.task;
            if (c.foreignResults)
                task->AddData(1, hw::kKeyResults);
        });
        Left().SendMessage(WM_TREECOMMAND, 0, 0); // the search finds the file as it is now
        pellix::ui::PumpMessages();

        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            ASSERT_NE(ShowTask(), nullptr);
            PractiseWithoutMessages();

            CBoxtreeDoc saved;
            ASSERT_TRUE(saved.OnOpenDocument(m_file.c_str(), TRUE));
            CBoxtreeFrame* task = hw::GetTask(saved.m_RootFrame, c.task);
            ASSERT_NE(task, nullptr) << "the task is still in the file";
            EXPECT_EQ(ResultsLayout(*task), std::string(c.foreignResults ? " i" : "") + " F" + std::to_string(run));
            EXPECT_EQ(hw::GetText(saved.m_RootFrame, hw::kKeyLastEdit).GetLength(), 16);
        }
    }
}

// A newer homework copied over the file in place while the pane shows the old one: a start
// finds the change, runs nothing, says that the homework was replaced and shows the new one; the
// next start works on the newer homework and keeps what the teacher added.
TEST_F(HomeworkRoadTest, ANewerHomeworkCopiedInPlaceIsNeverOverwritten)
{
    ASSERT_TRUE(Start());
    WriteTextsIni();
    ASSERT_NE(ShowTask(), nullptr);
    const std::string newer = CopyNewerInPlace();

    m_messages.Clear();
    const Seen refused = Practise({{true, true}});
    EXPECT_EQ(refused.readingWindows, 0);
    // The search the start asked for, then the pane it asks for.
    for (int i = 0; i < 5; ++i)
        pellix::ui::PumpMessages();
    EXPECT_EQ(ReadBytes(m_file), newer);
    EXPECT_EQ(BoxesSaying("durch eine neue ersetzt"), 1);
    const HTREEITEM shown = HomeworkNode(m_file);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Left().GetCurrentItem(), shown) << "the new homework is shown";
    ASSERT_NE(Left().GetRightPane(), nullptr);
    EXPECT_STREQ(Left().GetRightPane()->GetRuntimeClass()->m_lpszClassName, "CHaHomeView");

    ASSERT_NE(ShowTask(), nullptr);
    const Seen seen = Practise({{true, true}});
    EXPECT_EQ(seen.readingWindows, 1);
    CBoxtreeDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(m_file.c_str(), TRUE));
    EXPECT_EQ(hw::GetText(saved.m_RootFrame, "Neu vom Lehrer"), CString("neu"));
    CBoxtreeFrame* task = hw::GetTask(saved.m_RootFrame, "Lesen");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(ResultsLayout(*task), " F1");
}

// While the learner reads, the stick is pulled or a newer homework is copied over the file: the
// results cannot go in, nothing is written, and the learner is told once.
TEST_F(HomeworkRoadTest, ResultsThatCannotBeSavedAreNeverDroppedSilently)
{
    ASSERT_TRUE(Start());
    WriteTextsIni();
    const struct {
        const char* name;
        bool pull;
    } cases[] = {{"the stick pulled", true}, {"a newer homework copied in place", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteHomework(m_file, m_book, m_chapters, true);
        Left().SendMessage(WM_TREECOMMAND, 0, 0);
        pellix::ui::PumpMessages();
        ASSERT_NE(ShowTask(), nullptr);
        std::string after;
        Learner learner{{true, true}};
        learner.whileReading = [&] {
            if (c.pull)
                fs::remove(m_file);
            else
                after = CopyNewerInPlace();
        };
        m_messages.Clear();
        const Seen seen = Practise(learner);
        EXPECT_EQ(seen.readingWindows, 1);
        EXPECT_EQ(fs::exists(m_file), !c.pull);
        EXPECT_EQ(ReadBytes(m_file), after);
        EXPECT_EQ(BoxesSaying("Ergebnisse"), 1);
        pellix::ui::PumpMessages();
    }
}

// The display is lost while the reward picture's print dialog is up after a task's reading: the
// program's end without windows stores the task's results, as the run would have after the print.
TEST_F(HomeworkRoadTest, ALostDisplayAtThePicturesPrintKeepsTheTasksResults)
{
    ASSERT_TRUE(Start());
    WriteTextsIni();
    Profile()->m_nPoints = 6; // the reading and a right answer buy the picture
    ASSERT_NE(ShowTask(), nullptr);

    // What stood on the stick when the program ended there.
    const fs::path kept = m_dir / "kept.hal";
    struct LostAtPrint : pellix::ui::ScriptedDialogSink {
        std::function<void()> lost;
        bool PrintDialog(HWND, QPrinter*) override
        {
            ++printRequests;
            lost();
            return false;
        }
    } print;
    BOOL saved = FALSE;
    print.lost = [&] {
        saved = m_app->SaveWithoutWindows();
        fs::copy_file(m_file, kept);
    };
    pellix::ui::SetDialogSink(&print);
    Learner learner{{true, true}};
    learner.printPicture = true;
    const Seen seen = Practise(learner);
    pellix::ui::SetDialogSink(&m_dialogs);

    ASSERT_EQ(seen.pictures, 1);
    ASSERT_EQ(print.printRequests, 1);
    EXPECT_TRUE(saved);
    CBoxtreeDoc stored;
    ASSERT_TRUE(stored.OnOpenDocument(kept.c_str(), TRUE));
    CBoxtreeFrame* task = hw::GetTask(stored.m_RootFrame, "Lesen");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(ResultsLayout(*task), " F1");
}

// A task whose settings frame holds no reading settings (another type) shown after a task with
// settings of its own: it reads with the defaults, never with the settings of the task before.
TEST_F(HomeworkRoadTest, ATaskWithoutReadingSettingsTakesTheDefaults)
{
    Edit(m_file, [](CBoxtreeFrame& root) {
        CBoxtreeFrame* first = hw::GetTask(root, "Lesen");
        ASSERT_NE(first, nullptr);
        CTextProp own;
        auto* settings = dynamic_cast<CBoxtreeFrame*>(first->GetAt(CString(hw::kKeyReadingSettings)));
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(own.GetFromFrame(*settings));
        own.nHintergrundfarbeLesefenster = RGB(1, 2, 3);
        own.nPhonemTimeoutFactor = 2.5;
        CBoxtreeFrame changed;
        own.SetToFrame(changed);
        first->RemoveAt(CString(hw::kKeyReadingSettings));
        first->AddData(changed, hw::kKeyReadingSettings);

        CBoxtreeFrame second(*first), foreign;
        second.m_strName = "Lesen ohne Einstellungen";
        second.RemoveAt(CString(hw::kKeyReadingSettings));
        foreign.m_strType = "Fremd";
        foreign.AddData(7, "nHintergrundfarbeLesefenster");
        second.AddData(foreign, hw::kKeyReadingSettings);
        root.AddData(second, second.m_strName);
    });
    ASSERT_TRUE(Start());
    WriteTextsIni();
    const CTextProp defaults;

    ASSERT_NE(ShowTask("Lesen"), nullptr);
    ASSERT_NE(View()->GetTextProp(), nullptr);
    EXPECT_EQ(View()->GetTextProp()->nHintergrundfarbeLesefenster, RGB(1, 2, 3));

    ShowTask("Lesen ohne Einstellungen");
    ASSERT_NE(View(), nullptr);
    ASSERT_EQ(View()->GetMode(), 2);
    ASSERT_NE(View()->GetTextProp(), nullptr);
    EXPECT_EQ(View()->GetTextProp()->nHintergrundfarbeLesefenster, defaults.nHintergrundfarbeLesefenster);
    EXPECT_EQ(View()->GetTextProp()->nPhonemTimeoutFactor, defaults.nPhonemTimeoutFactor);
}

// A task whose settings are locked previews them as every pane does: the sample line in the
// task's own colours, not an empty box.
TEST_F(HomeworkRoadTest, ALockedTaskPreviewsItsOwnSettings)
{
    WriteHomework(m_file, m_book, m_chapters, true, true);
    Edit(m_file, [](CBoxtreeFrame& root) {
        CBoxtreeFrame* task = hw::GetTask(root, "Lesen");
        ASSERT_NE(task, nullptr);
        auto* settings = dynamic_cast<CBoxtreeFrame*>(task->GetAt(CString(hw::kKeyReadingSettings)));
        ASSERT_NE(settings, nullptr);
        CTextProp own;
        ASSERT_TRUE(own.GetFromFrame(*settings));
        own.nHintergrundfarbeLesefenster = RGB(1, 2, 3);
        CBoxtreeFrame changed;
        own.SetToFrame(changed);
        task->RemoveAt(CString(hw::kKeyReadingSettings));
        task->AddData(changed, hw::kKeyReadingSettings);
    });
    ASSERT_TRUE(Start());
    WriteTextsIni();
    ASSERT_NE(ShowTask(), nullptr);
    CWnd* line = View()->GetPreviewEdit(0);
    ASSERT_NE(line, nullptr) << "the preview shows";
    EXPECT_TRUE(line->IsWindowVisible());
    CString text;
    line->GetWindowText(text);
    EXPECT_FALSE(text.IsEmpty());
    const QImage shot = line->GetWidget()->grab().toImage();
    int background = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            background += shot.pixelColor(x, y) == QColor(1, 2, 3);
    EXPECT_GT(background, shot.width() * shot.height() / 4) << "the task's background colour";
}

// A task that brings no text says so when the learner starts it, instead of asking for a chapter:
// one whose texts frame is empty, and one whose only book has no chapter.
TEST_F(HomeworkRoadTest, StartingATaskWithoutTextsSaysItHasNone)
{
    const struct {
        const char* name;
        bool chapterlessBook;
    } cases[] = {{"no texts", false}, {"a book without chapters", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.chapterlessBook) {
            CBook empty;
            empty.m_ID.CoCreateGuid();
            empty.m_Titel = "Leer";
            empty.m_CdDir = "Leer";
            std::vector<ChapterFixture> none;
            WriteHomework(m_file, empty, none, true);
        }
        Edit(m_file, [&](CBoxtreeFrame& root) {
            CBoxtreeFrame* task = hw::GetTask(root, "Lesen");
            ASSERT_NE(task, nullptr);
            if (!c.chapterlessBook) {
                task->RemoveAt(CString(hw::kKeyTexts));
                task->AddData(CBoxtreeFrame(), hw::kKeyTexts);
            }
            root.AddData(1, "GLOBAL_LOCK_CONTENT");
        });
        if (!m_app) {
            ASSERT_TRUE(Start());
        }
        Left().SendMessage(WM_TREECOMMAND, 0, 0);
        pellix::ui::PumpMessages();
        WriteTextsIni();
        const HTREEITEM homework = HomeworkNode(m_file);
        ASSERT_NE(homework, nullptr);
        Tree().Expand(homework, TVE_EXPAND);
        ASSERT_TRUE(Show(Tree().GetChildItem(homework)));
        ASSERT_NE(View(), nullptr);
        m_messages.Clear();
        LeftClick(*View()->GetDlgItem(CLesenView::kStart));
        pellix::ui::PumpMessages();
        EXPECT_EQ(BoxesSaying("Diese Hausaufgabe enth\xE4lt keinen Text zum Lesen."), 1);
        EXPECT_EQ(BoxesSaying("Kapitel"), 0) << "no chapter to choose";
    }
}

// A second stick with a homework of the same name comes while a task is shown, then the task's own
// stick goes: the task stays shown and "Jetzt üben" reads it and keeps its results in its own
// file; once its stick is gone the pane says that the homework is no longer found.
TEST_F(HomeworkRoadTest, ATaskPaneLivesThroughSticksComingAndGoing)
{
    const fs::path second = m_dir / "stick2";
    SetEnv("PELLIX_EXTRA_VOLUMES", second.string() + ":" + m_stick.string());
    ASSERT_TRUE(Start());
    WriteTextsIni();
    ASSERT_NE(ShowTask(), nullptr);

    // The second stick comes first in the volumes' order: its homework takes the homework root.
    fs::create_directories(second);
    WriteHomework(second / "Anna.hal", m_book, m_chapters, true);
    const std::string other = ReadBytes(second / "Anna.hal");
    MediaChanged();
    ASSERT_NE(View(), nullptr) << "the task's pane stays";
    EXPECT_EQ(View()->GetMode(), 2);
    EXPECT_EQ(Left().GetHomeworkPath(), Native(m_file));
    EXPECT_EQ(Tree().GetSelectedItem(), Left().GetCurrentItem());
    EXPECT_EQ(Left().GetItemText(), CString("Lesen"));
    const HTREEITEM homework = Tree().GetParentItem(Left().GetCurrentItem());
    EXPECT_EQ(Left().GetItemText(homework), CString("Hausaufgabe (Anna) [stick]"));

    PractiseWithoutMessages();
    CBoxtreeDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(m_file.c_str(), TRUE));
    CBoxtreeFrame* task = hw::GetTask(saved.m_RootFrame, "Lesen");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(ResultsLayout(*task), " F1");
    EXPECT_EQ(ReadBytes(second / "Anna.hal"), other) << "the other stick's homework is untouched";
}

// Two sticks hold a homework of one name and the stick of the task shown is pulled, with no run
// going or while the learner reads: the tree and the pane both go to the homework left, the other
// stick's, and the learner is told which homework went, by the path that names its stick.
TEST_F(HomeworkRoadTest, APulledStickLeavesTreeAndPaneOnOneHomework)
{
    const fs::path second = m_dir / "stick2";
    SetEnv("PELLIX_EXTRA_VOLUMES", second.string() + ":" + m_stick.string());
    fs::create_directories(second);
    WriteHomework(second / "Anna.hal", m_book, m_chapters, true);
    ASSERT_TRUE(Start());
    WriteTextsIni();
    const struct {
        const char* name;
        bool whileReading;
    } cases[] = {{"no run going", false}, {"pulled while the learner reads", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(m_stick);
        WriteHomework(m_file, m_book, m_chapters, true);
        MediaChanged();
        ASSERT_NE(ShowTask(), nullptr);
        ASSERT_EQ(Left().GetHomeworkPath(), Native(m_file));
        m_messages.Clear();
        if (c.whileReading) {
            Learner learner{{true, true}};
            learner.whileReading = [&] {
                fs::remove_all(m_stick);
                Left().SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
            };
            EXPECT_EQ(Practise(learner).readingWindows, 1);
            EXPECT_EQ(BoxesSaying("Ergebnisse"), 1);
        } else {
            fs::remove_all(m_stick);
        }
        MediaChanged();

        auto* overview = dynamic_cast<CHaHomeView*>(Left().GetRightPane());
        EXPECT_NE(overview, nullptr) << "the pane shows the homework the tree selects";
        EXPECT_EQ(Tree().GetSelectedItem(), Left().GetCurrentItem());
        EXPECT_EQ(Left().GetHomeworkPath(), Native(second / "Anna.hal"));
        const CString went = Native(m_file) + " wurde nicht gefunden oder der Pfad ist ung\xFCltig.";
        EXPECT_EQ(BoxesSaying(went.GetString()), 1);
    }
}

// In the English interface, homework of one name on two sticks: the tree's column shows each
// node's stick label, the selected node's (in bold) too, so the learner sees what tells them
// apart. Where the screen leaves the column room, the names show whole.
TEST_F(HomeworkRoadTest, TheSticksLabelsShowInTheEnglishTree)
{
    const fs::path first = m_dir / "STICK1", second = m_dir / "STICK2";
    SetEnv("PELLIX_EXTRA_VOLUMES", first.string() + ":" + second.string());
    for (const fs::path& stick : {first, second}) {
        fs::create_directories(stick);
        WriteHomework(stick / "Hausaufgabe.hal", m_book, m_chapters, true);
    }
    MachineKey().SetDWORDValue("SpracheInterface", static_cast<DWORD>(LANGUAGE_ENGLISH));
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_app->GetLanguageInterface(), LANGUAGE_ENGLISH) << "the English table beside the program";
    WriteTextsIni();
    auto* view = qobject_cast<QTreeView*>(Tree().GetWidget());
    ASSERT_NE(view, nullptr);
    // The column fits its names up to a third of the screen.
    const bool room = QGuiApplication::primaryScreen()->geometry().width() >= 1024;
    for (const fs::path& stick : {first, second}) {
        SCOPED_TRACE(stick.filename().string());
        const HTREEITEM homework = HomeworkNode(stick / "Hausaufgabe.hal");
        ASSERT_NE(homework, nullptr);
        ASSERT_TRUE(Select(homework));
        if (const char* shots = std::getenv("PELLIX_TEST_SHOTS"); shots && *shots)
            m_app->m_pMainWnd->GetWidget()->grab().save(QString::fromStdString(std::string(shots) + "/english_sticks_"
                                                                              + stick.filename().string() + ".png"));
        std::vector<std::string> labels;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.startsWith("Homework (Hausaufgabe) ["))
                continue;
            // The text as the row shows it: after the indentation and the icon, cut to the rest.
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
            const int left = view->visualRect(index).left() + view->iconSize().width() + 8;
            const QString shown = metrics.elidedText(text, view->textElideMode(), view->viewport()->width() - left);
            labels.push_back(shown.mid(shown.lastIndexOf('[')).toStdString());
            if (room)
                EXPECT_EQ(shown.toStdString(), text.toStdString());
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"[STICK1]", "[STICK2]"}));
    }
}

} // namespace reading_road

namespace reading_road {

// A homework whose tree the reader cannot read (cut short on the stick): the start-up builds the
// tree twice, yet the learner is told once.
TEST_F(HomeworkRoadTest, ADamagedHomeworkIsReportedOnce)
{
    const std::string bytes = ReadBytes(m_file);
    WriteBytes(m_file, bytes.substr(0, bytes.size() / 2));
    ASSERT_TRUE(Start());
    pellix::ui::PumpMessages();
    EXPECT_EQ(BoxesSaying("unerwartetes Dateiformat"), 1);
}

} // namespace reading_road
