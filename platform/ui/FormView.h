#pragma once
// Form views: a view whose content is a dialog template's controls (with data exchange and
// OnInitialUpdate). It scrolls as a scroll view (ScrollView.h) whose content is the template:
// when the view is smaller than its template, scroll bars appear and the controls move.
#include "platform/ui/Dialog.h"
#include "platform/ui/ScrollView.h"

class CFormView : public CScrollView {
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

    UINT m_nIDTemplate = 0;
    LPCSTR m_lpszTemplateName = nullptr;

protected:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCSTR lpszTemplateName);
    void OnDraw(CDC* pDC) override;

private:
    CSize m_sizeTemplate;
    CSize m_baseUnits{6, 13};
    std::unique_ptr<CFont> m_pFont;
};
