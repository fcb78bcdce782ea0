// The whole program offscreen on a scratch home that holds the demo library: it starts, the tree
// shows the library and the content beside the program, every top node switches the right-hand
// pane, and the profile saved at exit has what the learner changed when the program is reopened.
#include "pellix/app/tests/AppTestFixture.h"

#include "pellix/tree/LeftView.h"
#include "platform/base/Paths.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;

// The demo library of this build (data/library.cmake) beside the program's folder.
fs::path LibraryBuild()
{
    return fs::path(pellix::paths::ProgramDir()).parent_path() / "library";
}

// What a tree node is: its text and the class of the pane it shows.
struct Shown {
    CString text;
    CString pane;
};

} // namespace

class ProgramTest : public AppFixture {
protected:
    // The library as install_library puts it into the documents root (its editor projects lie
    // beside their books, where the tree looks for own texts).
    void InstallDemoLibrary()
    {
        const fs::path root = m_dir / "home/Documents/Morvath/Pellix";
        ASSERT_TRUE(fs::is_directory(LibraryBuild() / "image")) << "the demo library is built with the program";
        fs::create_directories(root);
        fs::copy(LibraryBuild() / "image", root, fs::copy_options::recursive);
    }

    CTreeCtrl& Tree() { return m_app->GetLeftView()->GetTreeCtrl(); }

    std::vector<CString> Children(HTREEITEM parent)
    {
        std::vector<CString> texts;
        for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
            texts.push_back(Tree().GetItemText(item));
        return texts;
    }

    HTREEITEM Find(HTREEITEM parent, const CString& text)
    {
        for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
            if (Tree().GetItemText(item) == text)
                return item;
        return nullptr;
    }

    CString PaneClass()
    {
        CWnd* pane = m_app->GetLeftView()->GetRightPane();
        return pane ? CString(pane->GetRuntimeClass()->m_lpszClassName) : CString("(none)");
    }
};

TEST_F(ProgramTest, StartsShowsTheLibrarySwitchesPanesAndKeepsTheProfile)
{
    InstallDemoLibrary();
    ASSERT_TRUE(Start());
    CLeftView* view = m_app->GetLeftView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Profile(), nullptr);
    EXPECT_EQ(PaneClass(), "CHome") << "a fresh learner is welcomed";

    // The reading types from the configuration folder beside the program.
    const HTREEITEM readingRoot = static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotReadingRoot]);
    ASSERT_NE(readingRoot, nullptr);
    const std::vector<CString> readingTypes = Children(readingRoot);
    EXPECT_GE(readingTypes.size(), 8u);

    // The demo library: its project with its books under the own material.
    const HTREEITEM own = static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotOwnMaterialRoot]);
    ASSERT_NE(own, nullptr);
    std::vector<CString> books;
    for (HTREEITEM project = Tree().GetChildItem(own); project; project = Tree().GetNextSiblingItem(project))
        for (const CString& book : Children(project))
            books.push_back(book);
    EXPECT_NE(std::find(books.begin(), books.end(), "Erste Schritte"), books.end());
    EXPECT_NE(std::find(books.begin(), books.end(), "Geschichten"), books.end());

    // Every top node switches the pane; the tree keeps the node shown.
    std::vector<Shown> shown;
    for (HTREEITEM top = Tree().GetRootItem(); top; top = Tree().GetNextSiblingItem(top)) {
        ASSERT_TRUE(Tree().SelectItem(top));
        pellix::ui::PumpMessages();
        EXPECT_EQ(view->GetCurrentItem(), top) << Tree().GetItemText(top).GetString();
        EXPECT_NE(view->GetRightPane(), nullptr) << Tree().GetItemText(top).GetString();
        shown.push_back({Tree().GetItemText(top), PaneClass()});
    }
    EXPECT_GE(shown.size(), 5u);

    // The learner changes an option and closes the program: the profile is saved.
    Profile()->m_nPasses = 12;
    Profile()->m_mapUsedNodes.SetAt(readingTypes.front(), 1);
    Profile()->SetModifiedFlag(TRUE);
    Close();
    ASSERT_TRUE(fs::exists(DefaultProfile()));

    // Reopened, the profile has it, and the tree marks the used reading type.
    m_app.reset();
    m_exited = false;
    m_messages.Clear();
    ASSERT_TRUE(Start());
    ASSERT_NE(Profile(), nullptr);
    EXPECT_EQ(Profile()->GetPathName(), Native(DefaultProfile()));
    EXPECT_EQ(Profile()->m_nPasses, 12);
    DWORD used = 0;
    EXPECT_TRUE(Profile()->m_mapUsedNodes.Lookup(readingTypes.front(), used));
    for (const auto& box : m_messages.shown())
        ADD_FAILURE() << "unexpected message: " << box.text.GetString();
}
