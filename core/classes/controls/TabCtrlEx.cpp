/*
 * A tab control that paints its own tabs: the owner-draw style is added whether the control is
 * subclassed or created, and DrawItem then paints each tab with the background, text colour, font
 * and image list of its state. The setters only store colours, fonts or the selected image list,
 * repainting when a window exists.
 */
#include "core/classes/controls/TabCtrlEx.h"

IMPLEMENT_DYNAMIC(CTabCtrlEx, CTabCtrl)

CTabCtrlEx::CTabCtrlEx() : m_crBkSelected(GetSysColor(COLOR_BTNFACE)), m_crBkNormal(GetSysColor(COLOR_BTNFACE)) {}

CTabCtrlEx::~CTabCtrlEx() = default;

void CTabCtrlEx::SetBkColors(COLORREF crSelected, COLORREF crNormal)
{
    m_crBkSelected = crSelected;
    m_crBkNormal = crNormal;
    // Before the window exists the colours are only stored.
    if (GetSafeHwnd())
        Invalidate();
}

void CTabCtrlEx::SetTextColors(COLORREF crSelected, COLORREF crNormal)
{
    m_crTextSelected = crSelected;
    m_crTextNormal = crNormal;
    if (GetSafeHwnd())
        Invalidate();
}

CImageList* CTabCtrlEx::SetSelItemImageList(CImageList* pImageList)
{
    // The previous list is returned; nothing here deletes either list.
    CImageList* old = m_pSelImages;
    m_pSelImages = pImageList;
    return old;
}

void CTabCtrlEx::SetFonts(int nSelWeight, BOOL bSelItalic, BOOL bSelUnderline, int nNormalWeight, BOOL bNormalItalic,
                          BOOL bNormalUnderline)
{
    LOGFONTA lf{};
    // The base is the control's font, else the system message font; both fonts differ from it only
    // in weight, italic and underline.
    if (CFont* current = GetFont()) {
        current->GetLogFont(&lf);
    } else {
        NONCLIENTMETRICS ncm{};
        ncm.cbSize = sizeof ncm;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        lf = ncm.lfMessageFont;
    }
    auto make = [&lf](CFont& font, int weight, BOOL italic, BOOL underline) {
        LOGFONTA f = lf;
        f.lfWeight = weight;
        f.lfItalic = static_cast<BYTE>(italic != FALSE);
        f.lfUnderline = static_cast<BYTE>(underline != FALSE);
        font.DeleteObject();
        font.CreateFontIndirect(&f);
    };
    make(m_fontSelected, nSelWeight, bSelItalic, bSelUnderline);
    make(m_fontNormal, nNormalWeight, bNormalItalic, bNormalUnderline);
    // The control's own font becomes the selected one.
    if (GetSafeHwnd())
        SetFont(&m_fontSelected);
}

void CTabCtrlEx::SetFonts(CFont* pSelFont, CFont* pNormalFont)
{
    LOGFONTA lf{};
    // A null font, or one whose LOGFONT can't be read, leaves that state's font as it was.
    if (pSelFont && pSelFont->GetLogFont(&lf)) {
        m_fontSelected.DeleteObject();
        m_fontSelected.CreateFontIndirect(&lf);
    }
    if (pNormalFont && pNormalFont->GetLogFont(&lf)) {
        m_fontNormal.DeleteObject();
        m_fontNormal.CreateFontIndirect(&lf);
    }
    if (GetSafeHwnd() && m_fontSelected.GetSafeHandle())
        SetFont(&m_fontSelected);
}

void CTabCtrlEx::PreSubclassWindow()
{
    CTabCtrl::PreSubclassWindow();
    ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

void CTabCtrlEx::OnWidgetCreated()
{
    CTabCtrl::OnWidgetCreated();
    ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

void CTabCtrlEx::DrawItem(LPDRAWITEMSTRUCT lpdis)
{
    CDC* pDC = CDC::FromHandle(lpdis->hDC);
    if (!pDC)
        return;
    const bool selected = (lpdis->itemState & ODS_SELECTED) != 0;
    CRect r(lpdis->rcItem);
    pDC->FillSolidRect(&r, selected ? m_crBkSelected : m_crBkNormal);
    // Text and image start below the tab's edge.
    r.top += GetSystemMetrics(SM_CYEDGE);
    char text[100] = {};
    TCITEM ti{};
    ti.mask = TCIF_TEXT | TCIF_IMAGE;
    ti.pszText = text;
    ti.cchTextMax = sizeof text;
    // Stays -1, so no image is drawn, when GetItem doesn't fill it.
    ti.iImage = -1;
    GetItem(static_cast<int>(lpdis->itemID), &ti);
    CFont& font = selected ? m_fontSelected : m_fontNormal;
    CFont* oldFont = font.GetSafeHandle() ? pDC->SelectObject(&font) : nullptr;
    // The selected tab uses its own image list when one is set.
    CImageList* images = selected && m_pSelImages ? m_pSelImages : GetImageList();
    if (images && ti.iImage >= 0) {
        const int blank = pDC->GetTextExtent(" ", 1).cx;
        const CSize icon = images->GetIconSize();
        images->Draw(pDC, ti.iImage, CPoint(r.left + blank, r.top + (r.Height() - icon.cy) / 2), ILD_TRANSPARENT);
        // The image goes one blank's width in, centred vertically; the text box then starts past
        // it, e.g. a 4-pixel blank and a 16-pixel icon move it 20 pixels right.
        r.left += blank + icon.cx;
    }
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(selected ? m_crTextSelected : m_crTextNormal);
    // Selected text is centred vertically, the others sit at the bottom.
    pDC->DrawText(CString(text), &r, DT_SINGLELINE | DT_CENTER | (selected ? DT_VCENTER : DT_BOTTOM));
    if (oldFont)
        pDC->SelectObject(oldFont);
}
