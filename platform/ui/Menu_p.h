#pragma once
// Internal to the window layer: a menu's items as a Qt menu bar (a window's SetMenu).
#include "platform/ui/Menu.h"

class QMenuBar;

namespace pellix::ui {
// Popups become the bar's menus; plain items its actions. Each action carries its command id.
void FillMenuBar(QMenuBar* bar, const MenuData& d);
} // namespace pellix::ui
