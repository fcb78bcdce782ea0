#pragma once
// 32-bit pixel processors: small objects that each turn one pixel array into another. A chain of
// them runs over a bitmap's pixels (CEnBitmap::ProcessImage): each is asked for the size of its
// result, then writes it into a destination array pre-filled with the background colour; pixels
// it does not write keep that colour.
//
// Arrays hold rows top to bottom, each row left to right: the pixel at column x, row y of an
// array of width W is element x + y * W. A processor reads only the source size's pixels and
// writes only the destination size's, whatever the two sizes are; sample points outside the
// source are clamped to its edge. No Qt in here: the arithmetic is plain double precision.
#include "platform/base/WinTypes.h"

// One pixel: blue, green, red and a byte that carries no colour (processors write 0 there or
// leave it). The same memory order as a little-endian 32-bit 0xXXRRGGBB.
struct RGBX {
    BYTE btBlue = 0;
    BYTE btGreen = 0;
    BYTE btRed = 0;
    BYTE btUnused = 0;

    RGBX() = default;
    RGBX(BYTE blue, BYTE green, BYTE red, BYTE unused = 0) : btBlue(blue), btGreen(green), btRed(red), btUnused(unused) {}
    explicit RGBX(COLORREF color)
        : btBlue(GetBValue(color)), btGreen(GetGValue(color)), btRed(GetRValue(color)), btUnused(0)
    {
    }
    // red | green << 8 | blue << 16
    COLORREF Color() const { return RGB(btRed, btGreen, btBlue); }
    bool SameColor(const RGBX& o) const { return btBlue == o.btBlue && btGreen == o.btGreen && btRed == o.btRed; }
};
static_assert(sizeof(RGBX) == 4);

class C32BitImageProcessor {
public:
    explicit C32BitImageProcessor(BOOL bEnableWeighting = FALSE);
    virtual ~C32BitImageProcessor();
    C32BitImageProcessor(const C32BitImageProcessor&) = delete;
    C32BitImageProcessor& operator=(const C32BitImageProcessor&) = delete;

    // The size of the result for a source of that size; the base keeps it.
    virtual CSize ComputeTargetSize(const CSize& sizeSrc) const;
    // The base copies the destination's pixel count (at most the source's) unchanged.
    virtual BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest);

    // The mean of a horizontal and a vertical linear interpolation at (dX, dY); a negative
    // coordinate takes the whole pixel there. The fourth byte is 0.
    RGBX SampleWeighted(const RGBX* pPixels, const CSize& size, double dX, double dY) const;

    BOOL IsWeightingEnabled() const { return m_bWeightingEnabled; }

protected:
    BOOL m_bWeightingEnabled;
};
