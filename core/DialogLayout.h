// Dialog templates written as one expression: frame style, size, caption and controls, the
// controls made by the small builders below.
#pragma once

#include "platform/ui/Dialog.h"

#include <utility>
#include <vector>

namespace pellix::core {

// The usual modal dialog frame: caption and system menu, centred on its owner.
constexpr DWORD kModalDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

// A dialog template of cx x cy dialog units; the caption is UTF-8 source text (none when null).
inline pellix::ui::DialogTemplate MakeDialogTemplate(DWORD style, int cx, int cy, const char* caption,
                                                     std::vector<pellix::ui::DialogItem> items)
{
    pellix::ui::DialogTemplate t;
    t.style = style;
    t.cx = cx;
    t.cy = cy;
    if (caption)
        t.caption = pellix::ui::Text(caption);
    t.items = std::move(items);
    return t;
}

// Styles of the usual child controls.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kDropList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

// A control of window class cls; the text is UTF-8 source text (none when null), init the
// entries of a combo or list box.
inline pellix::ui::DialogItem Item(const char* cls, const char* utf8, int id, int x, int y, int cx, int cy, DWORD style,
                                   std::vector<CString> init = {})
{
    return {cls, utf8 ? pellix::ui::Text(utf8) : CString(), id, x, y, cx, cy, style, 0, std::move(init)};
}

// A push button, with extra button styles (BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, WS_DISABLED...).
inline pellix::ui::DialogItem Button(const char* utf8, int id, int x, int y, int cx = 50, int cy = 14, DWORD extra = 0)
{
    return Item("BUTTON", utf8, id, x, y, cx, cy, kChild | WS_TABSTOP | extra);
}
inline pellix::ui::DialogItem Label(const char* utf8, int x, int y, int cx, int cy = 10, int id = -1, DWORD extra = 0)
{
    return Item("STATIC", utf8, id, x, y, cx, cy, kChild | extra);
}
inline pellix::ui::DialogItem Group(const char* utf8, int x, int y, int cx, int cy, int id = -1)
{
    return Item("BUTTON", utf8, id, x, y, cx, cy, kGroup);
}
inline pellix::ui::DialogItem Edit(int id, int x, int y, int cx, int cy = 14, DWORD extra = 0)
{
    return Item("EDIT", nullptr, id, x, y, cx, cy, kEdit | extra);
}
inline pellix::ui::DialogItem ReadOnlyEdit(int id, int x, int y, int cx, int cy, DWORD extra = 0)
{
    return Item("EDIT", nullptr, id, x, y, cx, cy, kChild | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL | extra);
}
inline pellix::ui::DialogItem Combo(int id, int x, int y, int cx, int cy = 80)
{
    return Item("COMBOBOX", nullptr, id, x, y, cx, cy, kDropList);
}
// A progress bar.
inline pellix::ui::DialogItem Bar(int id, int x, int y, int cx, int cy, DWORD extra = 0)
{
    return Item("msctls_progress32", nullptr, id, x, y, cx, cy, kChild | WS_BORDER | extra);
}
inline pellix::ui::DialogItem Slider(int id, int x, int y, int cx, int cy, DWORD extra = 0)
{
    return Item("msctls_trackbar32", nullptr, id, x, y, cx, cy, kChild | WS_TABSTOP | extra);
}

} // namespace pellix::core
