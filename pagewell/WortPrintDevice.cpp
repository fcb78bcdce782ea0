#include "pagewell/WortPrintDevice.h"

namespace {
constexpr UINT kOneLine = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
} // namespace

CWortPrintDevice::~CWortPrintDevice() = default;

CSize CWortPrintDevice::MeasureText(CDC* pDC, const CString& text)
{
    CRect r(0, 0, 1, 1);
    pDC->DrawText(text, &r, kOneLine | DT_CALCRECT);
    return CSize(r.Width(), r.Height());
}

void CWortPrintDevice::PaintText(CDC* pDC, int x, int y, const CString& text)
{
    // Unclipped and left-aligned, so the box's size does not matter.
    CRect r(x, y, x, y);
    pDC->DrawText(text, &r, kOneLine);
}

COLORREF CWortPrintDevice::SetTextColor(CDC* pDC, COLORREF color)
{
    return pDC->SetTextColor(pDC->GetNearestColor(color));
}

COLORREF CWortPrintDevice::SetBkColor(CDC* pDC, COLORREF color)
{
    return pDC->SetBkColor(pDC->GetNearestColor(color));
}

int CWortPrintDevice::SetBkMode(CDC* pDC, int mode)
{
    return pDC->SetBkMode(mode);
}

CPen* CWortPrintDevice::SelectPen(CDC* pDC, CPen* pen)
{
    return pDC->SelectObject(pen);
}

void CWortPrintDevice::Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

void CWortPrintDevice::Arc(CDC* pDC, const CRect& box, CPoint start, CPoint end)
{
    pDC->Arc(&box, start, end);
}

void CWortPrintDevice::Frame(CDC* pDC, const CRect& rect, COLORREF color)
{
    CBrush brush(color);
    pDC->FrameRect(&rect, &brush);
}

CWortPrintDevice& CWortPrintDevice::Direct()
{
    static CWortPrintDevice device;
    return device;
}
