#pragma once
// Menus: a tree of items kept here (what the program reads and changes), shown through Qt when
// a popup is tracked. Menu resources are registered per library by id, like dialog templates.
// Every popup, of a window's bar or tracked, is filled again from the items as it opens, after
// its owner had WM_INITMENUPOPUP; a window's bar itself is rebuilt by DrawMenuBar.
#include "platform/base/String.h"
#include "platform/ui/UiTypes.h"

#include <memory>
#include <vector>

#define MF_STRING 0x0000u
#define MF_ENABLED 0x0000u
#define MF_UNCHECKED 0x0000u
#define MF_BYCOMMAND 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u
#define MF_BYPOSITION 0x0400u
#define TPM_LEFTALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_RETURNCMD 0x0100u

// Sent to a menu's owner just before a popup of it opens (see CFrameWnd::OnInitMenuPopup).
#define WM_INITMENUPOPUP 0x0117
#define ON_WM_INITMENUPOPUP() \
    {WM_INITMENUPOPUP, 0, 0, 0, \
     PELLIX_THUNK(p->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), LOWORD(c.lParam), \
                                     static_cast<BOOL>(HIWORD(c.lParam))))},

class CWnd;

namespace pellix::ui {
struct MenuData;

struct MenuItemTemplate {
    MenuItemTemplate() = default;
    MenuItemTemplate(UINT flags_, UINT id_, CString text_, std::vector<MenuItemTemplate> items_ = {})
        : flags(flags_), id(id_), text(std::move(text_)), items(std::move(items_))
    {
    }
    UINT flags = MF_STRING; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    UINT id = 0;
    CString text; // Windows-1252; '&' marks the access key
    std::vector<MenuItemTemplate> items; // of a popup
};

void RegisterMenuTemplate(HINSTANCE module, UINT id, std::vector<MenuItemTemplate> items);
} // namespace pellix::ui

class CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU hMenu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // A copy of the menu resource (the chain is searched, application first).
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    UINT GetMenuItemCount() const;
    // The command id at a position; 0xFFFFFFFF for a popup, 0 for a separator.
    UINT GetMenuItemID(int nPos) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return DeleteMenu(nPosition, nFlags); }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);

    // Shows the menu at screen position (x, y); the chosen command goes to pWnd as WM_COMMAND,
    // or is returned with TPM_RETURNCMD (0 when nothing was chosen).
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    std::shared_ptr<pellix::ui::MenuData> Data() const { return m_data; }

private:
    std::shared_ptr<pellix::ui::MenuData> m_data;
    bool m_bOwner = false;
};

// Rebuilds the window's menu bar from its menu's items as they are now.
BOOL DrawMenuBar(HWND hWnd);
