#pragma once
// Set-up dialogs of the microphone: the recognizer test (8001), the microphone sensitivity for
// voice onsets (8002) and the self-running check of the multimedia support (8005).
#include "core/classes/controls/ButtonColour.h"
#include "core/classes/controls/ProSliderCtrl.h"
#include "hearlo/ASR.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CSetMicLevelDlg : public CDialog {
public:
    enum { IDD = 8001 };
    explicit CSetMicLevelDlg(CWnd* pParent = nullptr);

    CProgressCtrl m_ctrlLevel;  // 8007
    CSliderCtrl m_ctrlSlider;   // 8008
    CProgressCtrl m_ctrlSNR;    // 8005
    int m_nSliderPos = -1;
    CString m_strLastWord;
    CString m_strLastError;
    CASR m_ASR;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnReleasedCaptureSlider(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnRecognizer(WPARAM code, LPARAM item);
    DECLARE_MESSAGE_MAP()
};
