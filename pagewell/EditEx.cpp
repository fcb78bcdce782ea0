/*
 * Paints the edit on white: the reflected control-colour message sets a white text background and
 * returns the white brush made once in the constructor.
 */
#include "pagewell/EditEx.h"

#include "platform/ui/DC.h"

namespace pagewell {

BEGIN_MESSAGE_MAP(CEditEx, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CEditEx::CEditEx()
{
    m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CEditEx::~CEditEx() = default;

HBRUSH CEditEx::CtlColor(CDC* pDC, UINT)
{
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
}

} // namespace pagewell
