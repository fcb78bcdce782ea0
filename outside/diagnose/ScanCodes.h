#pragma once
// Answer keys are kept as PC scan codes (set 1), so that a stored key means the same key on
// every machine and keyboard layout. Where the window system gives no scan code, the key's
// virtual-key code gives it.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace diagnose {

// The scan code of a key message: the low byte of its flags, else from the virtual key.
UINT ScanCodeOf(UINT virtualKey, UINT flags);
UINT ScanFromVirtualKey(UINT virtualKey);
// A key's name by scan code ("A", "Leertaste", "F5" ...); "Taste <n>" for others.
CString ScanText(UINT scan);

} // namespace diagnose
