// CWnd: enabled state, focus, activation, capture and styles.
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

using namespace pellix::ui;

// --- State

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    // Without a widget nothing changes, not even the stored WS_DISABLED bit, and FALSE comes back.
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // Qt also reports a widget as disabled when an ancestor is disabled, so the previous state
    // returned includes that case.
    BOOL wasDisabled = !w->isEnabled();
    w->setEnabled(bEnable != FALSE);
    // The stored bit is kept in step because ModifyStyle works from m_dwStyle.
    if (bEnable)
        m_dwStyle &= ~WS_DISABLED;
    else
        m_dwStyle |= WS_DISABLED;
    // WM_ENABLE is sent synchronously only on a real change: EnableWindow(TRUE) on an enabled
    // window compares 0 with 0, so no message goes out.
    if (wasDisabled != !bEnable)
        DeliverMessage(this, WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget* w = GetWidget();
    return w && w->isEnabled();
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (QWidget* w = GetWidget())
        w->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus()
{
    return FromWidget(QApplication::focusWidget());
}

CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = GetActiveWindow();
    // Activation goes to the top-level window that holds this widget, not to the child itself.
    if (QWidget* w = GetWidget())
        w->window()->activateWindow();
    return old;
}

CWnd* CWnd::GetActiveWindow()
{
    return FromWidget(QApplication::activeWindow());
}

BOOL CWnd::SetForegroundWindow()
{
    if (QWidget* w = GetWidget()) {
        // Raised before activation so it comes to the front; TRUE only means a widget existed, not
        // that activation was granted.
        w->window()->raise();
        w->window()->activateWindow();
        return TRUE;
    }
    return FALSE;
}

CWnd* CWnd::GetForegroundWindow()
{
    return GetActiveWindow();
}

CWnd* CWnd::GetLastActivePopup() const
{
    // Any active modal widget is returned, whether or not this window owns it; without one, or
    // when it has no CWnd, this window is returned.
    if (QWidget* m = QApplication::activeModalWidget())
        if (CWnd* w = FromWidget(m))
            return w;
    return const_cast<CWnd*>(this);
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = GetCapture();
    if (QWidget* w = GetWidget())
        w->grabMouse();
    return old;
}

CWnd* CWnd::GetCapture()
{
    return FromWidget(QWidget::mouseGrabber());
}

DWORD CWnd::GetStyle() const
{
    // The visible and disabled bits come from the live widget, not from the stored copy; without a
    // widget both are reported clear.
    DWORD s = m_dwStyle & ~(WS_VISIBLE | WS_DISABLED);
    if (QWidget* w = GetWidget()) {
        // A child that was never hidden counts as visible even while a hidden parent keeps
        // isVisible() false, for example a control built inside a dialog before it is shown;
        // top-level windows need isVisible().
        if (w->isVisible() || (!w->isHidden() && !w->isWindow()))
            s |= WS_VISIBLE;
        if (!w->isEnabled())
            s |= WS_DISABLED;
    }
    return s;
}

DWORD CWnd::GetExStyle() const
{
    return m_dwExStyle;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD old = m_dwStyle;
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    // Side effects run only for bits named in the call, so ModifyStyle(0, WS_BORDER) neither shows
    // nor enables anything.
    if ((dwRemove | dwAdd) & WS_VISIBLE)
        ShowWindow((m_dwStyle & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
    if ((dwRemove | dwAdd) & WS_DISABLED)
        EnableWindow(!(m_dwStyle & WS_DISABLED));
    if (QWidget* w = GetWidget())
        w->update();
    // The third argument is ignored. Removing WS_DISABLED from an enabled window leaves the stored
    // style unchanged and returns FALSE.
    return old != m_dwStyle;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD old = m_dwExStyle;
    m_dwExStyle = (m_dwExStyle & ~dwRemove) | dwAdd;
    // WS_EX_TOPMOST is applied only to top-level windows; every other extended bit is just stored.
    if (QWidget* w = GetWidget(); w && w->isWindow() && ((dwRemove | dwAdd) & WS_EX_TOPMOST)) {
        bool vis = w->isVisible();
        // In Qt, changing the window flags hides a top-level widget, so a window that was visible
        // is shown again.
        w->setWindowFlag(Qt::WindowStaysOnTopHint, (m_dwExStyle & WS_EX_TOPMOST) != 0);
        if (vis)
            w->show();
    }
    return old != m_dwExStyle;
}
