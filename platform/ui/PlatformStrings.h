#pragma once
// The texts the window layer shows of its own (the status bar's idle message and key
// indicators), under the ids programs know them by. A string of the same id in a registered
// string table wins, so a program translates or replaces them as it does its own.
#include "platform/base/String.h"
#include "platform/ui/UiTypes.h"

#define AFX_IDS_IDLEMESSAGE 57345
#define ID_INDICATOR_EXT 0xE700
#define ID_INDICATOR_CAPS 0xE701
#define ID_INDICATOR_NUM 0xE702
#define ID_INDICATOR_SCRL 0xE703

namespace pellix::ui {
// The registered string of nID, else the layer's own text, else empty.
CString PlatformString(UINT nID);
} // namespace pellix::ui
