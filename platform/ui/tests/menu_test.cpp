// Menus from resources: reading, changing, and a tracked popup.
#include "platform/base/Resources.h"
#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using pellix::ui::MenuItemTemplate;

TEST(Menus, LoadedMenusCanBeReadAndChanged)
{
    HINSTANCE mod = pellix::RegisterResourceModule("ui-test-menus");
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
    EXPECT_EQ(file->GetMenuItemCount(), 2u);
    EXPECT_TRUE(menu.ModifyMenu(1, MF_BYPOSITION | MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(menu.GetSubMenu(1)->m_hMenu), "&Aide"));
    menu.GetMenuString(1, s, MF_BYPOSITION);
    EXPECT_EQ(s, "&Aide");
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemID(0), 57664u);
    EXPECT_EQ(menu.EnableMenuItem(57600, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(menu.GetMenuState(57600, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(menu.GetMenuState(4242, MF_BYCOMMAND), 0xFFFFFFFFu);

    CMenu other;
    EXPECT_FALSE(other.LoadMenu(129));
    pellix::UnregisterResourceModule(mod);
}

TEST(Menus, ATrackedPopupReturnsTheChosenCommand)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 100, "Eins");
    popup.AppendMenu(MF_STRING, 200, "Zwei");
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
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 200);
}

} // namespace
