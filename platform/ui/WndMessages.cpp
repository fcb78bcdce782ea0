// CWnd: sending, posting and dispatching messages, timers, and the default handlers.
#include "platform/base/Codepage.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/Timers_p.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <exception>
#include <memory>
#include <vector>

using namespace pellix::ui;

// --- Messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        HWND h = c->m_hWnd;
        // The next sibling is taken before delivery because the handler may destroy c.
        CWnd* next = c->GetWindow(GW_HWNDNEXT);
        DeliverMessage(c, message, wParam, lParam);
        // The walk goes into c's children only while c is still the object behind its handle.
        if (bDeep && FindWindowObject(h) == c)
            c->SendMessageToDescendants(message, wParam, lParam, TRUE);
        // Once c no longer stands behind its handle it must not be touched, so the loop moves on
        // through the sibling saved before delivery and stops if there was none.
        if (FindWindowObject(h) != c) {
            c = next;
            if (!c)
                break;
        }
    }
}

namespace {
// One entry per WindowProc call in progress on this thread, innermost last. Default() uses it to
// find the message a window is handling, even during nested sends.
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local std::vector<std::pair<const CWnd*, CurrentMessage>> t_current;
} // namespace

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    t_current.push_back({this, {message, wParam, lParam}});
    // The entry is popped on every way out, including an exception thrown from a handler.
    struct Pop {
        ~Pop() { t_current.pop_back(); }
    } pop;
    LRESULT r = 0;
    // Taken before dispatch. If a handler deletes this object, the token expires and
    // DefWindowProc, which uses d, is skipped.
    auto alive = d->Alive();
    if (!OnWndMsg(message, wParam, lParam, &r) && !alive.expired())
        r = DefWindowProc(message, wParam, lParam);
    return r;
}

LRESULT CWnd::Default()
{
    // Searching from the newest entry finds the innermost message this window is handling. Outside
    // WindowProc nothing matches and 0 is returned.
    for (auto it = t_current.rbegin(); it != t_current.rend(); ++it)
        if (it->first == this)
            return DefWindowProc(it->second.message, it->second.wParam, it->second.lParam);
    return 0;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // pResult is optional, so results go to a local when it is null.
    LRESULT dummy = 0;
    if (!pResult)
        pResult = &dummy;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    // The WM_CTLCOLOR* messages are folded into one WM_CTLCOLOR call. The control type is the
    // offset from WM_CTLCOLORMSGBOX, so WM_CTLCOLORDLG gives 4 (CTLCOLOR_DLG). The struct lives on
    // the stack only for this call.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        AFX_CTLCOLOR cc{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        return OnWndMsg(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&cc), pResult);
    }
    if (message == WM_CTLCOLOR) {
        auto* cc = reinterpret_cast<AFX_CTLCOLOR*>(lParam);
        CWnd* child = FromHandle(cc->hWnd);
        // The parent's own WM_CTLCOLOR entry runs first, and its result is the brush unless the
        // control overrides it.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0);
        LRESULT brush = 0;
        if (e) {
            AFX_MSGCALL call{message, wParam, lParam, 0, 0, nullptr, 0, TRUE};
            CallEntry(this, e, call);
            brush = call.lResult;
        }
        // The control's own colouring (reflected) wins when it gives a brush; a dialog's own
        // background (CTLCOLOR_DLG) is reflected to the dialog itself.
        if (child) {
            LRESULT r = 0;
            // Only a non-zero brush from the control's reflected handler replaces the parent's
            // answer.
            if (child->OnChildNotify(WM_CTLCOLOR, wParam, lParam, &r) && r)
                brush = r;
        }
        *pResult = brush;
        // Handled when the parent has an entry or any brush came back, so a map without an entry
        // and a zero brush falls through to the default.
        return e != nullptr || brush != 0;
    }
    // Every other message is handled exactly when the map has an entry, and the entry's result is
    // used whatever it is.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    AFX_MSGCALL call{message, wParam, lParam, 0, 0, nullptr, 0, TRUE};
    CallEntry(this, e, call);
    *pResult = call.lResult;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default only applies when this window is translating a Qt event for the same message.
    // Qt's own handling then runs at most once, and its result is kept in baseResult, not
    // returned.
    if (WndPrivate::QtCall* call = d->current; call && !call->baseRan && call->message == message) {
        // The message was translated from a Qt event: its default is Qt's handling.
        call->baseRan = true;
        call->baseResult = (*call->base)(call->event);
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_ERASEBKGND: {
        // Fills the client rectangle with the widget's background-role colour and returns 1
        // (erased). It returns 0 when the DC or widget is missing.
        CDC* pDC = DCFromHandle(reinterpret_cast<HDC>(wParam));
        if (!pDC || !d->widget)
            return 0;
        CRect rc;
        GetClientRect(&rc);
        QColor c = d->widget->palette().color(d->widget->backgroundRole());
        pDC->FillSolidRect(&rc, RGB(c.red(), c.green(), c.blue()));
        return 1;
    }
    // A child passes the cursor question to its parent; a top-level window answers FALSE.
    case WM_SETCURSOR:
        // The parent may decide for its children.
        if (CWnd* p = GetParent(); p && !(GetWidget() && GetWidget()->isWindow()))
            return p->SendMessage(message, wParam, lParam);
        return FALSE;
    case WM_HELP:
    case WM_MOUSEWHEEL:
        // Unhandled help and wheel requests travel up to the parent.
        if (CWnd* p = GetParent())
            return p->SendMessage(message, wParam, lParam);
        return 0;
    case WM_SETTEXT:
        SetWindowText(reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        // wParam is the caller's buffer size.
        return GetWindowText(reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength();
    case WM_SETREDRAW:
        SetRedraw(static_cast<BOOL>(wParam));
        return 0;
    case WM_DRAWITEM: {
        // Owner-drawn controls draw themselves unless the parent handled it.
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        LRESULT r = 0;
        // The item's own control gets the reflected message, never the window itself; with no
        // matching child the result is 0.
        if (CWnd* child = dis ? FromHandle(dis->hwndItem) : nullptr; child && child != this)
            child->OnChildNotify(message, wParam, lParam, &r);
        return r;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        LRESULT r = 0;
        // For scroll messages, lParam is the scroll bar's handle; a null or unknown handle leaves
        // the result at 0.
        if (CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this)
            child->OnChildNotify(message, wParam, lParam, &r);
        return r;
    }
    default:
        return 0;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // WM_COMMAND packs the id in the low word and the notification code in the high word; lParam
    // is the sending control, or null.
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    if (hCtl) {
        // Reflection comes first: if the control handles its own notification, the parent's map is
        // not consulted.
        if (CWnd* ctl = FromHandle(hCtl); ctl && ctl != this && ctl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    } else {
        // Without a control, the command came from a menu or accelerator, so CN_COMMAND routes it
        // as a plain command.
        nCode = CN_COMMAND; // menus and accelerators
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (CWnd* ctl = FromHandle(hdr->hwndFrom); ctl && ctl != this && ctl->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    AFX_NOTIFY n{pResult, hdr};
    // The id is the sender's control id (0 for senders without a window, such as tooltips).
    CWnd* from = FromHandle(hdr->hwndFrom);
    // An idFrom above 0xFFFF, which can't be a control id, becomes 0. A windowless sender with
    // idFrom 1005 keeps 1005.
    UINT nID = from ? static_cast<UINT>(from->GetDlgCtrlID()) : (hdr->idFrom <= 0xFFFF ? static_cast<UINT>(hdr->idFrom) : 0);
    // The notification code's low 16 bits go in the low word and WM_NOTIFY in the high word, which
    // keeps notify routes apart from command codes.
    return OnCmdMsg(nID, MAKELONG(hdr->code & 0xFFFF, WM_NOTIFY), &n, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    if (!pResult)
        pResult = &dummy;
    const AFX_MSGMAP_ENTRY* e = nullptr;
    // The call carries this control's own id, as a reflected handler runs on the control rather
    // than its parent.
    AFX_MSGCALL call{message, wParam, lParam, static_cast<UINT>(m_nID), 0, pResult, 0, TRUE};
    switch (message) {
    case WM_COMMAND:
        call.nCode = HIWORD(wParam);
        // Reflected entries are keyed by the message plus PELLIX_REFLECT_BASE and the notification
        // code.
        e = FindMessageEntry(GetMessageMap(), WM_COMMAND + PELLIX_REFLECT_BASE, call.nCode, 0);
        break;
    case WM_NOTIFY:
        call.nCode = reinterpret_cast<NMHDR*>(lParam)->code & 0xFFFF;
        e = FindMessageEntry(GetMessageMap(), WM_NOTIFY + PELLIX_REFLECT_BASE, call.nCode, 0);
        break;
    case WM_CTLCOLOR:
        e = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR + PELLIX_REFLECT_BASE, 0, 0);
        if (e) {
            CallEntry(this, e, call);
            *pResult = call.lResult;
            // Reflected colouring counts as handled only when it yields a non-zero brush.
            return call.lResult != 0;
        }
        return FALSE;
    default:
        return FALSE;
    }
    if (!e)
        return FALSE;
    return CallEntry(this, e, call);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::NotifyParent(UINT nCode)
{
    // The parent gets WM_COMMAND with this control's id and code and its handle in lParam; with no
    // parent nothing is sent.
    if (CWnd* p = GetParent())
        p->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CWnd::NotifyParentNm(NMHDR* pHdr)
{
    // The header is stamped with this control's handle and id before sending, so the receiver's
    // OnNotify can route it.
    pHdr->hwndFrom = m_hWnd;
    pHdr->idFrom = m_nID;
    if (CWnd* p = GetParent())
        return p->SendMessage(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(pHdr));
    return 0;
}

// --- Timers

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    // Timers are keyed by this window's handle and the caller's id.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

// --- Default handlers

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// Each default handler ignores its arguments and re-runs DefWindowProc on the message this window
// is handling, taken from WindowProc's stack.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnCancelMode() { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
