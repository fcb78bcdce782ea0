// A homework file replaced by a newer one (the teacher's next homework copied onto the stick or
// share) while the program holds the old one: before its task is shown, or while a word-list run
// of it goes on. Neither road may write the old tree over the newer file. And the reward
// picture's print after a reading, whose dialog runs a modal loop of its own: a lost server's end
// request must wait until the run's results are stored.
#include "pellix/reading/tests/ReadingRoadFixture.h"

#include "core/tests/TestDir.h"
#include "outside/diagnose/AufgabenDialog.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/wordlists/DiagnoseView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"

#include <QKeyEvent>

namespace reading_road {

namespace hw = pellix::homework;

class StaleHomeworkTest : public ReadingRoadTest {
protected:
    void SetUp() override
    {
        ReadingRoadTest::SetUp();
        m_stick = UseStick();
    }

    bool TeacherItemKept(const fs::path& file)
    {
        CBoxtreeDoc saved;
        saved.m_bAutoDelete = FALSE;
        return saved.OnOpenDocument(file.c_str(), TRUE) && hw::GetText(saved.m_RootFrame, "Neu vom Lehrer") == "neu";
    }

    fs::path m_stick;
};

// The start-up opened the homework into the tree's cache. The newer one is copied over it before
// the learner clicks the task: the pane shows the newer homework, and the reading's save keeps
// what the teacher added beside the run's results.
TEST_F(StaleHomeworkTest, ANewerHomeworkCopiedBeforeTheTaskIsShownIsReadAgain)
{
    const fs::path file = m_stick / "Anna.hal";
    std::vector<ChapterFixture> chapters;
    CBook book = MakeBook(chapters);
    WriteHomework(file, book, chapters, true);
    ASSERT_TRUE(Start());
    WriteTextsIni();
    ASSERT_GT(Left().GetHomeworkCache().GetCount(), 0u) << "the start-up cached the homework";

    CopyNewerHomeworkInPlace(file);

    const HTREEITEM homework = HomeworkNode(file);
    ASSERT_NE(homework, nullptr);
    Tree().Expand(homework, TVE_EXPAND);
    ASSERT_TRUE(Show(Tree().GetChildItem(homework)));
    ASSERT_NE(View(), nullptr);
    ASSERT_EQ(View()->GetMode(), 2);
    const HTREEITEM texts = BookTreeItem(nullptr, pellix::LoadText(61252));
    const HTREEITEM chapter = texts ? ChapterItem("Tiere", "Der Hund", texts) : nullptr;
    ASSERT_NE(chapter, nullptr);
    View()->GetBookTree().SelectItem(chapter);

    m_messages.Clear();
    const Seen seen = Practise({{true, true}});
    EXPECT_EQ(seen.readingWindows, 1);
    pellix::ui::PumpMessages();
    EXPECT_TRUE(TeacherItemKept(file)) << "the teacher's newer homework was overwritten with the old tree";
    CBoxtreeDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(file.c_str(), TRUE));
    CBoxtreeFrame* task = hw::GetTask(saved.m_RootFrame, "Lesen");
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(hw::HasResults(*task)) << "the reading's results went into the newer homework";
    EXPECT_EQ(BoxesSaying("Ergebnisse"), 0);
}

// A word-list task: the newer homework arrives while the exercise window runs. The run's save
// writes nothing, the learner is told, and the file stays the teacher's.
TEST_F(StaleHomeworkTest, ANewerHomeworkCopiedDuringAWordListRunIsNotOverwritten)
{
    const fs::path file = m_stick / "Woerter.hal";
    WriteWordListHomework(file);
    CDiagnoseFenster::SetScancode(1, 0x24); // J: right
    CDiagLeiste::SetOpenAtStartup(FALSE);
    ASSERT_TRUE(Start());
    CDiagnoseView* view = nullptr;
    const HTREEITEM obst = ShowWordListTask(file, view);
    ASSERT_NE(obst, nullptr);
    CTreeWortListCtrl& lists = view->GetListTree();
    lists.SelectItem(obst);
    pellix::ui::PumpMessages();

    std::string newer;
    int windows = 0;
    m_messages.Clear();
    RunWordList(*view, [&](CDiagnoseFenster&) {
        if (windows++ == 0)
            newer = CopyNewerHomeworkInPlace(file); // the teacher's next homework arrives
        return true;
    });

    ASSERT_GT(windows, 0) << "the exercise ran";
    ASSERT_FALSE(newer.empty());
    EXPECT_TRUE(TeacherItemKept(file)) << "the word-list run saved its old tree over the newer homework";
    EXPECT_TRUE(ReadBytes(file) == newer) << "nothing written over the newer homework";
    EXPECT_EQ(BoxesSaying("Ergebnisse"), 1) << "the learner hears that the results could not be saved";
}

namespace {

constexpr const char* kLostServer = "Die Verbindung zum Server ist abgebrochen.";

int LostServerBoxes(const pellix::ScriptedSink& sink)
{
    int n = 0;
    for (const auto& box : sink.shown())
        n += box.text == kLostServer ? 1 : 0;
    return n;
}

// The print dialog as a learner sees it: while it is up, its modal loop delivers what comes, here
// the network library's end request for a lost server. Cancelled then.
class PrintDialogWithLostServer : public pellix::ui::ScriptedDialogSink {
public:
    CWnd* frame = nullptr;
    bool paneStood = false;
    std::function<CWnd*()> pane; // null once the frame is gone
    bool PrintDialog(HWND, QPrinter*) override
    {
        ++printRequests;
        CWnd* before = pane();
        pellix::ui::PostMessageOwned(frame->GetSafeHwnd(), WM_NETWORKQUIT, 0, std::make_unique<CString>(kLostServer));
        for (int i = 0; i < 3; ++i)
            pellix::ui::PumpMessages();
        paneStood = before && pane() == before;
        return false;
    }
};

} // namespace

TEST_F(ReadingRoadTest, ALostServerDuringThePicturesPrintWaitsUntilTheRunIsStored)
{
    ASSERT_TRUE(Start());
    std::vector<ChapterFixture> chapters;
    CBook book = MakeBook(chapters);
    InstallBook(book, chapters);
    WriteTextsIni();
    Profile()->m_nPoints = 6; // the reading and a right answer buy the picture
    ASSERT_TRUE(Select(ReadingNode()));
    ASSERT_NE(View(), nullptr);
    const HTREEITEM hund = ChapterItem("Tiere", "Der Hund");
    ASSERT_NE(hund, nullptr);
    ASSERT_TRUE(View()->GetBookTree().SelectItem(hund));

    PrintDialogWithLostServer print;
    print.frame = m_app->m_pMainWnd;
    print.pane = [this]() -> CWnd* {
        CLeftView* left = m_app->m_pMainWnd ? m_app->GetLeftView() : nullptr;
        return left ? left->GetRightPane() : nullptr;
    };
    pellix::ui::SetDialogSink(&print);
    Learner learner{{true, true}};
    learner.printPicture = true;
    const Seen seen = Practise(learner);
    pellix::ui::SetDialogSink(&m_dialogs);

    ASSERT_EQ(seen.pictures, 1);
    ASSERT_EQ(print.printRequests, 1) << "the learner printed the picture";
    EXPECT_TRUE(print.paneStood) << "the end request closed the program under the print dialog";
    ASSERT_NE(m_app->m_pMainWnd, nullptr);
    EXPECT_EQ(LostServerBoxes(m_messages), 0);
    EXPECT_EQ(Profile()->m_bExerciseRunning, 0);

    // The run is over: the request is answered, the program says why and closes.
    m_messages.QueueAnswer(IDOK);
    m_clock->Advance(1000);
    pellix::ui::PumpMessages();
    EXPECT_EQ(LostServerBoxes(m_messages), 1);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr) << "the frame is closed";
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace reading_road
