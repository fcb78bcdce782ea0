// CWnd: position, size, showing and hiding.
#include "platform/base/Codepage.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/Timers_p.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

using namespace pellix::ui;

// --- Placement

void pellix::ui::ResizeTopLevel(QWidget* w, int cx, int cy)
{
    // Negative sizes become 0. A top-level window whose minimum equals its maximum is fixed-size,
    // and a plain resize would be clamped to the old size, so both bounds move to the new size.
    const QSize size(std::max(cx, 0), std::max(cy, 0));
    if (w->isWindow() && w->minimumSize() == w->maximumSize())
        w->setFixedSize(size);
    else
        w->resize(size);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL)
{
    if (QWidget* w = GetWidget()) {
        if (w->isWindow())
            w->move(x, y), ResizeTopLevel(w, nWidth, nHeight);
        else
            w->setGeometry(x, y + ClientTopOf(w->parentWidget()), std::max(nWidth, 0), std::max(nHeight, 0));
        d->SendSizeIfChanged();
    }
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    // The rectangle must not be null; right and bottom are exclusive, as in the Win32 API.
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    if (!(nFlags & SWP_NOMOVE))
        w->move(x, y + (w->isWindow() ? 0 : ClientTopOf(w->parentWidget())));
    if (!(nFlags & SWP_NOSIZE))
        ResizeTopLevel(w, cx, cy);
    // The insert-after pseudo handles (HWND_TOPMOST ...) may come cast to a window pointer:
    // they are compared, never dereferenced.
    const auto pseudo = reinterpret_cast<intptr_t>(pWndInsertAfter);
    // Values from -2 to 1 are the Win32 pseudo handles (HWND_NOTOPMOST, HWND_TOPMOST, HWND_TOP,
    // HWND_BOTTOM) and are kept as handles. Any other value is a real window, and its handle is
    // used.
    HWND after = pWndInsertAfter && (pseudo < -2 || pseudo > 1) ? pWndInsertAfter->m_hWnd
                                                                  : reinterpret_cast<HWND>(pseudo);
    // Only top-level windows take the topmost flag. Any z-order change then raises the window,
    // whatever insert-after value was given, HWND_BOTTOM included.
    if (!(nFlags & SWP_NOZORDER) && w->isWindow()) {
        if (after == HWND_TOPMOST)
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        else if (after == HWND_NOTOPMOST)
            w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        w->raise();
    } else if (!(nFlags & SWP_NOZORDER)) {
        w->raise();
    }
    if (nFlags & SWP_SHOWWINDOW)
        w->show();
    if (nFlags & SWP_HIDEWINDOW)
        w->hide();
    // Only a visible top-level window is activated.
    if (!(nFlags & SWP_NOACTIVATE) && w->isVisible() && w->isWindow())
        w->activateWindow();
    d->SendSizeIfChanged();
    return TRUE;
}

void CWnd::GetWindowRect(LPRECT r) const
{
    *r = RECT{0, 0, 0, 0};
    if (QWidget* w = GetWidget()) {
        // A top-level window's rectangle includes its frame. A child's is its screen position and
        // size, menu bar band included, with right = left + width.
        QRect g = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        *r = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    } else if (d->desktop) {
        // The widgetless desktop window reports the rectangle covering every monitor.
        const QRect g = VirtualScreenRect();
        *r = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
}

void CWnd::GetClientRect(LPRECT r) const
{
    *r = RECT{0, 0, 0, 0};
    if (QWidget* w = GetWidget())
        *r = RECT{0, 0, w->width(), std::max(0, w->height() - ClientTopOf(w))};
    else if (d->desktop)
        *r = RECT{0, 0, VirtualScreenRect().width(), VirtualScreenRect().height()};
}

void CWnd::ClientToScreen(LPPOINT p) const
{
    if (QWidget* w = GetWidget()) {
        // Client y is turned into widget y by adding the menu bar height before mapping to the
        // screen.
        QPoint g = w->mapToGlobal(QPoint(p->x, p->y + ClientTopOf(w)));
        *p = POINT{g.x(), g.y()};
    }
}

void CWnd::ClientToScreen(LPRECT r) const
{
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT p) const
{
    if (QWidget* w = GetWidget()) {
        QPoint l = w->mapFromGlobal(QPoint(p->x, p->y));
        *p = POINT{l.x(), l.y() - ClientTopOf(w)};
    }
}

void CWnd::ScreenToClient(LPRECT r) const
{
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT r) const
{
    // With no target window, the rectangle stays in screen coordinates.
    ClientToScreen(r);
    if (pwndTo)
        pwndTo->ScreenToClient(r);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetOwner();
    QRect area;
    // The window is centred over a visible owner, or else on the available area of its own screen
    // or the primary screen.
    if (owner && owner->GetWidget() && owner->GetWidget()->isVisible())
        area = QRect(owner->GetWidget()->mapToGlobal(QPoint(0, 0)), owner->GetWidget()->size());
    else if (QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isEmpty())
        return;
    // A 400 by 300 window on an area of (0, 0, 1920, 1040), whose centre is (959, 519), gets its
    // top-left at (759, 369).
    QPoint tl = area.center() - QPoint(w->width() / 2, w->height() / 2);
    if (!w->isWindow())
        tl = w->parentWidget()->mapFromGlobal(tl);
    w->move(tl);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // The previous visibility is returned, as in the Win32 API.
    BOOL was = w->isVisible();
    // When the display is gone, only hiding is carried out; other commands return the previous
    // state and change nothing.
    if (nCmdShow != SW_HIDE && pellix::ui::DisplayGone())
        return was;
    switch (nCmdShow) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: w->showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // A minimised window comes back as it was before, maximised too, as Windows restores it
        // (Qt's showNormal would also drop the maximised state); any other becomes a normal one.
        if (w->isMinimized()) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
        } else {
            w->showNormal();
        }
        break;
    // Every other command, such as SW_SHOW or SW_SHOWNA, just shows the widget.
    default: w->show(); break;
    }
    d->SendSizeIfChanged();
    return was;
}

BOOL CWnd::IsWindowVisible() const
{
    QWidget* w = GetWidget();
    return w && w->isVisible();
}

BOOL CWnd::IsIconic() const
{
    QWidget* w = GetWidget();
    return w && w->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    QWidget* w = GetWidget();
    return w && w->isMaximized();
}

BOOL CWnd::BringWindowToTop()
{
    if (QWidget* w = GetWidget()) {
        w->raise();
        return TRUE;
    }
    return FALSE;
}
