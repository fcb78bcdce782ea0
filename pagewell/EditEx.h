#pragma once
// An edit on a white background. It lives in pagewell's own namespace and is not exported, and
// it has no run-time class: core has an edit class of the same name, and the program loads both
// libraries.
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"

namespace pagewell {

class __attribute__((visibility("hidden"))) CEditEx : public CEdit {
public:
    CEditEx();
    ~CEditEx() override;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brushWhite;
};

} // namespace pagewell
