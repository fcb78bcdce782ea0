/*
 * Per-channel COLORREF arithmetic for the owner-drawn controls. PerChannel applies one rule to
 * red, green and blue, and Clamp255 truncates each result and limits it to a byte. The tab
 * functions pick colours from the flag bits of a TabLook. The gradient functions divide through
 * Fraction, so an empty range gives the start colour.
 */
#include "core/classes/controls/ControlColours.h"

#include "core/CoreFunctions.h"

#include <algorithm>

namespace pellix::controls {

namespace {
template <class F>
COLORREF PerChannel(COLORREF c, F f)
{
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}
// Truncates toward zero before clamping: 280.7 gives 255 and -3.2 gives 0.
BYTE Clamp255(double v)
{
    return static_cast<BYTE>(std::clamp(static_cast<int>(v), 0, 255));
}
} // namespace

double Fraction(double num, double den)
{
    return den == 0 ? 0.0 : num / den;
}

COLORREF Darken(COLORREF c, double f)
{
    f = std::clamp(f, 0.0, 1.0);
    return PerChannel(c, [f](BYTE v) { return Clamp255(v * f); });
}

COLORREF Lighten(COLORREF c, double f)
{
    // A factor below 1 is raised to 1, so this never darkens. A channel of 200 at 1.4 is 280,
    // capped to 255.
    f = std::max(f, 1.0);
    return PerChannel(c, [f](BYTE v) { return Clamp255(std::min(v * f, 255.0)); });
}

COLORREF Blend(COLORREF a, COLORREF b, double t)
{
    return GetZwischenFarbe(a, b, t);
}

COLORREF LightenBy(COLORREF c, int step, int below)
{
    // With step 20 and below 240, a channel of 230 becomes 250 and a channel of 245 is left as it
    // is.
    return PerChannel(c, [=](BYTE v) { return v < below ? Clamp255(std::min(v + step, 255)) : v; });
}

COLORREF LuminanceGrey(COLORREF c)
{
    // RGB(10, 20, 5) gives (30 + 120 + 5) / 10 = 15, which is below 20, so the darker grey.
    const int lum = (3 * GetRValue(c) + 6 * GetGValue(c) + GetBValue(c)) / 10;
    return lum < 20 ? 0x969696u : 0xC8C8C8u;
}

COLORREF AverageGrey(COLORREF c)
{
    const BYTE g = static_cast<BYTE>((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
    return RGB(g, g, g);
}

namespace {
COLORREF TabBase(const TabLook& look, DWORD baseFlags)
{
    // TabColor passes bit 0x02 and TabTextColor passes 0x03, so for the text colour either bit
    // selects the tab colour.
    return (look.flags & baseFlags) && look.tab != static_cast<COLORREF>(-1) ? look.tab : look.btnFace;
}
} // namespace

COLORREF TabColor(const TabLook& look, bool selected)
{
    const COLORREF base = TabBase(look, 0x02);
    if (selected)
        return (look.flags & 0x04) ? Lighten(base, 1.4) : look.btnFace;
    // Bit 0x01 without 0x10 keeps an unselected tab at the plain tab colour. Otherwise it is the
    // base darkened to 90%.
    if ((look.flags & 0x01) && !(look.flags & 0x10))
        return look.tab == static_cast<COLORREF>(-1) ? look.btnFace : look.tab;
    return Darken(base, 0.9);
}

COLORREF TabTextColor(const TabLook& look, bool selected)
{
    return selected ? look.windowText : Darken(TabBase(look, 0x03), 0.1);
}

bool TabGradient(const TabLook& look, int bitsPerPixel)
{
    return (look.flags & 0x08) && bitsPerPixel >= 16;
}

COLORREF TabGradientEnd(const TabLook& look, bool selected)
{
    return selected ? look.btnFace : Darken(TabBase(look, 0x02), 0.7);
}

COLORREF GradientRow(COLORREF c, COLORREF e, int i, int h)
{
    if (h <= 0)
        return c;
    // A channel going from 100 to 200 over h 10 gives 100 + 300 / 10 = 130 at i 3.
    auto ch = [=](int vc, int ve) { return Clamp255(vc + i * (ve - vc) / h); };
    return RGB(ch(GetRValue(c), GetRValue(e)), ch(GetGValue(c), GetGValue(e)), ch(GetBValue(c), GetBValue(e)));
}

COLORREF GradientColumn(COLORREF from, COLORREF to, int x, int left, int right)
{
    return Blend(from, to, Fraction(x - left, right - left));
}

COLORREF ProButtonColumn(COLORREF first, COLORREF second, int x, int left, int right)
{
    if (x < left + 2)
        return first;
    // The fraction counts from left + 1, so on a face 100 wide, column left + 2 gets 1/100 of the
    // way to second.
    return GetZwischenFarbe(first, second, Fraction(x - left - 1, right - left));
}

COLORREF GetColorFromLine(int i, int width, COLORREF left, COLORREF middle, COLORREF right)
{
    const double half = width / 2.0;
    COLORREF from = left, to = middle;
    // Columns from half onward blend middle to right, with i counted from the middle. With width
    // 100, i 25 gives k 0.5, halfway between left and middle, and i 50 gives exactly middle.
    if (i >= half) {
        i -= width / 2;
        from = middle;
        to = right;
    }
    const double k = 1.0 - Fraction(i, half);
    auto ch = [k](int f, int t) { return Clamp255(t + (f - t) * k); };
    return RGB(ch(GetRValue(from), GetRValue(to)), ch(GetGValue(from), GetGValue(to)), ch(GetBValue(from), GetBValue(to)));
}

COLORREF FadeToWhite(COLORREF c, double contrast)
{
    if (contrast == 1.0)
        return c;
    // At contrast 0.5, a channel of 55 becomes 255 - 200 * 0.5 = 155.
    return PerChannel(c, [contrast](BYTE v) { return Clamp255(255 + (v - 255) * (1 - contrast)); });
}

} // namespace pellix::controls
