#pragma once
// The reading colours shared by the reading-text control and the colour preview: a colour
// blended over the background by a percentage, and the text colours before and after the
// cursor by the text display mode.
#include "core/classes/text/TextProp.h"

namespace pagewell {

// Channel by channel: back + (colour - back) x percent / 100, in floating point, truncated.
COLORREF BlendColour(COLORREF colour, COLORREF back, int percent);

// The text colour blended with the text contrast over the background: 0 both blended; 1, 2 the
// plain text colour before the cursor, blended after; 3, 4 the other way round; other display
// modes leave both as they were.
void TextColoursAroundCursor(const tagTextPropStruct& props, COLORREF& before, COLORREF& after);

} // namespace pagewell
