// The panes and the shared list with the running program's navigation tree: the homework-lock
// pane's "later" asks the tree to remove the homework, and a double-click on a list row selects
// the tree node the row names.
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/controls/ListCtrlEx.h"
#include "pellix/panes/LockOnlyHAView.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The tree as the panes see it; it notes its commands and leaves the pane alone on a selection.
class CRecordingLeftView : public CLeftView {
    DECLARE_DYNCREATE(CRecordingLeftView)
public:
    afx_msg LRESULT OnTreeCommandNoted(WPARAM code, LPARAM)
    {
        commands.push_back(code);
        return 0;
    }
    afx_msg void OnSelected(NMHDR*, LRESULT* pResult) { *pResult = 0; }
    DECLARE_MESSAGE_MAP()

public:
    std::vector<WPARAM> commands;
};
IMPLEMENT_DYNCREATE(CRecordingLeftView, CLeftView)
BEGIN_MESSAGE_MAP(CRecordingLeftView, CLeftView)
    ON_MESSAGE(WM_TREECOMMAND, OnTreeCommandNoted)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelected)
END_MESSAGE_MAP()

class CTreeFrame : public CFrameWnd {
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        return outer.CreateStatic(this, 1, 2) &&
               outer.CreateView(0, 0, RUNTIME_CLASS(CRecordingLeftView), CSize(200, 300), ctx) &&
               outer.CreateView(0, 1, CRuntimeClass::FromName("CLockOnlyHAView"), CSize(10, 10), ctx);
    }
    CSplitterWnd outer;
};

TEST(PanesWithTheTree, LockPaneAndListReachTheTree)
{
    const auto dir = UniqueTestDir("panes-tree");
    std::filesystem::remove_all(dir);
    const auto files = pellix::registry::HiveFiles::InFolder(dir.string(), 1);
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    pellix::ScriptedSink messages;
    auto sink = std::make_unique<pellix::ScopedMessageSink>(&messages);
    {
        CPellixApp app;
        CPellixDoc doc;
        doc.m_bAutoDelete = FALSE;
        auto* frame = new CTreeFrame; // deletes itself with its window
        CCreateContext ctx;
        ctx.m_pCurrentDoc = &doc;
        ASSERT_TRUE(frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0, &ctx));
        auto* tree = dynamic_cast<CRecordingLeftView*>(frame->outer.GetPane(0, 0));
        auto* lock = dynamic_cast<CLockOnlyHAView*>(frame->outer.GetPane(0, 1));
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(lock, nullptr);
        app.m_pLeftView = tree;
        EXPECT_EQ(lock->GetLeftView(), tree);

        // "Hausaufgabe später erledigen": the tree removes the homework nodes (command 11).
        lock->SendMessage(WM_COMMAND, MAKEWPARAM(CLockOnlyHAView::kLater, BN_CLICKED), 0);
        pellix::ui::PumpMessages();
        EXPECT_EQ(tree->commands, std::vector<WPARAM>{11});

        // A list row names a tree node by its handle; a double-click selects that node.
        CTreeCtrl& nodes = tree->GetTreeCtrl();
        HTREEITEM first = nodes.InsertItem("Erstes Buch");
        HTREEITEM second = nodes.InsertItem("Zweites Buch");
        CListCtrlEx list;
        ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), lock, 60));
        list.InsertColumn(0, "Buch", LVCFMT_LEFT, 100);
        for (HTREEITEM node : {first, second})
            list.SetItemData(list.InsertItem(list.GetItemCount(), nodes.GetItemText(node)), reinterpret_cast<DWORD_PTR>(node));
        NMLISTVIEW nm{};
        nm.hdr.code = NM_DBLCLK;
        nm.iItem = 1;
        list.NotifyParentNm(&nm.hdr);
        EXPECT_EQ(nodes.GetSelectedItem(), second);
        // A double-click beside the rows selects nothing new.
        nm.iItem = -1;
        list.NotifyParentNm(&nm.hdr);
        EXPECT_EQ(nodes.GetSelectedItem(), second);

        app.m_pLeftView = nullptr;
        frame->DestroyWindow();
    }
    sink.reset();
    pellix::registry::SetDefaultStore(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
