#pragma once
// Accelerator tables: keys that send commands (WM_COMMAND with the command id, as a menu item
// would), registered per library by id like menus and looked up through the chain. A frame
// loads its table (CFrameWnd::LoadAccelTable) and translates key messages before they reach the
// window with the focus. A loaded table is a shared copy: it stays valid when its library goes.
#include "platform/ui/UiTypes.h"

#include <vector>

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt; // FVIRTKEY (key is a VK_ code; otherwise a character), FSHIFT, FCONTROL, FALT
    WORD key;
    WORD cmd;
};

namespace pellix::ui {
void RegisterAcceleratorTable(HINSTANCE module, UINT id, std::vector<ACCEL> entries);
} // namespace pellix::ui

// hInstance is ignored: the chain is searched, application first. Null when there is none.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// A WM_KEYDOWN / WM_SYSKEYDOWN (or WM_CHAR for character entries) that matches an entry is
// sent to hWnd as WM_COMMAND(MAKEWPARAM(cmd, 1), 0); TRUE then.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, MSG* lpMsg);
