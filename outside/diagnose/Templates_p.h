#pragma once
// Building blocks of this library's dialog templates.
#include "core/DialogLayout.h"
#include "platform/ui/Dialog.h"

HINSTANCE DiagnoseModuleHandle();

namespace diagnose {

inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

inline pellix::ui::DialogItem Button(const char* utf8, int id, int x, int y, int cx = 50, int cy = 14, DWORD extra = 0)
{
    return {"BUTTON", pellix::ui::Text(utf8), id, x, y, cx, cy, kChild | WS_TABSTOP | extra};
}
inline pellix::ui::DialogItem Label(const char* utf8, int x, int y, int cx, int cy = 10, int id = -1)
{
    return {"STATIC", pellix::ui::Text(utf8), id, x, y, cx, cy, kChild};
}
inline pellix::ui::DialogItem Edit(int id, int x, int y, int cx, int cy = 14, DWORD extra = 0)
{
    return {"EDIT", {}, id, x, y, cx, cy, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | extra};
}
// An empty modal dialog of cx x cy dialog units with its caption.
inline pellix::ui::DialogTemplate Template(const char* caption, int cx, int cy)
{
    return pellix::core::MakeDialogTemplate(pellix::core::kModalDialogStyle, cx, cy, caption, {});
}
// OK and Cancel in the lower right corner of a template cx wide, at y.
inline void AddOkCancel(pellix::ui::DialogTemplate& t, int y)
{
    t.items.push_back(Button("OK", IDOK, t.cx - 111, y, 50, 14, BS_DEFPUSHBUTTON));
    t.items.push_back(Button("Abbrechen", IDCANCEL, t.cx - 57, y));
}

} // namespace diagnose
