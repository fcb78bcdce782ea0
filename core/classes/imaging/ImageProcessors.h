#pragma once
// The ten pixel processors. Constructors keep what the caller gave (amounts clamped where noted);
// TransformPixels returns TRUE unless noted.
#include "core/classes/imaging/ImageProcessor.h"

// Pixels of one colour become another (red, green and blue compared; the new pixel's fourth
// byte is 0). Equal colours copy.
class CColorReplacer : public C32BitImageProcessor {
public:
    CColorReplacer(COLORREF crFrom, COLORREF crTo);
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;

protected:
    COLORREF m_crFrom;
    COLORREF m_crTo;
};

// 3 x 3 weighted mean; the centre weighs 55 - 5 * amount (amount 0..10; 0 copies).
class CImageBlurrer : public C32BitImageProcessor {
public:
    explicit CImageBlurrer(int nAmount = 5);
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;

protected:
    int m_nAmount;
};

class CImageFlipper : public C32BitImageProcessor {
public:
    CImageFlipper(BOOL bHorz, BOOL bVert);
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;

protected:
    BOOL m_bHorz;
    BOOL m_bVert;
};

// Grey by luminance, or with `lighten` a pale grey between 56 and 255.
class CImageGrayer : public C32BitImageProcessor {
public:
    explicit CImageGrayer(BOOL bLighten = FALSE);
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;

protected:
    BOOL m_bLighten;
};

// Fades the picture toward the background: contrast 100 keeps it, 0 gives the background.
class CImageKontrast : public C32BitImageProcessor {
public:
    CImageKontrast(int nKontrast, COLORREF crBackground);
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;

protected:
    double m_dKontrast;
    double m_dBkBlue;
    double m_dBkGreen;
    double m_dBkRed;
};

class CImageNegator : public C32BitImageProcessor {
public:
    CImageNegator() = default;
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;
};

// Enlarges by weighted samples, shrinks by box averages. A factor of 0 or less (or not a finite
// number) fails.
class CImageResizer : public C32BitImageProcessor {
public:
    explicit CImageResizer(double dFactor);
    CSize ComputeTargetSize(const CSize& sizeSrc) const override;
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;

protected:
    double m_dFactor;
};

// Rotation about the centre. The whole-degree form keeps 0 as 0 (a copy); the radian form turns
// 0 into a full turn, which is rotated like any other angle.
class CImageRotator : public C32BitImageProcessor {
public:
    CImageRotator(int nDegrees, BOOL bEnableWeighting = FALSE);
    explicit CImageRotator(double dRadians);
    CSize ComputeTargetSize(const CSize& sizeSrc) const override;
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;
    double GetAngle() const { return m_dRadians; }

protected:
    double m_dRadians;
};

// Unsharp 3 x 3 mask (amount 0..10; 0 copies); the outer rows and columns are copied.
class CImageSharpener : public C32BitImageProcessor {
public:
    explicit CImageSharpener(int nAmount = 5);
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;

protected:
    int m_nAmount;
};

// Shifts rows sideways (horizontal shear) and columns up or down (vertical shear), growing the
// picture by the shear.
class CImageShearer : public C32BitImageProcessor {
public:
    CImageShearer(int nHorz, int nVert, BOOL bEnableWeighting = FALSE);
    CSize ComputeTargetSize(const CSize& sizeSrc) const override;
    BOOL TransformPixels(const RGBX* pSrcPixels, const CSize& sizeSrc, RGBX* pDestPixels, const CSize& sizeDest) override;

protected:
    int m_nHorz;
    int m_nVert;
};
