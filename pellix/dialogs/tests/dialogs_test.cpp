// The rename dialog against a pane that offers a word-list tree or a book list, and the picture
// dialog's fall-back picture, fitting and reward texts.
#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/WinAppEx.h"
#include "core/tests/Screenshot.h"
#include "core/tests/TestDir.h"
#include "core/tests/UserInput.h"
#include "craftbay/EditorIds.h"
#include "craftbay/NewBookDlg.h"
#include "outside/diagnose/ListDialogs.h"
#include "pellix/PellixDoc.h"
#include "pellix/dialogs/RenameObjectDialog.h"
#include "pellix/dialogs/RenameTarget.h"
#include "pellix/dialogs/ShowPictureDialog.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QWidget>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class CDialogTestApp : public CWinAppEx {
public:
    CFileName m_base;
    CFileName GetBaseDir() override { return m_base; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

// A pane with a word-list tree ("Tiere" a list, "Sammlung" a folder) and a book list.
class TestTarget : public CRenameTarget {
public:
    CTreeCtrl* GetRenameTree() override { return useTree ? &tree : nullptr; }
    BOOL IsRenameFolder(HTREEITEM node) override { return node == folder; }
    BOOL IsRenameFolderTaken(const CString& name) override { return name == "Obst"; }
    BOOL RenameTreeItem(HTREEITEM node, const CString& name) override
    {
        renamed.push_back(std::string(tree.GetItemText(node).GetString()) + " -> " + name.GetString());
        return refuse ? FALSE : TRUE;
    }
    CListCtrl* GetRenameList() override { return useTree ? nullptr : &books; }
    BOOL RenameBook(int row, const CString& name) override
    {
        renamed.push_back("row " + std::to_string(row) + " -> " + name.GetString());
        return TRUE;
    }
    bool useTree = true;
    bool refuse = false; // a rename whose save is refused
    CTreeCtrl tree;
    CListCtrl books;
    HTREEITEM list = nullptr;
    HTREEITEM folder = nullptr;
    std::vector<std::string> renamed;
};

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("dialogs");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "base");
        std::filesystem::create_directories(m_dir / "Wortlisten" / "de_DE");
        std::filesystem::create_directories(m_dir / "Vorlagen" / "de_DE");
        const auto files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CDialogTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_base = Path("base");
        m_app->m_PathWortlisten = Path("Wortlisten");
        m_app->m_PathVorlagen = Path("Vorlagen");
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();

        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "pane", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_target.tree.Create(WS_VISIBLE, CRect(0, 0, 200, 200), &m_parent, 10));
        m_target.list = m_target.tree.InsertItem("Tiere");
        m_target.folder = m_target.tree.InsertItem("Sammlung");
        ASSERT_TRUE(m_target.books.Create(WS_VISIBLE | LVS_REPORT, CRect(200, 0, 400, 200), &m_parent, 11));
        m_target.books.InsertColumn(0, "Buch", LVCFMT_LEFT, 100);
        m_target.books.InsertItem(0, "Fibel");
        m_target.books.InsertItem(1, pellix::FromUtf8("Märchen"));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    CString Path(const std::string& relative) const { return CString((m_dir / relative).string().c_str()); }
    std::vector<CString> ShownTexts() const
    {
        std::vector<CString> texts;
        for (const auto& shown : m_messages.shown())
            texts.push_back(shown.text);
        return texts;
    }
    static void Touch(const std::filesystem::path& file) { std::ofstream(file) << "x"; }

    std::unique_ptr<CRenameObjectDialog> Dialog()
    {
        auto dlg = std::make_unique<CRenameObjectDialog>(&m_parent);
        dlg->m_pTarget = &m_target;
        dlg->m_pDoc = m_doc.get();
        return dlg;
    }
    // Runs the dialog modally; `act` runs once it shows.
    static INT_PTR RunModal(CRenameObjectDialog& dlg, std::function<void(CRenameObjectDialog&)> act)
    {
        QTimer::singleShot(0, [&dlg, act] { act(dlg); });
        return dlg.DoModal();
    }
    static void Type(CRenameObjectDialog& dlg, const char* utf8)
    {
        dlg.SetDlgItemText(CRenameObjectDialog::kNewName, pellix::FromUtf8(utf8));
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CRenameObjectDialog::kNewName, EN_CHANGE),
                        reinterpret_cast<LPARAM>(dlg.GetDlgItem(CRenameObjectDialog::kNewName)->GetSafeHwnd()));
    }
    static void PressOk(CRenameObjectDialog& dlg) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

    std::filesystem::path m_dir;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CDialogTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    CWnd m_parent;
    TestTarget m_target;
};

TEST_F(DialogsTest, OkFollowsTheWordListFolder)
{
    Touch(m_dir / "Wortlisten" / "de_DE" / "Pflanzen.wrdlst");
    // A file of the name in the templates folder is no word list: it does not block the name.
    Touch(m_dir / "Vorlagen" / "de_DE" / "Farben.wrdlst");
    m_target.tree.SelectItem(m_target.list);
    auto dlg = Dialog();
    ASSERT_TRUE(dlg->Create(CRenameObjectDialog::IDD, &m_parent));
    EXPECT_EQ(dlg->m_strOldName, "Tiere");
    CString shown;
    dlg->GetDlgItemText(CRenameObjectDialog::kNewName, shown);
    EXPECT_EQ(shown, "Tiere");
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"Pflanzen", false}, {" Pflanzen ", false}, {"Farben", true}, {"TIERE", true},
        {"", false},         {"  ", false},         {"Vögel", true},
    };
    for (const auto& c : cases) {
        Type(*dlg, c.name);
        EXPECT_EQ(dlg->GetDlgItem(IDOK)->IsWindowEnabled() != FALSE, c.ok) << c.name;
    }
    dlg->m_strNewName = "Pflanzen";
    EXPECT_EQ(dlg->GetNewFilePath(), Path("Wortlisten/de_DE/Pflanzen.wrdlst"));
    dlg->DestroyWindow();
}

TEST_F(DialogsTest, RenamesTheSelectedListOrFolder)
{
    const struct {
        const char* title;
        HTREEITEM TestTarget::*node;
        const char* name;
        INT_PTR result;
        const char* renamed;
        bool refused = false; // the rename's save is refused
    } cases[] = {
        {"list", &TestTarget::list, " Haustiere ", IDOK, "Tiere -> Haustiere"},
        // 26 characters: too long for a list, the dialog stays open with the message...
        {"long list", &TestTarget::list, "Abcdefghijklmnopqrstuvwxyz", IDCANCEL, nullptr},
        // ...and fine for a folder.
        {"long folder", &TestTarget::folder, "Abcdefghijklmnopqrstuvwxyz", IDOK, "Sammlung -> Abcdefghijklmnopqrstuvwxyz"},
        // A refused save keeps the dialog with the typed name (the target said why).
        {"refused list", &TestTarget::list, "Haustiere", IDCANCEL, "Tiere -> Haustiere", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        m_target.renamed.clear();
        m_target.refuse = c.refused;
        m_messages.Clear();
        m_target.tree.SelectItem(m_target.*(c.node));
        auto dlg = Dialog();
        const INT_PTR result = RunModal(*dlg, [&](CRenameObjectDialog& d) {
            Type(d, c.name);
            PressOk(d);
            if (c.result == IDCANCEL) {
                EXPECT_EQ(CWnd::FromWidget(QApplication::activeModalWidget()), &d) << "the dialog stays";
                EXPECT_EQ(m_messages.shown().size(), c.refused ? 0u : 1u); // the length limit's message
                m_messages.QueueAnswer(IDYES); // the typed name may go
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        });
        EXPECT_EQ(result, c.result);
        if (c.renamed)
            EXPECT_EQ(m_target.renamed, std::vector<std::string>{c.renamed});
        else
            EXPECT_TRUE(m_target.renamed.empty());
    }
}

TEST_F(DialogsTest, RenamesTheSelectedBookAndUpdatesTheProfile)
{
    m_target.useTree = false;
    m_target.books.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    auto dlg = Dialog();
    m_doc->SetModifiedFlag(FALSE);
    const INT_PTR result = RunModal(*dlg, [&](CRenameObjectDialog& d) {
        EXPECT_EQ(d.m_strOldName, pellix::FromUtf8("Märchen"));
        EXPECT_EQ(d.m_nSelectedRow, 1);
        // Its own name in other capitals stays allowed.
        Type(d, "MÄRCHEN");
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        Type(d, "Sagen");
        PressOk(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_target.renamed, std::vector<std::string>{"row 1 -> Sagen"});
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(DialogsTest, NothingSelectedShowsTheMessageAndCloses)
{
    for (bool tree : {true, false}) {
        SCOPED_TRACE(tree ? "word-list editor" : "own books");
        m_target.useTree = tree;
        m_messages.Clear();
        auto dlg = Dialog();
        EXPECT_EQ(dlg->DoModal(), IDCANCEL);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, pellix::FromUtf8("Es ist kein Objekt markiert, das umbenannt werden kann"));
        EXPECT_EQ(m_messages.shown()[0].caption, "Fehler");
        EXPECT_TRUE(m_target.renamed.empty());
    }
}

TEST_F(DialogsTest, QuietRenameAsksFirst)
{
    m_target.useTree = false;
    m_target.books.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    for (int answer : {IDNO, IDYES}) {
        m_messages.Clear();
        m_target.renamed.clear();
        m_messages.QueueAnswer(answer);
        auto dlg = Dialog();
        dlg->m_strOldName = "Fibel";
        dlg->m_strNewName = "Erstes Buch ";
        ASSERT_TRUE(dlg->InitFromParent());
        EXPECT_TRUE(dlg->m_bQuiet);
        EXPECT_EQ(dlg->m_strNewName, "Erstes Buch "); // the caller's names stay
        EXPECT_EQ(dlg->DoRename(), answer == IDYES);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].caption, "Fibel");
        if (answer == IDYES)
            EXPECT_EQ(m_target.renamed, std::vector<std::string>{"row 0 -> Erstes Buch"});
        else
            EXPECT_TRUE(m_target.renamed.empty());
    }
}

namespace {

void Settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// The field focused in its active window, its text chosen, and the text typed over it one key a
// character, as the keyboard does.
void TypeOver(CWnd& dialog, int field, const char* utf8)
{
    MakeActive(dialog);
    CWnd* edit = dialog.GetDlgItem(field);
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    for (int i = 0; i < 100 && QApplication::focusWidget() != edit->GetWidget(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit->GetWidget());
    static_cast<CEdit*>(edit)->SetSel(0, -1);
    for (const QChar ch : QString::fromUtf8(utf8)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
}

// The text put on the clipboard and pasted over the field's whole text with Ctrl+V.
void PasteOver(CWnd& dialog, int field, const char* utf8)
{
    TypeOver(dialog, field, "");
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &paste);
}

CString TextOf(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

} // namespace

// One limit for each kind of name, on every road that names it, said beside the field or in the
// refusal, in the interface's language; a name within it is taken whole, a longer one is refused,
// never cut. A book title: 35 characters, a word list: 25, a folder: none.
TEST_F(DialogsTest, EveryRoadSaysItsNameLimitAndNeverCuts)
{
    std::filesystem::copy_file(std::filesystem::path(PELLIX_DATA_DIR) / "en_US.csv", m_dir / "base" / "en_US.csv");
    const char* book30 = "Märchen für Jörg – Frühjahr 26";
    const char* book44 = "Märchen für Jörg – Frühjahr und Sommer 2026!";
    const char* folder34 = "Mein Ordner für Übungen mit Tieren";
    const struct {
        LANGUAGES_TYPE language;
        const char* book;   // the note of a book title's field
        const char* list;   // the note of a list name's field
        const char* tooLongBook;
        const char* tooLongList;
    } languages[] = {
        {LANGUAGE_GERMAN, "(höchstens 35 Zeichen)", "(höchstens 25 Zeichen)",
         "Bitte geben Sie höchstens 35 Zeichen ein.", "Bitte geben Sie höchstens 25 Zeichen ein."},
        {LANGUAGE_ENGLISH, "(35 characters at most)", "(25 characters at most)",
         "Please enter no more than 35 characters.", "Please enter no more than 25 characters."},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language == LANGUAGE_ENGLISH ? "English" : "German");
        ASSERT_TRUE(m_app->SetLanguageInterface(l.language));

        // The rename dialog: a book takes 30 characters whole and stops at 35, a list stops at
        // 25, a folder takes a long name whole; the limit stands beside the field, and the keys
        // past it are refused with the reason, once for the burst.
        const struct {
            const char* what;
            bool tree;
            HTREEITEM TestTarget::*node;
            const char* typed;
            const char* kept;
            const char* note;
            const char* renamed;
            const char* told;
        } dialogs[] = {
            {"book", false, nullptr, book30, book30, l.book, "row 1 -> ", nullptr},
            {"long book", false, nullptr, book44, "Märchen für Jörg – Frühjahr und Som", l.book, nullptr, l.tooLongBook},
            {"list", true, &TestTarget::list, "Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnopqrstuvwxy", l.list, nullptr,
             l.tooLongList},
            {"folder", true, &TestTarget::folder, folder34, folder34, "", "Sammlung -> ", nullptr},
        };
        for (const auto& d : dialogs) {
            SCOPED_TRACE(d.what);
            m_target.useTree = d.tree;
            m_target.renamed.clear();
            m_messages.Clear();
            if (d.tree)
                m_target.tree.SelectItem(m_target.*(d.node));
            else
                m_target.books.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
            auto dlg = Dialog();
            CString shown, note;
            RunModal(*dlg, [&](CRenameObjectDialog& r) {
                TypeOver(r, CRenameObjectDialog::kNewName, d.typed);
                Settle();
                SaveScreenshot(r, (std::string("rename-") + (l.language == LANGUAGE_ENGLISH ? "en-" : "de-") + d.what).c_str());
                shown = TextOf(r, CRenameObjectDialog::kNewName);
                note = TextOf(r, CRenameObjectDialog::kNote);
                if (!d.renamed)
                    m_messages.QueueAnswer(IDYES); // the typed name may go
                r.SendMessage(WM_COMMAND, MAKEWPARAM(d.renamed ? IDOK : IDCANCEL, BN_CLICKED), 0);
            });
            EXPECT_EQ(shown, pellix::FromUtf8(d.kept)) << "the field stops at the limit, nothing given is cut";
            EXPECT_EQ(note, pellix::FromUtf8(d.note));
            std::vector<CString> texts = ShownTexts();
            if (!d.renamed && !texts.empty())
                texts.pop_back(); // the question before the typed name goes
            EXPECT_EQ(texts, d.told ? std::vector<CString>{pellix::FromUtf8(d.told)} : std::vector<CString>{});
            if (d.renamed)
                EXPECT_EQ(m_target.renamed, std::vector<std::string>{d.renamed + std::string(pellix::FromUtf8(d.typed).View())});
        }

        // A name pasted longer than the limit is refused whole, with the reason.
        {
            SCOPED_TRACE("pasted list name");
            m_target.useTree = true;
            m_target.tree.SelectItem(m_target.list);
            m_messages.Clear();
            auto dlg = Dialog();
            CString shown;
            RunModal(*dlg, [&](CRenameObjectDialog& r) {
                PasteOver(r, CRenameObjectDialog::kNewName, "Waldtiere und Wiesentiere XYZ");
                Settle();
                shown = TextOf(r, CRenameObjectDialog::kNewName);
                r.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
            EXPECT_EQ(shown, "Tiere") << "nothing of it is taken";
            EXPECT_EQ(ShownTexts(), std::vector<CString>{pellix::FromUtf8(l.tooLongList)});
        }

        // The book list's in-place edit brings its name to the rename without the dialog: a longer
        // one is refused with the reason before anything is asked. (The word-list tree's own
        // in-place edit is the tree's, tested with it.)
        const struct {
            const char* what;
            bool tree;
            const char* name;
            const char* told;
        } inPlace[] = {
            {"book", false, book44, l.tooLongBook},
        };
        for (const auto& i : inPlace) {
            SCOPED_TRACE(std::string("in place, ") + i.what);
            m_target.useTree = i.tree;
            m_target.renamed.clear();
            m_messages.Clear();
            if (i.tree)
                m_target.tree.SelectItem(m_target.list);
            else
                m_target.books.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
            auto dlg = Dialog();
            dlg->m_strOldName = i.tree ? CString("Tiere") : pellix::FromUtf8("Märchen");
            dlg->m_strNewName = pellix::FromUtf8(i.name);
            ASSERT_TRUE(dlg->InitFromParent());
            EXPECT_FALSE(dlg->DoRename());
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].text, pellix::FromUtf8(i.told));
            EXPECT_TRUE(m_target.renamed.empty());
        }

        // A new book and a new list: the note beside the field, and a name longer than it
        // (a list's proposal) refused by OK with the reason.
        {
            SCOPED_TRACE("new book");
            m_messages.Clear();
            CNewBookDlg book(nullptr, nullptr);
            CString note, typed;
            std::vector<CString> toldWhileTyping;
            bool open = false;
            QTimer::singleShot(0, [&] {
                for (CWnd* child = book.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
                    CString text;
                    child->GetWindowText(text);
                    if (text.Find('3') >= 0)
                        note = text;
                }
                TypeOver(book, craftbay::ids::kBookTitle, book44);
                Settle();
                typed = TextOf(book, craftbay::ids::kBookTitle);
                toldWhileTyping = ShownTexts();
                book.SetDlgItemText(craftbay::ids::kBookTitle, pellix::FromUtf8(book44));
                book.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                open = book.IsWindowVisible() != FALSE;
                book.EndDialog(IDCANCEL);
            });
            book.DoModal();
            EXPECT_EQ(note, pellix::FromUtf8(l.book));
            EXPECT_EQ(typed, pellix::FromUtf8("Märchen für Jörg – Frühjahr und Som"));
            EXPECT_EQ(toldWhileTyping, std::vector<CString>{pellix::FromUtf8(l.tooLongBook)});
            EXPECT_TRUE(open) << "refused";
            ASSERT_FALSE(m_messages.shown().empty());
            EXPECT_EQ(m_messages.shown().back().text, pellix::FromUtf8(l.tooLongBook));
        }
        {
            SCOPED_TRACE("new list");
            m_messages.Clear();
            CNewWortlisteDialog list(nullptr);
            CString note, typed;
            bool open = false;
            QTimer::singleShot(0, [&] {
                note = TextOf(list, CNewWortlisteDialog::IDC_NOTE);
                list.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                open = list.IsWindowVisible() != FALSE;
                TypeOver(list, CNewWortlisteDialog::IDC_NAME, "Waldtiere und Wiesentiere XYZ");
                Settle();
                typed = TextOf(list, CNewWortlisteDialog::IDC_NAME);
                list.EndDialog(IDCANCEL);
            });
            list.DoModal(Path("Wortlisten/de_DE"), "Tiere vom Bauernhof und aus dem Wald");
            EXPECT_EQ(note, pellix::FromUtf8(l.list));
            EXPECT_TRUE(open) << "refused";
            EXPECT_EQ(typed, "Waldtiere und Wiesentiere");
            // OK's refusal, then the keys'.
            EXPECT_EQ(ShownTexts(), std::vector<CString>(2, pellix::FromUtf8(l.tooLongList)));
        }
    }
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_GERMAN));
}

// A name another object of the same kind has leaves OK grey and says why beside the field,
// while it is typed; a name only another kind has is free. Word lists are files of the list
// folder, folders the tree's ("Obst" is one), books the other rows ("Fibel").
TEST_F(DialogsTest, ATakenNameIsSaidForItsOwnKindOnly)
{
    Touch(m_dir / "Wortlisten" / "de_DE" / "Pflanzen.wrdlst");
    Touch(m_dir / "Wortlisten" / "de_DE" / "Farben.wrdlst");
    const CString taken = "Dieser Name existiert bereits";
    const struct {
        const char* what;
        HTREEITEM TestTarget::*node; // null: the book in row 1
        const char* typed;
        bool isTaken;
    } cases[] = {
        {"list, another list's name", &TestTarget::list, "Pflanzen", true},
        {"list, a free name", &TestTarget::list, "Pilze", false},
        {"list, a folder's name", &TestTarget::list, "Obst", false},
        {"list, a book's name", &TestTarget::list, "Fibel", false},
        {"folder, another folder's name", &TestTarget::folder, "Obst", true},
        {"folder, a list's name", &TestTarget::folder, "Pflanzen", false},
        {"book, another book's title", nullptr, "fibel", true},
        {"book, a list's name", nullptr, "Farben", false},
        {"book, its own title in capitals", nullptr, "MÄRCHEN", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_target.useTree = c.node != nullptr;
        if (c.node)
            m_target.tree.SelectItem(m_target.*(c.node));
        else
            m_target.books.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        auto dlg = Dialog();
        CString note;
        bool ok = false;
        RunModal(*dlg, [&](CRenameObjectDialog& r) {
            TypeOver(r, CRenameObjectDialog::kNewName, c.typed);
            note = TextOf(r, CRenameObjectDialog::kNote);
            ok = r.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
            m_messages.QueueAnswer(IDYES); // the typed name may go
            r.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(ok, !c.isTaken);
        EXPECT_EQ(note == taken, c.isTaken) << note.GetString();
    }
}

TEST_F(DialogsTest, PictureDialogFallsBackFitsAndOffersCollecting)
{
    QImage all(200, 100, QImage::Format_RGB32);
    all.fill(QColor(0, 0, 200));
    ASSERT_TRUE(all.save(QString::fromStdString((m_dir / "base" / "AllesGesammelt.bmp").string())));

    CShowPictureDialog dlg(&m_parent, Path("base/Bilder/fehlt 1.bmp"));
    EXPECT_EQ(dlg.m_strPicture, Path("base/AllesGesammelt.bmp"));
    EXPECT_EQ(dlg.m_nWidth, 200);
    EXPECT_EQ(dlg.m_nHeight, 100);
    EXPECT_EQ(m_messages.WaitCursorDepth(), 1);
    ASSERT_TRUE(dlg.Create(CShowPictureDialog::IDD, &m_parent));
    EXPECT_EQ(m_messages.WaitCursorDepth(), 0);
    // No caption: the reward of a reading.
    CString ok, cancel;
    dlg.GetDlgItemText(IDOK, ok);
    dlg.GetDlgItemText(IDCANCEL, cancel);
    EXPECT_EQ(ok, "Drucken und Sammeln!");
    EXPECT_EQ(cancel, "Sammeln!");
    // The picture fills the control's width with its proportions.
    ASSERT_NE(dlg.m_pBitmap, nullptr);
    CRect control;
    dlg.m_picture.GetClientRect(&control);
    const CSize size = dlg.m_pBitmap->GetBitmapSize();
    EXPECT_EQ(size.cx, control.Width());
    EXPECT_LE(std::abs(size.cy - control.Width() / 2), 1);
    dlg.DestroyWindow();

    // With a caption the buttons keep their texts; the modal flag is off while it shows.
    CShowPictureDialog captioned(&m_parent, Path("base/AllesGesammelt.bmp"));
    captioned.m_strCaption = "Der Drache";
    captioned.m_strTitle = "Drachengeschichte";
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(m_app->m_bNoModalDialog, 0);
        CString title, text;
        captioned.GetWindowText(title);
        captioned.GetDlgItemText(IDOK, text);
        EXPECT_EQ(title, "Drachengeschichte");
        EXPECT_EQ(text, "Drucken");
        captioned.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(captioned.DoModal(), IDOK);
    EXPECT_EQ(m_app->m_bNoModalDialog, 1);

    // Shown from inside another of the program's dialogs (a reading's end), its own end leaves
    // the flag to the outer one, which still runs.
    {
        pellix::core::ModalDialogGuard outer;
        CShowPictureDialog inner(&m_parent, Path("base/AllesGesammelt.bmp"));
        QTimer::singleShot(0, [&inner] {
            QWidget* focus = inner.GetWidget()->focusWidget();
            EXPECT_NE(focus, nullptr);
            if (!focus) {
                inner.EndDialog(IDABORT);
                return;
            }
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(focus, &key);
            }
        });
        EXPECT_EQ(inner.DoModal(), IDCANCEL);
        EXPECT_EQ(m_app->m_bNoModalDialog, 0);
    }
    EXPECT_EQ(m_app->m_bNoModalDialog, 1);
}

} // namespace
