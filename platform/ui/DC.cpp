/*
 * Implements a GDI-style device context on top of QPainter. Each CDC owns a DCState that holds the
 * selected pen, brush, font and bitmap, colours and modes, a viewport/window offset, a clip kept
 * in device coordinates, and a QPainter opened on the current target. Targets are a window's
 * backing image (through PrepareForWindow, used by CPaintDC and CClientDC), a memory image that a
 * selected CBitmap replaces, any QImage, or another paint device such as a printer. Every target
 * switch restarts the painter and reapplies clip and offset through Apply. An HDC is the CDC's own
 * address, and a registry maps it back to the object for the free functions at the end.
 */
#include "platform/ui/DC.h"

#include "platform/base/Codepage.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/WndPrivate_p.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

namespace pellix::ui {

namespace {
std::mutex g_dcMutex;
// Filled by the CDC constructor and emptied by its destructor, so only live DCs are found.
std::unordered_map<HDC, CDC*> g_dcs;
} // namespace

// Null for a handle that no live CDC owns.
CDC* DCFromHandle(HDC hDC)
{
    std::lock_guard lock(g_dcMutex);
    auto it = g_dcs.find(hDC);
    return it == g_dcs.end() ? nullptr : it->second;
}

struct DCState {
    // data is what drawing reads; obj is what the Select and GetCurrent calls hand back.
    struct Sel {
        std::shared_ptr<GdiData> data;
        CGdiObject* obj = nullptr;
    };
    // A SaveDC snapshot. The bitmap, target, extents, dpi and the stack itself are not in it, so
    // RestoreDC leaves them as they are.
    struct Saved {
        Sel pen, brush, font;
        COLORREF text, bk;
        int bkMode, stretch, arcDir, fill, mapMode;
        UINT align;
        QPoint pos, vpOrg, winOrg;
        bool hasClip;
        QRegion clip;
    };

    CDC* q = nullptr;
    // Set only when the target is a QImage. GetPixel, blit sources and DeviceBounds read it
    // directly.
    QImage* image = nullptr;
    QPaintDevice* device = nullptr;
    std::unique_ptr<QPainter> painter;
    // A memory DC's own 1x1 image, drawn on until a bitmap is selected.
    QImage ownImage;
    bool memory = false;
    bool printing = false;
    // Only AttachDevice changes these. LOGPIXELS and the text metrics' aspect report them.
    int dpiX = 96, dpiY = 96;
    Sel pen, brush, font, bitmap;
    COLORREF text = 0;
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT align = TA_LEFT | TA_TOP;
    int stretch = BLACKONWHITE;
    int arcDir = AD_COUNTERCLOCKWISE;
    int fill = ALTERNATE;
    int mapMode = MM_TEXT;
    QPoint pos, vpOrg, winOrg;
    // Stored by SetWindowExt and SetViewportExt; no coordinate mapping here reads them.
    QSize winExt{1, 1}, vpExt{1, 1};
    bool hasClip = false;
    QRegion clip; // device coordinates
    std::vector<Saved> stack;

    // A new DC starts with the black pen, white brush and default GUI font, and no bitmap.
    DCState()
    {
        pen.data = StockData(BLACK_PEN);
        pen.obj = StockObject(BLACK_PEN);
        brush.data = StockData(WHITE_BRUSH);
        brush.obj = StockObject(WHITE_BRUSH);
        font.data = StockData(DEFAULT_GUI_FONT);
        font.obj = StockObject(DEFAULT_GUI_FONT);
    }

    // Logical to device is a translation only: device = logical + vpOrg - winOrg. With vpOrg (10,
    // 0) and winOrg (4, 0), logical (0, 0) lands on device (6, 0).
    QPoint Offset() const { return vpOrg - winOrg; }

    // Any earlier painter is ended first. On failure the DC keeps no painter, and drawing calls
    // return early.
    bool Begin(QPaintDevice* dev)
    {
        End();
        device = dev;
        painter = std::make_unique<QPainter>();
        if (!painter->begin(dev)) {
            painter.reset();
            device = nullptr;
            return false;
        }
        // Antialiasing stays off so lines and shape edges fall on whole pixels; only text is
        // smoothed.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        Apply();
        return true;
    }

    void End()
    {
        if (painter) {
            painter->end();
            painter.reset();
        }
        device = nullptr;
    }

    void Apply()
    {
        if (!painter)
            return;
        // The transform is reset before the clip is set so the clip is read as device coordinates,
        // and the translation is added afterwards. In the other order the clip would be shifted by
        // the offset.
        painter->resetTransform();
        if (hasClip)
            painter->setClipRegion(clip);
        else
            painter->setClipping(false);
        painter->setTransform(QTransform::fromTranslate(Offset().x(), Offset().y()));
    }

    QRect DeviceBounds() const
    {
        if (image)
            return image->rect();
        if (device)
            return QRect(0, 0, device->width(), device->height());
        return {};
    }

    // With no clip the whole target counts; a clip is also cut to the target's bounds.
    QRegion EffectiveClip() const { return hasClip ? clip.intersected(DeviceBounds()) : QRegion(DeviceBounds()); }

    QPen Pen() const { return QtPenOf(*pen.data); }
    QBrush Brush() const { return QtBrushOf(*brush.data); }
    // A null-style pen draws nothing. Any other pen is at least one pixel wide, so width 0 draws
    // as 1.
    int PenWidth() const { return (pen.data->penStyle & PS_STYLE_MASK) == PS_NULL ? 0 : std::max(1, pen.data->penWidth); }
    QFont Font() const { return font.data->font; }
    QFontMetrics Metrics() const { return QFontMetrics(font.data->font); }

    // Thin solid lines pixel by pixel, leaving out the end point as GDI does.
    void ThinLine(QPoint a, QPoint b)
    {
        int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
        int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
        int err = dx + dy;
        QPolygon pts;
        int x = a.x(), y = a.y();
        // Bresenham steps from a toward b and stops on reaching b, which is never plotted. For
        // example, (0, 0) to (3, 1) plots (0, 0), (1, 0) and (2, 1), and equal ends plot nothing.
        while (!(x == b.x() && y == b.y())) {
            pts << QPoint(x, y);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        if (pts.isEmpty())
            return;
        QPen p = Pen();
        p.setWidth(1);
        p.setStyle(Qt::SolidLine);
        painter->setPen(p);
        painter->drawPoints(pts);
    }

    void Line(QPoint a, QPoint b)
    {
        if (!painter || PenWidth() == 0)
            return;
        QPen p = Pen();
        // Only thin solid pens go through ThinLine. Wider or dashed pens use QPainter's drawLine,
        // which does draw the end point.
        if (p.width() <= 1 && p.style() == Qt::SolidLine) {
            ThinLine(a, b);
            return;
        }
        painter->setPen(p);
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(a, b);
    }

    // Shape outline rectangle for a pen of width w drawn over [l, r) x [t, b).
    QRectF OutlineRect(int l, int t, int r, int b) const
    {
        // The half-pixel shift centres the stroke on the outer ring's pixel centres: (0, 0, 10,
        // 10) gives the square from 0.5 to 9.5.
        return QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1);
    }

    void Filled(const std::function<void(QPainter*)>& draw)
    {
        // With a null pen, shapes keep only their fill.
        painter->setPen(PenWidth() == 0 ? QPen(Qt::NoPen) : Pen());
        painter->setBrush(Brush());
        draw(painter.get());
    }

    void Opaque(const QRect& r)
    {
        // TRANSPARENT mode leaves the pixels under the text untouched.
        if (bkMode == OPAQUE)
            painter->fillRect(r, QtColor(bk));
    }
};

// Null without a window or its private data; otherwise the backing image, made first if needed.
const QImage* WindowImage(CWnd* pWnd)
{
    if (!pWnd || !pWnd->Private())
        return nullptr;
    WndPrivate* d = pWnd->Private();
    d->EnsureBacking();
    return &d->backing;
}

} // namespace pellix::ui

using namespace pellix::ui;

namespace {
// A negative length means the string runs to its NUL, and a null string gives empty text.
QString Text(LPCSTR s, int n)
{
    if (!s)
        return {};
    if (n < 0)
        n = static_cast<int>(std::strlen(s));
    return ToQt(CString(s, n));
}

// Orders the corners so callers may pass either one first.
void NormalizeRect(int& x1, int& y1, int& x2, int& y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
}
} // namespace

CDC::CDC() : s(std::make_unique<DCState>())
{
    s->q = this;
    // The handle is this object's address; FromHandle finds the object again through g_dcs.
    m_hDC = reinterpret_cast<HDC>(this);
    m_hAttribDC = m_hDC;
    std::lock_guard lock(g_dcMutex);
    g_dcs[m_hDC] = this;
}

CDC::~CDC()
{
    // The painter is ended before the handle leaves the registry.
    s->End();
    std::lock_guard lock(g_dcMutex);
    g_dcs.erase(reinterpret_cast<HDC>(this));
}

CDC* CDC::FromHandle(HDC hDC)
{
    return DCFromHandle(hDC);
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    s->memory = true;
    // The argument is not used. Drawing lands on this 1x1 black image until SelectObject(CBitmap*)
    // supplies a real one.
    s->ownImage = QImage(1, 1, QImage::Format_RGB32);
    s->ownImage.fill(Qt::black);
    s->image = &s->ownImage;
    s->bitmap = {};
    return s->Begin(&s->ownImage);
}

BOOL CDC::DeleteDC()
{
    // Only the target and the bitmap are dropped; the selected pen, brush, font and saved states
    // stay.
    s->End();
    s->image = nullptr;
    s->bitmap = {};
    return TRUE;
}

BOOL CDC::AttachImage(QImage* image)
{
    if (!image || image->isNull())
        return FALSE;
    s->image = image;
    return s->Begin(image);
}

BOOL CDC::AttachDevice(QPaintDevice* device, int dpiX, int dpiY, BOOL bPrinting)
{
    if (!device)
        return FALSE;
    s->image = nullptr;
    // Non-positive resolutions fall back to 96. Because image becomes null, this DC cannot be read
    // by GetPixel or used as a blit source.
    s->dpiX = dpiX > 0 ? dpiX : 96;
    s->dpiY = dpiY > 0 ? dpiY : 96;
    s->printing = bPrinting != FALSE;
    return s->Begin(device);
}

void CDC::ReleaseTarget()
{
    s->End();
    s->image = nullptr;
}

QPainter* CDC::Painter() const
{
    return s->painter.get();
}

QImage* CDC::TargetImage() const
{
    return s->image;
}

QRegion CDC::DeviceClipRegion() const
{
    return s->EffectiveClip();
}

BOOL CDC::IsPrinting() const
{
    return s->printing;
}

void CDC::PrepareForWindow(CWnd* pWnd, bool inPaint)
{
    m_pWndTarget = pWnd;
    if (!pWnd || !pWnd->Private())
        return;
    WndPrivate* d = pWnd->Private();
    // A window without a usable backing image leaves the DC with no painter, so drawing through it
    // does nothing.
    d->EnsureBacking();
    if (d->backing.isNull())
        return;
    AttachImage(&d->backing);
    if (inPaint)
        IntersectClipRect(d->paintRect.left(), d->paintRect.top(), d->paintRect.right() + 1, d->paintRect.bottom() + 1);
}

// --- Objects

namespace {
template <class T>
T* SwapSel(DCState::Sel& sel, CGdiObject* obj, GdiKind kind)
{
    // A null object, an object without data, or one of another kind changes nothing and returns
    // null.
    if (!obj || !obj->Data() || obj->Data()->kind != kind)
        return nullptr;
    auto* old = static_cast<T*>(sel.obj);
    sel.data = obj->Data();
    sel.obj = obj;
    return old;
}
} // namespace

CPen* CDC::SelectObject(CPen* pPen)
{
    return SwapSel<CPen>(s->pen, pPen, GdiKind::Pen);
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return SwapSel<CBrush>(s->brush, pBrush, GdiKind::Brush);
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return SwapSel<CFont>(s->font, pFont, GdiKind::Font);
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!pBitmap || !pBitmap->Image())
        return nullptr;
    auto* old = static_cast<CBitmap*>(s->bitmap.obj);
    s->bitmap.data = pBitmap->Data();
    s->bitmap.obj = pBitmap;
    // Selecting a bitmap makes this a memory DC that draws on the bitmap's image. Begin restarts
    // the painter there and reapplies clip and offset.
    s->memory = true;
    s->image = &s->bitmap.data->image;
    s->Begin(s->image);
    return old;
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject || !pObject->Data())
        return nullptr;
    // Dispatches on the data's kind, so handle-based callers reach the typed overloads.
    switch (pObject->Data()->kind) {
    case GdiKind::Pen: return SelectObject(static_cast<CPen*>(pObject));
    case GdiKind::Brush: return SelectObject(static_cast<CBrush*>(pObject));
    case GdiKind::Font: return SelectObject(static_cast<CFont*>(pObject));
    case GdiKind::Bitmap: return SelectObject(static_cast<CBitmap*>(pObject));
    }
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return SelectObject(StockObject(nIndex));
}

CPen* CDC::GetCurrentPen() const { return static_cast<CPen*>(s->pen.obj); }
CBrush* CDC::GetCurrentBrush() const { return static_cast<CBrush*>(s->brush.obj); }
CFont* CDC::GetCurrentFont() const { return static_cast<CFont*>(s->font.obj); }
CBitmap* CDC::GetCurrentBitmap() const { return static_cast<CBitmap*>(s->bitmap.obj); }

// --- State

COLORREF CDC::SetTextColor(COLORREF c) { COLORREF o = s->text; s->text = c & 0x00FFFFFFu; return o; }
COLORREF CDC::GetTextColor() const { return s->text; }
// As with SetTextColor, the colour keeps only its low 24 bits.
COLORREF CDC::SetBkColor(COLORREF c) { COLORREF o = s->bk; s->bk = c & 0x00FFFFFFu; return o; }
COLORREF CDC::GetBkColor() const { return s->bk; }
// Values other than OPAQUE and TRANSPARENT are ignored, but the old mode is still returned.
int CDC::SetBkMode(int m) { int o = s->bkMode; if (m == OPAQUE || m == TRANSPARENT) s->bkMode = m; return o; }
int CDC::GetBkMode() const { return s->bkMode; }
UINT CDC::SetTextAlign(UINT f) { UINT o = s->align; s->align = f; return o; }
UINT CDC::GetTextAlign() const { return s->align; }
int CDC::SetStretchBltMode(int m) { int o = s->stretch; s->stretch = m; return o; }
int CDC::GetStretchBltMode() const { return s->stretch; }
// The brush origin is not kept; every call returns (0, 0).
CPoint CDC::SetBrushOrg(int, int) { return CPoint(0, 0); }
int CDC::SetArcDirection(int d) { int o = s->arcDir; s->arcDir = d; return o; }
int CDC::GetArcDirection() const { return s->arcDir; }
int CDC::SetPolyFillMode(int m) { int o = s->fill; s->fill = m; return o; }
// Only stored: coordinates keep the plain translation of Offset whatever the mode.
int CDC::SetMapMode(int m) { int o = s->mapMode; s->mapMode = m; return o; }
int CDC::GetMapMode() const { return s->mapMode; }

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint o(s->vpOrg.x(), s->vpOrg.y());
    s->vpOrg = QPoint(x, y);
    // Apply updates the painter's translation at once, so later drawing uses the new origin.
    s->Apply();
    return o;
}

CPoint CDC::GetViewportOrg() const { return CPoint(s->vpOrg.x(), s->vpOrg.y()); }

CPoint CDC::OffsetViewportOrg(int w, int h)
{
    return SetViewportOrg(s->vpOrg.x() + w, s->vpOrg.y() + h);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    CPoint o(s->winOrg.x(), s->winOrg.y());
    s->winOrg = QPoint(x, y);
    s->Apply();
    return o;
}

CPoint CDC::GetWindowOrg() const { return CPoint(s->winOrg.x(), s->winOrg.y()); }
CSize CDC::SetWindowExt(int cx, int cy) { CSize o(s->winExt.width(), s->winExt.height()); s->winExt = QSize(cx, cy); return o; }
CSize CDC::SetViewportExt(int cx, int cy) { CSize o(s->vpExt.width(), s->vpExt.height()); s->vpExt = QSize(cx, cy); return o; }

void CDC::DPtoLP(LPPOINT p, int n) const
{
    for (int i = 0; i < n; ++i) {
        p[i].x -= s->Offset().x();
        p[i].y -= s->Offset().y();
    }
}

void CDC::DPtoLP(LPRECT r) const
{
    // The RECT is read as two POINTs (left, top and right, bottom), so both corners are converted.
    DPtoLP(reinterpret_cast<LPPOINT>(r), 2);
}

void CDC::LPtoDP(LPPOINT p, int n) const
{
    for (int i = 0; i < n; ++i) {
        p[i].x += s->Offset().x();
        p[i].y += s->Offset().y();
    }
}

void CDC::LPtoDP(LPRECT r) const
{
    LPtoDP(reinterpret_cast<LPPOINT>(r), 2);
}

int CDC::SaveDC()
{
    // Returns the new depth, 1 after the first save; RestoreDC takes that number back.
    s->stack.push_back({s->pen, s->brush, s->font, s->text, s->bk, s->bkMode, s->stretch, s->arcDir, s->fill,
                        s->mapMode, s->align, s->pos, s->vpOrg, s->winOrg, s->hasClip, s->clip});
    return static_cast<int>(s->stack.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    int n = static_cast<int>(s->stack.size());
    // Positive levels count from the first save, negative ones back from the last. With three
    // saves, -1 and 3 both restore the third and leave two on the stack, while 1 empties it.
    // Out-of-range levels return FALSE and change nothing.
    int idx = nSavedDC < 0 ? n + nSavedDC : nSavedDC - 1;
    if (idx < 0 || idx >= n)
        return FALSE;
    const DCState::Saved v = s->stack[static_cast<size_t>(idx)];
    s->stack.resize(static_cast<size_t>(idx));
    s->pen = v.pen;
    s->brush = v.brush;
    s->font = v.font;
    s->text = v.text;
    s->bk = v.bk;
    s->bkMode = v.bkMode;
    s->stretch = v.stretch;
    s->arcDir = v.arcDir;
    s->fill = v.fill;
    s->mapMode = v.mapMode;
    s->align = v.align;
    s->pos = v.pos;
    s->vpOrg = v.vpOrg;
    s->winOrg = v.winOrg;
    s->hasClip = v.hasClip;
    s->clip = v.clip;
    s->Apply();
    return TRUE;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    NormalizeRect(x1, y1, x2, y2);
    // The rectangle goes from logical to device coordinates, the space in which the clip is kept.
    QRect r(QPoint(x1, y1) + s->Offset(), QSize(x2 - x1, y2 - y1));
    s->clip = s->hasClip ? s->clip.intersected(r) : QRegion(r);
    s->hasClip = true;
    s->Apply();
    return s->clip.isEmpty() ? 1 /* NULLREGION */ : 3 /* COMPLEXREGION */;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    NormalizeRect(x1, y1, x2, y2);
    QRect r(QPoint(x1, y1) + s->Offset(), QSize(x2 - x1, y2 - y1));
    // With no clip, the exclusion starts from the whole target.
    QRegion base = s->hasClip ? s->clip : QRegion(s->DeviceBounds());
    s->clip = base.subtracted(r);
    s->hasClip = true;
    s->Apply();
    return s->clip.isEmpty() ? 1 : 3;
}

// The region argument is ignored; every call removes the clip.
int CDC::SelectClipRgn(void*)
{
    s->hasClip = false;
    s->clip = QRegion();
    s->Apply();
    return 2; // SIMPLEREGION
}

int CDC::GetClipBox(LPRECT r) const
{
    // The visible box is converted back to logical coordinates. The result is 1 when nothing is
    // visible, otherwise 2.
    QRect b = s->EffectiveClip().boundingRect().translated(-s->Offset());
    *r = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return b.isEmpty() ? 1 : 2;
}

BOOL CDC::PtVisible(int x, int y) const
{
    return s->EffectiveClip().contains(QPoint(x, y) + s->Offset());
}

int CDC::GetDeviceCaps(int nIndex) const
{
    // Without a Qt GUI application there is no screen, and the fallbacks below apply.
    QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    // Sizes come from the paint device only when printing to one; other DCs report the primary
    // screen.
    const bool printer = s->printing && s->device;
    switch (nIndex) {
    case LOGPIXELSX: return s->dpiX;
    case LOGPIXELSY: return s->dpiY;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case HORZRES:
        if (printer) return s->device->width();
        return screen ? screen->geometry().width() : 1024;
    case VERTRES:
        if (printer) return s->device->height();
        return screen ? screen->geometry().height() : 768;
    case HORZSIZE:
        if (printer) return s->device->widthMM();
        return screen ? static_cast<int>(std::lround(screen->physicalSize().width())) : 0;
    case VERTSIZE:
        if (printer) return s->device->heightMM();
        return screen ? static_cast<int>(std::lround(screen->physicalSize().height())) : 0;
    case PHYSICALWIDTH: return printer ? s->device->width() : 0;
    case PHYSICALHEIGHT: return printer ? s->device->height() : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

// --- Lines and shapes

CPoint CDC::MoveTo(int x, int y)
{
    CPoint o(s->pos.x(), s->pos.y());
    s->pos = QPoint(x, y);
    return o;
}

BOOL CDC::LineTo(int x, int y)
{
    if (!s->painter)
        return FALSE;
    // The current position moves even when a null pen draws nothing.
    s->Line(s->pos, QPoint(x, y));
    s->pos = QPoint(x, y);
    return TRUE;
}

CPoint CDC::GetCurrentPosition() const
{
    return CPoint(s->pos.x(), s->pos.y());
}

BOOL CDC::Polyline(const POINT* pts, int n)
{
    if (!s->painter || !pts || n < 2)
        return FALSE;
    // Segments are drawn one by one. With a thin pen each segment leaves out its end, where the
    // next segment starts, so corners are drawn once and the final point not at all.
    for (int i = 1; i < n; ++i)
        s->Line(QPoint(pts[i - 1].x, pts[i - 1].y), QPoint(pts[i].x, pts[i].y));
    return TRUE;
}

BOOL CDC::Polygon(const POINT* pts, int n)
{
    if (!s->painter || !pts || n < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < n; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    // WINDING selects nonzero filling; any other mode fills even-odd.
    s->Filled([&](QPainter* p) { p->drawPolygon(poly, s->fill == WINDING ? Qt::WindingFill : Qt::OddEvenFill); });
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!s->painter)
        return FALSE;
    NormalizeRect(x1, y1, x2, y2);
    // An empty rectangle draws nothing but still succeeds.
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return TRUE;
    const int w = s->PenWidth();
    QBrush br = s->Brush();
    if (w == 0) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        s->painter->fillRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), br);
        return TRUE;
    }
    // The fill covers the whole rectangle, and the outline is drawn over it.
    s->painter->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), br);
    QPen pen = s->Pen();
    if (w == 1) {
        pen.setWidth(1);
        s->painter->setPen(pen);
        s->painter->setBrush(Qt::NoBrush);
        // With antialiasing off, a one-pixel pen on QRect(x, y, w, h) covers w + 1 columns. The -1
        // keeps the right and bottom edges exclusive, so (0, 0, 10, 10) outlines pixels 0 to 9.
        s->painter->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    } else {
        pen.setJoinStyle(Qt::MiterJoin);
        s->painter->setPen(pen);
        s->painter->setBrush(Qt::NoBrush);
        s->painter->drawRect(s->OutlineRect(x1, y1, x2, y2));
    }
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (!s->painter)
        return FALSE;
    NormalizeRect(x1, y1, x2, y2);
    // The corner ellipse's width x3 and height y3 are halved into radii.
    s->Filled([&](QPainter* p) { p->drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), x3 / 2.0, y3 / 2.0); });
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!s->painter)
        return FALSE;
    NormalizeRect(x1, y1, x2, y2);
    s->Filled([&](QPainter* p) { p->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1)); });
    return TRUE;
}

namespace {
// Angles in Qt's convention (degrees, counter-clockwise on screen, 0 = 3 o'clock).
double RadialAngle(double cx, double cy, double x, double y)
{
    // Screen y grows downward, so it is negated to make angles run counter-clockwise.
    return std::atan2(-(y - cy), x - cx) * 180.0 / std::numbers::pi;
}

void ArcAngles(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int dir, int& start16, int& span16)
{
    double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    double a = RadialAngle(cx, cy, x3, y3);
    double b = RadialAngle(cx, cy, x4, y4);
    double span = b - a;
    // The span's sign follows the arc direction, and equal start and end points give a full turn.
    // In a (0, 0, 100, 100) box, start (100, 50) is 0° and end (50, 0) is 90°, so
    // counter-clockwise spans 90° and clockwise spans -270°.
    if (dir == AD_CLOCKWISE) {
        while (span >= 0)
            span -= 360;
    } else {
        while (span <= 0)
            span += 360;
    }
    // Qt takes angles in sixteenths of a degree, so 90° becomes 1440.
    start16 = static_cast<int>(std::lround(a * 16));
    span16 = static_cast<int>(std::lround(span * 16));
}
} // namespace

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!s->painter)
        return FALSE;
    NormalizeRect(x1, y1, x2, y2);
    int a, span;
    ArcAngles(x1, y1, x2, y2, x3, y3, x4, y4, s->arcDir, a, span);
    // A null pen draws nothing but still returns TRUE.
    if (s->PenWidth() == 0)
        return TRUE;
    s->painter->setPen(s->Pen());
    s->painter->setBrush(Qt::NoBrush);
    s->painter->drawArc(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), a, span);
    return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!s->painter)
        return FALSE;
    NormalizeRect(x1, y1, x2, y2);
    int a, span;
    ArcAngles(x1, y1, x2, y2, x3, y3, x4, y4, s->arcDir, a, span);
    s->Filled([&](QPainter* p) { p->drawPie(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), a, span); });
    return TRUE;
}

void CDC::FillRect(LPCRECT r, CBrush* pBrush)
{
    // Uses the given brush, not the selected one, and draws no outline.
    if (!s->painter || !r || !pBrush || !pBrush->Data())
        return;
    s->painter->fillRect(QRect(QPoint(r->left, r->top), QSize(r->right - r->left, r->bottom - r->top)),
                         QtBrushOf(*pBrush->Data()));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
    if (r)
        FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    if (!s->painter)
        return;
    // Negative extents are turned around: x 10 with cx -4 fills x 6 to 9.
    if (cx < 0) {
        x += cx;
        cx = -cx;
    }
    if (cy < 0) {
        y += cy;
        cy = -cy;
    }
    s->painter->fillRect(QRect(x, y, cx, cy), QtColor(clr));
}

void CDC::FrameRect(LPCRECT r, CBrush* pBrush)
{
    if (!s->painter || !r || !pBrush || !pBrush->Data() || r->right <= r->left || r->bottom <= r->top)
        return;
    QBrush b = QtBrushOf(*pBrush->Data());
    const int w = r->right - r->left, h = r->bottom - r->top;
    // Four one-pixel strips drawn with the brush along the inside edge of the rectangle.
    s->painter->fillRect(QRect(r->left, r->top, w, 1), b);
    s->painter->fillRect(QRect(r->left, r->bottom - 1, w, 1), b);
    s->painter->fillRect(QRect(r->left, r->top, 1, h), b);
    s->painter->fillRect(QRect(r->right - 1, r->top, 1, h), b);
}

void CDC::InvertRect(LPCRECT r)
{
    if (!s->painter || !r)
        return;
    s->painter->save();
    // XOR with white flips every colour bit, so inverting twice restores the pixels.
    s->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    s->painter->fillRect(QRect(QPoint(r->left, r->top), QSize(r->right - r->left, r->bottom - r->top)), Qt::white);
    s->painter->restore();
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
    // Top and left stop one pixel short, so the bottom-right colour owns the top-right and
    // bottom-left corners. With cx 10 the top row is 9 pixels long, and the right column starts on
    // the top row.
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    FillSolidRect(x + cx - 1, y, 1, cy, br);
    FillSolidRect(x, y + cy - 1, cx, 1, br);
}

void CDC::DrawFocusRect(LPCRECT r)
{
    if (!s->painter || !r)
        return;
    QPen p(Qt::black, 1, Qt::DotLine);
    s->painter->setPen(p);
    s->painter->setBrush(Qt::NoBrush);
    s->painter->drawRect(QRect(r->left, r->top, r->right - r->left - 1, r->bottom - r->top - 1));
}

BOOL CDC::DrawEdge(LPRECT r, UINT nEdge, UINT nFlags)
{
    if (!r)
        return FALSE;
    CRect rc(*r);
    // Paints one ring on the sides named in nFlags, then shrinks rc by a pixel on those sides. The
    // inner ring and the BF_MIDDLE fill therefore lie inside it.
    auto ring = [&](COLORREF tl, COLORREF br) {
        if (nFlags & BF_TOP)
            FillSolidRect(rc.left, rc.top, rc.Width(), 1, tl);
        if (nFlags & BF_LEFT)
            FillSolidRect(rc.left, rc.top, 1, rc.Height(), tl);
        if (nFlags & BF_BOTTOM)
            FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, br);
        if (nFlags & BF_RIGHT)
            FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), br);
        if (nFlags & BF_TOP) rc.top++;
        if (nFlags & BF_LEFT) rc.left++;
        if (nFlags & BF_BOTTOM) rc.bottom--;
        if (nFlags & BF_RIGHT) rc.right--;
    };
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    // The outer ring is drawn first. Within each ring, raised wins when both bits are set.
    if (nEdge & BDR_RAISEDOUTER)
        ring(light, dark);
    else if (nEdge & BDR_SUNKENOUTER)
        ring(shadow, hi);
    if (nEdge & BDR_RAISEDINNER)
        ring(hi, shadow);
    else if (nEdge & BDR_SUNKENINNER)
        ring(dark, light);
    if (nFlags & BF_MIDDLE)
        FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    if (nFlags & BF_ADJUST)
        *r = rc;
    return TRUE;
}

BOOL CDC::DrawFrameControl(LPRECT r, UINT nType, UINT nState)
{
    // Only button frames are drawn; any other type returns FALSE.
    if (!r || nType != DFC_BUTTON)
        return FALSE;
    CRect rc(*r);
    FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    if (nState & DFCS_INACTIVE) {
        // The greyed look: a flat outline in the shadow colour instead of the dark 3-D edge.
        Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        rc.DeflateRect(2, 2);
    } else {
        DrawEdge(&rc, (nState & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
    if (nState & DFCS_ADJUSTRECT)
        *r = rc;
    return TRUE;
}

// --- Pixels and images

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    if (!s->painter)
        return CLR_INVALID;
    s->painter->save();
    // Source composition replaces the pixel outright, alpha included.
    s->painter->setCompositionMode(QPainter::CompositionMode_Source);
    s->painter->fillRect(QRect(x, y, 1, 1), QtColor(c));
    s->painter->restore();
    // Returns the requested colour, not a colour read back from the target.
    return c & 0x00FFFFFFu;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF c)
{
    return SetPixel(x, y, c) != CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!s->image)
        return CLR_INVALID;
    // Reads the target image directly. Points outside the image or the clip give CLR_INVALID.
    QPoint d = QPoint(x, y) + s->Offset();
    if (!s->image->rect().contains(d) || (s->hasClip && !s->clip.contains(d)))
        return CLR_INVALID;
    return ToColorRef(QColor(s->image->pixel(d)));
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, DWORD rop)
{
    if (!s->painter)
        return FALSE;
    QRect dst(x, y, w, h);
    switch (rop) {
    // These operations need no source; PatBlt relies on that and passes a null source.
    case BLACKNESS: s->painter->fillRect(dst, Qt::black); return TRUE;
    case WHITENESS: s->painter->fillRect(dst, Qt::white); return TRUE;
    case PATCOPY: s->painter->fillRect(dst, s->Brush()); return TRUE;
    default: break;
    }
    if (!pSrc || !pSrc->s->image)
        return FALSE;
    // The source's logical coordinates go through its own origin.
    QPoint so = QPoint(xs, ys) + pSrc->s->Offset();
    // The source area is copied first, so a blit from a DC onto itself reads pixels as they were
    // before the draw.
    QImage src = pSrc->s->image->copy(QRect(so, QSize(w, h)));
    s->painter->save();
    switch (rop) {
    case SRCAND: s->painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCPAINT: s->painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case SRCINVERT: s->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    // Any other raster operation copies the source unchanged.
    default: s->painter->setCompositionMode(QPainter::CompositionMode_Source); break;
    }
    s->painter->drawImage(QPoint(x, y), src);
    s->painter->restore();
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, int ws, int hs, DWORD rop)
{
    if (!s->painter || !pSrc || !pSrc->s->image)
        return FALSE;
    // Unscaled calls go through BitBlt so their raster operations apply; scaled calls always copy
    // the source.
    if (w == ws && h == hs)
        return BitBlt(x, y, w, h, pSrc, xs, ys, rop);
    QPoint so = QPoint(xs, ys) + pSrc->s->Offset();
    QImage src = pSrc->s->image->copy(QRect(so, QSize(std::abs(ws), std::abs(hs))));
    // A sign that differs between source and destination extents mirrors that axis. For example,
    // ws 10 with w -10 flips left to right and fills x - 10 up to x.
    if ((ws < 0) != (w < 0) || (hs < 0) != (h < 0))
        src = src.mirrored((ws < 0) != (w < 0), (hs < 0) != (h < 0));
    QRect dst(std::min(x, x + w), std::min(y, y + h), std::abs(w), std::abs(h));
    s->painter->save();
    s->painter->setCompositionMode(QPainter::CompositionMode_Source);
    // Only HALFTONE smooths when scaling; other modes pick nearest pixels.
    s->painter->setRenderHint(QPainter::SmoothPixmapTransform, s->stretch == HALFTONE);
    s->painter->drawImage(dst, src);
    s->painter->restore();
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    return BitBlt(x, y, w, h, nullptr, 0, 0, rop);
}

void CDC::DrawImage(const RECT& dest, const QImage& image, BOOL bSmooth)
{
    if (!s->painter || image.isNull())
        return;
    s->painter->save();
    s->painter->setRenderHint(QPainter::SmoothPixmapTransform, bSmooth != FALSE);
    s->painter->drawImage(QRect(QPoint(dest.left, dest.top), QSize(dest.right - dest.left, dest.bottom - dest.top)), image);
    s->painter->restore();
}

// --- Text

BOOL CDC::TextOut(int x, int y, LPCSTR str, int n)
{
    if (!s->painter)
        return FALSE;
    QString t = Text(str, n);
    const QFont font = s->Font();
    const bool opaque = s->bkMode == OPAQUE;
    // Blanks on a transparent background without a line through or under them leave no mark;
    // a printed page would carry each as a text object of its own.
    if (!opaque && !font.underline() && !font.strikeOut()
        && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == u' '; }))
        return TRUE;
    QFontMetrics fm = s->Metrics();
    UINT h = s->align & (TA_RIGHT | TA_CENTER);
    // Measuring is a good part of a printed page's cost: only a moved start or a filled
    // background needs the width.
    const int w = h == TA_CENTER || h == TA_RIGHT || opaque ? fm.horizontalAdvance(t) : 0;
    if (h == TA_CENTER)
        x -= w / 2;
    else if (h == TA_RIGHT)
        x -= w;
    // Any value other than baseline or bottom takes y as the top of the text.
    UINT v = s->align & TA_BASELINE;
    int top = y;
    if (v == TA_BASELINE)
        top = y - fm.ascent();
    else if (v == TA_BOTTOM)
        top = y - fm.height();
    s->painter->setFont(font);
    // The background box spans the measured width and one font height; the text sits on the
    // baseline, ascent below the top.
    s->Opaque(QRect(x, top, w, fm.height()));
    s->painter->setPen(QtColor(s->text));
    s->painter->drawText(QPoint(x, top + fm.ascent()), t);
    return TRUE;
}

namespace {
// Removes '&' prefixes ("&&" stays one '&').
QString StripPrefix(const QString& t)
{
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // An '&' with a character after it is dropped and that character is kept, so '&File' gives
        // 'File' and 'A&&B' gives 'A&B'. A final lone '&' stays.
        if (t[i] == u'&' && i + 1 < t.size()) {
            ++i;
        }
        out += t[i];
    }
    return out;
}

QStringList WrapLine(const QString& line, const QFontMetrics& fm, int width)
{
    QStringList out;
    QString cur;
    qsizetype i = 0;
    while (i < line.size()) {
        // Next word with its trailing blanks.
        qsizetype j = i;
        while (j < line.size() && line[j] != u' ')
            ++j;
        qsizetype k = j;
        while (k < line.size() && line[k] == u' ')
            ++k;
        QString word = line.mid(i, j - i);
        QString candidate = cur + word;
        // A word that doesn't fit starts a new line unless the current line is empty, so a word
        // wider than the rectangle stays whole on a line of its own. If only 'ab' fits, 'ab cd'
        // wraps to 'ab' and 'cd'.
        if (!cur.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            out << cur.trimmed();
            cur = word + line.mid(j, k - j);
        } else {
            cur = candidate + line.mid(j, k - j);
        }
        i = k;
    }
    // The last line loses its trailing blanks.
    out << (cur.endsWith(u' ') ? cur.left(cur.size()).trimmed() : cur);
    return out;
}
} // namespace

int CDC::DrawText(LPCSTR str, int n, LPRECT r, UINT fmt)
{
    if (!r)
        return 0;
    QString t = Text(str, n);
    if (!(fmt & DT_NOPREFIX))
        t = StripPrefix(t);
    if (fmt & DT_EXPANDTABS)
        t.replace(u'\t', QStringLiteral("        "));
    QFontMetrics fm = s->Metrics();
    const int lineH = fm.height();
    const int width = r->right - r->left;

    QStringList lines;
    if (fmt & DT_SINGLELINE) {
        // Single-line text turns each line break into a space; otherwise CR LF and a lone CR both
        // end a line.
        t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        t.replace(u'\r', u' ');
        t.replace(u'\n', u' ');
        lines << t;
    } else {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        for (const QString& l : t.split(u'\n')) {
            if (fmt & DT_WORDBREAK)
                lines << WrapLine(l, fm, width);
            else
                lines << l;
        }
    }
    const bool ellipsis = fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
    if (ellipsis && !(fmt & DT_CALCRECT)) {
        // Path ellipsis cuts the middle, while end and word ellipsis both cut the end.
        Qt::TextElideMode mode = (fmt & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
        for (QString& l : lines)
            if (fm.horizontalAdvance(l) > width)
                l = fm.elidedText(l, mode, width);
    }
    int maxW = 0;
    for (const QString& l : lines)
        maxW = std::max(maxW, fm.horizontalAdvance(l));
    const int totalH = lineH * static_cast<int>(lines.size());

    // Measuring only: the rectangle takes the widest line and the total height, nothing is drawn,
    // and no painter is needed.
    if (fmt & DT_CALCRECT) {
        r->right = r->left + maxW;
        r->bottom = r->top + totalH;
        return totalH;
    }
    if (!s->painter)
        return 0;
    int y = r->top;
    if (fmt & DT_SINGLELINE) {
        // Vertical centring and bottom alignment apply only to single-line text.
        if (fmt & DT_VCENTER)
            y = r->top + (r->bottom - r->top - lineH) / 2;
        else if (fmt & DT_BOTTOM)
            y = r->bottom - lineH;
    }
    s->painter->save();
    if (!(fmt & DT_NOCLIP))
        s->painter->setClipRect(QRect(QPoint(r->left, r->top), QSize(width, r->bottom - r->top)), Qt::IntersectClip);
    s->painter->setFont(s->Font());
    for (const QString& l : lines) {
        int w = fm.horizontalAdvance(l);
        int x = r->left;
        if (fmt & DT_CENTER)
            x = r->left + (width - w) / 2;
        else if (fmt & DT_RIGHT)
            x = r->right - w;
        s->Opaque(QRect(x, y, w, lineH));
        s->painter->setPen(QtColor(s->text));
        s->painter->drawText(QPoint(x, y + fm.ascent()), l);
        y += lineH;
    }
    s->painter->restore();
    // Single-line text returns the drawn line's bottom measured from the rectangle's top, so the
    // vertical offset counts. With height 40, line height 16 and DT_VCENTER, drawing starts at 12
    // and the call returns 28.
    return (fmt & DT_SINGLELINE) ? y - r->top : totalH;
}

CSize CDC::GetTextExtent(LPCSTR str, int n) const
{
    QFontMetrics fm = s->Metrics();
    // The height is one font line whatever the text holds.
    return CSize(fm.horizontalAdvance(Text(str, n)), fm.height());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const
{
    if (!tm)
        return FALSE;
    QFontMetrics fm = s->Metrics();
    const LOGFONTA& lf = s->font.data->lf;
    std::memset(tm, 0, sizeof *tm);
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The part of the line height above the font's pixel size, never below zero.
    tm->tmInternalLeading = std::max(0, fm.height() - s->Font().pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    // A zero LOGFONT weight is reported as FW_NORMAL.
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = s->dpiX;
    tm->tmDigitizedAspectY = s->dpiY;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmPitchAndFamily = lf.lfPitchAndFamily;
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

int CDC::GetTextFace(int nCount, LPSTR face) const
{
    if (!face || nCount <= 0)
        return 0;
    CString f = FromQt(s->Font().family());
    // Copies at most nCount - 1 bytes and always adds a NUL. The return value counts the copied
    // bytes without the NUL.
    int n = std::min(f.GetLength(), nCount - 1);
    std::memcpy(face, f.GetString(), static_cast<size_t>(n));
    face[n] = '\0';
    return n;
}

DWORD CDC::GetGlyphIndices(LPCSTR str, int c, LPWORD pgi, DWORD fl) const
{
    if (!str || !pgi || c < 0)
        return static_cast<DWORD>(-1);
    // The selected face alone: font metrics would also count the faces Qt falls back on.
    const QRawFont raw = QRawFont::fromFont(s->font.data->font);
    if (!raw.isValid())
        return static_cast<DWORD>(-1);
    for (int i = 0; i < c; ++i) {
        // Each byte is read as code page 1252 and looked up on its own.
        const char32_t cp = pellix::Cp1252ToUnicode(static_cast<unsigned char>(str[i]));
        const QList<quint32> glyph = raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));
        const quint32 index = glyph.size() == 1 ? glyph.front() : 0;
        // Index 0 marks a missing glyph, or 0xFFFF when bit 0 of fl is set. Real indices are
        // clamped to 0xFFFE so they never match that mark.
        pgi[i] = index ? static_cast<WORD>(std::min<quint32>(index, 0xFFFE)) : ((fl & 1) ? 0xFFFF : 0);
    }
    return static_cast<DWORD>(c);
}

// ---------------------------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd)
{
    WndPrivate* d = pWnd ? pWnd->Private() : nullptr;
    // Inside a paint cycle the DC is clipped to the paint rectangle, which rcPaint reports.
    // Outside one, the whole backing image is the paint area.
    m_bInPaint = d && d->inPaint;
    PrepareForWindow(pWnd, m_bInPaint);
    m_ps.hdc = m_hDC;
    m_ps.fErase = FALSE;
    if (d) {
        QRect r = m_bInPaint ? d->paintRect : QRect(QPoint(0, 0), d->backing.size());
        m_ps.rcPaint = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
}

CPaintDC::~CPaintDC()
{
    ReleaseTarget();
    // Outside a paint cycle, the whole backing is added to blitOnly and the widget is asked to
    // update, so a repaint follows the drawing.
    if (!m_bInPaint && m_pWndTarget && m_pWndTarget->GetWidget()) {
        WndPrivate* d = m_pWndTarget->Private();
        d->blitOnly += QRegion(d->backing.rect());
        m_pWndTarget->GetWidget()->update();
    }
}

CClientDC::CClientDC(CWnd* pWnd)
{
    PrepareForWindow(pWnd, false);
}

CClientDC::~CClientDC()
{
    ReleaseTarget();
    // A client DC always adds its whole backing to blitOnly and asks the widget to update.
    if (m_pWndTarget && m_pWndTarget->GetWidget()) {
        WndPrivate* d = m_pWndTarget->Private();
        d->blitOnly += QRegion(d->backing.rect());
        m_pWndTarget->GetWidget()->update();
    }
}

DWORD GetGlyphIndicesA(HDC hdc, LPCSTR lpstr, int c, LPWORD pgi, DWORD fl)
{
    CDC* dc = CDC::FromHandle(hdc);
    // An unknown handle gives the call's error value, as in the other wrappers below.
    return dc ? dc->GetGlyphIndices(lpstr, c, pgi, fl) : static_cast<DWORD>(-1);
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH hbrFlickerFreeDraw,
                UINT diFlags)
{
    CDC* dc = CDC::FromHandle(hdc);
    QIcon icon = pellix::ui::QtIconOf(hIcon);
    if (!dc || icon.isNull() || cxWidth < 0 || cyWidth < 0)
        return FALSE;
    // Zero extents mean the icon's own size. That is its first listed size, 32x32 if it lists
    // none, or the system icon size with DI_DEFAULTSIZE.
    QSize own = icon.availableSizes().isEmpty() ? QSize(32, 32) : icon.availableSizes().first();
    if (diFlags & DI_DEFAULTSIZE)
        own = QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    const QSize size(cxWidth ? cxWidth : own.width(), cyWidth ? cyWidth : own.height());
    const RECT dest{xLeft, yTop, xLeft + size.width(), yTop + size.height()};
    // A flicker-free brush fills the icon's square before the icon is drawn over it.
    if (auto* brush = static_cast<CBrush*>(CGdiObject::FromHandle(hbrFlickerFreeDraw)))
        dc->FillRect(&dest, brush);
    // The pixmap is scaled to the exact size, since the icon may hand back a smaller one.
    dc->DrawImage(dest, icon.pixmap(size).toImage().scaled(size), TRUE);
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetPixel(x, y) : CLR_INVALID;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->SetPixel(x, y, color) : CLR_INVALID;
}

int GetDeviceCaps(HDC hdc, int index)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetDeviceCaps(index) : 0;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    CDC* dc = CDC::FromHandle(hdc);
    CGdiObject* o = CGdiObject::FromHandle(h);
    if (!dc || !o)
        return nullptr;
    CGdiObject* old = dc->SelectObject(o);
    // Returns the previously selected object's handle, or null when the selection failed.
    return old ? old->m_hObject : nullptr;
}
