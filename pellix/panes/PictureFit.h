#pragma once
// Fitting a picture into a rectangle with its proportions: a picture relatively taller than the
// rectangle fills its height, any other its width; the result is centred in the rectangle.
// Printing a reward picture and showing it in its dialog both fit this way.
#include "platform/base/WinTypes.h"

namespace pellix::panes {

// Empty when the picture or the area has no size.
CRect FitPicture(CSize picture, const CRect& area);

} // namespace pellix::panes
