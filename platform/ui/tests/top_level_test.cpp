// Top-level windows under a window manager: a framed window made over the whole screen is
// maximised into the work area, a popup without a caption gets no title bar and a dialog's has
// only its close button, a title bar without a text shows the program's name; and a frame's
// status bar shows the idle text and keeps its key indicators' fields.
#include <ios>

#include "platform/base/Resources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PlatformStrings.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QWidget>

namespace {

TEST(TopLevelWindows, FullScreenFramesAreMaximisedAndCaptionlessPopupsFrameless)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        DWORD style;
        QRect rect;
        bool maximised;
        bool frameless;
        bool sizeButtons; // minimise and maximise in the title bar
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, screen, true, false, true},
        {WS_OVERLAPPEDWINDOW, screen.adjusted(-4, -4, 4, 4), true, false, true},
        {WS_OVERLAPPEDWINDOW, QRect(0, 0, screen.width() / 2, screen.height()), false, false, true},
        // A dialog's title bar: only the close button.
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, QRect(10, 10, 300, 200), false, false, false},
        // Only a border or a dialog frame: no title bar, not even over the whole screen.
        {WS_POPUP | WS_BORDER, screen, false, true, false},
        {WS_POPUP | WS_BORDER | DS_MODALFRAME, QRect(10, 10, 300, 200), false, true, false},
        {WS_POPUP | WS_DLGFRAME, QRect(10, 10, 300, 200), false, true, false},
    };
    for (const auto& c : cases) {
        CWnd wnd;
        const CRect r(c.rect.left(), c.rect.top(), c.rect.left() + c.rect.width(), c.rect.top() + c.rect.height());
        ASSERT_TRUE(wnd.CreateEx(0, "PellixTopLevelTest", "w", c.style, r, nullptr, 0)) << std::hex << c.style;
        wnd.ShowWindow(SW_SHOW);
        QWidget* w = wnd.GetWidget();
        EXPECT_EQ(w->isMaximized(), c.maximised) << std::hex << c.style << " " << c.rect.width();
        EXPECT_EQ(w->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless) << std::hex << c.style;
        if (!c.frameless) {
            EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << std::hex << c.style;
            EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), c.sizeButtons) << std::hex << c.style;
            EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), c.sizeButtons) << std::hex << c.style;
        }
        wnd.DestroyWindow();
    }
}

// Restoring a minimised window gives back the state it had before (a second start raises the
// program's window so); restoring one that is not minimised makes it a normal window.
TEST(TopLevelWindows, RestoreGivesBackTheStateBeforeMinimising)
{
    const struct {
        const char* what;
        int before;   // how the window is shown first
        bool minimise;
        int restore;  // SW_RESTORE or SW_SHOWNORMAL
        bool maximised;
    } cases[] = {
        {"maximised, minimised, restored", SW_SHOWMAXIMIZED, true, SW_RESTORE, true},
        {"maximised, minimised, shown normal", SW_SHOWMAXIMIZED, true, SW_SHOWNORMAL, true},
        {"normal, minimised, restored", SW_SHOW, true, SW_RESTORE, false},
        {"maximised and restored", SW_SHOWMAXIMIZED, false, SW_RESTORE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, "PellixTopLevelTest", "w", WS_OVERLAPPEDWINDOW, CRect(10, 10, 410, 310), nullptr, 0));
        wnd.ShowWindow(c.before);
        if (c.minimise) {
            wnd.ShowWindow(SW_MINIMIZE);
            ASSERT_TRUE(wnd.IsIconic());
        }
        wnd.ShowWindow(c.restore);
        EXPECT_FALSE(wnd.IsIconic());
        EXPECT_TRUE(wnd.IsWindowVisible());
        EXPECT_EQ(wnd.IsZoomed() != FALSE, c.maximised);
        wnd.DestroyWindow();
    }
}

// A popup with WS_BORDER and no title bar draws its thin frame itself; a plain popup has none.
TEST(TopLevelWindows, BorderedPopupsDrawTheirFrame)
{
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    const QColor frameColour(GetRValue(frame), GetGValue(frame), GetBValue(frame));
    for (DWORD style : {WS_POPUP | WS_BORDER, WS_POPUP | WS_BORDER | DS_MODALFRAME, DWORD(WS_POPUP)}) {
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, "PellixTopLevelTest", "w", style | WS_VISIBLE, CRect(10, 10, 110, 70), nullptr, 0));
        pellix::ui::PumpMessages();
        const QImage shot = wnd.GetWidget()->grab().toImage();
        const bool bordered = (style & WS_BORDER) != 0;
        for (QPoint edge : {QPoint(0, 0), QPoint(99, 30), QPoint(50, 59)})
            EXPECT_EQ(shot.pixelColor(edge) == frameColour, bordered) << std::hex << style << " " << edge.x();
        EXPECT_NE(shot.pixelColor(50, 30), frameColour);
        wnd.DestroyWindow();
    }
}

// The window manager would show Qt's file name of the program ("pellix") over an empty title.
TEST(TopLevelWindows, AnEmptyTitleShowsTheProgramsName)
{
    CWinApp app("Pellix");
    auto* owner = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(owner->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
    pellix::ui::DialogTemplate t;
    t.cx = 100;
    t.cy = 50;
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(t, owner));
    EXPECT_EQ(dialog.GetWidget()->windowTitle(), "Pellix");
    dialog.SetWindowText("Die kleine Maus");
    EXPECT_EQ(dialog.GetWidget()->windowTitle(), "Die kleine Maus");
    dialog.SetWindowText("");
    EXPECT_EQ(dialog.GetWidget()->windowTitle(), "Pellix");
    CString text;
    dialog.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty()); // the program still reads the text it set
    dialog.DestroyWindow();
    owner->DestroyWindow();
}

TEST(TopLevelWindows, StatusBarShowsTheIdleTextAndKeepsItsIndicatorFields)
{
    // Every string loader of a program finds the window layer's texts.
    char buffer[32];
    EXPECT_EQ(LoadString(nullptr, AFX_IDS_IDLEMESSAGE, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Bereit");

    auto* frame = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
    CStatusBar bar;
    const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    ASSERT_TRUE(bar.Create(frame));
    ASSERT_TRUE(bar.SetIndicators(indicators, 4));
    frame->ShowWindow(SW_SHOW);
    frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    frame->RecalcLayout();
    pellix::ui::PumpMessages();
    EXPECT_EQ(bar.GetPaneText(0), CString("Bereit"));
    // A lock key that is off leaves its field empty but in place.
    for (int pane = 1; pane < 4; ++pane) {
        bar.SetPaneText(pane, "");
        auto* label = bar.GetWidget()->findChild<QLabel*>(QStringLiteral("pane%1").arg(pane));
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->minimumWidth(), 12) << pane;
    }
    frame->DestroyWindow();
}

} // namespace
