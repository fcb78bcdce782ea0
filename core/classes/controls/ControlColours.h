#pragma once
// The colour rules of the owner-drawn controls, as plain functions: they need no window, so the
// controls stay thin and the rules are tested by tables. COLORREF has red in the low byte.
#include "platform/base/WinTypes.h"

namespace pellix::controls {

// num / den, or 0 when den is 0: a zero-wide area or an empty range gives the first colour,
// never a NaN turned into an integer.
double Fraction(double num, double den);

// Each channel times f (f clamped to 0..1), truncated.
COLORREF Darken(COLORREF c, double f);
// Each channel times f (f at least 1), truncated and capped at 255.
COLORREF Lighten(COLORREF c, double f);
// t = 0 gives a, t = 1 gives b (the intermediate colour of GetZwischenFarbe).
COLORREF Blend(COLORREF a, COLORREF b, double t);
// Each channel below `below` plus step, capped at 255 (the nested-rectangle lightening).
COLORREF LightenBy(COLORREF c, int step, int below = 256);

// Disabled looks: luminance (3r + 6g + b) / 10 below 20 gives 0x969696, else 0xC8C8C8; the
// average grey puts (r + g + b) / 3 in all three channels.
COLORREF LuminanceGrey(COLORREF c);
COLORREF AverageGrey(COLORREF c);

// The tab look of CEnTabCtrl: the process-wide flag word, the tab colour (-1: none) and the
// system colours it falls back on.
struct TabLook {
    DWORD flags = 0;
    COLORREF tab = static_cast<COLORREF>(-1);
    COLORREF btnFace = 0xF0F0F0;
    COLORREF windowText = 0;
};
COLORREF TabColor(const TabLook& look, bool selected);
COLORREF TabTextColor(const TabLook& look, bool selected);
// Whether tabs get the vertical gradient on a display of that depth, and its end colour.
bool TabGradient(const TabLook& look, int bitsPerPixel);
COLORREF TabGradientEnd(const TabLook& look, bool selected);
// The 2-pixel row at offset i of a gradient of height h from c to e (integer, truncating).
COLORREF GradientRow(COLORREF c, COLORREF e, int i, int h);
// Column x of a horizontal gradient from `from` at left to `to` at right (both inclusive).
COLORREF GradientColumn(COLORREF from, COLORREF to, int x, int left, int right);
// Column x of CProButtonCtrl's face: its first two columns have the first colour.
COLORREF ProButtonColumn(COLORREF first, COLORREF second, int x, int left, int right);

// CButtonBenchmark: the colour of scale column i of a scale `width` wide, and its fade towards
// white with the contrast factor (1 leaves it).
COLORREF GetColorFromLine(int i, int width, COLORREF left, COLORREF middle, COLORREF right);
COLORREF FadeToWhite(COLORREF c, double contrast);

} // namespace pellix::controls
