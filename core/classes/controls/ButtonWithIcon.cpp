/*
 * An owner-drawn push button that paints a pushed or raised frame, a square image at its left and
 * the caption after it. The mouse handlers keep m_bPressed, and DrawItem reads it to draw the
 * frame pushed and to shift the image and caption one pixel down and right. An icon from SetIcon
 * is drawn in preference to a bitmap from SetBitmap or LoadBitmap. The free helpers at the top
 * serve the other owner-drawn buttons too.
 */
#include "core/classes/controls/ButtonWithIcon.h"

#include "platform/base/Resources.h"

namespace pellix::controls {

HICON LoadGroupIcon(UINT nIconID)
{
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(nIconID), RT_GROUP_ICON);
    return module ? LoadIcon(module, MAKEINTRESOURCE(nIconID)) : nullptr;
}

// Gives 1 only with the left button held and the point inside the client area. Dragging out of the
// button therefore draws it raised again.
int PressedAfterMove(CWnd* pWnd, UINT nFlags, CPoint point)
{
    CRect client;
    pWnd->GetClientRect(&client);
    return client.PtInRect(point) && (nFlags & MK_LBUTTON) ? 1 : 0;
}

void RedrawNow(CWnd* pWnd)
{
    if (!pWnd->GetSafeHwnd())
        return;
    // Invalidate with erase followed by UpdateWindow paints before returning, instead of waiting
    // for the next WM_PAINT.
    pWnd->Invalidate(TRUE);
    pWnd->UpdateWindow();
}

} // namespace pellix::controls

IMPLEMENT_DYNAMIC(CButtonWithIcon, CButton)

BEGIN_MESSAGE_MAP(CButtonWithIcon, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CButtonWithIcon::CButtonWithIcon() = default;
CButtonWithIcon::~CButtonWithIcon() = default;

BOOL CButtonWithIcon::SetIcon(UINT nIconID)
{
    HICON icon = pellix::controls::LoadGroupIcon(nIconID);
    if (!icon)
        return FALSE;
    m_nImageID = static_cast<int>(nIconID);
    m_hIcon = icon;
    return TRUE;
}

BOOL CButtonWithIcon::SetBitmap(UINT nBitmapID)
{
    m_hIcon = nullptr;
    m_nImageID = static_cast<int>(nBitmapID);
    // The detached bitmap is ours: delete it rather than leak one per call.
    if (HGDIOBJ old = m_bitmap.Detach())
        ::DeleteObject(old);
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(nBitmapID), RT_BITMAP);
    HANDLE bitmap = module ? LoadImageA(module, MAKEINTRESOURCE(nBitmapID), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR) : nullptr;
    return bitmap ? m_bitmap.Attach(bitmap) : FALSE;
}

BOOL CButtonWithIcon::LoadBitmap(const CString& strFile)
{
    m_hIcon = nullptr;
    m_nImageID = 0;
    // Clearing m_bScaled makes DrawItem resize the new picture to the button at its next drawing.
    m_bScaled = 0;
    return m_bitmap.LoadImageA(strFile.GetString(), RGB(255, 255, 255));
}

DWORD CButtonWithIcon::SetTextStyle(DWORD dwStyle)
{
    const DWORD old = m_dwTextStyle;
    m_dwTextStyle = dwStyle;
    return old;
}

void CButtonWithIcon::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bPressed = 1;
    CButton::OnLButtonDown(nFlags, point);
}

void CButtonWithIcon::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bPressed = 0;
    CButton::OnLButtonUp(nFlags, point);
}

void CButtonWithIcon::OnMouseMove(UINT nFlags, CPoint point)
{
    m_bPressed = pellix::controls::PressedAfterMove(this, nFlags, point);
    CButton::OnMouseMove(nFlags, point);
}

void CButtonWithIcon::DrawItem(LPDRAWITEMSTRUCT lpdis)
{
    CDC* pDC = CDC::FromHandle(lpdis->hDC);
    if (!pDC)
        return;
    pDC->SetBkMode(TRANSPARENT);
    CRect r(lpdis->rcItem);
    // DFCS_ADJUSTRECT shrinks r to the inside of the frame, so the image and caption stay clear of
    // it.
    pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (m_bPressed ? DFCS_PUSHED : 0));
    r.DeflateRect(2, 1);
    // The image is a square as tall as the inner area. With a height of 20 it is 20 by 20, and the
    // caption starts 30 pixels to the right (1.5 times s).
    const int s = r.Height();
    const int p = m_bPressed ? 1 : 0;
    const CPoint at(r.left + p, r.top + p);
    if (m_hIcon) {
        if (lpdis->itemState & ODS_DISABLED)
            pDC->DrawState(at, CSize(s, s), m_hIcon, DST_ICON | DSS_DISABLED);
        else
            DrawIconEx(pDC->GetSafeHdc(), at.x, at.y, m_hIcon, s, s, 0, nullptr, DI_NORMAL);
    } else if (m_bitmap.GetSafeHandle()) {
        // The bitmap is resized only once; later drawings reuse the scaled bitmap.
        if (!m_bScaled) {
            m_bitmap.ResizeImage(CSize(s, s));
            m_bScaled = 1;
        }
        m_bitmap.DrawBitmap(pDC, at, 100);
    }
    CRect caption(r.left + p + static_cast<int>(1.5 * s), r.top + p, r.right, r.bottom);
    if (lpdis->itemState & ODS_DISABLED)
        pDC->SetTextColor(0x5A5A5A);
    CString text;
    GetWindowText(text);
    pDC->DrawText(text, &caption, m_dwTextStyle);
}
