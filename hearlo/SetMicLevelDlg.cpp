/*
 * Drives the recognizer test dialog with a CASR of its own; because this window is set as the
 * trigger window, its events arrive here as WM_ASR_EVENT. Timer 42 copies the level and
 * signal-to-noise values into the bars every 100 ms. The slider sets the gain inverted (position =
 * 65535 - gain). OK saves the gain to the registry, and Cancel reads the stored gain back. Window
 * updates stay locked from start-up until the first code 1 event has read the gain.
 */
#include "hearlo/SetMicLevelDlg.h"

#include "core/classes/app/CompanyKey.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/WinApp.h"

BEGIN_MESSAGE_MAP(CSetMicLevelDlg, CDialog)
    ON_WM_TIMER()
    ON_NOTIFY(NM_RELEASEDCAPTURE, 8008, OnReleasedCaptureSlider)
    ON_MESSAGE(WM_ASR_EVENT, OnRecognizer)
END_MESSAGE_MAP()

CSetMicLevelDlg::CSetMicLevelDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CSetMicLevelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 8007, m_ctrlLevel);
    DDX_Control(pDX, 8008, m_ctrlSlider);
    DDX_Control(pDX, 8005, m_ctrlSNR);
    DDX_Slider(pDX, 8008, m_nSliderPos);
    DDX_Text(pDX, 8011, m_strLastWord);
    DDX_Text(pDX, 8012, m_strLastError);
}

BOOL CSetMicLevelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(TRUE);
    LockWindowUpdate();
    // A nonzero result means failure; the overridden OnCancel restores the stored gain and then
    // ends the dialog.
    if (m_ASR.InitialiseEngine() != 0) {
        UnlockWindowUpdate();
        ::MessageBox(GetSafeHwnd(), "Kann Mikrofoneingang nicht aktivieren", AfxGetAppName(), MB_OK | MB_ICONERROR);
        OnCancel();
        return TRUE;
    }
    m_ASR.m_pTriggerWnd = this;
    m_ASR.StartRecognition();
    m_ctrlSNR.SetRange32(0, 9600);
    m_ctrlLevel.SetRange32(-7200, 1800);
    m_ctrlSlider.SetRange(0, 65535, FALSE);
    m_ctrlSlider.SetPageSize(6553);
    UpdateData(FALSE);
    // -1 marks the gain as not yet read; OnRecognizer reads it on the first code 1 event.
    m_nSliderPos = -1;
    SetTimer(42, 100, nullptr);
    return TRUE;
}

void CSetMicLevelDlg::OnTimer(UINT_PTR id)
{
    if (id != 42)
        return;
    // Each display value goes into its own bar.
    m_ctrlLevel.SetPos(m_ASR.m_nLevel);
    m_ctrlSNR.SetPos(m_ASR.m_nSNR);
}

LRESULT CSetMicLevelDlg::OnRecognizer(WPARAM code, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const CASRResultItem*>(lParam);
    // Code 9 shows an error text. Code 12 shows the word with its value only for the first result
    // (index 0) with a value above 2000, and clears the error. For example, a stored gain of 49152
    // puts the slider at 16383.
    if (code == 1 && m_nSliderPos == -1) {
        m_ASR.ReadMicGain(pellix::core::CompanyAppKeyPath());
        m_nSliderPos = 65535 - m_ASR.GetMicGain();
        UnlockWindowUpdate();
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    } else if (code == 9 && item) {
        m_strLastError = item->strText;
    } else if (code == 12 && item && item->nIndex == 0 && item->nValue > 2000) {
        CString text;
        text.Format("%s  %d", static_cast<LPCSTR>(item->strText), item->nValue);
        m_strLastWord = text;
        m_strLastError.Empty();
    }
    UpdateData(FALSE);
    return 0;
}

void CSetMicLevelDlg::OnReleasedCaptureSlider(NMHDR*, LRESULT* pResult)
{
    UpdateData(TRUE);
    m_ASR.SetMicGain(65535 - m_nSliderPos);
    *pResult = 0;
}

void CSetMicLevelDlg::OnOK()
{
    m_ASR.SaveMicGain(pellix::core::CompanyAppKeyPath());
    CDialog::OnOK();
}

void CSetMicLevelDlg::OnCancel()
{
    m_ASR.ReadMicGain(pellix::core::CompanyAppKeyPath());
    CDialog::OnCancel();
}
