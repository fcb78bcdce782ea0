/*
 * Keeps each menu as a shared tree of items whose handle is the tree's address, plus a locked
 * table mapping each handle to weak data and its wrapping CMenu. Menus are built from registered
 * templates or item by item. Items are found by position at one level or by command id anywhere
 * below. Showing copies the items into Qt menus, and before a sub-menu opens the window gets
 * WM_INITMENUPOPUP and the sub-menu is rebuilt from the tree, which may have changed.
 */
#include "platform/ui/Menu.h"
#include "platform/ui/Menu_p.h"

#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <mutex>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace pellix::ui {

// A non-null popup marks a sub-menu, whose tree may be shared with other menus; id matters only
// for plain items.
struct MenuItem {
    UINT flags = MF_STRING;
    UINT id = 0;
    CString text;
    std::shared_ptr<MenuData> popup;
};

struct MenuData {
    std::vector<MenuItem> items;
    // Wrappers handed out by GetSubMenu, owned here.
    std::unordered_map<MenuData*, std::unique_ptr<CMenu>> subWrappers;
};

namespace {
// Guards only the handle table; the item trees are changed without it.
std::mutex g_menuMutex;
// The weak reference keeps no menu alive, so Attach and MakeItem check it before use.
std::unordered_map<HMENU, std::pair<std::weak_ptr<MenuData>, CMenu*>> g_menus;

// Child templates are built only for MF_POPUP items.
std::shared_ptr<MenuData> Build(const std::vector<MenuItemTemplate>& items)
{
    auto d = std::make_shared<MenuData>();
    for (const auto& t : items) {
        MenuItem m{t.flags, t.id, t.text, nullptr};
        if (t.flags & MF_POPUP)
            m.popup = Build(t.items);
        d->items.push_back(std::move(m));
    }
    return d;
}

void Register(const std::shared_ptr<MenuData>& d, CMenu* owner)
{
    std::lock_guard lock(g_menuMutex);
    g_menus[reinterpret_cast<HMENU>(d.get())] = {d, owner};
}

// The item of a command id anywhere in the tree, or of a position at this level.
MenuItem* Locate(MenuData* d, UINT n, UINT flags, MenuData** owner = nullptr, size_t* index = nullptr)
{
    if (!d)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (n >= d->items.size())
            return nullptr;
        if (owner)
            *owner = d;
        if (index)
            *index = n;
        return &d->items[n];
    }
    // Search is depth-first in item order, and the first match wins; popups and separators never
    // match an id. In [File ▸ {Open 10}, Exit 20], id 10 finds Open with File's data as owner and
    // index 0.
    for (size_t i = 0; i < d->items.size(); ++i) {
        MenuItem& it = d->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == n) {
            if (owner)
                *owner = d;
            if (index)
                *index = i;
            return &it;
        }
        if (it.popup)
            if (MenuItem* found = Locate(it.popup.get(), n, flags, owner, index))
                return found;
    }
    return nullptr;
}

// A menu's items into a Qt menu or menu bar: popups become sub-menus, plain items actions that
// carry their command ids. `path` is the positions from the owner's root menu down to `d`.
template <class Target>
void Fill(Target* q, const MenuData& d, const PopupOwner& owner, const std::vector<int>& path);

void PopupShowing(QMenu* q, const PopupOwner& owner, const std::vector<int>& path)
{
    // The path is walked from the root on every call rather than kept as pointers, since the
    // handler may rebuild or drop menus along it.
    auto resolve = [&]() -> CMenu* {
        CMenu* m = owner.root ? owner.root() : nullptr;
        for (int i : path)
            m = m ? m->GetSubMenu(i) : nullptr;
        return m;
    };
    CMenu* popup = resolve();
    if (!popup)
        return;
    if (CWnd* wnd = FindWindowObject(owner.hwnd))
        DeliverMessage(wnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->m_hMenu),
                       MAKELPARAM(path.empty() ? 0 : path.back(), 0));
    // The handler may have changed the menu or dropped it.
    popup = resolve();
    if (!popup || !popup->Data())
        return;
    // Sub-menus from the previous fill are scheduled for deletion so that repeated showings do not
    // pile them up.
    for (QAction* a : q->actions())
        if (QMenu* sub = a->menu())
            sub->deleteLater();
    q->clear();
    Fill(q, *popup->Data(), owner, path);
}

template <class Target>
void Fill(Target* q, const MenuData& d, const PopupOwner& owner, const std::vector<int>& path)
{
    // Separators count too, so path positions match GetSubMenu's positions.
    int index = 0;
    for (const MenuItem& it : d.items) {
        std::vector<int> here = path;
        here.push_back(index++);
        if (it.flags & MF_SEPARATOR) {
            q->addSeparator();
        } else if (it.popup) {
            QMenu* sub = q->addMenu(ToQt(it.text));
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            Fill(sub, *it.popup, owner, here);
            // The owner and the path are copied into the lambda because the connection outlives
            // this call.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, owner, here] { PopupShowing(sub, owner, here); });
        } else {
            QAction* a = q->addAction(ToQt(it.text));
            a->setData(it.id);
            a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            // Only checked items are made checkable; an unchecked item shows no check mark.
            if (it.flags & MF_CHECKED) {
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
    }
}
} // namespace

void FillMenuBar(QMenuBar* bar, const MenuData& d, const PopupOwner& owner)
{
    Fill(bar, d, owner, {});
}

void RegisterMenuTemplate(HINSTANCE module, UINT id, std::vector<MenuItemTemplate> items)
{
    // LoadMenu looks the template up with a null module and builds a fresh tree on each load.
    pellix::AddTypedResource<std::vector<MenuItemTemplate>>(module, pellix::ResourceKind::Menu, id,
                                                             std::make_shared<const std::vector<MenuItemTemplate>>(std::move(items)));
}

} // namespace pellix::ui

using namespace pellix::ui;

CMenu::~CMenu()
{
    if (m_bOwner)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    std::lock_guard lock(g_menuMutex);
    auto it = g_menus.find(hMenu);
    return it == g_menus.end() ? nullptr : it->second.second;
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_data = std::make_shared<MenuData>();
    m_hMenu = reinterpret_cast<HMENU>(m_data.get());
    m_bOwner = true;
    Register(m_data, this);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    // Makes the same empty tree as CreateMenu; top-level and popup menus are not told apart.
    return CreateMenu();
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    if (m_hMenu)
        return FALSE;
    auto t = pellix::FindTypedResource<std::vector<MenuItemTemplate>>(nullptr, pellix::ResourceKind::Menu, nIDResource);
    if (!t)
        return FALSE;
    m_data = Build(*t);
    m_hMenu = reinterpret_cast<HMENU>(m_data.get());
    m_bOwner = true;
    Register(m_data, this);
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    {
        std::lock_guard lock(g_menuMutex);
        // Only this handle's entry goes; the data lives on while an attached menu, a popup item
        // elsewhere or a running TrackPopupMenu still shares it.
        g_menus.erase(m_hMenu);
    }
    m_data.reset();
    m_hMenu = nullptr;
    m_bOwner = false;
    return TRUE;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    std::shared_ptr<MenuData> d;
    {
        std::lock_guard lock(g_menuMutex);
        auto it = g_menus.find(hMenu);
        if (it == g_menus.end())
            return FALSE;
        // Fails when the handle is unknown or its data is gone; on success FromHandle returns this
        // object.
        d = it->second.first.lock();
        if (!d)
            return FALSE;
        it->second.second = this;
    }
    m_data = d;
    m_hMenu = hMenu;
    m_bOwner = true;
    return TRUE;
}

HMENU CMenu::Detach()
{
    // The handle is not unregistered; once nothing else holds the data, the weak entry expires and
    // a later Attach fails.
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    m_bOwner = false;
    m_data.reset();
    return h;
}

UINT CMenu::GetMenuItemCount() const
{
    return m_data ? static_cast<UINT>(m_data->items.size()) : static_cast<UINT>(-1);
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (!m_data || nPos < 0 || static_cast<size_t>(nPos) >= m_data->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& it = m_data->items[static_cast<size_t>(nPos)];
    // Popups and out-of-range positions give -1; separators give 0.
    if (it.popup)
        return static_cast<UINT>(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    MenuItem* it = Locate(m_data.get(), nIDItem, nFlags);
    rString = it ? it->text : CString();
    return rString.GetLength();
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    if (!m_data || nPos < 0 || static_cast<size_t>(nPos) >= m_data->items.size())
        return nullptr;
    auto& popup = m_data->items[static_cast<size_t>(nPos)].popup;
    if (!popup)
        return nullptr;
    // One wrapper per child, made on the first request and cached in the parent's data, so
    // repeated calls return the same pointer.
    auto& w = m_data->subWrappers[popup.get()];
    if (!w) {
        w = std::make_unique<CMenu>();
        w->m_data = popup;
        w->m_hMenu = reinterpret_cast<HMENU>(popup.get());
        Register(popup, w.get());
    }
    return w.get();
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    MenuItem* it = Locate(m_data.get(), nID, nFlags);
    if (!it)
        return static_cast<UINT>(-1);
    UINT s = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (it->popup)
        s |= static_cast<UINT>(it->popup->items.size()) << 8;
    return s;
}

namespace {
MenuItem MakeItem(UINT nFlags, UINT_PTR nID, LPCSTR text)
{
    MenuItem m;
    // MF_BYPOSITION only steers the lookup, so it is never stored as item state.
    m.flags = nFlags & ~MF_BYPOSITION;
    if (nFlags & MF_POPUP) {
        // The id is the popup's handle.
        std::lock_guard lock(g_menuMutex);
        auto it = g_menus.find(reinterpret_cast<HMENU>(nID));
        if (it != g_menus.end())
            m.popup = it->second.first.lock();
        if (!m.popup)
            m.popup = std::make_shared<MenuData>();
    } else {
        m.id = static_cast<UINT>(nID);
    }
    if (!(nFlags & MF_SEPARATOR) && text)
        m.text = text;
    return m;
}
} // namespace

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem)
{
    if (!m_data)
        return FALSE;
    m_data->items.push_back(MakeItem(nFlags, nIDNewItem, lpszNewItem));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem)
{
    if (!m_data)
        return FALSE;
    MenuData* owner = m_data.get();
    size_t index = m_data->items.size();
    if (nFlags & MF_BYPOSITION) {
        // A position past the end is clamped: position 99 in a three-item menu inserts at index 3.
        index = std::min<size_t>(nPosition, m_data->items.size());
    } else if (!Locate(m_data.get(), nPosition, 0, &owner, &index)) {
        owner = m_data.get();
        index = m_data->items.size();
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(nFlags, nIDNewItem, lpszNewItem));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem)
{
    MenuItem* it = Locate(m_data.get(), nPosition, nFlags);
    if (!it)
        return FALSE;
    *it = MakeItem(nFlags, nIDNewItem, lpszNewItem);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(m_data.get(), nPosition, nFlags, &owner, &index))
        return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    // nEnable is both the lookup flag and the new state; MF_GRAYED and MF_DISABLED are replaced
    // and the old bits returned, or -1 when no item is found.
    MenuItem* it = Locate(m_data.get(), nIDEnableItem, nEnable);
    if (!it)
        return static_cast<UINT>(-1);
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    MenuItem* it = Locate(m_data.get(), nIDCheckItem, nCheck);
    if (!it)
        return static_cast<UINT>(-1);
    UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return old;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    if (!m_data)
        return FALSE;
    QMenu menu(pWnd ? pWnd->GetWidget() : nullptr);
    // Shown from a copy of the items: a handler may destroy this menu while it is open.
    auto keep = std::make_shared<CMenu>();
    keep->m_data = m_data;
    keep->m_hMenu = m_hMenu;
    PopupOwner owner{pWnd ? pWnd->m_hWnd : nullptr, [weak = std::weak_ptr<CMenu>(keep)] { return weak.lock().get(); }};
    Fill(&menu, *m_data, owner, {});
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, owner] { PopupShowing(&menu, owner, {}); });
    QAction* chosen = nullptr;
    {
        pellix::ModalScope modal; // its loop delivers posted messages as a dialog's does
        // While the session ends the menu is not shown, so nothing is chosen.
        if (!pellix::ui::SessionEnding())
            chosen = menu.exec(QPoint(x, y));
    }
    UINT id = chosen ? chosen->data().toUInt() : 0;
    // With TPM_RETURNCMD the chosen id, or 0, is returned and nothing is posted; otherwise a
    // choice is posted as WM_COMMAND and TRUE is returned even when nothing was chosen.
    if (nFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(id);
    if (id && pWnd)
        pWnd->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}
