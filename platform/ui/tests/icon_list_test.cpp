// Icon-mode list views (LVS_ICON): large pictures on a grid, items placed by the program and put
// back by Arrange, selection and double-click notices as in report mode.
#include "platform/base/MessageSink.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

#include <QListView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kList = 1701;
constexpr int kPicture = 180;

struct Notice {
    UINT code;
    int item;
    bool operator==(const Notice&) const = default;
};

class Parent : public CWnd {
public:
    std::vector<Notice> notices;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* h = reinterpret_cast<const NMHDR*>(lParam);
            if (h->code == static_cast<UINT>(NM_DBLCLK) || h->code == LVN_ITEMCHANGED)
                notices.push_back({h->code, reinterpret_cast<const NMLISTVIEW*>(h)->iItem});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct IconList : ::testing::Test {
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped{&sink};
    Parent parent;
    CListCtrl list;
    CImageList pictures;
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "icons", WS_POPUP, CRect(0, 0, 700, 500), nullptr, 0));
        // 650 pixels across hold three 180-pixel pictures with their spacing, not four.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_SINGLESEL, CRect(0, 0, 650, 480), &parent, kList));
        ASSERT_TRUE(pictures.Create(kPicture, kPicture, ILC_COLOR32, 0, 4));
        for (QRgb c : {0xffc00000u, 0xff00c000u, 0xff0000c0u, 0xffc0c000u}) {
            QImage img(kPicture, kPicture, QImage::Format_ARGB32);
            img.fill(c);
            CBitmap bm;
            ASSERT_TRUE(bm.CreateFromImage(img));
            pictures.Add(&bm, CLR_NONE);
        }
        list.SetImageList(&pictures, LVSIL_NORMAL);
        for (int i = 0; i < 4; ++i)
            list.InsertItem(i, (CString("Bild ") + CString(std::to_string(i).c_str())).GetString(), i);
    }
    void TearDown() override
    {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    CPoint Pos(int i)
    {
        CPoint p(-1, -1);
        EXPECT_TRUE(list.GetItemPosition(i, &p));
        return p;
    }
};

TEST_F(IconList, PicturesSitOnAGridAndArrangeTakesThemBack)
{
    CRect r;
    ASSERT_TRUE(list.GetItemRect(0, &r, LVIR_BOUNDS));
    EXPECT_GE(r.Width(), kPicture);
    EXPECT_GE(r.Height(), kPicture); // the picture, with its label below

    // Row order: three side by side, the fourth starting the next row.
    const CPoint p0 = Pos(0), p1 = Pos(1), p2 = Pos(2), p3 = Pos(3);
    EXPECT_EQ(p1.y, p0.y);
    EXPECT_EQ(p2.y, p0.y);
    EXPECT_GE(p1.x - p0.x, kPicture);
    EXPECT_GE(p2.x - p1.x, kPicture);
    EXPECT_EQ(p3.x, p0.x);
    EXPECT_GE(p3.y - p0.y, kPicture);

    // Hit tests find the item under a point, and nothing between the rows' ends.
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(CPoint(p1.x + 90, p1.y + 90), &flags), 1);
    EXPECT_EQ(flags, LVHT_ONITEM);
    EXPECT_EQ(list.HitTest(CPoint(640, 470), &flags), -1);
    EXPECT_EQ(flags, LVHT_NOWHERE);

    // Placed by the program, an item stays where it was put until the list is arranged.
    ASSERT_TRUE(list.SetItemPosition(0, POINT{400, 300}));
    EXPECT_EQ(Pos(0), CPoint(400, 300));
    EXPECT_EQ(list.HitTest(CPoint(450, 350)), 0);
    EXPECT_EQ(list.SendMessage(LVM_ARRANGE, LVA_DEFAULT, 0), TRUE);
    EXPECT_EQ(Pos(0), p0);
    EXPECT_EQ(Pos(3), p3);
}

TEST_F(IconList, SelectionAndDoubleClickNotifyAsInReportMode)
{
    auto* view = list.GetWidget()->findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    // The user picks the third picture and double-clicks it.
    const QModelIndex third = view->model()->index(2, 0);
    view->selectionModel()->setCurrentIndex(third, QItemSelectionModel::ClearAndSelect);
    emit view->doubleClicked(third);
    EXPECT_EQ(parent.notices, (std::vector<Notice>{{LVN_ITEMCHANGED, 2}, {static_cast<UINT>(NM_DBLCLK), 2}}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);

    // Selection set by the program shows in the icons too.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(0, QModelIndex()));
}

} // namespace
