// The processors that keep the picture's size: colour replacement, blur, flip, grey, contrast,
// negative and sharpening. Each works over the part of the picture both arrays hold.
#include "core/classes/imaging/ImageProcessors.h"

#include "core/classes/imaging/ImageProcessor_p.h"

using namespace pellix::imaging;

// --- Colour replacement

CColorReplacer::CColorReplacer(COLORREF crFrom, COLORREF crTo) : m_crFrom(crFrom), m_crTo(crTo) {}

BOOL CColorReplacer::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    // Equal colours hand the work to the base processor instead of testing every pixel.
    if (m_crFrom == m_crTo)
        return C32BitImageProcessor::TransformPixels(pSrc, sizeSrc, pDest, sizeDest);
    const RGBX from(m_crFrom), to(m_crTo);
    // A pixel that SameColor matches with the from colour takes `to` whole; any other pixel passes
    // through as it is.
    ForEachPixel(pSrc, sizeSrc, pDest, sizeDest, [&](const RGBX& in, RGBX& out) { out = in.SameColor(from) ? to : in; });
    return TRUE;
}

// --- Blur

CImageBlurrer::CImageBlurrer(int nAmount) : m_nAmount(std::clamp(nAmount, 0, 10)) {}

BOOL CImageBlurrer::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    if (m_nAmount == 0)
        return C32BitImageProcessor::TransformPixels(pSrc, sizeSrc, pDest, sizeDest);
    // The centre weight falls as the amount rises (amount 1 gives 50, amount 10 gives 5). Each
    // neighbour weighs 1, so a larger amount gives the neighbours more share and blurs more. For
    // an inner pixel at amount 10 the centre counts 5 of 13.
    const int centre = 55 - 5 * m_nAmount;
    const int sw = Side(sizeSrc.cx), sh = Side(sizeSrc.cy);
    ForEachCommonPixel(sizeSrc, pDest, sizeDest, [&](int x, int y, RGBX& out) {
        int sumB = 0, sumG = 0, sumR = 0, weights = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            const int yy = y + dy;
            // Rows and columns outside the source are skipped, and their weight is left out of
            // `weights` too. A corner pixel therefore averages over its centre and three
            // neighbours: at amount 5 that is 30 of 33.
            if (yy < 0 || yy >= sh)
                continue;
            for (int dx = -1; dx <= 1; ++dx) {
                const int xx = x + dx;
                if (xx < 0 || xx >= sw)
                    continue;
                const int wgt = dx == 0 && dy == 0 ? centre : 1;
                const RGBX& p = pSrc[At(xx, yy, sw)];
                sumB += wgt * p.btBlue;
                sumG += wgt * p.btGreen;
                sumR += wgt * p.btRed;
                weights += wgt;
            }
        }
        // Integer division truncates. At amount 5, a corner channel of 100 among neighbours of 0
        // gives 3000 / 33 = 90.
        out.btBlue = static_cast<BYTE>(std::min(sumB / weights, 255));
        out.btGreen = static_cast<BYTE>(std::min(sumG / weights, 255));
        out.btRed = static_cast<BYTE>(std::min(sumR / weights, 255));
    });
    return TRUE;
}

// --- Flip

CImageFlipper::CImageFlipper(BOOL bHorz, BOOL bVert) : m_bHorz(bHorz), m_bVert(bVert) {}

BOOL CImageFlipper::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    // Mirror positions are taken in the destination's size: with width 4, source column 0 lands in
    // column 3. Targets that fall outside the destination are skipped.
    const int dw = Side(sizeDest.cx), dh = Side(sizeDest.cy);
    for (int y = 0; y < Side(sizeSrc.cy); ++y) {
        const int ty = m_bVert ? dh - 1 - y : y;
        if (ty < 0 || ty >= dh)
            continue;
        for (int x = 0; x < Side(sizeSrc.cx); ++x) {
            const int tx = m_bHorz ? dw - 1 - x : x;
            if (tx < 0 || tx >= dw)
                continue;
            pDest[At(tx, ty, dw)] = pSrc[At(x, y, sizeSrc.cx)];
        }
    }
    return TRUE;
}

// --- Grey

CImageGrayer::CImageGrayer(BOOL bLighten) : m_bLighten(bLighten) {}

BOOL CImageGrayer::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    ForEachPixel(pSrc, sizeSrc, pDest, sizeDest, [&](const RGBX& in, RGBX& out) {
        int g;
        // Lighten maps the integer mean of the three channels from 0..255 into 56..255. A mean of
        // 0 gives 56; a mean of 255 gives 255.2, truncated to 255.
        if (m_bLighten)
            g = TruncToInt((in.btBlue + in.btGreen + in.btRed) / 3 / 256.0 * 200 + 56) & 0xFF;
        else
            g = (3 * in.btRed + 6 * in.btGreen + in.btBlue) / 10;
        // All three channels take the same grey, and the fourth byte is set to 0.
        out = RGBX(static_cast<BYTE>(g), static_cast<BYTE>(g), static_cast<BYTE>(g), 0);
    });
    return TRUE;
}

// --- Contrast

CImageKontrast::CImageKontrast(int nKontrast, COLORREF crBackground)
    : m_dKontrast(nKontrast), m_dBkBlue(GetBValue(crBackground)), m_dBkGreen(GetGValue(crBackground)),
      m_dBkRed(GetRValue(crBackground))
{
}

BOOL CImageKontrast::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    // The percent becomes a factor (50 gives 0.5). The fade is the same per-channel ScaledChannel
    // rule that GetColorScaled uses, taken toward the background channels the constructor stored.
    const double k = m_dKontrast / 100.0;
    auto fade = [k](double c, double b) { return ScaledChannel(c, b, k); };
    ForEachPixel(pSrc, sizeSrc, pDest, sizeDest, [&](const RGBX& in, RGBX& out) {
        out = RGBX(fade(in.btBlue, m_dBkBlue), fade(in.btGreen, m_dBkGreen), fade(in.btRed, m_dBkRed), 0);
    });
    return TRUE;
}

// --- Negative

BOOL CImageNegator::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    // Each channel is mirrored about 255 (0 gives 255, 200 gives 55). The fourth byte is not
    // written here.
    ForEachPixel(pSrc, sizeSrc, pDest, sizeDest, [](const RGBX& in, RGBX& out) {
        out.btBlue = static_cast<BYTE>(255 - in.btBlue);
        out.btGreen = static_cast<BYTE>(255 - in.btGreen);
        out.btRed = static_cast<BYTE>(255 - in.btRed);
    });
    return TRUE;
}

// --- Sharpening

CImageSharpener::CImageSharpener(int nAmount) : m_nAmount(std::clamp(nAmount, 0, 10)) {}

BOOL CImageSharpener::TransformPixels(const RGBX* pSrc, const CSize& sizeSrc, RGBX* pDest, const CSize& sizeDest)
{
    if (m_nAmount == 0)
        return C32BitImageProcessor::TransformPixels(pSrc, sizeSrc, pDest, sizeDest);
    // d grows with the amount, from 1/46 at amount 1 to 1 at amount 10. At amount 10, e is 1/8, so
    // the sides and corners each weigh -1/8. In every case the weights add to 2 - 4e(1 + d) = 1,
    // so flat areas keep their colour.
    const double d = 1.0 / (51 - 5 * m_nAmount);
    const double e = 1.0 / (4 * (1 + d));
    const double side = -e, corner = -e * d;
    const int sw = Side(sizeSrc.cx), sh = Side(sizeSrc.cy);
    auto at = [&](int x, int y) -> const RGBX& { return pSrc[At(x, y, sw)]; };
    ForEachCommonPixel(sizeSrc, pDest, sizeDest, [&](int x, int y, RGBX& out) {
        // Border pixels lack a whole 3x3 neighbourhood and are copied as they are.
        if (x == 0 || y == 0 || x == sw - 1 || y == sh - 1) {
            out = at(x, y);
            return;
        }
        // The member pointer lets one formula serve all three channels.
        auto channel = [&](BYTE RGBX::*c) {
            const double v = 2.0 * (at(x, y).*c) +
                             side * ((at(x - 1, y).*c) + (at(x + 1, y).*c) + (at(x, y - 1).*c) + (at(x, y + 1).*c)) +
                             corner * ((at(x - 1, y - 1).*c) + (at(x + 1, y - 1).*c) + (at(x - 1, y + 1).*c) +
                                       (at(x + 1, y + 1).*c));
            // The value is clamped before the cast, which truncates: 12.7 becomes 12.
            return static_cast<BYTE>(std::clamp(v, 0.0, 255.0));
        };
        out.btBlue = channel(&RGBX::btBlue);
        out.btGreen = channel(&RGBX::btGreen);
        out.btRed = channel(&RGBX::btRed);
    });
    return TRUE;
}
