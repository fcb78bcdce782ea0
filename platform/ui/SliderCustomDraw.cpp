// The trackbar's custom-draw protocol: the control is painted part by part into an image, each
// part offered first to whoever answers NM_CUSTOMDRAW.
#include "platform/ui/Controls.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/DC.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

using namespace pellix::ui::controls_detail;

// Only a paint event on an existing slider with a parent to notify is handled here; any other
// event returns FALSE and is left unhandled by this method.
BOOL CSliderCtrl::OnQtEvent(QEvent* e)
{
    auto* s = W<QSlider>(this);
    if (e->type() != QEvent::Paint || !s || !GetParent())
        return FALSE;
    PaintThroughDC(s, s->palette().color(QPalette::Window), [&](CDC& dc) {
        const RECT client{0, 0, s->width(), s->height()};
        NMCUSTOMDRAW cd{};
        // Each call refills the one shared NMCUSTOMDRAW for a stage and part and returns the
        // parent's answer as flags; hdc is the DC the parts are painted into, so anything the
        // parent draws lands in the same image.
        auto ask = [&](DWORD stage, DWORD_PTR part, const RECT& rc, UINT state) {
            cd.hdr.code = NM_CUSTOMDRAW;
            cd.dwDrawStage = stage;
            cd.hdc = dc.GetSafeHdc();
            cd.rc = rc;
            cd.dwItemSpec = part;
            cd.uItemState = state;
            cd.lItemlParam = 0;
            return static_cast<DWORD>(NotifyParentNm(&cd.hdr));
        };
        // The erase answer is only checked for CDRF_NOTIFYPOSTERASE; no erasing is done here.
        const DWORD erase = ask(CDDS_PREERASE, 0, client, 0);
        if (erase & CDRF_NOTIFYPOSTERASE)
            ask(CDDS_POSTERASE, 0, client, 0);
        const DWORD paint = ask(CDDS_PREPAINT, 0, client, 0);
        QStyleOptionSlider opt = SliderOption(s);
        struct Part {
            DWORD_PTR id;
            QStyle::SubControl sc;
        } parts[] = {{TBCD_TICS, QStyle::SC_SliderTickmarks}, {TBCD_CHANNEL, QStyle::SC_SliderGroove}, {TBCD_THUMB, QStyle::SC_SliderHandle}};
        // Parts are drawn in the order tics, channel, thumb, so the thumb lies on top of the
        // groove.
        for (const Part& part : parts) {
            if (part.id == TBCD_TICS && s->tickPosition() == QSlider::NoTicks)
                continue;
            QRect q = s->style()->subControlRect(QStyle::CC_Slider, &opt, part.sc, s);
            // The tics part is offered the whole client rectangle instead of the style's tickmark
            // rectangle.
            if (part.id == TBCD_TICS)
                q = QRect(0, 0, s->width(), s->height());
            const RECT rc{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
            const UINT state = part.id == TBCD_THUMB && s->isSliderDown() ? CDIS_SELECTED : 0;
            // Per-part notifications go out only when the prepaint answer asked for them; a part
            // answered with CDRF_SKIPDEFAULT is left entirely to the parent.
            if ((paint & CDRF_NOTIFYITEMDRAW) && (ask(CDDS_ITEMPREPAINT, part.id, rc, state) & CDRF_SKIPDEFAULT))
                continue;
            // Narrowing subControls to one part makes the style draw only that part, and
            // save/restore keep one part's painter state from reaching the next.
            QStyleOptionSlider partOpt = opt;
            partOpt.subControls = part.sc;
            if (QPainter* p = dc.Painter()) {
                p->save();
                s->style()->drawComplexControl(QStyle::CC_Slider, &partOpt, p, s);
                p->restore();
            }
        }
        if (paint & CDRF_NOTIFYPOSTPAINT)
            ask(CDDS_POSTPAINT, 0, client, 0);
    });
    return TRUE;
}
