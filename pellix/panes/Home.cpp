#include "pellix/panes/Home.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/ui/ContextHelp.h"
#include "pellix/panes/ShellAccess.h"

IMPLEMENT_DYNCREATE(CHome, CFormView)

BEGIN_MESSAGE_MAP(CHome, CFormView)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_BN_CLICKED(CHome::kDescription, OnDescription)
END_MESSAGE_MAP()

CHome::CHome() : CFormView(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    m_fontWelcome.CreatePointFont(200, "Arial");
    m_fontTitle.CreatePointFont(200, "Arial");
    m_fontEdition.CreatePointFont(400, "Arial");
}

CHome::~CHome() = default;

void CHome::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
}

void CHome::OnInitialUpdate()
{
    ShowPicture();
    CFormView::OnInitialUpdate();
}

// The switcher gives a new pane no initial update, only the document update that ends the switch:
// the picture is set at whichever comes first.
void CHome::ShowPicture()
{
    if (auto* picture = static_cast<CStatic*>(GetDlgItem(kPicture)); picture && !m_bmpPicture.GetSafeHandle() &&
                                                                       m_bmpPicture.LoadBitmap(kPictureBitmap))
        picture->SetBitmap(static_cast<HBITMAP>(m_bmpPicture.GetSafeHandle()));
}

void CHome::OnUpdate(CView*, LPARAM, CObject*)
{
    ShowPicture();
    for (auto [id, font] : {std::pair{kWelcome, &m_fontWelcome}, std::pair{kTitle, &m_fontTitle},
                            std::pair{kEdition, &m_fontEdition}})
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(font);
    UpdateData(FALSE);
    pellix::panes::TranslateWindow(this);
    // A pane the switcher just made has not been erased yet: its white comes with the erase.
    Invalidate(TRUE);
}

HBRUSH CHome::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

void CHome::OnDescription()
{
    if (CWinAppEx* app = AfxGetAppEx())
        app->WinHelpA(kDescriptionTopic, HELP_CONTEXT);
}

void CHome::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    for (UINT id : {kPicture, kWelcome, kHint, kDescription, kTitle, kEdition, kMaker}) {
        CWnd* control = GetDlgItem(id);
        if (!control)
            continue;
        CRect r;
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        control->MoveWindow((cx - r.Width()) / 2, r.top, r.Width(), r.Height());
    }
}

// The platform's form view does not ask the view's colour handler for its own background, so the
// view paints its white itself.
BOOL CHome::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
