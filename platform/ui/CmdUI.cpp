/*
 * Runs command-update passes over a menu popup and a status bar. Each pass reuses one CCmdUI
 * subclass object, sets its m_nID and m_nIndex for each item and calls DoUpdate. The Enable,
 * SetCheck and SetText calls that the handlers make are carried by the subclass to the menu item
 * or pane at m_nIndex. Items without a command id are skipped.
 */
#include "platform/ui/CmdUI.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PlatformStrings.h"

namespace pellix::ui {
namespace {

// An item of a popup by position: the handlers' answers change the menu's items, which the
// popup shows as it opens.
class MenuItemCmdUI final : public CCmdUI {
public:
    explicit MenuItemCmdUI(CMenu* menu) : m_menu(menu) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        // The item is greyed, not only disabled, so it also looks unavailable.
        m_menu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        m_menu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetText(LPCSTR lpszText) override
    {
        CCmdUI::SetText(lpszText);
        // ModifyMenu replaces the item's flags, so the grey, disabled and check bits are read
        // first and passed again; without them a new text would re-enable and uncheck the item.
        const UINT state = m_menu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        m_menu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
    }

private:
    CMenu* m_menu;
};

class StatusPaneCmdUI final : public CCmdUI {
public:
    explicit StatusPaneCmdUI(CStatusBar* bar) : m_bar(bar) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        // A disabled pane is emptied; an enabled one shows the platform string of its id.
        m_bar->SetPaneText(static_cast<int>(m_nIndex), bOn ? PlatformString(m_nID).GetString() : "");
    }
    void SetText(LPCSTR lpszText) override
    {
        CCmdUI::SetText(lpszText);
        m_bar->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }

private:
    CStatusBar* m_bar;
};

} // namespace

void UpdateMenuItems(CMenu* popup, CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (!popup || !pTarget)
        return;
    MenuItemCmdUI ui(popup);
    const UINT count = popup->GetMenuItemCount();
    // The count is checked again each round, so the loop stays in range if a handler removes items
    // from the popup while it runs.
    for (UINT i = 0; i < count && i < popup->GetMenuItemCount(); ++i) {
        const UINT id = popup->GetMenuItemID(static_cast<int>(i));
        if (id == 0 || id == static_cast<UINT>(-1))
            continue; // separator or popup
        ui.m_nID = id;
        ui.m_nIndex = i;
        ui.DoUpdate(pTarget, bDisableIfNoHandler);
    }
}

void UpdateStatusBarPanes(CStatusBar* bar, CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (!bar || !pTarget)
        return;
    StatusPaneCmdUI ui(bar);
    // GetParts with no array returns only the number of panes.
    const int panes = bar->GetParts(0, nullptr);
    for (int i = 0; i < panes; ++i) {
        const UINT id = bar->GetItemID(i);
        if (id == ID_SEPARATOR)
            continue; // the program's own text
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(pTarget, bDisableIfNoHandler);
    }
}

} // namespace pellix::ui
