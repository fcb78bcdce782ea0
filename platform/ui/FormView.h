#pragma once
// Form views: a view whose content is a dialog template's controls (with data exchange and
// OnInitialUpdate). When the view is smaller than its template it scrolls: scroll bars appear,
// their moves reach the view as WM_HSCROLL / WM_VSCROLL, GetScrollPos reports the position and
// the default handling of those messages moves the controls.
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"

class QScrollBar;

class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    ~CFormView() override;

    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;
    // Loads the controls' values (UpdateData(FALSE)), then the view's own update.
    void OnInitialUpdate() override;
    // The template's size in pixels (empty before creation).
    CSize GetTemplateSize() const { return m_sizeTemplate; }
    // Scrolls the content so that the template point (x, y) is at the client origin.
    void ScrollToPosition(CPoint pt);

    UINT m_nIDTemplate = 0;
    LPCSTR m_lpszTemplateName = nullptr;

protected:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCSTR lpszTemplateName);
    void OnDraw(CDC* pDC) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateBars();
    void ScrollBar(int nBar, UINT nSBCode, UINT nPos);
    CSize m_sizeTemplate;
    CSize m_baseUnits{6, 13};
    std::unique_ptr<CFont> m_pFont;
    QScrollBar* m_pBars[2] = {nullptr, nullptr};
};
