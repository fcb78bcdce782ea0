#pragma once
// The About box (dialog 100): the version text, an empty second line and the system report,
// whose rows naming an existing file open that file on a double click.
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CAboutDlg : public CDialog {
    DECLARE_DYNAMIC(CAboutDlg)
public:
    enum { IDD = 100 };
    enum : UINT { kIdVersion = 21216, kIdSecondLine = 1067, kIdList = 1070 };

    explicit CAboutDlg(CWnd* pParent = nullptr);

    // The report's list, filled by OnInitDialog.
    CListCtrl m_List;

    // Opens the file a row's second column names with the desktop, when it is an existing
    // document; FALSE otherwise.
    BOOL OpenRowFile(int row);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
