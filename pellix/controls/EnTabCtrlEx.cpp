/*
 * Sets up the flat tab control so that it paints its own page background and follows its parent's
 * size. It also makes every tab as wide as the widest one, measured from the shown tabs.
 */
#include "pellix/controls/EnTabCtrlEx.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CEnTabCtrlEx, CEnTabCtrl)

BEGIN_MESSAGE_MAP(CEnTabCtrlEx, CEnTabCtrl)
END_MESSAGE_MAP()

CEnTabCtrlEx::CEnTabCtrlEx() : CAbstractExtendedClass(this)
{
    // The page background is painted by the flat look.
    m_bCostumBkgnd = 1;
}

CEnTabCtrlEx::~CEnTabCtrlEx() = default;

void CEnTabCtrlEx::PreSubclassWindow()
{
    CEnTabCtrl::PreSubclassWindow();
    // Unlike the button, this runs the base class's subclass step first and adapts the size
    // afterwards.
    AdaptSizeToView(1);
}

void CEnTabCtrlEx::AdjustMinTabWidth()
{
    const int tabs = GetItemCount();
    if (tabs <= 0)
        return;
    int widest = 0;
    for (int i = 0; i < tabs; ++i) {
        CRect r;
        if (GetItemRect(i, &r))
            widest = std::max(widest, r.Width());
    }
    // Example: tabs measured at 20 and 140 pixels set a minimum of 140. A tab whose rectangle
    // cannot be read adds nothing to the maximum.
    SetMinTabWidth(widest);
}
