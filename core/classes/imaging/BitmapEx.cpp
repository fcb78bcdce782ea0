/*
 * Loads a bitmap from a file into this object and draws bitmaps scaled to any size by copying them
 * through a memory DC.
 */
#include "core/classes/imaging/BitmapEx.h"

#include "platform/ui/DC.h"

BOOL CBitmapEx::Load(const CString& strFile, int cx, int cy, BOOL bDIBSection)
{
    const UINT flags = LR_LOADFROMFILE | (bDIBSection ? LR_CREATEDIBSECTION : 0u);
    HANDLE h = LoadImageA(nullptr, strFile.GetString(), IMAGE_BITMAP, cx, cy, flags);
    if (!h)
        return FALSE;
    // A handle that can't be attached is deleted here rather than left without an owner.
    if (!Attach(h)) {
        ::DeleteObject(h);
        return FALSE;
    }
    return TRUE;
}

CSize CBitmapEx::GetBitmapSize() const
{
    BITMAP bm{};
    // 0 by 0 when no bitmap is held or it can't be read.
    if (!m_hObject || !GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

void CBitmapEx::DrawBitmap(CDC* pDC, CPoint ptDest, CSize sizeDest)
{
    DrawStretched(pDC, *this, ptDest, sizeDest);
}

void CBitmapEx::DrawStretched(CDC* pDC, CBitmap& bitmap, CPoint ptDest, CSize sizeDest)
{
    BITMAP bm{};
    if (!pDC || !bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm))
        return;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return;
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    const CPoint oldOrg = pDC->SetBrushOrg(0, 0);
    // HALFTONE averages pixels when scaling; mode and brush origin are restored afterwards.
    const int oldMode = pDC->SetStretchBltMode(HALFTONE);
    pDC->StretchBlt(ptDest.x, ptDest.y, sizeDest.cx, sizeDest.cy, &memDC, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    pDC->SetStretchBltMode(oldMode);
    pDC->SetBrushOrg(oldOrg.x, oldOrg.y);
    // The bitmap is deselected before memDC is destroyed.
    if (pOld)
        memDC.SelectObject(pOld);
}
