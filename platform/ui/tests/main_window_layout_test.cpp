// The main window's layout as a program builds it from these pieces: a template's frame with a
// nested static splitter, a tree view on the left, a form view on the right that the tree
// replaces by another view on the same document.
#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FormView.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

// Resource id of the form view's dialog template and of the edit control on it; the test registers
// that template before the frame is built.
constexpr UINT kIdForm = 7501;
constexpr int kIdcName = 1001;
// Each view's OnInitialUpdate appends its name here, so one comparison after OnFileNew checks both
// that every view was updated and that none was updated twice.
std::vector<std::string> g_updates;

class LayoutDoc : public CDocument {
    DECLARE_DYNCREATE(LayoutDoc)
};
IMPLEMENT_DYNCREATE(LayoutDoc, CDocument)

class NavTree : public CTreeView {
    DECLARE_DYNCREATE(NavTree)
public:
    void OnInitialUpdate() override
    {
        g_updates.push_back("tree");
        // Clearing first keeps the tree at exactly two items even if an initial update reaches it
        // again; the test expects two items both before and after the right pane is replaced.
        GetTreeCtrl().DeleteAllItems();
        HTREEITEM root = GetTreeCtrl().InsertItem("\xDC" "bungen"); // Übungen
        GetTreeCtrl().InsertItem("Lesen", root);
    }
};
IMPLEMENT_DYNCREATE(NavTree, CTreeView)

class Strip : public CView {
    DECLARE_DYNCREATE(Strip)
public:
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override { g_updates.push_back("strip"); }
};
IMPLEMENT_DYNCREATE(Strip, CView)

class HomeForm : public CFormView {
    DECLARE_DYNCREATE(HomeForm)
public:
    HomeForm() : CFormView(kIdForm) {}
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kIdcName, m_strName); }
    void OnInitialUpdate() override
    {
        g_updates.push_back("home");
        // The base call is relied on to move m_strName into the kIdcName edit through
        // DoDataExchange; the test then reads "Anna" back from the edit.
        CFormView::OnInitialUpdate();
    }
    CString m_strName = "Anna";
};
IMPLEMENT_DYNCREATE(HomeForm, CFormView)

class ReadingView : public CView {
    DECLARE_DYNCREATE(ReadingView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(ReadingView, CView)

class MainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(MainFrame)
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        const int w = 200;
        // The outer splitter is one row by two columns; the nested two-row splitter takes the id
        // of the outer pane (0, 0), so it fills the left cell. The template's view class (NavTree)
        // goes on top, Strip below it, and HomeForm on the right. Any failed step returns FALSE,
        // which fails the frame's creation.
        if (!outer.CreateStatic(this, 1, 2)
            || !left.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0))
            || !left.CreateView(1, 0, RUNTIME_CLASS(Strip), CSize(w, 90), ctx)
            || !left.CreateView(0, 0, ctx->m_pNewViewClass, CSize(w, w), ctx)
            || !outer.CreateView(0, 1, RUNTIME_CLASS(HomeForm), CSize(100, 100), ctx))
            return FALSE;
        // Both splitters get an ideal width of 200 and a minimum of 100 for their first column.
        outer.SetColumnInfo(0, w, 100);
        left.SetColumnInfo(0, w, 100);
        return TRUE;
    }
    // As the program's pane switch does it: the document survives losing its last right view.
    BOOL ReplaceRight(CRuntimeClass* cls)
    {
        CView* old = static_cast<CView*>(outer.GetPane(0, 1));
        CDocument* doc = old->GetDocument();
        // Also true when no view is active, so the new pane becomes active in that case too; the
        // test makes the form active first and expects the ReadingView to be active afterwards.
        const bool wasActive = GetActiveView() == old || !GetActiveView();
        doc->m_bAutoDelete = FALSE;
        outer.DeleteView(0, 1);
        // Restored right after the delete so that closing the frame later still frees the
        // document; the test checks that by finding no documents left after DestroyWindow.
        doc->m_bAutoDelete = TRUE;
        CCreateContext ctx;
        ctx.m_pNewViewClass = cls;
        ctx.m_pCurrentDoc = doc;
        // The 10x10 size is only a start; RecalcLayout below fits the new view to its column.
        if (!outer.CreateView(0, 1, cls, CSize(10, 10), &ctx))
            return FALSE;
        if (wasActive)
            SetActiveView(static_cast<CView*>(outer.GetPane(0, 1)));
        outer.RecalcLayout();
        return TRUE;
    }
    CSplitterWnd outer, left;
};
IMPLEMENT_DYNCREATE(MainFrame, CFrameWnd)

TEST(MainWindowLayoutTest, TreeLeftFormRightReplacedByAnotherView)
{
    HINSTANCE module = pellix::RegisterResourceModule("main_window_layout_test");
    pellix::ui::DialogTemplate form;
    form.style = WS_CHILD;
    form.cx = 150;
    form.cy = 60;
    form.items = {pellix::ui::DialogItem("EDIT", "", kIdcName, 7, 7, 100, 14, WS_VISIBLE | WS_BORDER)};
    // A 150x60 child template holding a single bordered edit at kIdcName, registered in this
    // module under kIdForm.
    pellix::ui::RegisterDialogTemplate(module, kIdForm, std::move(form));

    CWinApp app("Layout");
    // Its view class, NavTree, reaches OnCreateClient as ctx->m_pNewViewClass.
    auto* tmpl = new CSingleDocTemplate(0, RUNTIME_CLASS(LayoutDoc), RUNTIME_CLASS(MainFrame), RUNTIME_CLASS(NavTree));
    app.AddDocTemplate(tmpl);
    app.OnFileNew();
    auto* frame = dynamic_cast<MainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    POSITION pos = tmpl->GetFirstDocPosition();
    CDocument* doc = tmpl->GetNextDoc(pos);
    ASSERT_NE(doc, nullptr);

    // Every view got its initial update once; the form shows its data.
    EXPECT_EQ(g_updates, (std::vector<std::string>{"tree", "strip", "home"}));
    auto* tree = dynamic_cast<NavTree*>(frame->left.GetPane(0, 0));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetTreeCtrl().GetCount(), 2u);
    CString name;
    frame->outer.GetPane(0, 1)->GetDlgItemText(kIdcName, name);
    EXPECT_STREQ(name, "Anna");
    // The tree, the strip and the form; after the swap the count is still 3 because ReadingView
    // took the form's place on the same document.
    EXPECT_EQ(doc->GetViewCount(), 3);
    frame->SetActiveView(static_cast<CView*>(frame->outer.GetPane(0, 1)));

    ASSERT_TRUE(frame->ReplaceRight(RUNTIME_CLASS(ReadingView)));
    auto* reading = dynamic_cast<ReadingView*>(frame->outer.GetPane(0, 1));
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->GetDocument(), doc);
    EXPECT_EQ(frame->GetActiveView(), reading);
    EXPECT_EQ(frame->left.GetPane(0, 0), tree);
    EXPECT_EQ(tree->GetTreeCtrl().GetCount(), 2u);
    EXPECT_EQ(doc->GetViewCount(), 3);
    POSITION again = tmpl->GetFirstDocPosition();
    EXPECT_EQ(tmpl->GetNextDoc(again), doc);

    frame->DestroyWindow();
    // Pending events are processed before the template is checked for documents.
    QCoreApplication::processEvents();
    POSITION after = tmpl->GetFirstDocPosition();
    EXPECT_EQ(after, nullptr);
}

} // namespace
