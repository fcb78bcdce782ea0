// Painting by pixels (shapes, fills, blits) and text by consistent extents.
#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/Wnd.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Canvas starts white, so kWhite marks pixels that no call has touched.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC on a white bitmap.
struct Canvas {
    // Memory DC: all drawing and GetPixel reads in the tests go through it into bmp.
    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
    Canvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        // Made compatible with dc, then selected before the fill so the white lands in bmp.
        bmp.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, kWhite);
    }
    // Reads in dc's coordinates. Outside the bitmap it gives CLR_INVALID, as the frames test
    // checks.
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};

TEST(Paint, RectanglesExcludeTheirRightAndBottomEdges)
{
    Canvas c(20, 20);
    CPen pen(PS_SOLID, 1, kBlack);
    CBrush brush(kRed);
    CPen* oldPen = c.dc.SelectObject(&pen);
    CBrush* oldBrush = c.dc.SelectObject(&brush);
    // Box 2..10 by 2..8: the outline is on columns 2 and 9 and rows 2 and 7, red fills the inside,
    // and column 10 and row 8 stay untouched.
    c.dc.Rectangle(2, 2, 10, 8);
    struct {
        int x, y;
        COLORREF want;
    } cases[] = {{2, 2, kBlack}, {9, 2, kBlack}, {9, 7, kBlack}, {2, 7, kBlack}, {5, 5, kRed},
                 {10, 5, kWhite}, {5, 8, kWhite}, {1, 1, kWhite}};
    for (auto& k : cases)
        EXPECT_EQ(c.At(k.x, k.y), k.want) << k.x << "," << k.y;
    // Selecting back returns what was selected.
    EXPECT_EQ(c.dc.SelectObject(oldPen), &pen);
    EXPECT_EQ(c.dc.SelectObject(oldBrush), &brush);

    // Covers columns 12..14 and rows 12..13; (15, 13) and (14, 14) lie just past the right and
    // bottom edges.
    c.dc.FillSolidRect(CRect(12, 12, 15, 14), kBlue);
    EXPECT_EQ(c.At(12, 12), kBlue);
    EXPECT_EQ(c.At(14, 13), kBlue);
    EXPECT_EQ(c.At(15, 13), kWhite);
    EXPECT_EQ(c.At(14, 14), kWhite);
}

TEST(Paint, LinesLeaveOutTheirEndPoint)
{
    Canvas c(20, 20);
    // (2, 5) to (12, 5) sets columns 2..11; the end point is left for the next segment.
    c.dc.MoveTo(2, 5);
    c.dc.LineTo(12, 5);
    EXPECT_EQ(c.At(2, 5), kBlack);
    EXPECT_EQ(c.At(11, 5), kBlack);
    EXPECT_EQ(c.At(12, 5), kWhite);
    // The current position is the end point even though that point was not drawn.
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(12, 5));
    c.dc.LineTo(12, 15);
    // The second segment starts at (12, 5) and draws it, so the corner has no gap; this time (12,
    // 15) is left out.
    EXPECT_EQ(c.At(12, 5), kBlack);
    EXPECT_EQ(c.At(12, 14), kBlack);
    EXPECT_EQ(c.At(12, 15), kWhite);
}

TEST(Paint, ArcsRunCounterClockwiseFromStartToEnd)
{
    // Start on the left, end on the right: counter-clockwise is the lower half.
    Canvas lower(41, 41);
    lower.dc.Arc(0, 0, 41, 41, 0, 20, 40, 20);
    EXPECT_EQ(lower.At(20, 40), kBlack); // the bounding box is 0..40 inclusive
    EXPECT_EQ(lower.At(20, 0), kWhite);
    // Only the curve is drawn; the centre stays white.
    EXPECT_EQ(lower.At(20, 20), kWhite);

    Canvas upper(41, 41);
    // Clockwise takes the other way round, through the top point (20, 0).
    upper.dc.SetArcDirection(AD_CLOCKWISE);
    upper.dc.Arc(0, 0, 41, 41, 0, 20, 40, 20);
    EXPECT_EQ(upper.At(20, 0), kBlack);
    EXPECT_EQ(upper.At(20, 40), kWhite);
}

TEST(Paint, EllipsesPolygonsAndHatchesFillInside)
{
    Canvas c(40, 40);
    CBrush red(kRed);
    c.dc.SelectObject(&red);
    // Ellipse in the 0..19 box: the centre is red, corner (0, 0) lies outside the curve, and
    // column 20 is excluded like a rectangle's right edge.
    c.dc.Ellipse(0, 0, 20, 20);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(c.At(20, 10), kWhite);

    // Right angle at (20, 20), hypotenuse on x + y = 59. (24, 24) sums to 48 and is inside; (38,
    // 38) sums to 76 and is outside.
    POINT tri[] = {{20, 20}, {39, 20}, {20, 39}};
    CBrush blue(kBlue);
    c.dc.SelectObject(&blue);
    c.dc.Polygon(tri, 3);
    EXPECT_EQ(c.At(24, 24), kBlue);
    EXPECT_EQ(c.At(38, 38), kWhite);

    Canvas h(16, 16);
    CBrush hatch(HS_BDIAGONAL, kBlack);
    h.dc.FillRect(CRect(0, 0, 16, 16), &hatch);
    // Only counts are checked: there must be some black hatch pixels and some that are not black,
    // without fixing the pattern.
    int black = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            black += h.At(x, y) == kBlack;
    EXPECT_GT(black, 0);
    EXPECT_LT(black, 16 * 16);
}

TEST(Paint, FramesEdgesAndPixelsKeepColorOrder)
{
    Canvas c(20, 20);
    CBrush frame(kBlue);
    // One-pixel border on columns and rows 1..5. (3, 3) inside stays white, and (6, 6) is past the
    // exclusive edge.
    c.dc.FrameRect(CRect(1, 1, 6, 6), &frame);
    EXPECT_EQ(c.At(1, 1), kBlue);
    EXPECT_EQ(c.At(5, 5), kBlue);
    EXPECT_EQ(c.At(3, 3), kWhite);
    EXPECT_EQ(c.At(6, 6), kWhite);

    // Top and left edges take the first colour, bottom and right the second; (13, 8) shows the
    // top-right corner belongs to the right edge.
    c.dc.Draw3dRect(CRect(8, 8, 14, 14), kRed, kBlue);
    EXPECT_EQ(c.At(8, 8), kRed);
    EXPECT_EQ(c.At(13, 13), kBlue);
    EXPECT_EQ(c.At(13, 8), kBlue);

    CRect edge(0, 14, 6, 20);
    // EDGE_SUNKEN is two pixels thick and BF_ADJUST shrinks the rect by that on each side:
    // (0,14,6,20) becomes (2,16,4,18).
    c.dc.DrawEdge(&edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(edge, CRect(2, 16, 4, 18));

    // SetPixel returns the colour it set.
    EXPECT_EQ(c.dc.SetPixel(19, 0, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(c.At(19, 0), RGB(10, 20, 30));
    // Reading the QImage directly checks that red and blue are not swapped between COLORREF and
    // QRgb.
    QRgb px = c.bmp.Image()->pixel(19, 0);
    EXPECT_EQ(qRed(px), 10);
    EXPECT_EQ(qBlue(px), 30);
    // x = 25 is past the 20-pixel canvas.
    EXPECT_EQ(c.At(25, 0), CLR_INVALID);
}

TEST(Paint, BlitsCopyAndStretch)
{
    Canvas src(4, 4);
    src.dc.FillSolidRect(0, 0, 2, 2, kRed);
    Canvas dst(10, 10);
    // Copies src's 4 x 4 to (1, 1): the red 2 x 2 corner lands on 1..2, and src's white (2, 2)
    // lands on (3, 3).
    dst.dc.BitBlt(1, 1, 4, 4, &src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(1, 1), kRed);
    EXPECT_EQ(dst.At(2, 2), kRed);
    EXPECT_EQ(dst.At(3, 3), kWhite);
    EXPECT_EQ(dst.At(0, 0), kWhite);
    // Scaling 4 to 8 doubles each pixel: red 0..1 becomes 0..3, and (4, 4) comes from src (2, 2),
    // which is white.
    dst.dc.StretchBlt(0, 0, 8, 8, &src.dc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(dst.At(3, 3), kRed);
    EXPECT_EQ(dst.At(4, 4), kWhite);
    // Viewport origin moves what is drawn.
    dst.dc.SetViewportOrg(5, 5);
    dst.dc.FillSolidRect(0, 0, 1, 1, kBlue);
    // Reset so At reads device pixel (5, 5), where the blue drawn at logical (0, 0) sits.
    dst.dc.SetViewportOrg(0, 0);
    EXPECT_EQ(dst.At(5, 5), kBlue);
}

TEST(Paint, TextExtentsAgreeWithDrawTextMeasuring)
{
    Canvas c(300, 200);
    CFont font;
    // 120 is tenths of a point; at 96 dpi, 12 pt is 12 * 96 / 72 = 16 pixels, stored negative as a
    // character height.
    ASSERT_TRUE(font.CreatePointFont(120, "Arial"));
    LOGFONTA lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -16); // 12 pt at 96 dpi
    c.dc.SelectObject(&font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
    // No extra leading beyond ascent plus descent, so the DrawText heights below are whole
    // multiples of tmHeight.
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 16);

    CSize ab = c.dc.GetTextExtent("ab", 2);
    // Extents add up per character, with no kerning between a and b.
    EXPECT_EQ(ab.cx, c.dc.GetTextExtent("a", 1).cx + c.dc.GetTextExtent("b", 1).cx);
    EXPECT_EQ(ab.cy, tm.tmHeight);
    EXPECT_GT(c.dc.GetTextExtent(CString("WWW")).cx, c.dc.GetTextExtent(CString("iii")).cx);

    struct Case {
        const char* text;
        UINT flags;
        // Expected line count. 0 means wrapped text whose count depends on the font, so it is
        // checked only against bounds; the CRLF text gives two lines when breaks are honoured and
        // one under DT_SINGLELINE.
        int lines;
    } cases[] = {
        {"Lesen", DT_SINGLELINE, 1},
        {"Zeile1\r\nZeile2", 0, 2},
        {"Zeile1\r\nZeile2", DT_SINGLELINE, 1},
        {"ein zwei drei vier fuenf sechs", DT_WORDBREAK, 0},
    };
    for (const Case& k : cases) {
        // 80 wide and 0 high; DT_CALCRECT sets the height to fit and wraps within the 80 pixels.
        CRect r(0, 0, 80, 0);
        int h = c.dc.DrawText(k.text, -1, &r, k.flags | DT_CALCRECT);
        EXPECT_EQ(h % tm.tmHeight, 0) << k.text;
        EXPECT_EQ(r.Height(), h) << k.text;
        if (k.lines) {
            EXPECT_EQ(h, k.lines * tm.tmHeight) << k.text;
        } else {
            EXPECT_GE(h, 2 * tm.tmHeight) << k.text; // wrapped at 80 pixels
            EXPECT_LE(r.Width(), 80) << k.text;
        }
    }
    CRect one(0, 0, 10, 0);
    // Under DT_SINGLELINE the rect widens from 10 to the text's width, which must equal
    // GetTextExtent.
    c.dc.DrawText("Lesen", -1, &one, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(one.Width(), c.dc.GetTextExtent(CString("Lesen")).cx);
    // Drawing in the given colour stays inside the rectangle.
    c.dc.SetTextColor(kBlue);
    // Transparent mode leaves the background, so only glyph pixels change from white.
    c.dc.SetBkMode(TRANSPARENT);
    CRect box(10, 10, 200, 60);
    c.dc.DrawText("Lesen", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Any non-white pixel counts, anti-aliased edges too, so the box must hold every changed
    // pixel.
    int blue = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            COLORREF p = c.At(x, y);
            if (p != kWhite) {
                (CRect(10, 10, 200, 60).PtInRect(CPoint(x, y)) ? blue : outside)++;
            }
        }
    EXPECT_GT(blue, 0);
    EXPECT_EQ(outside, 0);
}

// A plain window painted through WM_ERASEBKGND and WM_PAINT into its backing image.
class PaintedWnd : public CWnd {
public:
    // Number of OnPaint calls.
    int paints = 0;
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        // x, y, width, height: red over 5..14 on both axes.
        dc.FillSolidRect(5, 5, 10, 10, kRed);
    }
    DECLARE_MESSAGE_MAP()
};

// Routes WM_PAINT to OnPaint; without this entry the red square is never drawn.
BEGIN_MESSAGE_MAP(PaintedWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Paint, WindowsPaintThroughWmPaint)
{
    PaintedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "painted", WS_POPUP, CRect(0, 0, 40, 30), nullptr, 0));
    // Invalidate marks the whole client area; UpdateWindow then paints it once, synchronously.
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 1);
    const QImage* img = pellix::ui::WindowImage(&w);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->size(), QSize(40, 30));
    EXPECT_EQ(QColor(img->pixel(6, 6)), QColor(255, 0, 0));
    // (20, 20) is outside the red 5..14 square.
    EXPECT_NE(QColor(img->pixel(20, 20)), QColor(255, 0, 0)); // erased background
    {
        // A client DC draws into the same image outside WM_PAINT; the block ends it before the
        // pixel is read.
        CClientDC dc(&w);
        dc.FillSolidRect(30, 20, 2, 2, kBlue);
    }
    EXPECT_EQ(QColor(img->pixel(30, 20)), QColor(0, 0, 255));
    // grab() renders the widget, which shows the backing image with both drawings.
    QImage shown = w.GetWidget()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(6, 6)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(30, 20)), QColor(0, 0, 255)); // the client DC's drawing stays
}

TEST(Paint, DevicesReport96DpiAndTheMonitorTheirSize)
{
    Canvas c(4, 4);
    // Fixed at 96 in both directions, the dpi the point-font height above relies on.
    EXPECT_EQ(c.dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(c.dc.GetDeviceCaps(LOGPIXELSY), 96);
    HMONITOR mon = MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
    ASSERT_NE(mon, nullptr);
    MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfo(mon, &mi));
    // HORZRES is the primary monitor's width, and SM_CYSCREEN is its height.
    EXPECT_EQ(c.dc.GetDeviceCaps(HORZRES), mi.rcMonitor.right - mi.rcMonitor.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), mi.rcMonitor.bottom - mi.rcMonitor.top);
    EXPECT_TRUE(mi.dwFlags & MONITORINFOF_PRIMARY);
    CRect work(mi.rcWork), screen(mi.rcMonitor);
    // The work area lies inside the monitor, so intersecting changes nothing.
    EXPECT_EQ(work & screen, work);
    const auto metrics = pellix::ui::GetMonitorMetrics(mon);
    EXPECT_GE(metrics.scalePercent, 100);
    EXPECT_GT(metrics.physicalMm.cx, 0);
    EXPECT_GT(metrics.physicalMm.cy, 0);

    DEVICE_SCALE_FACTOR scale = DEVICE_SCALE_FACTOR_INVALID;
    EXPECT_EQ(GetScaleFactorForMonitor(mon, &scale), S_OK);
    // The scale factor is the monitor's percentage snapped by NearestScaleFactor.
    EXPECT_EQ(scale, pellix::ui::NearestScaleFactor(metrics.scalePercent));
    // A null monitor is rejected rather than taken as primary.
    EXPECT_EQ(GetScaleFactorForMonitor(nullptr, &scale), E_INVALIDARG);

    DEVMODE mode{};
    ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    // The current mode is at least as large as the monitor rect.
    EXPECT_GE(mode.dmPelsWidth, static_cast<DWORD>(screen.Width()));
    EXPECT_GE(mode.dmPelsHeight, static_cast<DWORD>(screen.Height()));
    EXPECT_EQ(mode.dmBitsPerPel, static_cast<DWORD>(metrics.bitsPerPixel));
    EXPECT_FALSE(EnumDisplaySettings(nullptr, 0, &mode)); // only the current mode is known
    EXPECT_FALSE(EnumDisplaySettings("no such display", ENUM_CURRENT_SETTINGS, &mode));
}

TEST(Paint, ExtendedPensAndIconsDrawByHandle)
{
    Canvas c(24, 24);
    LOGBRUSH lb{BS_SOLID, kRed, 0};
    CPen pen;
    // A geometric 5-pixel solid pen; Attach gives the CPen the handle.
    ASSERT_TRUE(pen.Attach(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 5, &lb, 0, nullptr)));
    CPen* oldPen = c.dc.SelectObject(&pen);
    c.dc.MoveTo(4, 4);
    // Row 4 from x 4 to 20. At width 5 the stroke covers rows 2..6, so column 12 is red at rows 2
    // and 6 and white at rows 0 and 8.
    c.dc.LineTo(20, 4);
    c.dc.SelectObject(oldPen);
    // Five pixels wide, centred on the line.
    for (auto [y, want] : {std::pair{2, kRed}, {6, kRed}, {0, kWhite}, {8, kWhite}})
        EXPECT_EQ(c.At(12, y), want) << y;

    // An 8 x 8 icon, red left half, blue right half, a transparent top-left corner, drawn at
    // twice its size.
    QImage img(8, 8, QImage::Format_ARGB32);
    // Red fill, then columns 4..7 blue, then the 2 x 2 top-left corner transparent.
    img.fill(QColor(255, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            img.setPixelColor(x, y, QColor(0, 0, 255));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            img.setPixelColor(x, y, Qt::transparent);
    // The icon is registered as id 7001 in a named resource module and loaded by that integer id
    // cast to a string pointer, as MAKEINTRESOURCE does.
    HINSTANCE mod = pellix::RegisterResourceModule("ui-test-icons");
    pellix::AddTypedResource<QImage>(mod, pellix::ResourceKind::Icon, 7001, std::make_shared<const QImage>(img));
    HICON icon = LoadIcon(mod, reinterpret_cast<LPCSTR>(7001));
    ASSERT_NE(icon, nullptr);
    // At (4, 8) and 16 x 16, each icon pixel becomes 2 x 2. Red covers x 4..11 and blue x 12..19
    // on rows 8..23, and the transparent corner covers x 4..7, y 8..11, where (5, 9) stays white.
    ASSERT_TRUE(DrawIconEx(c.dc, 4, 8, icon, 16, 16, 0, nullptr, DI_NORMAL));
    struct {
        int x, y;
        COLORREF want;
    } cases[] = {{8, 18, kRed}, {16, 18, kBlue}, {5, 9, kWhite}, {3, 18, kWhite}, {20, 18, kWhite}};
    for (auto& k : cases)
        EXPECT_EQ(c.At(k.x, k.y), k.want) << k.x << "," << k.y;
    // A null icon fails.
    EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, nullptr, 16, 16, 0, nullptr, DI_NORMAL));
    pellix::UnregisterResourceModule(mod);
}

TEST(Paint, DibRowsReadAndWriteInBothRowOrders)
{
    // Two pixels set at opposite corners of the 3 x 2 canvas, so the two row orders can be told
    // apart.
    Canvas c(3, 2);
    c.dc.SetPixel(0, 0, RGB(1, 2, 3));
    c.dc.SetPixel(2, 1, RGB(10, 20, 30));
    HBITMAP hbm = c.bmp;

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With null bits only bmiHeader is filled, yet the 2 lines asked for are returned; 3 * 2
    // pixels * 4 bytes = 24.
    EXPECT_EQ(GetDIBits(c.dc, hbm, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 2); // the format only
    EXPECT_EQ(bi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
    EXPECT_EQ(bi.bmiHeader.biSizeImage, 24u);

    struct Case {
        LONG height;
        int rowOfTop; // where the image's top row lands in the buffer
    } cases[] = {{-2, 0}, {2, 1}};
    for (const Case& k : cases) {
        bi.bmiHeader.biHeight = k.height;
        uint8_t px[2][3][4];
        // The 0xAA fill exposes any byte the call skipped, including the fourth byte, which is
        // expected to be 0.
        std::memset(px, 0xAA, sizeof px);
        ASSERT_EQ(GetDIBits(c.dc, hbm, 0, 2, px, &bi, DIB_RGB_COLORS), 2) << k.height;
        const uint8_t want0[4] = {3, 2, 1, 0}; // blue, green, red, unused
        EXPECT_EQ(std::memcmp(px[k.rowOfTop][0], want0, 4), 0) << k.height;
        const uint8_t want1[4] = {30, 20, 10, 0};
        // Pixel (2, 1) is on the image's other row, so it sits in the buffer row that does not
        // hold the top.
        EXPECT_EQ(std::memcmp(px[1 - k.rowOfTop][2], want1, 4), 0) << k.height;
    }

    // One bottom-up scan line written at line 1: the image's top row.
    bi.bmiHeader.biHeight = 2;
    const uint8_t row[3][4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    EXPECT_EQ(SetDIBits(c.dc, hbm, 1, 5, row, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.At(2, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(2, 1), RGB(10, 20, 30)); // untouched

    // Formats other than 32-bit rows of the bitmap's own width are refused.
    uint8_t buf[64];
    // 24-bit at width 3, and 32-bit at width 4 instead of 3, with biHeight still 2.
    for (auto [bits, width] : {std::pair<WORD, LONG>{24, 3}, {32, 4}}) {
        bi.bmiHeader.biBitCount = bits;
        bi.bmiHeader.biWidth = width;
        EXPECT_EQ(GetDIBits(c.dc, hbm, 0, 2, buf, &bi, DIB_RGB_COLORS), 0) << bits << " " << width;
        EXPECT_EQ(SetDIBits(c.dc, hbm, 0, 2, buf, &bi, DIB_RGB_COLORS), 0) << bits << " " << width;
    }
}

TEST(Paint, SystemParametersGiveTheWorkAreaAndFrameFonts)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &mi));
    // SPI_GETWORKAREA gives the primary monitor's work area.
    EXPECT_EQ(CRect(work), CRect(mi.rcWork));

    // The full NONCLIENTMETRICS and one shorter by a trailing int, the layout without
    // iPaddedBorderWidth.
    for (UINT size : {UINT(sizeof(NONCLIENTMETRICS)), UINT(sizeof(NONCLIENTMETRICS) - sizeof(int))}) {
        NONCLIENTMETRICS ncm{};
        ncm.cbSize = size;
        ncm.iPaddedBorderWidth = 77; // beyond an old caller's structure: left alone
        ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, size, &ncm, 0)) << size;
        EXPECT_LT(ncm.lfMessageFont.lfHeight, 0);
        EXPECT_NE(ncm.lfMenuFont.lfFaceName[0], '\0');
        EXPECT_EQ(ncm.lfStatusFont.lfWeight, FW_NORMAL);
        // The full size writes 0 there; the shorter size leaves the sentinel 77.
        EXPECT_EQ(ncm.iPaddedBorderWidth, size == sizeof(NONCLIENTMETRICS) ? 0 : 77);
    }
    NONCLIENTMETRICS bad{};
    bad.cbSize = 12;
    // 12 bytes is smaller than either layout and fails.
    EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 12, &bad, 0));
}

TEST(Paint, BitmapFilesLoadOnlyAsBmp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage img(4, 2, QImage::Format_RGB32);
    // A single colour, so any pixel of a scaled copy must keep it.
    img.fill(QColor(0, 128, 255));
    const QString bmp = dir.filePath("bild.bmp"), png = dir.filePath("fake.bmp"), junk = dir.filePath("junk.bmp");
    // The same image is saved as a real BMP and as PNG data under a .bmp name; the name alone must
    // not make a file load.
    ASSERT_TRUE(img.save(bmp, "BMP"));
    ASSERT_TRUE(img.save(png, "PNG"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts with the BMP signature, but the rest is not a valid bitmap.
        f.write("BM\xff\xff\xff\x7f garbage after a huge size field");
    }
    auto load = [](const QString& path, int cx, int cy) {
        return LoadImageA(nullptr, path.toLocal8Bit().constData(), IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE);
    };

    CBitmap b;
    ASSERT_TRUE(b.Attach(load(bmp, 0, 0)));
    BITMAP info{};
    b.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    CBitmap scaled;
    // Non-zero cx and cy scale the bitmap to exactly 8 x 6.
    ASSERT_TRUE(scaled.Attach(load(bmp, 8, 6)));
    scaled.GetBitmap(&info);
    EXPECT_EQ(CSize(info.bmWidth, info.bmHeight), CSize(8, 6));
    EXPECT_EQ(scaled.Image()->pixelColor(3, 3), QColor(0, 128, 255));

    for (const QString& bad : {png, junk, dir.filePath("missing.bmp")})
        EXPECT_EQ(load(bad, 0, 0), nullptr) << bad.toStdString();
    // A valid BMP file asked for as IMAGE_ICON gives null.
    EXPECT_EQ(LoadImageA(nullptr, bmp.toLocal8Bit().constData(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(Paint, ScaleFactorsSnapToTheNearestStep)
{
    // The nearest step wins: 110 is 10 from 100 and 15 from 125; 133 is 8 from 125 and 7 from 140;
    // 50 is raised to the smallest step and 999 lowered to the largest.
    const std::pair<int, DEVICE_SCALE_FACTOR> cases[] = {
        {50, SCALE_100_PERCENT}, {100, SCALE_100_PERCENT}, {110, SCALE_100_PERCENT}, {124, SCALE_125_PERCENT},
        {133, SCALE_140_PERCENT}, {150, SCALE_150_PERCENT}, {195, SCALE_200_PERCENT}, {999, SCALE_500_PERCENT}};
    for (const auto& [percent, factor] : cases)
        EXPECT_EQ(pellix::ui::NearestScaleFactor(percent), factor) << percent;
}

} // namespace

#include "platform/ui/ImageList.h"

namespace {

TEST(Paint, ImageListsCutBitmapsAndDrawWithTheMaskTransparent)
{
    // Two 4x4 images side by side: red with a magenta (mask) corner, then blue.
    CBitmap strip;
    // 8 x 4 at 32 bits per pixel, with no initial bits.
    ASSERT_TRUE(strip.CreateBitmap(8, 4, 1, 32, nullptr));
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // Selected into a temporary DC to paint it, then the old bitmap is selected back before
        // the image list reads strip.
        CBitmap* old = dc.SelectObject(&strip);
        dc.FillSolidRect(0, 0, 4, 4, kRed);
        // The magenta pixel is image 0's top-left corner, which Add turns into mask.
        dc.SetPixel(0, 0, RGB(255, 0, 255));
        dc.FillSolidRect(4, 0, 4, 4, kBlue);
        dc.SelectObject(old);
    }
    CImageList il;
    ASSERT_TRUE(il.Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2));
    // Add cuts the 8-pixel-wide strip into two 4 x 4 images and returns the index of the first, 0.
    EXPECT_EQ(il.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(il.GetImageCount(), 2);
    Canvas c(10, 10);
    // Image 0 at (2, 2): its masked corner lands on (2, 2) and leaves it white.
    il.Draw(&c.dc, 0, CPoint(2, 2), ILD_TRANSPARENT);
    il.Draw(&c.dc, 1, CPoint(6, 6), ILD_NORMAL);
    EXPECT_EQ(c.At(2, 2), kWhite); // masked
    EXPECT_EQ(c.At(3, 3), kRed);
    EXPECT_EQ(c.At(6, 6), kBlue);
    EXPECT_TRUE(il.Remove(0));
    EXPECT_EQ(il.GetImageCount(), 1);
    // There is no image 5, so Remove fails.
    EXPECT_FALSE(il.Remove(5));
}

} // namespace
