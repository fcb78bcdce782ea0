/*
 * Keeps accelerator tables. RegisterAcceleratorTable files a table as a module's typed resource.
 * LoadAccelerators copies the table found for an integer id into a process-wide map, keyed by a
 * handle made from the copy's address. TranslateAccelerator looks a handle up and sends WM_COMMAND
 * for the first entry that a key message matches. DestroyAcceleratorTable drops the map's
 * reference, while a lookup already under way keeps its shared copy until it returns. Every access
 * to the map is made under g_mutex.
 */
#include "platform/ui/Accelerators.h"

#include "platform/base/Resources.h"
#include "platform/ui/Wnd.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace pellix::ui {
namespace {

using Table = std::vector<ACCEL>;

// Guards g_loaded; Find, LoadAccelerators and DestroyAcceleratorTable each hold it for the whole
// map access.
std::mutex g_mutex;
// Loaded tables by handle; each keeps its copy alive until destroyed.
std::unordered_map<HACCEL, std::shared_ptr<const Table>> g_loaded;

// Returns a shared reference, so the table stays valid through TranslateAccelerator's loop even if
// the handle is destroyed meanwhile; null for an unknown or destroyed handle.
std::shared_ptr<const Table> Find(HACCEL h)
{
    std::lock_guard lock(g_mutex);
    auto it = g_loaded.find(h);
    return it == g_loaded.end() ? nullptr : it->second;
}

// Character entries (no FVIRTKEY) match only a WM_CHAR with the same code and ignore modifiers;
// virtual-key entries need a key-down of that key with exactly the entry's Shift, Ctrl and Alt.
// Example: {FVIRTKEY|FCONTROL, 'S'} matches Ctrl+S but not Ctrl+Shift+S.
bool Matches(const ACCEL& a, const MSG& m)
{
    const bool keyDown = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    if (!(a.fVirt & FVIRTKEY))
        return m.message == WM_CHAR && m.wParam == a.key;
    if (!keyDown || m.wParam != a.key)
        return false;
    // A negative GetKeyState value (high bit set) means the key is down.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // A WM_SYSKEYDOWN counts as Alt held without asking the key state.
    const bool alt = m.message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
    return shift == ((a.fVirt & FSHIFT) != 0) && control == ((a.fVirt & FCONTROL) != 0) && alt == ((a.fVirt & FALT) != 0);
}

} // namespace

void RegisterAcceleratorTable(HINSTANCE module, UINT id, std::vector<ACCEL> entries)
{
    // The vector is moved into one shared const table held by the resource registry; each
    // LoadAccelerators copies from it.
    pellix::AddTypedResource<Table>(module, pellix::ResourceKind::Accelerator, id,
                                    std::make_shared<const Table>(std::move(entries)));
}

} // namespace pellix::ui

using namespace pellix::ui;

HACCEL LoadAccelerators(HINSTANCE, LPCSTR lpTableName)
{
    // Only integer ids are looked up; a named table gives null.
    if (!IS_INTRESOURCE(lpTableName))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpTableName));
    // The module argument is not used: a null module makes the search run through the chain.
    auto table = pellix::FindTypedResource<Table>(nullptr, pellix::ResourceKind::Accelerator, id);
    if (!table)
        return nullptr;
    // A handle per load, so that destroying one load leaves the others working.
    auto copy = std::make_shared<const Table>(*table);
    // The handle is the copy's address, so the handles of live loads differ; the const_cast only
    // forms the value, and nothing writes through it.
    auto h = reinterpret_cast<HACCEL>(const_cast<Table*>(copy.get()));
    std::lock_guard lock(g_mutex);
    g_loaded[h] = std::move(copy);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    std::lock_guard lock(g_mutex);
    return g_loaded.erase(hAccel) ? TRUE : FALSE;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, MSG* lpMsg)
{
    if (!hWnd || !lpMsg)
        return FALSE;
    auto table = Find(hAccTable);
    if (!table)
        return FALSE;
    // Entries are tried in table order and the first match wins, so an earlier entry hides a later
    // one for the same key.
    for (const ACCEL& a : *table) {
        if (Matches(a, *lpMsg)) {
            ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return TRUE;
        }
    }
    return FALSE;
}
