#pragma once
// A mix-in for controls that follow the size of their parent, of a reference window or of a tab
// control's page area: margins, per-axis stretching and per-edge anchoring, relative to the
// position the control had at its first layout call (captured then, in the parent's client
// coordinates). The rectangle arithmetic is in the Rect* members, which need no window.
#include "platform/ui/ui.h"

class CAbstractExtendedClass {
public:
    explicit CAbstractExtendedClass(CWnd* pWnd);
    CAbstractExtendedClass(const CAbstractExtendedClass&) = default;
    CAbstractExtendedClass& operator=(const CAbstractExtendedClass&) = default;
    virtual ~CAbstractExtendedClass();

    virtual void AdaptSizeToView(BOOL bRepaint);
    virtual void AdaptSizeToWnd(CWnd* pRefWnd);
    virtual void AdaptSizeToTabCtrl(CTabCtrl* pTabCtrl, int nItem);

    // Takes the margins from the window's current placement inside the reference window, as
    // long as the start-up rectangle has not been captured.
    void GetRand(CWnd* pRefWnd);
    const CRect& GetStartupSize() const { return m_rectStartup; }

    // Where the window goes: inside the parent rectangle P (parent's client coordinates), and
    // inside a reference rectangle R (same coordinates), with the parent's scroll positions.
    CRect RectForView(const CRect& P, CPoint scroll) const;
    CRect RectForReference(CRect R, CPoint scroll) const;
    // The margins that reproduce window rectangle W inside reference rectangle F.
    void MarginsFrom(const CRect& W, const CRect& F);

    int m_bStretchVert = 1;
    int m_bStretchHorz = 1;
    int m_nMarginTop = 3;
    int m_nMarginLeft = 3;
    int m_nMarginBottom = 3;
    int m_nMarginRight = 3;
    int m_bFollowTop = 1;
    int m_bFollowLeft = 1;
    int m_bFollowBottom = 1;
    int m_bFollowRight = 1;
    CWnd* m_pWnd = nullptr;
    CRect m_rectStartup;

protected:
    int AutoScaleToResolution() { return 0; }

private:
    bool HasWindow() const;
    void CaptureStartup();
    CPoint ParentScroll() const;
    void PlaceInReference(CRect screenRect);
};
