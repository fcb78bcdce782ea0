// The tab control's owner drawing, its changing notification and its images.
#include "platform/ui/Controls.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/DC.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/WndPrivate_p.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabBar>


using namespace pellix::ui;
using namespace pellix::ui::controls_detail;

// Stores the new list and reapplies every tab's icon at once, so existing tabs pick up images from
// it; the previous list is handed back untouched.
CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    ShowImages();
    return old;
}

// Each tab's image index is read from a tab-bar property keyed by TabImageKey(i). A tab with no
// such property reads as 0, so it shows image 0. A negative index, a null list or a null image
// clears the icon.
void CTabCtrl::ShowImages()
{
    auto* b = W<QTabBar>(this);
    if (!b)
        return;
    for (int i = 0; i < b->count(); ++i) {
        const int img = b->property(TabImageKey(i).constData()).toInt();
        QImage image = m_pImageList && img >= 0 ? m_pImageList->Image(img) : QImage();
        b->setTabIcon(i, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    }
}

// Draws nothing here; OnQtEvent builds one DRAWITEMSTRUCT per tab and sends it out through
// SendDrawItem.
void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A reflected draw-item message is taken first; anything else falls through to the window's
    // own child notification.
    if (ReflectDrawItem(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CTabCtrl::SetPaintedByClass(BOOL bByClass)
{
    // When plain is true the Qt tab bar paints itself, because the Paint case returns FALSE; the
    // update queued below repaints under the new mode.
    Private()->plain = bByClass != FALSE;
    Private()->eraseRequested = true;
    if (QWidget* w = GetWidget())
        w->update();
}

BOOL CTabCtrl::OnQtEvent(QEvent* e)
{
    auto* b = W<QTabBar>(this);
    if (!b)
        return FALSE;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        const int at = b->tabAt(me->position().toPoint());
        // Only a left click on a tab other than the current one asks the parent. A nonzero answer
        // swallows the event, so Qt never switches.
        if (me->button() == Qt::LeftButton && at >= 0 && at != b->currentIndex()) {
            NMHDR h{};
            h.code = TCN_SELCHANGING;
            if (NotifyParentNm(&h))
                return TRUE; // the parent keeps the old tab
        }
        return FALSE;
    }
    case QEvent::KeyPress: {
        // The arrow keys, Home and End change tabs too: the parent is asked first.
        const int key = static_cast<QKeyEvent*>(e)->key(), current = b->currentIndex();
        int target = current;
        if (key == Qt::Key_Left)
            target = current - 1;
        else if (key == Qt::Key_Right)
            target = current + 1;
        else if (key == Qt::Key_Home)
            target = 0;
        else if (key == Qt::Key_End)
            target = b->count() - 1;
        // Left on tab 0 gives target -1 and End on the last tab gives the current index, so both
        // pass to Qt unasked; other keys leave target equal to current.
        if (target == current || target < 0 || target >= b->count())
            return FALSE;
        NMHDR h{};
        h.code = TCN_SELCHANGING;
        return NotifyParentNm(&h) ? TRUE : FALSE;
    }
    case QEvent::Wheel:
        return TRUE; // the wheel does not switch tabs here
    case QEvent::Paint: {
        if (Private()->plain || !(m_dwStyle & TCS_OWNERDRAWFIXED))
            return FALSE;
        // Owner-drawn path: each tab's QRect becomes RECT edges. For example, left 10 and width 80
        // give left 10 and right 90, drawn onto a DC filled with the window colour.
        PaintThroughDC(b, b->palette().color(QPalette::Window), [&](CDC& dc) {
            dc.SelectObject(GetFont());
            const int sel = b->currentIndex();
            for (int i = 0; i < b->count(); ++i) {
                DRAWITEMSTRUCT dis{};
                dis.CtlType = ODT_TAB;
                dis.CtlID = m_nID;
                dis.itemID = static_cast<UINT>(i);
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = i == sel ? ODS_SELECTED : 0;
                dis.hwndItem = m_hWnd;
                dis.hDC = dc.GetSafeHdc();
                QRect r = b->tabRect(i);
                dis.rcItem = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
                dis.itemData = static_cast<ULONG_PTR>(b->tabData(i).toLongLong());
                SendDrawItem(this, dis);
            }
        });
        // TRUE keeps Qt from painting the tabs over the owner's drawing.
        return TRUE;
    }
    default:
        return FALSE;
    }
}
