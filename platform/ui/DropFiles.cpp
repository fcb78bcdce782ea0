/*
 * Keeps each drop as a heap object whose address is its HDROP, registered in a set under a mutex.
 * MakeDrop creates and registers one, the query functions read only handles still registered, and
 * DragFinish unregisters and deletes it, so a second finish or a later query finds nothing.
 */
#include "platform/ui/DropFiles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace {

struct Drop {
    std::vector<CString> paths;
    POINT point{0, 0};
};

// Live drops: a handle that is not in here is never read (finished, or never made).
std::mutex g_lock;
std::set<Drop*> g_drops;

// Checks membership without locking; every caller already holds g_lock.
Drop* Alive(HDROP hDrop)
{
    Drop* drop = reinterpret_cast<Drop*>(hDrop);
    return g_drops.count(drop) ? drop : nullptr;
}

} // namespace

namespace pellix::ui {

HDROP MakeDrop(const std::vector<CString>& paths, POINT point)
{
    auto drop = std::make_unique<Drop>();
    drop->paths = paths;
    drop->point = point;
    std::lock_guard<std::mutex> lock(g_lock);
    g_drops.insert(drop.get());
    // Ownership leaves the unique_ptr here; DragFinish takes it back.
    return reinterpret_cast<HDROP>(drop.release());
}

bool IsDropAlive(HDROP hDrop)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return Alive(hDrop) != nullptr;
}

} // namespace pellix::ui

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const Drop* drop = Alive(hDrop);
    if (!drop)
        return 0;
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->paths.size());
    if (iFile >= drop->paths.size())
        return 0;
    const CString& path = drop->paths[iFile];
    const UINT length = static_cast<UINT>(path.GetLength());
    if (!lpszFile)
        return length;
    if (cch == 0)
        return 0;
    // Leaves room for the terminator: a 10-character path with cch 5 copies 4 characters, writes
    // the zero at index 4 and returns 4.
    const UINT copied = std::min(length, cch - 1);
    std::memcpy(lpszFile, path.GetString(), copied);
    lpszFile[copied] = '\0';
    return copied;
}

BOOL DragQueryPoint(HDROP hDrop, POINT* lppt)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const Drop* drop = Alive(hDrop);
    if (!drop || !lppt)
        return FALSE;
    *lppt = drop->point;
    return TRUE;
}

void DragFinish(HDROP hDrop)
{
    std::unique_ptr<Drop> drop;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // The object is deleted when drop leaves scope, after the lock is released; an unknown
        // handle gives null and nothing is freed.
        drop.reset(Alive(hDrop));
        if (drop)
            g_drops.erase(drop.get());
    }
}
