/*
 * Routes commands and notifications through message-map chains. OnCmdMsg splits nCode into a
 * message and a code, FindMessageEntry walks the object's map and then each base map for the first
 * matching entry, and CallEntry runs that entry's thunk, catching anything the handler throws.
 * CCmdUI::DoUpdate calls OnCmdMsg twice: once to run an update handler, then as a lookup only, to
 * decide whether to disable the item. Wait-cursor calls go to whatever handler is currently
 * installed.
 */
#include "platform/base/CmdTarget.h"

#include <atomic>
#include <cstdio>
#include <exception>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {
std::atomic<void (*)(int)> g_waitCursorHandler{nullptr};

void CallWaitCursor(int delta)
{
    // The handler is loaded once, so a concurrent reset to null cannot land between the test and
    // the call; with no handler installed the call does nothing.
    if (auto h = g_waitCursorHandler.load())
        h(delta);
}
} // namespace

namespace pellix {
void SetWaitCursorHandler(void (*handler)(int delta))
{
    g_waitCursorHandler.store(handler);
}

void LogHandlerException(const char* where, const char* what)
{
    std::fprintf(stderr, "pellix: exception escaped %s: %s\n", where ? where : "a handler", what ? what : "(unknown)");
}
} // namespace pellix

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds only the terminator and has no base, so every chain walk stops here.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID)
{
    // Derived maps are searched before base maps, so a class's own entry shadows its base's entry.
    // Example: an entry with nID 100 and nLastID 110 matches nID 105.
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::CallEntry(CCmdTarget* pTarget, const AFX_MSGMAP_ENTRY* pEntry, AFX_MSGCALL& call)
{
    // Preset to TRUE; a thunk only clears it when the handler declines. A handler that throws
    // before that point is therefore reported as handled.
    call.bHandled = TRUE;
    try {
        pEntry->pfn(pTarget, call);
    } catch (const std::exception& e) {
        pellix::LogHandlerException(pTarget->GetRuntimeClass()->m_lpszClassName, e.what());
    } catch (...) {
        pellix::LogHandlerException(pTarget->GetRuntimeClass()->m_lpszClassName, nullptr);
    }
    return call.bHandled;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = WM_COMMAND;
    UINT code = static_cast<UINT>(nCode);
    // Example: MAKELONG(5, WM_NOTIFY) is 0x004E0005, so nMsg becomes 0x4E and code becomes 5.
    // CN_UPDATE_COMMAND_UI has all bits set and is excluded, so it stays a WM_COMMAND code.
    if (code != CN_UPDATE_COMMAND_UI && (code >> 16) != 0) {
        nMsg = code >> 16;
        code &= 0xFFFFu;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), nMsg, code, nID);
    if (!e)
        return FALSE;
    // In lookup-only mode the handler does not run.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = e;
        return TRUE;
    }
    AFX_MSGCALL call{nMsg, 0, 0, nID, code, pExtra, 0, TRUE};
    return CallEntry(this, e, call);
}

void CCmdTarget::BeginWaitCursor() { CallWaitCursor(+1); }
void CCmdTarget::EndWaitCursor() { CallWaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { CallWaitCursor(0); }

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (!pTarget)
        return FALSE;
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // An update handler that called Enable counts as a decision even when it asked to continue
    // routing. Otherwise a second, lookup-only pass asks whether any command handler exists.
    if (!handled && bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info))
            Enable(FALSE);
    }
    return handled;
}
