#pragma once
// A bitmap of several picture file types (bitmap, icon, JPEG, GIF) from files or resources, with
// a background colour that fills transparent picture areas and serves as the transparent colour
// when drawing; plain, stretched, blended and sub-pixel drawing; 32-bit pixel access; and chains
// of pixel processors run over its pixels.
//
// Background 0xFFFFFFFF: no fill when loading (transparent areas stay black, as on a fresh
// bitmap), and the top-left pixel's colour is the transparent colour when drawing.
// Loading never replaces a loaded bitmap and leaves no bitmap when it fails; processing leaves
// the bitmap unchanged when it fails.
#include "core/classes/imaging/ImageProcessors.h"
#include "core/classes/values/Vector2D.h"
#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/ui/Gdi.h"

#include <memory>

#include <QImage>

class CDC;

typedef CArray<C32BitImageProcessor*, C32BitImageProcessor*> C32BIPArray;

class CEnBitmap : public CBitmap {
public:
    explicit CEnBitmap(COLORREF crBkgnd = RGB(255, 255, 255));
    ~CEnBitmap() override;

    // 0 when a bitmap is loaded already; a background of 0xFFFFFFFF takes the constructor's.
    BOOL LoadImageA(const char* szImagePath, COLORREF crBack = 0xFFFFFFFF);
    // The resource `uIDRes` of the type name `szResourceType` ("JPG", "GIF", ...) in hInst (null:
    // the resource chain).
    BOOL LoadImageA(UINT uIDRes, const char* szResourceType, HINSTANCE hInst = nullptr, COLORREF crBack = 0xFFFFFFFF);
    // Replaces the bitmap by a copy of the given one; 0 (and nothing changed) without a bitmap,
    // without height or when the copy fails.
    BOOL CopyImage(HBITMAP hBitmap);
    BOOL CopyImage(CBitmap* pBitmap);
    CSize GetBitmapSize() const;

    // Transparent: every pixel not of the transparent colour is set on the device.
    void DrawBitmap(CDC* pDC, CPoint pt);
    // 100: transparent; otherwise each drawn pixel blends percent of the picture into the device.
    void DrawBitmap(CDC* pDC, CPoint pt, int nPercent);
    // Stretched into the rectangle (as CBitmapEx draws).
    void DrawBitmap(CDC* pDC, CPoint pt, CSize size);
    // At a fractional position, resampled over the neighbouring pixels and blended.
    void DrawBitmap(CDC* pDC, CVector2D pos, int nPercent);

    BOOL ProcessImage(C32BitImageProcessor* pProcessor);
    BOOL ProcessImage(C32BIPArray& aProcessors);

    BOOL BlurImage(int nAmount = 5);
    BOOL SharpenImage(int nAmount = 5);
    BOOL GrayImage(int nLighten = FALSE);
    BOOL NegateImage();
    BOOL FlipImage(BOOL bHorz, BOOL bVert = FALSE);
    BOOL ReplaceColor(COLORREF crFrom, COLORREF crTo);
    BOOL ResizeImage(double dFactor);
    // Fits the picture into the size with its proportions; 0 unless both sides are positive.
    BOOL ResizeImage(CSize size);
    BOOL RotateImage(int nDegrees, BOOL bEnableWeighting = FALSE);
    BOOL ShearImage(int nHorz, int nVert, BOOL bEnableWeighting = FALSE);
    // Fades the picture toward the background colour (100 keeps it, 0 gives the background).
    BOOL SetKontrast(int nKontrast);

    COLORREF GetBackgroundColor() const { return m_crBkgnd; }

    // --- Internals, open for the tests and the picture fuzzer.
    // 0 bitmap, 1 icon, 2 JPEG, 3 GIF, 4 none: by the first place of ".BMP", ".ICO", ".JPG",
    // ".JPEG", ".GIF" (tested in that order) in the upper-cased file name, which must not be 0.
    static int GetFileType(const char* szImagePath);
    // A new bitmap handle (the caller deletes it), or null.
    static HBITMAP LoadImageFile(const char* szImagePath, COLORREF crBack);
    static HBITMAP LoadImageResource(UINT uIDRes, const char* szResourceType, HINSTANCE hInst, COLORREF crBack);
    // The picture in the bytes, null image when there is none.
    static QImage LoadFromBuffer(const BYTE* pBuff, int nSize);
    // The picture composed over crBack (black for 0xFFFFFFFF) as a new bitmap handle, or null.
    static HBITMAP ExtractBitmap(const QImage& picture, COLORREF crBack);
    // Without pBuff: nSize gets the resource's size. With it: copies the resource when nSize is
    // large enough (and sets nSize to the bytes copied). FALSE when the resource is missing.
    static BOOL GetResource(LPCSTR lpName, LPCSTR lpType, HINSTANCE hInst, void* pBuff, int& nSize);
    // Every pixel to the colour; FALSE only without pixels.
    static BOOL Fill(RGBX* pPixels, CSize size, COLORREF color);
    // Per channel background + (colour - background) * percent / 100, truncated.
    static COLORREF GetColorScaled(COLORREF crColor, int nPercent, COLORREF crBackground);

    // The bitmap's pixels top-down (null without bitmap, without height or when too large).
    std::unique_ptr<RGBX[]> GetDIBits32();
    // A 32-bit top-down header for the bitmap; its height, 0 on failure.
    static int PrepareBitmapInfo32(BITMAPINFO& bi, HBITMAP hBitmap);

protected:
    COLORREF m_crBkgnd;

private:
    void DrawPixels(CDC* pDC, CPoint pt, int nPercent);
};
