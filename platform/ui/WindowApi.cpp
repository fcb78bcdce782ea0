// Window functions on handles: messages, state, lookup and enumeration.
#include "platform/base/Codepage.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/Timers_p.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QApplication>
#include <QCursor>

#include <memory>
#include <vector>

using namespace pellix::ui;

// Fails only when the handle has no port; otherwise posts with no owned payload, carrying lParam
// as the raw pointer value.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto port = FindPort(hWnd);
    if (!port)
        return FALSE;
    return pellix::ui::PostMessageOwnedImpl(hWnd, message, wParam, nullptr, reinterpret_cast<void*>(lParam));
}

// A null or unknown handle gives 0.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return 0;
    // On the UI thread the message is delivered at once; from any other thread the call blocks
    // until the UI thread has run it, looking the window up again there because it may have been
    // destroyed in between.
    if (IsUiThread()) {
        CWnd* w = FindWindowObject(hWnd);
        return w ? DeliverMessage(w, message, wParam, lParam) : 0;
    }
    LRESULT r = 0;
    RunOnUiThreadBlocking([&] {
        if (CWnd* w = FindWindowObject(hWnd))
            r = DeliverMessage(w, message, wParam, lParam);
    });
    return r;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    auto port = FindPort(hWnd);
    if (!port)
        return FALSE;
    // Declared before the lock so that a removed message's payload is destroyed only after the
    // mutex is released.
    std::unique_ptr<Payload> dropped;
    std::lock_guard lock(port->mutex);
    for (auto it = port->queue.begin(); it != port->queue.end(); ++it) {
        // Filter 0, 0 takes every message; otherwise only those inside the inclusive range, e.g.
        // min 0x400 and max 0x400 match just 0x400. The first match in queue order wins.
        bool all = wMsgFilterMin == 0 && wMsgFilterMax == 0;
        if (!all && (it->message < wMsgFilterMin || it->message > wMsgFilterMax))
            continue;
        // The point is always reported as 0, 0; without PM_REMOVE the message stays queued for the
        // next peek.
        if (lpMsg)
            *lpMsg = MSG{hWnd, it->message, it->wParam, it->lParam, it->time, {0, 0}};
        if (wRemoveMsg & PM_REMOVE) {
            dropped = std::move(it->payload);
            port->queue.erase(it);
        }
        return TRUE;
    }
    return FALSE;
}

BOOL IsWindow(HWND hWnd)
{
    return hWnd && FindPort(hWnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->IsWindowVisible() : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->IsWindowEnabled() : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->EnableWindow(bEnable) : FALSE;
}

HWND GetParent(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    CWnd* p = w ? w->GetParent() : nullptr;
    return p ? p->m_hWnd : nullptr;
}

HWND GetFocus()
{
    CWnd* w = CWnd::GetFocus();
    return w ? w->m_hWnd : nullptr;
}

HWND SetFocus(HWND hWnd)
{
    // The previous focus is returned even when hWnd names no window and nothing changes.
    HWND old = GetFocus();
    if (CWnd* w = CWnd::FromHandle(hWnd))
        w->SetFocus();
    return old;
}

HWND GetActiveWindow()
{
    CWnd* w = CWnd::GetActiveWindow();
    return w ? w->m_hWnd : nullptr;
}

HWND GetForegroundWindow()
{
    // There is no separate foreground notion: the active window stands in.
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->SetForegroundWindow() : FALSE;
}

BOOL DestroyWindow(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->DestroyWindow() : FALSE;
}

// Only top-level widgets are searched, in AllWindows order; the class is compared upper-cased, as
// CreateEx stores it, and the title exactly against the cached text. A null argument matches
// anything.
HWND FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName)
{
    for (CWnd* w : AllWindows()) {
        if (!w->m_hWnd || !w->GetWidget() || !w->GetWidget()->isWindow())
            continue;
        if (lpszClassName && w->Private()->className != QString::fromLatin1(lpszClassName).toUpper())
            continue;
        if (lpszWindowName && std::strcmp(w->CachedText().GetString(), lpszWindowName) != 0)
            continue;
        return w->m_hWnd;
    }
    return nullptr;
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->DefWindowProc(Msg, wParam, lParam) : 0;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return FALSE;
    // Always returns TRUE once a callback was given, also when the callback stops early.
    std::vector<HWND> tops;
    for (CWnd* w : AllWindows())
        if (w->m_hWnd && w->GetWidget() && w->GetWidget()->isWindow())
            tops.push_back(w->m_hWnd);
    // Handles, not objects: a callback may destroy windows.
    for (HWND h : tops)
        if (IsWindow(h) && !lpEnumFunc(h, lParam))
            break;
    return TRUE;
}

HWND WindowFromPoint(POINT Point)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // Walks outward from the widget under the point; an ancestor chain with no owning window gives
    // null.
    for (QWidget* w = QApplication::widgetAt(Point.x, Point.y); w; w = w->parentWidget()) {
        CWnd* wnd = CWnd::FromWidget(w);
        if (!wnd)
            return nullptr;
        if (wnd->GetWidget()->isVisible() && wnd->GetWidget()->isEnabled())
            return wnd->m_hWnd;
        // Jumping to the window's own widget makes the loop's next step its parent, so a hidden or
        // disabled window passes the point to the window containing it.
        w = wnd->GetWidget(); // continue above this window's widget
    }
    return nullptr;
}

// Point is in the parent's client coordinates: outside the client area gives null, else the first
// child in GW_CHILD order whose rectangle contains it, hidden children included, else the parent
// itself.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    CWnd* parent = CWnd::FromHandle(hWndParent);
    if (!parent)
        return nullptr;
    CRect client;
    parent->GetClientRect(&client);
    if (!client.PtInRect(Point))
        return nullptr;
    for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        c->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        if (r.PtInRect(Point))
            return c->m_hWnd;
    }
    return hWndParent;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return FALSE;
    w->ClientToScreen(lpPoint);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return FALSE;
    w->ScreenToClient(lpPoint);
    return TRUE;
}
