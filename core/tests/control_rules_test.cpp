// The colour and geometry rules of the owner-drawn controls and the layout mix-in: tables, no
// window.
#include <ios>

#include "core/classes/controls/AbstractExtendedClass.h"
#include "core/classes/controls/ControlColours.h"
#include "core/classes/controls/ControlGeometry.h"

#include <gtest/gtest.h>

using namespace pellix::controls;

namespace {

// Darken scales each channel by a factor clamped to 0..1: 0x64, 0x96 and 0xC8 at 0.9 give 90, 135
// and 180. Lighten scales by at least 1 and caps at 255: at 1.4 they give 140, 210 and 280, capped
// to 255. Blend truncates, so half of 255 is 127. LightenBy keeps channels at or above its limit
// (250 and 246 stay) and steps the others (245 + 10 = 255). AverageGrey of 30, 60, 90 is 60.
TEST(ControlColours, DarkenLightenBlendAndGreys)
{
    struct Case {
        const char* what;
        COLORREF got, want;
    } cases[] = {
        {"darken 0.9", Darken(0x6496C8, 0.9), 0x5A87B4},
        {"darken clamps above 1", Darken(0x6496C8, 1.5), 0x6496C8},
        {"darken clamps below 0", Darken(0x6496C8, -1), 0},
        {"lighten 1.4 caps at 255", Lighten(0x6496C8, 1.4), 0x8CD2FF},
        {"lighten below 1 is 1", Lighten(0x6496C8, 0.5), 0x6496C8},
        {"blend 0 gives a", Blend(0x0000FF, 0xFF0000, 0), 0x0000FF},
        {"blend 1 gives b", Blend(0x0000FF, 0xFF0000, 1), 0xFF0000},
        {"blend half", Blend(0x000000, 0xFFFFFF, 0.5), 0x7F7F7F},
        {"nested step keeps 246 and more", LightenBy(0xF6F5FA, 10, 246), 0xF6FFFA},
        {"channel step caps at 255", LightenBy(0xF0F0F0, 20), 0xFFFFFF},
        {"luminance grey of black", LuminanceGrey(0), 0x969696},
        {"luminance grey of a light colour", LuminanceGrey(0xDCFFFF), 0xC8C8C8},
        {"luminance 19 is dark", LuminanceGrey(RGB(0, 0, 199)), 0x969696},
        {"average grey", AverageGrey(RGB(30, 60, 90)), 0x3C3C3C},
    };
    // The text after << names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// The table shows the flag bits: 0x01 fills unselected tabs with the tab colour, falling back to
// the face when the tab colour is -1; 0x02 darkens the tab colour instead; 0x04 lightens the
// selected tab by 1.4. With 0x10 set, 0x01 no longer fills with the plain tab colour and the
// unselected text is darkened from the tab colour. Selected text is 0 in every case, the look's
// last member.
TEST(ControlColours, TabColoursPerLookFlag)
{
    const COLORREF face = 0xF0F0F0, tab = 0xFFFFDC;
    struct Case {
        DWORD flags;
        COLORREF tabColour;
        COLORREF selected, unselected, unselectedText;
    } cases[] = {
        {0x00, tab, face, Darken(face, 0.9), Darken(face, 0.1)},
        {0x01, tab, face, tab, Darken(tab, 0.1)},
        {0x01, static_cast<COLORREF>(-1), face, face, Darken(face, 0.1)},
        {0x02, tab, face, Darken(tab, 0.9), Darken(tab, 0.1)},
        {0x04, tab, Lighten(face, 1.4), Darken(face, 0.9), Darken(face, 0.1)},
        {0x06, tab, Lighten(tab, 1.4), Darken(tab, 0.9), Darken(tab, 0.1)},
        {0x0B, tab, face, tab, Darken(tab, 0.1)},
        {0x11, tab, face, Darken(face, 0.9), Darken(tab, 0.1)},
        {0x13, tab, face, Darken(tab, 0.9), Darken(tab, 0.1)},
    };
    for (const auto& c : cases) {
        TabLook look{c.flags, c.tabColour, face, 0x000000};
        EXPECT_EQ(TabColor(look, true), c.selected) << std::hex << c.flags;
        EXPECT_EQ(TabColor(look, false), c.unselected) << std::hex << c.flags;
        EXPECT_EQ(TabTextColor(look, true), 0u) << std::hex << c.flags;
        EXPECT_EQ(TabTextColor(look, false), c.unselectedText) << std::hex << c.flags;
    }
    // A gradient needs bit 0x08 (0x03 gives none) and a height above 8 pixels: 16 and 32 pass, 8
    // does not.
    TabLook gradient{0x0B, tab, face, 0};
    EXPECT_TRUE(TabGradient(gradient, 32));
    EXPECT_TRUE(TabGradient(gradient, 16));
    EXPECT_FALSE(TabGradient(gradient, 8));
    EXPECT_FALSE(TabGradient(TabLook{0x03, tab, face, 0}, 32));
    EXPECT_EQ(TabGradientEnd(gradient, true), face);
    EXPECT_EQ(TabGradientEnd(gradient, false), Darken(tab, 0.7));
}

TEST(ControlColours, GradientsNeverDivideByZero)
{
    // Rows: C + i (E - C) / H per channel, truncating towards zero.
    EXPECT_EQ(GradientRow(RGB(100, 0, 200), RGB(0, 100, 200), 0, 20), RGB(100, 0, 200));
    // Red 100 + 6 (0 - 100) / 20 = 70 and green 0 + 6 * 100 / 20 = 30; blue is 200 at both ends.
    EXPECT_EQ(GradientRow(RGB(100, 0, 200), RGB(0, 100, 200), 6, 20), RGB(70, 30, 200));
    EXPECT_EQ(GradientRow(RGB(10, 0, 0), RGB(0, 0, 0), 3, 7), RGB(6, 0, 0)); // 10 - 30/7 = 10 - 4
    // A height of 0 returns the start colour instead of dividing.
    EXPECT_EQ(GradientRow(RGB(10, 0, 0), RGB(0, 0, 0), 3, 0), RGB(10, 0, 0));
    // Columns: first exactly `from`, last exactly `to`; a zero-wide area gives `from`.
    EXPECT_EQ(GradientColumn(0x102030, 0xF0E0D0, 5, 5, 25), 0x102030u);
    EXPECT_EQ(GradientColumn(0x102030, 0xF0E0D0, 25, 5, 25), 0xF0E0D0u);
    EXPECT_EQ(GradientColumn(0x102030, 0xF0E0D0, 0, 0, 0), 0x102030u);
    // The button face: two columns of the first colour, then (x - left - 1) / (right - left).
    EXPECT_EQ(ProButtonColumn(0xFFFFFF, 0x000000, 10, 10, 20), 0xFFFFFFu);
    EXPECT_EQ(ProButtonColumn(0xFFFFFF, 0x000000, 11, 10, 20), 0xFFFFFFu);
    EXPECT_EQ(ProButtonColumn(0xFFFFFF, 0x000000, 12, 10, 20), Blend(0xFFFFFF, 0, 0.1));
    // x = 12 gives (12 - 10 - 1) / 10 = 0.1 of the way to black; equal left and right edges give
    // the first colour without dividing.
    EXPECT_EQ(ProButtonColumn(0xFFFFFF, 0x000000, 12, 10, 10), 0xFFFFFFu);
}

// The scale is split at half the width: the left half blends L to M and the right half M to R, so
// 25 of 100 is halfway from red to yellow (green 127) and 75 halfway from yellow to green (red
// 127).
TEST(ControlColours, GaugeColumnsAndFade)
{
    const COLORREF L = 0x0000FF, M = 0x00FFFF, R = 0x00FF00;
    struct Case {
        int i, width;
        COLORREF want;
    } cases[] = {
        {0, 100, L},
        {25, 100, RGB(255, 127, 0)},
        {50, 100, M},
        {75, 100, RGB(127, 255, 0)},
        {100, 100, R},
        {0, 1, L},  // half of 1 is 0 as an integer: the right half starts at once
        {0, 0, M},  // no scale: the fraction is 0, no division by zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetColorFromLine(c.i, c.width, L, M, R), c.want) << c.i << "/" << c.width;
    // At 0.7 each channel moves 70% of the way to 255, truncating: 100 + 155 * 0.7 = 208.5 gives
    // 208; the factors 1.0 and 0.0 both leave the colour unchanged.
    EXPECT_EQ(FadeToWhite(RGB(0, 100, 255), 1.0), RGB(0, 100, 255));
    EXPECT_EQ(FadeToWhite(RGB(0, 100, 255), 0.7), RGB(178, 208, 255));
    EXPECT_EQ(FadeToWhite(RGB(0, 100, 255), 0.0), RGB(0, 100, 255));
}

TEST(ControlGeometry, SliderBandsFillAndMarks)
{
    // The two flags choose which sides shrink by one pixel: both flags all four, the second alone
    // left and right, neither top and bottom.
    EXPECT_EQ(NextNestedRect(CRect(0, 0, 10, 20), true, true), CRect(1, 1, 9, 19));
    EXPECT_EQ(NextNestedRect(CRect(0, 0, 10, 20), false, true), CRect(1, 0, 9, 20));
    EXPECT_EQ(NextNestedRect(CRect(0, 0, 10, 20), false, false), CRect(0, 1, 10, 19));
    EXPECT_EQ(LevelFillEnd(100, 30, 0), 9);
    EXPECT_EQ(LevelFillEnd(100, 30, 90), 9 + 33);
    EXPECT_EQ(LevelFillEnd(100, 0, 90), 9);
    // Stepping wraps at the maximum: 95 + 10 = 105 becomes 5, and reaching exactly 100 gives 0.
    EXPECT_EQ(StepWrapped(95, 10, 100), 5);
    EXPECT_EQ(StepWrapped(80, 10, 100), 90);
    EXPECT_EQ(StepWrapped(90, 10, 100), 0);
    const CRect W(0, 0, 40, 200), T(5, 50, 25, 60);
    // On a vertical 40 x 200 slider the plus mark sits at the top and the minus mark at the
    // bottom, both right of the thumb; on a horizontal one plus is at the right end and minus at
    // the left.
    EXPECT_EQ(PlusMarkRect(W, T, true), CRect(26, 8, 36, 18));
    EXPECT_EQ(MinusMarkRect(W, T, true), CRect(26, 182, 36, 192));
    const CRect H(0, 0, 200, 40);
    EXPECT_EQ(PlusMarkRect(H, T, false), CRect(190, 0, 200, 10));
    EXPECT_EQ(MinusMarkRect(H, T, false), CRect(0, 0, 10, 10));
    auto wedge = WedgePoints(CRect(10, 5, 70, 25));
    ASSERT_EQ(wedge.size(), 4u);
    EXPECT_EQ(wedge[1].x, 60);
    EXPECT_EQ(wedge[2].y, 5);
}

TEST(ControlGeometry, GaugeMarkerAndText)
{
    const CRect client(0, 0, 216, 40);
    // A client 216 wide gives the scale from 7 to 209 and an inner area one pixel smaller; 25 of
    // 0..100 over the inner width of 200 gives t = 50, so the marker's tip is at 8 + 50 = 58,
    // halfway down, with its base 10 pixels either side at the bottom.
    auto g = LayoutGauge(client, 0, 16, 0, 100, 25);
    EXPECT_EQ(g.S, CRect(7, 0, 209, 36));
    EXPECT_EQ(g.I, CRect(8, 1, 208, 35));
    EXPECT_EQ(g.t, 50);
    EXPECT_TRUE(g.inRange);
    EXPECT_EQ(g.marker[0].x, 58);
    EXPECT_EQ(g.marker[0].y, 20);
    EXPECT_EQ(g.marker[1].x, 48);
    EXPECT_EQ(g.marker[2].x, 68);
    EXPECT_EQ(g.marker[2].y, 40);
    EXPECT_EQ(g.text, CRect(63, 0, 208, 36)); // right of the marker below the middle
    EXPECT_EQ(g.textFlags, static_cast<UINT>(DT_LEFT | DT_SINGLELINE | DT_VCENTER));
    // At 75 the text lies left of the marker and right-aligned, ending 5 pixels before it: 8 + 150
    // - 5 = 153.
    g = LayoutGauge(client, 0, 16, 0, 100, 75);
    EXPECT_EQ(g.text, CRect(8, 0, 153, 36));
    EXPECT_TRUE(g.textFlags & DT_RIGHT);
    // Outside the range: no marker; an empty range gives the fraction 0.
    EXPECT_FALSE(LayoutGauge(client, 0, 16, 0, 100, 120).inRange);
    g = LayoutGauge(client, 0, 16, 50, 50, 50);
    EXPECT_TRUE(g.inRange);
    EXPECT_EQ(g.t, 0);
    // The mode argument 1 shortens the scale to a bottom of 24 and moves the text's top to 5.
    g = LayoutGauge(client, 1, 16, 0, 100, 10);
    EXPECT_EQ(g.S.bottom, 24);
    EXPECT_EQ(g.text.top, 5);
}

TEST(ControlGeometry, WizardStripCells)
{
    // Three pages across 500 pixels give five 100-wide cells, pages alternating with cells whose
    // page is -1.
    auto cells = StripCells(CRect(0, 0, 500, 60), 3, 0, 0, 0, 0);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].rect, CRect(0, 0, 100, 60));
    EXPECT_EQ(cells[0].page, 0);
    EXPECT_EQ(cells[1].page, -1);
    EXPECT_EQ(cells[4].rect, CRect(400, 0, 500, 60));
    EXPECT_EQ(cells[4].page, 2);
    // Two pages give three cells; the first starts at x = 210, with top 5 and bottom 60 - 7 = 53.
    cells = StripCells(CRect(10, 0, 710, 60), 2, 2, 2, 5, 7);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].rect, CRect(210, 5, 310, 53));
    EXPECT_TRUE(StripCells(CRect(0, 0, 500, 60), 0, 0, 0, 0, 0).empty());
    // Even a strip too narrow for a regular cell yields a cell, here 5 wide.
    EXPECT_EQ(StripCells(CRect(0, 0, 5, 60), 1, 0, 0, 0, 0)[0].rect.Width(), 5);
}

TEST(LayoutMixIn, PlacementRules)
{
    // The reference cases show margins of 3; a view also gives up 17 on the stretched sides, so
    // 400 - 17 - 3 = 380, and never shrinks below the start-up rectangle. Edges that do not follow
    // stay at the start-up position shifted by the scroll: top 20 - 8 = 12 and bottom 70 - 8 = 62.
    const CRect start(10, 20, 110, 70); // 100 x 50
    struct Case {
        const char* what;
        int stretchH, stretchV, followT, followL, followB, followR;
        CRect ref;
        CPoint scroll;
        bool view;
        CRect want;
    } cases[] = {
        {"view fills the parent less margin and 17", 1, 1, 1, 1, 1, 1, CRect(0, 0, 400, 300), {0, 0}, true, CRect(10, 20, 380, 280)},
        {"view never below the start-up size", 1, 1, 1, 1, 1, 1, CRect(0, 0, 60, 40), {0, 0}, true, CRect(10, 20, 110, 70)},
        {"view without stretching", 0, 0, 1, 1, 1, 1, CRect(0, 0, 400, 300), {0, 0}, true, CRect(10, 20, 110, 70)},
        {"view on a scrolled parent", 0, 1, 1, 1, 1, 1, CRect(0, 0, 400, 300), {5, 30}, true, CRect(5, -10, 105, 280)},
        {"reference less margins", 1, 1, 1, 1, 1, 1, CRect(0, 0, 400, 300), {0, 0}, false, CRect(3, 3, 397, 297)},
        {"stretch 0 wins over follow 1", 1, 0, 1, 1, 1, 1, CRect(0, 0, 400, 300), {0, 0}, false, CRect(3, 20, 397, 70)},
        {"fixed top and left edges", 1, 1, 0, 0, 1, 1, CRect(0, 0, 400, 300), {0, 0}, false, CRect(10, 20, 397, 297)},
        {"fixed edges move with the scroll", 1, 1, 0, 1, 0, 1, CRect(0, 0, 400, 300), {4, 8}, false, CRect(3, 12, 397, 62)},
    };
    for (const auto& c : cases) {
        CAbstractExtendedClass m(nullptr);
        m.m_rectStartup = start;
        m.m_bStretchHorz = c.stretchH;
        m.m_bStretchVert = c.stretchV;
        m.m_bFollowTop = c.followT;
        m.m_bFollowLeft = c.followL;
        m.m_bFollowBottom = c.followB;
        m.m_bFollowRight = c.followR;
        EXPECT_EQ(c.view ? m.RectForView(c.ref, c.scroll) : m.RectForReference(c.ref, c.scroll), c.want) << c.what;
    }
    // The margins read from a placement reproduce it.
    CAbstractExtendedClass m(nullptr);
    m.m_rectStartup = start;
    m.MarginsFrom(CRect(30, 40, 250, 190), CRect(20, 10, 300, 200));
    EXPECT_EQ(m.RectForReference(CRect(20, 10, 300, 200), {0, 0}), CRect(30, 40, 250, 190));
    EXPECT_EQ(m.RectForReference(CRect(20, 10, 400, 300), {0, 0}), CRect(30, 40, 350, 290));
    // No window: nothing happens and nothing is captured.
    CAbstractExtendedClass none(nullptr);
    none.AdaptSizeToView(TRUE);
    none.AdaptSizeToWnd(nullptr);
    none.AdaptSizeToTabCtrl(nullptr, 0);
    EXPECT_TRUE(none.GetStartupSize().IsRectEmpty());
}

} // namespace
