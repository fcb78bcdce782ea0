// Pictures from files and resources, processing chains and the three pixel-wise drawings.
#include "core/classes/imaging/BitmapEx.h"
#include "core/classes/imaging/EnBitmap.h"
#include "core/tests/PictureFiles.h"
#include "core/tests/QtAppFixture.h"
#include "core/tests/TestDir.h"
#include "platform/base/ResourceBytes.h"
#include "platform/ui/DC.h"

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using picture_files::Encode;

// Masks off the alpha byte of the bitmap's image pixel. The expected values are masked the same
// way because qRgb always sets alpha to 0xFF.
QRgb At(CBitmap& bmp, int x, int y)
{
    return bmp.Image()->pixel(x, y) & 0x00FFFFFFu;
}

// A picture of distinct colours: red, green / blue, white.
QImage Quad()
{
    // Each corner has its own colour, so a mirrored, transposed or channel-swapped load fails a
    // single-pixel check.
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(0, 1, qRgb(0, 0, 255));
    img.setPixel(1, 1, qRgb(255, 255, 255));
    return img;
}

// A flat colour survives lossy JPEG encoding closely, so the JPEG cases can use near-equality on
// one pixel.
QImage Solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Each test writes its picture files into its own directory, which is emptied before the test and
// removed after it.
class EnBitmapTest : public QtAppTest {
protected:
    void SetUp() override
    {
        QtAppTest::SetUp();
        dir = UniqueTestDir("enbitmap");
        // Removing before creating means a directory left by an interrupted run starts empty.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        QtAppTest::TearDown();
    }
    // Returns the full path as a string, ready for LoadImageA's char pointer. The name may include
    // a subfolder, as in "x.bmp.files/photo.jpg".
    std::string Write(const std::string& name, const QByteArray& bytes)
    {
        picture_files::WriteFile(dir / name, bytes);
        return (dir / name).string();
    }
    fs::path dir;
};

// Only the last extension of the last path component decides, case-insensitively: 0 for .bmp, 1
// for .ico, 2 for .jpg or .jpeg, 3 for .gif, and 4 for anything else. Type 4 also covers an empty
// or null path and a name that is nothing but ".BMP". Both '/' and '\\' separate folders.
TEST(EnBitmapFileType, ByTheFileNameOnly)
{
    struct Case {
        const char* path;
        int type;
    } cases[] = {
        {"a.bmp", 0},
        {"A.ICO", 1},
        {"x.jpg", 2},
        {"x.Jpeg", 2},
        {"x.gif", 3},
        {"x.gif.bmp", 0},
        {".BMP", 4},
        {"x.png", 4},
        {"", 4},
        {nullptr, 4},
        // The folders on the way do not count.
        {"/media/stick/x.bmp.files/pic.jpg", 2},
        {"/media/stick/x.bmp.files/pic.png", 4},
        {"C:\\Bilder.gif\\Haus.JPEG", 2},
        {"/tmp/pics.jpg/.BMP", 4},
    };
    // Streaming a null char pointer is undefined, so the message substitutes "(null)".
    for (const auto& c : cases)
        EXPECT_EQ(CEnBitmap::GetFileType(c.path), c.type) << (c.path ? c.path : "(null)");
}

TEST_F(EnBitmapTest, LoadsEachFileTypeByContent)
{
    const std::string bmp = Write("quad.bmp", Encode(Quad(), "bmp"));
    CEnBitmap b;
    ASSERT_TRUE(b.LoadImageA(bmp.c_str()));
    EXPECT_EQ(b.GetBitmapSize(), CSize(2, 2));
    // Pixels (1, 0) and (0, 1) are checked because a flipped or transposed read would swap green
    // and blue.
    EXPECT_EQ(At(b, 1, 0), qRgb(0, 255, 0) & 0xFFFFFFu);
    EXPECT_EQ(At(b, 0, 1), qRgb(0, 0, 255) & 0xFFFFFFu);

    // A folder named like a bitmap holds a JPEG: the file's own name decides.
    const std::string jpg = Write("x.bmp.files/photo.jpg", Encode(Solid(8, 6, qRgb(200, 40, 40)), "jpeg"));
    CEnBitmap j;
    ASSERT_TRUE(j.LoadImageA(jpg.c_str()));
    EXPECT_EQ(j.GetBitmapSize(), CSize(8, 6));
    // The tolerance of 6 absorbs the JPEG encoder's loss on the red channel.
    EXPECT_NEAR(qRed(At(j, 4, 3)), 200, 6);

    // An icon gives its largest image.
    const std::string ico = Write("two.ico", picture_files::IcoBytes({Solid(16, 16, qRgb(0, 0, 255)), Solid(32, 32, qRgb(0, 128, 0))}));
    CEnBitmap i;
    ASSERT_TRUE(i.LoadImageA(ico.c_str()));
    // The 16 x 16 entry comes first in the file, yet the 32 x 32 one is returned.
    EXPECT_EQ(i.GetBitmapSize(), CSize(32, 32));
    EXPECT_EQ(At(i, 5, 5), qRgb(0, 128, 0) & 0xFFFFFFu);

    // Type 1 to 3 go by content: a BMP named .gif loads, a PNG named .jpg does not.
    const std::string bmpAsGif = Write("really-a-bitmap.gif", Encode(Quad(), "bmp"));
    CEnBitmap g;
    EXPECT_TRUE(g.LoadImageA(bmpAsGif.c_str()));
    const std::string png = Write("fake.jpg", Encode(Quad(), "png"));
    CEnBitmap p;
    EXPECT_FALSE(p.LoadImageA(png.c_str()));
    // A failed load creates no GDI object, so the handle stays null.
    EXPECT_EQ(p.GetSafeHandle(), nullptr);
}

TEST_F(EnBitmapTest, TransparentGifAreasTakeTheBackground)
{
    QImage img = Solid(3, 1, qRgb(10, 20, 30));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    // The second argument to GifBytes marks green as the transparent colour, so only pixel (1, 0)
    // is transparent.
    const std::string gif = Write("t.gif", picture_files::GifBytes(img, qRgb(0, 255, 0)));

    // The constructor's colour fills the transparent areas when the load gives none.
    CEnBitmap white(RGB(255, 255, 255));
    ASSERT_TRUE(white.LoadImageA(gif.c_str()));
    EXPECT_EQ(At(white, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(At(white, 0, 0), qRgb(10, 20, 30) & 0xFFFFFFu);

    // No fill: the area stays as on a fresh bitmap.
    CEnBitmap none(0xFFFFFFFF);
    ASSERT_TRUE(none.LoadImageA(gif.c_str()));
    EXPECT_EQ(At(none, 1, 0), 0u);

    // The load's own colour wins over the constructor's.
    CEnBitmap red(RGB(255, 255, 255));
    ASSERT_TRUE(red.LoadImageA(gif.c_str(), RGB(255, 0, 0)));
    EXPECT_EQ(At(red, 1, 0), qRgb(255, 0, 0) & 0xFFFFFFu);
}

// Every case must fail and leave no handle. This includes a valid BMP under a .tif name, because
// type 4 is refused before any content is read.
TEST_F(EnBitmapTest, FailedLoadsLeaveNoBitmapAndNeverReplaceOne)
{
    const QByteArray gif = picture_files::GifBytes(Quad());
    const QByteArray bmp = Encode(Quad(), "bmp");
    const QByteArray jpeg = Encode(Solid(16, 16, qRgb(1, 2, 3)), "jpeg");
    const std::string cases[] = {
        (dir / "missing.jpg").string(),
        Write("cut.gif", gif.left(20)),
        Write("cut.bmp", bmp.left(30)),
        Write("cut.jpg", jpeg.left(10)),
        Write("empty.ico", QByteArray()),
        Write("garbage.jpeg", QByteArray(64, '\x7F')),
        Write("picture.tif", bmp),
    };
    // A fresh object for each case, so one failure cannot hide behind an earlier success.
    for (const std::string& path : cases) {
        CEnBitmap b;
        EXPECT_FALSE(b.LoadImageA(path.c_str())) << path;
        EXPECT_EQ(b.GetSafeHandle(), nullptr) << path;
    }

    CEnBitmap loaded;
    ASSERT_TRUE(loaded.LoadImageA(Write("a.bmp", bmp).c_str()));
    HGDIOBJ first = loaded.GetSafeHandle();
    // A second load into an object that already holds a bitmap returns FALSE, and the handle from
    // the first load stays.
    EXPECT_FALSE(loaded.LoadImageA(Write("b.gif", gif).c_str()));
    EXPECT_EQ(loaded.GetSafeHandle(), first);
}

// Global because a QtMessageHandler is a plain function pointer with no room for context.
int g_qtMessages = 0;
void CountQtMessage(QtMsgType, const QMessageLogContext&, const QString&) { ++g_qtMessages; }

TEST_F(EnBitmapTest, AnIconDirectoryClaimingMoreImagesThanTheFileHoldsCostsOnlyWhatIsThere)
{
    // The header's count says 65,535: only the entries in the file are looked at, and quietly
    // (each one asked for past the end used to cost a failed seek and two warnings).
    QByteArray claimsMore = picture_files::IcoBytes({Solid(16, 16, qRgb(0, 0, 255)), Solid(32, 32, qRgb(0, 128, 0))});
    // Bytes 4 and 5 of an ICO header are the little-endian image count; 0xFF 0xFF makes it 65,535
    // while only two entries follow.
    claimsMore[4] = claimsMore[5] = '\xFF';
    // Reserved 0, type 1 (icon), count 65,535, and no directory entries at all.
    const QByteArray headerOnly("\0\0\1\0\xFF\xFF", 6);
    g_qtMessages = 0;
    // Any qDebug, qWarning or similar message during the two loads bumps the counter.
    const QtMessageHandler previous = qInstallMessageHandler(CountQtMessage);
    const QImage none = CEnBitmap::LoadFromBuffer(reinterpret_cast<const BYTE*>(headerOnly.constData()), headerOnly.size());
    // Only the messages matter here, so this result is discarded.
    CEnBitmap::LoadFromBuffer(reinterpret_cast<const BYTE*>(claimsMore.constData()), claimsMore.size());
    // The previous handler is restored before the expectations, so test output goes to the normal
    // handler again.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(g_qtMessages, 0);
}

// The 54 bytes of a 24-bit BMP's headers claiming w x h pixels, and no pixel.
QByteArray BmpHeaderOnly(quint32 w, quint32 h)
{
    // A 14-byte file header plus a 40-byte info header. Compression and every other field stay
    // zero.
    QByteArray b(54, '\0');
    // Writes v little-endian into n bytes starting at offset at.
    auto put = [&b](int at, quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // The file-size field is computed in quint32 and wraps modulo 2^32 when h is a negated height.
    put(2, 54 + w * h * 3, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    // A caller passing static_cast<quint32>(-8192) stores a negative height in two's complement,
    // the BMP mark for top-down rows.
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return b;
}

// A BMP stored top-down: the rows in reading order and the height negative in the header.
QByteArray TopDown(const QImage& image)
{
    // Flipping vertically before encoding, then negating the height field at offset 22, makes a
    // reader that honours the sign see the original row order.
    QByteArray b = Encode(image.mirrored(false, true), "bmp");
    const qint32 height = -image.height();
    for (int i = 0; i < 4; ++i)
        b[22 + i] = static_cast<char>((static_cast<quint32>(height) >> (8 * i)) & 0xFF);
    return b;
}

// A missing file reads as an empty array. The size assertions in the test below catch that instead
// of letting cases pass vacuously.
QByteArray Fixture(const char* name)
{
    std::ifstream in(std::string(CORE_TEST_DATA "/pictures/") + name, std::ios::binary);
    return QByteArray::fromStdString(std::string((std::istreambuf_iterator<char>(in)), {}));
}

// A header claims the size; the program shows a few screens at most. A picture beyond that is
// refused by its header on every way a picture is decoded, whichever way up it is stored (a
// 56-byte top-down BMP claiming 768 x 30,900 pixels cost 4 s and 295 MB).
TEST_F(EnBitmapTest, PicturesLargerThanTheProgramShowsAreRefusedByTheirHeaderOnEveryRoad)
{
    const QByteArray claims = Fixture("bmp-header-768x30900.bmp");
    const QByteArray topDownClaims = Fixture("bmp-top-down-768x30900.bmp");
    // The fixture sizes, 27 and 56 bytes, show these files hold little more than a header.
    ASSERT_EQ(claims.size(), 27);
    ASSERT_EQ(topDownClaims.size(), 56);
    struct Case {
        const char* what;
        QByteArray bytes;
        CSize loads; // (0, 0): refused
    };
    const Case cases[] = {
        {"768 x 30900 by a header alone", claims, CSize(0, 0)},
        {"768 x 30900 top-down by a header alone", topDownClaims, CSize(0, 0)},
        {"8192 x 8192 by a header alone", BmpHeaderOnly(8192, 8192), CSize(0, 0)},
        {"8192 x 8192 top-down by a header alone", BmpHeaderOnly(8192, static_cast<quint32>(-8192)), CSize(0, 0)},
        {"one pixel wider than the bound", Encode(Solid(8193, 1, qRgb(1, 2, 3)), "bmp"), CSize(0, 0)},
        {"one pixel taller than the bound, top-down", TopDown(Solid(1, 8193, qRgb(1, 2, 3))), CSize(0, 0)},
        {"as wide as the bound", Encode(Solid(8192, 1, qRgb(1, 2, 3)), "bmp"), CSize(8192, 1)},
        {"as tall as the bound", Encode(Solid(1, 8192, qRgb(1, 2, 3)), "bmp"), CSize(1, 8192)},
        {"as tall as the bound, top-down", TopDown(Solid(1, 8192, qRgb(1, 2, 3))), CSize(1, 8192)},
        {"a small one top-down", TopDown(Quad()), CSize(2, 2)},
    };
    // Each road gives the size of what it loaded, (0, 0) for nothing.
    struct Road {
        const char* what;
        std::function<CSize(const QByteArray&)> load;
    };
    const Road roads[] = {
        {"the bytes", [](const QByteArray& bytes) {
             const QImage p = CEnBitmap::LoadFromBuffer(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<int>(bytes.size()));
             return p.isNull() ? CSize(0, 0) : CSize(p.width(), p.height());
         }},
        {"a .bmp by its name", [this](const QByteArray& bytes) {
             CEnBitmap b;
             return b.LoadImageA(Write("p.bmp", bytes).c_str()) ? b.GetBitmapSize() : CSize(0, 0);
         }},
        {"a file by its content", [this](const QByteArray& bytes) {
             CEnBitmap b;
             return b.LoadImageA(Write("p.gif", bytes).c_str()) ? b.GetBitmapSize() : CSize(0, 0);
         }},
        {"a bitmap file", [this](const QByteArray& bytes) {
             CBitmapEx b;
             return b.Load(Write("q.bmp", bytes).c_str()) ? b.GetBitmapSize() : CSize(0, 0);
         }},
    };
    // Every case runs through every road, and a failure names both.
    for (const Road& road : roads)
        for (const Case& c : cases)
            EXPECT_EQ(road.load(c.bytes), c.loads) << c.what << " through " << road.what;

    // Top-down rows come in reading order.
    CEnBitmap quad;
    // Quad stored top-down must still put green at (1, 0) and blue at (0, 1).
    ASSERT_TRUE(quad.LoadImageA(Write("quad.bmp", TopDown(Quad())).c_str()));
    EXPECT_EQ(At(quad, 1, 0), qRgb(0, 255, 0) & 0xFFFFFFu);
    EXPECT_EQ(At(quad, 0, 1), qRgb(0, 0, 255) & 0xFFFFFFu);
}

TEST_F(EnBitmapTest, LoadsFromResourcesByTypeName)
{
    HINSTANCE module = pellix::RegisterResourceModule("enbitmap_test_pictures");
    const QByteArray jpeg = Encode(Solid(5, 4, qRgb(0, 0, 250)), "jpeg");
    // The resource is registered under type "JPG" with id 700.
    pellix::AddNamedResource(module, "JPG", 700, jpeg.toStdString());

    CEnBitmap b;
    // The type name matches case-insensitively: "jpg" finds "JPG".
    ASSERT_TRUE(b.LoadImageA(700, "jpg", module));
    EXPECT_EQ(b.GetBitmapSize(), CSize(5, 4));
    EXPECT_GT(qBlue(At(b, 2, 2)), 240);

    CEnBitmap wrongType, wrongId;
    EXPECT_FALSE(wrongType.LoadImageA(700, "GIF", module));
    EXPECT_FALSE(wrongId.LoadImageA(701, "JPG", module));

    int size = 0;
    // With a null buffer, GetResource only reports the byte count through size.
    ASSERT_TRUE(CEnBitmap::GetResource(MAKEINTRESOURCE(700), "JPG", module, nullptr, size));
    EXPECT_EQ(size, jpeg.size());
    // A buffer one byte short of the resource is refused rather than filled partly.
    std::vector<char> small(static_cast<size_t>(size - 1));
    int smallSize = size - 1;
    EXPECT_FALSE(CEnBitmap::GetResource(MAKEINTRESOURCE(700), "JPG", module, small.data(), smallSize));
    pellix::UnregisterResourceModule(module);
}

TEST(EnBitmapProcessing, ResizeContrastAndChains)
{
    CEnBitmap big(RGB(255, 255, 255));
    ASSERT_TRUE(big.CreateFromImage(Solid(400, 400, qRgb(0, 0, 0))));
    // A zero width is refused.
    EXPECT_FALSE(big.ResizeImage(CSize(0, 100)));
    // The aspect ratio is kept inside the box: 400 x 400 into 200 x 100 scales by min(0.5, 0.25) =
    // 0.25, giving 100 x 100.
    ASSERT_TRUE(big.ResizeImage(CSize(200, 100)));
    EXPECT_EQ(big.GetBitmapSize(), CSize(100, 100));

    // Contrast 100 keeps, 20 fades toward white, 0 gives the background.
    CEnBitmap pic(RGB(255, 255, 255));
    ASSERT_TRUE(pic.CreateFromImage(Quad()));
    ASSERT_TRUE(pic.SetKontrast(100));
    EXPECT_EQ(At(pic, 0, 0), qRgb(255, 0, 0) & 0xFFFFFFu);
    // Red at 20 % over the white background: green and blue become 0.8 × 255 = 204, and red stays
    // 255.
    ASSERT_TRUE(pic.SetKontrast(20));
    EXPECT_EQ(At(pic, 0, 0), qRgb(255, 204, 204) & 0xFFFFFFu);
    ASSERT_TRUE(pic.SetKontrast(0));
    // At 0 even the blue pixel becomes the white background.
    EXPECT_EQ(At(pic, 0, 1), 0xFFFFFFu);

    // An empty chain changes nothing; a chain whose second processor fails leaves the bitmap.
    CEnBitmap chain(RGB(1, 2, 3));
    C32BIPArray none;
    // Without a bitmap, even the empty chain fails.
    EXPECT_FALSE(chain.ProcessImage(none)) << "no bitmap";
    ASSERT_TRUE(chain.CreateFromImage(Quad()));
    HGDIOBJ before = chain.GetSafeHandle();
    EXPECT_TRUE(chain.ProcessImage(none));
    CImageNegator negate;
    CImageResizer broken(0);
    C32BIPArray failing;
    failing.Add(&negate);
    failing.Add(&broken);
    // Whole chain or nothing: when the resizer with factor 0 fails, the negation done before it is
    // dropped. The same handle still holds the original red.
    EXPECT_FALSE(chain.ProcessImage(failing));
    EXPECT_EQ(chain.GetSafeHandle(), before);
    EXPECT_EQ(At(chain, 0, 0), qRgb(255, 0, 0) & 0xFFFFFFu);

    // A chain passes its sizes on: doubled, then turned by 90 degrees; the corners the turn
    // leaves are the background colour.
    CImageResizer twice(2);
    CImageRotator quarter(90);
    C32BIPArray grow;
    grow.Add(&twice);
    grow.Add(&quarter);
    ASSERT_TRUE(chain.ProcessImage(grow));
    // The doubled 4 x 4 comes out of the rotator as 6 x 6. Pixel (5, 0), outside the turned
    // picture, carries the constructor's (1, 2, 3).
    EXPECT_EQ(chain.GetBitmapSize(), CSize(6, 6));
    EXPECT_EQ(At(chain, 5, 0), qRgb(1, 2, 3) & 0xFFFFFFu);

    // Too large to hold: a failure, not a crash.
    CImageResizer huge(1e9);
    // A factor of 1e9 would ask for 6e9 x 6e9 pixels. The processing fails and the 6 x 6 bitmap
    // stays.
    EXPECT_FALSE(chain.ProcessImage(&huge));
    EXPECT_EQ(chain.GetBitmapSize(), CSize(6, 6));
}

TEST(EnBitmapProcessing, CopyFillAndScaledColours)
{
    CBitmap source;
    ASSERT_TRUE(source.CreateFromImage(Quad()));
    CEnBitmap copy;
    ASSERT_TRUE(copy.CopyImage(&source));
    // The copy owns a new GDI object but has the source's pixels.
    EXPECT_NE(copy.GetSafeHandle(), source.GetSafeHandle());
    EXPECT_EQ(At(copy, 1, 1), 0xFFFFFFu);
    // Both null overloads are refused and leave the earlier copy in place.
    EXPECT_FALSE(copy.CopyImage(static_cast<CBitmap*>(nullptr)));
    EXPECT_FALSE(copy.CopyImage(static_cast<HBITMAP>(nullptr)));
    EXPECT_EQ(copy.GetBitmapSize(), CSize(2, 2));

    RGBX px[3];
    EXPECT_FALSE(CEnBitmap::Fill(nullptr, CSize(1, 1), 0));
    ASSERT_TRUE(CEnBitmap::Fill(px, CSize(3, 1), 0xFFFFFFFF));
    // Filling with 0xFFFFFFFF sets btUnused to 0xFF. A real colour sets it to 0.
    EXPECT_EQ(px[2].btUnused, 0xFF);
    ASSERT_TRUE(CEnBitmap::Fill(px, CSize(3, 1), RGB(1, 2, 3)));
    EXPECT_EQ(px[2].Color(), RGB(1, 2, 3));
    EXPECT_EQ(px[2].btUnused, 0);

    // 50 % of (200, 100, 0) over white.
    EXPECT_EQ(CEnBitmap::GetColorScaled(RGB(200, 100, 0), 50, RGB(255, 255, 255)), RGB(227, 177, 127));
    EXPECT_EQ(CEnBitmap::GetColorScaled(RGB(200, 100, 0), 100, RGB(9, 9, 9)), RGB(200, 100, 0));
    EXPECT_EQ(CEnBitmap::GetColorScaled(RGB(200, 100, 0), 0, RGB(9, 8, 7)), RGB(9, 8, 7));
}

// The drawing tests need only the Qt application, not a file directory.
class EnBitmapDrawing : public QtAppTest {};

// The drawings on an image-backed DC write the image directly; they must land exactly where
// SetPixel would, through the DC's origin and inside its clip region.
TEST_F(EnBitmapDrawing, DirectDrawingMatchesSetPixel)
{
    // Every pixel with (x + y) divisible by 3, including (0, 0), is (9, 9, 9). Because the
    // constructor gets 0xFFFFFFFF, that colour is skipped when drawing.
    QImage pictureImage(6, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            pictureImage.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(9, 9, 9) : qRgb(40 * x, 50 * y, 200));
    CEnBitmap picture(0xFFFFFFFF); // top-left colour (9, 9, 9) is transparent
    ASSERT_TRUE(picture.CreateFromImage(pictureImage));

    // The viewport origin, the clip rectangle and its excluded hole are applied identically to
    // both DCs. The direct writes must therefore honour all three exactly as SetPixel does.
    auto prepare = [](CDC& dc) {
        dc.SetViewportOrg(3, 2);
        dc.IntersectClipRect(1, 0, 5, 4);
        dc.ExcludeClipRect(2, 1, 3, 2);
    };
    struct Case {
        const char* name;
        std::function<void(CDC&)> draw;
        std::function<void(CDC&)> reference;
    } cases[] = {
        {"transparent", [&](CDC& dc) { picture.DrawBitmap(&dc, CPoint(-1, -1)); },
         [&](CDC& dc) {
             for (int y = 0; y < 5; ++y)
                 for (int x = 0; x < 6; ++x)
                     if ((x + y) % 3 != 0)
                         dc.SetPixel(x - 1, y - 1, RGB(40 * x, 50 * y, 200));
         }},
        {"blended", [&](CDC& dc) { picture.DrawBitmap(&dc, CPoint(-1, -1), 30); },
         [&](CDC& dc) {
             // The reference blends 30 % of each picture pixel over what GetPixel reads at that
             // spot, which is the already clipped background.
             for (int y = 0; y < 5; ++y)
                 for (int x = 0; x < 6; ++x)
                     if ((x + y) % 3 != 0)
                         dc.SetPixel(x - 1, y - 1,
                                     CEnBitmap::GetColorScaled(RGB(40 * x, 50 * y, 200), 30, dc.GetPixel(x - 1, y - 1)));
         }},
    };
    for (const auto& c : cases) {
        // Both targets get the same gradient, so a misplaced or wrongly blended pixel shows as a
        // difference.
        QImage a(12, 10, QImage::Format_RGB32), b(12, 10, QImage::Format_RGB32);
        for (QImage* img : {&a, &b})
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x)
                    img->setPixel(x, y, qRgb(7 * x, 11 * y, 77));
        {
            // The DCs are destroyed at the end of this scope, so the images are compared only
            // after both are detached.
            CDC direct, viaSetPixel;
            ASSERT_TRUE(direct.AttachImage(&a));
            ASSERT_TRUE(viaSetPixel.AttachImage(&b));
            prepare(direct);
            prepare(viaSetPixel);
            c.draw(direct);
            c.reference(viaSetPixel);
        }
        // QImage equality compares every pixel, so any mismatch from clipping or origin handling
        // fails here.
        EXPECT_EQ(a, b) << c.name;
    }
}

TEST_F(EnBitmapDrawing, TransparentBlendedAndSubPixel)
{
    QImage target(4, 3, QImage::Format_RGB32);
    target.fill(qRgb(255, 255, 255));
    CEnBitmap keyed(0xFFFFFFFF);
    QImage pic = Solid(3, 2, qRgb(0, 0, 0));
    pic.setPixel(1, 0, qRgb(200, 100, 0));
    pic.setPixel(2, 1, qRgb(200, 100, 0));
    ASSERT_TRUE(keyed.CreateFromImage(pic));
    {
        CDC dc;
        ASSERT_TRUE(dc.AttachImage(&target));
        // The black top-left colour is the key. This opaque draw at (1, 1) puts orange at (2, 1)
        // and (3, 2).
        keyed.DrawBitmap(&dc, CPoint(1, 1));
        // The 50 % draw at (0, 0) puts orange over white at (1, 0) and orange over the earlier
        // orange at (2, 1). Its black pixels are skipped.
        keyed.DrawBitmap(&dc, CPoint(0, 0), 50);
    }
    EXPECT_EQ(target.pixel(2, 1) & 0xFFFFFFu, qRgb(200, 100, 0) & 0xFFFFFFu) << "a colour blended over itself stays";
    EXPECT_EQ(target.pixel(1, 0) & 0xFFFFFFu, qRgb(227, 177, 127) & 0xFFFFFFu) << "50 % over white";
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFFu, 0xFFFFFFu) << "the key colour is skipped";
    // (1, 1) receives only black pixels from both draws, so it stays white.
    EXPECT_EQ(target.pixel(1, 1) & 0xFFFFFFu, 0xFFFFFFu);

    // At (0.5, 0.5): a 3 x 3 grid; the inner pixel is the mean of all four, edge pixels the mean
    // of the two that exist, and the corners are not drawn.
    CEnBitmap quad(RGB(0, 255, 0));
    QImage q(2, 2, QImage::Format_RGB32);
    q.setPixel(0, 0, qRgb(200, 0, 0));
    q.setPixel(1, 0, qRgb(0, 0, 200));
    q.setPixel(0, 1, qRgb(100, 0, 100));
    q.setPixel(1, 1, qRgb(0, 100, 1));
    ASSERT_TRUE(quad.CreateFromImage(q));
    QImage grid(3, 3, QImage::Format_RGB32);
    grid.fill(qRgb(7, 7, 7));
    {
        CDC dc;
        ASSERT_TRUE(dc.AttachImage(&grid));
        quad.DrawBitmap(&dc, CVector2D(0.5, 0.5), 100);
    }
    auto px = [&](int x, int y) { return grid.pixel(x, y) & 0xFFFFFFu; };
    // Inner pixel: red (200 + 0 + 100 + 0) / 4 = 75, green 100 / 4 = 25, blue (0 + 200 + 100 + 1)
    // / 4 = 75.25, which becomes 75.
    EXPECT_EQ(px(1, 1), qRgb(75, 25, 75) & 0xFFFFFFu);
    EXPECT_EQ(px(1, 0), qRgb(100, 0, 100) & 0xFFFFFFu);
    EXPECT_EQ(px(0, 1), qRgb(150, 0, 50) & 0xFFFFFFu);
    // Right edge: the mean of (0, 0, 200) and (0, 100, 1). Blue (200 + 1) / 2 = 100.5 is expected
    // as 101, unlike the truncation in GetColorScaled.
    EXPECT_EQ(px(2, 1), qRgb(0, 50, 101) & 0xFFFFFFu);
    EXPECT_EQ(px(1, 2), qRgb(50, 50, 51) & 0xFFFFFFu);
    for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}})
        EXPECT_EQ(px(x, y), qRgb(7, 7, 7) & 0xFFFFFFu) << x << "," << y;
}

TEST_F(EnBitmapTest, StretchedDrawingRestoresTheDevice)
{
    CBitmapEx bmp;
    EXPECT_EQ(bmp.GetBitmapSize(), CSize(0, 0));
    EXPECT_FALSE(bmp.Load(CString((dir / "none.bmp").string().c_str())));
    const std::string path = Write("quad.bmp", Encode(Quad(), "bmp"));
    // The extra sizes scale the picture at load time, so the 2 x 2 file becomes 4 x 4.
    ASSERT_TRUE(bmp.Load(CString(path.c_str()), 4, 4));
    EXPECT_EQ(bmp.GetBitmapSize(), CSize(4, 4));

    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::black);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&target));
    dc.SetStretchBltMode(COLORONCOLOR);
    bmp.DrawBitmap(&dc, CPoint(1, 1), CSize(8, 8));
    // The stretch mode set before the draw is in force again after it.
    EXPECT_EQ(dc.GetStretchBltMode(), COLORONCOLOR);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
    // The top-left red of Quad lands at (1, 1) and its bottom-left blue near (1, 8) of the 8 x 8
    // target area. Pixel (0, 0), outside that area, stays black.
    EXPECT_GT(GetRValue(dc.GetPixel(1, 1)), 200);
    EXPECT_GT(GetBValue(dc.GetPixel(1, 8)), 150);

    CEnBitmap en;
    en.DrawBitmap(&dc, CPoint(0, 0), CSize(3, 3)); // nothing without a bitmap
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
}

} // namespace
