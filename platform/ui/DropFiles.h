#pragma once
// Files dropped on a window. A window that called DragAcceptFiles takes drops of local files
// (other drops are refused) and receives WM_DROPFILES with an HDROP: DragQueryFile reads the
// paths (Windows-1252, '/' separated), DragFinish frees it. A drop its window did not finish is
// freed once the message was handled.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

// iFile 0xFFFFFFFF: the number of files. lpszFile null: the path's length without the zero.
// Else the path copied (cut to cch - 1 characters, terminated); its copied length.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
inline UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    return DragQueryFile(hDrop, iFile, lpszFile, cch);
}
// The drop point in the window's client coordinates; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP hDrop, POINT* lppt);
void DragFinish(HDROP hDrop);

namespace pellix::ui {
// A drop as the window layer hands it out (tests make their own to deliver by hand).
HDROP MakeDrop(const std::vector<CString>& paths, POINT point);
// Whether the drop is still alive (not finished).
bool IsDropAlive(HDROP hDrop);
} // namespace pellix::ui
