/*
 * Moves a control inside its parent, a reference window or a tab control's page area, relative to
 * the start-up rectangle that the first layout call captures in the parent's client coordinates.
 * AdaptSizeToView sizes against the parent rectangle through RectForView; AdaptSizeToWnd and
 * AdaptSizeToTabCtrl convert a reference rectangle and use RectForReference. GetRand can take the
 * margins from the current placement, but only before that capture.
 */
#include "core/classes/controls/AbstractExtendedClass.h"

#include <algorithm>

CAbstractExtendedClass::CAbstractExtendedClass(CWnd* pWnd) : m_pWnd(pWnd) {}

CAbstractExtendedClass::~CAbstractExtendedClass() = default;

bool CAbstractExtendedClass::HasWindow() const
{
    return m_pWnd && m_pWnd->GetSafeHwnd();
}

void CAbstractExtendedClass::CaptureStartup()
{
    // An empty start-up rectangle means not yet captured; a window whose first rectangle is empty
    // is captured again on each call.
    if (!m_rectStartup.IsRectEmpty())
        return;
    CRect r;
    m_pWnd->GetWindowRect(&r);
    if (CWnd* parent = m_pWnd->GetParent())
        parent->ScreenToClient(&r);
    m_rectStartup = r;
}

CPoint CAbstractExtendedClass::ParentScroll() const
{
    CWnd* parent = m_pWnd->GetParent();
    return parent ? CPoint(parent->GetScrollPos(SB_HORZ), parent->GetScrollPos(SB_VERT)) : CPoint(0, 0);
}

// Left and top stay at the start-up position shifted by the scroll; right and bottom go to the
// parent edge less the margin and 17 pixels but never below the start-up size. Example: start-up
// 10,10,110,60, P.right 300, right margin 3, no scroll: right becomes max(280, 110) = 280.
CRect CAbstractExtendedClass::RectForView(const CRect& P, CPoint scroll) const
{
    const CRect& s = m_rectStartup;
    CRect r;
    r.left = s.left - scroll.x;
    r.top = s.top - scroll.y;
    r.bottom = std::max(P.bottom - m_nMarginBottom - 17, r.top + s.Height());
    r.right = std::max(P.right - m_nMarginRight - 17, r.left + s.Width());
    if (!m_bStretchHorz)
        r.right = s.right - scroll.x;
    if (!m_bStretchVert)
        r.bottom = s.bottom - scroll.y;
    return r;
}

CRect CAbstractExtendedClass::RectForReference(CRect R, CPoint scroll) const
{
    const CRect& s = m_rectStartup;
    R.top += m_nMarginTop;
    R.left += m_nMarginLeft;
    R.bottom -= m_nMarginBottom;
    R.right -= m_nMarginRight;
    if (!m_bStretchHorz) {
        R.right = s.right - scroll.x;
        R.left = s.left - scroll.x;
    }
    if (!m_bStretchVert) {
        R.bottom = s.bottom - scroll.y;
        R.top = s.top - scroll.y;
    }
    if (!m_bFollowTop)
        R.top = s.top - scroll.y;
    if (!m_bFollowLeft)
        R.left = s.left - scroll.x;
    if (!m_bFollowBottom)
        R.bottom = s.bottom - scroll.y;
    if (!m_bFollowRight)
        R.right = s.right - scroll.x;
    return R;
}

// Example: W from 10 to 90 inside F from 0 to 100 gives left and right margins of 10.
void CAbstractExtendedClass::MarginsFrom(const CRect& W, const CRect& F)
{
    m_nMarginLeft = W.left - F.left;
    m_nMarginRight = F.right - W.right;
    m_nMarginTop = W.top - F.top;
    m_nMarginBottom = F.bottom - W.bottom;
}

void CAbstractExtendedClass::AdaptSizeToView(BOOL bRepaint)
{
    if (!HasWindow())
        return;
    CaptureStartup();
    // Without a parent P stays empty, so RectForView falls back to the start-up size.
    CRect P;
    if (CWnd* parent = m_pWnd->GetParent()) {
        parent->GetWindowRect(&P);
        parent->ScreenToClient(&P);
    }
    m_pWnd->MoveWindow(RectForView(P, ParentScroll()), bRepaint);
}

void CAbstractExtendedClass::PlaceInReference(CRect screenRect)
{
    if (CWnd* parent = m_pWnd->GetParent())
        parent->ScreenToClient(&screenRect);
    m_pWnd->MoveWindow(RectForReference(screenRect, ParentScroll()), TRUE);
}

void CAbstractExtendedClass::AdaptSizeToWnd(CWnd* pRefWnd)
{
    if (!HasWindow() || !pRefWnd)
        return;
    CaptureStartup();
    CRect R;
    pRefWnd->GetWindowRect(&R);
    PlaceInReference(R);
}

void CAbstractExtendedClass::AdaptSizeToTabCtrl(CTabCtrl* pTabCtrl, int nItem)
{
    if (!HasWindow() || !pTabCtrl || pTabCtrl->GetItemCount() == 0)
        return;
    // A negative item means the current selection; with no selection GetItemRect fails and the top
    // is not lowered by a tab's height.
    if (nItem < 0)
        nItem = pTabCtrl->GetCurSel();
    CaptureStartup();
    CRect R, tab;
    pTabCtrl->GetWindowRect(&R);
    if (pTabCtrl->GetItemRect(nItem, &tab))
        R.top += tab.Height();
    PlaceInReference(R);
}

void CAbstractExtendedClass::GetRand(CWnd* pRefWnd)
{
    if (!HasWindow() || !pRefWnd || !m_rectStartup.IsRectEmpty())
        return;
    CRect W, F;
    m_pWnd->GetWindowRect(&W);
    pRefWnd->GetWindowRect(&F);
    MarginsFrom(W, F);
}
