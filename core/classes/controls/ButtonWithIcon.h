#pragma once
// A push button with an icon or a picture at its left and the caption beside it. Owner-drawn:
// the button needs BS_OWNERDRAW.
#include "core/classes/imaging/EnBitmap.h"
#include "platform/ui/ui.h"

class CButtonWithIcon : public CButton {
    DECLARE_DYNAMIC(CButtonWithIcon)
public:
    CButtonWithIcon();
    ~CButtonWithIcon() override;

    // The group icon of that id from the resource chain; it wins over a picture.
    BOOL SetIcon(UINT nIconID);
    // The bitmap resource of that id into the picture (the previous bitmap is deleted).
    BOOL SetBitmap(UINT nBitmapID);
    // A picture file, white as background; scaled to the button at its first drawing.
    BOOL LoadBitmap(const CString& strFile);
    int GetImageRecourceID() const { return m_nImageID; }
    DWORD SetTextStyle(DWORD dwStyle);
    DWORD GetTextStyle() const { return m_dwTextStyle; }

    void DrawItem(LPDRAWITEMSTRUCT lpdis) override;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    DWORD m_dwTextStyle = DT_VCENTER | DT_SINGLELINE;
    int m_nImageID = 0;
    HICON m_hIcon = nullptr;
    int m_bPressed = 0;
    int m_bScaled = 0;
    CEnBitmap m_bitmap{static_cast<COLORREF>(-1)};
};

namespace pellix::controls {
// The group icon `nIconID` through the resource chain, or null.
HICON LoadGroupIcon(UINT nIconID);
// The pressed state of the owner-drawn buttons: down inside the client area with the left
// button held.
int PressedAfterMove(CWnd* pWnd, UINT nFlags, CPoint point);
// Repaints an owner-drawn control at once (background erased); nothing without a window.
void RedrawNow(CWnd* pWnd);
} // namespace pellix::controls
