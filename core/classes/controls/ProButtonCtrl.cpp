/*
 * Draws an owner-drawn push button: a system push frame, a face filled one pixel column at a time
 * from two colours, an optional icon, and the caption. Colours and icons are stored in members,
 * and each change calls RedrawNow. The image list is sized from the button's height when the
 * window is subclassed or created; EmptyIcons creates a 16×16 list only when none exists yet.
 */
#include "core/classes/controls/ProButtonCtrl.h"

#include "core/classes/controls/ButtonWithIcon.h"
#include "core/classes/controls/ControlColours.h"

using namespace pellix::controls;

IMPLEMENT_DYNCREATE(CProButtonCtrl, CButton)

BEGIN_MESSAGE_MAP(CProButtonCtrl, CButton)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CProButtonCtrl::CProButtonCtrl() = default;
CProButtonCtrl::~CProButtonCtrl() = default;

void CProButtonCtrl::SetColors(COLORREF crFirst, COLORREF crSecond)
{
    // Setting the same pair again does not redraw.
    if (crFirst == m_crFirst && crSecond == m_crSecond)
        return;
    m_crFirst = crFirst;
    m_crSecond = crSecond;
    pellix::controls::RedrawNow(this);
}

void CProButtonCtrl::GetColors(COLORREF& crFirst, COLORREF& crSecond) const
{
    crFirst = m_crFirst;
    crSecond = m_crSecond;
}

void CProButtonCtrl::EmptyIcons()
{
    if (!m_imageList.GetSafeHandle())
        m_imageList.Create(16, 16, ILC_COLOR32, 2, 1);
    while (m_imageList.GetImageCount() > 0)
        m_imageList.Remove(0);
}

int CProButtonCtrl::SetIcon(int nIconID, int nDisabledIconID)
{
    return SetIcon(LoadGroupIcon(static_cast<UINT>(nIconID)),
                   nDisabledIconID ? LoadGroupIcon(static_cast<UINT>(nDisabledIconID)) : nullptr);
}

int CProButtonCtrl::SetIcon(HICON hIcon, HICON hDisabledIcon)
{
    EmptyIcons();
    // With no normal icon, a given disabled icon takes index 0 and is then drawn in every state.
    if (hIcon)
        m_imageList.Add(hIcon);
    if (hDisabledIcon)
        m_imageList.Add(hDisabledIcon);
    pellix::controls::RedrawNow(this);
    // Always returns 1, whether or not an icon was added.
    return 1;
}

COLORREF CProButtonCtrl::Grey(COLORREF crColor)
{
    return AverageGrey(crColor);
}

void CProButtonCtrl::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    CRect client;
    GetClientRect(&client);
    // Icons are square, five pixels less than the client height and at least 1. For example, a
    // button 25 pixels high gets 20×20 icons.
    const int side = std::max(1, static_cast<int>(client.Height()) - 5);
    m_imageList.DeleteImageList();
    m_imageList.Create(side, side, ILC_COLOR32, 2, 1);
}

void CProButtonCtrl::OnWidgetCreated()
{
    CButton::OnWidgetCreated();
    PreSubclassWindow();
}

void CProButtonCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    CButton::OnMouseMove(nFlags, point);
}

void CProButtonCtrl::DrawItem(LPDRAWITEMSTRUCT lpdis)
{
    CDC* pDC = CDC::FromHandle(lpdis->hDC);
    if (!pDC)
        return;
    const bool selected = (lpdis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (lpdis->itemState & ODS_DISABLED) != 0;
    CRect client(lpdis->rcItem);
    CRect frame = client;
    pDC->DrawFrameControl(&frame, DFC_BUTTON, DFCS_BUTTONPUSH | (selected ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
    CRect face = client;
    // When pressed, the face moves one pixel right and down, together with the icon (drawn at 3,3
    // instead of 2,2), so the button looks pushed in.
    if (selected)
        face = CRect(client.left + 6, client.top + 3, client.right - 3, client.bottom - 2);
    else
        face = CRect(client.left + 5, client.top + 2, client.right - 4, client.bottom - 3);
    const COLORREF first = disabled ? Grey(m_crFirst) : m_crFirst;
    const COLORREF second = disabled ? Grey(m_crSecond) : m_crSecond;
    // The loop includes face.right. ProButtonColumn picks each column's colour from x's place
    // between the left and right edges.
    for (int x = face.left; x <= face.right; ++x)
        pDC->FillSolidRect(x, face.top, 1, face.Height(), ProButtonColumn(first, second, x, face.left, face.right));

    const int icons = GetIconCount();
    if (icons > 0) {
        // The disabled image is used only when two icons exist.
        const int index = icons >= 2 && disabled ? 1 : 0;
        const int at = selected ? 3 : 2;
        m_imageList.Draw(pDC, index, CPoint(at, at), ILD_TRANSPARENT);
        // The caption starts after a square as wide as the face is high plus 5 pixels.
        face.left += face.Height() + 5;
    }
    CString caption;
    GetWindowText(caption);
    pDC->SetBkMode(TRANSPARENT);
    if (disabled)
        pDC->SetTextColor(0x7D7D7D);
    pDC->DrawText(caption, &face, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}
