// Owner drawing in the common controls: tab changes the parent can refuse, owner-drawn tabs,
// the trackbar's custom-draw stages, greyed frames, disabled icons, and re-parenting.
#include "platform/ui/Controls.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTabBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class NotifyParent : public CWnd {
public:
    std::vector<UINT> codes;
    // One entry per NM_CUSTOMDRAW: the draw stage in the low bits and the item spec shifted up 24
    // bits. The tests expect stages with no item to log as the bare stage value.
    std::vector<DWORD> stages;
    // Written into *pResult for TCN_SELCHANGING: nonzero refuses the tab change, 0 lets it happen.
    LRESULT refuseChange = 0;
    // Answer to CDDS_PREPAINT. With 0 the trackbar sends no item or post-paint stages; with
    // CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT it sends both.
    DWORD prepaintAnswer = 0;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        auto* h = reinterpret_cast<NMHDR*>(lParam);
        codes.push_back(h->code);
        if (h->code == TCN_SELCHANGING)
            *pResult = refuseChange;
        // The pre-paint stage gets prepaintAnswer, the thumb's item pre-paint gets
        // CDRF_SKIPDEFAULT, and any other stage gets 0.
        if (h->code == NM_CUSTOMDRAW) {
            auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
            stages.push_back(cd->dwDrawStage | (cd->dwItemSpec << 24));
            *pResult = cd->dwDrawStage == CDDS_PREPAINT ? prepaintAnswer
                       : cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == TBCD_THUMB ? CDRF_SKIPDEFAULT
                                                                                               : 0;
        }
        // TRUE marks every notification as handled, so the control uses the *pResult set above.
        return TRUE;
    }
};

// A tab control whose DrawItem records the call instead of painting, showing which items the
// owner-draw path reaches and with what state.
class RecordingTab : public CTabCtrl {
public:
    std::vector<std::pair<UINT, UINT>> drawn; // (item, state)
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_TAB));
        drawn.emplace_back(dis->itemID, dis->itemState);
    }
};

struct OwnerDrawFixture : ::testing::Test {
    NotifyParent parent;
    void SetUp() override { ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0)); }
    // Clicks at client point p with a press and then a release. Each is sent synchronously, so the
    // control has handled the click when Press returns.
    static void Press(QWidget* w, CPoint p)
    {
        const QPoint at(p.x, p.y);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
};

TEST_F(OwnerDrawFixture, TabChangesAskTheParentFirst)
{
    RecordingTab tab;
    ASSERT_TRUE(tab.Create(WS_VISIBLE, CRect(0, 0, 300, 100), &parent, 40));
    tab.InsertItem(0, "Eins");
    tab.InsertItem(1, "Zwei");
    CRect second;
    tab.GetItemRect(1, &second);
    parent.refuseChange = 1;
    Press(tab.GetWidget(), second.CenterPoint());
    EXPECT_EQ(tab.GetCurSel(), 0);
    // A refused change sends no TCN_SELCHANGE.
    EXPECT_EQ(parent.codes, (std::vector<UINT>{TCN_SELCHANGING}));
    parent.refuseChange = 0;
    parent.codes.clear();
    Press(tab.GetWidget(), second.CenterPoint());
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(parent.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));

    CImageList images;
    images.Create(16, 16, ILC_COLOR32, 1, 1);
    // SetImageList returns the list set before it: none at first, then the one being replaced.
    EXPECT_EQ(tab.SetImageList(&images), nullptr);
    EXPECT_EQ(tab.GetImageList(), &images);
    EXPECT_EQ(tab.SetImageList(nullptr), &images);
}

TEST_F(OwnerDrawFixture, OwnerDrawnTabsPaintThroughDrawItem)
{
    RecordingTab tab;
    ASSERT_TRUE(tab.Create(WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(0, 0, 300, 100), &parent, 41));
    tab.InsertItem(0, "Eins");
    tab.InsertItem(1, "Zwei");
    // Item 1 is selected, so it should be drawn with ODS_SELECTED and item 0 with no state bits.
    tab.SetCurSel(1);
    QImage img(300, 100, QImage::Format_RGB32);
    tab.GetWidget()->render(&img);
    EXPECT_EQ(tab.drawn, (std::vector<std::pair<UINT, UINT>>{{0, 0}, {1, ODS_SELECTED}}));
    // Without the style Qt paints the tabs.
    tab.drawn.clear();
    tab.ModifyStyle(TCS_OWNERDRAWFIXED, 0);
    tab.GetWidget()->render(&img);
    EXPECT_TRUE(tab.drawn.empty());
}

TEST_F(OwnerDrawFixture, TrackbarPaintsThroughCustomDrawStages)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE | TBS_NOTICKS, CRect(0, 0, 200, 30), &parent, 42));
    QImage img(200, 30, QImage::Format_RGB32);
    slider.GetWidget()->render(&img);
    EXPECT_EQ(parent.stages, (std::vector<DWORD>{CDDS_PREERASE, CDDS_PREPAINT}));
    parent.stages.clear();
    parent.prepaintAnswer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    slider.GetWidget()->render(&img);
    // Same packing as NotifyParent::stages; the expected list has no tick stage.
    const DWORD channel = CDDS_ITEMPREPAINT | (TBCD_CHANNEL << 24), thumb = CDDS_ITEMPREPAINT | (TBCD_THUMB << 24);
    EXPECT_EQ(parent.stages, (std::vector<DWORD>{CDDS_PREERASE, CDDS_PREPAINT, channel, thumb, CDDS_POSTPAINT}));
}

TEST_F(OwnerDrawFixture, GreyedFramesAndDisabledIcons)
{
    // dc draws straight into img, so filling img later clears the same canvas that GetPixel reads.
    QImage img(40, 40, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&img);
    CRect r(0, 0, 40, 40);
    dc.DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH);
    // x = 39 is the rightmost column of the 40-pixel rectangle, on the frame's outer edge.
    const COLORREF active = dc.GetPixel(39, 20);
    r = CRect(0, 0, 40, 40);
    dc.DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_INACTIVE);
    EXPECT_EQ(dc.GetPixel(39, 20), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_NE(dc.GetPixel(39, 20), active);

    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    HICON icon = pellix::ui::SharedIcon("owner-draw-test-red", {red});
    ASSERT_TRUE(icon);
    img.fill(qRgb(255, 255, 255));
    EXPECT_TRUE(dc.DrawState(CPoint(2, 2), CSize(20, 20), icon, DST_ICON));
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(255, 0, 0));
    EXPECT_TRUE(dc.DrawState(CPoint(2, 2), CSize(20, 20), icon, DST_ICON | DSS_DISABLED));
    const COLORREF grey = dc.GetPixel(10, 10);
    // A greyed pixel has equal red and green; pure red from the icon would have green 0.
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    // The 32-pixel icon is scaled to 20 x 20 at (2, 2), ending at 21; unscaled it would reach 33
    // and cover (25, 25).
    EXPECT_EQ(dc.GetPixel(25, 25), RGB(255, 255, 255)); // drawn at the size asked for
    EXPECT_FALSE(dc.DrawState(CPoint(0, 0), CSize(8, 8), nullptr, DST_ICON));
}

TEST_F(OwnerDrawFixture, APopupBecomesAChildOnlyThroughSetParent)
{
    pellix::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 80;
    t.cy = 40;
    CDialog page;
    ASSERT_TRUE(page.CreateIndirect(t, &parent));
    EXPECT_TRUE(page.GetWidget()->isWindow());
    page.ModifyStyle(WS_POPUP | WS_CAPTION, WS_CHILD);
    EXPECT_TRUE(page.GetWidget()->isWindow()); // the style alone moves nothing
    CSliderCtrl host;
    ASSERT_TRUE(host.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 43));
    page.SetParent(&host);
    EXPECT_FALSE(page.GetWidget()->isWindow());
    EXPECT_EQ(page.GetParent(), &host);
    EXPECT_EQ(page.GetWidget()->parentWidget(), host.GetWidget());
    // Hidden it stays hidden when its new parent shows; as a child it takes any size.
    parent.ShowWindow(SW_SHOW);
    // The page was never shown, so showing its new ancestors leaves it hidden.
    EXPECT_TRUE(page.GetWidget()->isHidden());
    // 150 x 70 is larger than the template's 80 x 40. The client rect must match exactly, with no
    // caption or frame taken off.
    page.MoveWindow(2, 3, 150, 70);
    CRect r;
    page.GetClientRect(&r);
    EXPECT_EQ(r.Width(), 150);
    EXPECT_EQ(r.Height(), 70);
    // host is declared after page and so is destructed first; the page is destroyed here while its
    // host still exists.
    page.DestroyWindow();
}

} // namespace
