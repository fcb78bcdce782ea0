// Transparent, blended and sub-pixel drawing of CEnBitmap. Each reads the device's pixels and
// sets them one by one; on a DC that paints onto an image the pixels are read and written in the
// image directly, through the DC's origin and within its clip region, exactly where SetPixel
// would put them. Other DCs go through GetPixel and SetPixel.
#include "core/classes/imaging/EnBitmap.h"

#include "core/classes/imaging/BitmapEx.h"
#include "core/classes/imaging/ImageProcessor_p.h"
#include "platform/ui/DC.h"

#include <QImage>
#include <QRegion>

#include <vector>

using namespace pellix::imaging;

namespace {

// The device behind a DC, as SetPixel and GetPixel see it.
class DevicePixels {
public:
    explicit DevicePixels(CDC* dc) : m_dc(dc)
    {
        QImage* image = dc->TargetImage();
        if (!image || !dc->Painter() || !image->isDetached())
            return;
        const QImage::Format f = image->format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
            return;
        m_image = image;
        const CPoint vp = dc->GetViewportOrg(), win = dc->GetWindowOrg();
        m_offset = CPoint(vp.x - win.x, vp.y - win.y);
        const QRegion clip = dc->DeviceClipRegion();
        m_rects.assign(clip.begin(), clip.end());
    }

    bool Direct() const { return m_image != nullptr; }

    // The clip rectangles in logical coordinates (direct access only); they do not overlap.
    std::vector<CRect> LogicalRects() const
    {
        std::vector<CRect> out;
        for (const QRect& r : m_rects)
            out.emplace_back(r.left() - m_offset.x, r.top() - m_offset.y, r.left() + r.width() - m_offset.x,
                             r.top() + r.height() - m_offset.y);
        return out;
    }

    // The 0xAARRGGBB word at a logical point the caller knows to be visible.
    uint32_t& Word(int x, int y)
    {
        return reinterpret_cast<uint32_t*>(m_image->scanLine(y + m_offset.y))[x + m_offset.x];
    }

    bool Visible(int x, int y) const
    {
        const int dx = x + m_offset.x, dy = y + m_offset.y;
        for (const QRect& r : m_rects)
            if (r.contains(dx, dy))
                return true;
        return false;
    }

    COLORREF Get(int x, int y)
    {
        if (!Direct())
            return m_dc->GetPixel(x, y);
        if (!Visible(x, y))
            return CLR_INVALID;
        return FromWord(Word(x, y));
    }

    void Set(int x, int y, COLORREF c)
    {
        if (!Direct()) {
            m_dc->SetPixel(x, y, c);
            return;
        }
        if (Visible(x, y))
            Word(x, y) = ToWord(c);
    }

    static COLORREF FromWord(uint32_t w) { return RGB((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF); }
    static uint32_t ToWord(COLORREF c)
    {
        return 0xFF000000u | (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
    }

private:
    CDC* m_dc;
    QImage* m_image = nullptr;
    CPoint m_offset{0, 0};
    std::vector<QRect> m_rects;
};

// The bitmap's own pixels as 0x00RRGGBB words, read in place (a shared copy of its image).
class BitmapPixels {
public:
    explicit BitmapPixels(const CBitmap& bitmap)
    {
        if (const QImage* image = bitmap.Image()) {
            const QImage::Format f = image->format();
            m_image = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied
                          ? *image
                          : image->convertToFormat(QImage::Format_RGB32);
        }
    }
    bool Empty() const { return m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(m_image.constScanLine(y)); }
    uint32_t At(int x, int y) const { return Row(y)[x] & 0x00FFFFFFu; }

private:
    QImage m_image;
};

COLORREF ColorOfWord(uint32_t w)
{
    return DevicePixels::FromWord(w);
}

} // namespace

void CEnBitmap::DrawBitmap(CDC* pDC, CPoint pt)
{
    DrawPixels(pDC, pt, 100);
}

void CEnBitmap::DrawBitmap(CDC* pDC, CPoint pt, int nPercent)
{
    DrawPixels(pDC, pt, nPercent);
}

void CEnBitmap::DrawBitmap(CDC* pDC, CPoint pt, CSize size)
{
    if (m_hObject)
        CBitmapEx::DrawStretched(pDC, *this, pt, size);
}

void CEnBitmap::DrawPixels(CDC* pDC, CPoint pt, int nPercent)
{
    if (!pDC)
        return;
    const BitmapPixels pixels(*this);
    if (pixels.Empty())
        return;
    const int w = pixels.Width(), h = pixels.Height();
    const COLORREF transparent = m_crBkgnd == 0xFFFFFFFF ? ColorOfWord(pixels.At(0, 0)) : m_crBkgnd;
    // As a word; a colour with a high byte never matches a pixel.
    const uint32_t key = transparent > 0x00FFFFFFu ? 0xFFFFFFFFu : DevicePixels::ToWord(transparent) & 0x00FFFFFFu;
    const bool blend = nPercent != 100;
    DevicePixels device(pDC);
    if (!device.Direct()) {
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const uint32_t word = pixels.At(col, row);
                if (word == key)
                    continue;
                const COLORREF c = ColorOfWord(word);
                const int x = pt.x + col, y = pt.y + row;
                device.Set(x, y, blend ? GetColorScaled(c, nPercent, device.Get(x, y)) : c);
            }
        return;
    }
    // Straight into the image: only the part of the picture inside each clip rectangle.
    const CRect picture(pt.x, pt.y, pt.x + w, pt.y + h);
    for (const CRect& clip : device.LogicalRects()) {
        CRect r;
        if (!r.IntersectRect(&clip, &picture))
            continue;
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* out = &device.Word(r.left, y);
            const uint32_t* in = pixels.Row(y - pt.y) + (r.left - pt.x);
            const int n = r.Width();
            if (!blend) {
                for (int x = 0; x < n; ++x) {
                    const uint32_t word = in[x] & 0x00FFFFFFu;
                    if (word != key)
                        out[x] = word | 0xFF000000u;
                }
                continue;
            }
            for (int x = 0; x < n; ++x) {
                const uint32_t word = in[x] & 0x00FFFFFFu;
                if (word != key)
                    out[x] = DevicePixels::ToWord(GetColorScaled(ColorOfWord(word), nPercent, DevicePixels::FromWord(out[x])));
            }
        }
    }
}

void CEnBitmap::DrawBitmap(CDC* pDC, CVector2D pos, int nPercent)
{
    if (!pDC)
        return;
    const BitmapPixels pixels(*this);
    if (pixels.Empty())
        return;
    const int w = pixels.Width(), h = pixels.Height();
    const double fx = pos.x - std::trunc(pos.x), fy = pos.y - std::trunc(pos.y);
    const COLORREF bg = m_crBkgnd == 0xFFFFFFFF ? RGB(255, 255, 255) : m_crBkgnd;
    DevicePixels device(pDC);
    // The weights of the source pixels (j-1, i-1), (j-1, i), (j, i-1), (j, i) of grid pixel (j, i).
    const double weights[4] = {fx * fy, fx * (1 - fy), (1 - fx) * fy, (1 - fx) * (1 - fy)};
    const int dx[4] = {-1, -1, 0, 0}, dy[4] = {-1, 0, -1, 0};
    for (int i = 0; i <= h; ++i) {
        for (int j = 0; j <= w; ++j) {
            if ((i == 0 || i == h) && (j == 0 || j == w))
                continue;
            // Along the edges only the source pixels that exist take part, and the mean is
            // taken over the weights used.
            double b = 0, g = 0, r = 0, used = 0;
            for (int k = 0; k < 4; ++k) {
                const int sx = j + dx[k], sy = i + dy[k];
                if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                    continue;
                const uint32_t p = pixels.At(sx, sy);
                b += weights[k] * (p & 0xFF);
                g += weights[k] * ((p >> 8) & 0xFF);
                r += weights[k] * ((p >> 16) & 0xFF);
                used += weights[k];
            }
            if (std::fabs(used) < 1e-12)
                continue;
            auto channel = [used](double v) { return static_cast<BYTE>(std::clamp(TruncToInt(v / used + 0.5), 0, 255)); };
            const BYTE cr = channel(r), cg = channel(g), cb = channel(b);
            const int distance = std::abs(cr - GetRValue(bg)) + std::abs(cg - GetGValue(bg)) + std::abs(cb - GetBValue(bg));
            if (distance <= 10)
                continue;
            const int x = TruncToInt(j + pos.x), y = TruncToInt(i + pos.y);
            device.Set(x, y, GetColorScaled(RGB(cr, cg, cb), nPercent, device.Get(x, y)));
        }
    }
}
