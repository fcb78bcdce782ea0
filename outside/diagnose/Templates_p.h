#pragma once
// Building blocks of this library's dialog templates.
#include "core/DialogLayout.h"
#include "platform/ui/Dialog.h"

HINSTANCE DiagnoseModuleHandle();

namespace diagnose {

using pellix::core::Button;
using pellix::core::Edit;
using pellix::core::kChild;
using pellix::core::Label;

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
