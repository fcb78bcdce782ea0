// Command updates: popups ask their update handlers as they open, bars when the program is
// idle; accelerators and the status bar's panes and idle message.
#include "platform/base/Resources.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/KeyLocks.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PlatformStrings.h"
#include "platform/ui/ReBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each id gets its own mix of command and update handlers in UpdFrame's map, so every row of the
// popup test checks one combination. The values are placed in the command range.
enum : UINT {
    ID_RENAME = 32773, // update handler follows m_bCanRename
    ID_CHECKED = 32774, // update handler checks it and renames it
    ID_NOBODY = 32775, // neither update nor command handler
    ID_COMMAND_ONLY = 32776, // a command handler, no update handler
    ID_SUB_ITEM = 32777, // inside a sub-popup
    ID_APP_EXIT = 0xE141, // the platform's exit command: nobody in the program handles it
};

class UpdFrame : public CFrameWnd {
public:
    // OnUpdateRename follows this flag and OnUpdateSubItem its opposite, so flipping it moves the
    // two items in opposite directions.
    BOOL m_bCanRename = FALSE;
    // Ids of the command handlers that have run, in order.
    std::vector<UINT> ran;
    // The bars are members, so they live exactly as long as the frame that creates them.
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;

    afx_msg void OnRename() { ran.push_back(ID_RENAME); }
    afx_msg void OnCommandOnly() { ran.push_back(ID_COMMAND_ONLY); }
    afx_msg void OnSubItem() { ran.push_back(ID_SUB_ITEM); }
    // Enable(FALSE) greys the item. The popup test expects ID_RENAME disabled until m_bCanRename
    // is set.
    afx_msg void OnUpdateRename(CCmdUI* p) { p->Enable(m_bCanRename); }
    afx_msg void OnUpdateChecked(CCmdUI* p)
    {
        p->SetCheck(1);
        p->SetText("Markiert");
    }
    afx_msg void OnUpdateSubItem(CCmdUI* p) { p->Enable(!m_bCanRename); }
    // The tests decide the lock lights.
    afx_msg void OnUpdateCaps(CCmdUI* p) { p->Enable(TRUE); }
    // Both lock panes are fixed by these handlers: the enabled one shows its indicator text and
    // the disabled one an empty pane, whatever the keyboard state.
    afx_msg void OnUpdateNum(CCmdUI* p) { p->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UpdFrame, CFrameWnd)
    ON_COMMAND(ID_RENAME, OnRename)
    ON_COMMAND(ID_COMMAND_ONLY, OnCommandOnly)
    ON_COMMAND(ID_SUB_ITEM, OnSubItem)
    ON_UPDATE_COMMAND_UI(ID_RENAME, OnUpdateRename)
    ON_UPDATE_COMMAND_UI(ID_CHECKED, OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(ID_SUB_ITEM, OnUpdateSubItem)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateCaps)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateNum)
END_MESSAGE_MAP()

struct CommandUpdates : ::testing::Test {
    // Members are built in declaration order, so the app exists before SetUp creates the frame and
    // registers the menu.
    CWinApp app{"UpdateTest"};
    // The resource module is registered when the fixture is built and unregistered in TearDown.
    // Templates, bitmaps, strings and accelerators added by the tests live in it.
    HINSTANCE module = pellix::RegisterResourceModule("ui-test-command-updates");
    UpdFrame* frame = nullptr;
    CMenu menu;

    void SetUp() override
    {
        // Menu 130 is one popup. It holds an item for each id above, a separator, and a sub-popup
        // whose one item is greyed in the resource.
        pellix::ui::RegisterMenuTemplate(module, 130,
                                         {{MF_POPUP, 0, "Bearbeiten",
                                           {{MF_STRING, ID_RENAME, "Umbenennen"},
                                            {MF_STRING, ID_CHECKED, "Markieren"},
                                            {MF_SEPARATOR, 0, ""},
                                            {MF_STRING, ID_NOBODY, "Niemand"},
                                            {MF_STRING, ID_COMMAND_ONLY, "Nur Befehl"},
                                            {MF_POPUP, 0, "Mehr", {{MF_STRING | MF_GRAYED, ID_SUB_ITEM, "Unten"}}},
                                            {MF_STRING, ID_APP_EXIT, "Beenden"}}}});
        frame = new UpdFrame; // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, "Rahmen", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        // The tests rely on the app reaching this frame as its main window: the exit command
        // closes it, and OnIdle updates its bars.
        app.m_pMainWnd = frame;
        ASSERT_TRUE(menu.LoadMenu(130));
        frame->SetMenu(&menu);
    }
    void TearDown() override
    {
        // m_pMainWnd is cleared first so the app never points at a destroyed frame. frame is null
        // when a test has already closed it, as the exit test does.
        app.m_pMainWnd = nullptr;
        if (frame)
            frame->DestroyWindow();
        pellix::UnregisterResourceModule(module);
    }

    // Finds the frame's QMenuBar and returns the popup behind its top-level item at index, or null
    // when there is no bar. at() expects a valid index.
    QMenu* Popup(int index) const
    {
        auto* bar = frame->GetWidget()->findChild<QMenuBar*>();
        return bar ? bar->actions().at(index)->menu() : nullptr;
    }
    // Looks only at plain items: separators and sub-popup entries are skipped, and the command id
    // is read from the action's data. Returns null when no item carries id.
    static QAction* Action(QMenu* m, UINT id)
    {
        for (QAction* a : m->actions())
            if (!a->isSeparator() && !a->menu() && a->data().toUInt() == id)
                return a;
        return nullptr;
    }
};

TEST_F(CommandUpdates, APopupAsksItsUpdateHandlersAsItOpens)
{
    QMenu* edit = Popup(0);
    ASSERT_NE(edit, nullptr);
    // Before it opens, the bar shows the items as loaded: all enabled.
    ASSERT_TRUE(Action(edit, ID_RENAME)->isEnabled());

    // Emitting aboutToShow runs the popup's update pass without showing it on screen.
    emit edit->aboutToShow();
    struct Case {
        UINT id;
        bool enabled;
        bool checked;
        const char* text;
    };
    const Case cases[] = {
        {ID_RENAME, false, false, "Umbenennen"}, // its handler disables it
        {ID_CHECKED, true, true, "Markiert"},    // checked and renamed by its handler
        {ID_NOBODY, false, false, "Niemand"},    // nobody handles it
        {ID_COMMAND_ONLY, true, false, "Nur Befehl"},
        {ID_APP_EXIT, true, false, "Beenden"}, // the platform's own command
    };
    for (const Case& c : cases) {
        QAction* a = Action(edit, c.id);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.id;
        EXPECT_EQ(a->isChecked(), c.checked) << c.id;
        EXPECT_EQ(a->text().toStdString(), c.text) << c.id;
        // The menu's items say the same.
        const UINT state = menu.GetMenuState(c.id, MF_BYCOMMAND);
        // The CMenu state is checked too, so the update pass writes into the menu object and not
        // only into the Qt actions.
        EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled) << c.id;
    }

    // The flag changes: the next opening shows it.
    frame->m_bCanRename = TRUE;
    emit edit->aboutToShow();
    EXPECT_TRUE(Action(edit, ID_RENAME)->isEnabled());
    // The handler is checked only after PumpMessages, so the command may arrive through the
    // message queue.
    Action(edit, ID_RENAME)->trigger();
    pellix::ui::PumpMessages();
    EXPECT_EQ(frame->ran, (std::vector<UINT>{ID_RENAME}));
}

TEST_F(CommandUpdates, ExitFromTheMenuClosesTheMainWindow)
{
    QMenu* edit = Popup(0);
    emit edit->aboutToShow();
    QAction* exit = Action(edit, ID_APP_EXIT);
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(exit->isEnabled());
    // frame deletes itself with its window, so the handle is saved beforehand and IsWindow is
    // asked about the handle.
    const HWND hwnd = frame->m_hWnd;
    exit->trigger();
    pellix::ui::PumpMessages();
    EXPECT_FALSE(::IsWindow(hwnd));
    // TearDown would otherwise call DestroyWindow on a deleted object.
    frame = nullptr; // gone with its window
}

TEST_F(CommandUpdates, ASubPopupIsUpdatedWhenItOpensAndAutoEnableCanBeSwitchedOff)
{
    // With automatic enabling off, ID_NOBODY keeps its loaded enabled state. ID_RENAME is still
    // disabled because its handler runs and m_bCanRename is FALSE.
    frame->m_bAutoMenuEnable = FALSE;
    QMenu* edit = Popup(0);
    emit edit->aboutToShow();
    EXPECT_TRUE(Action(edit, ID_NOBODY)->isEnabled()) << "left as it is without automatic disabling";
    EXPECT_FALSE(Action(edit, ID_RENAME)->isEnabled()) << "its handler still decides";
    QMenu* more = nullptr;
    for (QAction* a : edit->actions())
        if (a->menu())
            more = a->menu();
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(Action(more, ID_SUB_ITEM)->isEnabled()); // greyed in the resource
    // Opening the sub-popup runs OnUpdateSubItem, and since m_bCanRename is FALSE it enables the
    // item that the resource greyed.
    emit more->aboutToShow();
    EXPECT_TRUE(Action(more, ID_SUB_ITEM)->isEnabled());
}

TEST_F(CommandUpdates, DrawMenuBarShowsItemsChangedByTheProgram)
{
    // The only popup is removed and one greyed item appended. Until DrawMenuBar, the Qt bar still
    // shows the old items.
    menu.DeleteMenu(0, MF_BYPOSITION);
    menu.AppendMenu(MF_STRING | MF_GRAYED, ID_COMMAND_ONLY, "Oben");
    frame->DrawMenuBar();
    auto* bar = frame->GetWidget()->findChild<QMenuBar*>();
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().front()->text().toStdString(), "Oben");
    EXPECT_FALSE(bar->actions().front()->isEnabled());
}

TEST_F(CommandUpdates, AToolBarButtonFollowsItsHandlerAtIdleTimeAndSendsItsCommand)
{
    const UINT buttons[] = {ID_RENAME, ID_SEPARATOR, ID_NOBODY, ID_COMMAND_ONLY};
    ASSERT_TRUE(frame->m_wndToolBar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    // The separator counts as a button: GetCount gives 4 and CommandToIndex(ID_NOBODY) gives 2.
    ASSERT_TRUE(frame->m_wndToolBar.SetButtons(buttons, 4));
    ASSERT_TRUE(frame->m_wndReBar.Create(frame));
    ASSERT_TRUE(frame->m_wndReBar.AddBar(&frame->m_wndToolBar));
    EXPECT_EQ(frame->m_wndToolBar.GetCount(), 4);
    EXPECT_EQ(frame->m_wndToolBar.CommandToIndex(ID_NOBODY), 2);

    // Buttons are updated only at idle time. Rename is off because the flag is FALSE, ID_NOBODY is
    // off because nothing handles it, and ID_COMMAND_ONLY is on because it has a command handler.
    app.OnIdle(0);
    EXPECT_FALSE(frame->m_wndToolBar.IsButtonEnabled(ID_RENAME));
    EXPECT_FALSE(frame->m_wndToolBar.IsButtonEnabled(ID_NOBODY));
    EXPECT_TRUE(frame->m_wndToolBar.IsButtonEnabled(ID_COMMAND_ONLY));
    frame->m_bCanRename = TRUE;
    app.OnIdle(0);
    EXPECT_TRUE(frame->m_wndToolBar.IsButtonEnabled(ID_RENAME));

    // A click goes to the frame, from inside the rebar.
    auto* bar = qobject_cast<QToolBar*>(frame->m_wndToolBar.GetWidget());
    ASSERT_NE(bar, nullptr);
    // The button is found by the command id in its action data and clicked from inside the rebar.
    // The handler's entry in ran shows the command reached the frame.
    for (QAction* a : bar->actions())
        if (a->data().toUInt() == ID_COMMAND_ONLY)
            a->trigger();
    pellix::ui::PumpMessages();
    EXPECT_EQ(frame->ran, (std::vector<UINT>{ID_COMMAND_ONLY}));
}

TEST_F(CommandUpdates, LoadToolBarTakesButtonsAndImagesFromTheResources)
{
    pellix::ui::ToolBarTemplate t;
    t.ids = {ID_RENAME, ID_SEPARATOR, ID_COMMAND_ONLY};
    pellix::ui::RegisterToolBarTemplate(module, 140, t);
    // Both templates share the same ids, but only 140 gets a bitmap. Loading 141 fails for lack of
    // one, and 999 fails because nothing is registered under it.
    pellix::ui::RegisterToolBarTemplate(module, 141, t); // no bitmap
    // Two 16 x 15 images: the first red on the light grey background, the second blue.
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    // Each image gets a 10 x 10 square at x and y 2 to 11: red from x 2, blue from x 18. Pixel (5,
    // 5) of each image lies inside its square, and (0, 0) is background.
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x) {
            strip.setPixelColor(x, y, Qt::red);
            strip.setPixelColor(16 + x, y, Qt::blue);
        }
    pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, 140, std::make_shared<const QImage>(strip));

    ASSERT_TRUE(frame->m_wndToolBar.CreateEx(frame));
    EXPECT_FALSE(frame->m_wndToolBar.LoadToolBar(141));
    EXPECT_FALSE(frame->m_wndToolBar.LoadToolBar(999));
    ASSERT_TRUE(frame->m_wndToolBar.LoadToolBar(140));
    EXPECT_EQ(frame->m_wndToolBar.GetCount(), 3);
    // Index 1 is the separator, so only two actions carry icons and two images are collected.
    EXPECT_EQ(frame->m_wndToolBar.GetItemID(1), static_cast<UINT>(ID_SEPARATOR));
    auto* bar = qobject_cast<QToolBar*>(frame->m_wndToolBar.GetWidget());
    ASSERT_NE(bar, nullptr);
    std::vector<QImage> images;
    for (QAction* a : bar->actions())
        if (!a->isSeparator())
            images.push_back(a->icon().pixmap(16, 15).toImage());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(images[1].pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(images[0].pixelColor(0, 0).alpha(), 0) << "the grey background is see-through";
}

TEST_F(CommandUpdates, AHiddenToolBarTakesNoRoomAndComesBackWhenShown)
{
    const UINT buttons[] = {ID_RENAME, ID_COMMAND_ONLY};
    ASSERT_TRUE(frame->m_wndToolBar.CreateEx(frame));
    frame->m_wndToolBar.SetButtons(buttons, 2);
    ASSERT_TRUE(frame->m_wndReBar.Create(frame));
    ASSERT_TRUE(frame->m_wndReBar.AddBar(&frame->m_wndToolBar));
    CWnd pane;
    ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 0xE900));

    // RecalcLayout lays out the bars before the pane's position is read. Its window rect is
    // converted to frame client coordinates, so the top is 0 only when nothing sits above it.
    auto paneTop = [&] {
        frame->RecalcLayout();
        CRect r;
        pane.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r.top;
    };
    // The third argument is the delay flag; with FALSE the bar is hidden at once, so the next
    // layout already leaves its room out.
    frame->ShowControlBar(&frame->m_wndToolBar, FALSE, FALSE);
    EXPECT_EQ(paneTop(), 0);
    EXPECT_FALSE(frame->m_wndToolBar.IsWindowVisible());
    frame->ShowControlBar(&frame->m_wndToolBar, TRUE, FALSE);
    EXPECT_GT(paneTop(), 0);
    pane.DestroyWindow();
}

TEST_F(CommandUpdates, StatusBarStartsWithTheIdleMessageAndItsIndicatorsFollowTheirHandlers)
{
    // Pane 0, the separator, holds the message text; the two lock indicators follow.
    const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    ASSERT_TRUE(frame->m_wndStatusBar.Create(frame));
    ASSERT_TRUE(frame->m_wndStatusBar.SetIndicators(indicators, 3));
    pellix::ui::PumpMessages(); // the frame posted the idle message when it was made
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), "Bereit");
    app.OnIdle(0);
    // OnIdle runs the indicator update handlers. The enabled Caps pane shows its text and the
    // disabled Num pane stays empty.
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), "UF");
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(2), "");
    frame->SetMessageText("Suche ...");
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), "Suche ...");
    // A program's own string of the id wins.
    pellix::AddStrings(module, {{AFX_IDS_IDLEMESSAGE, "Fertig"}});
    // Asking for the idle message again picks up the string just added to the module in place of
    // the built-in one.
    frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), "Fertig");
}

TEST_F(CommandUpdates, AcceleratorsFromAResourceSendTheirCommands)
{
    // F5 and Ctrl+R are virtual-key entries. The 'x' entry has no FVIRTKEY, so it matches the
    // character 'x' as carried by WM_CHAR.
    pellix::ui::RegisterAcceleratorTable(module, 131,
                                         {{FVIRTKEY, VK_F5, ID_COMMAND_ONLY}, {FVIRTKEY | FCONTROL, 'R', ID_RENAME}, {0, 'x', ID_SUB_ITEM}});
    ASSERT_TRUE(frame->LoadAccelTable(MAKEINTRESOURCE(131)));
    EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(999)), nullptr);
    struct Case {
        UINT message;
        WPARAM key;
        bool eaten;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_F5, true},
        {WM_KEYUP, VK_F5, false},
        {WM_KEYDOWN, 'R', false}, // without Control
        {WM_SYSKEYDOWN, VK_F5, false}, // with Alt
        {WM_CHAR, 'x', true},
        {WM_CHAR, 'y', false},
    };
    for (const Case& c : cases) {
        // PreTranslateMessage returns nonzero when an accelerator took the message. ran is checked
        // with no pump in between, so the matched commands run during the call: F5 down gives
        // ID_COMMAND_ONLY and 'x' gives ID_SUB_ITEM.
        MSG m{frame->m_hWnd, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(frame->PreTranslateMessage(&m) != FALSE, c.eaten) << c.message << " " << c.key;
    }
    EXPECT_EQ(frame->ran, (std::vector<UINT>{ID_COMMAND_ONLY, ID_SUB_ITEM}));
}

TEST(KeyLocks, ALockIsOnWhenAnyKeyboardsLightIs)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // Builds a fake LED folder: one subfolder per light with a brightness file. KeyLockOn is given
    // root in place of the system's folder.
    auto light = [&](const std::string& name, const char* brightness) {
        std::filesystem::create_directories(root + "/" + name);
        std::ofstream(root + "/" + name + "/brightness") << brightness;
    };
    light("input3::capslock", "0\n");
    light("input7::capslock", "1\n");
    light("input3::numlock", "0\n");
    light("input3::scrolllock", "junk");
    light("phy0-led", "1\n");
    // Caps is on because input7's light reads 1, though input3's reads 0. Num has only a 0 light,
    // Scroll only unreadable text, and phy0-led matches no lock name.
    EXPECT_TRUE(pellix::ui::KeyLockOn(VK_CAPITAL, root));
    EXPECT_FALSE(pellix::ui::KeyLockOn(VK_NUMLOCK, root));
    EXPECT_FALSE(pellix::ui::KeyLockOn(VK_SCROLL, root));
    EXPECT_FALSE(pellix::ui::KeyLockOn(VK_SHIFT, root));
    // A missing folder reports the lock off.
    EXPECT_FALSE(pellix::ui::KeyLockOn(VK_CAPITAL, root + "/missing"));
}

} // namespace
