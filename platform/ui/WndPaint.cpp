// CWnd: invalidation, repainting, device contexts and scroll positions.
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

// --- Painting

void CWnd::Invalidate(BOOL bErase)
{
    // Clearing the validated area makes the whole window count as needing paint again.
    d->validated = QRegion();
    if (bErase)
        d->eraseRequested = true;
    // An invalidated area is painted anew, even where a client DC drew since the last paint.
    d->blitOnly = QRegion();
    if (QWidget* w = GetWidget())
        w->update();
}

void CWnd::InvalidateRect(LPCRECT r, BOOL bErase)
{
    if (!r) {
        Invalidate(bErase);
        return;
    }
    // RECT right and bottom are exclusive, so {10, 20, 110, 70} becomes QRect(10, 20, 100, 50).
    const QRect area(r->left, r->top, r->right - r->left, r->bottom - r->top);
    d->validated -= area;
    if (bErase)
        d->eraseRequested = true;
    // Areas a client DC drew are painted again through WM_PAINT once they are invalidated.
    d->blitOnly -= QRegion(area);
    if (QWidget* w = GetWidget())
        w->update(area);
}

void CWnd::ValidateRect(LPCRECT r)
{
    QWidget* w = GetWidget();
    // A null rectangle validates the whole widget, or nothing when there is no widget.
    if (!r)
        d->validated = w ? QRegion(w->rect()) : QRegion();
    else
        d->validated += QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
}

void CWnd::UpdateWindow()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    // A visible widget is repainted at once; a hidden plain window still paints its whole area
    // into the backing image.
    if (w->isVisible())
        w->repaint();
    else if (d->plain)
        d->PaintPlain(QRegion(w->rect()));
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    if (flags & RDW_INVALIDATE)
        InvalidateRect(lpRectUpdate, (flags & RDW_ERASE) != 0);
    if (flags & RDW_UPDATENOW) {
        // Only the area asked for is painted now, as Windows paints only what is invalid.
        QWidget* w = GetWidget();
        // Without a rectangle, or when the widget is hidden, the whole window is updated instead.
        if (lpRectUpdate && w && w->isVisible())
            w->repaint(QRect(lpRectUpdate->left, lpRectUpdate->top, lpRectUpdate->right - lpRectUpdate->left,
                             lpRectUpdate->bottom - lpRectUpdate->top));
        else
            UpdateWindow();
    }
    return TRUE;
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    d->redrawLocked = !bRedraw;
    // The flag is kept alongside Qt's own switch, which stops all widget updates while redrawing
    // is locked.
    if (QWidget* w = GetWidget())
        w->setUpdatesEnabled(bRedraw != FALSE);
}

BOOL CWnd::LockWindowUpdate()
{
    SetRedraw(FALSE);
    return TRUE;
}

void CWnd::UnlockWindowUpdate()
{
    SetRedraw(TRUE);
    // The whole window is invalidated after the lock is lifted.
    Invalidate();
}

CDC* CWnd::GetDC()
{
    // Each call allocates a new DC, which the caller must hand back to ReleaseDC to delete.
    // ReleaseDC always answers 1.
    return new CClientDC(this);
}

int CWnd::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}

int CWnd::GetScrollPos(int nBar) const
{
    // SB_HORZ (0) and SB_VERT (1) index the array directly; any other bar reads 0 and is never
    // stored. Only the number is kept, and nothing here moves a widget.
    return (nBar == SB_HORZ || nBar == SB_VERT) ? d->scrollPos[nBar] : 0;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL)
{
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return 0;
    int old = d->scrollPos[nBar];
    d->scrollPos[nBar] = nPos;
    return old;
}
