/*
 * Draws a colour-swatch push button. The mouse handlers keep m_bPressed for the pushed frame and
 * for shifting the swatch; each setter stores its value and redraws at once. DrawItem draws the
 * system push frame, then lays out swatch and caption by m_nDarstellung: 0 swatch above the
 * caption, 1 and 3 caption over a filled area on the left or centred, 2 centred caption with an
 * optional subtitle below. CreateFont finds a point size at which the caption fits the client
 * area.
 */
#include "core/classes/controls/ButtonColour.h"

#include "core/classes/controls/ButtonWithIcon.h"
#include "core/classes/controls/ControlColours.h"

#include <cstdlib>
#include <memory>

IMPLEMENT_DYNAMIC(CButtonColour, CButton)

BEGIN_MESSAGE_MAP(CButtonColour, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CButtonColour::CButtonColour() = default;
CButtonColour::~CButtonColour() = default;

void CButtonColour::SetBackGroundColour(COLORREF crColour)
{
    m_crColour = crColour;
    pellix::controls::RedrawNow(this);
}

int CButtonColour::SetDarstellung(int nMode)
{
    const int old = m_nDarstellung;
    m_nDarstellung = nMode;
    pellix::controls::RedrawNow(this);
    return old;
}

void CButtonColour::SetUntertitel(const CString& strText)
{
    m_strUntertitel = strText;
    pellix::controls::RedrawNow(this);
}

COLORREF CButtonColour::GreyColor(COLORREF crColor)
{
    return pellix::controls::LuminanceGrey(crColor);
}

void CButtonColour::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bPressed = 1;
    CButton::OnLButtonDown(nFlags, point);
}

void CButtonColour::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bPressed = 0;
    CButton::OnLButtonUp(nFlags, point);
}

void CButtonColour::OnMouseMove(UINT nFlags, CPoint point)
{
    // PressedAfterMove decides whether a move keeps the pushed look, for example after dragging
    // off the button.
    m_bPressed = pellix::controls::PressedAfterMove(this, nFlags, point);
    CButton::OnMouseMove(nFlags, point);
}

CFont* CButtonColour::CreateFont(const CString& strFace, int nPointSize, CString strText)
{
    if (strText.IsEmpty())
        GetWindowText(strText);
    // Without a window there is nothing to measure, so no font is returned.
    if (!GetSafeHwnd())
        return nullptr;
    // Measured on a memory DC like the button's (96 dpi), so a paint in progress is not disturbed.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CRect target;
    GetClientRect(&target);
    target.OffsetRect(0, 2);
    target.DeflateRect(3, 1);
    // Sizes are in tenths of a point and drop by one per try. Example with 120: sizes are tried
    // down to 101, which is returned even if it does not fit, since the next size would be 100. A
    // start of 101 or less returns the first font. The caller owns the returned font; fonts that
    // were tried and rejected are freed.
    for (int size = nPointSize;; --size) {
        auto font = std::make_unique<CFont>();
        font->CreatePointFont(size, strFace.GetString(), &dc);
        CFont* old = dc.SelectObject(font.get());
        CRect measured = target;
        dc.DrawText(strText, &measured, DT_CALCRECT | DT_CENTER);
        dc.SelectObject(old);
        const bool fits = measured.Width() <= target.Width() && measured.Height() <= target.Height();
        if (fits || size - 1 <= 100)
            return font.release();
    }
}

void CButtonColour::DrawItem(LPDRAWITEMSTRUCT lpdis)
{
    CDC* pDC = CDC::FromHandle(lpdis->hDC);
    if (!pDC)
        return;
    const bool disabled = (lpdis->itemState & ODS_DISABLED) != 0;
    CBrush frame(disabled ? RGB(150, 150, 150) : RGB(0, 0, 0));
    CString caption;
    GetWindowText(caption);
    int h = 0;
    // An empty caption keeps the text height at 0, so mode 0 gives its whole area to the swatch.
    if (!caption.IsEmpty()) {
        CRect calc(lpdis->rcItem);
        h = pDC->DrawText(caption, &calc, DT_CALCRECT | DT_SINGLELINE);
    }
    const COLORREF oldText = pDC->GetTextColor();
    if (disabled)
        pDC->SetTextColor(GreyColor(oldText));
    CRect content(lpdis->rcItem);
    // DFCS_ADJUSTRECT shrinks content to the inside of the drawn frame, which all modes lay out
    // in.
    pDC->DrawFrameControl(&content, DFC_BUTTON,
                          DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (m_bPressed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
    CRect R = content, T = content;
    R.DeflateRect(2, 2);
    T.OffsetRect(0, 2);
    const COLORREF fill = disabled ? GreyColor(m_crColour) : m_crColour;
    // One line plus one per CRLF pair. Example: "a\r\nb" gives 2.
    const int lines = caption.IsEmpty() ? 0 : 1 + [&caption]() {
        int n = 0;
        for (int at = caption.Find("\r\n"); at >= 0; at = caption.Find("\r\n", at + 2))
            ++n;
        return n;
    }();
    switch (m_nDarstellung) {
    case 0:
        // Reserves the caption height plus 2 pixels below the swatch; pressing shifts swatch and
        // caption by one pixel.
        R.bottom -= h + 2;
        T.top = T.top + h - 3;
        T.bottom -= 3;
        if (m_bPressed) {
            R.OffsetRect(1, 1);
            T.OffsetRect(1, 1);
        }
        pDC->SetBkMode(TRANSPARENT);
        if (!caption.IsEmpty())
            pDC->DrawText(caption, &T, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
        pDC->FrameRect(&R, &frame);
        R.DeflateRect(1, 1);
        pDC->FillSolidRect(&R, fill);
        break;
    case 1:
    case 3: {
        T.DeflateRect(3, 1);
        R.DeflateRect(1, 1);
        pDC->FillSolidRect(&R, fill);
        pDC->SetBkMode(TRANSPARENT);
        const UINT align = m_nDarstellung == 3 ? DT_CENTER : DT_LEFT;
        // Multi-line captions wrap from the top; a single-line caption is centred vertically.
        pDC->DrawText(caption, &T, lines > 1 ? (DT_WORDBREAK | align) : (DT_SINGLELINE | DT_VCENTER | DT_WORDBREAK | align));
        R.InflateRect(1, 1);
        pDC->FrameRect(&R, &frame);
        break;
    }
    case 2:
        pDC->FillSolidRect(&R, fill);
        pDC->SetBkMode(TRANSPARENT);
        pDC->DrawText(caption, &T, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (!m_strUntertitel.IsEmpty()) {
            T.bottom -= 3;
            LOGFONTA lf{};
            if (CFont* current = pDC->GetCurrentFont())
                current->GetLogFont(&lf);
            CFont small;
            // The height is negative for character heights; the size is what counts.
            small.CreatePointFont(static_cast<int>(2.5 * std::abs(static_cast<int>(lf.lfHeight))), lf.lfFaceName, pDC);
            CFont* old = pDC->SelectObject(&small);
            pDC->DrawText(m_strUntertitel, &T, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
            pDC->SelectObject(old);
        }
        break;
    // Any other mode leaves only the push frame drawn.
    default:
        break;
    }
    // The text colour is changed only for a disabled button, so it is restored only then.
    if (disabled)
        pDC->SetTextColor(oldText);
}
