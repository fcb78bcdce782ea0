// Context help: help ids of commands, dialogs and windows; Shift+F1 mode; F1 at the frame.
#include "platform/base/Resources.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using pellix::ui::HelpIdOfWindow;

// The ids are fixed so the expected help ids can be written as sums: 0x10000 plus a command,
// 0x20000 plus a resource.
enum : UINT { ID_OPTIONS = 32771, IDC_TREE = 1001, IDC_PLAIN = 1002 };

// WinHelp records each (data, command) request instead of opening help, so the tests can compare
// the requests made.
class HelpApp : public CWinApp {
public:
    HelpApp() : CWinApp("HelpTest") {}
    std::vector<std::pair<DWORD_PTR, UINT>> asked;
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override { asked.emplace_back(dwData, nCmd); }
    DECLARE_MESSAGE_MAP()
};
// ID_DEFAULT_HELP goes to the base OnHelpFinder. The F1 test expects it to ask WinHelp for (0,
// HELP_FINDER).
BEGIN_MESSAGE_MAP(HelpApp, CWinApp)
    ON_COMMAND(ID_DEFAULT_HELP, OnHelpFinder)
END_MESSAGE_MAP()

class HelpFrame : public CFrameWnd {
public:
    int options = 0;
    int clicks = 0;
    // Counts runs of the command, so the help-mode test can show the command did not run.
    afx_msg void OnOptions() { ++options; }
    DECLARE_MESSAGE_MAP()
};
// ID_CONTEXT_HELP enters the Shift+F1 mode through the base OnContextHelp.
BEGIN_MESSAGE_MAP(HelpFrame, CFrameWnd)
    ON_COMMAND(ID_OPTIONS, OnOptions)
    ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
END_MESSAGE_MAP()

// Counts the clicks that reach it.
class ClickWnd : public CWnd {
public:
    int clicks = 0;
    afx_msg void OnLButtonDown(UINT, CPoint) { ++clicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClickWnd, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST(HelpIds, CommandsDialogsAndWindowsMapAsProgramsExpect)
{
    // A command's help id is 0x10000 plus its id, for example 32771 + 0x10000 = 98307.
    // ID_CONTEXT_HELP yields 0x1E145, and resource 128 yields 0x20000 + 128 = 0x20080.
    EXPECT_EQ(pellix::ui::HelpIdForCommand(ID_OPTIONS), 0x10000u + ID_OPTIONS);
    EXPECT_EQ(pellix::ui::HelpIdForCommand(ID_CONTEXT_HELP), 0x1E145u);
    EXPECT_EQ(pellix::ui::HelpIdForResource(128), 0x20080u);

    auto* frame = new HelpFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Hilfe", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    frame->m_nIDHelp = 128;
    CWnd withId, plain, inner;
    ASSERT_TRUE(withId.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, IDC_TREE));
    ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(60, 0, 110, 50), frame, IDC_PLAIN));
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &withId, 7));
    // Only withId gets its own context id. inner, its child, is expected to inherit it, and plain
    // to fall back to the frame's m_nIDHelp.
    withId.SetWindowContextHelpId(131200);

    CDialog dlg;
    auto t = std::make_shared<pellix::ui::DialogTemplate>();
    t->style = WS_POPUP | WS_CAPTION;
    t->cx = 80;
    t->cy = 40;
    // The dialog is built from the in-memory template with frame as parent. Its m_nIDHelp of 331
    // gives its control 0x20000 + 331.
    ASSERT_TRUE(dlg.CreateIndirect(*t, frame));
    dlg.m_nIDHelp = 331;
    CWnd control;
    ASSERT_TRUE(control.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &dlg, 5));

    struct Case {
        CWnd* wnd;
        DWORD want;
    };
    const Case cases[] = {
        {&withId, 131200},          // its own context id
        {&inner, 131200},           // the one above it
        {&plain, 0x20000u + 128},   // the frame's resource
        {frame, 0x20000u + 128},
        {&control, 0x20000u + 331}, // its dialog's template
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpIdOfWindow(c.wnd), c.want);
    // With the frame's id cleared, plain has nothing to fall back on and gets 0.
    frame->m_nIDHelp = 0;
    EXPECT_EQ(HelpIdOfWindow(&plain), 0u);
    // The dialog is destroyed before the frame that parents it.
    dlg.DestroyWindow();
    frame->DestroyWindow();
}

struct ContextHelpMode : ::testing::Test {
    // app is declared first, so it exists before the frame is created in SetUp.
    HelpApp app;
    HelpFrame* frame = nullptr;
    ClickWnd tree, plain;
    HINSTANCE module = pellix::RegisterResourceModule("ui-test-context-help");
    CMenu menu;

    void SetUp() override
    {
        frame = new HelpFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Hilfe", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        frame->m_nIDHelp = 128;
        app.m_pMainWnd = frame;
        ASSERT_TRUE(tree.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, IDC_TREE));
        ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(60, 0, 110, 50), frame, IDC_PLAIN));
        tree.SetWindowContextHelpId(131210);
        pellix::ui::RegisterMenuTemplate(module, 128, {{MF_POPUP, 0, "Extras", {{MF_STRING, ID_OPTIONS, "Optionen"}}}});
        ASSERT_TRUE(menu.LoadMenu(128));
        frame->SetMenu(&menu);
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        pellix::UnregisterResourceModule(module);
    }
    // Sends a press and release at (5, 5), inside each 50 x 50 test window. sendEvent delivers
    // them at once, so clicks and asked can be checked right after.
    static void Click(CWnd& w)
    {
        QWidget* q = w.GetWidget();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), q->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(q, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), q->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(q, &release);
    }
    // Sends ID_CONTEXT_HELP as a WM_COMMAND, the way choosing the command would, and requires the
    // mode to start.
    void EnterMode()
    {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CONTEXT_HELP, 0), 0);
        ASSERT_TRUE(frame->InContextHelpMode());
    }
};

TEST_F(ContextHelpMode, TheNextClickAsksForItsWindowsHelpInsteadOfReachingIt)
{
    Click(tree);
    EXPECT_EQ(tree.clicks, 1) << "outside the mode clicks arrive";
    struct Case {
        ClickWnd* target;
        DWORD want;
    };
    // tree answers with its own context id. plain has none, so it gets the frame's resource id 128
    // plus 0x20000.
    const Case cases[] = {{&tree, 131210}, {&plain, 0x20000u + 128}};
    for (const Case& c : cases) {
        app.asked.clear();
        const int before = c.target->clicks;
        EnterMode();
        Click(*c.target);
        // The click inside the mode does not reach the window, the mode ends, and exactly one
        // HELP_CONTEXT request is made.
        EXPECT_EQ(c.target->clicks, before);
        EXPECT_FALSE(frame->InContextHelpMode());
        EXPECT_EQ(app.asked, (std::vector<std::pair<DWORD_PTR, UINT>>{{c.want, HELP_CONTEXT}}));
    }
    // Once answered, clicks arrive again.
    Click(plain);
    EXPECT_EQ(plain.clicks, 1);
}

TEST_F(ContextHelpMode, AMenuCommandGivesItsHelpIdAndDoesNotRunAndEscapeLeaves)
{
    EnterMode();
    auto* bar = frame->GetWidget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* extras = bar->actions().front()->menu();
    // In the mode, choosing a menu item asks for the command's help id and does not run OnOptions.
    extras->actions().front()->trigger();
    pellix::ui::PumpMessages();
    EXPECT_EQ(frame->options, 0);
    EXPECT_EQ(app.asked, (std::vector<std::pair<DWORD_PTR, UINT>>{{0x10000u + ID_OPTIONS, HELP_CONTEXT}}));
    EXPECT_FALSE(frame->InContextHelpMode());
    extras->actions().front()->trigger();
    pellix::ui::PumpMessages();
    EXPECT_EQ(frame->options, 1) << "outside the mode the command runs";

    app.asked.clear();
    EnterMode();
    // Escape ends the mode without any help request, so asked stays empty.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(frame->GetWidget(), &esc);
    EXPECT_FALSE(frame->InContextHelpMode());
    EXPECT_TRUE(app.asked.empty());
}

TEST_F(ContextHelpMode, F1AndTheHelpFinderReachTheApplicationsHelp)
{
    // F1 in a window nobody answers travels up to the frame: the window's help.
    HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, IDC_TREE, tree.m_hWnd, 0, {0, 0}};
    tree.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    // The finder command, mapped by the application.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DEFAULT_HELP, 0), 0);
    const std::vector<std::pair<DWORD_PTR, UINT>> want = {{131210, HELP_CONTEXT}, {0, HELP_FINDER}};
    EXPECT_EQ(app.asked, want);
}

} // namespace
