#pragma once
// Whether Caps Lock, Num Lock or Scroll Lock is on, for the status bar's key indicators. Qt does
// not tell the lock states; the kernel shows every keyboard's lock lights in /sys/class/leds
// (<input>::capslock, ::numlock, ::scrolllock), and a lock counts as on when any keyboard's
// light is. No keyboard light there (a remote session): off.
#include <string>

namespace pellix::ui {
// vk: VK_CAPITAL, VK_NUMLOCK or VK_SCROLL; ledsRoot is a seam for tests.
bool KeyLockOn(int vk, const std::string& ledsRoot = "/sys/class/leds");
} // namespace pellix::ui
