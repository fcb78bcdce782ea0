/*
 * Base processor: it keeps the size and copies the pixels, and subclasses override these two
 * steps. It also provides the shared interpolating sampler that subclasses call when weighting is
 * enabled. Sizes are read through PixelCount, so non-positive sides count as empty.
 */
#include "core/classes/imaging/ImageProcessor.h"

#include "core/classes/imaging/ImageProcessor_p.h"

#include <cstring>

using namespace pellix::imaging;

C32BitImageProcessor::C32BitImageProcessor(BOOL bEnableWeighting) : m_bWeightingEnabled(bEnableWeighting) {}

C32BitImageProcessor::~C32BitImageProcessor() = default;

CSize C32BitImageProcessor::ComputeTargetSize(const CSize& sizeSrc) const
{
    return sizeSrc;
}

BOOL C32BitImageProcessor::TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels,
                                           const CSize& sizeDest)
{
    // Copies the first n pixels in memory order; n is 0 when either size has a non-positive side.
    const int64_t n = std::min(PixelCount(sizeDest), PixelCount(sizeSrc));
    if (n > 0)
        std::memcpy(pDestPixels, pSrcPixels, static_cast<size_t>(n) * sizeof(RGBX));
    return TRUE;
}

RGBX C32BitImageProcessor::SampleWeighted(const RGBX* pPixels, const CSize& size, double dX, double dY) const
{
    if (PixelCount(size) == 0)
        return RGBX();
    // A negative coordinate is truncated toward zero and clamped to 0. That whole pixel is
    // returned with its fourth byte kept.
    if (dX < 0 || dY < 0) {
        const RGBX& p = ClampedPixel(pPixels, size, std::max(0, TruncToInt(dX)), std::max(0, TruncToInt(dY)));
        return RGBX(p.btBlue, p.btGreen, p.btRed, p.btUnused);
    }
    const int xi = TruncToInt(dX), yi = TruncToInt(dY);
    const double fx = dX - std::trunc(dX), fy = dY - std::trunc(dY);
    const RGBX& p = ClampedPixel(pPixels, size, xi, yi);
    const RGBX& r = ClampedPixel(pPixels, size, xi < size.cx - 1 ? xi + 1 : size.cx - 1, yi);
    const RGBX& d = ClampedPixel(pPixels, size, xi, yi < size.cy - 1 ? yi + 1 : size.cy - 1);
    auto mix = [&](BYTE pc, BYTE rc, BYTE dc) {
        // Example: pc 100, rc 200, dc 0 and fx = fy = 0.5 give (100 + 50 + 50 + 0) * 0.5 = 100.
        return static_cast<BYTE>(TruncToInt((rc * fx + pc * (1 - fx) + pc * (1 - fy) + dc * fy) * 0.5));
    };
    return RGBX(mix(p.btBlue, r.btBlue, d.btBlue), mix(p.btGreen, r.btGreen, d.btGreen), mix(p.btRed, r.btRed, d.btRed), 0);
}
