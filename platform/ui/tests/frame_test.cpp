// Command routing through frame, view, document and application; document updates reach views.
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

enum : UINT { ID_IN_VIEW = 41001, ID_IN_DOC = 41002, ID_IN_FRAME = 41003, ID_IN_APP = 41004, ID_IN_BOTH = 41005 };

class TestDoc : public CDocument {
public:
    afx_msg void OnDoc() { g_calls.push_back("doc"); }
    afx_msg void OnBoth() { g_calls.push_back("doc-both"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND(ID_IN_DOC, OnDoc)
    ON_COMMAND(ID_IN_BOTH, OnBoth)
END_MESSAGE_MAP()

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    int updates = 0;
    LPARAM lastHint = 0;
    void OnUpdate(CView*, LPARAM lHint, CObject*) override
    {
        ++updates;
        lastHint = lHint;
    }
    afx_msg void OnView() { g_calls.push_back("view"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_COMMAND(ID_IN_VIEW, OnView)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
public:
    afx_msg void OnFrame() { g_calls.push_back("frame"); }
    afx_msg void OnBoth() { g_calls.push_back("frame-both"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_COMMAND(ID_IN_FRAME, OnFrame)
    ON_COMMAND(ID_IN_BOTH, OnBoth)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("RoutingTest") {}
    afx_msg void OnApp() { g_calls.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_IN_APP, OnApp)
END_MESSAGE_MAP()

TEST(Frames, CommandsRouteFrameViewDocumentApplication)
{
    TestApp app;
    TestDoc doc;
    // The document lives on the stack, so it must not delete itself when its last view is removed
    // as the frame is destroyed at the end.
    doc.m_bAutoDelete = FALSE;
    auto* frame = new TestFrame; // deletes itself with its window
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(TestView);
    ctx.m_pCurrentDoc = &doc;
    // Creating the frame with this context builds one view of the runtime class TestView and
    // attaches it to the document, which the three checks below confirm.
    ASSERT_TRUE(frame->Create(nullptr, "Rahmen", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, nullptr, 0, &ctx));
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), &doc);
    EXPECT_EQ(frame->GetActiveDocument(), &doc);
    EXPECT_EQ(doc.GetViewCount(), 1);

    // Cleared just before the commands, so only the routing below is recorded.
    g_calls.clear();
    // The routing order is view, then document, then frame, then application, and the first
    // handler found ends it. ID_IN_BOTH therefore logs only "doc-both", never "frame-both". 49999
    // has no handler anywhere and adds nothing.
    for (UINT id : std::vector<UINT>{ID_IN_VIEW, ID_IN_DOC, ID_IN_FRAME, ID_IN_APP, ID_IN_BOTH, 49999u})
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    std::vector<std::string> want = {"view", "doc", "frame", "app", "doc-both"};
    EXPECT_EQ(g_calls, want);

    // The initial update reaches the view's OnUpdate once, which makes the count 1 before any
    // UpdateAllViews call.
    frame->InitialUpdateFrame(&doc, FALSE);
    EXPECT_EQ(view->updates, 1);
    doc.UpdateAllViews(nullptr, 5);
    EXPECT_EQ(view->updates, 2);
    EXPECT_EQ(view->lastHint, 5);
    doc.UpdateAllViews(view, 6); // the sender is left out
    EXPECT_EQ(view->updates, 2);

    // The frame's caption follows the document's title, formed as title, " - ", application name.
    doc.SetTitle("Buch");
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, "Buch - RoutingTest");

    // Destroying the frame removes its view from the document, leaving no views.
    frame->DestroyWindow();
    EXPECT_EQ(doc.GetViewCount(), 0);
}

} // namespace

namespace {

TEST(Frames, DeletingASelfDeletingWindowDirectlyDestroysItOnce)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "weg", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100)));
    HWND h = frame->m_hWnd;
    // Deleting the object must also destroy its window exactly once; the window handle saved
    // before the delete must no longer be valid.
    delete frame; // the window goes with the object, without a second delete
    EXPECT_FALSE(IsWindow(h));
}

} // namespace
