#pragma once
// The base of the main program's form views: tooltips as the dialog base gives them.
#include "platform/ui/ui.h"

class CFormViewEx : public CFormView {
    DECLARE_DYNCREATE(CFormViewEx)
public:
    ~CFormViewEx() override;

protected:
    explicit CFormViewEx(UINT nIDTemplate);
    explicit CFormViewEx(LPCSTR lpszTemplateName);
    CFormViewEx();
    virtual BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    static CString s_strToolTip;
};
