#pragma once
// Tab controls with a flat coloured look: tab colours derived from one base colour, optional
// vertical gradients, light and dark edge lines and an optional horizontal-gradient page
// background (cached left and right of the selected tab). The look is one process-wide flag
// word, set before the controls are created (see ControlColours.h for the rules).
#include "core/classes/controls/BaseTabCtrl.h"
#include "core/classes/controls/ControlColours.h"

#include <memory>

class CEnBitmap;

class CEnTabCtrl : public CBaseTabCtrl {
    DECLARE_DYNAMIC(CEnTabCtrl)
public:
    CEnTabCtrl();
    ~CEnTabCtrl() override;

    // Only whether bEnable is nonzero matters (callers pass a colour there).
    static void EnableCustomLook(BOOL bEnable = TRUE, DWORD dwFlags = 0);
    static DWORD GetCustomLook() { return s_dwCustomLook; }
    BOOL SetItemText(int nItem, CString strText);

    void DrawItem(LPDRAWITEMSTRUCT lpdis) override;
    void OnDrawCostumBkgnd(CDC* pDC) override;
    void DrawMainBorder(LPDRAWITEMSTRUCT lpdis) override;
    void DrawItemBorder(LPDRAWITEMSTRUCT lpdis) override;
    COLORREF GetTabColor(BOOL bSelected = FALSE) override;
    COLORREF GetTabTextColor(BOOL bSelected = FALSE) override;
    void PreSubclassWindow() override;

    // The look rules' inputs as they stand now.
    pellix::controls::TabLook Look() const;
    // Whether the page backgrounds are cached (tests and the benchmark look).
    BOOL HasCachedBackgrounds() const { return m_pLeftBkgnd && m_pRightBkgnd; }
    void DropCachedBackgrounds();

protected:
    void DrawRectMitVerlauf(CDC* pDC, CRect rect, COLORREF crFrom, COLORREF crTo);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    static DWORD s_dwCustomLook;
    std::unique_ptr<CEnBitmap> m_pLeftBkgnd;
    std::unique_ptr<CEnBitmap> m_pRightBkgnd;
};

namespace pellix::controls {
// A tab's face: 2-pixel rows from c towards e when `gradient`, else c alone.
void FillTabFace(CDC& dc, const CRect& r, COLORREF c, COLORREF e, bool gradient);
// The text shortened with a trailing "..." so that it fits `width` on one line.
CString EllipsizeToWidth(CDC& dc, const CString& text, int width);
} // namespace pellix::controls
