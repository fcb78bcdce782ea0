// An own book in a content language that ships no library, the whole program offscreen: the
// learner switches to Spanish with the language strip, the tree offers an empty project of own
// texts, a book with a chapter is written through the editor's dialogs (which compile it), and the
// chapter is read from the reading pane with "Jetzt üben".
#include "pellix/reading/tests/ReadingRoadFixture.h"

#include "craftbay/EditorDoc.h"
#include "craftbay/EditorIds.h"
#include "pellix/books/BookView.h"
#include "pellix/books/TexteEditView.h"

#include <QTimer>

namespace reading_road {

namespace {

constexpr UINT kSpanishButton = 21424;

// Runs fn in the modal dialog that opens next.
void InDialogShownNext(std::function<void(CDialog&)> fn)
{
    QTimer::singleShot(0, [fn = std::move(fn)] {
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dialog, nullptr) << "no dialog opened";
        fn(*dialog);
    });
}

} // namespace

class OwnBookLanguageTest : public ReadingRoadTest {
protected:
    HTREEITEM OwnRoot() { return static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotOwnMaterialRoot]); }
    std::vector<HTREEITEM> Projects()
    {
        std::vector<HTREEITEM> out;
        for (HTREEITEM node = Tree().GetChildItem(OwnRoot()); node; node = Tree().GetNextSiblingItem(node))
            if (Left().GetItemIconId(node) == pellix::tree::kOwnTextsProject)
                out.push_back(node);
        return out;
    }
    // The first node below parent in the pane's book tree with that text, depth first.
    HTREEITEM FindInBookTree(HTREEITEM parent, const CString& text)
    {
        CTreeBookCtrl& tree = View()->GetBookTree();
        for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
             item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == text)
                return item;
            if (HTREEITEM found = FindInBookTree(item, text))
                return found;
        }
        return nullptr;
    }
};

TEST_F(OwnBookLanguageTest, ASpanishBookIsWrittenCompiledAndRead)
{
    ASSERT_TRUE(Start());
    ClickLanguage(kSpanishButton);
    ASSERT_EQ(App().GetLanguageKontent(), LANGUAGE_SPANISH);

    // One project of own texts, empty, in the Spanish templates.
    const std::vector<HTREEITEM> projects = Projects();
    ASSERT_EQ(projects.size(), 1u);
    const CString bsd = Left().GetBsdPath(projects[0]);
    EXPECT_EQ(bsd, Native(Templates() / "Eigene Lesetexte.bsd"));
    EXPECT_NE(bsd.Find("es_ANY"), -1) << bsd.GetString();
    EXPECT_EQ(Tree().GetChildItem(projects[0]), nullptr);

    // "Neues Buch anlegen" in the project's pane.
    ASSERT_TRUE(Select(projects[0]));
    auto* books = dynamic_cast<CTexteEditView*>(Left().GetRightPane());
    ASSERT_NE(books, nullptr);
    InDialogShownNext([](CDialog& dialog) {
        dialog.SetDlgItemText(craftbay::ids::kBookTitle, "Animales");
        dialog.SetDlgItemText(craftbay::ids::kBookDescription, pellix::FromUtf8("En el jardín"));
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    LeftClick(*books->GetDlgItem(CTexteEditView::kNewBook));
    pellix::ui::PumpMessages();
    const HTREEITEM book = Tree().GetChildItem(projects[0]);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(Tree().GetItemText(book), CString("Animales"));

    // A chapter through the text editor: OK compiles the book.
    ASSERT_TRUE(Select(book));
    auto* bookView = dynamic_cast<CBookView*>(Left().GetRightPane());
    ASSERT_NE(bookView, nullptr);
    InDialogShownNext([](CDialog& dialog) {
        dialog.SetDlgItemText(craftbay::ids::kHeading, "El perro");
        dialog.SetDlgItemText(craftbay::ids::kText,
                              pellix::FromUtf8("El perro ladra en el jardín. La gata duerme debajo de la mesa."));
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    LeftClick(*bookView->GetDlgItem(CBookView::kAddChapter));
    pellix::ui::PumpMessages();
    EXPECT_TRUE(fs::exists(Templates() / "Eigene Lesetexte.book" / "Animales.book"));
    EXPECT_EQ(BoxesSaying("erfolgreich auf diesem Computer zur Benutzung"), 1) << "the compile's word";
    EXPECT_EQ(m_messages.shown().size(), 1u);

    // Read from the reading pane.
    const HTREEITEM reading = ReadingNode();
    ASSERT_NE(reading, nullptr);
    ASSERT_TRUE(Show(reading));
    ASSERT_NE(View(), nullptr);
    const HTREEITEM chapter = FindInBookTree(nullptr, "El perro");
    ASSERT_NE(chapter, nullptr) << "the chapter is offered for reading";
    View()->GetBookTree().SelectItem(chapter);
    // The texts folder of a language without a library has no list of segmentations: the box
    // offers what the chapter was compiled in, as the chapter's info does.
    auto* segmentation = static_cast<CComboBox*>(View()->GetDlgItem(CLesenView::kSegmentation));
    std::vector<CString> offered;
    for (int i = 0; i < segmentation->GetCount(); ++i) {
        CString entry;
        segmentation->GetLBText(i, entry);
        offered.push_back(entry);
    }
    EXPECT_EQ(offered, (std::vector<CString>{"Silbenweise", pellix::FromUtf8("Wörter ohne Limit")}));
    EXPECT_EQ(View()->GetBookTree().GetOfferedSegmentations(chapter),
              pellix::FromUtf8("Wörter ohne Limit") + "\r\nSilbenweise\r\n");
    const Seen seen = Practise();
    EXPECT_EQ(seen.readingWindows, 1);
    EXPECT_EQ(seen.windowTitle, "Animales: El perro");
}

// A guest of a network station changes nothing the stations share: a content language without a
// project gets none made, and shows no own texts.
TEST_F(OwnBookLanguageTest, AGuestStationMakesNoProjectForALanguageWithoutOne)
{
    ASSERT_TRUE(Start());
    App().m_hNetworkDriver = ::GetModuleHandle(nullptr); // the network library, as far as the program asks
    App().m_bNetworkConnected = 1;
    App().m_nProfileMode = 0;
    ClickLanguage(kSpanishButton);
    ASSERT_EQ(App().GetLanguageKontent(), LANGUAGE_SPANISH);
    EXPECT_TRUE(Projects().empty());
    EXPECT_FALSE(fs::exists(Templates() / "Eigene Lesetexte.bsd"));
    App().m_hNetworkDriver = nullptr;
}

} // namespace reading_road
