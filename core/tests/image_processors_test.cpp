// The pixel processors against worked cases and hand-computed pixels.
#include "core/classes/imaging/ImageProcessors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A row-major pixel buffer in which pixel (x, y) sits at index x + y * width, so the vector holds
// width * height entries. Neither form of at() checks bounds.
struct Picture {
    CSize size;
    std::vector<RGBX> px;
    // The cast to size_t before multiplying keeps w * h out of int arithmetic. Every pixel starts
    // as the fill colour.
    Picture(int w, int h, RGBX fill = RGBX()) : size(w, h), px(static_cast<size_t>(w) * h, fill) {}
    RGBX& at(int x, int y) { return px[static_cast<size_t>(x + y * size.cx)]; }
    const RGBX& at(int x, int y) const { return px[static_cast<size_t>(x + y * size.cx)]; }
};

// Runs a processor as a chain of one does: destination pre-filled with a marker colour.
Picture Apply(C32BitImageProcessor& p, const Picture& src, BOOL* result = nullptr)
{
    // Each axis of the target size comes from the processor and is clamped at zero. The fill
    // RGBX(1, 2, 3, 4) marks cells nobody wrote, so tests that read btUnused == 4 are asking
    // whether a pixel is still background.
    Picture dst(std::max<int>(0, p.ComputeTargetSize(src.size).cx), std::max<int>(0, p.ComputeTargetSize(src.size).cy),
                RGBX(1, 2, 3, 4));
    // The processor's BOOL goes back only through the optional out parameter. The destination is
    // returned either way, so a failed transform shows up as an all-marker picture.
    const BOOL ok = p.TransformPixels(src.px.data(), src.size, dst.px.data(), dst.size);
    if (result)
        *result = ok;
    return dst;
}

// Sizes are compared first. Then each pixel is compared by colour and by its fourth byte, so a
// processor that keeps colours but rewrites btUnused is still caught.
bool SamePixels(const Picture& a, const Picture& b)
{
    if (a.size.cx != b.size.cx || a.size.cy != b.size.cy)
        return false;
    for (size_t i = 0; i < a.px.size(); ++i)
        if (!a.px[i].SameColor(b.px[i]) || a.px[i].btUnused != b.px[i].btUnused)
            return false;
    return true;
}

// Blue = 20x + 40y, green = x, red = y.
Picture Ramp(int w, int h)
{
    // Each channel is cast to BYTE, so blue wraps modulo 256 on wider ramps. In the 4x4 ramps used
    // below, blue tops out at pixel (3, 3) with 60 + 120 = 180. The fourth byte 9 differs from
    // Apply's marker 4.
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = RGBX(static_cast<BYTE>(20 * x + 40 * y), static_cast<BYTE>(x), static_cast<BYTE>(y), 9);
    return p;
}

// The int constructor takes whole degrees and the double one radians, and the two differ even at
// zero. Whole degrees 0 keep 10x4, while radians 0.0 give 12x6, and 11x5 also becomes 12x6.
// Degrees 90, 450 and -90 all give 6x12, so whole degrees are reduced modulo 360 before sizing. An
// empty picture keeps its size.
TEST(ImageRotator, TargetSizes)
{
    constexpr double kPi = 3.141592653589793;
    struct Case {
        std::function<std::unique_ptr<CImageRotator>()> make;
        CSize src, expected;
    } cases[] = {
        {[] { return std::make_unique<CImageRotator>(0); }, CSize(10, 4), CSize(10, 4)},
        {[] { return std::make_unique<CImageRotator>(0.0); }, CSize(10, 4), CSize(12, 6)},
        {[] { return std::make_unique<CImageRotator>(0.0); }, CSize(11, 5), CSize(12, 6)},
        {[] { return std::make_unique<CImageRotator>(90); }, CSize(10, 4), CSize(6, 12)},
        {[] { return std::make_unique<CImageRotator>(450); }, CSize(10, 4), CSize(6, 12)},
        {[] { return std::make_unique<CImageRotator>(-90); }, CSize(10, 4), CSize(6, 12)},
        {[] { return std::make_unique<CImageRotator>(45); }, CSize(10, 0), CSize(10, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.make()->ComputeTargetSize(c.src), c.expected) << c.src.cx << "x" << c.src.cy;

    // GetAngle always returns radians. -90 degrees reads back as 270 degrees and -360 as 0. In the
    // radian form, -2π is lifted to 2π and 5π comes down by two whole turns to π.
    EXPECT_DOUBLE_EQ(CImageRotator(-90).GetAngle(), 270 * kPi / 180);
    EXPECT_DOUBLE_EQ(CImageRotator(-360).GetAngle(), 0.0);
    EXPECT_DOUBLE_EQ(CImageRotator(-2 * kPi).GetAngle(), 2 * kPi);
    EXPECT_DOUBLE_EQ(CImageRotator(5 * kPi).GetAngle(), 5 * kPi - 4 * kPi);
    // The whole-degree form with INT_MIN must not overflow on its way to 0..359.
    EXPECT_GE(CImageRotator(-2147483647 - 1).GetAngle(), 0.0);
}

TEST(ImageRotator, ZeroDegreesCopiesAndNinetyTurnsThePicture)
{
    const Picture src = Ramp(10, 4);
    CImageRotator none(0);
    EXPECT_TRUE(SamePixels(Apply(none, src), src));

    // For the 10x4 ramp the quarter turn yields 6x12, with width and height swapped plus a margin.
    CImageRotator quarter(90);
    const Picture dst = Apply(quarter, src);
    ASSERT_EQ(dst.size, CSize(6, 12));
    // A turn by 90 degrees: every written pixel comes from the source, and source rows become
    // destination columns.
    int written = 0;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 6; ++c)
            if (dst.at(c, r).btUnused != 4)
                ++written;
    // Of the 72 destination cells, more than 20 must no longer carry the marker. The source has
    // only 40 pixels.
    EXPECT_GT(written, 20);
    // Together with the next check, moving one destination column right goes one source row up in
    // the same source column: dst(2, 3) comes from src(2, 2) and dst(3, 3) from src(2, 1).
    EXPECT_EQ(dst.at(2, 3).btBlue, src.at(2, 2).btBlue);
    EXPECT_EQ(dst.at(3, 3).btBlue, src.at(2, 1).btBlue);
}

// Each processor is built through a factory, so one loop covers both. Amount 15 must match amount
// 10, so amounts are capped at 10. A negative amount must leave the single-dot picture untouched.
TEST(ImageBlurAndSharpen, ClampedAmountsAndHandComputedPixels)
{
    Picture dot(3, 3);
    dot.at(1, 1) = RGBX(255, 0, 0);
    for (auto make : {std::function<std::unique_ptr<C32BitImageProcessor>(int)>(
                          [](int a) { return std::make_unique<CImageBlurrer>(a); }),
                      std::function<std::unique_ptr<C32BitImageProcessor>(int)>(
                          [](int a) { return std::make_unique<CImageSharpener>(a); })}) {
        EXPECT_TRUE(SamePixels(Apply(*make(15), dot), Apply(*make(10), dot)));
        EXPECT_TRUE(SamePixels(Apply(*make(-3), dot), dot));
    }

    // Blur 10: centre weight 5. Centre: 5 * 255 div 13; corner: 255 div (5 + 3).
    CImageBlurrer blur(10);
    const Picture b = Apply(blur, dot);
    // 5 * 255 = 1275, and 1275 / 13 is 98 after integer division.
    EXPECT_EQ(b.at(1, 1).btBlue, 98);
    // 255 / 8 = 31.
    EXPECT_EQ(b.at(0, 0).btBlue, 31);
    // An edge pixel sees the dot among five neighbours: 255 / (5 + 5) = 25.
    EXPECT_EQ(b.at(1, 0).btBlue, 255 / 10);
    EXPECT_EQ(b.at(0, 0).btUnused, 4) << "the fourth byte is not written";

    // Sharpen 10: d = 1, e = 1/8. Centre 100 among 20s: 200 - 8 * 20 / 8 = 180; edges copied;
    // results are limited to 0..255.
    Picture flat(3, 3, RGBX(20, 255, 0, 7));
    flat.at(1, 1) = RGBX(100, 0, 255);
    CImageSharpener sharp(10);
    const Picture s = Apply(sharp, flat);
    EXPECT_EQ(s.at(1, 1).btBlue, 180);
    // Green is 0 among 255s: 2 * 0 - 8 * 255 / 8 = -255, clamped to 0. Red is 255 among 0s: 510,
    // clamped to 255.
    EXPECT_EQ(s.at(1, 1).btGreen, 0);
    EXPECT_EQ(s.at(1, 1).btRed, 255);
    EXPECT_TRUE(s.at(0, 1).SameColor(flat.at(0, 1)));
    // Border pixels are copied whole, fourth byte 7 included.
    EXPECT_EQ(s.at(0, 1).btUnused, 7);
}

// The grey goes into all three channels, and the fourth byte is forced to 0 whatever the input
// held (5 here). Unlightened, the red byte alone gives 76 and the blue byte alone gives 25.
// Lightened, grey g becomes 56 + g * 200 / 256: black gives 56 and white gives 56 + 199 = 255. For
// pure red, 85 * 200 / 256 = 66 in integer math, giving 122.
TEST(ImageGrayer, Greys)
{
    struct Case {
        BOOL lighten;
        RGBX in;
        BYTE grey;
    } cases[] = {
        {TRUE, RGBX(0, 0, 0), 56},     {TRUE, RGBX(255, 255, 255), 255}, {FALSE, RGBX(255, 255, 255), 255},
        {FALSE, RGBX(0, 0, 255), 76}, {FALSE, RGBX(255, 0, 0), 25},      {TRUE, RGBX(0, 0, 255), 56 + 85 * 200 / 256},
    };
    for (const auto& c : cases) {
        Picture src(1, 1, c.in);
        src.at(0, 0).btUnused = 5;
        CImageGrayer g(c.lighten);
        const RGBX out = Apply(g, src).at(0, 0);
        EXPECT_EQ(out.btBlue, c.grey);
        EXPECT_EQ(out.btGreen, c.grey);
        EXPECT_EQ(out.btRed, c.grey);
        EXPECT_EQ(out.btUnused, 0);
    }
}

TEST(ImageResizer, ShrinkAveragesAndEnlargeSamples)
{
    const Picture src = Ramp(4, 4);
    CImageResizer half(0.5);
    const Picture h = Apply(half, src);
    ASSERT_EQ(h.size, CSize(2, 2));
    // Column 0 averages source columns 0..2, column 1 column 3; rows likewise.
    EXPECT_EQ(h.at(0, 0).btBlue, (20 * 1 + 40 * 1));
    EXPECT_EQ(h.at(1, 0).btBlue, (20 * 3 + 40 * 1));
    EXPECT_EQ(h.at(0, 1).btBlue, (20 * 1 + 40 * 3));
    EXPECT_EQ(h.at(1, 1).btBlue, (20 * 3 + 40 * 3));

    CImageResizer twice(2);
    // Weighting is on for a factor-2 resizer straight from construction.
    EXPECT_TRUE(twice.IsWeightingEnabled());
    const Picture d = Apply(twice, src);
    ASSERT_EQ(d.size, CSize(8, 8));
    EXPECT_EQ(d.at(0, 0).btBlue, 0);
    EXPECT_EQ(d.at(1, 0).btBlue, 5) << "mean of the horizontal (10) and the vertical (0) interpolation";
    // The last destination pixel equals the last source pixel (180), so enlarging does not read
    // past the source edge.
    EXPECT_EQ(d.at(7, 7).btBlue, 180);

    // Factor 1 must be an exact copy, fourth byte included. Factors 0 and -2 must make
    // TransformPixels report failure.
    CImageResizer one(1), zero(0), negative(-2);
    EXPECT_TRUE(SamePixels(Apply(one, src), src));
    BOOL ok = TRUE;
    Apply(zero, src, &ok);
    EXPECT_FALSE(ok);
    Apply(negative, src, &ok);
    EXPECT_FALSE(ok);
}

TEST(ImageProcessor, WeightedSample)
{
    const Picture src = Ramp(4, 4);
    C32BitImageProcessor p;
    // P = (1, 2) = 100, R = (2, 2) = 120, D = (1, 3) = 140:
    // (120 * .25 + 100 * .75 + 100 * .5 + 140 * .5) * .5 = 112.5
    EXPECT_EQ(p.SampleWeighted(src.px.data(), src.size, 1.25, 2.5).btBlue, 112);
    // A sampled pixel carries 0 in its fourth byte, not the source's 9.
    EXPECT_EQ(p.SampleWeighted(src.px.data(), src.size, 1.25, 2.5).btUnused, 0);
    EXPECT_EQ(p.SampleWeighted(src.px.data(), src.size, -0.5, 2.7).btBlue, 80) << "whole pixel (0, 2)";
    // Points beyond the picture are clamped to its edge.
    EXPECT_EQ(p.SampleWeighted(src.px.data(), src.size, 99.0, 1e300).btBlue, 180);
}

// Row y is shifted right by 10 * (50 - y) / 50. The top row moves 10 pixels and the bottom row 10
// * 1 / 50 = 0.2. The target widens by the full shear, to 110x50.
TEST(ImageShearer, HorizontalShearShiftsTopRowByTheShear)
{
    Picture src(100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            src.at(x, y) = RGBX(static_cast<BYTE>(x), static_cast<BYTE>(y), 0);
    CImageShearer shear(10, 0);
    const Picture d = Apply(shear, src);
    ASSERT_EQ(d.size, CSize(110, 50));
    EXPECT_EQ(d.at(9, 0).btUnused, 4) << "left of the shifted top row stays background";
    EXPECT_EQ(d.at(10, 0).btBlue, 0);
    // The shifted top row ends exactly at the last target column, with source x = 99.
    EXPECT_EQ(d.at(109, 0).btBlue, 99);
    // The bottom row moves by 0.2.
    EXPECT_EQ(d.at(0, 49).btBlue, 0);
    EXPECT_EQ(d.at(1, 49).btBlue, 0);
    EXPECT_EQ(d.at(50, 49).btBlue, 49);
    EXPECT_EQ(d.at(100, 49).btBlue, 99);
    // Past the shifted bottom row the marker remains.
    EXPECT_EQ(d.at(101, 49).btUnused, 4);

    // Negative shears grow the target by their magnitudes: 5 + 3 = 8 wide and 5 + 7 = 12 high.
    EXPECT_EQ(CImageShearer(-3, -7).ComputeTargetSize(CSize(5, 5)), CSize(8, 12));
    // An INT_MIN vertical shear makes the height saturate at INT_MAX instead of overflowing.
    EXPECT_EQ(CImageShearer(0, -2147483647 - 1).ComputeTargetSize(CSize(5, 5)), CSize(5, 2147483647));
}

TEST(ImageColourProcessors, ReplaceContrastNegateFlip)
{
    Picture src = Ramp(2, 2);
    src.at(1, 1) = RGBX(255, 255, 255, 3);

    // Replacing a colour by itself must change nothing, not even fourth bytes.
    CColorReplacer same(RGB(255, 255, 255), RGB(255, 255, 255));
    EXPECT_TRUE(SamePixels(Apply(same, src), src));
    CColorReplacer white(RGB(255, 255, 255), RGB(10, 20, 30));
    const Picture r = Apply(white, src);
    // A replaced pixel takes the new colour and 0 in its fourth byte.
    EXPECT_EQ(r.at(1, 1).Color(), RGB(10, 20, 30));
    EXPECT_EQ(r.at(1, 1).btUnused, 0);
    // Wrapping single pixels in Pictures lets SamePixels compare their fourth bytes too. An
    // unmatched pixel keeps its original.
    EXPECT_TRUE(SamePixels(Picture(1, 1, r.at(0, 1)), Picture(1, 1, src.at(0, 1))));

    // Contrast toward white: 100 keeps, 0 gives the background, 20 fades (0 -> 204, 100 -> 224).
    Picture grey(1, 1, RGBX(100, 0, 255));
    CImageKontrast keep(100, RGB(255, 255, 255)), gone(0, RGB(1, 2, 3)), pale(20, RGB(255, 255, 255));
    EXPECT_EQ(Apply(keep, grey).at(0, 0).Color(), grey.at(0, 0).Color());
    EXPECT_EQ(Apply(gone, grey).at(0, 0).Color(), RGB(1, 2, 3));
    // Each channel moves toward the background by 20 percent of its distance: green 255 - 255 *
    // 0.2 = 204, blue 255 - 155 * 0.2 = 224, and red stays 255. RGB takes red first.
    EXPECT_EQ(Apply(pale, grey).at(0, 0).Color(), RGB(255, 204, 224));

    CImageNegator neg;
    const RGBX n = Apply(neg, src).at(0, 1);
    // Ramp pixel (0, 1) has blue 40 and red 1, which negate to 215 and 254.
    EXPECT_EQ(n.btBlue, 255 - 40);
    EXPECT_EQ(n.btRed, 254);
    EXPECT_EQ(n.btUnused, 4) << "the fourth byte is not written";

    // Flipping both axes maps (x, y) to (1 - x, 1 - y) in the 2x2 picture.
    CImageFlipper both(TRUE, TRUE);
    const Picture f = Apply(both, src);
    EXPECT_EQ(f.at(0, 0).Color(), src.at(1, 1).Color());
    EXPECT_EQ(f.at(1, 0).Color(), src.at(0, 1).Color());
}

// Every processor, given arrays of exactly the sizes it is told (any mismatch, empty or
// negative), stays inside them; the sanitizer catches a stray read or write.
TEST(ImageProcessor, StayInsideArraysWhateverTheSizes)
{
    std::vector<std::function<std::unique_ptr<C32BitImageProcessor>()>> makers = {
        [] { return std::make_unique<C32BitImageProcessor>(); },
        [] { return std::make_unique<CColorReplacer>(RGB(0, 0, 0), RGB(1, 1, 1)); },
        [] { return std::make_unique<CImageBlurrer>(3); },
        [] { return std::make_unique<CImageFlipper>(TRUE, TRUE); },
        [] { return std::make_unique<CImageGrayer>(TRUE); },
        [] { return std::make_unique<CImageKontrast>(250, RGB(9, 9, 9)); },
        [] { return std::make_unique<CImageNegator>(); },
        [] { return std::make_unique<CImageResizer>(0.3); },
        [] { return std::make_unique<CImageResizer>(2.5); },
        [] { return std::make_unique<CImageRotator>(33, TRUE); },
        [] { return std::make_unique<CImageRotator>(200, FALSE); },
        [] { return std::make_unique<CImageSharpener>(7); },
        [] { return std::make_unique<CImageShearer>(-4, 6, TRUE); },
        [] { return std::make_unique<CImageShearer>(5, -3, FALSE); },
    };
    // Zero and negative sizes are included, and every source size is paired with every destination
    // size, so told sizes often disagree.
    const CSize sizes[] = {CSize(7, 5), CSize(1, 1), CSize(3, 9), CSize(0, 4), CSize(-2, 3), CSize(12, 2)};
    for (const auto& make : makers)
        for (const CSize& s : sizes)
            for (const CSize& d : sizes) {
                auto p = make();
                // Each buffer holds exactly the clamped product of its told size, so the sanitizer
                // sees the true extent. For an empty vector, data() may be null. The result of
                // TransformPixels is ignored, since only memory behaviour is under test.
                std::vector<RGBX> src(static_cast<size_t>(std::max(0L, static_cast<long>(s.cx)) * std::max(0L, static_cast<long>(s.cy))), RGBX(50, 60, 70));
                std::vector<RGBX> dst(static_cast<size_t>(std::max(0L, static_cast<long>(d.cx)) * std::max(0L, static_cast<long>(d.cy))));
                p->TransformPixels(src.data(), s, dst.data(), d);
            }
}

} // namespace
