#pragma once
// Command updates (ON_UPDATE_COMMAND_UI): the passes that ask a target's command routing about
// each item of a menu popup, a bar's buttons or a status bar's panes, and the CCmdUI each item
// kind gets. A popup is updated just before it opens (CFrameWnd::OnInitMenuPopup); bars when
// the program is idle (CWinApp::OnIdle -> WM_IDLEUPDATECMDUI -> CFrameWnd::OnIdleUpdateCmdUI).
// User-interface thread only. Nothing here owns the items: they are borrowed for one pass.
#include "platform/base/CmdTarget.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PlatformStrings.h"
#include "platform/ui/UiTypes.h"

class CStatusBar;

// Sent at idle time to the main window and its descendants; wParam TRUE: disable what nobody
// handles.
#ifndef WM_IDLEUPDATECMDUI
#define WM_IDLEUPDATECMDUI 0x0363
#endif

// To a frame: show a string (wParam its id; 0: lParam is the text) in the status bar's pane 0.
#define WM_SETMESSAGESTRING 0x0362

namespace pellix::ui {

// Runs the update handler of every command item of `popup` (not of its sub-popups, which are
// updated when they open) through pTarget's routing. With bDisableIfNoHandler, an item nobody
// updates or handles is greyed.
void UpdateMenuItems(CMenu* popup, CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

// The panes of a status bar with a command id (not ID_SEPARATOR): an enabled pane shows the
// string of its id, a disabled one nothing; SetText shows that text.
void UpdateStatusBarPanes(CStatusBar* bar, CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

} // namespace pellix::ui
