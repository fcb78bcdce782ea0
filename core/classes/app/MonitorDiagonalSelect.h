#pragma once
// The dialog in which the user picks the screen diagonal in inches. When the diagonal was
// measured reliably the choice is locked and a note says so.
#include "platform/ui/Dialog.h"

class CMonitorDiagonalSelect : public CDialog {
    DECLARE_DYNAMIC(CMonitorDiagonalSelect)
public:
    enum { IDD = 30104 };
    enum : int { IDC_MONITOR = 31001, IDC_DETECTED_NOTE = 31041, IDC_OK = 31046, IDC_CANCEL = 31047 };

    CMonitorDiagonalSelect(int diagonal, int detected, CWnd* pParent = nullptr);
    explicit CMonitorDiagonalSelect(CWnd* pParent = nullptr);

    CString m_strDiagonal;
    int m_nDetected = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnEditchangeMonitor();
    afx_msg void OnOwnCancel();
    DECLARE_MESSAGE_MAP()
};

namespace pellix::core {
// The text the diagonal box keeps while the user types: only the leading number ("1x" -> "1",
// "x" -> "0"); a text that is already that number stays as it is.
CString MonitorDiagonalText(const CString& typed);
} // namespace pellix::core
