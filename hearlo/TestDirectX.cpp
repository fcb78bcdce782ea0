/*
 * Runs a self-check as a modal dialog, one step per one-shot timer: creating the interfaces,
 * building the codec list, then opening the input device and building a graph. Each step appends
 * OK or Fehler to m_strReport, moves the progress bar along 0..6 and arms the next timer id. A
 * failed first step skips straight to id 4. Id 4 releases the capture and ends with IDOK only if
 * all three pass flags are set.
 */
#include "hearlo/TestDirectX.h"

BEGIN_MESSAGE_MAP(CTestDirectX, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CTestDirectX::CTestDirectX(CWnd* pParent) : CDialog(IDD, pParent), CAbstractAudioinClass2(0) {}

void CTestDirectX::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 8048, m_ctrlProgress);
    DDX_Text(pDX, 8050, m_strReport);
}

BOOL CTestDirectX::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_ctrlProgress.SetRange32(0, 6);
    m_ctrlProgress.SetPos(0);
    m_strReport = "DirectX laden:\t";
    UpdateData(FALSE);
    SetTimer(1, 200, nullptr);
    return TRUE;
}

void CTestDirectX::OnTimer(UINT_PTR id)
{
    // Killing the timer first makes each one fire once, so a slow step cannot be re-entered under
    // the same id.
    KillTimer(id);
    switch (id) {
    case 1:
        m_ctrlProgress.SetPos(1);
        if (FAILED(GetInterfaces())) {
            m_strReport += "Fehler\r\n";
            SetTimer(4, 1000, nullptr);
        } else {
            m_strReport += "OK\r\n";
            m_bInterfacesPassed = 1;
            m_ctrlProgress.SetPos(2);
            m_strReport += "Codecs laden:\t\t";
            SetTimer(2, 1000, nullptr);
        }
        break;
    case 2:
        m_ctrlProgress.SetPos(3);
        if (BuildCodecArray()) {
            m_strReport += "OK\r\n";
            m_bCodecsPassed = 1;
        } else {
            m_strReport += "Fehler\r\n";
        }
        m_ctrlProgress.SetPos(4);
        m_strReport += "Audio laden:\t\t";
        SetTimer(3, 1000, nullptr);
        break;
    case 3:
        m_ctrlProgress.SetPos(5);
        if (InitInputDevice() >= 0 && BuildGraph(1, 2, CString(), CString()) >= 0) {
            m_strReport += "OK\r\n";
            m_bAudioPassed = 1;
        } else {
            m_strReport += "Fehler\r\n";
        }
        m_ctrlProgress.SetPos(6);
        SetTimer(4, 1000, nullptr);
        break;
    case 4:
        CAbstractAudioinClass2::ReleaseCapture();
        if (m_bAudioPassed && m_bCodecsPassed && m_bInterfacesPassed)
            EndDialog(IDOK);
        else
            EndDialog(IDCANCEL);
        return;
    default:
        return;
    }
    // Ids 1 to 3 reach here, so the report control shows the step just appended.
    UpdateData(FALSE);
}

void CTestDirectX::OnCancel()
{
    CAbstractAudioinClass2::ReleaseCapture();
    CDialog::OnCancel();
}
