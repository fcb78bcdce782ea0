/*
 * Paints a trackbar through custom draw: thumb and channel use the class's own colours, with an
 * optional border and plus/minus marks. Each setter stores its value and calls Repaint, which sets
 * the trackbar's existing range again with redraw on, to force a new paint. Freeze starts a timer
 * that flashes the thumb and border and swallows left clicks until the next Freeze call restores
 * the saved colours. Mouse moves switch the thumb between the hot and normal colours.
 */
#include "core/classes/controls/ProSliderCtrl.h"

#include "core/classes/controls/ControlColours.h"
#include "core/classes/controls/ControlGeometry.h"

using namespace pellix::controls;

namespace {

// A rounded rectangle drawn and filled in one colour.
void FillRounded(CDC* pDC, const CRect& rect, COLORREF crColor)
{
    CPen pen(PS_SOLID, 1, crColor);
    CBrush brush(crColor);
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->RoundRect(&rect, CPoint(2, 2));
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
}

} // namespace

IMPLEMENT_DYNAMIC(CProSliderCtrl, CSliderCtrl)

BEGIN_MESSAGE_MAP(CProSliderCtrl, CSliderCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CProSliderCtrl::CProSliderCtrl() = default;
CProSliderCtrl::~CProSliderCtrl() = default;

void CProSliderCtrl::Repaint()
{
    // Without a window there is nothing to redraw, and only the members change.
    if (GetSafeHwnd())
        SetRange(GetRangeMin(), GetRangeMax(), TRUE);
}

COLORREF CProSliderCtrl::Shown(COLORREF crColor) const
{
    // A disabled control shows every colour as a grey with the same average.
    return GetSafeHwnd() && !IsWindowEnabled() ? AverageGrey(crColor) : crColor;
}

void CProSliderCtrl::_SetRange(short nMin, short nMax)
{
    _SetRange32(nMin, nMax);
}

void CProSliderCtrl::_SetRange32(int nMin, int nMax)
{
    // These only store the range that DrawSliderChannel reads; the trackbar's own range stays as
    // it was.
    m_nMin = nMin;
    m_nMax = nMax;
}

void CProSliderCtrl::_GetRange(int& nMin, int& nMax) const
{
    nMin = m_nMin;
    nMax = m_nMax;
}

int CProSliderCtrl::_SetPos(int nPos)
{
    const int old = m_nPos;
    m_nPos = nPos;
    Repaint();
    return old;
}

int CProSliderCtrl::_OffsetPos(int nDelta)
{
    return _SetPos(m_nPos + nDelta);
}

int CProSliderCtrl::_SetStep(int nStep)
{
    const int old = m_nStep;
    m_nStep = nStep;
    return old;
}

int CProSliderCtrl::_StepIt()
{
    // StepWrapped gets the trackbar's own maximum, not m_nMax.
    return _SetPos(StepWrapped(m_nPos, m_nStep, GetRangeMax()));
}

COLORREF CProSliderCtrl::_SetBkColor(COLORREF crColor)
{
    const COLORREF old = m_crBorder;
    m_crBorder = crColor;
    Repaint();
    return old;
}

COLORREF CProSliderCtrl::_SetChColor(COLORREF crColor)
{
    const COLORREF old = m_crChannel;
    m_crChannel = crColor;
    Repaint();
    return old;
}

COLORREF CProSliderCtrl::_SetThumbColor(COLORREF crColor)
{
    const COLORREF old = m_crThumb;
    SetThumbColor(crColor);
    return old;
}

void CProSliderCtrl::SetThumbColor(COLORREF crColor)
{
    m_crThumb = crColor;
    Repaint();
}

int CProSliderCtrl::_EnableBorders(BOOL bEnable)
{
    // The value is normalised to 0 or 1, and the return value is always 0.
    m_bBorders = bEnable ? 1 : 0;
    Repaint();
    return 0;
}

void CProSliderCtrl::ShowPlus(BOOL bShow, COLORREF crPlus, COLORREF crMinus)
{
    m_bShowPlus = bShow ? 1 : 0;
    m_crPlus = crPlus;
    m_crMinus = crMinus;
    Repaint();
}

int CProSliderCtrl::Freeze()
{
    // Toggles the frozen state and returns the previous one, so a second call undoes the first.
    const int was = m_bFrozen;
    if (!m_bFrozen) {
        // The current colours are saved before the blinking overwrites them, and they are restored
        // when unfreezing.
        m_crSavedThumb = m_crThumb;
        m_crSavedBorder = m_crBorder;
        SetTimer(kBlinkTimer, 1000);
        m_bFrozen = 1;
    } else {
        KillTimer(kBlinkTimer);
        m_crThumb = m_crSavedThumb;
        m_crBorder = m_crSavedBorder;
        m_bFrozen = 0;
        Repaint();
    }
    return was;
}

void CProSliderCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kBlinkTimer) {
        CSliderCtrl::OnTimer(nIDEvent);
        return;
    }
    // Each tick swaps the thumb and the border together between two fixed colours.
    const COLORREF c = m_bBlink ? 0xCC6666 : 0xCCCCCC;
    m_crThumb = m_crBorder = c;
    m_bBlink = !m_bBlink;
    Repaint();
}

void CProSliderCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bFrozen)
        return; // frozen: the trackbar never sees the click
    CSliderCtrl::OnLButtonDown(nFlags, point);
}

void CProSliderCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect thumb;
    GetThumbRect(&thumb);
    // The hot area is two pixels wider on each side and two pixels shorter at the top and bottom
    // than the thumb. Every move repaints, even if the colour stays the same.
    thumb.left -= 2;
    thumb.right += 2;
    thumb.top += 2;
    thumb.bottom -= 2;
    m_crThumb = thumb.PtInRect(point) ? m_crHot : m_crNormal;
    Repaint();
    CSliderCtrl::OnMouseMove(nFlags, point);
}

void CProSliderCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(pNMHDR);
    CDC* pDC = CDC::FromHandle(cd->hdc);
    *pResult = 0;
    switch (cd->dwDrawStage) {
    // Asks for notifications for each item, so the thumb and channel cases below are reached.
    // Erase stages are skipped, so the background is not painted over.
    case CDDS_PREPAINT: *pResult = CDRF_NOTIFYITEMDRAW; break;
    case CDDS_PREERASE:
    case CDDS_POSTERASE: *pResult = CDRF_SKIPDEFAULT; break;
    case CDDS_ITEMPREPAINT:
        if (cd->dwItemSpec == TBCD_THUMB) {
            // While the thumb is held, the pressed colour replaces the current one and stays until
            // the next mouse move.
            if (cd->uItemState & CDIS_SELECTED)
                m_crThumb = m_crPressed;
            if (pDC)
                Draw(pDC, CRect(cd->rc));
            *pResult = CDRF_SKIPDEFAULT;
        } else if (cd->dwItemSpec == TBCD_CHANNEL) {
            if (pDC) {
                // The border is drawn first so that the channel is drawn over it. Other parts,
                // such as tick marks, keep the default drawing.
                if (m_bBorders)
                    DrawSliderBorder(pDC);
                DrawSliderChannel(pDC);
            }
            *pResult = CDRF_SKIPDEFAULT;
        }
        break;
    default: break;
    }
}

void CProSliderCtrl::RecursiveRect(CDC* pDC, CRect rect, COLORREF crColor, BOOL bFirst)
{
    const bool vertical = (GetStyle() & TBS_VERT) != 0;
    // Each band one pixel smaller and lighter, until nothing is left (a loop, not recursion).
    while (!rect.IsRectEmpty()) {
        FillRounded(pDC, rect, crColor);
        rect = NextNestedRect(rect, bFirst != FALSE, vertical);
        bFirst = FALSE;
        crColor = LightenBy(crColor, 10, 246);
    }
}

void CProSliderCtrl::RecursiveChannel(CDC* pDC, CRect rect, COLORREF crColor, int a, int, int nStep)
{
    FillRounded(pDC, rect, crColor);
    // A nonzero a leaves the one-pixel outline in the base colour. The inner bands start nStep
    // lighter.
    if (a)
        rect.DeflateRect(1, 1);
    if (!rect.IsRectEmpty())
        RecursiveRect(pDC, rect, LightenBy(crColor, nStep), FALSE);
}

void CProSliderCtrl::Draw(CDC* pDC, CRect rectThumb)
{
    RecursiveRect(pDC, rectThumb, Shown(m_crThumb), TRUE);
}

void CProSliderCtrl::DrawSliderBorder(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    RecursiveChannel(pDC, client, Shown(m_crBorder), 1, 1, 5);
    DrawPlusMinus(pDC);
}

void CProSliderCtrl::DrawSliderChannel(CDC* pDC)
{
    CRect c;
    GetChannelRect(&c);
    const bool vertical = (GetStyle() & TBS_VERT) != 0;
    // Style 1 always draws the wedge, style 0 always the sunken channel, and any other value draws
    // the wedge when horizontal and the channel when vertical.
    const bool wedge = m_nChannelStyle == 1 || (!vertical && m_nChannelStyle != 0);
    const bool enabled = IsWindowEnabled() != FALSE;
    if (wedge) {
        c.InflateRect(0, 5);
        const auto points = WedgePoints(c);
        CPen pen(PS_SOLID, 1, enabled ? 0xA57854 : 0xAAAAAA);
        CBrush brush(enabled ? 0xFAF8F5 : 0xDCDCDC);
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        pDC->Polygon(points.data(), static_cast<int>(points.size()));
        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
        return;
    }
    c.InflateRect(5, 0);
    pDC->DrawEdge(&c, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    c.InflateRect(1, 0);
    // The level fill starts at y 9, and its end comes from the position and m_nMax. An empty
    // rectangle is not drawn.
    const CRect fill(c.left, 9, c.right, LevelFillEnd(c.Height(), m_nPos, m_nMax));
    if (!fill.IsRectEmpty())
        RecursiveChannel(pDC, fill, Shown(m_crChannel), 1, 1, 20);
}

void CProSliderCtrl::DrawPlusMinus(CDC* pDC)
{
    if (!m_bShowPlus)
        return;
    CRect w, t;
    GetWindowRect(&w);
    ScreenToClient(&w);
    GetThumbRect(&t);
    // The orientation comes from the window's shape, not from TBS_VERT.
    const bool vertical = w.Height() > w.Width();
    DrawPlus(pDC, PlusMarkRect(w, t, vertical));
    DrawMinus(pDC, MinusMarkRect(w, t, vertical));
}

void CProSliderCtrl::DrawPlus(CDC* pDC, CRect rect)
{
    // A cross through the centre with a 3-pixel pen. The minus below uses only the horizontal
    // stroke.
    CPen pen(PS_SOLID, 3, Shown(m_crPlus));
    CPen* old = pDC->SelectObject(&pen);
    const CPoint c = rect.CenterPoint();
    pDC->MoveTo(c.x, rect.top);
    pDC->LineTo(c.x, rect.bottom);
    pDC->MoveTo(rect.left, c.y);
    pDC->LineTo(rect.right, c.y);
    pDC->SelectObject(old);
}

void CProSliderCtrl::DrawMinus(CDC* pDC, CRect rect)
{
    CPen pen(PS_SOLID, 3, Shown(m_crMinus));
    CPen* old = pDC->SelectObject(&pen);
    const CPoint c = rect.CenterPoint();
    pDC->MoveTo(rect.left, c.y);
    pDC->LineTo(rect.right, c.y);
    pDC->SelectObject(old);
}
