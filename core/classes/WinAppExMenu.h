#pragma once
// The walk that translates a menu tree, written against the platform menu calls
// (GetMenuItemCount, GetMenuString, GetMenuItemID, GetSubMenu, ModifyMenu by position) so that
// it serves the platform's CMenu and any menu of the same shape.
#include "platform/base/String.h"

#ifndef MF_BYPOSITION
#define MF_BYPOSITION 0x00000400u
#endif
#ifndef MF_STRING
#define MF_STRING 0x00000000u
#endif
#ifndef MF_POPUP
#define MF_POPUP 0x00000010u
#endif

namespace pellix::core {

// Depth first: every item's text goes through translate (TRUE: the text may be replaced); a
// translated item keeps its command id, and a popup item keeps its submenu.
template <class Menu, class TranslateFn>
BOOL TranslateMenuTree(Menu* menu, TranslateFn&& translate)
{
    if (!menu)
        return FALSE;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
        Menu* sub = menu->GetSubMenu(pos);
        if (!text.IsEmpty() && translate(text)) {
            if (sub)
                menu->ModifyMenu(static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING | MF_POPUP,
                                 reinterpret_cast<UINT_PTR>(sub->m_hMenu), text.GetString());
            else
                menu->ModifyMenu(static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING,
                                 static_cast<UINT_PTR>(menu->GetMenuItemID(pos)), text.GetString());
            // Modifying may hand out a new wrapper for the same submenu.
            sub = menu->GetSubMenu(pos);
        }
        if (sub)
            TranslateMenuTree(sub, translate);
    }
    return TRUE;
}

} // namespace pellix::core
