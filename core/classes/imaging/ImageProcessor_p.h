#pragma once
// Small helpers the processors share: sizes as counts that never go negative, and conversions
// of doubles to indices that stay defined whatever the double is.
#include "core/classes/imaging/ImageProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pellix::imaging {

inline int64_t PixelCount(const CSize& s)
{
    return s.cx > 0 && s.cy > 0 ? int64_t{s.cx} * s.cy : 0;
}

inline int Side(LONG v)
{
    return v > 0 ? static_cast<int>(v) : 0;
}

// trunc(v) as an int, saturated to the int range (NaN gives 0).
inline int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= 2147483647.0)
        return 2147483647;
    if (t <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(t);
}

// A channel c faded toward the background b: b + (c - b) * k, truncated; of a result outside
// 0..255 (k above 1) the low eight bits are what is kept.
inline BYTE ScaledChannel(double c, double b, double k)
{
    const double v = (c - b) - (c - b) * (1 - k) + b;
    if (!(std::fabs(v) < 9.0e18))
        return 0;
    return static_cast<BYTE>(static_cast<int64_t>(std::trunc(v)) & 0xFF);
}

// The index of the pixel (x, y) in an array `width` pixels wide; x and y must lie inside it.
inline size_t At(int x, int y, LONG width)
{
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

// The pixel (x, y) of an array of size `size`, with x and y clamped into it.
inline const RGBX& ClampedPixel(const RGBX* pixels, const CSize& size, int x, int y)
{
    x = std::clamp(x, 0, Side(size.cx) - 1);
    y = std::clamp(y, 0, Side(size.cy) - 1);
    return pixels[At(x, y, size.cx)];
}

// Calls fn(x, y, destination pixel) for every pixel both sizes cover, in memory order.
template <typename Fn>
void ForEachCommonPixel(const CSize& sizeSrc, RGBX* dst, const CSize& sizeDest, Fn&& fn)
{
    const int w = std::min(Side(sizeSrc.cx), Side(sizeDest.cx));
    const int h = std::min(Side(sizeSrc.cy), Side(sizeDest.cy));
    if (w == 0 || h == 0)
        return;
    for (int y = 0; y < h; ++y) {
        RGBX* out = dst + At(0, y, sizeDest.cx);
        for (int x = 0; x < w; ++x)
            fn(x, y, out[x]);
    }
}

// Calls fn(source pixel, destination pixel) for every pixel both sizes cover.
template <typename Fn>
void ForEachPixel(const RGBX* src, const CSize& sizeSrc, RGBX* dst, const CSize& sizeDest, Fn&& fn)
{
    ForEachCommonPixel(sizeSrc, dst, sizeDest, [&](int x, int y, RGBX& out) { fn(src[At(x, y, sizeSrc.cx)], out); });
}

} // namespace pellix::imaging
