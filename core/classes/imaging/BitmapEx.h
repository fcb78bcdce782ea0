#pragma once
// A bitmap loaded from a .bmp file and drawn stretched.
#include "platform/base/String.h"
#include "platform/ui/Gdi.h"

class CDC;

class CBitmapEx : public CBitmap {
public:
    CBitmapEx() = default;

    // Loads the BMP file at cx x cy (0, 0: the file's own size) and attaches it.
    BOOL Load(const CString& strFile, int cx = 0, int cy = 0, BOOL bDIBSection = FALSE);
    // The whole bitmap stretched smoothly into the rectangle at ptDest of sizeDest.
    void DrawBitmap(CDC* pDC, CPoint ptDest, CSize sizeDest);
    // (0, 0) without a bitmap.
    CSize GetBitmapSize() const;

    // Stretched drawing as DrawBitmap does it, for any bitmap (nothing without one): HALFTONE
    // stretching with the brush origin at 0, 0, the DC's previous mode and origin restored.
    static void DrawStretched(CDC* pDC, CBitmap& bitmap, CPoint ptDest, CSize sizeDest);
};
