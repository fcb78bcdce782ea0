// The processors that change the picture's size: resize, rotation and shear.
#include "core/classes/imaging/ImageProcessors.h"

#include "core/classes/imaging/ImageProcessor_p.h"

#include <vector>

using namespace pellix::imaging;

namespace {

// Constants for the degree-to-radian conversion and for bringing radian angles into one turn.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// n / 2 rounded up, for n >= 0.
int HalfUp(int n)
{
    // Example: 5 gives 2 + 1 = 3, 4 gives 2, and 0 gives 0.
    return n / 2 + n % 2;
}

// The source columns (or rows) each destination column covers when shrinking: a boundary starts
// at -0.5 / factor, grows by 1 / factor per destination column, and the column runs from the one
// after the previous column's last up to min(source - 1, trunc(boundary) + 1).
struct Span {
    int first, last; // empty when first > last
};
// Example with factor 0.5, srcCount 4 and destCount 2: the boundary starts at -1 and becomes 1, so
// span 0 covers columns 0..2. It then becomes 3, so span 1 covers column 3 only. A span comes out
// empty when its last does not pass the previous one.
std::vector<Span> ShrinkSpans(int destCount, int srcCount, double factor)
{
    std::vector<Span> spans(static_cast<size_t>(destCount));
    double boundary = -0.5 / factor;
    int prevLast = -1;
    for (int i = 0; i < destCount; ++i) {
        boundary += 1.0 / factor;
        const int tb = TruncToInt(boundary);
        // The +1 is skipped at the int maximum so that it cannot overflow.
        const int last = std::min(srcCount - 1, tb < 2147483647 ? tb + 1 : tb);
        spans[static_cast<size_t>(i)] = Span{prevLast + 1, last};
        // prevLast never goes back, so spans never overlap and each source column is averaged into
        // at most one destination column.
        prevLast = std::max(prevLast, last);
    }
    return spans;
}

} // namespace

// --- Resize

CImageResizer::CImageResizer(double dFactor) : C32BitImageProcessor(dFactor > 1), m_dFactor(dFactor) {}

CSize CImageResizer::ComputeTargetSize(const CSize& sizeSrc) const
{
    // Each side is truncated, so 10 pixels at 0.75 give 7.
    return CSize(TruncToInt(sizeSrc.cx * m_dFactor), TruncToInt(sizeSrc.cy * m_dFactor));
}

BOOL CImageResizer::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    // Rejects NaN, infinities, zero and negative factors before any pixel is written.
    if (!std::isfinite(m_dFactor) || m_dFactor <= 0)
        return FALSE;
    if (m_dFactor == 1)
        return C32BitImageProcessor::TransformPixels(pSrc, sizeSrc, pDest, sizeDest);
    const int sw = Side(sizeSrc.cx), sh = Side(sizeSrc.cy);
    const int dw = Side(sizeDest.cx), dh = Side(sizeDest.cy);
    // With an empty source nothing is written, and the destination keeps the colour it was filled
    // with.
    if (sw == 0 || sh == 0)
        return TRUE;
    const double step = 1.0 / m_dFactor;
    if (m_dFactor > 1) {
        // x grows by one step per column and y by one step per row, from 0 in each column: the
        // same sums for every row and column, so they are summed once and the rows written in
        // memory order.
        auto steps = [step](int n) {
            std::vector<double> v(static_cast<size_t>(n));
            double at = 0;
            for (double& e : v) {
                e = at;
                at += step;
            }
            return v;
        };
        // Example with factor 2: step is 0.5, so the sample coordinates are 0, 0.5, 1.0 and so on,
        // in source pixels.
        const std::vector<double> xs = steps(dw), ys = steps(dh);
        for (int j = 0; j < dh; ++j)
            for (int i = 0; i < dw; ++i)
                pDest[At(i, j, dw)] = SampleWeighted(pSrc, sizeSrc, xs[static_cast<size_t>(i)], ys[static_cast<size_t>(j)]);
        return TRUE;
    }
    // For shrinking, each destination pixel is the truncated mean of the box its column span and
    // row span cover.
    const std::vector<Span> cols = ShrinkSpans(dw, sw, m_dFactor);
    const std::vector<Span> rows = ShrinkSpans(dh, sh, m_dFactor);
    for (int j = 0; j < dh; ++j) {
        const Span& r = rows[static_cast<size_t>(j)];
        // An empty row span or column span leaves that destination pixel unwritten.
        if (r.first > r.last)
            continue;
        for (int i = 0; i < dw; ++i) {
            const Span& c = cols[static_cast<size_t>(i)];
            if (c.first > c.last)
                continue;
            // 64-bit sums so that a large box of 255s cannot overflow.
            int64_t b = 0, g = 0, red = 0;
            for (int y = r.first; y <= r.last; ++y)
                for (int x = c.first; x <= c.last; ++x) {
                    const RGBX& p = pSrc[At(x, y, sw)];
                    b += p.btBlue;
                    g += p.btGreen;
                    red += p.btRed;
                }
            const int64_t n = int64_t{c.last - c.first + 1} * (r.last - r.first + 1);
            RGBX& out = pDest[At(i, j, dw)];
            out.btBlue = static_cast<BYTE>(b / n);
            out.btGreen = static_cast<BYTE>(g / n);
            out.btRed = static_cast<BYTE>(red / n);
        }
    }
    return TRUE;
}

// --- Rotation

CImageRotator::CImageRotator(int nDegrees, BOOL bEnableWeighting) : C32BitImageProcessor(bEnableWeighting)
{
    // Widened to 64 bits so that negating INT_MIN cannot overflow. Example: -1 becomes 359, -360
    // becomes 0, and 725 becomes 5.
    int64_t d = nDegrees;
    if (d >= 360)
        d %= 360;
    else if (d < 0)
        d = 359 - ((-d - 1) % 360);
    m_dRadians = static_cast<double>(d) * kPi / 180;
}

CImageRotator::CImageRotator(double dRadians) : C32BitImageProcessor(FALSE)
{
    // Bring far-off angles near first, so that the turns below are few.
    if (!std::isfinite(dRadians))
        dRadians = 0;
    else if (std::fabs(dRadians) > 64 * kTwoPi)
        dRadians = std::fmod(dRadians, kTwoPi);
    // After the fmod above the angle lies within one turn of zero, so each loop runs only a few
    // times. The result lies in (0, 2π].
    while (dRadians >= kTwoPi)
        dRadians -= kTwoPi;
    while (dRadians <= 0)
        dRadians += kTwoPi;
    m_dRadians = dRadians;
}

CSize CImageRotator::ComputeTargetSize(const CSize& sizeSrc) const
{
    // A zero angle can only come from the degree constructor, and then the size is kept.
    if (m_dRadians == 0 || sizeSrc.cx == 0 || sizeSrc.cy == 0)
        return sizeSrc;
    // Rotates the four corners about the centre and takes the largest truncated reach on each
    // axis. Example: a 4 x 2 source turned by 180 degrees reaches 2 and 1, which gives 6 x 4.
    const double ca = std::cos(m_dRadians), sa = std::sin(m_dRadians);
    const double hx = sizeSrc.cx / 2.0, hy = sizeSrc.cy / 2.0;
    int64_t maxX = 0, maxY = 0;
    for (double x : {-hx, hx})
        for (double y : {-hy, hy}) {
            maxX = std::max<int64_t>(maxX, std::abs(int64_t{TruncToInt(x * ca - y * sa)}));
            maxY = std::max<int64_t>(maxY, std::abs(int64_t{TruncToInt(x * sa + y * ca)}));
        }
    // 2 * m + 2 is capped at the int maximum.
    auto side = [](int64_t m) { return static_cast<LONG>(std::min<int64_t>(2 * m + 2, 2147483647)); };
    return CSize(side(maxX), side(maxY));
}

BOOL CImageRotator::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    if (m_dRadians == 0)
        return C32BitImageProcessor::TransformPixels(pSrc, sizeSrc, pDest, sizeDest);
    const int sw = Side(sizeSrc.cx), sh = Side(sizeSrc.cy);
    const int dw = Side(sizeDest.cx), dh = Side(sizeDest.cy);
    // Source and destination centres are half sizes rounded up, so both use the same rule for odd
    // sides.
    const int cw = HalfUp(sw), ch = HalfUp(sh), hw = HalfUp(dw), hh = HalfUp(dh);
    const double ca = std::cos(m_dRadians), sa = std::sin(m_dRadians);
    // The source rectangle around the centre, right and bottom edges excluded.
    const int left = -cw, top = -ch, right = sw - 1 - cw, bottom = sh - 1 - ch;
    for (int r = 0; r < dh; ++r) {
        // Each destination pixel is turned back by the angle about the centre to find the source
        // point it shows. Only the rows use r - hh; the columns use c + 1 - hw.
        const double Y = r - hh;
        for (int c = 0; c < dw; ++c) {
            const double X = c + 1 - hw;
            const double sx = X * ca + Y * sa;
            const double sy = Y * ca - X * sa;
            const int tx = TruncToInt(sx), ty = TruncToInt(sy);
            // A point outside the source rectangle leaves the destination pixel at its background
            // colour.
            if (tx < left || tx >= right || ty < top || ty >= bottom)
                continue;
            // Adding cw and ch back turns centre-relative coordinates into source array indices.
            pDest[At(c, r, dw)] = m_bWeightingEnabled ? SampleWeighted(pSrc, sizeSrc, cw + sx, ch + sy)
                                                      : pSrc[At(cw + tx, ch + ty, sw)];
        }
    }
    return TRUE;
}

// --- Shear

CImageShearer::CImageShearer(int nHorz, int nVert, BOOL bEnableWeighting)
    : C32BitImageProcessor(bEnableWeighting), m_nHorz(nHorz), m_nVert(nVert)
{
}

CSize CImageShearer::ComputeTargetSize(const CSize& sizeSrc) const
{
    auto grow = [](LONG side, int shear) {
        // Each side grows by the size of the shear, whatever its sign, and is clamped to the LONG
        // range. Example: 100 with a shear of -20 gives 120.
        return static_cast<LONG>(std::clamp<int64_t>(int64_t{side} + std::abs(int64_t{shear}), -2147483647 - 1, 2147483647));
    };
    return CSize(grow(sizeSrc.cx, m_nHorz), grow(sizeSrc.cy, m_nVert));
}

BOOL CImageShearer::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    // With no shear in either direction the base copy is used.
    if (m_nHorz == 0 && m_nVert == 0)
        return C32BitImageProcessor::TransformPixels(pSrc, sizeSrc, pDest, sizeDest);
    const int sw = Side(sizeSrc.cx), sh = Side(sizeSrc.cy);
    const int dw = Side(sizeDest.cx), dh = Side(sizeDest.cy);
    const double h = m_nHorz, v = m_nVert;
    // The vertical offset of each column and the horizontal offset of each row.
    std::vector<double> fs(static_cast<size_t>(dw)), ms(static_cast<size_t>(dh));
    // Example: v = 10 with dw = 110 gives offset 0 at column 0 and 5 at column 55. A negative v
    // starts at |v| and falls toward 0 at the right edge instead.
    for (int i = 0; i < dw; ++i)
        fs[static_cast<size_t>(i)] = v > 0 ? v * i / dw : v < 0 ? std::fabs(v) * (dw - i) / dw : 0;
    // A positive h gives the top row the full offset, falling toward 0 at the bottom; a negative h
    // rises from 0 instead.
    for (int j = 0; j < dh; ++j)
        ms[static_cast<size_t>(j)] = h < 0 ? std::fabs(h) * j / dh : h > 0 ? h * (dh - j) / dh : 0;
    for (int j = 0; j < dh; ++j) {
        for (int i = 0; i < dw; ++i) {
            // Subtracting the offsets maps the destination pixel back to the source point it
            // shows.
            const double x = i - ms[static_cast<size_t>(j)], y = j - fs[static_cast<size_t>(i)];
            const int tx = TruncToInt(x), ty = TruncToInt(y);
            // Points outside the source leave the background colour in place.
            if (tx < 0 || tx >= sw || ty < 0 || ty >= sh)
                continue;
            pDest[At(i, j, dw)] = m_bWeightingEnabled ? SampleWeighted(pSrc, sizeSrc, x, y) : pSrc[At(tx, ty, sw)];
        }
    }
    return TRUE;
}
