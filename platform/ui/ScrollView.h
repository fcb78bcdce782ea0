#pragma once
// Scroll views: a view whose content (sizeTotal, in pixels) may be larger than its pane. When
// it is, scroll bars appear; their moves reach the view as WM_HSCROLL / WM_VSCROLL and the
// default handling of those scrolls: child windows move with the content, and OnDraw paints
// with the viewport origin moved by the scroll position (OnPrepareDC).
#include "platform/ui/FrameWnd.h"

class QScrollBar;

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    ~CScrollView() override;

    // Page and line steps: a zero component means the pane's extent for the page and a tenth
    // of the page for the line. Only MM_TEXT (pixels) is used by our views.
    static const SIZE sizeDefault;
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault, const SIZE& sizeLine = sizeDefault);
    CSize GetTotalSize() const { return m_totalLog; }
    // The content point at the client area's top-left corner.
    CPoint GetScrollPosition() const;
    // Scrolls so that content point pt is at the client origin, as far as the content allows.
    void ScrollToPosition(POINT pt);

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

protected:
    CScrollView();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void MakeBars();
    void UpdateBars();
    void ScrollBar(int nBar, UINT nSBCode, UINT nPos);
    int m_nMapMode = MM_TEXT;
    CSize m_totalLog;
    CSize m_pageLog;
    CSize m_lineLog;
    QScrollBar* m_pBars[2] = {nullptr, nullptr};
};
