#include "pellix/panes/LockOnlyHAView.h"

#include "pellix/panes/ShellAccess.h"

namespace {
constexpr UINT kLoadedText = 61557; // "Eine Hausaufgabe ist geladen."
constexpr UINT kChoiceText = 61558; // "Es kann momentan nur diese ..."
constexpr WPARAM kRemoveHomework = 11;
} // namespace

IMPLEMENT_DYNCREATE(CLockOnlyHAView, CFormView)

BEGIN_MESSAGE_MAP(CLockOnlyHAView, CFormView)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(CLockOnlyHAView::kLater, OnLater)
    ON_BN_CLICKED(CLockOnlyHAView::kWorkOn, OnWorkOn)
END_MESSAGE_MAP()

CLockOnlyHAView::CLockOnlyHAView()
    : CFormView(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255)), m_bmpHomework(RGB(255, 255, 255))
{
    m_fontText.CreatePointFont(180, "Arial");
    m_fontHeading.CreatePointFont(250, "Arial");
    if (m_bmpHomework.LoadImageA(pellix::panes::BaseFolder() ^ "Hausaufgabe.jpg"))
        m_bmpHomework.SetKontrast(20);
}

CLockOnlyHAView::~CLockOnlyHAView() = default;

void CLockOnlyHAView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
}

void CLockOnlyHAView::OnDraw(CDC* pDC)
{
    CFont* old = pDC->SelectObject(&m_fontHeading);
    if (m_bmpHomework.GetSafeHandle())
        m_bmpHomework.DrawBitmap(pDC, CPoint(10, 10), CSize(400, 400));
    CRect text(0, 50, 800, 800);
    if (CWnd* button = GetDlgItem(kWorkOn)) {
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        text.left = r.left;
    }
    pDC->DrawText(pellix::panes::TranslatedText(kLoadedText), &text, DT_LEFT | DT_TOP);
    text.top += 60;
    pDC->SelectObject(&m_fontText);
    pDC->DrawText(pellix::panes::TranslatedText(kChoiceText), &text, DT_LEFT | DT_TOP);
    pDC->SelectObject(old);
}

void CLockOnlyHAView::OnUpdate(CView*, LPARAM, CObject*)
{
    UpdateData(FALSE);
    pellix::panes::TranslateWindow(this);
}

HBRUSH CLockOnlyHAView::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

void CLockOnlyHAView::OnLater()
{
    pellix::panes::PostTreeCommand(kRemoveHomework);
}

void CLockOnlyHAView::OnWorkOn()
{
    pellix::panes::SelectHomeworkRoot();
}

// The platform's form view does not ask the view's colour handler for its own background, so the
// view paints its white itself.
BOOL CLockOnlyHAView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
