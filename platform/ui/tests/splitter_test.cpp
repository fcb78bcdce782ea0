// Static splitters: nesting through IdFromRowCol, panes placed by id and sized by their column
// and row info, replacing one pane's view while the others and the active view rule hold.
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSplitter>

#include <string>

namespace {

// PaneA, PaneB and PaneC are empty views. DECLARE_DYNCREATE and IMPLEMENT_DYNCREATE let
// RUNTIME_CLASS hand them to CreateView, which creates them by class, and they let the test
// compare each pane's runtime class name.
class PaneA : public CView {
    DECLARE_DYNCREATE(PaneA)
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PaneA, CView)
class PaneB : public CView {
    DECLARE_DYNCREATE(PaneB)
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PaneB, CView)
class PaneC : public CView {
    DECLARE_DYNCREATE(PaneC)
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PaneC, CView)

// The main window's layout: tree over language strip on the left, the exchangeable pane right.
class NestedFrame : public CFrameWnd {
public:
    // When true, the right pane is made before the inner splitter. The test runs both orders to
    // show that pane ids and sizes do not depend on the order in which panes are created.
    bool rightFirst = false; // make the right pane before the left ones
    // Builds a 1x2 outer splitter whose cell (0,0) holds a 2x1 inner splitter. The inner splitter
    // gets into that cell by being created as outer's child with the id outer.IdFromRowCol(0, 0),
    // not through CreateView. Any failing step returns FALSE, and then frame->Create in Make
    // fails.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        if (!outer.CreateStatic(this, 1, 2))
            return FALSE;
        if (rightFirst && !outer.CreateView(0, 1, RUNTIME_CLASS(PaneC), CSize(100, 100), ctx))
            return FALSE;
        // The inner rows are created bottom first, row 1 before row 0, so each pane's row comes
        // from its id and not from creation order.
        if (!inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0))
            || !inner.CreateView(1, 0, RUNTIME_CLASS(PaneB), CSize(200, 90), ctx)
            || !inner.CreateView(0, 0, RUNTIME_CLASS(PaneA), CSize(200, 150), ctx))
            return FALSE;
        if (!rightFirst && !outer.CreateView(0, 1, RUNTIME_CLASS(PaneC), CSize(100, 100), ctx))
            return FALSE;
        // Both splitters get column 0 at ideal 200 and minimum 100 before RecalcLayout. The test
        // expects inner row 0 to report the 150 height that was passed to CreateView for PaneA.
        outer.SetColumnInfo(0, 200, 100);
        inner.SetColumnInfo(0, 200, 100);
        outer.RecalcLayout();
        inner.RecalcLayout();
        return TRUE;
    }
    // Both are members, so they live exactly as long as the frame. outer is a child of the frame
    // and inner is a child of outer.
    CSplitterWnd outer, inner;
};

class SplitterTest : public testing::Test {
protected:
    // The creation context names doc, so every view that OnCreateClient makes with ctx is attached
    // to doc.
    void Make(bool rightFirst = false)
    {
        // doc is a fixture member, not a heap object, so it must not be deleted when its last view
        // goes. The replacement test destroys the frame and then expects doc to report 0 views.
        doc.m_bAutoDelete = FALSE;
        frame = new NestedFrame; // deletes itself with its window
        frame->rightFirst = rightFirst;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = &doc;
        ASSERT_TRUE(frame->Create(nullptr, "Teilung", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, nullptr, 0, &ctx));
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
    }
    // Tests that destroy the frame themselves set frame to nullptr, so TearDown does not destroy
    // it a second time.
    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow();
    }
    // Screen coordinates let panes of different splitters be compared directly.
    static CRect ScreenRect(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    // Members are built in declaration order, so app exists before doc and before Make creates any
    // frame.
    CWinApp app{"Teilung"};
    CDocument doc;
    NestedFrame* frame = nullptr;
};

TEST_F(SplitterTest, NestedPanesSitByIdAndSize)
{
    // Each pass builds a fresh frame and destroys it at the end of the loop body.
    for (bool rightFirst : {false, true}) {
        SCOPED_TRACE(rightFirst ? "right pane made first" : "left panes first");
        Make(rightFirst);
        CSplitterWnd& outer = frame->outer;
        CSplitterWnd& inner = frame->inner;
        // outer keeps CreateStatic's default id, 0xE900. That is the same id inner has as outer's
        // pane (0,0), which works because the two windows have different parents.
        EXPECT_EQ(outer.GetDlgCtrlID(), 0xE900);
        EXPECT_EQ(outer.GetPane(0, 0), &inner);
        EXPECT_EQ(inner.GetParent(), &outer);
        // The ids follow one pattern: the column adds 1 and the row adds 0x10 to 0xE900. For
        // example, outer (0,1) is 0xE901 and inner (1,0) is 0xE910. Outer's pane (0,0) is inner
        // itself, so its class is CSplitterWnd.
        const struct {
            CSplitterWnd* splitter;
            int row, col, id;
            const char* cls;
        } panes[] = {
            {&outer, 0, 0, 0xE900, "CSplitterWnd"},
            {&outer, 0, 1, 0xE901, "PaneC"},
            {&inner, 0, 0, 0xE900, "PaneA"},
            {&inner, 1, 0, 0xE910, "PaneB"},
        };
        for (const auto& p : panes) {
            EXPECT_EQ(p.splitter->IdFromRowCol(p.row, p.col), p.id);
            CWnd* pane = p.splitter->GetPane(p.row, p.col);
            ASSERT_NE(pane, nullptr);
            EXPECT_STREQ(pane->GetRuntimeClass()->m_lpszClassName, p.cls);
            EXPECT_EQ(pane->GetDlgCtrlID(), p.id);
            // r and c start at -1, so an IsChildPane that returns true without writing them fails
            // the comparisons below.
            int r = -1, c = -1;
            EXPECT_TRUE(p.splitter->IsChildPane(pane, &r, &c));
            EXPECT_EQ(r, p.row);
            EXPECT_EQ(c, p.col);
        }
        // One column or row past the end gives nullptr.
        EXPECT_EQ(outer.GetPane(0, 2), nullptr);
        EXPECT_EQ(inner.GetPane(2, 0), nullptr);

        // Left column at its ideal width, the tree at its ideal height; the last pane has the rest.
        const CRect a = ScreenRect(inner.GetPane(0, 0)), b = ScreenRect(inner.GetPane(1, 0)),
                    c = ScreenRect(outer.GetPane(0, 1)), all = ScreenRect(&outer);
        int cur = 0, min = 0;
        outer.GetColumnInfo(0, cur, min);
        EXPECT_EQ(cur, 200);
        EXPECT_EQ(min, 100);
        inner.GetRowInfo(0, cur, min);
        EXPECT_EQ(cur, 150);
        EXPECT_EQ(a.Width(), 200);
        // GT against right - 1 means GE against right: the right pane starts at or beyond the left
        // column's edge.
        EXPECT_GT(c.left, a.right - 1);
        EXPECT_EQ(c.right, all.right);
        EXPECT_GE(b.top, a.bottom);
        EXPECT_EQ(b.bottom, all.bottom);

        // Growing the frame grows the last column only.
        const int before = c.Width();
        // The frame widens from 800 to 1000. Column 0 stays at 200, so pane (0,1) takes all 200
        // extra pixels.
        frame->MoveWindow(0, 0, 1000, 600);
        outer.GetColumnInfo(0, cur, min);
        EXPECT_EQ(cur, 200);
        EXPECT_EQ(ScreenRect(outer.GetPane(0, 1)).Width(), before + 200);

        // The user drags the bar 50 pixels right: that width stays when the frame changes.
        auto* qs = qobject_cast<QSplitter*>(outer.GetWidget());
        ASSERT_NE(qs, nullptr);
        // In a QSplitter, handle i sits before widget i, so handle(1) is the bar between column 0
        // and column 1.
        QSplitterHandle* bar = qs->handle(1);
        const QPoint from = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2));
        const QPoint to = from + QPoint(50, 0);
        // The event position is local to the bar, and buttons is the set still held, which is why
        // the release passes NoButton. sendEvent delivers at once, so GetColumnInfo already sees
        // the drag.
        auto send = [bar](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
            QMouseEvent e(type, bar->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        outer.GetColumnInfo(0, cur, min);
        // 200 + 50 = 250.
        EXPECT_EQ(cur, 250);
        // After the frame changes to 900x500, column 0 still reports 250: the dragged width has
        // become the column's ideal.
        frame->MoveWindow(0, 0, 900, 500);
        outer.GetColumnInfo(0, cur, min);
        EXPECT_EQ(cur, 250);
        // With frame cleared, the next pass can call Make again and TearDown skips it.
        frame->DestroyWindow();
        frame = nullptr;
    }
}

TEST_F(SplitterTest, ReplacingAPaneKeepsTheOthersAndTheActiveViewRule)
{
    // "new" means the replacement view. An active tree stays active. If the removed right view was
    // active, or nothing was, the replacement becomes active.
    struct {
        const char* activeBefore; // "right", "tree" or "none"
        const char* activeAfter;
    } cases[] = {
        {"right", "new"},
        {"tree", "tree"},
        {"none", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activeBefore);
        Make();
        CSplitterWnd& outer = frame->outer;
        CView* tree = static_cast<CView*>(frame->inner.GetPane(0, 0));
        CWnd* strip = frame->inner.GetPane(1, 0);
        CView* right = static_cast<CView*>(outer.GetPane(0, 1));
        const std::string before = c.activeBefore;
        frame->SetActiveView(before == "right" ? right : before == "tree" ? tree : nullptr);
        // Recorded before the replacement so the left column can be shown not to change width.
        const int leftWidth = ScreenRect(&frame->inner).Width();

        // DeleteView removes the right view, and doc's view count drops from 3 to 2.
        outer.DeleteView(0, 1);
        EXPECT_EQ(outer.GetPane(0, 1), nullptr);
        EXPECT_EQ(doc.GetViewCount(), 2);
        EXPECT_NE(frame->GetActiveView(), right); // never left pointing at the view that went
        CCreateContext ctx;
        ctx.m_pCurrentDoc = &doc;
        // No context: the new view shows the frame's document, from the active view or another.
        ASSERT_TRUE(outer.CreateView(0, 1, RUNTIME_CLASS(PaneB), CSize(10, 10), before == "none" ? &ctx : nullptr));
        outer.RecalcLayout();

        auto* fresh = dynamic_cast<PaneB*>(outer.GetPane(0, 1));
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetDocument(), &doc);
        // The 2 remaining views plus the new one make 3.
        EXPECT_EQ(doc.GetViewCount(), 3);
        EXPECT_EQ(frame->inner.GetPane(0, 0), tree);
        EXPECT_EQ(frame->inner.GetPane(1, 0), strip);
        EXPECT_EQ(outer.GetPane(0, 0), &frame->inner);
        EXPECT_EQ(frame->GetActiveView(), std::string(c.activeAfter) == "tree" ? tree : static_cast<CView*>(fresh));
        // Same place and size as before: right of the left column, which kept its width.
        EXPECT_EQ(ScreenRect(&frame->inner).Width(), leftWidth);
        EXPECT_GT(ScreenRect(fresh).left, ScreenRect(&frame->inner).right - 1);
        EXPECT_EQ(ScreenRect(fresh).right, ScreenRect(&outer).right);
        frame->DestroyWindow();
        frame = nullptr;
        // Destroying the frame removes all three views from doc. Because m_bAutoDelete is FALSE,
        // doc survives for this count and for the next case.
        EXPECT_EQ(doc.GetViewCount(), 0);
    }
}

TEST_F(SplitterTest, RefusesWhatItCannotHold)
{
    Make();
    CSplitterWnd grid, none, tooMany, orphan;
    // A 2x2 grid, zero rows, 17 columns and a null parent are each refused. The shown splitters
    // that succeed are 1x2 and 2x1.
    EXPECT_FALSE(grid.CreateStatic(frame, 2, 2));
    EXPECT_FALSE(none.CreateStatic(frame, 0, 1));
    EXPECT_FALSE(tooMany.CreateStatic(frame, 1, 17));
    EXPECT_FALSE(orphan.CreateStatic(nullptr, 1, 2));
    CCreateContext ctx;
    ctx.m_pCurrentDoc = &doc;
    const struct {
        int row, col;
        CRuntimeClass* cls;
    } refused[] = {
        {0, 1, RUNTIME_CLASS(PaneA)},      // taken
        {0, 2, RUNTIME_CLASS(PaneA)},      // outside
        {-1, 0, RUNTIME_CLASS(PaneA)},
        {1, 0, RUNTIME_CLASS(PaneA)},
        {0, 1, RUNTIME_CLASS(CDocument)},  // not a window
    };
    // Each call targets the frame's existing outer splitter; the trailing output names the failing
    // cell.
    for (const auto& r : refused)
        EXPECT_FALSE(frame->outer.CreateView(r.row, r.col, r.cls, CSize(10, 10), &ctx)) << r.row << "," << r.col;
    // Still 3 views, so no refused CreateView left a view attached to doc.
    EXPECT_EQ(doc.GetViewCount(), 3);
}

} // namespace
