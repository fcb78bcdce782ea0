/*
 * Paints tab controls in one of three modes: 0 leaves drawing to the system, 1 sets
 * TCS_OWNERDRAWFIXED and 2 also has the whole control painted by OnPaint. The mode is applied when
 * a window is attached (PreSubclassWindow), when one is created (OnWidgetCreated) and whenever
 * EnableDraw changes it. OnPaint in mode 2 fills one DRAWITEMSTRUCT and calls DrawMainBorder, then
 * DrawItem and DrawItemBorder for each tab; these hooks draw nothing here, so derived classes
 * supply the look. OnEraseBkgnd fills the strip around the tabs.
 */
#include "core/classes/controls/BaseTabCtrl.h"

#include "core/classes/controls/ButtonWithIcon.h"

IMPLEMENT_DYNAMIC(CBaseTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CBaseTabCtrl, CTabCtrl)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CBaseTabCtrl::CBaseTabCtrl(int nType) : m_nDrawType(nType >= 0 && nType <= 2 ? nType : 0) {}

CBaseTabCtrl::~CBaseTabCtrl() = default;

void CBaseTabCtrl::ApplyDrawMode()
{
    if (!GetSafeHwnd())
        return;
    // Mode 0 removes the owner-draw style, which PreSubclassWindow never does.
    if (m_nDrawType == 0)
        ModifyStyle(TCS_OWNERDRAWFIXED, 0);
    else
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
    SetPaintedByClass(m_nDrawType == 2);
}

// The mode is stored even without a window and is applied once PreSubclassWindow runs.
BOOL CBaseTabCtrl::EnableDraw(int nType)
{
    if (nType < 0 || nType > 2)
        return FALSE;
    m_nDrawType = nType;
    if (GetSafeHwnd()) {
        ApplyDrawMode();
        Invalidate(TRUE);
    }
    return TRUE;
}

// A strip colour of -1 makes OnEraseBkgnd use the system button face colour.
void CBaseTabCtrl::SetBkgndColor(COLORREF crTab, COLORREF crStrip)
{
    m_crTab = crTab;
    m_crStrip = crStrip;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

CImageList* CBaseTabCtrl::SetSelItemImageList(CImageList* pImageList)
{
    CImageList* old = m_pSelImageList;
    m_pSelImageList = pImageList;
    pellix::controls::RedrawNow(this);
    return old;
}

DWORD CBaseTabCtrl::SetTextDrawingFlags(DWORD dwFlags)
{
    const DWORD old = m_dwTextFlags;
    m_dwTextFlags = dwFlags;
    pellix::controls::RedrawNow(this);
    return old;
}

void CBaseTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CBaseTabCtrl::OnDrawCostumBkgnd(CDC*) {}
void CBaseTabCtrl::DrawMainBorder(LPDRAWITEMSTRUCT) {}
void CBaseTabCtrl::DrawItemBorder(LPDRAWITEMSTRUCT) {}
COLORREF CBaseTabCtrl::GetTabColor(BOOL) { return GetSysColor(COLOR_BTNFACE); }
COLORREF CBaseTabCtrl::GetTabTextColor(BOOL) { return GetSysColor(COLOR_WINDOWTEXT); }

void CBaseTabCtrl::PreSubclassWindow()
{
    CTabCtrl::PreSubclassWindow();
    if (m_nDrawType != 0)
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
    SetPaintedByClass(m_nDrawType == 2);
}

void CBaseTabCtrl::OnWidgetCreated()
{
    CTabCtrl::OnWidgetCreated();
    // A created control is prepared as one taken over from a template.
    PreSubclassWindow();
}

BOOL CBaseTabCtrl::OnEraseBkgnd(CDC* pDC)
{
    if (m_bCostumBkgnd)
        OnDrawCostumBkgnd(pDC);
    else
        CTabCtrl::OnEraseBkgnd(pDC);
    // The union of all tab rectangles; h is taken before the rectangle is inflated by 2 and 3
    // pixels.
    CRect tabs;
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        tabs.UnionRect(&tabs, &r);
    }
    const int h = tabs.Height();
    tabs.InflateRect(2, 3);
    const COLORREF strip = m_crStrip == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_BTNFACE) : m_crStrip;
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(client.left, client.top, client.Width(), tabs.top - client.top, strip);
    pDC->FillSolidRect(client.left, client.top, 2, h + 2, strip);
    // Example: tabs spanning 2 to 202 inflate to 0 to 204, a width of 204, so the right strip
    // starts at client.left + 202.
    const int right = client.left + tabs.Width() - 2;
    pDC->FillSolidRect(right, client.top, client.right - right, h + 2, strip);
    return TRUE;
}

// Modes 0 and 1 leave painting to the default window procedure.
void CBaseTabCtrl::OnPaint()
{
    if (m_nDrawType != 2) {
        Default();
        return;
    }
    CPaintDC dc(this);
    CFont* oldFont = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_TAB;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = m_hWnd;
    dis.hDC = dc.GetSafeHdc();
    CRect client, display;
    GetClientRect(&client);
    display = client;
    AdjustRect(FALSE, &display);
    dis.rcItem = client;
    // The main border reaches 2 pixels above the display area so that it meets the bottom of the
    // tabs.
    dis.rcItem.top = display.top - 2;
    DrawMainBorder(&dis);
    const int sel = GetCurSel();
    // Unselected tabs are drawn from the last to the first with their bottom trimmed by 2 pixels;
    // the selected tab comes last, grown 2 pixels up and down, so it overlaps its neighbours and
    // the border.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if (i == sel)
            continue;
        dis.itemID = static_cast<UINT>(i);
        dis.itemState = 0;
        GetItemRect(i, &dis.rcItem);
        dis.rcItem.bottom -= 2;
        DrawItem(&dis);
        DrawItemBorder(&dis);
    }
    if (sel >= 0) {
        dis.itemID = static_cast<UINT>(sel);
        dis.itemState = ODS_SELECTED;
        GetItemRect(sel, &dis.rcItem);
        dis.rcItem.bottom += 2;
        dis.rcItem.top -= 2;
        DrawItem(&dis);
        DrawItemBorder(&dis);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}
