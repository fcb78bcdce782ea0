#pragma once
// Cursors and icons by handle: the standard shapes and images registered as resources
// (ResourceKind::Cursor / ResourceKind::Icon, QImage by numeric id; a cursor's hot spot is its
// centre unless the image carries "hotX"/"hotY" text keys).
#include "platform/ui/UiTypes.h"

#include <string>
#include <vector>

class QCursor;
class QIcon;
class QImage;

#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32514)))
#define IDC_CROSS (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32515)))
#define IDC_SIZEWE (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32644)))
#define IDC_SIZENS (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32645)))
#define IDC_SIZEALL (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32646)))
#define IDC_NO (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32648)))
#define IDC_HAND (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32649)))
#define IDC_APPSTARTING (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32650)))
#define IDC_HELP (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32651)))
#define IDI_APPLICATION (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32512)))
#define HTCLIENT 1

// hInstance null with a standard id: the standard shape; otherwise the resource of that id in
// the chain. Null when neither exists. Handles live for the whole run.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
BOOL DestroyIcon(HICON hIcon);
// The shape for the window under the mouse (until the next WM_SETCURSOR answer there).
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();

namespace pellix::ui {
QCursor QtCursorOf(HCURSOR hCursor);
QIcon QtIconOf(HICON hIcon);
// An icon made at run time from images of several sizes, shared under `key` for the whole run
// (the first call's images count). Null without images.
HICON SharedIcon(const std::string& key, const std::vector<QImage>& images);
} // namespace pellix::ui
