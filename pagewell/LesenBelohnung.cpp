/*
 * Shows the answer counts and fills two bars to percentage targets computed in the constructor.
 * DoModal shows nothing when both targets are 0. OnInitDialog sets both bars to 0..100 in steps of
 * 1 and starts the step timer. Each tick steps every bar still below its target; once both have
 * arrived, the step timer is swapped for a close timer that cancels after five seconds. StopTimers
 * runs on cancel and on destroy.
 */
#include "pagewell/LesenBelohnung.h"

#include "core/classes/app/WinAppEx.h"

namespace {
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMs = 12;
constexpr UINT_PTR kCloseTimer = 2;
constexpr UINT kCloseMs = 5000;
} // namespace

IMPLEMENT_DYNAMIC(CLesenBelohnung, CDialog)

BEGIN_MESSAGE_MAP(CLesenBelohnung, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CLesenBelohnung::CLesenBelohnung(CWnd* pParent, int right, int wrong, int count)
    : CDialog(IDD, pParent), m_nRight(right), m_nWrong(wrong)
{
    // A count of 0 leaves both targets at 0, so DoModal returns at once. For example, 3 right and
    // 1 wrong of 4 gives targets 75 and 25.
    if (count != 0) {
        m_dRightTarget = right * 100.0 / count;
        m_dWrongTarget = wrong * 100.0 / count;
    }
}

CLesenBelohnung::~CLesenBelohnung() = default;

INT_PTR CLesenBelohnung::DoModal()
{
    if (m_dRightTarget == 0 && m_dWrongTarget == 0)
        return IDCANCEL;
    return CDialog::DoModal();
}

void CLesenBelohnung::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kRightBar, m_barRight);
    DDX_Control(pDX, kWrongBar, m_barWrong);
}

BOOL CLesenBelohnung::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(nullptr);
        app->Translate(this);
    }
    SetDlgItemInt(kRightCount, static_cast<UINT>(m_nRight));
    SetDlgItemInt(kWrongCount, static_cast<UINT>(m_nWrong));
    for (auto [id, bitmap] : {std::pair{kRightPicture, &m_bmpRight}, std::pair{kWrongPicture, &m_bmpWrong}})
        if (auto* picture = static_cast<CStatic*>(GetDlgItem(id)); picture && bitmap->LoadBitmap(id))
            picture->SetBitmap(static_cast<HBITMAP>(bitmap->GetSafeHandle()));
    for (CProgressCtrl* bar : {&m_barRight, &m_barWrong}) {
        bar->SetRange(0, 100);
        bar->SetStep(1);
    }
    // Without a step timer the bars would never fill, so the dialog closes.
    if (!SetTimer(kStepTimer, kStepMs, nullptr))
        OnCancel();
    return TRUE;
}

void CLesenBelohnung::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kCloseTimer) {
        OnCancel();
        return;
    }
    if (nIDEvent != kStepTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // The targets may have fractions: 66.67 steps the bar until 67. A target of 75 takes 75 ticks,
    // nominally 0.9 s.
    if (m_dRightTarget > m_barRight.GetPos())
        m_barRight.StepIt();
    if (m_dWrongTarget > m_barWrong.GetPos())
        m_barWrong.StepIt();
    if (m_dRightTarget <= m_barRight.GetPos() && m_dWrongTarget <= m_barWrong.GetPos()) {
        KillTimer(kStepTimer);
        SetTimer(kCloseTimer, kCloseMs, nullptr);
    }
}

void CLesenBelohnung::StopTimers()
{
    // KillTimer needs a window; without one there are no timers to kill.
    if (!GetSafeHwnd())
        return;
    KillTimer(kStepTimer);
    KillTimer(kCloseTimer);
}

void CLesenBelohnung::OnCancel()
{
    StopTimers();
    CDialog::OnCancel();
}

void CLesenBelohnung::OnDestroy()
{
    StopTimers();
    CDialog::OnDestroy();
}
