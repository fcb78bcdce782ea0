#pragma once
// The platform colour dialog with a settable title (the platform dialog's own m_strTitle; an
// empty one leaves the platform's title), run with the application's modal-dialog flag cleared.
#include "platform/ui/ui.h"

class CColorDialogEx : public CColorDialog {
public:
    explicit CColorDialogEx(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    ~CColorDialogEx() override;

    INT_PTR DoModal() override;
};
