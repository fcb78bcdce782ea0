#pragma once
// Internal to the window layer: a menu's items as a Qt menu bar (a window's SetMenu).
#include "platform/ui/Menu.h"

#include <functional>

class QMenuBar;

namespace pellix::ui {
// Before a popup opens, its owner gets WM_INITMENUPOPUP (wParam the popup's HMENU, lParam its
// position) and the popup is filled again from the items, so that update handlers decide what
// it shows. `root` gives the menu the Qt menus came from as it is now (null when it is gone).
struct PopupOwner {
    HWND hwnd = nullptr;
    std::function<CMenu*()> root;
};

// Popups become the bar's menus; plain items its actions. Each action carries its command id.
void FillMenuBar(QMenuBar* bar, const MenuData& d, const PopupOwner& owner);
} // namespace pellix::ui
