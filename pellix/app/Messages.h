#pragma once
// The program's own window messages between the frame, the navigation tree and the right-hand
// panes. The code of a command travels in wParam.
#include "platform/ui/Wnd.h"

// To the main frame: 0 opens the homework a second start handed over, 201 follows a network logon.
inline constexpr UINT WM_FRAMECOMMAND = WM_USER + 12;
// To the navigation tree: a tree command (0 new homework search, 12 and 15 switch the pane, 13 new
// profile, ...).
inline constexpr UINT WM_TREECOMMAND = WM_USER + 12;
// To the navigation tree: rebuild and switch the pane.
inline constexpr UINT WM_TREEREFRESH = WM_USER + 7;
// To a right-hand pane that prints: wParam 57607 print, 57609 preview.
inline constexpr UINT WM_PRINTREQUEST = WM_USER + 9;
