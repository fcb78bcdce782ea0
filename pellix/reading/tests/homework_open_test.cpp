// A homework the learner opens, the whole program offscreen: named on the command line at the
// start or handed over by a second start from another folder, it is the node selected and the
// pane shown, whatever a stick holds or the pane showed before. A homework task's language holds
// for the task only: the learner's own stays chosen and stored.
#include "pellix/reading/tests/ReadingRoadFixture.h"

#include "core/classes/app/CompanyKey.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/app/tests/UserInput.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/panes/LanguageStrip.h"
#include "pellix/panes/SprachSelectorView.h"

#include <QProcess>
#include <QTimer>

namespace reading_road {

namespace {

constexpr UINT kIdsLoading = 61303;

} // namespace

class HomeworkOpenTest : public ReadingRoadTest {
protected:
    // A stick with "Anna.hal"; "Ben 01.02.2024.hal", the one the learner opens, in a downloads
    // folder. Both hold one reading task "Lesen", which names no language (German).
    void SetUp() override
    {
        ReadingRoadTest::SetUp();
        m_stick = UseStick();
        m_downloads = m_dir / "home/Downloads";
        fs::create_directories(m_downloads);
        m_book = MakeBook(m_chapters);
        WriteHomework(m_stick / "Anna.hal", m_book, m_chapters, true);
        m_opened = m_downloads / "Ben 01.02.2024.hal";
        WriteHomework(m_opened, m_book, m_chapters, true);
    }

    CString PaneClass()
    {
        CWnd* pane = Left().GetRightPane();
        return pane ? CString(pane->GetRuntimeClass()->m_lpszClassName) : CString("(none)");
    }

    CString StatusText()
    {
        auto* frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        return frame ? frame->GetStatusBar()->GetPaneText(0) : CString();
    }

    // The opened homework is the node selected and the one its pane shows.
    void ExpectOpenedShown()
    {
        const HTREEITEM opened = HomeworkNode(m_opened);
        ASSERT_NE(opened, nullptr) << "the opened homework is in the tree";
        EXPECT_NE(HomeworkNode(m_stick / "Anna.hal"), nullptr) << "the stick's homework stays";
        EXPECT_EQ(Tree().GetSelectedItem(), opened) << Tree().GetItemText(Tree().GetSelectedItem()).GetString();
        EXPECT_EQ(Left().GetCurrentItem(), opened);
        EXPECT_EQ(PaneClass(), "CHaHomeView");
        EXPECT_NE(StatusText(), pellix::LoadText(kIdsLoading));
        for (const auto& box : m_messages.shown())
            ADD_FAILURE() << "unexpected message: " << box.text.GetString();
    }

    // The task node "Lesen" of a homework shown in its reading pane.
    bool ShowTask(const fs::path& file)
    {
        const HTREEITEM homework = HomeworkNode(file);
        const HTREEITEM task = homework ? Tree().GetChildItem(homework) : nullptr;
        return task && Show(task) && View() && View()->GetMode() == 2;
    }

    // The content-language strip below the tree, and whether a language's button is marked.
    CSprachSelectorView& Strip()
    {
        return *dynamic_cast<CSprachSelectorView*>(dynamic_cast<CMainFrame&>(*m_app->m_pMainWnd).GetSprachSelectorView());
    }
    UINT MarkedButton()
    {
        for (const auto& b : pellix::panes::kStripButtons) {
            COLORREF first = 0, second = 0;
            Strip().GetButton(b.nId)->GetColors(first, second);
            if (second == pellix::panes::kCurrentColour)
                return b.nId;
        }
        return 0;
    }
    DWORD StoredContentLanguage()
    {
        DWORD value = 0;
        EXPECT_EQ(MachineKey().QueryDWORDValue("SpracheKontent", value), ERROR_SUCCESS);
        return value;
    }

    fs::path m_stick, m_downloads, m_opened;
    std::vector<ChapterFixture> m_chapters;
    CBook m_book;
};

TEST_F(HomeworkOpenTest, AHomeworkNamedAtTheStartIsShownOverTheSticks)
{
    ASSERT_TRUE(Start({m_opened.string()}));
    pellix::ui::PumpMessages();
    ExpectOpenedShown();
}

// The second start is the built program itself, started in the downloads folder with the name
// alone; the running program gets it through its single-instance endpoint.
TEST_F(HomeworkOpenTest, AHomeworkHandedOverIsShownInsteadOfATaskThatWent)
{
    ASSERT_TRUE(Start());
    pellix::ui::PumpMessages();
    ASSERT_TRUE(ShowTask(m_stick / "Anna.hal"));

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELLIX_REGISTRY_DIR", QString::fromStdString((m_dir / "registry").string())); // this test's hives
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(QString::fromStdString(m_downloads.string()));
    second.start(QString::fromStdString(pellix::paths::ProgramDir() + "/pellix"),
                 {QString::fromStdString(m_opened.filename().string())});
    ASSERT_TRUE(second.waitForStarted(-1)) << "the program is built with its tests";
    // Until the second start has ended and the frame has taken what it left in the registry.
    CRegKey user;
    auto waiting = [&] {
        char value[261] = {};
        ULONG chars = sizeof value - 1;
        return user.Open(HKEY_CURRENT_USER, "SOFTWARE\\Morvath Applications\\Pellix", KEY_READ) == ERROR_SUCCESS &&
               user.QueryStringValue("HaToOpen", value, &chars) == ERROR_SUCCESS;
    };
    while (second.state() != QProcess::NotRunning || waiting()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        pellix::ui::PumpMessages();
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    pellix::ui::PumpMessages();

    ExpectOpenedShown();
    EXPECT_EQ(Left().m_strChosenHomework, Native(m_opened));
}

// The second start's hand-over reaches the frame while the learner reads a task of the stick's
// homework: the tree is not searched under the run, and once the run's results are in the
// stick's homework the handed-over homework is selected and shown.
TEST_F(HomeworkOpenTest, AHomeworkHandedOverDuringAReadingIsShownAfterIt)
{
    ASSERT_TRUE(Start());
    WriteTextsIni();
    pellix::ui::PumpMessages();
    ASSERT_TRUE(ShowTask(m_stick / "Anna.hal"));
    const HTREEITEM texts = BookTreeItem(nullptr, pellix::LoadText(61252));
    const HTREEITEM chapter = texts ? ChapterItem("Tiere", "Der Hund", texts) : nullptr;
    ASSERT_NE(chapter, nullptr);
    View()->GetBookTree().SelectItem(chapter);

    Learner learner{{true, true}};
    learner.whileReading = [this] {
        // What a second start does: the path into the user hive, the hand-over to the frame.
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath()), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue("HaToOpen", Native(m_opened)), ERROR_SUCCESS);
        m_app->m_pMainWnd->PostMessage(WM_FRAMECOMMAND, 0, 0);
    };
    const Seen seen = Practise(learner);
    ASSERT_EQ(seen.readingWindows, 1);
    for (int i = 0; i < 3; ++i) {
        m_clock->Advance(1000);
        pellix::ui::PumpMessages();
    }

    CBoxtreeDoc stick;
    stick.m_bAutoDelete = FALSE;
    ASSERT_TRUE(stick.OnOpenDocument(Native(m_stick / "Anna.hal"), TRUE));
    CBoxtreeFrame* task = pellix::homework::GetTask(stick.m_RootFrame, "Lesen");
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(pellix::homework::HasResults(*task)) << "the reading's results are in the stick's homework";
    ExpectOpenedShown();
}

// The hand-over reaches the frame while the reading pane's colours dialog is up: the pane is not
// replaced under its dialog; once the dialog is closed the handed-over homework is shown.
TEST_F(HomeworkOpenTest, AHomeworkHandedOverDuringAPanesDialogIsShownAfterIt)
{
    ASSERT_TRUE(Start());
    pellix::ui::PumpMessages();
    ASSERT_TRUE(ShowTask(m_stick / "Anna.hal"));
    CLesenView* pane = View();
    QTimer during;
    int handed = 0;
    bool paneStood = false;
    QObject::connect(&during, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!dialog || !dialog->GetWidget()->isVisible() || handed++ > 0)
            return;
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath()), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue("HaToOpen", Native(m_opened)), ERROR_SUCCESS);
        m_app->m_pMainWnd->PostMessage(WM_FRAMECOMMAND, 0, 0);
        for (int i = 0; i < 3; ++i)
            pellix::ui::PumpMessages();
        paneStood = View() == pane;
        dialog->EndDialog(IDOK); // the learner keeps the colours
    });
    during.start(0);
    CWnd* colours = pane->GetDlgItem(CLesenView::kColours);
    ASSERT_NE(colours, nullptr);
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(CLesenView::kColours, BN_CLICKED), reinterpret_cast<LPARAM>(colours->GetSafeHwnd()));
    during.stop();
    ASSERT_EQ(handed, 1) << "the colours dialog showed";
    EXPECT_TRUE(paneStood) << "the pane was replaced under its dialog";
    pellix::ui::PumpMessages();
    m_clock->Advance(1000);
    pellix::ui::PumpMessages();
    ExpectOpenedShown();
}

TEST_F(HomeworkOpenTest, AHomeworkTasksLanguageLeavesTheLearnersOwn)
{
    ASSERT_TRUE(Start());
    pellix::ui::PumpMessages();
    ASSERT_EQ(m_app->GetLanguageKontent(), LANGUAGE_GERMAN);

    // The learner chooses English on the strip.
    LeftClick(*Strip().GetButton(21425));
    pellix::ui::PumpMessages();
    ASSERT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);
    EXPECT_EQ(StoredContentLanguage(), static_cast<DWORD>(LANGUAGE_ENGLISH));
    EXPECT_EQ(MarkedButton(), 21425u);

    // The German task is read in German ...
    ASSERT_TRUE(ShowTask(m_stick / "Anna.hal"));
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_GERMAN);
    EXPECT_EQ(MarkedButton(), 21423u);
    EXPECT_EQ(StoredContentLanguage(), static_cast<DWORD>(LANGUAGE_ENGLISH));

    // ... and every other pane has the learner's English again.
    const HTREEITEM readingRoot = static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotReadingRoot]);
    ASSERT_TRUE(Select(readingRoot));
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);
    EXPECT_EQ(MarkedButton(), 21425u);
    EXPECT_EQ(StoredContentLanguage(), static_cast<DWORD>(LANGUAGE_ENGLISH));

    // The options confirmed while the task is shown change no language: the learner's English
    // stays theirs, the task keeps German.
    ASSERT_TRUE(ShowTask(m_stick / "Anna.hal"));
    ASSERT_EQ(m_app->GetLanguageKontent(), LANGUAGE_GERMAN);
    QTimer confirm;
    int confirmed = 0;
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (dialog && dialog->GetWidget()->isVisible() && confirmed++ == 0)
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                reinterpret_cast<LPARAM>(dialog->GetDlgItem(IDOK)->GetSafeHwnd()));
    });
    confirm.start(0);
    m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_OPTIONEN);
    confirm.stop();
    pellix::ui::PumpMessages();
    ASSERT_EQ(confirmed, 1) << "the options dialog showed";
    EXPECT_EQ(StoredContentLanguage(), static_cast<DWORD>(LANGUAGE_ENGLISH));
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_GERMAN);
    ASSERT_TRUE(Select(readingRoot));
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);

    // The program ended on the task: the next start is English.
    ASSERT_TRUE(ShowTask(m_stick / "Anna.hal"));
    Close();
    m_app.reset();
    m_exited = false;
    ASSERT_TRUE(Start());
    pellix::ui::PumpMessages();
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);
    EXPECT_EQ(MarkedButton(), 21425u);
    EXPECT_EQ(StoredContentLanguage(), static_cast<DWORD>(LANGUAGE_ENGLISH));
}

} // namespace reading_road
