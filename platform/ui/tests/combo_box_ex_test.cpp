// The image combo box: items with images, selected images, indent and lParam; a delete notice for
// every item that goes, however it goes; CBN_SELCHANGE for the user's choice. The box comes from a
// dialog template and is taken over by the dialog's object, as form views do.
#include "platform/base/MessageSink.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;

// The template item and the DDX_Control in ComboDlg both use this id; that shared id is how the
// dialog's box object takes over the template's control.
constexpr int kCombo = 1801;
// Shows looks for these exact opaque ARGB values in the grabbed box, so seeing colour i means
// picture i is being drawn.
constexpr QRgb kColours[] = {0xffc00000u, 0xff00c000u, 0xff0000c0u};

DialogTemplate OneCombo()
{
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 200;
    t.cy = 100;
    t.items = {DialogItem("ComboBoxEx32", "", kCombo, 5, 5, 150, 80, WS_VISIBLE | CBS_DROPDOWNLIST)};
    return t;
}

class ComboDlg : public CDialog {
public:
    CComboBoxEx box;
    // Notices are kept in the order they arrive, and the tests compare the whole vector, so both
    // the order and the count matter.
    std::vector<std::string> notices; // "del <index> <lParam>", "selchange"
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kCombo, box); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NMCOMBOBOXEX*>(lParam);
            // The index and lParam are read from the notice itself, so each entry names the item
            // being removed at the moment it goes.
            if (nm->hdr.code == CBEN_DELETEITEM)
                notices.push_back("del " + std::to_string(nm->ceItem.iItem) + " " + std::to_string(nm->ceItem.lParam));
        } else if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == kCombo) {
            notices.push_back("selchange");
        }
        // Every message is passed on after being recorded, so the dialog's own handling still
        // runs.
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

struct ImageCombo : ::testing::Test {
    pellix::ScriptedSink sink;
    // Declared before dlg, so the sink is installed while the dialog is built and is removed only
    // after dlg has been destroyed.
    pellix::ScopedMessageSink scoped{&sink};
    ComboDlg dlg;
    CImageList images;
    void SetUp() override
    {
        ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 0, 3));
        for (QRgb c : kColours) {
            QImage img(16, 16, QImage::Format_ARGB32);
            img.fill(c);
            CBitmap bm;
            ASSERT_TRUE(bm.CreateFromImage(img));
            // Image index i holds kColours[i], because the pictures are added in the array's
            // order.
            images.Add(&bm, CLR_NONE);
        }
        // CreateIndirect runs DoDataExchange, which attaches box; the next check fails if that did
        // not happen.
        ASSERT_TRUE(dlg.CreateIndirect(OneCombo()));
        ASSERT_NE(dlg.box.GetSafeHwnd(), nullptr);
        dlg.box.SetImageList(&images);
        // Three words, each with its picture and, when chosen, the next picture.
        const char* words[] = {"Ball", "Haus", "Baum"};
        for (int i = 0; i < 3; ++i) {
            COMBOBOXEXITEM it{};
            it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
            it.iItem = -1;
            it.pszText = const_cast<LPSTR>(words[i]);
            it.iImage = i;
            // Each selected image is the next picture, wrapping around: Ball 0→1, Haus 1→2, Baum
            // 2→0.
            it.iSelectedImage = (i + 1) % 3;
            it.iIndent = i;
            it.lParam = 100 + i;
            // An iItem of -1 appends, so each insert returns the position it lands at: 0, 1, 2.
            ASSERT_EQ(dlg.box.InsertItem(&it), i);
        }
    }
    void TearDown() override
    {
        // One test destroys the dialog itself, so the window is checked before destroying it
        // again.
        if (dlg.GetSafeHwnd())
            dlg.DestroyWindow();
    }
    // Whether the closed box, as drawn, shows a colour of the pictures.
    bool Shows(QRgb colour)
    {
        const QImage img = dlg.box.GetWidget()->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == colour)
                    return true;
        return false;
    }
};

TEST_F(ImageCombo, ItemsKeepTheirPartsAndTheChosenOneShowsItsSelectedImage)
{
    struct Want {
        const char* text;
        int image, selected, indent;
        LPARAM param;
    };
    const Want want[] = {{"Ball", 0, 1, 0, 100}, {"Haus", 1, 2, 1, 101}, {"Baum", 2, 0, 2, 102}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Eight bytes hold each four-letter word and its terminator.
        char buf[8] = {};
        COMBOBOXEXITEM it{};
        it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
        it.iItem = i;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        ASSERT_TRUE(dlg.box.GetItem(&it));
        EXPECT_STREQ(buf, want[i].text);
        EXPECT_EQ(it.iImage, want[i].image);
        EXPECT_EQ(it.iSelectedImage, want[i].selected);
        EXPECT_EQ(it.iIndent, want[i].indent);
        EXPECT_EQ(it.lParam, want[i].param);
        EXPECT_EQ(dlg.box.GetItemData(i), static_cast<DWORD_PTR>(want[i].param));
    }
    // A short buffer gets a cut, terminated text; an index past the end nothing.
    char small[3] = {'x', 'x', 'x'};
    // The fields are mask, iItem, pszText, cchTextMax and so on; a 3-byte buffer takes "Ha" plus
    // the terminator.
    COMBOBOXEXITEM it{CBEIF_TEXT, 1, small, 3, 0, 0, 0, 0, 0};
    ASSERT_TRUE(dlg.box.GetItem(&it));
    EXPECT_STREQ(small, "Ha");
    // Index 3 is one past the last of the three items.
    it.iItem = 3;
    EXPECT_FALSE(dlg.box.GetItem(&it));

    // The chosen item shows its selected image: Haus (image 1) shows picture 2.
    dlg.box.SetCurSel(1);
    EXPECT_TRUE(Shows(kColours[2]));
    EXPECT_FALSE(Shows(kColours[1]));
    // The mask names only the selected image and the text, so Haus keeps image 1 and its selected
    // image changes from 2 to 1.
    COMBOBOXEXITEM change{CBEIF_SELECTEDIMAGE | CBEIF_TEXT, 1, const_cast<LPSTR>("B\xe4lle"), 0, 0, 1, 0, 0, 0};
    ASSERT_TRUE(dlg.box.SetItem(&change));
    EXPECT_TRUE(Shows(kColours[1]));
    EXPECT_FALSE(Shows(kColours[2]));
    CString text;
    dlg.box.GetLBText(1, text);
    EXPECT_EQ(text, "B\xe4lle");
}

TEST_F(ImageCombo, EveryItemThatGoesIsReported)
{
    // DeleteItem returns the count left, 3 − 1 = 2; index 5 fails with CB_ERR and sends no notice.
    EXPECT_EQ(dlg.box.DeleteItem(1), 2);
    EXPECT_EQ(dlg.box.DeleteItem(5), CB_ERR);
    EXPECT_EQ(dlg.notices, (std::vector<std::string>{"del 1 101"}));
    dlg.box.ResetContent();
    EXPECT_EQ(dlg.box.GetCount(), 0);
    // After Haus goes, Baum sits at index 1 and Ball at 0; ResetContent reports them from the last
    // item back.
    EXPECT_EQ(dlg.notices, (std::vector<std::string>{"del 1 101", "del 1 102", "del 0 100"}));
}

TEST_F(ImageCombo, ItemsLeftWhenTheWindowGoesAreReported)
{
    dlg.DestroyWindow();
    // Destroying the window reports all three items, last first.
    EXPECT_EQ(dlg.notices, (std::vector<std::string>{"del 2 102", "del 1 101", "del 0 100"}));
}

TEST_F(ImageCombo, TheUsersChoiceSendsSelChange)
{
    auto* c = qobject_cast<QComboBox*>(dlg.box.GetWidget());
    ASSERT_NE(c, nullptr);
    c->setCurrentIndex(2);
    // Only the emitted signal stands for the user's choice; expecting a single selchange shows
    // that setCurrentIndex by itself sends none.
    emit c->activated(2);
    EXPECT_EQ(dlg.box.GetCurSel(), 2);
    EXPECT_EQ(dlg.notices, (std::vector<std::string>{"selchange"}));
    EXPECT_TRUE(Shows(kColours[0])); // Baum's selected image
}

} // namespace
