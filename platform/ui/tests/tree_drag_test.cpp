// Dragging tree items, on trees a dialog has taken over (SubclassDlgItem): the drag begins with
// TVN_BEGINDRAG / TVN_BEGINRDRAG once the pressed item moved far enough, the dragging tree runs
// it on mouse capture with the drag image and drop-target highlights, and it ends with a drop on
// an item of the same or of another tree, or with Esc. Also the tree's label edit control.
#include "platform/base/MessageSink.h"
#include "platform/ui/Capture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;

constexpr int kLeft = 1701;
constexpr int kRight = 1702;

DialogTemplate TwoTrees()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 220;
    t.cy = 120;
    t.items = {DialogItem("SysTreeView32", "", kLeft, 5, 5, 100, 110, WS_VISIBLE | TVS_HASBUTTONS),
               DialogItem("SysTreeView32", "", kRight, 115, 5, 100, 110, WS_VISIBLE | TVS_HASBUTTONS)};
    return t;
}

// A tree that drags its items the way the program's trees do: the drag image follows the mouse,
// the item under it in this or a sibling tree is the drop target, the button's release drops,
// Esc cancels. Every step is written to `log`.
class DragTree : public CTreeCtrl {
public:
    std::vector<std::string>* log = nullptr;
    HTREEITEM dragged = nullptr;
    CTreeCtrl* target = nullptr; // the tree whose item is highlighted
    std::unique_ptr<CImageList> image;

protected:
    BOOL OnBeginDrag(NMHDR* pNMHDR, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
        dragged = nm->itemNew.hItem;
        Log((nm->hdr.code == TVN_BEGINRDRAG ? "begin right " : "begin ") + Text(this, dragged));
        image.reset(CreateDragImage(dragged));
        image->BeginDrag(0, CPoint(0, 0));
        CPoint screen = nm->ptDrag;
        ClientToScreen(&screen);
        CImageList::DragEnter(nullptr, screen);
        SetCapture();
        return FALSE; // the dialog hears of it too
    }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point)
    {
        if (!dragged)
            return CTreeCtrl::OnMouseMove(nFlags, point);
        CPoint screen = point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
        CTreeCtrl* over = TreeAt(screen);
        CTreeCtrl* was = target;
        HTREEITEM item = nullptr;
        if (over) {
            CPoint p = screen;
            over->ScreenToClient(&p);
            item = over->HitTest(p);
        }
        if (was && was != over)
            was->SelectDropTarget(nullptr);
        target = item ? over : nullptr;
        if (over)
            over->SelectDropTarget(item);
        Log("over " + (item ? Text(over, item) : std::string("nothing")));
    }
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point)
    {
        if (!dragged)
            return CTreeCtrl::OnLButtonUp(nFlags, point);
        HTREEITEM onto = target ? target->GetDropHilightItem() : nullptr;
        Log("drop " + Text(this, dragged) + " on " + (onto ? Text(target, onto) : std::string("nothing")) +
            (target && target != this ? " of the other tree" : ""));
        End();
    }
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point) { OnLButtonUp(nFlags, point); }
    // Esc reaches the tree before the dialog would take it as its cancel key.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (dragged && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
            Log("cancel");
            End();
            return TRUE;
        }
        return CTreeCtrl::PreTranslateMessage(pMsg);
    }
    DECLARE_MESSAGE_MAP()

private:
    void End()
    {
        CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
        ReleaseCapture();
        if (target)
            target->SelectDropTarget(nullptr);
        target = nullptr;
        dragged = nullptr;
        image.reset();
    }
    CTreeCtrl* TreeAt(POINT screen) const
    {
        CWnd* dlg = GetParent();
        CPoint p = screen;
        dlg->ScreenToClient(&p);
        return dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(::ChildWindowFromPoint(dlg->m_hWnd, p)));
    }
    static std::string Text(const CTreeCtrl* tree, HTREEITEM item) { return tree->GetItemText(item).GetString(); }
    void Log(const std::string& s)
    {
        if (log)
            log->push_back(s);
    }
};

BEGIN_MESSAGE_MAP(DragTree, CTreeCtrl)
    ON_NOTIFY_REFLECT_EX(TVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT_EX(TVN_BEGINRDRAG, OnBeginDrag)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

class TreesDlg : public CDialog {
public:
    DragTree left, right;
    std::vector<std::string> log;
    struct EndEdit {
        std::optional<std::string> text;
    };
    std::vector<EndEdit> ends;
    LRESULT endAnswer = TRUE;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* h = reinterpret_cast<const NMHDR*>(lParam);
            if (h->code == TVN_BEGINDRAG || h->code == TVN_BEGINRDRAG) {
                // The tree's own handler runs first, then the dialog's map.
                const LRESULT r = CDialog::WindowProc(message, wParam, lParam);
                log.push_back("dialog hears begin");
                return r;
            }
            if (h->code == TVN_ENDLABELEDIT) {
                const auto* d = reinterpret_cast<const NMTVDISPINFOA*>(h);
                ends.push_back({d->item.pszText ? std::optional<std::string>(d->item.pszText) : std::nullopt});
                return endAnswer;
            }
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// The widget a real mouse event would reach: the one holding the mouse, else the tree's viewport.
void Mouse(CTreeCtrl& tree, QEvent::Type type, POINT client, Qt::MouseButton button, Qt::MouseButtons held)
{
    auto* view = qobject_cast<QTreeWidget*>(tree.GetWidget());
    const QPoint global = view->mapToGlobal(QPoint(client.x, client.y));
    QWidget* to = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : view->viewport();
    QMouseEvent e(type, to->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QCoreApplication::processEvents(); // Qt ends an edit on Enter through a posted call
}

CPoint On(CTreeCtrl& tree, HTREEITEM item)
{
    CRect r;
    EXPECT_TRUE(tree.GetItemRect(item, &r, TRUE));
    return CPoint(r.left + 5, (r.top + r.bottom) / 2);
}

struct TreeDrag : ::testing::Test {
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped{&sink};
    TreesDlg dlg;
    HTREEITEM a = nullptr, b = nullptr, c = nullptr, x = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(dlg.CreateIndirect(TwoTrees()));
        ASSERT_TRUE(dlg.left.SubclassDlgItem(kLeft, &dlg));
        ASSERT_TRUE(dlg.right.SubclassDlgItem(kRight, &dlg));
        dlg.left.log = dlg.right.log = &dlg.log;
        a = dlg.left.InsertItem("A");
        b = dlg.left.InsertItem("B");
        c = dlg.left.InsertItem("C");
        x = dlg.right.InsertItem("X");
    }
    void TearDown() override
    {
        ReleaseCapture();
        CImageList::EndDrag();
        dlg.DestroyWindow();
    }
};

TEST_F(TreeDrag, DroppedOnAnItemOfThisOrTheOtherTree)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool otherTree;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"A on B", Qt::LeftButton, false, {"begin A", "dialog hears begin", "over B", "drop A on B"}},
        {"A on X of the other tree", Qt::LeftButton, true,
         {"begin A", "dialog hears begin", "over X", "drop A on X of the other tree"}},
        {"right button", Qt::RightButton, false, {"begin right A", "dialog hears begin", "over B", "drop A on B"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dlg.log.clear();
        const CPoint from = On(dlg.left, a);
        Mouse(dlg.left, QEvent::MouseButtonPress, from, k.button, k.button);
        // A move within the drag distance is still a click.
        Mouse(dlg.left, QEvent::MouseMove, from + CPoint(1, 0), Qt::NoButton, k.button);
        EXPECT_TRUE(dlg.log.empty());
        Mouse(dlg.left, QEvent::MouseMove, from + CPoint(0, 12), Qt::NoButton, k.button);
        ASSERT_EQ(CWnd::GetCapture(), &dlg.left);
        CTreeCtrl& targetTree = k.otherTree ? static_cast<CTreeCtrl&>(dlg.right) : dlg.left;
        const HTREEITEM targetItem = k.otherTree ? x : b;
        // The target item's point in the dragging tree's coordinates (the mouse is its own).
        CPoint onto = On(targetTree, targetItem);
        targetTree.ClientToScreen(&onto);
        dlg.left.ScreenToClient(&onto);
        Mouse(dlg.left, QEvent::MouseMove, onto, Qt::NoButton, k.button);
        // While dragging: the target is highlighted and the drag image shows under the mouse.
        EXPECT_EQ(targetTree.GetDropHilightItem(), targetItem);
        EXPECT_EQ(targetTree.GetItemState(targetItem, TVIS_DROPHILITED), TVIS_DROPHILITED);
        QRect shown;
        EXPECT_TRUE(pellix::ui::DragImageShown(&shown));
        CPoint screen = onto;
        dlg.left.ClientToScreen(&screen);
        EXPECT_EQ(shown.topLeft(), QPoint(screen.x, screen.y));
        Mouse(dlg.left, QEvent::MouseButtonRelease, onto, k.button, Qt::NoButton);
        EXPECT_EQ(dlg.log, k.want);
        EXPECT_EQ(targetTree.GetDropHilightItem(), nullptr);
        EXPECT_FALSE(pellix::ui::DragImageShown());
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
    }
}

TEST_F(TreeDrag, EscCancels)
{
    const CPoint from = On(dlg.left, c);
    Mouse(dlg.left, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(dlg.left, QEvent::MouseMove, On(dlg.left, a), Qt::NoButton, Qt::LeftButton);
    Mouse(dlg.left, QEvent::MouseMove, On(dlg.left, b), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(dlg.left.GetDropHilightItem(), b);
    Key(dlg.left.GetWidget(), Qt::Key_Escape);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"begin C", "dialog hears begin", "over B", "cancel"}));
    EXPECT_EQ(dlg.left.GetDropHilightItem(), nullptr);
    EXPECT_FALSE(pellix::ui::DragImageShown());
    // The release after the cancel is a plain release: no drop.
    Mouse(dlg.left, QEvent::MouseButtonRelease, On(dlg.left, b), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dlg.log.back(), "cancel");
}

TEST_F(TreeDrag, DragImageIsTheItemsPictureAndText)
{
    std::unique_ptr<CImageList> image(dlg.left.CreateDragImage(a));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageCount(), 1);
    const CSize size = image->GetIconSize();
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    EXPECT_EQ(dlg.left.CreateDragImage(nullptr), nullptr);
    // Dragged with a hot spot: the image's corner sits that far up-left of the point.
    ASSERT_TRUE(image->BeginDrag(0, CPoint(4, 3)));
    ASSERT_TRUE(CImageList::DragEnter(&dlg, CPoint(20, 30)));
    CPoint at, hot;
    ASSERT_NE(CImageList::GetDragImage(&at, &hot), nullptr);
    EXPECT_EQ(at, CPoint(20, 30));
    EXPECT_EQ(hot, CPoint(4, 3));
    CRect win;
    dlg.GetWindowRect(&win);
    QRect shown;
    ASSERT_TRUE(pellix::ui::DragImageShown(&shown));
    EXPECT_EQ(shown.topLeft(), QPoint(win.left + 16, win.top + 27));
    CImageList::DragShowNolock(FALSE);
    EXPECT_FALSE(pellix::ui::DragImageShown());
    CImageList::EndDrag();
    EXPECT_EQ(CImageList::GetDragImage(nullptr, nullptr), nullptr);
}

TEST_F(TreeDrag, LabelEditControlWhileEditing)
{
    struct Case {
        const char* name;
        int key;
        LRESULT answer;
        std::optional<std::string> told;
        const char* after;
    };
    const Case cases[] = {
        {"Enter, taken", Qt::Key_Return, TRUE, "Bee", "Bee"},
        {"Enter, refused", Qt::Key_Return, FALSE, "Bee", "B"},
        {"Esc cancels", Qt::Key_Escape, TRUE, std::nullopt, "B"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dlg.left.SetItemText(b, "B");
        dlg.ends.clear();
        dlg.endAnswer = k.answer;
        EXPECT_EQ(dlg.left.GetEditControl(), nullptr);
        ASSERT_TRUE(dlg.left.EditLabel(b));
        CEdit* edit = dlg.left.GetEditControl();
        ASSERT_NE(edit, nullptr);
        CString text;
        edit->GetWindowText(text);
        EXPECT_EQ(text, "B");
        edit->SetWindowText("Bee");
        Key(edit->GetWidget(), k.key);
        EXPECT_EQ(dlg.left.GetEditControl(), nullptr);
        ASSERT_EQ(dlg.ends.size(), 1u);
        EXPECT_EQ(dlg.ends[0].text, k.told);
        EXPECT_EQ(dlg.left.GetItemText(b), k.after);
    }
}

} // namespace
