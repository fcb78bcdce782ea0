// Loading, pixel access and processing of CEnBitmap (drawing is in EnBitmapDraw.cpp).
#include "core/classes/imaging/EnBitmap.h"

#include "core/classes/imaging/BitmapEx.h"
#include "core/classes/imaging/ImageProcessor_p.h"
#include "core/classes/imaging/Picture.h"
#include "platform/base/FileSystem.h"
#include "platform/base/ResourceBytes.h"
#include "platform/ui/DC.h"

#include <QFile>
#include <QString>

#include <cstring>
#include <new>
#include <vector>

using namespace pellix::imaging;

namespace {

// A pixel array larger than this is refused rather than allocated: the bitmaps it would become
// are limited alike (Qt's image allocation limit).
constexpr int64_t kMaxPixelBytes = int64_t{256} << 20;

std::unique_ptr<RGBX[]> NewPixels(int64_t count)
{
    // Non-positive counts, and counts whose RGBX bytes would pass kMaxPixelBytes, give null. The
    // nothrow new also gives null rather than throwing when memory runs out.
    if (count <= 0 || count > kMaxPixelBytes / static_cast<int64_t>(sizeof(RGBX)))
        return nullptr;
    return std::unique_ptr<RGBX[]>(new (std::nothrow) RGBX[static_cast<size_t>(count)]);
}

// A bitmap of that size holding the top-down pixels, as a handle; null on failure.
HBITMAP BitmapFromPixels(const RGBX* pixels, CSize size)
{
    CBitmap bitmap;
    // The bitmap is made compatible with a null DC. An empty size or a failed creation gives a
    // null handle.
    if (PixelCount(size) == 0 || !bitmap.CreateCompatibleBitmap(nullptr, size.cx, size.cy))
        return nullptr;
    BITMAPINFO bi{};
    // The header is prepared from the new bitmap itself, so SetDIBits reads the pixels as 32-bit
    // top-down rows. Anything short of all size.cy lines set counts as failure.
    if (!CEnBitmap::PrepareBitmapInfo32(bi, bitmap) ||
        SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(size.cy), pixels, &bi, DIB_RGB_COLORS) != size.cy)
        return nullptr;
    // Detach hands the handle to the caller, so the local CBitmap no longer holds it.
    return static_cast<HBITMAP>(bitmap.Detach());
}

// The bitmap's pixels top-down and its size; null without bitmap, without height or when too large.
std::unique_ptr<RGBX[]> PixelsOf(HBITMAP hBitmap, CSize& size)
{
    BITMAPINFO bi{};
    // PrepareBitmapInfo32 fills in the width and returns the height, with 0 meaning failure.
    const int height = CEnBitmap::PrepareBitmapInfo32(bi, hBitmap);
    if (height <= 0)
        return nullptr;
    size = CSize(bi.bmiHeader.biWidth, height);
    auto pixels = NewPixels(PixelCount(size));
    // A read of fewer rows than the height counts as failure.
    if (!pixels || GetDIBits(nullptr, hBitmap, 0, static_cast<UINT>(height), pixels.get(), &bi, DIB_RGB_COLORS) != height)
        return nullptr;
    return pixels;
}

// Puts the new handle in place of the bitmap's; a handle that cannot go there is deleted.
BOOL AttachNew(CBitmap& bitmap, HBITMAP hNew)
{
    if (!hNew)
        return FALSE;
    // When Attach refuses the handle it is deleted here, so the handle is either attached or gone
    // whichever way this returns.
    if (!bitmap.Attach(hNew)) {
        ::DeleteObject(hNew);
        return FALSE;
    }
    return TRUE;
}

} // namespace

CEnBitmap::CEnBitmap(COLORREF crBkgnd) : m_crBkgnd(crBkgnd) {}

CEnBitmap::~CEnBitmap() = default;

// --- Loading

int CEnBitmap::GetFileType(const char* szImagePath)
{
    // A null path is type 4, nothing.
    if (!szImagePath)
        return 4;
    // The name only: a folder called "x.bmp.files" says nothing about the file in it.
    CString name(szImagePath);
    // The last slash of either kind wins. With none, ReverseFind gives -1 and the name stays
    // whole.
    const int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (slash >= 0)
        name = name.Mid(slash + 1);
    name.MakeUpper();
    static const struct {
        const char* ext;
        int type;
    } kTypes[] = {{".BMP", 0}, {".ICO", 1}, {".JPG", 2}, {".JPEG", 2}, {".GIF", 3}};
    // Find must return above 0, so the extension may not start the name: ".bmp" alone is type 4.
    // The first entry that matches in table order wins, so "A.BMP.JPG" is type 0.
    for (const auto& t : kTypes)
        if (name.Find(t.ext) > 0)
            return t.type;
    return 4;
}

HBITMAP CEnBitmap::LoadImageFile(const char* szImagePath, COLORREF crBack)
{
    // Bitmaps are loaded by the system loader at the file's own size, without crBack. Unknown
    // types give null. Icons, JPEG and GIF are decoded from the file and composed over crBack.
    switch (GetFileType(szImagePath)) {
    case 0: return static_cast<HBITMAP>(::LoadImageA(nullptr, szImagePath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    case 4: return nullptr;
    default: break;
    }
    QFile file(QString::fromStdString(pellix::ToNativePath(szImagePath)));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return ExtractBitmap(DecodePicture(file), crBack);
}

HBITMAP CEnBitmap::LoadImageResource(UINT uIDRes, const char* szResourceType, HINSTANCE hInst, COLORREF crBack)
{
    // The first call, without a buffer, only asks for the size. The second copies into a buffer of
    // exactly that size, which GetResource would refuse if it were smaller.
    int size = 0;
    if (!GetResource(MAKEINTRESOURCE(uIDRes), szResourceType, hInst, nullptr, size) || size <= 0)
        return nullptr;
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    if (!GetResource(MAKEINTRESOURCE(uIDRes), szResourceType, hInst, buffer.data(), size))
        return nullptr;
    return ExtractBitmap(LoadFromBuffer(buffer.data(), size), crBack);
}

QImage CEnBitmap::LoadFromBuffer(const BYTE* pBuff, int nSize)
{
    // A null buffer or a non-positive size gives a null image without decoding.
    if (!pBuff || nSize <= 0)
        return {};
    return DecodePicture(pBuff, static_cast<size_t>(nSize));
}

HBITMAP CEnBitmap::ExtractBitmap(const QImage& picture, COLORREF crBack)
{
    // A null composed image, or a bitmap that cannot be made from it, gives a null handle.
    const QImage composed = ComposePicture(picture, crBack);
    CBitmap bitmap;
    if (composed.isNull() || !bitmap.CreateFromImage(composed))
        return nullptr;
    return static_cast<HBITMAP>(bitmap.Detach());
}

BOOL CEnBitmap::GetResource(LPCSTR lpName, LPCSTR lpType, HINSTANCE hInst, void* pBuff, int& nSize)
{
    HRSRC hResInfo = FindResource(hInst, lpName, lpType);
    if (!hResInfo)
        return FALSE;
    const DWORD size = SizeofResource(hInst, hResInfo);
    HGLOBAL hRes = LoadResource(hInst, hResInfo);
    const void* data = hRes ? LockResource(hRes) : nullptr;
    // Sizes above the int range are refused, because nSize is an int.
    if (!data || size > 0x7FFFFFFFu)
        return FALSE;
    if (!pBuff) {
        nSize = static_cast<int>(size);
        return TRUE;
    }
    // A buffer that is too small gives FALSE, nothing is copied, and nSize is left as it was.
    if (nSize < static_cast<int>(size))
        return FALSE;
    std::memcpy(pBuff, data, size);
    nSize = static_cast<int>(size);
    return TRUE;
}

BOOL CEnBitmap::LoadImageA(const char* szImagePath, COLORREF crBack)
{
    // The test of m_hObject comes first, so with a bitmap already loaded the file is never read.
    // The constructor's background stands in for 0xFFFFFFFF.
    return !m_hObject && AttachNew(*this, LoadImageFile(szImagePath, crBack == 0xFFFFFFFF ? m_crBkgnd : crBack));
}

BOOL CEnBitmap::LoadImageA(UINT uIDRes, const char* szResourceType, HINSTANCE hInst, COLORREF crBack)
{
    return !m_hObject &&
           AttachNew(*this, LoadImageResource(uIDRes, szResourceType, hInst, crBack == 0xFFFFFFFF ? m_crBkgnd : crBack));
}

// --- Pixels

int CEnBitmap::PrepareBitmapInfo32(BITMAPINFO& bi, HBITMAP hBitmap)
{
    // A header holding only biSize asks GetDIBits, with no bits, to fill in the bitmap's width and
    // height.
    std::memset(&bi, 0, sizeof(bi));
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (!hBitmap || !GetDIBits(nullptr, hBitmap, 0, 0, nullptr, &bi, DIB_RGB_COLORS))
        return 0;
    const LONG width = bi.bmiHeader.biWidth, height = bi.bmiHeader.biHeight;
    const int64_t bytes = PixelCount(CSize(width, height)) * 4;
    // The 32-bit pixel bytes must fit biSizeImage's 32 bits. Zero or too many give 0.
    if (bytes == 0 || bytes > 0xFFFFFFFF)
        return 0;
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, with the first row at the top.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bi.bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
    return static_cast<int>(height);
}

std::unique_ptr<RGBX[]> CEnBitmap::GetDIBits32()
{
    CSize size;
    // The size that PixelsOf reports is not passed on.
    return PixelsOf(*this, size);
}

CSize CEnBitmap::GetBitmapSize() const
{
    BITMAP bm{};
    if (!m_hObject || !GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

BOOL CEnBitmap::CopyImage(HBITMAP hBitmap)
{
    CSize size;
    const auto pixels = PixelsOf(hBitmap, size);
    // The copy goes through the pixels into a new bitmap. Nothing is attached unless both the read
    // and the new bitmap succeed.
    return pixels && AttachNew(*this, BitmapFromPixels(pixels.get(), size));
}

BOOL CEnBitmap::CopyImage(CBitmap* pBitmap)
{
    return pBitmap ? CopyImage(static_cast<HBITMAP>(pBitmap->GetSafeHandle())) : FALSE;
}

BOOL CEnBitmap::Fill(RGBX* pPixels, CSize size, COLORREF color)
{
    if (!pPixels)
        return FALSE;
    const int64_t count = PixelCount(size);
    // An empty size writes nothing and still succeeds.
    if (count == 0)
        return TRUE;
    // White sets every byte, the fourth too; black clears every byte.
    if (color == 0xFFFFFFFF || color == RGB(255, 255, 255))
        std::fill(pPixels, pPixels + count, RGBX(0xFF, 0xFF, 0xFF, 0xFF));
    else if (color == 0)
        std::fill(pPixels, pPixels + count, RGBX(0, 0, 0, 0));
    else
        std::fill(pPixels, pPixels + count, RGBX(color));
    return TRUE;
}

COLORREF CEnBitmap::GetColorScaled(COLORREF crColor, int nPercent, COLORREF crBackground)
{
    // Example: a channel of 200 at 50 percent over a background of 100 gives 100 + 100 * 0.5 =
    // 150.
    const double k = nPercent / 100.0;
    auto scale = [k](int c, int b) { return ScaledChannel(c, b, k); };
    return RGB(scale(GetRValue(crColor), GetRValue(crBackground)), scale(GetGValue(crColor), GetGValue(crBackground)),
               scale(GetBValue(crColor), GetBValue(crBackground)));
}

// --- Processing

BOOL CEnBitmap::ProcessImage(C32BitImageProcessor* pProcessor)
{
    C32BIPArray processors;
    // The processor is only borrowed: the array holds the pointer for this call and deletes
    // nothing.
    processors.Add(pProcessor);
    return ProcessImage(processors);
}

BOOL CEnBitmap::ProcessImage(C32BIPArray& aProcessors)
{
    if (!m_hObject)
        return FALSE;
    const INT_PTR count = aProcessors.GetSize();
    // An empty chain succeeds and leaves the bitmap untouched.
    if (count == 0)
        return TRUE;

    CSize sizeSrc;
    auto src = PixelsOf(*this, sizeSrc);
    if (!src)
        return FALSE;

    // The sizes along the chain; the largest width and height size the destination.
    std::vector<CSize> sizes;
    int64_t maxW = sizeSrc.cx, maxH = sizeSrc.cy;
    CSize size = sizeSrc;
    // The first pass only asks each processor for its output size, each from the previous one's. A
    // null processor stops the chain before any pixel work. Example: 100x50, rotated to 50x100,
    // gives a destination of 100x100.
    for (INT_PTR i = 0; i < count; ++i) {
        if (!aProcessors[i])
            return FALSE;
        size = aProcessors[i]->ComputeTargetSize(size);
        sizes.push_back(size);
        maxW = std::max<int64_t>(maxW, size.cx);
        maxH = std::max<int64_t>(maxH, size.cy);
    }
    // Each side is checked on its own here; NewPixels then refuses a product that is too large.
    if (maxW <= 0 || maxH <= 0 || maxW > kMaxPixelBytes || maxH > kMaxPixelBytes)
        return FALSE;
    const int64_t capacity = maxW * maxH;
    const CSize sizeAll(static_cast<LONG>(maxW), static_cast<LONG>(maxH));
    auto dest = NewPixels(capacity);
    if (!dest)
        return FALSE;
    // The destination is allocated once, at the largest size, and filled with the background so
    // that what a processor does not write shows the background. A background of 0xFFFFFFFF fills
    // every byte with 0xFF.
    Fill(dest.get(), sizeAll, m_crBkgnd);
    int64_t srcCapacity = PixelCount(sizeSrc);

    for (INT_PTR i = 0; i < count; ++i) {
        // From the second step on, the previous output becomes the source. These are the first n
        // pixels of dest, packed at that step's width. The source array only grows when it is too
        // small.
        if (i > 0) {
            sizeSrc = sizes[static_cast<size_t>(i - 1)];
            const int64_t n = PixelCount(sizeSrc);
            if (n > srcCapacity) {
                src = NewPixels(n);
                if (!src)
                    return FALSE;
                srcCapacity = n;
            }
            if (n > 0)
                std::memcpy(src.get(), dest.get(), static_cast<size_t>(n) * sizeof(RGBX));
            // The previous processor wrote no further than this; beyond it the first fill holds.
            Fill(dest.get(), sizeSrc, m_crBkgnd);
        }
        // A failing processor returns FALSE before AttachNew, so the bitmap keeps its old pixels.
        if (!aProcessors[i]->TransformPixels(src.get(), sizeSrc, dest.get(), sizes[static_cast<size_t>(i)]))
            return FALSE;
    }

    // The last processor's size gives the rows their width, so they are read from dest packed at
    // that width.
    return AttachNew(*this, BitmapFromPixels(dest.get(), sizes.back()));
}

BOOL CEnBitmap::BlurImage(int nAmount)
{
    // The processor lives on the stack only for this call. The other wrappers below work the same
    // way.
    CImageBlurrer p(nAmount);
    return ProcessImage(&p);
}

BOOL CEnBitmap::SharpenImage(int nAmount)
{
    CImageSharpener p(nAmount);
    return ProcessImage(&p);
}

BOOL CEnBitmap::GrayImage(int nLighten)
{
    CImageGrayer p(nLighten);
    return ProcessImage(&p);
}

BOOL CEnBitmap::NegateImage()
{
    CImageNegator p;
    return ProcessImage(&p);
}

BOOL CEnBitmap::FlipImage(BOOL bHorz, BOOL bVert)
{
    CImageFlipper p(bHorz, bVert);
    return ProcessImage(&p);
}

BOOL CEnBitmap::ReplaceColor(COLORREF crFrom, COLORREF crTo)
{
    CColorReplacer p(crFrom, crTo);
    return ProcessImage(&p);
}

BOOL CEnBitmap::ResizeImage(double dFactor)
{
    CImageResizer p(dFactor);
    return ProcessImage(&p);
}

BOOL CEnBitmap::ResizeImage(CSize size)
{
    const CSize own = GetBitmapSize();
    if (size.cx <= 0 || size.cy <= 0 || own.cx <= 0 || own.cy <= 0)
        return FALSE;
    // The smaller ratio makes both sides fit: 200x100 into 100x100 gives min(0.5, 1.0) = 0.5,
    // hence 100x50.
    return ResizeImage(std::min(static_cast<double>(size.cx) / own.cx, static_cast<double>(size.cy) / own.cy));
}

BOOL CEnBitmap::RotateImage(int nDegrees, BOOL bEnableWeighting)
{
    CImageRotator p(nDegrees, bEnableWeighting);
    return ProcessImage(&p);
}

BOOL CEnBitmap::ShearImage(int nHorz, int nVert, BOOL bEnableWeighting)
{
    CImageShearer p(nHorz, nVert, bEnableWeighting);
    return ProcessImage(&p);
}

BOOL CEnBitmap::SetKontrast(int nKontrast)
{
    // The fade goes toward m_crBkgnd. With 0xFFFFFFFF every channel reads 255, so the picture
    // fades toward white.
    CImageKontrast p(nKontrast, m_crBkgnd);
    return ProcessImage(&p);
}
