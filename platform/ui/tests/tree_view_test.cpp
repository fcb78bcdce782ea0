// Tree views: the tree fills the view with the view's style, its notifications reach the view's
// reflected handlers (TVN_DELETEITEM for every item that goes, children first), and what the
// view leaves goes on to its parent once, as a notification from the view.
#include "platform/ui/TreeView.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One notification as a handler received it. Frame entries leave the item null and the data zero,
// because the frame records only the code.
struct Seen {
    std::string who;
    UINT code;
    HTREEITEM item;
    LPARAM data;
};
// Both the view's handlers and the frame append to this shared log in arrival order. Each setup
// and each step clears it first, so every comparison covers only what one action caused.
std::vector<Seen> g_seen;

class LeftView : public CTreeView {
    DECLARE_DYNCREATE(LeftView)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // These bits are added before the base call so the tree control is created with them.
        // TreeFillsTheViewWithItsStyle checks exactly these three.
        cs.style |= TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS;
        return CTreeView::PreCreateWindow(cs);
    }
    afx_msg void OnSelChanged(NMHDR* hdr, LRESULT*) { Record(hdr, reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew); }
    // For a deletion the departing item is described by itemOld, so its handle and data are read
    // from there rather than itemNew.
    afx_msg void OnDeleteItem(NMHDR* hdr, LRESULT*) { Record(hdr, reinterpret_cast<NMTREEVIEW*>(hdr)->itemOld); }
    // Handled here and still passed on.
    afx_msg BOOL OnExpanded(NMHDR* hdr, LRESULT*)
    {
        Record(hdr, reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew);
        // Returning FALSE lets the reflected notification continue to the parent. That is why the
        // expand step expects a second entry from "frame".
        return FALSE;
    }
    void Record(NMHDR* hdr, const TVITEM& item) { g_seen.push_back({"view", hdr->code, item.hItem, item.lParam}); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(LeftView, CTreeView)
BEGIN_MESSAGE_MAP(LeftView, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_DELETEITEM, OnDeleteItem)
    ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDED, OnExpanded)
END_MESSAGE_MAP()

class HostFrame : public CFrameWnd {
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Latches to false once any notification arrives whose sender is not the active view's
        // window or whose id is not 0xE900. Nothing sets it back to true.
        fromView = fromView && hdr->hwndFrom == GetActiveView()->m_hWnd && hdr->idFrom == 0xE900;
        g_seen.push_back({"frame", hdr->code, nullptr, 0});
        return CFrameWnd::OnNotify(wParam, lParam, pResult);
    }
    bool fromView = true;
};

class TreeViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        // The document is a fixture member, so it must not delete itself when the frame and view
        // are destroyed.
        doc.m_bAutoDelete = FALSE;
        frame = new HostFrame;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(LeftView);
        ctx.m_pCurrentDoc = &doc;
        // The context makes the frame create a LeftView attached to doc, which GetActiveView then
        // returns.
        ASSERT_TRUE(frame->Create(nullptr, "Baum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, nullptr, 0, &ctx));
        view = dynamic_cast<LeftView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // Null when a test has already destroyed the frame itself, as the notifications test does
        // at its end.
        if (frame)
            frame->DestroyWindow();
    }
    HTREEITEM Add(const char* text, LPARAM data, HTREEITEM parent = TVI_ROOT)
    {
        // Inserts at top level unless a parent is given. The data value lets the log's entries be
        // matched by number.
        HTREEITEM h = view->GetTreeCtrl().InsertItem(text, parent);
        view->GetTreeCtrl().SetItemData(h, static_cast<DWORD_PTR>(data));
        return h;
    }
    CWinApp app{"Baum"};
    CDocument doc;
    HostFrame* frame = nullptr;
    LeftView* view = nullptr;
};

TEST_F(TreeViewTest, TreeFillsTheViewWithItsStyle)
{
    CTreeCtrl& tree = view->GetTreeCtrl();
    ASSERT_NE(tree.m_hWnd, nullptr);
    EXPECT_EQ(tree.GetParent(), view);
    EXPECT_EQ(tree.GetStyle() & (TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS),
              static_cast<DWORD>(TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS));
    // Resizing after creation checks that the tree follows the view's client area, not only its
    // first size.
    frame->MoveWindow(0, 0, 500, 400);
    CRect v, t;
    view->GetClientRect(&v);
    tree.GetWindowRect(&t);
    EXPECT_EQ(t.Width(), v.Width());
    EXPECT_EQ(t.Height(), v.Height());
    EXPECT_EQ(view->GetDocument(), &doc);
}

TEST_F(TreeViewTest, NotificationsReachTheViewThenTheParent)
{
    CTreeCtrl& tree = view->GetTreeCtrl();
    // Builds books(10) with children first(11) and second(12), and lists(20) with child list(21).
    HTREEITEM books = Add("B\xFC" "cher", 10);
    HTREEITEM first = Add("Erstes", 11, books);
    HTREEITEM second = Add("Zweites", 12, books);
    HTREEITEM lists = Add("Listen", 20);
    HTREEITEM list = Add("Liste", 21, lists);
    // Drops the notifications caused by the inserts, so the steps compare only their own.
    g_seen.clear();

    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<Seen> expected;
    };
    const Step steps[] = {
        {"select", [&] { tree.SelectItem(list); }, {{"view", TVN_SELCHANGED, list, 21}}},
        // Handled by the view and passed on: the parent sees it once, from the view.
        {"expand", [&] { tree.Expand(books, TVE_EXPAND); },
         {{"view", TVN_ITEMEXPANDED, books, 10}, {"frame", TVN_ITEMEXPANDED, nullptr, 0}}},
        {"delete a branch", [&] { tree.DeleteItem(books); },
         {{"view", TVN_DELETEITEM, first, 11}, {"view", TVN_DELETEITEM, second, 12}, {"view", TVN_DELETEITEM, books, 10}}},
        {"delete a missing item", [&] { EXPECT_FALSE(tree.DeleteItem(first)); }, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        g_seen.clear();
        s.act();
        // A count mismatch stops this step, so the index loop never reads past either vector.
        ASSERT_EQ(g_seen.size(), s.expected.size());
        for (size_t i = 0; i < g_seen.size(); ++i) {
            EXPECT_EQ(g_seen[i].who, s.expected[i].who) << i;
            EXPECT_EQ(g_seen[i].code, s.expected[i].code) << i;
            EXPECT_EQ(g_seen[i].item, s.expected[i].item) << i;
            EXPECT_EQ(g_seen[i].data, s.expected[i].data) << i;
        }
    }
    EXPECT_TRUE(frame->fromView);

    // Everything left goes with DeleteAllItems, each item told once (the selection change the
    // deletion causes comes too).
    g_seen.clear();
    tree.DeleteAllItems();
    std::vector<LPARAM> deleted;
    for (const Seen& s : g_seen)
        if (s.code == TVN_DELETEITEM)
            deleted.push_back(s.data);
    // Only lists(20) and its child list(21) remain, and the child is reported first, giving 21
    // then 20.
    EXPECT_EQ(deleted, (std::vector<LPARAM>{21, 20}));
    EXPECT_EQ(tree.GetCount(), 0u);

    // Items still there when the view goes are told too.
    Add("Rest", 30);
    g_seen.clear();
    // Destroying the frame takes the view and tree with it, and the tree still reports the
    // deletion of "Rest" (data 30) as the last entry.
    frame->DestroyWindow();
    // Cleared so TearDown does not destroy the frame a second time.
    frame = nullptr;
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().code, static_cast<UINT>(TVN_DELETEITEM));
    EXPECT_EQ(g_seen.back().data, 30);
}

} // namespace
