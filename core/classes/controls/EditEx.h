#pragma once
// A plain edit of core's own whose focus handlers add nothing to the edit's.
#include "platform/ui/Controls.h"

class CEditEx : public CEdit {
    DECLARE_DYNAMIC(CEditEx)
protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()
};
