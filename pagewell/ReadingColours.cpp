/*
 * Blends colours channel by channel over a background and applies the result to the text colours
 * before and after the reading cursor.
 */
#include "pagewell/ReadingColours.h"

#include <algorithm>

namespace pagewell {

// Example: colour 200 over back 100 at 50 % gives 150. Percentages below 0 or above 100 can leave
// the range and are clamped to 0–255. Only the three low bytes are built, so the top byte of
// COLORREF comes out 0.
COLORREF BlendColour(COLORREF colour, COLORREF back, int percent)
{
    auto channel = [&](int shift) {
        const int b = static_cast<int>((back >> shift) & 0xFF);
        const int c = static_cast<int>((colour >> shift) & 0xFF);
        const int value = static_cast<int>(b + (c - b) * static_cast<double>(percent) / 100.0);
        return static_cast<COLORREF>(std::clamp(value, 0, 255)) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

void TextColoursAroundCursor(const tagTextPropStruct& props, COLORREF& before, COLORREF& after)
{
    const COLORREF text = props.nTextFarbeLesefenster;
    // The text contrast bKontrast is used as the blend percentage.
    const COLORREF blended = BlendColour(text, props.nHintergrundfarbeLesefenster, props.bKontrast);
    switch (props.nTextdarstellung) {
    case 0:
        before = after = blended;
        break;
    case 1:
    case 2:
        before = text;
        after = blended;
        break;
    case 3:
    case 4:
        before = blended;
        after = text;
        break;
    default:
        break;
    }
}

} // namespace pagewell
