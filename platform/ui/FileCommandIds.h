#pragma once
// The platform's file commands, as menus and message maps name them.
#include "platform/base/WinTypes.h"

inline constexpr UINT ID_FILE_NEW = 0xE100;           // 57600
inline constexpr UINT ID_FILE_OPEN = 0xE101;          // 57601
inline constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;   // 57606
inline constexpr UINT ID_FILE_PRINT = 0xE107;         // 57607
inline constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;  // 57608
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109; // 57609
// The first pane of a frame (its view or splitter), and the id range of a splitter's panes.
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
