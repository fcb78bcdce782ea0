/*
 * Shows a fixed page that holds no data: OnUpdate only refreshes and translates the template, and
 * OnCtlColor returns the same white brush for every control and for the view, while OnEraseBkgnd
 * fills the background with it.
 */
#include "pellix/homework/HausaufgabeDammagedView.h"

#include "pellix/panes/ShellAccess.h"

IMPLEMENT_DYNCREATE(CHausaufgabeDammagedView, CFormView)

BEGIN_MESSAGE_MAP(CHausaufgabeDammagedView, CFormView)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CHausaufgabeDammagedView::CHausaufgabeDammagedView()
    : CFormView(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
}

CHausaufgabeDammagedView::~CHausaufgabeDammagedView() = default;

void CHausaufgabeDammagedView::OnUpdate(CView*, LPARAM, CObject*)
{
    UpdateData(FALSE);
    pellix::panes::TranslateWindow(this);
}

HBRUSH CHausaufgabeDammagedView::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

BOOL CHausaufgabeDammagedView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
