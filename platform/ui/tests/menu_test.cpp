// Menus from resources: reading, changing, and a tracked popup.
#include "platform/base/Resources.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

using pellix::ui::MenuItemTemplate;

TEST(Menus, LoadedMenusCanBeReadAndChanged)
{
    HINSTANCE mod = pellix::RegisterResourceModule("ui-test-menus");
    // Menu 128: Datei holds Neu (57600), a separator and Drucken (57607); Hilfe holds Info
    // (57664).
    pellix::ui::RegisterMenuTemplate(mod, 128,
                                     {{MF_POPUP, 0, "&Datei", {{MF_STRING, 57600, "&Neu"}, {MF_SEPARATOR, 0, ""}, {MF_STRING, 57607, "&Drucken"}}},
                                      {MF_POPUP, 0, "&Hilfe", {{MF_STRING, 57664, "&Info"}}}});
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.GetMenuItemID(0), 0xFFFFFFFFu); // a popup
    CString s;
    menu.GetMenuString(1, s, MF_BYPOSITION);
    EXPECT_EQ(s, "&Hilfe");
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemCount(), 3u);
    EXPECT_EQ(file->GetMenuItemID(1), 0u); // a separator
    EXPECT_EQ(file->GetMenuItemID(2), 57607u);

    // By command the whole tree is searched.
    EXPECT_TRUE(menu.DeleteMenu(57607, MF_BYCOMMAND));
    // Deleting by command from the top menu reached into the Datei submenu, leaving Neu and the
    // separator.
    EXPECT_EQ(file->GetMenuItemCount(), 2u);
    // With MF_POPUP the id argument carries the existing submenu's handle, so only the text
    // changes and Info stays reachable, as the next checks show.
    EXPECT_TRUE(menu.ModifyMenu(1, MF_BYPOSITION | MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(menu.GetSubMenu(1)->m_hMenu), "&Aide"));
    menu.GetMenuString(1, s, MF_BYPOSITION);
    EXPECT_EQ(s, "&Aide");
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemID(0), 57664u);
    // EnableMenuItem returns the item's previous state, which was enabled.
    EXPECT_EQ(menu.EnableMenuItem(57600, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(menu.GetMenuState(57600, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // An unknown command gives 0xFFFFFFFF instead of a state.
    EXPECT_EQ(menu.GetMenuState(4242, MF_BYCOMMAND), 0xFFFFFFFFu);

    CMenu other;
    // No template is registered under 129 here, so loading it fails.
    EXPECT_FALSE(other.LoadMenu(129));
    pellix::UnregisterResourceModule(mod);
}

TEST(Menus, ATrackedPopupReturnsTheChosenCommand)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 100, "Eins");
    popup.AppendMenu(MF_STRING, 200, "Zwei");
    // Runs from the timers inside TrackPopupMenu's modal loop: it looks for the visible QMenu,
    // makes "Zwei" active and sends Return; with force set it only closes whatever menu is still
    // open, so the call returns even if the choice never landed.
    auto choose = [](bool force) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) {
                if (force) {
                    m->close(); // never hang the run
                    continue;
                }
                for (QAction* a : m->actions())
                    if (a->text() == "Zwei") {
                        m->setActiveAction(a);
                        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                        QApplication::sendEvent(m, &enter);
                    }
            }
    };
    QTimer::singleShot(50, [choose] { choose(false); });
    QTimer::singleShot(3000, [choose] { choose(true); });
    // TPM_RETURNCMD makes the call return the chosen item's id (200 for "Zwei") instead of sending
    // it as a command; no owner window is given.
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 200);
}

// Records the commands that reach it.
class CommandWnd : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word of wParam carries the command id; returning TRUE marks the command handled.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> commands;
};

TEST(Menus, AWindowsMenuIsABarAboveAClientAreaThatKeepsItsSizeAndPlaces)
{
    HINSTANCE mod = pellix::RegisterResourceModule("ui-test-menubar");
    pellix::ui::RegisterMenuTemplate(mod, 129, {{MF_POPUP, 0, "Datei", {{MF_STRING, 4025, "Laden"}, {MF_STRING, 4026, "Speichern"}}}});
    CommandWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "mit Menue", WS_POPUP | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.Create("STATIC", "Text", WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 40), &wnd, 5));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(129));
    // The widget's height without a menu bar, for comparing later.
    const int before = wnd.GetWidget()->height();
    EXPECT_TRUE(wnd.SetMenu(&menu));
    EXPECT_EQ(wnd.GetMenu(), &menu);
    auto* bar = wnd.GetWidget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->height(), 0);
    // The bar is added on top of the widget's height, so the client area keeps its 300x200.
    EXPECT_EQ(wnd.GetWidget()->height(), before + bar->height());
    CRect client, placed;
    wnd.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(300, 200));
    child.GetWindowRect(&placed);
    wnd.ScreenToClient(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(10, 20));
    // A child made afterwards is placed in client coordinates too.
    CWnd later;
    ASSERT_TRUE(later.Create("STATIC", "Mehr", WS_CHILD | WS_VISIBLE, CRect(10, 50, 110, 70), &wnd, 6));
    later.GetWindowRect(&placed);
    wnd.ScreenToClient(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(10, 50));

    // An item sends its command to the window.
    QMenu* file = bar->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    // Item 1 of Datei is Speichern, 4026; messages are pumped before the check, so the command is
    // delivered through the queue.
    file->actions().at(1)->trigger();
    pellix::ui::PumpMessages();
    EXPECT_EQ(wnd.commands, (std::vector<UINT>{4026}));

    // Taking the menu away gives the room back.
    wnd.SetMenu(nullptr);
    EXPECT_EQ(wnd.GetWidget()->findChild<QMenuBar*>(), nullptr);
    // Removing the bar shrinks the widget back, and the child stays at its client position.
    EXPECT_EQ(wnd.GetWidget()->height(), before);
    child.GetWindowRect(&placed);
    wnd.ScreenToClient(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(10, 20));
    pellix::UnregisterResourceModule(mod);
}

} // namespace
