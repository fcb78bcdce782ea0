#pragma once
// Shown when the last search found homework files and none of them opened: one line.
#include "platform/ui/ui.h"

class CHausaufgabeDammagedView : public CFormView {
    DECLARE_DYNCREATE(CHausaufgabeDammagedView)
public:
    enum { IDD = 31323 };
    ~CHausaufgabeDammagedView() override;

protected:
    CHausaufgabeDammagedView();
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brushWhite;
};
