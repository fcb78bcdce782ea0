#pragma once
// The walk that translates a menu tree, written against the platform menu calls
// (GetMenuItemCount, GetMenuString, GetMenuItemID, GetSubMenu, ModifyMenu by position) so that
// it serves the platform's CMenu and any menu of the same shape.
#include "platform/base/String.h"

namespace pellix::core {

// The platform's menu flags the walk uses.
inline constexpr UINT kMenuByPosition = 0x0400u;
inline constexpr UINT kMenuString = 0x0000u;
inline constexpr UINT kMenuPopup = 0x0010u;
// The item states a translated item keeps: grayed, disabled, checked.
inline constexpr UINT kMenuKeptStates = 0x0001u | 0x0002u | 0x0008u;

// Depth first: every item's text goes through translate (TRUE: the text may be replaced); a
// translated item keeps its command id and its grayed or checked state, and a popup item keeps
// its submenu.
template <class Menu, class TranslateFn>
BOOL TranslateMenuTree(Menu* menu, TranslateFn&& translate)
{
    if (!menu)
        return FALSE;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(pos), text, kMenuByPosition);
        Menu* sub = menu->GetSubMenu(pos);
        if (!text.IsEmpty() && translate(text)) {
            const UINT state = menu->GetMenuState(static_cast<UINT>(pos), kMenuByPosition) & kMenuKeptStates;
            if (sub)
                menu->ModifyMenu(static_cast<UINT>(pos), kMenuByPosition | kMenuString | kMenuPopup | state,
                                 reinterpret_cast<UINT_PTR>(sub->m_hMenu), text.GetString());
            else
                menu->ModifyMenu(static_cast<UINT>(pos), kMenuByPosition | kMenuString | state,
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
