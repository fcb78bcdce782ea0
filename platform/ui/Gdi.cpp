/*
 * Gives pens, brushes, fonts and bitmaps their Qt-backed state. Each object's state lives in a
 * shared GdiData, and that record's address is its handle. A mutex-guarded registry maps each live
 * handle to its data, held weakly, and to the wrapper that owns it. Wrappers make data and
 * register it through Adopt. Detach moves the reference into a second table, so the handle
 * outlives its wrapper until the global DeleteObject. Stock objects are built once and registered
 * with no owner, and the converters turn stored GDI records into QPen, QBrush and QFont.
 */
#include "platform/ui/Gdi_p.h"

#include "platform/base/FileSystem.h"
#include "platform/base/Resources.h"
#include "platform/ui/BoundedPicture.h"
#include "platform/ui/DC.h"
#include "platform/ui/WndPrivate_p.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

namespace pellix::ui {
namespace {

// Guards both tables below; every read or write of either takes it.
std::mutex g_gdiMutex;
// Keyed by the GdiData address, which doubles as the handle. The data is held weakly, so an entry
// alone never keeps it alive. The second member is the owning wrapper, or null for stock and
// detached objects.
std::unordered_map<HGDIOBJ, std::pair<std::weak_ptr<GdiData>, CGdiObject*>> g_handles;
// Objects whose wrapper let go of them (Detach): they live until DeleteObject(handle).
std::unordered_map<HGDIOBJ, std::shared_ptr<GdiData>> g_detached;

void RegisterHandle(const std::shared_ptr<GdiData>& data, CGdiObject* owner)
{
    std::lock_guard lock(g_gdiMutex);
    // Assigning by key replaces any earlier entry for the same address.
    g_handles[data.get()] = {data, owner};
}

void UnregisterHandle(HGDIOBJ h)
{
    std::lock_guard lock(g_gdiMutex);
    // After this, both FindGdiData and FromHandle fail for the handle.
    g_handles.erase(h);
}

} // namespace

std::shared_ptr<GdiData> FindGdiData(HGDIOBJ h)
{
    std::lock_guard lock(g_gdiMutex);
    auto it = g_handles.find(h);
    // Null for an unknown handle and also for an entry whose data has already been freed, since
    // the weak pointer has expired.
    return it == g_handles.end() ? nullptr : it->second.first.lock();
}

QColor QtColor(COLORREF c)
{
    // The COLORREF's high byte is ignored, so the colour is always opaque.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF ToColorRef(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

QPen QtPenOf(const GdiData& p)
{
    // Only the dash-style bits are kept here; type, cap and join bits are read further down.
    const DWORD style = p.penStyle & PS_STYLE_MASK;
    if (style == PS_NULL)
        return QPen(Qt::NoPen);
    // Extended pens take their colour from the brush record they were made with.
    QPen pen(QtColor(p.extPen ? p.brushColor : p.penColor));
    // Width 0 and smaller draw one pixel wide.
    const int w = p.penWidth < 1 ? 1 : p.penWidth;
    pen.setWidth(w);
    switch (style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    // Any style value not listed, including solid, draws a solid line.
    default: pen.setStyle(Qt::SolidLine); break;
    }
    // Wide pens have round ends and joins unless an extended pen says otherwise.
    if (p.extPen && (p.penStyle & PS_TYPE_MASK) == PS_GEOMETRIC) {
        // Cap or join bits that match no case fall through to round.
        DWORD cap = p.penStyle & PS_ENDCAP_MASK;
        DWORD join = p.penStyle & PS_JOIN_MASK;
        pen.setCapStyle(cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : cap == PS_ENDCAP_FLAT ? Qt::FlatCap : Qt::RoundCap);
        pen.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    } else if (w > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        // One-pixel pens get square caps and mitre joins.
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    return pen;
}

QBrush QtBrushOf(const GdiData& b)
{
    switch (b.brushStyle) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    case BS_HATCHED: {
        // A hatch index this switch does not know draws as the backward-diagonal pattern.
        Qt::BrushStyle s = Qt::BDiagPattern;
        switch (b.hatch) {
        case HS_HORIZONTAL: s = Qt::HorPattern; break;
        case HS_VERTICAL: s = Qt::VerPattern; break;
        case HS_FDIAGONAL: s = Qt::FDiagPattern; break;
        case HS_BDIAGONAL: s = Qt::BDiagPattern; break;
        case HS_CROSS: s = Qt::CrossPattern; break;
        case HS_DIAGCROSS: s = Qt::DiagCrossPattern; break;
        default: break;
        }
        return QBrush(QtColor(b.brushColor), s);
    }
    // Every other style, solid included, fills with the plain colour.
    default: return QBrush(QtColor(b.brushColor));
    }
}

namespace {
// The face Qt is asked for: an installed family as it is; Windows' dialog and system faces,
// which fontconfig knows no twin of (it would give its default face, wider than the dialogs
// were laid out for), as Liberation Sans; any other face as named, for fontconfig to substitute
// with the request's style hint.
QString RequestedFace(const char* face)
{
    // A null or blank name becomes empty, which the test below turns into Liberation Sans.
    QString f = face ? QString::fromLatin1(face).trimmed() : QString();
    static const QSet<QString> dialogFaces = {"ms sans serif", "ms shell dlg", "ms shell dlg 2", "microsoft sans serif",
                                              "tahoma", "segoe ui", "calibri", "system"};
    // An installed dialog face is kept as is. The set lookup is case-insensitive through toLower.
    if (f.isEmpty() || (!QFontDatabase::hasFamily(f) && dialogFaces.contains(f.toLower())))
        return QStringLiteral("Liberation Sans");
    return f;
}
} // namespace

namespace {
// The family fontconfig draws a face with; Qt names a family that several foundries offer with
// the foundry ("Nimbus Sans [urw]"), which is dropped.
QString SubstitutedFamily(const QString& face)
{
    QFont probe(face);
    // Any fixed size would do; only the resolved family name is read.
    probe.setPixelSize(12);
    QString family = QFontInfo(probe).family();
    // Example: "Nimbus Sans [urw]" has " [" at index 11 and ends in ']', so it becomes "Nimbus
    // Sans". The bracket > 0 test leaves a name that begins with " [" untouched.
    if (const qsizetype bracket = family.indexOf(QLatin1String(" ["));
        bracket > 0 && family.endsWith(QLatin1Char(']')))
        family.truncate(bracket);
    return family;
}
} // namespace

QString MapFaceName(const char* face)
{
    const QString f = RequestedFace(face);
    if (QFontDatabase::hasFamily(f))
        return f;
    // Not installed: the family fontconfig puts in its place when it knows one for this face.
    // Its metric aliases give Arial, Times New Roman and Courier New their Liberation twins,
    // which measure alike. A face it does not know gets only its default face: no twin.
    const QString family = SubstitutedFamily(f);
    // The family fontconfig answers for a face nobody has, worked out once on the first call.
    static const QString fallback = SubstitutedFamily(QStringLiteral("Pellix No Such Face"));
    // Example: an uninstalled "Arial" comes back as its metric twin, while an unknown face
    // resolves to the fallback family and returns an empty string, meaning no twin.
    return family == fallback ? QString() : family;
}

void BoundLogFont(LOGFONTA& lf)
{
    // Example: a height of -100000 becomes -kMaxFontPixels, so the sign, and with it the em/cell
    // meaning, is kept.
    lf.lfHeight = std::clamp<LONG>(lf.lfHeight, -kMaxFontPixels, kMaxFontPixels);
    // Readers take the face name as a string: it ends within its field.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
}

QFont QtFontFromLogFont(const LOGFONTA& lf)
{
    // The extra byte terminates the name even when the record's face field fills all LF_FACESIZE
    // characters.
    char face[LF_FACESIZE + 1];
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE] = '\0';
    QFont font(RequestedFace(face));
    font.setKerning(false);
    // The high nibble is the family. Roman asks for serif, modern for monospace, and anything else
    // for sans serif; fontconfig uses the hint when the face is missing.
    font.setStyleHint((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN ? QFont::Serif
                      : (lf.lfPitchAndFamily & 0xF0) == FF_MODERN ? QFont::Monospace
                                                                 : QFont::SansSerif);
    // Zero means the default weight. Other values are clamped to 1..1000 and handed to Qt
    // unchanged, so FW_BOLD gives 700.
    int weight = lf.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == 3 /* NONANTIALIASED_QUALITY */)
        font.setStyleStrategy(QFont::NoAntialias);
    // Heights come from files too (homework, profiles): any int, INT_MIN included.
    double px = 12;
    if (lf.lfHeight < 0) {
        // Converted to double before negating, so INT_MIN does not overflow.
        px = -static_cast<double>(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // Cell height: scale the em size so that ascent + descent matches.
        QFont probe(font);
        probe.setPixelSize(100);
        // The cell height that a 100-pixel em gives in this face.
        const int cell = QFontMetrics(probe).height();
        // Example: lfHeight 20 with a 115-pixel probe cell gives 20 * 100 / 115 = 17.39, rounded
        // below to 17 px. If the metrics give no cell, the height is used as the em size.
        px = cell > 0 ? lf.lfHeight * 100.0 / cell : lf.lfHeight;
    }
    // A zero height keeps the 12-pixel default. Every result lands in 1..kMaxFontPixels.
    font.setPixelSize(static_cast<int>(std::lround(std::clamp(px, 1.0, static_cast<double>(kMaxFontPixels)))));
    return font;
}

QFont QtFontOf(const CFont* pFont)
{
    if (pFont) {
        // A null wrapper, an empty one or a non-font object all fall through to the default GUI
        // stock font.
        if (auto d = pFont->Data(); d && d->kind == GdiKind::Font)
            return d->font;
    }
    return StockData(DEFAULT_GUI_FONT)->font;
}

std::shared_ptr<GdiData> StockData(int index)
{
    // Indexed by stock id; any slot not filled below stays null.
    static std::shared_ptr<GdiData> stock[DEFAULT_GUI_FONT + 1];
    static std::once_flag once;
    // Built exactly once, even when several threads make the first call together, and registration
    // happens inside.
    std::call_once(once, [] {
        auto brush = [](COLORREF c, UINT style) {
            auto d = std::make_shared<GdiData>();
            d->kind = GdiKind::Brush;
            d->brushColor = c;
            d->brushStyle = style;
            d->stock = true;
            return d;
        };
        auto pen = [](COLORREF c, DWORD style) {
            auto d = std::make_shared<GdiData>();
            d->kind = GdiKind::Pen;
            d->penColor = c;
            d->penStyle = style;
            d->stock = true;
            return d;
        };
        stock[WHITE_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
        stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), BS_SOLID);
        stock[GRAY_BRUSH] = brush(RGB(128, 128, 128), BS_SOLID);
        stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), BS_SOLID);
        stock[BLACK_BRUSH] = brush(RGB(0, 0, 0), BS_SOLID);
        stock[NULL_BRUSH] = brush(0, BS_NULL);
        stock[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
        stock[BLACK_PEN] = pen(0, PS_SOLID);
        stock[NULL_PEN] = pen(0, PS_NULL);
        // Each of these font slots gets the same -11 "MS Shell Dlg" record; slot 15 stays empty.
        for (int i : {10, 11, 12, 13, 14, 16, 17}) {
            auto d = std::make_shared<GdiData>();
            d->kind = GdiKind::Font;
            d->stock = true;
            d->lf.lfHeight = -11;
            d->lf.lfWeight = FW_NORMAL;
            d->lf.lfCharSet = DEFAULT_CHARSET;
            std::strcpy(d->lf.lfFaceName, "MS Shell Dlg");
            // The face goes through RequestedFace, so where it is not installed these draw in
            // Liberation Sans.
            d->font = QtFontFromLogFont(d->lf);
            stock[i] = d;
        }
        // Registered with no owner, so FromHandle gives null for stock handles while FindGdiData
        // still finds their data. The static array keeps them alive, so their weak entries never
        // expire.
        for (auto& s : stock)
            if (s)
                RegisterHandle(s, nullptr);
    });
    // An index out of range or an empty slot gives null.
    if (index < 0 || index > DEFAULT_GUI_FONT || !stock[index])
        return nullptr;
    return stock[index];
}

CGdiObject* StockObject(int index)
{
    // The pointers returned are these statics, shared by every caller.
    static CPen pens[3];
    static CBrush brushes[6];
    static CFont font;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 6; ++i)
            brushes[i].CreateStockObject(WHITE_BRUSH + i);
        for (int i = 0; i < 3; ++i)
            pens[i].CreateStockObject(WHITE_PEN + i);
        font.CreateStockObject(DEFAULT_GUI_FONT);
    });
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return &brushes[index - WHITE_BRUSH];
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return &pens[index - WHITE_PEN];
    // Any index outside both ranges gets the font wrapper, never null.
    return &font;
}

} // namespace pellix::ui

using namespace pellix::ui;

// ---------------------------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    // Unregisters the handle and drops this wrapper's reference. A handle already detached is
    // untouched, because Detach emptied the wrapper.
    DeleteObject();
}

void CGdiObject::Adopt(std::shared_ptr<GdiData> data)
{
    // The previous object is released first, so a wrapper holds at most one.
    DeleteObject();
    m_data = std::move(data);
    // The handle is the data's address, unique for as long as the data lives.
    m_hObject = m_data.get();
    // Stock data was registered with no owner when StockData built it.
    if (!m_data->stock)
        RegisterHandle(m_data, this);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    std::lock_guard lock(g_gdiMutex);
    auto it = g_handles.find(hObject);
    // Null for stock, detached and unknown handles.
    return it == g_handles.end() ? nullptr : it->second.second;
}

BOOL CGdiObject::DeleteObject()
{
    // An empty wrapper returns FALSE with nothing to release.
    if (!m_hObject)
        return FALSE;
    if (m_data && !m_data->stock)
        UnregisterHandle(m_hObject);
    // Stock data stays alive in StockData's array.
    m_data.reset();
    m_hObject = nullptr;
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    // Fails before releasing the current object, so an unknown index leaves the wrapper as it was.
    auto d = StockData(nIndex);
    if (!d)
        return FALSE;
    DeleteObject();
    m_data = d;
    // Not registered as owner: stock handles have none.
    m_hObject = d.get();
    return TRUE;
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Only a registered handle with live data can be attached; otherwise FALSE and the wrapper is
    // unchanged.
    auto d = FindGdiData(hObject);
    if (!d)
        return FALSE;
    DeleteObject();
    m_data = d;
    m_hObject = hObject;
    if (!d->stock) {
        std::lock_guard lock(g_gdiMutex);
        // This wrapper becomes the owner and takes over the detached table's reference, so the
        // handle now goes away with the wrapper.
        g_handles[hObject].second = this;
        g_detached.erase(hObject);
    }
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    // A stock handle is just handed back; there is nothing to keep alive.
    if (h && m_data && !m_data->stock) {
        // The data lives on under its handle until DeleteObject(handle).
        std::lock_guard lock(g_gdiMutex);
        // The table keeps the data alive after the wrapper lets go. Clearing the owner stops
        // FromHandle from returning a wrapper that no longer holds it.
        g_detached[h] = m_data;
        g_handles[h].second = nullptr;
    }
    m_data.reset();
    m_hObject = nullptr;
    return h;
}

// Fills the record that matches the object's kind when nCount bytes can hold it. It returns the
// bytes written, or 0 for a short buffer, a null buffer or an empty wrapper.
int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    if (!m_data || !lpObject)
        return 0;
    switch (m_data->kind) {
    case GdiKind::Pen:
        // Extended pens give an EXTLOGPEN when there is room, and fall back to a LOGPEN otherwise.
        if (m_data->extPen && nCount >= static_cast<int>(sizeof(EXTLOGPEN)))
            return static_cast<const CPen*>(this)->GetExtLogPen(static_cast<EXTLOGPEN*>(lpObject));
        if (nCount >= static_cast<int>(sizeof(LOGPEN)))
            return static_cast<const CPen*>(this)->GetLogPen(static_cast<LOGPEN*>(lpObject));
        return 0;
    case GdiKind::Brush:
        return nCount >= static_cast<int>(sizeof(LOGBRUSH)) ? static_cast<const CBrush*>(this)->GetLogBrush(static_cast<LOGBRUSH*>(lpObject)) : 0;
    case GdiKind::Font:
        return nCount >= static_cast<int>(sizeof(LOGFONTA)) ? static_cast<const CFont*>(this)->GetLogFont(static_cast<LOGFONTA*>(lpObject)) : 0;
    case GdiKind::Bitmap:
        return nCount >= static_cast<int>(sizeof(BITMAP)) ? static_cast<const CBitmap*>(this)->GetBitmap(static_cast<BITMAP*>(lpObject)) : 0;
    }
    return 0;
}

// --- Pens

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    auto d = std::make_shared<GdiData>();
    d->kind = GdiKind::Pen;
    // The style is stored unchecked; QtPenOf decides how it draws.
    d->penStyle = static_cast<DWORD>(nPenStyle);
    // A negative width is stored as 0, which still draws one pixel wide.
    d->penWidth = nWidth < 0 ? 0 : nWidth;
    // The high byte is dropped, so GetLogPen reports plain RGB.
    d->penColor = crColor & 0x00FFFFFFu;
    Adopt(d);
    return TRUE;
}

// The style count and array are ignored, so custom dash patterns are not kept.
BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int, const DWORD*)
{
    if (!pLogBrush)
        return FALSE;
    auto d = std::make_shared<GdiData>();
    d->kind = GdiKind::Pen;
    d->extPen = true;
    d->penStyle = static_cast<DWORD>(nPenStyle);
    d->penWidth = nWidth < 0 ? 0 : nWidth;
    d->brushStyle = pLogBrush->lbStyle;
    d->brushColor = pLogBrush->lbColor & 0x00FFFFFFu;
    // penColor mirrors the brush colour, so GetLogPen reports the same colour.
    d->penColor = d->brushColor;
    d->hatch = static_cast<int>(pLogBrush->lbHatch);
    Adopt(d);
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lp)
{
    // Only the x member of the width is used.
    return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : FALSE;
}

int CPen::GetLogPen(LOGPEN* p) const
{
    auto d = Data();
    if (!d || d->kind != GdiKind::Pen || !p)
        return 0;
    p->lopnStyle = d->penStyle;
    // The width goes in x, with y left at zero.
    p->lopnWidth = POINT{d->penWidth, 0};
    p->lopnColor = d->penColor;
    return static_cast<int>(sizeof(LOGPEN));
}

int CPen::GetExtLogPen(EXTLOGPEN* p) const
{
    auto d = Data();
    if (!d || d->kind != GdiKind::Pen || !p)
        return 0;
    // Zero-filled so the style-entry count and array read as empty.
    std::memset(p, 0, sizeof *p);
    p->elpPenStyle = d->penStyle;
    p->elpWidth = static_cast<DWORD>(d->penWidth);
    // A plain pen is reported as a solid brush in its pen colour.
    p->elpBrushStyle = d->extPen ? d->brushStyle : BS_SOLID;
    p->elpColor = d->extPen ? d->brushColor : d->penColor;
    p->elpHatch = static_cast<ULONG_PTR>(d->hatch);
    return static_cast<int>(sizeof(EXTLOGPEN));
}

// --- Brushes

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    auto d = std::make_shared<GdiData>();
    d->kind = GdiKind::Brush;
    d->brushStyle = BS_SOLID;
    d->brushColor = crColor & 0x00FFFFFFu;
    Adopt(d);
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    auto d = std::make_shared<GdiData>();
    d->kind = GdiKind::Brush;
    d->brushStyle = BS_HATCHED;
    // The hatch index is unchecked; an unknown one draws as backward diagonal.
    d->hatch = nIndex;
    d->brushColor = crColor & 0x00FFFFFFu;
    Adopt(d);
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return FALSE;
    auto d = std::make_shared<GdiData>();
    d->kind = GdiKind::Brush;
    // Any style is accepted. QtBrushOf draws anything not null or hatched as solid.
    d->brushStyle = lb->lbStyle;
    d->hatch = static_cast<int>(lb->lbHatch);
    d->brushColor = lb->lbColor & 0x00FFFFFFu;
    Adopt(d);
    return TRUE;
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    // Takes the colour at creation; later system colour changes do not reach this brush.
    return CreateSolidBrush(GetSysColor(nIndex));
}

int CBrush::GetLogBrush(LOGBRUSH* p) const
{
    auto d = Data();
    if (!d || d->kind != GdiKind::Brush || !p)
        return 0;
    p->lbStyle = d->brushStyle;
    p->lbColor = d->brushColor;
    p->lbHatch = static_cast<ULONG_PTR>(d->hatch);
    return static_cast<int>(sizeof(LOGBRUSH));
}

// --- Fonts

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont)
{
    if (!lpLogFont)
        return FALSE;
    auto d = std::make_shared<GdiData>();
    d->kind = GdiKind::Font;
    d->lf = *lpLogFont;
    // What GetLogFont gives back is the font as made, whatever the record held.
    pellix::ui::BoundLogFont(d->lf);
    // The Qt font is built from the bounded record, so drawing matches what GetLogFont reports.
    d->font = QtFontFromLogFont(d->lf);
    Adopt(d);
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
{
    // Zero-initialised, so the face name stays terminated after strncpy.
    LOGFONTA lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    // At most LF_FACESIZE - 1 characters are copied, so the last byte stays zero.
    if (lpszFacename)
        std::strncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Still in tenths of a point here; CreatePointFontIndirect converts it to pixels.
    lf.lfHeight = nPointSize;
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC)
{
    if (!lpLogFont)
        return FALSE;
    LOGFONTA lf = *lpLogFont;
    // With no DC, 96 dpi is assumed.
    const long long dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point -> character height in pixels (negative: em height), rounded as MulDiv
    // rounds; a size beyond what a font can have becomes the largest one.
    const long long tenths = std::llabs(static_cast<long long>(lf.lfHeight));
    // Example: 100 tenths at 96 dpi gives (9600 + 360) / 720 = 13 px. 720 is tenths of a point per
    // inch and 360 is half of it, for rounding. A negative dpi counts as 0, giving height 0, which
    // draws at 12 px.
    const long long px = (tenths * std::max(dpi, 0LL) + 360) / 720;
    // Negated so it is read as an em height.
    lf.lfHeight = -static_cast<LONG>(std::min<long long>(px, pellix::ui::kMaxFontPixels));
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTA* p) const
{
    auto d = Data();
    if (!d || d->kind != GdiKind::Font || !p)
        return 0;
    *p = d->lf;
    return static_cast<int>(sizeof(LOGFONTA));
}

// --- Bitmaps

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitcount, const void* lpBits)
{
    // Only these bit counts are accepted, but storage is always 32-bit; the planes argument is
    // ignored.
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 32767 || nHeight > 32767 || (nBitcount != 32 && nBitcount != 24 && nBitcount != 1))
        return FALSE;
    auto d = std::make_shared<GdiData>();
    d->kind = GdiKind::Bitmap;
    d->image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    // A failed allocation leaves a null image.
    if (d->image.isNull())
        return FALSE;
    d->image.fill(Qt::black);
    // Adopted before the bits are copied, because SetBitmapBits reaches the image through this
    // wrapper's data.
    Adopt(d);
    if (lpBits && nBitcount == 32)
        SetBitmapBits(static_cast<DWORD>(nWidth) * static_cast<DWORD>(nHeight) * 4, lpBits);
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    // The DC is ignored; the result is always a 32-bit bitmap.
    return CreateBitmap(nWidth, nHeight, 1, 32, nullptr);
}

BOOL CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull())
        return FALSE;
    auto d = std::make_shared<GdiData>();
    d->kind = GdiKind::Bitmap;
    // Converted so every bitmap holds a 32-bit image, as PrepareDib requires.
    d->image = image.convertToFormat(QImage::Format_RGB32);
    Adopt(d);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    auto img = pellix::FindTypedResource<QImage>(nullptr, pellix::ResourceKind::Bitmap, nIDResource);
    return img ? CreateFromImage(*img) : FALSE;
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(lpszResourceName);
    // Values up to 0xFFFF are integer ids cast to pointers; a real name returns FALSE.
    return v <= 0xFFFF ? LoadBitmap(static_cast<UINT>(v)) : FALSE;
}

QImage* CBitmap::Image() const
{
    auto d = Data();
    // Points into the shared data and stays valid while that data lives.
    return d && d->kind == GdiKind::Bitmap ? &d->image : nullptr;
}

int CBitmap::GetBitmap(BITMAP* p) const
{
    QImage* img = Image();
    if (!img || !p)
        return 0;
    p->bmType = 0;
    p->bmWidth = img->width();
    p->bmHeight = img->height();
    // RGB32 rows carry no padding at four bytes per pixel.
    p->bmWidthBytes = img->width() * 4;
    p->bmPlanes = 1;
    p->bmBitsPixel = 32;
    // The pixels are not exposed through the record.
    p->bmBits = nullptr;
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const
{
    QImage* img = Image();
    return img ? CSize(img->width(), img->height()) : CSize(0, 0);
}

DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
{
    QImage* img = Image();
    if (!img || !lpBits)
        return 0;
    const DWORD row = static_cast<DWORD>(img->width()) * 4;
    DWORD done = 0;
    // Copies the top row first and stops at dwCount bytes, so the last row may be partial.
    // Example: a 10x3 image with dwCount 100 copies 40 + 40 + 20 bytes and returns 100.
    for (int y = 0; y < img->height() && done < dwCount; ++y) {
        DWORD n = std::min(row, dwCount - done);
        std::memcpy(static_cast<char*>(lpBits) + done, img->constScanLine(y), n);
        done += n;
    }
    return done;
}

DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
    QImage* img = Image();
    if (!img || !lpBits)
        return 0;
    const DWORD row = static_cast<DWORD>(img->width()) * 4;
    DWORD done = 0;
    // Same row order as GetBitmapBits; rows past dwCount keep their pixels.
    for (int y = 0; y < img->height() && done < dwCount; ++y) {
        DWORD n = std::min(row, dwCount - done);
        std::memcpy(img->scanLine(y), static_cast<const char*>(lpBits) + done, n);
        done += n;
    }
    return done;
}

HGDIOBJ GetStockObject(int fnObject)
{
    auto d = StockData(fnObject);
    // The handle is the data's address, or null for an index with no stock object.
    return d ? d.get() : nullptr;
}

namespace {
// The bitmap behind a handle and the rows a DIB call may touch: DIB scan line i (counted from
// the bottom unless top-down) is image row RowOf(i).
struct DibAccess {
    QImage* image = nullptr;
    bool topDown = false;
    int height = 0; // the DIB's rows
    int first = 0, count = 0; // the scan lines within both the DIB and the image
    int RowOf(int line) const { return topDown ? line : height - 1 - line; }
};

bool PrepareDib(HBITMAP hbm, UINT start, UINT cLines, const BITMAPINFOHEADER& h, DibAccess& a)
{
    auto data = pellix::ui::FindGdiData(hbm);
    // The bitmap must hold a 32-bit image.
    if (!data || data->kind != pellix::ui::GdiKind::Bitmap || data->image.isNull() || data->image.depth() != 32)
        return false;
    // The header must describe uncompressed 32-bit rows of the image's width. INT32_MIN is turned
    // away because negating it overflows.
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth != data->image.width() || h.biHeight == 0 ||
        h.biHeight == INT32_MIN)
        return false;
    a.image = &data->image;
    a.topDown = h.biHeight < 0;
    // A DIB taller than the image is cut to the image's height.
    a.height = std::min(a.topDown ? -h.biHeight : h.biHeight, data->image.height());
    if (start >= static_cast<UINT>(a.height))
        return false;
    a.first = static_cast<int>(start);
    a.count = static_cast<int>(std::min<UINT>(cLines, static_cast<UINT>(a.height) - start));
    return a.count > 0;
}
} // namespace

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT)
{
    if (!lpbmi)
        return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // With no buffer, only the header is filled with the bitmap's format, and the image's row
    // count is returned.
    if (!lpvBits) {
        auto data = pellix::ui::FindGdiData(hbm);
        if (!data || data->kind != pellix::ui::GdiKind::Bitmap || data->image.isNull())
            return 0;
        h.biWidth = data->image.width();
        // A caller's nonzero height is kept, sign and row direction included, unless the bit count
        // or height is 0.
        if (h.biBitCount == 0 || h.biHeight == 0)
            h.biHeight = data->image.height(); // asked for the format: a bottom-up 32-bit DIB
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(data->image.width()) * 4u * static_cast<DWORD>(data->image.height());
        return data->image.height();
    }
    DibAccess a;
    if (!PrepareDib(hbm, start, cLines, h, a))
        return 0;
    const size_t rowBytes = static_cast<size_t>(a.image->width()) * 4;
    for (int i = 0; i < a.count; ++i) {
        // Output rows are packed at width * 4 bytes; 32-bit rows need no padding.
        auto* out = static_cast<uint32_t*>(lpvBits) + static_cast<size_t>(i) * rowBytes / 4;
        const auto* in = reinterpret_cast<const uint32_t*>(a.image->constScanLine(a.RowOf(a.first + i)));
        // The alpha byte is cleared in the copy.
        for (int x = 0; x < a.image->width(); ++x)
            out[x] = in[x] & 0x00FFFFFFu;
    }
    return a.count;
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT)
{
    DibAccess a;
    if (!lpBits || !lpbmi || !PrepareDib(hbm, start, cLines, lpbmi->bmiHeader, a))
        return 0;
    const size_t rowBytes = static_cast<size_t>(a.image->width()) * 4;
    for (int i = 0; i < a.count; ++i) {
        const auto* in = static_cast<const uint32_t*>(lpBits) + static_cast<size_t>(i) * rowBytes / 4;
        auto* out = reinterpret_cast<uint32_t*>(a.image->scanLine(a.RowOf(a.first + i)));
        // Alpha is forced to 0xFF so the RGB32 image stays opaque.
        for (int x = 0; x < a.image->width(); ++x)
            out[x] = in[x] | 0xFF000000u;
    }
    return a.count;
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    // Only bitmaps are loaded; negative sizes return null.
    if (type != IMAGE_BITMAP || !name || cx < 0 || cy < 0)
        return nullptr;
    QImage img;
    if (fuLoad & LR_LOADFROMFILE) {
        // When loading from a file, the name must be a real string, not an integer id.
        if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF)
            return nullptr;
        // Pictures come from outside: only the BMP reader looks at the bytes, within the bounds
        // of every picture decoded.
        QImageReader reader(QString::fromStdString(pellix::ToNativePath(name)), "bmp");
        // Neither the file's extension nor its content can pick another decoder.
        reader.setDecideFormatFromContent(false);
        img = pellix::ui::ReadBoundedPicture(reader);
        if (img.isNull())
            return nullptr;
    } else {
        const uintptr_t id = reinterpret_cast<uintptr_t>(name);
        // Resources are looked up by integer id only.
        if (id > 0xFFFF)
            return nullptr;
        auto res = pellix::FindTypedResource<QImage>(nullptr, pellix::ResourceKind::Bitmap, static_cast<UINT>(id));
        if (!res)
            return nullptr;
        img = *res;
    }
    // A zero size keeps the image's own size in that dimension. Example: cx 0, cy 50 on a 200x100
    // image gives 200x50, so the aspect ratio is not kept.
    if (cx > 0 || cy > 0)
        img = img.scaled(cx > 0 ? cx : img.width(), cy > 0 ? cy : img.height(), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    CBitmap bmp;
    if (!bmp.CreateFromImage(img))
        return nullptr;
    // Detach parks the data in the detached table, so the handle outlives bmp's destructor until
    // DeleteObject is called on the handle.
    return bmp.Detach();
}

HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle)
{
    CPen pen;
    // A null brush record makes CreatePen fail, so null is returned.
    if (!pen.CreatePen(static_cast<int>(iPenStyle), static_cast<int>(cWidth), plbrush, static_cast<int>(cStyle), pstyle))
        return nullptr;
    // Detached like LoadImageA's bitmap, so the pen survives this wrapper.
    return static_cast<HPEN>(pen.Detach());
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    // A handle with an owner is released by its wrapper, which is left empty.
    if (CGdiObject* o = CGdiObject::FromHandle(hObject))
        return o->DeleteObject();
    // A detached handle: forget it.
    auto d = FindGdiData(hObject);
    // Unknown, already freed and stock handles return FALSE; stock objects are never deleted.
    if (!d || d->stock)
        return FALSE;
    std::lock_guard lock(g_gdiMutex);
    // Dropping the detached entry releases that reference. The data goes once d leaves scope,
    // unless something else still holds it.
    g_handles.erase(hObject);
    g_detached.erase(hObject);
    return TRUE;
}
