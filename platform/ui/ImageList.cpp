/*
 * An image list is a vector of 32-bit ARGB images, each exactly the list's cell size. A
 * mutex-guarded map from handle to object serves FromHandle. Bitmaps are cut into whole cells from
 * left to right, with a mask colour or a mask bitmap turned into transparent pixels. Icons and
 * QImages are stretched to the cell. All drag calls share one static DragImage: BeginDrag copies
 * the image, DragEnter makes a label window, and later calls move or hide it until EndDrag deletes
 * it.
 */
#include "platform/ui/ImageList.h"

#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/Wnd.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QPainter>

#include <algorithm>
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

// Pixels whose RGB equals the mask colour become fully transparent; alpha is left out of the
// comparison. CLR_NONE only converts the format.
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
    // A second Create on a live list fails, and each side must be 1 to 4096. The handle is the
    // Data block's address, so it is unique while the list lives.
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
    // The cell height is the bitmap's height. Add's result is not checked, so a bitmap narrower
    // than cx still returns TRUE with no images.
    if (!Create(cx, bmp.Image()->height(), ILC_COLOR32 | ILC_MASK, 0, nGrow))
        return FALSE;
    Add(&bmp, crMask);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    // FALSE when nothing was created; otherwise the handle leaves the map under the lock before
    // the images are freed.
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
    // Only whole cells are taken. For a 40-pixel-wide bitmap with cx 16, cells start at x 0 and 16
    // and the last 8 columns are dropped. The result is the first new index, or -1 if no cell fit.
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
    // Only the overlap of the image and the mask is masked. A mask pixel brighter than gray 127
    // makes the image pixel transparent black.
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
    // The pixmap may come back at another size, so it is stretched to exactly cx by cy, ignoring
    // aspect ratio.
    QImage img = pellix::ui::QtIconOf(hIcon).pixmap(d->cx, d->cy).toImage().convertToFormat(QImage::Format_ARGB32);
    if (img.size() != QSize(d->cx, d->cy))
        img = img.scaled(d->cx, d->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // An index of -1 appends, which is how Add(HICON) works, and returns the new index. Any other
    // out-of-range index fails and changes nothing.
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
    // Only the bitmap's top-left cell is used, and the mask bitmap is ignored. QImage::copy fills
    // any part beyond the bitmap with zero pixels.
    d->images[static_cast<size_t>(nImage)] = pbmImage->Image()->copy(0, 0, d->cx, d->cy).convertToFormat(QImage::Format_ARGB32);
    return TRUE;
}

BOOL CImageList::Remove(int nImage)
{
    if (!d)
        return FALSE;
    // -1 empties the list; removing one image shifts every later index down by one.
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
    // Drawn at the image's own size with its top-left corner at pt; the style flags are ignored.
    pDC->DrawImage(RECT{pt.x, pt.y, pt.x + img.width(), pt.y + img.height()}, img);
    return TRUE;
}

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* p) const
{
    // GetImageCount is 0 for an uncreated list, so this check also keeps d valid below. Both
    // bitmap handles come back null, and every image's rect is the cell at the origin.
    if (!p || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    *p = IMAGEINFO{nullptr, nullptr, 0, 0, RECT{0, 0, d->cx, d->cy}};
    return TRUE;
}

int CImageList::Add(const QImage& image)
{
    if (!d || image.isNull())
        return -1;
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (img.size() != QSize(d->cx, d->cy))
        img = img.scaled(d->cx, d->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    d->images.push_back(img);
    return static_cast<int>(d->images.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// The drag image

namespace {

// The state shared by every drag call. begun lasts from BeginDrag to EndDrag, and entered from
// DragEnter to DragLeave. The label is visible only while entered and show are both true.
struct DragImage {
    bool begun = false;
    bool entered = false;
    bool show = true;
    QImage image;
    QPoint hotSpot;
    QPoint pos; // relative to the lock window's top-left corner
    QPointer<QWidget> lock; // null: the screen
    QPointer<QLabel> label; // the shown picture, made on entering
    std::unique_ptr<CImageList> list;

    // The lock window's top-left corner in screen coordinates. It comes from the window's CWnd
    // rect, or from mapping the widget when there is no CWnd. Without a lock window, positions are
    // already on the screen.
    QPoint Origin() const
    {
        if (!lock)
            return {};
        CWnd* w = CWnd::FromWidget(lock);
        if (!w)
            return lock->mapToGlobal(QPoint(0, 0));
        CRect r;
        w->GetWindowRect(&r);
        return QPoint(r.left, r.top);
    }
    void Place()
    {
        if (!label)
            return;
        // The label is placed so the hot spot sits under pos. With the lock window at (100,50),
        // pos (20,30) and hot spot (8,8), the label goes to (112,72).
        label->move(Origin() + pos - hotSpot);
        label->setVisible(entered && show);
        if (label->isVisible())
            label->raise();
    }
};

DragImage& Drag()
{
    static DragImage drag;
    return drag;
}

} // namespace

BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    const QImage img = Image(nImage);
    if (img.isNull())
        return FALSE;
    // Starting a drag discards any earlier one, together with its label.
    EndDrag();
    DragImage& g = Drag();
    g.begun = true;
    g.image = img;
    g.hotSpot = QPoint(ptHotSpot.x, ptHotSpot.y);
    // GetDragImage returns this list, which holds a single copy of the dragged image at its own
    // size. If Create fails, the list stays empty.
    g.list = std::make_unique<CImageList>();
    if (g.list->Create(img.width(), img.height(), ILC_COLOR32 | ILC_MASK, 1, 0))
        g.list->Add(img);
    return TRUE;
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    DragImage& g = Drag();
    if (!g.begun)
        return FALSE;
    // The lock is a QPointer, so it becomes null if its widget is destroyed, and Origin then uses
    // screen coordinates.
    g.lock = pWndLock ? pWndLock->GetWidget() : nullptr;
    g.pos = QPoint(point.x, point.y);
    g.entered = true;
    // The label is built on the first DragEnter of a drag only; later DragEnter calls just move
    // it.
    if (!g.label) {
        // Above everything, never taking the mouse or the focus from the windows below it.
        auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                              Qt::WindowDoesNotAcceptFocus);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        // Faded onto the window colour: a translucent window shows black where no compositor runs.
        QImage faded(g.image.size(), QImage::Format_ARGB32);
        faded.fill(label->palette().color(QPalette::Base));
        {
            QPainter p(&faded);
            p.setOpacity(0.6);
            p.drawImage(0, 0, g.image);
        }
        label->setPixmap(QPixmap::fromImage(faded));
        label->resize(faded.size());
        g.label = label;
    }
    g.Place();
    return TRUE;
}

BOOL CImageList::DragMove(CPoint pt)
{
    DragImage& g = Drag();
    if (!g.begun)
        return FALSE;
    g.pos = QPoint(pt.x, pt.y);
    g.Place();
    return TRUE;
}

BOOL CImageList::DragLeave(CWnd*)
{
    DragImage& g = Drag();
    if (!g.begun)
        return FALSE;
    g.entered = false;
    g.Place();
    return TRUE;
}

void CImageList::EndDrag()
{
    DragImage& g = Drag();
    // The label is deleted before every field, the list included, is reset to the not-begun state.
    // With no label, this deletes null, which does nothing.
    delete g.label.data();
    g = DragImage{};
}

BOOL CImageList::DragShowNolock(BOOL bShow)
{
    DragImage& g = Drag();
    if (!g.begun)
        return FALSE;
    g.show = bShow != FALSE;
    g.Place();
    return TRUE;
}

CImageList* CImageList::GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot)
{
    DragImage& g = Drag();
    if (!g.begun)
        return nullptr;
    if (lpPoint)
        *lpPoint = POINT{g.pos.x(), g.pos.y()};
    if (lpPointHotSpot)
        *lpPointHotSpot = POINT{g.hotSpot.x(), g.hotSpot.y()};
    return g.list.get();
}

namespace pellix::ui {

bool DragImageShown(QRect* screenRect)
{
    const DragImage& g = Drag();
    // The label's geometry is reported only while it is visible; otherwise an empty rect.
    const bool shown = g.label && g.label->isVisible();
    if (screenRect)
        *screenRect = shown ? g.label->geometry() : QRect();
    return shown;
}

QImage NoDropCursorImage()
{
    // A 32x32 antialiased cursor. It shows a black arrow outlined in white, with a red ring and
    // bar on a white disc at the lower right. The hotX and hotY text keys record the hot spot at
    // the arrow tip (0,0).
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The arrow.
    const QPointF arrow[] = {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}};
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow, 7);
    // The no-entry sign below it.
    const QRectF ring(14.5, 14.5, 15, 15);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(ring.adjusted(-1, -1, 1, 1));
    p.setPen(QPen(QColor(200, 0, 0), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring.adjusted(1.5, 1.5, -1.5, -1.5));
    p.drawLine(QPointF(ring.left() + 4, ring.top() + 4), QPointF(ring.right() - 4, ring.bottom() - 4));
    p.end();
    img.setText(QStringLiteral("hotX"), QStringLiteral("0"));
    img.setText(QStringLiteral("hotY"), QStringLiteral("0"));
    return img;
}

} // namespace pellix::ui
