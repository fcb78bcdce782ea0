#pragma once
// What word painting asks of a device context: measuring a text on one line and the handful of
// painting calls a word needs. The default object goes straight to the CDC; a test replaces it
// with fixed metrics or a recorder, so layout arithmetic and drawing order are checked exactly.
//
// Texts are measured and painted on a single line without prefix handling: a "\r\n" in a
// word's punctuation never makes the word two lines high and an "&" stays an "&".
#include "platform/ui/DC.h"

#include <string>
#include <unordered_map>

class CWortPrintDevice {
public:
    virtual ~CWortPrintDevice();

    // Width and height of the text on one line in the device context's current font.
    virtual CSize MeasureText(CDC* pDC, const CString& text);
    // Paints the text on one line, its top-left at (x, y); an opaque background mode fills
    // the measured box in the background colour first.
    virtual void PaintText(CDC* pDC, int x, int y, const CString& text);
    virtual COLORREF SetTextColor(CDC* pDC, COLORREF color);
    virtual COLORREF SetBkColor(CDC* pDC, COLORREF color);
    virtual int SetBkMode(CDC* pDC, int mode);
    virtual CPen* SelectPen(CDC* pDC, CPen* pen);
    // Straight line from (x1, y1) to (x2, y2), the end point left out as usual.
    virtual void Line(CDC* pDC, int x1, int y1, int x2, int y2);
    // The counter-clockwise arc of the ellipse in box from the start radial to the end radial.
    virtual void Arc(CDC* pDC, const CRect& box, CPoint start, CPoint end);
    // A one-pixel frame just inside rect.
    virtual void Frame(CDC* pDC, const CRect& rect, COLORREF color);

    // The device that paints on the CDC itself (shared, stateless).
    static CWortPrintDevice& Direct();
};

// Keeps the sizes another device measured while the font stays the same, so a text laid out
// once is not measured again at every painting. Bind at the start of each pass: a changed
// font (face or metrics) or device forgets what was kept.
class CCachingWortPrintDevice : public CWortPrintDevice {
public:
    explicit CCachingWortPrintDevice(CWortPrintDevice* device = nullptr);
    void SetDevice(CWortPrintDevice* device);
    CWortPrintDevice& Inner() const { return *m_pDevice; }
    void Bind(CDC* pDC);

    CSize MeasureText(CDC* pDC, const CString& text) override;
    void PaintText(CDC* pDC, int x, int y, const CString& text) override;
    COLORREF SetTextColor(CDC* pDC, COLORREF color) override;
    COLORREF SetBkColor(CDC* pDC, COLORREF color) override;
    int SetBkMode(CDC* pDC, int mode) override;
    CPen* SelectPen(CDC* pDC, CPen* pen) override;
    void Line(CDC* pDC, int x1, int y1, int x2, int y2) override;
    void Arc(CDC* pDC, const CRect& box, CPoint start, CPoint end) override;
    void Frame(CDC* pDC, const CRect& rect, COLORREF color) override;

private:
    CWortPrintDevice* m_pDevice;
    std::string m_fontKey;
    std::unordered_map<std::string, CSize> m_sizes;
};
