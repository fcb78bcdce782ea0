#pragma once
// Dialog 8005: checks the multimedia support in timed steps and ends with OK when all passed.
#include "hearlo/AbstractAudioinClass2.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CTestDirectX : public CDialog, public CAbstractAudioinClass2 {
public:
    enum { IDD = 8005 };
    explicit CTestDirectX(CWnd* pParent = nullptr);

    CProgressCtrl m_ctrlProgress; // 8048
    CString m_strReport;
    int m_bAudioPassed = 0;
    int m_bCodecsPassed = 0;
    int m_bInterfacesPassed = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
};
