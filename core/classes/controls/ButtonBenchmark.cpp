/*
 * Draws a gauge button: each setter stores its value and redraws at once, and DrawItem takes its
 * rectangles, marker and text placement from LayoutGauge for the caption height, range and
 * position. It draws the optional margin, a black frame, the scale one pixel column at a time, the
 * marker when the position is in range, and the caption followed by the value or the invalid-data
 * text. A disabled button shows every colour through the luminance grey.
 */
#include "core/classes/controls/ButtonBenchmark.h"

#include "core/classes/controls/ButtonWithIcon.h"
#include "core/classes/controls/ControlColours.h"
#include "core/classes/controls/ControlGeometry.h"

using namespace pellix::controls;

IMPLEMENT_DYNAMIC(CButtonBenchmark, CButton)

CButtonBenchmark::CButtonBenchmark() = default;
CButtonBenchmark::~CButtonBenchmark() = default;

void CButtonBenchmark::SetColors(COLORREF crLeft, COLORREF crMiddle, COLORREF crRight, COLORREF crMargin)
{
    const COLORREF none = static_cast<COLORREF>(-1);
    if (crLeft != none)
        m_crLeft = crLeft;
    if (crMiddle != none)
        m_crMiddle = crMiddle;
    if (crRight != none)
        m_crRight = crRight;
    m_crMargin = crMargin;
    pellix::controls::RedrawNow(this);
}

void CButtonBenchmark::SetMinMax(int nMin, int nMax)
{
    m_nMin = nMin;
    m_nMax = nMax;
    pellix::controls::RedrawNow(this);
}

void CButtonBenchmark::SetPos(int nPos)
{
    m_nPos = nPos;
    pellix::controls::RedrawNow(this);
}

void CButtonBenchmark::SetKontrastLeftPart(double dKontrast)
{
    m_dKontrast = dKontrast;
    pellix::controls::RedrawNow(this);
}

void CButtonBenchmark::SetTextInvalidData(const CString& strText)
{
    m_strInvalidData = strText;
    pellix::controls::RedrawNow(this);
}

// The column's blend of the three colours across the scale's width, passed through FadeToWhite
// with the given contrast.
COLORREF CButtonBenchmark::GetColorFromLine(int nColumn, CRect& rectScale, double dKontrast)
{
    return FadeToWhite(pellix::controls::GetColorFromLine(nColumn, rectScale.Width(), m_crLeft, m_crMiddle, m_crRight), dKontrast);
}

COLORREF CButtonBenchmark::GreyColor(COLORREF crColor)
{
    return LuminanceGrey(crColor);
}

void CButtonBenchmark::DrawItem(LPDRAWITEMSTRUCT lpdis)
{
    CDC* pDC = CDC::FromHandle(lpdis->hDC);
    if (!pDC)
        return;
    const bool disabled = (lpdis->itemState & ODS_DISABLED) != 0;
    const CRect client(lpdis->rcItem);
    CString caption;
    GetWindowText(caption);
    CRect calc = client;
    // Only the height of the single-line caption is used; LayoutGauge reserves that much for the
    // text.
    const int captionHeight = pDC->DrawText(caption, &calc, DT_CALCRECT | DT_SINGLELINE);
    GaugeGeometry g = LayoutGauge(client, m_nLayout, captionHeight, m_nMin, m_nMax, m_nPos);

    // The margin colour -1 leaves the area around the frame unpainted; otherwise four strips fill
    // around g.S.
    if (m_crMargin != static_cast<COLORREF>(-1)) {
        pDC->FillSolidRect(client.left, client.top, client.Width(), g.S.top - client.top, m_crMargin);
        pDC->FillSolidRect(client.left, g.S.bottom, client.Width(), client.bottom - g.S.bottom, m_crMargin);
        pDC->FillSolidRect(client.left, g.S.top, g.S.left - client.left, g.S.Height(), m_crMargin);
        pDC->FillSolidRect(g.S.right, g.S.top, client.right - g.S.right, g.S.Height(), m_crMargin);
    }
    pDC->Draw3dRect(&g.S, RGB(0, 0, 0), RGB(0, 0, 0));
    for (int i = 0; i < g.I.Width(); ++i) {
        COLORREF c = 0;
        // The column at g.t stays black; columns left of g.o get contrast 1.0 and the rest
        // m_dKontrast.
        if (i != g.t) {
            c = GetColorFromLine(i, g.I, i < g.o ? 1.0 : m_dKontrast);
            if (disabled)
                c = GreyColor(c);
        }
        pDC->FillSolidRect(g.I.left + i, g.I.top, 1, g.I.Height(), c);
    }
    if (g.inRange) {
        CBrush black(RGB(0, 0, 0));
        CPen outline(PS_SOLID, 1, m_crMarker);
        CBrush* oldBrush = pDC->SelectObject(&black);
        CPen* oldPen = pDC->SelectObject(&outline);
        pDC->Polygon(g.marker, 3);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    // Example: caption "Score", position 42 in range gives "Score 42"; out of range the
    // invalid-data text follows the space.
    CString text = caption + " ";
    if (g.inRange)
        text.AppendFormat("%d", m_nPos);
    else
        text += m_strInvalidData;
    pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldText = pDC->GetTextColor();
    if (disabled)
        pDC->SetTextColor(GreyColor(oldText));
    pDC->DrawText(text, &g.text, g.textFlags);
    pDC->SetTextColor(oldText);
}
