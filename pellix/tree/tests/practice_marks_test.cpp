// The tree's practice marks on the whole program: a run keeps the untranslated name of its
// settings node, and the node shows as practised whatever language the interface shows it in
// (German stored, English chosen, English from the machine's locale).
#include "pellix/app/tests/AppTestFixture.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "platform/base/Paths.h"

using namespace pellix::tree;

class PracticeMarks : public AppFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PracticeMarks, APractisedReadingNodeShowsAsPractisedLast)
{
    // The build's program folder holds the translation tables.
    MachineKey().SetStringValue("Path", pellix::paths::ProgramDir().c_str());
    if (GetParam() > 0) {
        MachineKey().SetDWORDValue("SpracheInterface", static_cast<DWORD>(GetParam()));
    } else {
        // Nothing stored: the interface follows the machine's language.
        MachineKey().DeleteValue("SpracheInterface");
        SetEnv("LC_ALL", "en_US.UTF-8");
        SetEnv("LANG", "en_US.UTF-8");
    }
    ASSERT_TRUE(Start());
    CLeftView* tree = m_app->GetLeftView();
    CPellixDoc* doc = Profile();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(doc, nullptr);
    const auto reading = static_cast<HTREEITEM>(doc->m_hTreeItems[kSlotReadingRoot]);
    ASSERT_NE(reading, nullptr);
    const HTREEITEM node = tree->GetTreeCtrl().GetChildItem(reading);
    ASSERT_NE(node, nullptr) << "the configuration folder brings reading settings";
    const HTREEITEM other = tree->GetTreeCtrl().GetNextSiblingItem(node);
    ASSERT_NE(other, nullptr);
    if (GetParam() != 7)
        EXPECT_NE(tree->GetItemText(node), tree->GetItemName(node)) << "the English tree shows translated names";

    // What a reading with a share read stores, then the hint the reading pane sends.
    doc->m_strLastNode = tree->GetItemName(node);
    doc->m_mapUsedNodes.SetAt(tree->GetItemName(other), 0);
    doc->m_mapUsedNodes.SetAt(tree->GetItemName(node), 0);
    doc->UpdateViews(nullptr, 2);
    pellix::ui::PumpMessages();
    EXPECT_EQ(tree->GetItemIconId(node), kReadLast);
    EXPECT_EQ(tree->GetItemIconId(other), kReadDone);
}

INSTANTIATE_TEST_SUITE_P(Interface, PracticeMarks, ::testing::Values(7, 9, -1));
