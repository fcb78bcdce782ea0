/*
 * Implements the word-painting device twice over. The direct device hands each call to the CDC,
 * measuring and painting on one line and snapping colours to the nearest one the device can show.
 * The caching device wraps another device, the direct one when given null, and keeps measured
 * sizes by text in a map while every painting and state call passes straight through. Bind builds
 * a key from the inner device's address and the selected font, and it clears the map when that key
 * changes or the map has grown too large.
 */
#include "pagewell/WortPrintDevice.h"

#include <cstring>

namespace {
constexpr UINT kOneLine = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
// Enough for several long texts' distinct words and punctuation; past it the store starts over.
constexpr size_t kMaxKept = 100000;
} // namespace

CWortPrintDevice::~CWortPrintDevice() = default;

CSize CWortPrintDevice::MeasureText(CDC* pDC, const CString& text)
{
    // Starting at the origin makes the rectangle's width and height the text's extent once
    // DT_CALCRECT has resized it; nothing is painted.
    CRect r(0, 0, 1, 1);
    pDC->DrawText(text, &r, kOneLine | DT_CALCRECT);
    return CSize(r.Width(), r.Height());
}

void CWortPrintDevice::PaintText(CDC* pDC, int x, int y, const CString& text)
{
    // TextOut draws one line as DrawText does, at half the cost; line breaks and another text
    // alignment take the general way.
    if (text.FindOneOf("\r\n") < 0 && pDC->GetTextAlign() == (TA_LEFT | TA_TOP)) {
        pDC->TextOut(x, y, text);
        return;
    }
    // Unclipped and left-aligned, so the box's size does not matter.
    CRect r(x, y, x, y);
    pDC->DrawText(text, &r, kOneLine);
}

COLORREF CWortPrintDevice::SetTextColor(CDC* pDC, COLORREF color)
{
    // The colour is first mapped to the nearest one the device can show; the previous text colour
    // is returned.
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
    // A function-local static is made on first use and shared by every caller and every caching
    // device.
    static CWortPrintDevice device;
    return device;
}

CCachingWortPrintDevice::CCachingWortPrintDevice(CWortPrintDevice* device)
    : m_pDevice(device ? device : &CWortPrintDevice::Direct())
{
}

void CCachingWortPrintDevice::SetDevice(CWortPrintDevice* device)
{
    m_pDevice = device ? device : &CWortPrintDevice::Direct();
    // Sizes the old device measured may not match the new one, so they are dropped.
    m_sizes.clear();
}

void CCachingWortPrintDevice::Bind(CDC* pDC)
{
    // Face and metrics name the font; the device's address guards against a swapped device.
    std::string key(reinterpret_cast<const char*>(&m_pDevice), sizeof m_pDevice);
    if (pDC) {
        char face[LF_FACESIZE + 1] = {};
        pDC->GetTextFace(LF_FACESIZE, face);
        TEXTMETRIC metrics{};
        pDC->GetTextMetrics(&metrics);
        key += face;
        key.append(reinterpret_cast<const char*>(&metrics), sizeof metrics);
    }
    // The size limit is only checked here, so the map can grow past kMaxKept between two Binds and
    // is cleared at the next one.
    if (key != m_fontKey || m_sizes.size() > kMaxKept) {
        m_fontKey = std::move(key);
        m_sizes.clear();
    }
}

CSize CCachingWortPrintDevice::MeasureText(CDC* pDC, const CString& text)
{
    // The lookup ignores pDC and its font: a font change without a Bind in between returns sizes
    // measured in the old font.
    std::string key(text.View());
    if (const auto it = m_sizes.find(key); it != m_sizes.end())
        return it->second;
    const CSize size = m_pDevice->MeasureText(pDC, text);
    m_sizes.emplace(std::move(key), size);
    return size;
}

void CCachingWortPrintDevice::PaintText(CDC* pDC, int x, int y, const CString& text)
{
    m_pDevice->PaintText(pDC, x, y, text);
}

COLORREF CCachingWortPrintDevice::SetTextColor(CDC* pDC, COLORREF color)
{
    return m_pDevice->SetTextColor(pDC, color);
}

COLORREF CCachingWortPrintDevice::SetBkColor(CDC* pDC, COLORREF color)
{
    return m_pDevice->SetBkColor(pDC, color);
}

int CCachingWortPrintDevice::SetBkMode(CDC* pDC, int mode)
{
    return m_pDevice->SetBkMode(pDC, mode);
}

CPen* CCachingWortPrintDevice::SelectPen(CDC* pDC, CPen* pen)
{
    return m_pDevice->SelectPen(pDC, pen);
}

void CCachingWortPrintDevice::Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    m_pDevice->Line(pDC, x1, y1, x2, y2);
}

void CCachingWortPrintDevice::Arc(CDC* pDC, const CRect& box, CPoint start, CPoint end)
{
    m_pDevice->Arc(pDC, box, start, end);
}

void CCachingWortPrintDevice::Frame(CDC* pDC, const CRect& rect, COLORREF color)
{
    m_pDevice->Frame(pDC, rect, color);
}
