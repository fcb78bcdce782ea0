#pragma once
// A small notice that data is being saved.
#include "platform/ui/ui.h"

class CSavingDlg : public CDialog {
public:
    enum { IDD = 31311 };
    explicit CSavingDlg(CWnd* pParent = nullptr);
    ~CSavingDlg() override;

protected:
    BOOL OnInitDialog() override;
};
