// Tree and list-view controls made from a dialog template and taken over by the dialog's own
// objects (SubclassDlgItem, DDX_Control): their items and state go with the window, and every
// notice reaches the dialog through whichever object owns the window now, also when the
// dialog's answer deletes items.
#include "platform/base/MessageSink.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;

constexpr int kTree = 1531;
constexpr int kList = 1532;

DialogTemplate TreeAndList()
{
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 200;
    t.cy = 100;
    t.items = {DialogItem("SysTreeView32", "", kTree, 5, 5, 90, 80, WS_VISIBLE | TVS_HASBUTTONS),
               DialogItem("SysListView32", "", kList, 100, 5, 90, 80, WS_VISIBLE | LVS_REPORT)};
    return t;
}

struct Notice {
    int id;
    UINT code;
    int item; // list row, -1 for the tree
    int sub;  // list column, or the tree's action
    bool operator==(const Notice&) const = default;
};

// Records every WM_NOTIFY; `answer` may act on the control and gives the result.
class NoticeDlg : public CDialog {
public:
    std::vector<Notice> notices;
    std::function<LRESULT(const NMHDR*)> answer;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY)
            return CDialog::WindowProc(message, wParam, lParam);
        const auto* h = reinterpret_cast<const NMHDR*>(lParam);
        Notice n{static_cast<int>(h->idFrom), h->code, -1, 0};
        if (static_cast<int>(h->idFrom) == kList) {
            n.item = reinterpret_cast<const NMLISTVIEW*>(h)->iItem;
            n.sub = reinterpret_cast<const NMLISTVIEW*>(h)->iSubItem;
        } else if (h->code == TVN_SELCHANGED || h->code == TVN_ITEMEXPANDED) {
            n.sub = static_cast<int>(reinterpret_cast<const NMTREEVIEW*>(h)->action);
        }
        notices.push_back(n);
        return answer ? answer(h) : 0;
    }
};

// Takes the list over the way dialogs do, in its data exchange.
class ListDlg : public NoticeDlg {
public:
    CListCtrl list;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kList, list); }
};

struct TakenOverControls : ::testing::Test {
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped{&sink};
};

TEST_F(TakenOverControls, TreeKeepsItsItemsAndNotifiesThroughEveryOwner)
{
    NoticeDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(TreeAndList()));
    // Items put in through the object that made the window stay valid after the take-over.
    auto* made = dynamic_cast<CTreeCtrl*>(dlg.GetDlgItem(kTree));
    ASSERT_NE(made, nullptr);
    const HTREEITEM book = made->InsertItem("Buch");
    CTreeCtrl tree;
    ASSERT_TRUE(tree.SubclassDlgItem(kTree, &dlg));
    EXPECT_EQ(tree.GetItemText(book), "Buch");
    const HTREEITEM page = tree.InsertItem("Seite", book);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_EQ(tree.GetParentItem(page), book);
    auto* w = qobject_cast<QTreeWidget*>(tree.GetWidget());
    ASSERT_NE(w, nullptr);
    QTreeWidgetItem* bookRow = w->topLevelItem(0);
    dlg.notices.clear();

    w->setCurrentItem(bookRow); // the user selects
    bookRow->setExpanded(true);
    emit w->itemClicked(bookRow, 0);
    emit w->itemDoubleClicked(bookRow, 0);
    ASSERT_TRUE(tree.EditLabel(page));
    bookRow->child(0)->setText(0, "Blatt"); // the edit ends; the dialog's answer 0 refuses it
    EXPECT_EQ(tree.GetItemText(page), "Seite");
    EXPECT_TRUE(tree.SelectItem(page));
    EXPECT_TRUE(tree.DeleteItem(page)); // the parent hears of it; the selection moves away
    const std::vector<Notice> want = {
        {kTree, TVN_SELCHANGED, -1, TVC_BYMOUSE}, {kTree, TVN_ITEMEXPANDED, -1, TVE_EXPAND},
        {kTree, static_cast<UINT>(NM_CLICK), -1, 0}, {kTree, static_cast<UINT>(NM_DBLCLK), -1, 0},
        {kTree, TVN_BEGINLABELEDIT, -1, 0}, {kTree, TVN_ENDLABELEDIT, -1, 0},
        {kTree, TVN_SELCHANGED, -1, TVC_UNKNOWN}, {kTree, TVN_DELETEITEM, -1, 0},
        {kTree, TVN_SELCHANGED, -1, TVC_UNKNOWN}};
    EXPECT_EQ(dlg.notices, want);

    // Given back to a plain wrapper, then taken over again: the items are still there and the
    // user's selection still reaches the dialog.
    tree.UnsubclassWindow();
    dlg.notices.clear();
    w->setCurrentItem(nullptr);
    EXPECT_EQ(dlg.notices, (std::vector<Notice>{{kTree, TVN_SELCHANGED, -1, TVC_BYMOUSE}}));
    CTreeCtrl again;
    ASSERT_TRUE(again.SubclassDlgItem(kTree, &dlg));
    EXPECT_EQ(again.GetCount(), 1u);
    EXPECT_EQ(again.GetItemText(book), "Buch");
    again.UnsubclassWindow();
    dlg.DestroyWindow();
}

// The dialog deletes the item whose label edit it is answering.
TEST_F(TakenOverControls, TreeLabelEditSurvivesTheAnswerDeletingTheItem)
{
    NoticeDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(TreeAndList()));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.SubclassDlgItem(kTree, &dlg));
    const HTREEITEM word = tree.InsertItem("Wort");
    tree.InsertItem("Rest");
    dlg.answer = [&](const NMHDR* h) -> LRESULT {
        if (h->code != TVN_ENDLABELEDIT)
            return 0;
        tree.DeleteItem(reinterpret_cast<const NMTVDISPINFOA*>(h)->item.hItem);
        return TRUE; // takes the new text, of an item that is gone
    };
    ASSERT_TRUE(tree.EditLabel(word));
    qobject_cast<QTreeWidget*>(tree.GetWidget())->topLevelItem(0)->setText(0, "neu");
    EXPECT_FALSE(tree.IsValidItem(word));
    EXPECT_EQ(tree.GetCount(), 1u);
    tree.UnsubclassWindow();
    dlg.DestroyWindow();
}

TEST_F(TakenOverControls, ListKeepsItsStateAndNotifiesThroughEveryOwner)
{
    ListDlg dlg; // DDX_Control takes the list over while the dialog is made
    ASSERT_TRUE(dlg.CreateIndirect(TreeAndList()));
    CListCtrl& list = dlg.list;
    ASSERT_EQ(list.GetDlgCtrlID(), kList);
    list.InsertColumn(0, "Wort");
    list.InsertColumn(1, "Silben");
    list.InsertItem(0, "eins");
    list.InsertItem(1, "zwei");
    list.InsertItem(2, "drei");
    list.SetExtendedStyle(LVS_EX_GRIDLINES);
    list.SetSelectionMark(2);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    auto* w = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(w, nullptr);
    dlg.notices.clear();

    w->topLevelItem(1)->setSelected(true); // what a click on the row does
    emit w->itemClicked(w->topLevelItem(1), 0);
    emit w->itemDoubleClicked(w->topLevelItem(2), 1);
    emit w->header()->sectionClicked(1);
    EXPECT_TRUE(list.DeleteItem(0));
    const std::vector<Notice> want = {{kList, LVN_ITEMCHANGED, 1, 0}, {kList, static_cast<UINT>(NM_CLICK), 1, 0},
                                      {kList, static_cast<UINT>(NM_DBLCLK), 2, 1}, {kList, LVN_COLUMNCLICK, -1, 1},
                                      {kList, LVN_DELETEITEM, 0, 0}};
    EXPECT_EQ(dlg.notices, want);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);

    // Given back and taken over by another object: the state is the window's, not the object's.
    list.UnsubclassWindow();
    CListCtrl again;
    ASSERT_TRUE(again.SubclassDlgItem(kList, &dlg));
    EXPECT_EQ(again.GetItemCount(), 2);
    EXPECT_EQ(again.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_GRIDLINES));
    EXPECT_EQ(again.GetSelectionMark(), 1); // still on "drei", one up since row 0 went
    EXPECT_EQ(again.GetHeaderCtrl()->GetItemCount(), 2);
    // Only changes are reported: row 0 stays selected and is not reported again.
    dlg.notices.clear();
    w->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dlg.notices, (std::vector<Notice>{{kList, LVN_ITEMCHANGED, 1, 0}}));
    again.UnsubclassWindow();
    dlg.DestroyWindow();
}

// The dialog empties the list while it is told of the first of several selection changes.
TEST_F(TakenOverControls, ListSelectionNoticesSurviveTheAnswerDeletingRows)
{
    ListDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(TreeAndList()));
    for (int i = 0; i < 3; ++i)
        dlg.list.InsertItem(i, "Zeile");
    dlg.answer = [&](const NMHDR* h) -> LRESULT {
        if (h->code == LVN_ITEMCHANGED)
            dlg.list.DeleteAllItems();
        return 0;
    };
    qobject_cast<QTreeWidget*>(dlg.list.GetWidget())->selectAll();
    EXPECT_EQ(dlg.list.GetItemCount(), 0);
    ASSERT_FALSE(dlg.notices.empty());
    EXPECT_EQ(dlg.notices.front(), (Notice{kList, LVN_ITEMCHANGED, 0, 0}));
    dlg.list.UnsubclassWindow();
    dlg.DestroyWindow();
}

} // namespace
