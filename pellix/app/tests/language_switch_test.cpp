// The language strip's choice while a pane shows content of the old language: the whole program
// offscreen, the strip's buttons clicked as the mouse gives them. No pane may go on showing (and
// acting on) the books or lists of the language the learner left.
#include "pellix/app/tests/AppTestFixture.h"
#include "pellix/app/tests/UserInput.h"

#include "craftbay/EditorDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/books/BookView.h"
#include "pellix/panes/SprachSelectorView.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "pellix/wordlists/ListEditorView.h"
#include "platform/ui/VirtualClock.h"

#include <QPointer>
#include <QWidget>

namespace {

namespace fs = std::filesystem;
using namespace pellix::tree;

constexpr UINT kGermanButton = 21423;
constexpr UINT kEnglishButton = 21425;

class LanguageSwitchTest : public AppFixture {
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        m_clock.reset();
    }

    CLeftView& Left() { return *m_app->GetLeftView(); }
    CTreeCtrl& Tree() { return Left().GetTreeCtrl(); }
    CWnd* Pane() { return Left().GetRightPane(); }
    const char* PaneClass() { return Pane() ? Pane()->GetRuntimeClass()->m_lpszClassName : "none"; }

    // An own-texts project of one book in the templates of that language.
    void SaveProject(const char* language, const char* book)
    {
        const fs::path folder = fs::path(pellix::ToUtf8(m_app->CWinAppEx::GetPathVorlagen(LANGUAGE_ALL))) / language;
        fs::create_directories(folder);
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        project.OnNewDocument();
        project.SetActiveBook(project.AddBook(book, ""));
        project.AddText("Eins", "Ein Text", "", -1);
        project.SetTitle("Eigene Lesetexte");
        ASSERT_TRUE(project.OnSaveDocument(Native(folder / "Eigene Lesetexte.bsd")));
    }

    // The child of the parent with that text.
    HTREEITEM Child(HTREEITEM parent, const CString& text)
    {
        for (HTREEITEM node = parent ? Tree().GetChildItem(parent) : nullptr; node; node = Tree().GetNextSiblingItem(node))
            if (Tree().GetItemText(node) == text)
                return node;
        return nullptr;
    }
    HTREEITEM OwnRoot() { return static_cast<HTREEITEM>(Profile()->m_hTreeItems[kSlotOwnMaterialRoot]); }
    HTREEITEM Project()
    {
        for (HTREEITEM node = Tree().GetChildItem(OwnRoot()); node; node = Tree().GetNextSiblingItem(node))
            if (Left().GetItemIconId(node) == kOwnTextsProject)
                return node;
        return nullptr;
    }
    HTREEITEM ListEditor()
    {
        for (HTREEITEM node = Tree().GetChildItem(OwnRoot()); node; node = Tree().GetNextSiblingItem(node))
            if (Left().GetItemIconId(node) == kListEditor)
                return node;
        return nullptr;
    }

    void Select(HTREEITEM node)
    {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(Tree().SelectItem(node));
        pellix::ui::PumpMessages();
    }

    std::unique_ptr<pellix::ui::VirtualClock> m_clock = std::make_unique<pellix::ui::VirtualClock>();
};

// A German book is open in its pane when the learner clicks "English": the pane goes with the
// German book, and the tree and the pane show the English own texts, whose "Kapitel hinzufügen"
// works on the English project. Back in German, the German book is there again.
TEST_F(LanguageSwitchTest, TheBookPaneOfTheOldLanguageGivesWayToTheNewLanguagesTexts)
{
    ASSERT_TRUE(Start());
    SaveProject("de_DE", "Tiere");
    SaveProject("en_US", "Animals");
    Left().BuildOwnTextNodes();
    Select(Child(Project(), "Tiere"));
    ASSERT_STREQ(PaneClass(), "CBookView");

    ClickLanguage(kEnglishButton);
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);
    EXPECT_EQ(dynamic_cast<CBookView*>(Pane()), nullptr) << "the German book's pane stayed";
    const HTREEITEM english = Project();
    ASSERT_NE(english, nullptr);
    EXPECT_NE(Child(english, "Animals"), nullptr);
    EXPECT_EQ(Child(english, "Tiere"), nullptr);
    EXPECT_EQ(Left().GetCurrentItem(), english) << "the English texts take the German book's place";
    EXPECT_EQ(Tree().GetSelectedItem(), english);
    EXPECT_STREQ(PaneClass(), "CTexteEditView");
    EXPECT_TRUE(Left().GetBsdPath(english).Find("en_US") >= 0) << Left().GetBsdPath(english).GetString();

    // A book of the new language opens in its pane as before.
    Select(Child(english, "Animals"));
    EXPECT_STREQ(PaneClass(), "CBookView");
    ClickLanguage(kGermanButton);
    EXPECT_NE(Child(Project(), "Tiere"), nullptr);
    EXPECT_EQ(dynamic_cast<CBookView*>(Pane()), nullptr);
}

// The word-list editor shows the lists of the language chosen last, and so does any pane whose
// node stays (here the recycle bin, which lists its language's books).
TEST_F(LanguageSwitchTest, PanesWhoseNodeStaysAreMadeAnewInTheNewLanguage)
{
    ASSERT_TRUE(Start());
    Select(ListEditor());
    auto* lists = dynamic_cast<CListEditorView*>(Pane());
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(lists->GetTree().GetListFolder().Find("de_DE") >= 0) << lists->GetTree().GetListFolder().GetString();

    ClickLanguage(kEnglishButton);
    EXPECT_EQ(Left().GetCurrentItem(), ListEditor());
    lists = dynamic_cast<CListEditorView*>(Pane());
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(lists->GetTree().GetListFolder().Find("en_US") >= 0) << lists->GetTree().GetListFolder().GetString();

    const HTREEITEM bin = static_cast<HTREEITEM>(Profile()->m_hTreeItems[kSlotTrash]);
    Select(bin);
    ASSERT_STREQ(PaneClass(), "CTrashFormView");
    const QPointer<QWidget> before = Pane()->GetWidget();
    ClickLanguage(kGermanButton);
    EXPECT_STREQ(PaneClass(), "CTrashFormView");
    EXPECT_TRUE(before.isNull()) << "the bin's pane still lists the English books";
    EXPECT_EQ(Left().GetCurrentItem(), bin);
}

} // namespace
