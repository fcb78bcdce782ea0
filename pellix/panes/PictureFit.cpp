/*
 * Computes the fitted rectangle by comparing the two aspect ratios crosswise, scaling the other
 * side with integer division and centring what is left over. Any picture or area with no size
 * gives an empty rectangle.
 */
#include "pellix/panes/PictureFit.h"

namespace pellix::panes {

CRect FitPicture(CSize picture, const CRect& area)
{
    const int aw = area.Width();
    const int ah = area.Height();
    if (picture.cx <= 0 || picture.cy <= 0 || aw <= 0 || ah <= 0)
        return CRect();
    // Ratios compared crosswise in 64 bits: no rounding decides which side fills.
    const long long ph = picture.cy, pw = picture.cx;
    int w, h;
    // Example: a 200x100 picture in a 100x100 area. 100*100 > 100*200 is false, so w = 100, h = 50
    // and y = top + 25.
    if (ph * aw > static_cast<long long>(ah) * pw) {
        h = ah;
        w = static_cast<int>(pw * ah / ph);
    } else {
        w = aw;
        h = static_cast<int>(ph * aw / pw);
    }
    const int x = area.left + (aw - w) / 2;
    const int y = area.top + (ah - h) / 2;
    return CRect(x, y, x + w, y + h);
}

} // namespace pellix::panes
