#pragma once
// GDI objects: pens, brushes, fonts and bitmaps. Each object owns its drawing data; a device
// context that has one selected keeps that data alive even if the object goes first, so a
// forgotten "select the old one back" never leaves a dangling pointer behind.
//
// Fonts: faces the system names that Linux lacks map to metric-compatible ones ("Arial",
// "MS Sans Serif", "Tahoma", "Calibri" -> Liberation Sans; "Times New Roman" -> Liberation Serif;
// "Courier New" -> Liberation Mono). Heights follow LOGFONT: negative = character (em) height in
// pixels, positive = cell height, zero = the default. Kerning is off, as GDI lays text out.
// Bitmaps: 32-bit, top-down; LoadBitmap finds QImage resources registered by numeric id.
#include "platform/base/String.h"
#include "platform/ui/UiTypes.h"

#include <memory>

class QFont;
class QString;
class QImage;
class CDC;

namespace pellix::ui {
struct GdiData;
}

class CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // The owning object of a handle made here (or a stock object's wrapper); null if unknown.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    BOOL DeleteObject();
    BOOL CreateStockObject(int nIndex);
    // Fills LOGPEN / EXTLOGPEN / LOGBRUSH / LOGFONTA / BITMAP depending on the object.
    int GetObject(int nCount, LPVOID lpObject) const;
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();

    std::shared_ptr<pellix::ui::GdiData> Data() const { return m_data; }

protected:
    void Adopt(std::shared_ptr<pellix::ui::GdiData> data);

private:
    std::shared_ptr<pellix::ui::GdiData> m_data;
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr)
    {
        CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle);
    }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    // Extended pens (PS_GEOMETRIC with end-cap and join styles).
    BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* lpLogPen);
    int GetLogPen(LOGPEN* pLogPen) const;
    int GetExtLogPen(EXTLOGPEN* pLogPen) const;
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
    BOOL CreateSysColorBrush(int nIndex);
    int GetLogBrush(LOGBRUSH* pLogBrush) const;
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    BOOL CreateFontIndirect(const LOGFONTA* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
    // Size in tenths of a point at the device's resolution (96 dpi without a DC).
    BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
    // lfHeight in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC = nullptr);
    int GetLogFont(LOGFONTA* pLogFont) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    // 32 bits per pixel only; lpBits (optional) holds rows of B, G, R, X bytes, top-down.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    // Takes a copy of an image (converted to 32-bit).
    BOOL CreateFromImage(const QImage& image);
    int GetBitmap(BITMAP* pBitMap) const;
    CSize GetBitmapDimension() const;
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
    // The pixels (null when empty).
    QImage* Image() const;
};

HGDIOBJ GetStockObject(int fnObject);
BOOL DeleteObject(HGDIOBJ hObject);
// Rows of a bitmap as a 32-bit DIB (BI_RGB; a negative biHeight is top-down). GetDIBits with
// null bits only fills the header. The DIB's width must be the bitmap's; rows outside either
// are left alone. Both return the number of rows copied, 0 on failure. The fourth byte of
// each pixel reads as 0 and is ignored when written.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT usage);
// Bitmaps by handle (live until DeleteObject): a bitmap resource of the chain by id, or with
// LR_LOADFROMFILE a BMP file (a Windows path; nothing but BMP is read, whatever the name says).
// cx/cy scale the picture when nonzero. Other image types and a damaged or missing file give
// null. Icons come from LoadIcon.
#define LR_DEFAULTCOLOR 0x0000u
#define LR_LOADFROMFILE 0x0010u
#define LR_DEFAULTSIZE 0x0040u
#define LR_CREATEDIBSECTION 0x2000u
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
// An extended (geometric or cosmetic) pen by handle; it lives until DeleteObject.
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle);

namespace pellix::ui {
// The largest character height of a font, in pixels; every font made is between 1 and this.
constexpr int kMaxFontPixels = 4000;
// A font record with its height within what a font can have and its face name ended within its
// field, as CreateFontIndirect keeps it and GetLogFont gives it back. For records read from
// files, whose fields may hold anything.
void BoundLogFont(LOGFONTA& lf);
// The Qt font a LOGFONT stands for, and of a CFont (default GUI font when empty).
QFont QtFontFromLogFont(const LOGFONTA& lf);
QFont QtFontOf(const CFont* pFont);
// The family actually used for a face name.
QString MapFaceName(const char* face);
} // namespace pellix::ui
