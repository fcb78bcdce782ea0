/*
 * Gives a view scroll bars for content larger than its widget. SetScrollSizes stores the content,
 * page and line sizes, creates two hidden QScrollBar children once, and sizes them to the widget.
 * A user action on a bar is sent to the owning window as WM_HSCROLL or WM_VSCROLL. Both handlers
 * go through ScrollBar, which clamps the new position, records it with SetScrollPos, moves child
 * windows by the difference and repaints. OnPrepareDC turns the recorded position into a negative
 * viewport origin, so OnDraw paints in content coordinates.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Controls_p.h"
#include "platform/ui/DC.h"
#include "platform/ui/WndPrivate_p.h"

#include <QScrollBar>

#include <algorithm>

using namespace pellix::ui;
using namespace pellix::ui::controls_detail;

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;
CScrollView::~CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    // Negative sizes become zero, so every range UpdateBars derives from them starts at zero.
    m_totalLog = CSize(std::max<LONG>(sizeTotal.cx, 0), std::max<LONG>(sizeTotal.cy, 0));
    m_pageLog = CSize(std::max<LONG>(sizePage.cx, 0), std::max<LONG>(sizePage.cy, 0));
    m_lineLog = CSize(std::max<LONG>(sizeLine.cx, 0), std::max<LONG>(sizeLine.cy, 0));
    // Without a widget neither step does anything, and the bars are only made and sized by a later
    // call.
    MakeBars();
    UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const
{
    // Reads the positions recorded by SetScrollPos in ScrollBar, not the scroll bars' own values.
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

void CScrollView::ScrollToPosition(POINT pt)
{
    // Negative coordinates become 0, and ScrollBar clamps each to its bar's maximum. Each axis
    // scrolls, moves the children and invalidates on its own.
    ScrollBar(SB_HORZ, SB_THUMBPOSITION, static_cast<UINT>(std::max<LONG>(pt.x, 0)));
    ScrollBar(SB_VERT, SB_THUMBPOSITION, static_cast<UINT>(std::max<LONG>(pt.y, 0)));
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // On screen the content moves by the scroll position; a printed page starts at its top.
    if (pDC && !pInfo) {
        const CPoint pos = GetScrollPosition();
        // With the position at (0, 120), content drawn at y 120 lands on the client's top edge.
        pDC->SetViewportOrg(-pos.x, -pos.y);
    }
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::OnPaint()
{
    CPaintDC dc(this);
    // The origin must be set before OnDraw, or the content would paint unscrolled.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CScrollView::MakeBars()
{
    QWidget* w = GetWidget();
    if (!w || m_pBars[0])
        return;
    // The bars are stored at the indices SB_HORZ and SB_VERT, which also index the two-element
    // arrays in UpdateBars.
    for (int bar : {SB_HORZ, SB_VERT}) {
        auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w);
        sb->hide();
        // The view is looked up at each move: the bar is the widget's, and goes with it.
        QObject::connect(sb, &QScrollBar::actionTriggered, sb, [sb, w, bar](int action) {
            CWnd* self = OwnerOf(w);
            if (!self)
                return;
            // Actions other than single and page steps, such as a thumb drag, are reported as
            // SB_THUMBTRACK with the slider's position.
            UINT code = SB_THUMBTRACK;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            default: break;
            }
            self->SendMessage(bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(sb->sliderPosition())), 0);
        });
        m_pBars[bar] = sb;
    }
}

void CScrollView::UpdateBars()
{
    QWidget* w = GetWidget();
    if (!w || !m_pBars[0])
        return;
    const int extent[2] = {w->width(), w->height()};
    const int need[2] = {m_totalLog.cx, m_totalLog.cy};
    const int page[2] = {m_pageLog.cx, m_pageLog.cy};
    const int line[2] = {m_lineLog.cx, m_lineLog.cy};
    for (int bar : {SB_HORZ, SB_VERT}) {
        QScrollBar* sb = m_pBars[bar];
        // Content 1000 pixels tall in a 400-pixel widget gives range 600, a page step of 400 when
        // no page size was set, and a line step of 40.
        const int range = std::max(0, need[bar] - extent[bar]);
        const int pageStep = std::max(1, page[bar] > 0 ? page[bar] : extent[bar]);
        Quiet q(sb);
        sb->setRange(0, range);
        sb->setPageStep(pageStep);
        sb->setSingleStep(std::max(1, line[bar] > 0 ? line[bar] : pageStep / 10));
        // A bar shows only when the content exceeds the widget along its axis. Each bar is a
        // 16-pixel strip along the bottom or right edge.
        sb->setVisible(range > 0);
        if (bar == SB_HORZ)
            sb->setGeometry(0, w->height() - 16, w->width() - 16, 16);
        else
            sb->setGeometry(w->width() - 16, 0, 16, w->height() - 16);
        sb->raise();
        // When the widget grows and the range shrinks below the current position, the view scrolls
        // back to the new end, moving children as a user scroll would.
        if (GetScrollPos(bar) > range)
            ScrollBar(bar, SB_THUMBPOSITION, static_cast<UINT>(range));
    }
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // Runs after the base handler, because the new widget size sets each bar's range and geometry.
    UpdateBars();
}

void CScrollView::ScrollBar(int nBar, UINT nSBCode, UINT nPos)
{
    QScrollBar* sb = m_pBars[nBar];
    if (!sb)
        return;
    const int old = GetScrollPos(nBar);
    int pos = old;
    switch (nSBCode) {
    case SB_LINEUP: pos -= sb->singleStep(); break;
    case SB_LINEDOWN: pos += sb->singleStep(); break;
    case SB_PAGEUP: pos -= sb->pageStep(); break;
    case SB_PAGEDOWN: pos += sb->pageStep(); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = sb->maximum(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = static_cast<int>(nPos); break;
    default: return;
    }
    // A thumb position beyond the range, or a step past either end, lands on 0 or on the maximum.
    pos = std::clamp(pos, 0, sb->maximum());
    // An unchanged position still writes the value back, so the bar shows the recorded position
    // again.
    if (pos == old) {
        Quiet q(sb);
        sb->setValue(pos);
        return;
    }
    SetScrollPos(nBar, pos);
    {
        Quiet q(sb);
        sb->setValue(pos);
    }
    // The children move with the content, as a scrolled window's do.
    const int dx = nBar == SB_HORZ ? old - pos : 0, dy = nBar == SB_VERT ? old - pos : 0;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        r.OffsetRect(dx, dy);
        child->MoveWindow(&r, TRUE);
    }
    // The whole client area is redrawn, since OnPrepareDC now yields the new origin.
    Invalidate(TRUE);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    ScrollBar(SB_HORZ, nSBCode, nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    ScrollBar(SB_VERT, nSBCode, nPos);
}
