#include "platform/ui/ImageList.h"

#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi_p.h"

#include <QIcon>
#include <QPainter>

#include <mutex>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CImageList, CObject)

struct CImageList::Data {
    int cx = 0, cy = 0;
    std::vector<QImage> images;
};

namespace {
std::mutex g_mutex;
std::unordered_map<HIMAGELIST, CImageList*> g_lists;

QImage Masked(const QImage& src, COLORREF mask)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    if (mask == CLR_NONE)
        return img;
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu))
                line[x] = 0;
    }
    return img;
}
} // namespace

CImageList::CImageList() = default;

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList* CImageList::FromHandle(HIMAGELIST h)
{
    std::lock_guard lock(g_mutex);
    auto it = g_lists.find(h);
    return it == g_lists.end() ? nullptr : it->second;
}

BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    if (d || cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return FALSE;
    d = std::make_unique<Data>();
    d->cx = cx;
    d->cy = cy;
    m_hImageList = reinterpret_cast<HIMAGELIST>(d.get());
    std::lock_guard lock(g_mutex);
    g_lists[m_hImageList] = this;
    return TRUE;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    CBitmap bmp;
    if (!bmp.LoadBitmap(nBitmapID) || !bmp.Image())
        return FALSE;
    if (!Create(cx, bmp.Image()->height(), ILC_COLOR32 | ILC_MASK, 0, nGrow))
        return FALSE;
    Add(&bmp, crMask);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!d)
        return FALSE;
    {
        std::lock_guard lock(g_mutex);
        g_lists.erase(m_hImageList);
    }
    d.reset();
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::GetImageCount() const
{
    return d ? static_cast<int>(d->images.size()) : 0;
}

CSize CImageList::GetIconSize() const
{
    return d ? CSize(d->cx, d->cy) : CSize(0, 0);
}

int CImageList::Add(CBitmap* pbm, COLORREF crMask)
{
    if (!d || !pbm || !pbm->Image())
        return -1;
    QImage src = Masked(*pbm->Image(), crMask);
    int first = static_cast<int>(d->images.size());
    for (int x = 0; x + d->cx <= src.width(); x += d->cx)
        d->images.push_back(src.copy(x, 0, d->cx, d->cy));
    return static_cast<int>(d->images.size()) > first ? first : -1;
}

int CImageList::Add(CBitmap* pbm, CBitmap* pbmMask)
{
    if (!pbmMask || !pbmMask->Image())
        return Add(pbm, CLR_NONE);
    if (!d || !pbm || !pbm->Image())
        return -1;
    // White in the mask is transparent.
    QImage src = pbm->Image()->convertToFormat(QImage::Format_ARGB32);
    const QImage& mask = *pbmMask->Image();
    for (int y = 0; y < std::min(src.height(), mask.height()); ++y)
        for (int x = 0; x < std::min(src.width(), mask.width()); ++x)
            if (qGray(mask.pixel(x, y)) > 127)
                src.setPixel(x, y, 0);
    int first = static_cast<int>(d->images.size());
    for (int x = 0; x + d->cx <= src.width(); x += d->cx)
        d->images.push_back(src.copy(x, 0, d->cx, d->cy));
    return static_cast<int>(d->images.size()) > first ? first : -1;
}

int CImageList::Add(HICON hIcon)
{
    return Replace(-1, hIcon);
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    if (!d || !hIcon)
        return -1;
    QImage img = pellix::ui::QtIconOf(hIcon).pixmap(d->cx, d->cy).toImage().convertToFormat(QImage::Format_ARGB32);
    if (img.size() != QSize(d->cx, d->cy))
        img = img.scaled(d->cx, d->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (nImage == -1) {
        d->images.push_back(img);
        return static_cast<int>(d->images.size()) - 1;
    }
    if (nImage < 0 || nImage >= GetImageCount())
        return -1;
    d->images[static_cast<size_t>(nImage)] = img;
    return nImage;
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap*)
{
    if (!d || !pbmImage || !pbmImage->Image() || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    d->images[static_cast<size_t>(nImage)] = pbmImage->Image()->copy(0, 0, d->cx, d->cy).convertToFormat(QImage::Format_ARGB32);
    return TRUE;
}

BOOL CImageList::Remove(int nImage)
{
    if (!d)
        return FALSE;
    if (nImage == -1) {
        d->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    d->images.erase(d->images.begin() + nImage);
    return TRUE;
}

QImage CImageList::Image(int nImage) const
{
    if (!d || nImage < 0 || nImage >= GetImageCount())
        return {};
    return d->images[static_cast<size_t>(nImage)];
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT)
{
    QImage img = Image(nImage);
    if (!pDC || img.isNull())
        return FALSE;
    pDC->DrawImage(RECT{pt.x, pt.y, pt.x + img.width(), pt.y + img.height()}, img);
    return TRUE;
}

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* p) const
{
    if (!p || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    *p = IMAGEINFO{nullptr, nullptr, 0, 0, RECT{0, 0, d->cx, d->cy}};
    return TRUE;
}
