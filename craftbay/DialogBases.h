#pragma once
// The control classes the editor's dialogs build on.
#include "core/classes/controls/AbstractExtendedClass.h"
#include "core/classes/controls/DialogEx.h"
#include "core/classes/controls/SymbolEdit.h"
#include "platform/ui/ui.h"

namespace craftbay {
// Creates `control` in place of the template's control `id` (its rectangle and style): list and
// tree controls keep their state in the object that made their window, so they are made by the
// dialog's own member rather than taken over from the template.
template <class Control>
BOOL CreateInPlace(CWnd* dialog, int id, Control& control)
{
    CWnd* placeholder = dialog->GetDlgItem(id);
    if (!placeholder)
        return FALSE;
    CRect rect;
    placeholder->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    const DWORD style = placeholder->GetStyle();
    placeholder->DestroyWindow();
    return control.Create(style, rect, dialog, static_cast<UINT>(id));
}
} // namespace craftbay
