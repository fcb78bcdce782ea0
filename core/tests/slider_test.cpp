// The slider: custom-draw answers, its painted parts, the progress value, freezing on the
// virtual clock and clicks while frozen.
#include "QtAppFixture.h"

#include "core/classes/controls/ControlColours.h"
#include "core/classes/controls/ProSliderCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace {

// Each test gets a fresh virtual clock, a parent window and a vertical slider with range 0..100,
// plus a 40x200 white image that custom draw paints into through dc.
class SliderTest : public QtAppTest {
protected:
    void SetUp() override
    {
        QtAppTest::SetUp();
        // The clock is made before the slider and reset after it is destroyed; the freeze test
        // shows that blinking advances only when this clock is advanced.
        clock = std::make_unique<pellix::ui::VirtualClock>();
        parent.CreateEx(0, nullptr, "Eltern", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
        ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_VERT | TBS_NOTICKS, CRect(10, 10, 50, 210), &parent, 30));
        slider.SetRange(0, 100);
        image = QImage(40, 200, QImage::Format_RGB32);
        image.fill(qRgb(255, 255, 255));
        dc = std::make_unique<CDC>();
        // Binding the DC to the image is what lets Px read back what the slider painted.
        dc->AttachImage(&image);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the DC goes first, then the slider and its
        // parent, and the clock last.
        dc.reset();
        slider.DestroyWindow();
        parent.DestroyWindow();
        clock.reset();
        QtAppTest::TearDown();
    }
    // Builds one NM_CUSTOMDRAW notification for a stage, part, item state and rectangle, with hdc
    // pointing at the test image, and returns the slider's custom-draw answer.
    DWORD Ask(DWORD stage, DWORD_PTR part = 0, UINT state = 0, RECT rc = {0, 0, 0, 0})
    {
        NMCUSTOMDRAW cd{};
        cd.hdr.code = NM_CUSTOMDRAW;
        cd.dwDrawStage = stage;
        cd.hdc = dc->GetSafeHdc();
        cd.dwItemSpec = part;
        cd.uItemState = state;
        cd.rc = rc;
        return static_cast<DWORD>(slider.NotifyParentNm(&cd.hdr));
    }
    // Turns a Qt pixel of the image into a COLORREF so the expectations can be written as RGB or
    // hex colour values.
    COLORREF Px(int x, int y) const { return RGB(qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))); }

    std::unique_ptr<pellix::ui::VirtualClock> clock;
    CWnd parent;
    CProSliderCtrl slider;
    QImage image;
    std::unique_ptr<CDC> dc;
};

TEST_F(SliderTest, CustomDrawAnswersPerStage)
{
    const RECT thumb{5, 50, 35, 60};
    struct Case {
        DWORD stage;
        DWORD_PTR part;
        DWORD answer;
    } cases[] = {
        {CDDS_PREPAINT, 0, CDRF_NOTIFYITEMDRAW},
        {CDDS_POSTPAINT, 0, 0},
        {CDDS_PREERASE, 0, CDRF_SKIPDEFAULT},
        {CDDS_POSTERASE, 0, CDRF_SKIPDEFAULT},
        {CDDS_ITEMPREPAINT, TBCD_CHANNEL, CDRF_SKIPDEFAULT},
        {CDDS_ITEMPREPAINT, TBCD_THUMB, CDRF_SKIPDEFAULT},
        {CDDS_ITEMPREPAINT, TBCD_TICS, 0},
    };
    // The streamed stage/part pair names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.stage, c.part, 0, thumb), c.answer) << c.stage << "/" << c.part;
    // The thumb, painted in its colour; a selected thumb turns the pressed colour.
    EXPECT_EQ(Px(5, 55), 0xC6A482u);
    Ask(CDDS_ITEMPREPAINT, TBCD_THUMB, CDIS_SELECTED, thumb);
    EXPECT_EQ(slider.GetThumbColor(), 0xCC6699u);
    EXPECT_EQ(Px(5, 55), 0xCC6699u);
    // Disabled: the average grey.
    slider.EnableWindow(FALSE);
    Ask(CDDS_ITEMPREPAINT, TBCD_THUMB, 0, thumb);
    EXPECT_EQ(Px(5, 55), pellix::controls::AverageGrey(0xCC6699));
}

TEST_F(SliderTest, LevelFillAndStepping)
{
    slider._EnableBorders(FALSE);
    slider.SetChannelStyle(0);
    slider._SetChColor(RGB(0, 200, 0));
    slider._SetRange32(0, 0);
    slider._SetPos(50);
    Ask(CDDS_ITEMPREPAINT, TBCD_CHANNEL);
    CRect channel;
    slider.GetChannelRect(&channel);
    const int x = channel.CenterPoint().x;
    // With a maximum of 0 nothing is filled, so the channel's centre on row 12 must not show the
    // fill colour.
    EXPECT_NE(Px(x, 12), RGB(0, 200, 0)); // maximum 0: an empty fill
    slider._SetRange32(0, 100);
    Ask(CDDS_ITEMPREPAINT, TBCD_CHANNEL);
    EXPECT_EQ(Px(channel.left - 4, 12), RGB(0, 200, 0)); // the fill's outer band

    // _StepIt wraps by the trackbar's own maximum.
    slider._SetPos(95);
    EXPECT_EQ(slider._SetStep(10), 10);
    // Trace: position 95 plus step 10 is 105, which wraps by the maximum 100 to 5; _StepIt and
    // _OffsetPos both answer the position from before the move.
    EXPECT_EQ(slider._StepIt(), 95);
    EXPECT_EQ(slider._GetPos(), 5);
    EXPECT_EQ(slider._OffsetPos(3), 5);
    EXPECT_EQ(slider._GetPos(), 8);
}

TEST_F(SliderTest, FreezeBlinksAndSwallowsClicks)
{
    slider.SetPos(0);
    const COLORREF thumb = slider.GetThumbColor(), border = slider.GetBorderColor();
    // Freeze toggles: the first call freezes and answers 0, the second unfreezes, answers 1 and
    // restores the saved colours.
    EXPECT_EQ(slider.Freeze(), 0);
    // Each 1000 ms step of the virtual clock flips the blink: after one step thumb and border are
    // grey, after two the thumb takes another colour.
    clock->Advance(1000);
    EXPECT_EQ(slider.GetThumbColor(), 0xCCCCCCu);
    EXPECT_EQ(slider.GetBorderColor(), 0xCCCCCCu);
    clock->Advance(1000);
    EXPECT_EQ(slider.GetThumbColor(), 0xCC6666u);

    // A click while frozen never reaches the trackbar.
    QWidget* w = slider.GetWidget();
    // Sends a left press and release at x 20 straight to the slider's widget, bypassing any window
    // under it.
    auto click = [w](int y) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, y), w->mapToGlobal(QPointF(20, y)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, y), w->mapToGlobal(QPointF(20, y)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    // y 190 is near the bottom of the 200-pixel-tall vertical slider, far from position 0.
    click(190);
    EXPECT_EQ(slider.GetPos(), 0);

    EXPECT_EQ(slider.Freeze(), 1);
    EXPECT_EQ(slider.GetThumbColor(), thumb);
    EXPECT_EQ(slider.GetBorderColor(), border);
    clock->Advance(3000);
    EXPECT_EQ(slider.GetThumbColor(), thumb); // the timer is gone
    click(190);
    // Once unfrozen, the same click does move the thumb.
    EXPECT_NE(slider.GetPos(), 0);
}

} // namespace
