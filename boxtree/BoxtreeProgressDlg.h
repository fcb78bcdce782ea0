#pragma once
// The small progress dialog shown while a tree document is saved: one progress bar, stepped
// once per frame written.
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CBoxtreeProgressDlg : public CDialog {
    DECLARE_DYNAMIC(CBoxtreeProgressDlg)
public:
    enum { IDD = 1000 };
    static constexpr int IDC_PROGRESS = 1000;

    explicit CBoxtreeProgressDlg(CWnd* pParent = nullptr);
    ~CBoxtreeProgressDlg() override = default;

    // Creates the dialog modeless from the tree store's own template, so that another
    // library's dialog 1000 cannot stand in for it.
    BOOL CreateModeless(CWnd* pParentWnd = nullptr);

    CProgressCtrl m_Progress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};
