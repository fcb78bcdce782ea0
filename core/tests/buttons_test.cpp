// Owner-drawn buttons drawn into images: greys, the pressed shift, icon over picture, captions,
// the font search with real fonts, the gauge at its edges and the disabled icon.
#include "QtAppFixture.h"
#include "TestDir.h"

#include "core/classes/controls/ButtonBenchmark.h"
#include "core/classes/controls/ButtonColour.h"
#include "core/classes/controls/ButtonWithIcon.h"
#include "core/classes/controls/ControlColours.h"
#include "core/classes/controls/ControlGeometry.h"
#include "core/classes/controls/ProButtonCtrl.h"
#include "platform/base/Resources.h"
#include "platform/ui/IconResource.h"

#include <QImage>

#include <filesystem>
#include <memory>

namespace {

// Resource id under which SetUp registers a solid red 32-pixel icon; the tests find where the icon
// was drawn by looking for pure red pixels, while 7499 is an id the tests expect to fail to load.
constexpr UINT kRedIcon = 7401;

// Makes a square of one colour in ARGB32; the bitmap test converts it to RGB32 before saving it as
// BMP.
QImage Square(int side, QRgb colour)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

class ButtonTest : public QtAppTest {
protected:
    // The icon is registered before any button exists so SetIcon can find it, and the device
    // context is attached to a 160 x 40 RGB32 image so every drawing call lands in pixels the
    // tests can read.
    void SetUp() override
    {
        QtAppTest::SetUp();
        pellix::ui::AddIconResource(m_module, kRedIcon, {Square(32, qRgb(255, 0, 0))});
        parent.CreateEx(0, nullptr, "Eltern", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
        image = QImage(160, 40, QImage::Format_RGB32);
        image.fill(qRgb(250, 250, 250));
        dc = std::make_unique<CDC>();
        dc->AttachImage(&image);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the context goes first, then the parent
        // window, then the application fixture.
        dc.reset();
        parent.DestroyWindow();
        QtAppTest::TearDown();
    }
    // Draws the button into the image as the owner-draw hook would.
    void Draw(CButton& button, UINT state = 0)
    {
        // Refilling the background first keeps pixels from an earlier Draw from passing for this
        // one.
        image.fill(qRgb(250, 250, 250));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.itemAction = ODA_DRAWENTIRE;
        // Only flags such as ODS_DISABLED come in through the state; the pressed shift is checked
        // with state 0 after a real WM_LBUTTONDOWN, so it comes from the button's own mouse
        // handling.
        dis.itemState = state;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = dc->GetSafeHdc();
        // The item rectangle equals both the image and every button's 160 x 40 client area, so
        // pixel coordinates in the tests are button coordinates.
        dis.rcItem = RECT{0, 0, 160, 40};
        button.DrawItem(&dis);
    }
    // Rebuilds a COLORREF, with red in the low byte, so the result compares directly with RGB()
    // values and the colour helpers' results.
    COLORREF Px(int x, int y) const { return RGB(qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))); }
    // True if any pixel of the half-open rectangle has a Qt grey level under 80; caption text and
    // the gauge marker are detected this way without knowing their exact pixels.
    bool AnyDark(const CRect& r) const
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (qGray(image.pixel(x, y)) < 80)
                    return true;
        return false;
    }

    // Declared first, so it is constructed before and destroyed after the window, image and
    // context members.
    pellix::ResourceModuleRegistration m_module{"core-button-tests"};
    CWnd parent;
    QImage image;
    std::unique_ptr<CDC> dc; // made once the application exists
};

TEST_F(ButtonTest, IconWinsOverPictureAndMovesWhenPressed)
{
    const auto dir = UniqueTestDir("buttons");
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "bild.bmp").string();
    QImage picture = Square(20, qRgb(0, 0, 255)).convertToFormat(QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 255, 255)); // the top-left colour is drawn transparent
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "BMP"));

    CButtonWithIcon button;
    ASSERT_TRUE(button.Create("Los", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 160, 40), &parent, 5));
    // SetIcon with an id no module provides returns false and leaves no icon, so the picture
    // loaded next is what gets drawn.
    EXPECT_FALSE(button.SetIcon(7499));
    ASSERT_TRUE(button.LoadBitmap(file.c_str()));
    // A picture loaded from a file leaves the image resource id at 0.
    EXPECT_EQ(button.GetImageRecourceID(), 0);
    Draw(button);
    // The content starts inside the 2-pixel frame, 2 in and 1 down: (4, 3); s = 34.
    EXPECT_EQ(Px(20, 20), RGB(0, 0, 255));
    // Forty pixels in, beyond the 20-pixel picture, the face is not blue, so the picture is not
    // stretched across the button.
    EXPECT_NE(Px(4 + 36, 20), RGB(0, 0, 255));

    // Once the icon loads, the id is recorded and the icon is drawn in place of the picture, from
    // the same content corner (4, 3).
    ASSERT_TRUE(button.SetIcon(kRedIcon));
    EXPECT_EQ(button.GetImageRecourceID(), static_cast<int>(kRedIcon));
    Draw(button);
    EXPECT_EQ(Px(4, 3), RGB(255, 0, 0));
    EXPECT_EQ(Px(20, 20), RGB(255, 0, 0));
    // (3, 3) is still frame, so the icon begins exactly at x = 4.
    EXPECT_NE(Px(3, 3), RGB(255, 0, 0));

    // Pressing moves the content one pixel right and one down: (4, 3) loses the red and (5, 4)
    // gains it; the release puts it back.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Draw(button);
    EXPECT_NE(Px(4, 3), RGB(255, 0, 0));
    EXPECT_EQ(Px(5, 4), RGB(255, 0, 0));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Draw(button);
    EXPECT_EQ(Px(4, 3), RGB(255, 0, 0));

    // Disabled: the icon in the disabled look (grey), at the same place.
    Draw(button, ODS_DISABLED);
    // Grey here means all three channels are equal at a point inside the icon.
    const COLORREF grey = Px(10, 10);
    EXPECT_NE(grey, RGB(255, 0, 0));
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    std::filesystem::remove_all(dir);
}

TEST_F(ButtonTest, ColourSwatchesAndCaptions)
{
    CButtonColour button;
    ASSERT_TRUE(button.Create("", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 160, 40), &parent, 6));
    // Disabled, the face is the luminance grey of the background: black gives 0x969696 and
    // 0xDCFFFF gives 0xC8C8C8, matching LuminanceGrey in the rules test; enabled, the background
    // colour is drawn unchanged.
    button.SetBackGroundColour(RGB(0, 0, 0));
    Draw(button, ODS_DISABLED);
    EXPECT_EQ(Px(80, 12), 0x969696u);
    button.SetBackGroundColour(0xDCFFFF);
    Draw(button, ODS_DISABLED);
    EXPECT_EQ(Px(80, 12), 0xC8C8C8u);
    Draw(button);
    EXPECT_EQ(Px(80, 12), 0xDCFFFFu);

    // Mode 1: two lines are wrapped from the top, one line is centred vertically.
    EXPECT_EQ(button.SetDarstellung(1), 0);
    // The CR LF splits the caption, so text appears in the top band; a single line leaves that
    // band light and darkens the middle.
    button.SetWindowText("Erste\r\nZweite");
    Draw(button);
    EXPECT_TRUE(AnyDark(CRect(8, 6, 150, 12)));
    button.SetWindowText("Eine");
    Draw(button);
    EXPECT_FALSE(AnyDark(CRect(8, 6, 150, 10)));
    EXPECT_TRUE(AnyDark(CRect(6, 14, 150, 28)));
}

TEST_F(ButtonTest, CreateFontFindsTheLargestFittingSize)
{
    CButtonColour button;
    ASSERT_TRUE(button.Create("Lesen", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 120, 40), &parent, 7));
    std::unique_ptr<CFont> font(button.CreateFont("Arial", 400, ""));
    ASSERT_TRUE(font);
    LOGFONTA lf{};
    font->GetLogFont(&lf);
    CDC cdc;
    cdc.CreateCompatibleDC(nullptr);
    // Measures the text with DT_CALCRECT in a memory DC and reports whether the box fits the
    // client area less 3 pixels on the sides and top.
    auto fits = [&](CFont* f, const char* text = "Lesen") {
        CFont* old = cdc.SelectObject(f);
        CRect r(3, 3, 117, 41);
        CRect m = r;
        cdc.DrawText(text, &m, DT_CALCRECT | DT_CENTER);
        cdc.SelectObject(old);
        return m.Width() <= r.Width() && m.Height() <= r.Height();
    };
    EXPECT_TRUE(fits(font.get()));
    // The height lies strictly between 13 and the 40-pixel client height, so a size was searched
    // rather than the 40.0-point start kept.
    EXPECT_LT(std::abs(lf.lfHeight), 40);
    EXPECT_GT(std::abs(lf.lfHeight), 13);

    // From 10.0 points (or less) exactly one font is made, fitting or not.
    const char* longText = "Ein viel zu langer Text fuer diesen Knopf";
    // The long text cannot fit, yet the call returns a font whose height equals a 10-point Arial
    // from CreatePointFont instead of going smaller.
    std::unique_ptr<CFont> small(button.CreateFont("Arial", 100, longText));
    ASSERT_TRUE(small);
    small->GetLogFont(&lf);
    CFont ten;
    ten.CreatePointFont(100, "Arial", &cdc);
    LOGFONTA want{};
    ten.GetLogFont(&want);
    EXPECT_EQ(lf.lfHeight, want.lfHeight);
    EXPECT_FALSE(fits(small.get(), longText));

    // A button never created has no window, and CreateFont returns null for it.
    CButtonColour windowless;
    EXPECT_EQ(windowless.CreateFont("Arial", 200, "x"), nullptr);
}

TEST_F(ButtonTest, GaugeMarkerOnlyWithinTheRange)
{
    CButtonBenchmark gauge;
    ASSERT_TRUE(gauge.Create("Tempo", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 160, 40), &parent, 8));
    const CRect below(0, 37, 160, 40); // under the scale only the marker's base reaches
    gauge.SetPos(50);
    Draw(gauge);
    EXPECT_TRUE(AnyDark(below));
    // Computes the layout for the gauge's own rectangle, range 0..100 and value 50, so the drawn
    // pixels can be checked against g.
    const auto g = pellix::controls::LayoutGauge(CRect(0, 0, 160, 40), 0, 16, 0, 100, 50);
    EXPECT_EQ(Px(g.I.left + g.t, 20), 0u); // the black value column
    // Column 2 of the inner area has the gradient colour GetColorFromLine gives for red, yellow
    // and green over the inner width.
    EXPECT_EQ(Px(g.I.left + 2, 20), pellix::controls::GetColorFromLine(2, g.I.Width(), 0x0000FF, 0x00FFFF, 0x00FF00));

    // 120 lies outside 0..100, so no marker reaches the band below the scale.
    gauge.SetPos(120);
    gauge.SetTextInvalidData("?");
    Draw(gauge);
    EXPECT_FALSE(AnyDark(below));
    // An empty range: nothing divides by zero, the value column stands at the left.
    gauge.SetMinMax(30, 30);
    gauge.SetPos(30);
    Draw(gauge);
    // With min equal to max the offset t is 0, so the black column sits at the inner area's left
    // edge.
    EXPECT_EQ(Px(g.I.left, 20), 0u);
    EXPECT_TRUE(AnyDark(below));
}

TEST_F(ButtonTest, GradientButtonColoursIconsAndGrey)
{
    CProButtonCtrl button;
    ASSERT_TRUE(button.Create("Deutsch", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 160, 40), &parent, 9));
    // GetColors hands back the second colour given, black here.
    button.SetColors(RGB(255, 255, 255), RGB(0, 0, 0));
    COLORREF a = 0, b = 0;
    button.GetColors(a, b);
    EXPECT_EQ(b, 0u);
    Draw(button);
    // The face's first column is pure white and its last matches ProButtonColumn for the same
    // edges.
    const CRect face(5, 2, 156, 37);
    EXPECT_EQ(Px(face.left, 30), RGB(255, 255, 255));
    EXPECT_EQ(Px(face.right - 1, 30), pellix::controls::ProButtonColumn(0xFFFFFF, 0, face.right - 1, face.left, face.right));
    Draw(button, ODS_DISABLED);
    const COLORREF g = Px(80, 30);
    // Disabled, the face is drawn with red equal to blue.
    EXPECT_EQ(GetRValue(g), GetBValue(g));
    // Icons: one missing id is skipped; an icon moves the caption right.
    EXPECT_EQ(button.SetIcon(kRedIcon, 7499), 1);
    EXPECT_EQ(button.GetIconCount(), 1);
    Draw(button);
    EXPECT_EQ(Px(3, 3), RGB(255, 0, 0));
}

} // namespace
