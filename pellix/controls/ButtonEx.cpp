/*
 * Registers the button for runtime type lookup and gives it an empty message map. Before the
 * window is subclassed, it asks the shared base class to make the button follow its parent's size.
 */
#include "pellix/controls/ButtonEx.h"

IMPLEMENT_DYNAMIC(CButtonEx, CButton)

BEGIN_MESSAGE_MAP(CButtonEx, CButton)
END_MESSAGE_MAP()

CButtonEx::CButtonEx() : CAbstractExtendedClass(this) {}

CButtonEx::~CButtonEx() = default;

void CButtonEx::PreSubclassWindow()
{
    AdaptSizeToView(1);
    CButton::PreSubclassWindow();
}
