#pragma once
// Shown while no homework is loaded: a drawn page that tells where homework comes from, and the
// button that asks the navigation tree to search the media for it.
#include "core/classes/controls/ButtonWithIcon.h"
#include "core/classes/imaging/EnBitmap.h"
#include "pellix/panes/AbstractRightView.h"
#include "platform/ui/ui.h"

class CHausaufgabeView : public CFormView, public CAbstractRightView {
    DECLARE_DYNCREATE(CHausaufgabeView)
public:
    enum { IDD = 31317 };
    static constexpr UINT kSearch = 1001;

    ~CHausaufgabeView() override;
    CWnd* GetView() override { return this; }

    CButtonWithIcon m_btnSearch;
    CBrush m_brushWhite;
    CFont m_fontLarge; // 25 pt
    CFont m_fontSmall; // 15 pt
    CEnBitmap m_bmpLarge;
    CEnBitmap m_bmpSmall;
    // Said first on the page when the homework the learner was on has gone (its medium pulled).
    CString m_strNotice;

protected:
    CHausaufgabeView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSearch();
    DECLARE_MESSAGE_MAP()
};
