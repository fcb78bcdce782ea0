// The session's end (a signal as a logout or shutdown sends it, the session manager's quit, a lost
// display) reaches the main window as a close, through whatever modal window runs at that moment.
#include "platform/base/MessageSink.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;

std::vector<std::string> g_seen;

class EndingFrame : public CFrameWnd {
public:
    afx_msg void OnClose()
    {
        g_seen.push_back("close");
        CFrameWnd::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EndingFrame, CFrameWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

std::shared_ptr<DialogTemplate> AskTemplate()
{
    auto t = std::make_shared<DialogTemplate>();
    t->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t->cx = 120;
    t->cy = 60;
    t->caption = "Frage";
    t->items = {DialogItem("BUTTON", "OK", IDOK, 10, 40, 50, 14, WS_VISIBLE | BS_DEFPUSHBUTTON),
                DialogItem("BUTTON", "Abbrechen", IDCANCEL, 64, 40, 50, 14, WS_VISIBLE)};
    return t;
}

// A dialog that says what its own Cancel does, as a reading counts an early end there; a
// refusing one stays open on Cancel.
class AskDialog : public CDialog {
public:
    explicit AskDialog(bool refuses = false) : m_refuses(refuses) { SetTemplate(AskTemplate()); }
    std::function<void()> onShown;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        g_seen.push_back("dialog shown");
        if (onShown)
            QTimer::singleShot(0, onShown);
        return TRUE;
    }
    void OnCancel() override
    {
        g_seen.push_back("dialog cancel");
        if (!m_refuses)
            CDialog::OnCancel();
    }

private:
    bool m_refuses;
};

// Runs the application's own loop (no modal window's) until done, within a bound of turns.
bool RunUntil(const std::function<bool()>& done, int turns = 2000)
{
    QTimer tick;
    tick.start(10);
    for (int turn = 0; turn < turns && !done(); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Some turns of the loop, for what a wrong road would do meanwhile.
void RunSomeTurns()
{
    RunUntil([] { return false; }, 20);
}

class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        auto* frame = new EndingFrame; // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, "Haupt", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        m_app.m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->DestroyWindow();
        // The main window's end asked Qt to quit, which would end every later loop of this test
        // program at once; one turn of the application loop takes that back.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    bool MainWindowGone()
    {
        return RunUntil([this] { return m_app.m_pMainWnd == nullptr; });
    }

    CWinApp m_app{"SessionEndTest"};
};

TEST_F(SessionEndTest, EachSignalOfALogoutClosesTheMainWindowOnceAndASecondChangesNothing)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        if (!m_app.m_pMainWnd) {
            TearDown();
            SetUp();
        }
        pellix::ui::SessionEndNotices notices;
        EXPECT_FALSE(pellix::ui::SessionEnding());
        ASSERT_EQ(std::raise(signal), 0);
        ASSERT_EQ(std::raise(signal), 0);
        ASSERT_TRUE(MainWindowGone());
        EXPECT_TRUE(pellix::ui::SessionEnding());
        ASSERT_EQ(std::raise(signal), 0);
        RunSomeTurns();
        EXPECT_EQ(g_seen, std::vector<std::string>{"close"});
    }
}

TEST_F(SessionEndTest, ASignalItsStarterIgnoredStaysIgnored)
{
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        pellix::ui::SessionEndNotices notices;
        ASSERT_EQ(std::raise(SIGHUP), 0);
        RunSomeTurns();
        EXPECT_FALSE(pellix::ui::SessionEnding());
        EXPECT_NE(m_app.m_pMainWnd, nullptr);
    }
    ::sigaction(SIGHUP, &before, nullptr);
}

TEST_F(SessionEndTest, TheSessionManagersQuitClosesTheMainWindowInsteadOfEndingEveryLoop)
{
    pellix::ui::SessionEndNotices notices;
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    ASSERT_TRUE(MainWindowGone());
    EXPECT_TRUE(pellix::ui::SessionEnding());
    EXPECT_EQ(g_seen, std::vector<std::string>{"close"});
}

TEST_F(SessionEndTest, ModalWindowsUpAtTheSignalEndAndNoneShowsAfterIt)
{
    pellix::ui::QtMessageSink boxes;
    pellix::ScopedMessageSink scoped(&boxes);
    pellix::ui::SessionEndNotices notices;
    CWnd* main = m_app.m_pMainWnd;
    // A box inside a dialog that refuses its Cancel, inside a menu's loop: the signal comes while
    // the innermost runs.
    int boxAnswer = 0;
    INT_PTR dialogResult = 0, afterwards = 0;
    UINT chosen = 1;
    AskDialog refusing(true);
    refusing.onShown = [&] {
        QTimer::singleShot(0, [] { std::raise(SIGTERM); }); // delivered by the box's own loop
        boxAnswer = ::MessageBox(refusing.GetSafeHwnd(), "Wirklich?", "Frage", MB_YESNO | MB_DEFBUTTON2);
        g_seen.push_back("box returned");
    };
    QTimer::singleShot(0, [&] {
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, 7, "Eintrag");
        QTimer::singleShot(0, [&] {
            dialogResult = refusing.DoModal();
            // What the handler opens after the end began returns at once, unseen.
            AskDialog later;
            afterwards = later.DoModal();
            g_seen.push_back("handler done");
        });
        chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, main);
        g_seen.push_back("menu returned");
    });
    ASSERT_TRUE(MainWindowGone());
    EXPECT_EQ(boxAnswer, IDNO) << "the box closes unanswered";
    EXPECT_EQ(dialogResult, IDCANCEL);
    EXPECT_EQ(afterwards, IDCANCEL);
    EXPECT_EQ(chosen, 0u);
    const std::vector<std::string> order{"dialog shown", "box returned", "dialog cancel", "handler done", "menu returned",
                                         "close"};
    EXPECT_EQ(g_seen, order);
}

class DisplayApp : public CWinApp {
public:
    explicit DisplayApp(bool saves) : CWinApp("DisplayTest"), m_saves(saves) {}
    BOOL SaveWithoutWindows() override
    {
        std::fprintf(stderr, "saving without windows\n");
        return m_saves;
    }

private:
    bool m_saves;
};

TEST(LostDisplay, SavesWhatNeedsNoWindowAndEndsWithWhetherItWasSaved)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool saves : {true, false}) {
        SCOPED_TRACE(saves);
        EXPECT_EXIT(
            {
                DisplayApp app(saves);
                pellix::ui::WatchForLostDisplay();
                qWarning("The X11 connection broke (error 1). Did the X11 server die?");
                std::fprintf(stderr, "went on\n");
                std::exit(7);
            },
            ::testing::ExitedWithCode(saves ? 0 : 1),
            "saving without windows\n.*the connection to the display was lost");
    }
}

} // namespace
