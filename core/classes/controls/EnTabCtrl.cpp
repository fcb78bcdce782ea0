/*
 * Draws flat, coloured, owner-drawn tabs and a gradient page background. Look() bundles the
 * process-wide flag word, the tab colour m_crTab and two system colours into a TabLook, and the
 * ControlColours rules derive every fill, text and gradient colour from it. DrawItem paints the
 * face with FillTabFace, then the image and an ellipsized label. DrawItemBorder and DrawMainBorder
 * add lighter and darker edge lines. OnDrawCostumBkgnd builds the left and right gradient bitmaps
 * once and reuses them until a resize or a selection change drops them. s_dwCustomLook is shared
 * by every instance; when it is nonzero at subclassing, the control becomes owner-drawn.
 */
#include "core/classes/controls/EnTabCtrl.h"

#include "core/classes/imaging/EnBitmap.h"

#include <algorithm>

using namespace pellix::controls;

namespace pellix::controls {

void FillTabFace(CDC& dc, const CRect& r, COLORREF c, COLORREF e, bool gradient)
{
    // Without a gradient, the face is one solid fill.
    if (!gradient) {
        dc.FillSolidRect(&r, c);
        return;
    }
    const int h = r.Height();
    // Rows go in steps of two pixels, and min(2, h - i) keeps the last row inside r when h is odd:
    // h = 5 fills rows 0-1, 2-3 and a one-pixel row 4.
    for (int i = 0; i < h; i += 2)
        dc.FillSolidRect(r.left, r.top + i, r.Width(), std::min(2, h - i), GradientRow(c, e, i, h));
}

CString EllipsizeToWidth(CDC& dc, const CString& text, int width)
{
    // A text that already fits is returned unchanged.
    if (dc.GetTextExtent(text).cx <= width)
        return text;
    // Characters are dropped one at a time from the end until the text plus the dots fits. n stops
    // at 1, so when not even one character fits with the dots, the dots alone are returned,
    // whether or not they fit.
    for (int n = text.GetLength() - 1; n > 0; --n) {
        CString s = text.Left(n) + "...";
        if (dc.GetTextExtent(s).cx <= width)
            return s;
    }
    return "...";
}

} // namespace pellix::controls

IMPLEMENT_DYNAMIC(CEnTabCtrl, CBaseTabCtrl)

DWORD CEnTabCtrl::s_dwCustomLook = 0;

BEGIN_MESSAGE_MAP(CEnTabCtrl, CBaseTabCtrl)
    ON_WM_SIZE()
    ON_NOTIFY_REFLECT(TCN_SELCHANGING, OnSelChanging)
END_MESSAGE_MAP()

CEnTabCtrl::CEnTabCtrl() : CBaseTabCtrl(0) {}

CEnTabCtrl::~CEnTabCtrl() = default;

void CEnTabCtrl::EnableCustomLook(BOOL bEnable, DWORD dwFlags)
{
    // The flags apply to every control at once. The owner-draw style is added only in
    // PreSubclassWindow, so a control subclassed before the flags were set keeps the system
    // drawing.
    s_dwCustomLook = bEnable ? dwFlags : 0;
}

BOOL CEnTabCtrl::SetItemText(int nItem, CString strText)
{
    TCITEM ti{};
    ti.mask = TCIF_TEXT;
    // The cast only satisfies TCITEM's non-const field; setting an item reads the text.
    ti.pszText = const_cast<LPSTR>(strText.GetString());
    return SetItem(nItem, &ti);
}

TabLook CEnTabCtrl::Look() const
{
    // Built fresh on each call, so a change of the system colours shows at the next paint.
    return TabLook{s_dwCustomLook, m_crTab, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWTEXT)};
}

COLORREF CEnTabCtrl::GetTabColor(BOOL bSelected)
{
    return TabColor(Look(), bSelected != FALSE);
}

COLORREF CEnTabCtrl::GetTabTextColor(BOOL bSelected)
{
    return TabTextColor(Look(), bSelected != FALSE);
}

void CEnTabCtrl::PreSubclassWindow()
{
    CBaseTabCtrl::PreSubclassWindow();
    // The tabs are owner-drawn only when a look was enabled before the control was subclassed.
    if (s_dwCustomLook)
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

void CEnTabCtrl::DropCachedBackgrounds()
{
    // The next OnDrawCostumBkgnd then rebuilds both bitmaps for the current size and selection.
    m_pLeftBkgnd.reset();
    m_pRightBkgnd.reset();
}

void CEnTabCtrl::OnSize(UINT nType, int cx, int cy)
{
    // The widths of the left and right areas change with the size, so the old bitmaps no longer
    // match.
    DropCachedBackgrounds();
    CBaseTabCtrl::OnSize(nType, cx, cy);
}

void CEnTabCtrl::OnSelChanging(NMHDR*, LRESULT* pResult)
{
    // Zero lets the selection change go ahead. The bitmaps are dropped because the selected tab's
    // position splits the background.
    DropCachedBackgrounds();
    *pResult = 0;
}

void CEnTabCtrl::DrawItem(LPDRAWITEMSTRUCT lpdis)
{
    CDC* pDC = CDC::FromHandle(lpdis->hDC);
    if (!pDC)
        return;
    // The selection comes from GetCurSel here, while DrawItemBorder goes by the ODS_SELECTED
    // state.
    const bool selected = static_cast<int>(lpdis->itemID) == GetCurSel();
    // A separate image list serves the selected tab when one is set.
    CImageList* images = selected && m_pSelImageList ? m_pSelImageList : GetImageList();
    CRect r(lpdis->rcItem);
    // The selected face is one pixel shorter and an unselected face two pixels taller, so a bottom
    // of 20 becomes 19 or 22.
    r.bottom += selected ? -1 : 2;
    const COLORREF c = GetTabColor(selected);
    const TabLook look = Look();
    FillTabFace(*pDC, r, c, TabGradientEnd(look, selected), TabGradient(look, pDC->GetDeviceCaps(BITSPIXEL)));

    r.left += 3;
    // The content is inset 3 pixels from the left, and 4 pixels (selected) or 3 from the top.
    r.top += selected ? 4 : 3;
    pDC->SetBkMode(TRANSPARENT);
    char text[100] = {};
    TCITEM ti{};
    ti.mask = TCIF_TEXT | TCIF_IMAGE;
    ti.pszText = text;
    ti.cchTextMax = 100; // 99 characters and the end
    // An item without an image keeps -1.
    ti.iImage = -1;
    GetItem(static_cast<int>(lpdis->itemID), &ti);
    if (images) {
        images->Draw(pDC, ti.iImage, r.TopLeft(), ILD_TRANSPARENT);
        r.left += images->GetIconSize().cx + 3;
    }
    r.right -= 3;
    // The label is shortened to the width left between the image and the 3-pixel right inset.
    const CString shown = EllipsizeToWidth(*pDC, CString(text), r.Width());
    pDC->SetTextColor(GetTabTextColor(selected));
    pDC->DrawText(shown, &r, m_dwTextFlags);
}

void CEnTabCtrl::DrawItemBorder(LPDRAWITEMSTRUCT lpdis)
{
    CDC* pDC = CDC::FromHandle(lpdis->hDC);
    if (!pDC)
        return;
    const bool selected = (lpdis->itemState & ODS_SELECTED) != 0;
    const COLORREF c = GetTabColor(selected);
    const COLORREF light = Lighten(c, 1.5), dark = Darken(c, 0.75);
    CRect r(lpdis->rcItem);
    // Flag 0x10 gives unselected tabs the same light left and top edges as the selected one.
    // Otherwise an unselected tab gets only a dark line just left of it.
    if (selected || (s_dwCustomLook & 0x10)) {
        r.bottom += selected ? -1 : 1;
        pDC->FillSolidRect(r.left, r.top, 1, r.Height(), light);
        pDC->FillSolidRect(r.left, r.top, r.Width(), 1, light);
    } else {
        pDC->FillSolidRect(r.left - 1, r.top, 1, r.Height(), dark);
    }
    // Every tab gets a dark right edge.
    pDC->FillSolidRect(r.right - 1, r.top, 1, r.Height(), dark);
}

void CEnTabCtrl::DrawMainBorder(LPDRAWITEMSTRUCT lpdis)
{
    if (CDC* pDC = CDC::FromHandle(lpdis->hDC)) {
        const COLORREF c = GetTabColor(TRUE);
        // Draw3dRect puts the lighter colour on the top and left and the darker one on the bottom
        // and right.
        pDC->Draw3dRect(&lpdis->rcItem, Lighten(c, 1.1), Darken(c, 0.75));
    }
}

void CEnTabCtrl::DrawRectMitVerlauf(CDC* pDC, CRect rect, COLORREF crFrom, COLORREF crTo)
{
    // x runs through rect.right inclusive, so Width() + 1 columns are filled. The caller passes
    // right = area width - 1, so an area 100 wide fills columns 0 to 99 exactly.
    for (int x = rect.left; x <= rect.right; ++x)
        pDC->FillSolidRect(x, rect.top, 1, rect.Height(), GradientColumn(crFrom, crTo, x, rect.left, rect.right));
}

void CEnTabCtrl::OnDrawCostumBkgnd(CDC* pDC)
{
    const COLORREF s = GetTabColor(TRUE);
    CRect client, tab;
    GetClientRect(&client);
    // With no selection or no item rectangle, the tab collapses to an empty rectangle at the
    // client's top-left. The left area is then empty, and the right area covers the whole client.
    if (!GetItemRect(GetCurSel(), &tab))
        tab = CRect(client.left, client.top, client.left, client.top);
    const CRect left(client.left, client.top, tab.left, client.bottom);
    const CRect middle(tab.left, client.top, tab.right, client.bottom);
    const CRect right(tab.right, client.top, client.right, client.bottom);
    auto build = [&](std::unique_ptr<CEnBitmap>& cache, const CRect& area, COLORREF from, COLORREF to) {
        // A cached bitmap is reused. An empty area gets no bitmap and is not painted.
        if (cache || area.IsRectEmpty())
            return;
        auto bmp = std::make_unique<CEnBitmap>(static_cast<COLORREF>(-1));
        // When creation fails, the cache stays empty and the next paint tries again.
        if (!bmp->CreateBitmap(area.Width(), area.Height(), 1, 32, nullptr))
            return;
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        CBitmap* old = mem.SelectObject(bmp.get());
        // The last column of the area is exactly `to`.
        DrawRectMitVerlauf(&mem, CRect(0, 0, area.Width() - 1, area.Height()), from, to);
        mem.SelectObject(old);
        cache = std::move(bmp);
    };
    // The left side runs from a lighter shade into s where it meets the selected tab; the right
    // side runs from s outwards to a lighter shade.
    build(m_pLeftBkgnd, left, Lighten(s, 1.08), s);
    build(m_pRightBkgnd, right, s, Lighten(s, 1.1));
    // The strip under the selected tab is filled solid on every paint.
    pDC->FillSolidRect(&middle, s);
    auto blit = [pDC](CEnBitmap* bmp, const CRect& area) {
        if (!bmp)
            return;
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        CBitmap* old = mem.SelectObject(bmp);
        // Each cached bitmap is copied from its origin to its area's top-left.
        pDC->BitBlt(area.left, area.top, area.Width(), area.Height(), &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    };
    blit(m_pLeftBkgnd.get(), left);
    blit(m_pRightBkgnd.get(), right);
}
