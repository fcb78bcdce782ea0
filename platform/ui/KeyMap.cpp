// Qt keys to virtual-key codes, and the key state the window layer has seen.
#include "platform/ui/WndPrivate_p.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace pellix::ui {

// Keypad digits are tested first because they share Qt's digit codes: keypad 7 gives VK_NUMPAD0 +
// 7, while the top-row 7 gives '7'. Keys with no mapping give 0.
UINT VirtualKeyOf(const QKeyEvent* e)
{
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9)
        return VK_NUMPAD0 + (k - Qt::Key_0);
    // Qt's letter codes run in order, as do its function key codes, so an offset is enough: Key_C
    // gives 'A' + 2 and Key_F3 gives VK_F1 + 2.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    // AltGr counts as Alt; left and right modifier keys are not told apart.
    case Qt::Key_Alt: case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0xBB;
    case Qt::Key_Plus: return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : 0xBC;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 0xBE;
    default: return 0;
    }
}

// Down state per virtual-key code, read by GetKeyState for every key other than Ctrl, Shift, Alt
// and the two mouse buttons.
bool g_keyDown[256];

} // namespace pellix::ui

using namespace pellix::ui;

void keybd_event(BYTE, BYTE, DWORD, ULONG_PTR) {}

SHORT GetKeyState(int nVirtKey)
{
    // The modifiers are asked of the window system at call time rather than taken from the key
    // events already seen.
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (nVirtKey) {
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = m & Qt::ControlModifier; break;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = m & Qt::ShiftModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = m & Qt::AltModifier; break;
    case VK_LBUTTON: down = QGuiApplication::mouseButtons() & Qt::LeftButton; break;
    case VK_RBUTTON: down = QGuiApplication::mouseButtons() & Qt::RightButton; break;
    // Codes outside 0–255 always count as up.
    default: down = nVirtKey >= 0 && nVirtKey < 256 && g_keyDown[nVirtKey]; break;
    }
    // Only the high bit is ever set; the low toggle bit stays clear, so lock keys never report
    // being toggled here.
    return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vKey)
{
    // Gives the same answer as GetKeyState; there is no separate asynchronous state.
    return GetKeyState(vKey);
}
