// The editor's dialogs on screen (offscreen, or under Xvfb for pictures): the text editor
// compiling a chapter through the segmentation dialog and with the library, a ".txt" dropped on
// the chapter control, the new-book title rules and the question dialog's state.
#include "craftbay/EditKapitelCtrl.h"
#include "craftbay/EditorIds.h"
#include "craftbay/FragenEditor.h"
#include "craftbay/NewBookDlg.h"
#include "craftbay/Segmentdialog.h"
#include "craftbay/TextEditorDlg.h"
#include "craftbay/tests/CraftbayTestSupport.h"
#include "core/tests/Screenshot.h"
#include "core/tests/UserInput.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace craftbay_test;
namespace I = craftbay::ids;

namespace {

void Settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

class EditorDialogsTest : public CraftbayFixture {
protected:
    void SetUp() override
    {
        CraftbayFixture::SetUp();
        m_app->m_PathTexte = pellix::FromNativePath(m_texts.string());
        m_app->m_PathVorlagen = pellix::FromNativePath(m_templates.string());
        FillProject(m_doc, "Projekt", {{"Tiere", {{"Hund", "Bello"}, {"Katze", "Minka"}}}});
        m_doc.SetActiveKapitel(0);
        m_doc.m_strPathName = pellix::FromNativePath((m_dir / "Projekt.bsd").string());
    }
    // Types the text into the editor and presses OK.
    void TypeAndConfirm(CTextEditorDlg& editor, const char* text)
    {
        ASSERT_TRUE(editor.Create(I::kTextEditorDialog));
        editor.ShowWindow(SW_SHOW);
        editor.SetDlgItemText(I::kText, Cp(text));
        Settle();
        EXPECT_TRUE(editor.GetDlgItem(IDOK)->IsWindowEnabled());
        SaveScreenshot(editor, "text_editor");
        editor.SendMessage(WM_COMMAND, IDOK, 0);
    }
    // The one box shown, when asked, is a Yes/No question whose default, No, goes back to the
    // work; nothing is shown otherwise.
    void ExpectDiscardAsked(bool asks)
    {
        ASSERT_EQ(m_messages.shown().size(), asks ? 1u : 0u);
        if (!asks)
            return;
        const auto& box = m_messages.shown()[0];
        EXPECT_EQ(box.type & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(box.type & MB_DEFMASK, MB_DEFBUTTON2) << "the default goes back to the work";
    }
    CEditorDoc m_doc;
};

// The user of the segmentation dialog: looks at it, takes every red word over as one segment
// and presses OK.
int g_segmentRuns = 0;
int TakeEverythingOver(CAbstractTextCreator& creator, CEditorDoc* project, int mode)
{
    ++g_segmentRuns;
    CSegmentdialog dialog(project, creator.m_pStatusBar, creator.m_pUserSegmentMap, creator.m_pOwnerWnd);
    dialog.m_nMode = mode;
    QTimer::singleShot(0, [&dialog] {
        Settle();
        SaveScreenshot(dialog, "segment_dialog");
        EXPECT_EQ(dialog.m_WoerterList.GetItemCount(), 4); // bello bellt laut minka
        EXPECT_EQ(dialog.m_WoerterList.GetItemImage(0), CSegmentRows::kIconNotSegmented);
        dialog.m_AutoUebernahme.SetCurSel(dialog.m_AutoUebernahme.GetCount() - 1);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(I::kTakeOverCombo, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(dialog.m_AutoUebernahme.GetSafeHwnd()));
        EXPECT_EQ(dialog.m_WoerterList.GetItemImage(0), CSegmentRows::kIconTakenOver);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    return static_cast<int>(dialog.DoModal());
}

TEST_F(EditorDialogsTest, TextEditorCompilesThroughTheSegmentationDialogWithoutTheLibrary)
{
    UseLibrary(Library::Missing);
    g_segmentRuns = 0;
    craftbay::SetSegmentRunner(TakeEverythingOver);
    CTextEditorDlg editor(&m_doc, nullptr, nullptr);
    TypeAndConfirm(editor, "Bello bellt laut.");
    EXPECT_EQ(g_segmentRuns, 1);
    EXPECT_TRUE(fs::exists(m_texts / "de_DE/Projekt/Tiere/8B/Hund.qby"));
    EXPECT_TRUE(fs::exists(m_dir / "Projekt.bsd"));
    EXPECT_EQ(ShownTexts().back(), CString(CStringEx(22026)));
    EXPECT_FALSE(editor.IsWindowVisible()) << "ended";
}

TEST_F(EditorDialogsTest, TextEditorCompilesWithTheLibrary)
{
    UseLibrary(Library::Fake);
    g_segmentRuns = 0;
    craftbay::SetSegmentRunner(TakeEverythingOver);
    CTextEditorDlg editor(&m_doc, nullptr, nullptr);
    TypeAndConfirm(editor, "Bello bellt geht's");
    EXPECT_EQ(g_segmentRuns, 0);
    EXPECT_EQ(m_doc.GetActiveKapitel()->m_Text, "Bello bellt geht\xB4" "s");
    EXPECT_TRUE(fs::exists(m_texts / "de_DE/Projekt/Tiere/8B/Hund.qby"));
}

// Sends a key press and release to the control with the focus, as the keyboard does.
void Type(int key, const char* text = "")
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(focus, &e);
    }
}

// Types text into the control with the focus, one key event a character, as the keyboard does.
void TypeText(const char16_t* text)
{
    for (const QChar ch : QString::fromUtf16(text)) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(focus, &e);
        }
    }
}

void FocusOn(CWnd* edit)
{
    edit->SetFocus();
    for (int i = 0; i < 100 && QApplication::focusWidget() != edit->GetWidget(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit->GetWidget());
}

// The text editor on the project's active chapter: " bellt" typed at the end of the text, then OK
// clicked. Whether the editor was still open afterwards, and with which text.
std::pair<bool, CString> TypeAtTheEndAndClickOk(CEditorDoc& doc)
{
    CTextEditorDlg editor(&doc, nullptr, nullptr);
    CString text;
    bool open = false;
    QTimer::singleShot(0, [&] {
        Settle();
        MakeActive(editor);
        FocusOn(editor.GetDlgItem(I::kText));
        Type(Qt::Key_End);
        TypeText(u" bellt");
        LeftClick(*editor.GetDlgItem(IDOK));
        Settle();
        open = editor.IsWindowVisible();
        editor.GetDlgItemText(I::kText, text);
        editor.EndDialog(-7);
    });
    editor.DoModal();
    return {open, text};
}

enum class Way { Esc, CancelButton, CloseBox };

// A modal dialog as the user leaves it: text typed at the end of a field (none: nothing typed),
// then Esc, Abbrechen or the close box. Whether it is still open then, with the field's text; an
// open one is then ended with -7.
struct LeftWith {
    bool open = false;
    CString text;
    INT_PTR result = 0;
};
LeftWith TypeAndLeave(CDialog& dialog, int field, const char16_t* typed, Way way)
{
    LeftWith left;
    QTimer::singleShot(0, [&] {
        Settle();
        MakeActive(dialog);
        FocusOn(dialog.GetDlgItem(field));
        Type(Qt::Key_End);
        if (typed)
            TypeText(typed);
        switch (way) {
        case Way::Esc: Type(Qt::Key_Escape); break;
        case Way::CancelButton: LeftClick(*dialog.GetDlgItem(IDCANCEL)); break;
        case Way::CloseBox: dialog.SendMessage(WM_CLOSE); break;
        }
        Settle();
        left.open = dialog.GetSafeHwnd() && dialog.IsWindowVisible();
        if (left.open) {
            dialog.GetDlgItemText(field, left.text);
            dialog.EndDialog(-7);
        }
    });
    left.result = dialog.DoModal();
    return left;
}

// An en dash typed into the text is kept, as every character of the texts' code page is; a
// character the code page cannot hold is refused with a word and keeps OK grey until it is gone,
// in the text as in the heading, instead of being stored as '?'.
TEST_F(EditorDialogsTest, TypedCharactersAreKeptOrRefusedNeverLost)
{
    UseLibrary(Library::Fake);
    CTextEditorDlg editor(&m_doc, nullptr, nullptr);
    ASSERT_TRUE(editor.Create(I::kTextEditorDialog));
    editor.ShowWindow(SW_SHOW);
    CWnd* ok = editor.GetDlgItem(IDOK);
    const CString refusal = CString(CStringEx(22016)) + " U+2192";

    FocusOn(editor.GetDlgItem(I::kText));
    Type(Qt::Key_End);
    TypeText(u" Hallo");
    EXPECT_TRUE(ok->IsWindowEnabled());
    TypeText(u" \u2192");
    Settle();
    EXPECT_EQ(ShownTexts(), std::vector<CString>{refusal});
    EXPECT_FALSE(ok->IsWindowEnabled());
    m_messages.Clear();
    Type(Qt::Key_End);
    Type(Qt::Key_Backspace);
    Type(Qt::Key_Backspace);
    EXPECT_TRUE(ShownTexts().empty());
    EXPECT_TRUE(ok->IsWindowEnabled());

    FocusOn(editor.GetDlgItem(I::kHeading));
    Type(Qt::Key_End);
    TypeText(u"\u2192");
    EXPECT_EQ(ShownTexts(), std::vector<CString>{refusal});
    EXPECT_FALSE(ok->IsWindowEnabled());
    FocusOn(editor.GetDlgItem(I::kHeading));
    Type(Qt::Key_End);
    Type(Qt::Key_Backspace);
    EXPECT_TRUE(ok->IsWindowEnabled());

    FocusOn(editor.GetDlgItem(I::kText));
    Type(Qt::Key_End);
    TypeText(u" \u2013 \u201Edu\u201C");
    Settle();
    editor.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(m_doc.GetActiveKapitel()->m_Text, "Bello Hallo \x96 \"du\"");
    EXPECT_EQ(m_doc.GetActiveKapitel()->m_Titel, "Hund");
}

// Esc, "Abbrechen" and the close box with typed work ask first, and "No", the default, goes back
// to the text as it was typed; with nothing typed the editor closes at once.
TEST_F(EditorDialogsTest, CancellingTypedWorkAsksAndDefaultsToTheText)
{
    UseLibrary(Library::Fake);
    const struct Case {
        const char* name;
        const char16_t* typed; // null: nothing
        Way way;
        int answer; // 0: the box's default
        bool asks;
        bool ends;
    } cases[] = {
        {"nothing typed, Esc", nullptr, Way::Esc, 0, false, true},
        {"typed, Esc, the default", u" bellt", Way::Esc, 0, true, false},
        {"typed, Abbrechen, the default", u" bellt", Way::CancelButton, 0, true, false},
        {"typed, the close box, the default", u" bellt", Way::CloseBox, 0, true, false},
        {"typed, Esc, discarded", u" bellt", Way::Esc, IDYES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        if (c.answer)
            m_messages.QueueAnswer(c.answer);
        CTextEditorDlg editor(&m_doc, nullptr, nullptr);
        const auto [open, text, result] = TypeAndLeave(editor, I::kText, c.typed, c.way);
        ExpectDiscardAsked(c.asks);
        EXPECT_EQ(!open, c.ends);
        EXPECT_EQ(result, c.ends ? IDCANCEL : -7);
        if (!c.ends) {
            EXPECT_EQ(text, "Bello bellt") << "the text stays as typed";
        }
        EXPECT_EQ(m_doc.GetActiveKapitel()->m_Text, "Bello") << "a cancel changes nothing";
    }
}

// Questions changed in the questions editor are work of the chapter editor too: Esc asks before
// it throws them away, and "No", the default, goes back to the chapter.
TEST_F(EditorDialogsTest, CancellingChangedQuestionsAsks)
{
    UseLibrary(Library::Fake);
    CTextFrage question;
    question.m_strTextVorher = "Wer bellt?";
    m_doc.GetActiveBook()->NewFrage(0)->SetAt("1", question);
    CTextEditorDlg editor(&m_doc, nullptr, nullptr);
    bool open = false;
    QTimer::singleShot(0, [&] {
        Settle();
        QTimer::singleShot(0, [] {
            auto* questions = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            ASSERT_NE(questions, nullptr);
            auto* rows = dynamic_cast<CListBox*>(questions->GetDlgItem(I::kQuestionList));
            ASSERT_NE(rows, nullptr);
            rows->SetCurSel(0);
            LeftClick(*questions->GetDlgItem(I::kDeleteQuestion));
            LeftClick(*questions->GetDlgItem(IDOK));
        });
        LeftClick(*editor.GetDlgItem(I::kQuestionsButton));
        Settle();
        EXPECT_EQ(m_doc.GetActiveBook()->GetFrage(INT_PTR{0})->GetCount(), 0) << "the question was deleted";
        MakeActive(editor);
        FocusOn(editor.GetDlgItem(I::kText));
        Type(Qt::Key_Escape);
        Settle();
        open = editor.GetSafeHwnd() && editor.IsWindowVisible();
        if (open)
            editor.EndDialog(-7);
    });
    editor.DoModal();
    ASSERT_EQ(m_messages.shown().size(), 1u) << "asked before the questions went";
    EXPECT_EQ(m_messages.shown()[0].type & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_TRUE(open) << "back to the chapter";
}

// The server went while the chapter was typed: OK tells that first, saves nothing (no project,
// no compiled text), and keeps what was typed where the user says: in a text file, or, when
// the file is not wanted or cannot be written, on the clipboard. The editor stays with the text.
TEST_F(EditorDialogsTest, OkWithoutTheServerSaysSoAndKeepsTheTypedText)
{
    UseLibrary(Library::Fake);
    static const CString kLost = "Die Verbindung zum Server ist abgebrochen.";
    CEditorDoc::s_pfnServerLost = [](CString& reason) {
        reason = kLost;
        return TRUE;
    };
    pellix::ui::ScriptedDialogSink files;
    pellix::ui::SetDialogSink(&files);
    const std::string typed = "Hund\r\n\r\nBello bellt";
    const struct Case {
        const char* name;
        int answer;                         // to the question after the reason
        std::optional<const char*> file;    // the file dialog's answer, below the test's folder
        bool inFile, onClipboard;
        bool diskFull = false;              // a write stops after a few bytes
    } cases[] = {
        {"saved as a file", IDYES, "Hund.txt", true, false},
        {"the file dialog left", IDYES, std::nullopt, false, true},
        {"a file that cannot be written", IDYES, "gone/Hund.txt", false, true},
        {"a disk that fills up", IDYES, "Hund.txt", false, true, true},
        {"to the clipboard", IDNO, std::nullopt, false, true},
        {"back to the text", IDCANCEL, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        m_messages.QueueAnswer(c.answer);
        files.fileAnswers.clear();
        files.fileAnswers.push_back(c.file ? std::optional<CString>(Cp((m_dir / *c.file).c_str())) : std::nullopt);
        QGuiApplication::clipboard()->setText("vorher");
        fs::remove(m_dir / "Hund.txt");
        rlimit unlimited{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        const auto ignored = ::signal(SIGXFSZ, SIG_IGN);
        if (c.diskFull) {
            rlimit full = unlimited;
            full.rlim_cur = 4;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        }
        const auto [open, text] = TypeAtTheEndAndClickOk(m_doc);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        ::signal(SIGXFSZ, ignored);
        int files = 0;
        for (const auto& entry : fs::directory_iterator(m_dir))
            files += entry.path().filename().string().starts_with("Hund") ? 1 : 0;
        EXPECT_EQ(files, c.inFile ? 1 : 0) << "nothing half-written is left";
        ASSERT_FALSE(m_messages.shown().empty());
        EXPECT_EQ(m_messages.shown()[0].text.Find(kLost), 0) << "the reason comes first";
        EXPECT_TRUE(open);
        EXPECT_EQ(text, "Bello bellt");
        EXPECT_EQ(m_doc.GetActiveKapitel()->m_Text, "Bello");
        EXPECT_FALSE(fs::exists(m_texts)) << "nothing compiled";
        EXPECT_EQ(fs::exists(m_dir / "Hund.txt") ? ReadBytes(m_dir / "Hund.txt") : std::string(), c.inFile ? typed : "");
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.onClipboard ? typed : "vorher");
    }
    pellix::ui::SetDialogSink(nullptr);
    CEditorDoc::s_pfnServerLost = nullptr;
}

// The text file is kept in a folder others may write (a shared set-group-id folder): nothing that
// stands under a name beside the chosen one is written through or taken as the program's own.
TEST_F(EditorDialogsTest, TheKeptTextNeverGoesThroughWhatStandsBesideIt)
{
    UseLibrary(Library::Fake);
    CEditorDoc::s_pfnServerLost = [](CString& reason) {
        reason = "Die Verbindung zum Server ist abgebrochen.";
        return TRUE;
    };
    pellix::ui::ScriptedDialogSink files;
    pellix::ui::SetDialogSink(&files);
    const struct Case {
        const char* name;
        bool link; // a link to another file of the user's, else a file of the user's itself
    } cases[] = {
        {"a link another account planted in the shared folder", true},
        {"a file of the user's that happens to carry that name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path shared = m_dir / "shared", victim = m_dir / "victim.txt";
        fs::remove_all(shared);
        fs::create_directories(shared);
        WriteBytes(victim, "keep");
        const fs::path temporary = shared / "Hund.txt.tmp";
        if (c.link)
            fs::create_symlink(victim, temporary);
        else
            WriteBytes(temporary, "keep");
        m_messages.Clear();
        m_messages.QueueAnswer(IDYES); // save it as a text file elsewhere
        files.fileAnswers.clear();
        files.fileAnswers.push_back(std::optional<CString>(Cp((shared / "Hund.txt").c_str())));
        TypeAtTheEndAndClickOk(m_doc);
        EXPECT_EQ(ReadBytes(victim), "keep") << "the link's target was written over";
        if (!c.link)
            EXPECT_EQ(fs::exists(temporary) ? ReadBytes(temporary) : std::string(), "keep")
                << "the user's own file was taken for a temporary one";
        EXPECT_FALSE(fs::is_symlink(shared / "Hund.txt")) << "the kept text is a link to another file";
        EXPECT_EQ(ReadBytes(shared / "Hund.txt"), "Hund\r\n\r\nBello bellt");
    }
    pellix::ui::SetDialogSink(nullptr);
    CEditorDoc::s_pfnServerLost = nullptr;
}

// A save refused after a sentence was typed, however far OK got: the book file refused while the
// compile writes it (a full disk; read-only), or the project refused after the compile (the texts
// lock lost meanwhile). OK says so and stays with the text; the chapter, its texts, the book file
// and the project stay as saved, so the learners read nothing the book does not hold. Esc,
// Abbrechen and the close box then ask before the sentence goes; No, the default, goes back to it.
TEST_F(EditorDialogsTest, ARefusedSaveKeepsTextsBookAndTypingAsTheyWere)
{
    UseLibrary(Library::Fake);
    // The book file, with its long description, is the one a file-size limit stops.
    m_doc.GetActiveBook()->m_Beschreibung = CString(std::string(200000, 'x').c_str());
    ASSERT_FALSE(TypeAtTheEndAndClickOk(m_doc).first) << "saved once";
    ASSERT_EQ(m_doc.GetActiveKapitel()->m_Text, "Bello bellt");
    const fs::path bookFile = m_templates / "de_DE/Projekt.book/Tiere.book", project = m_dir / "Projekt.bsd";
    ASSERT_LT(fs::file_size(m_texts / "de_DE/Projekt/Tiere/0B/Hund.qby"), 65536u);

    static int lockChecks = 0;
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const struct Case {
        const char* name;
        std::function<void()> block, unblock;
        Way way;
        bool asRoot = true; // the obstacle holds for root too
    } cases[] = {
        {"the book file meets a full disk",
         [&] {
             rlimit full = unlimited;
             full.rlim_cur = 65536;
             ::setrlimit(RLIMIT_FSIZE, &full);
         },
         [&] { ::setrlimit(RLIMIT_FSIZE, &unlimited); }, Way::Esc},
        {"the book file read-only", [&] { fs::permissions(bookFile, fs::perms(0444)); },
         [&] { fs::permissions(bookFile, fs::perms(0644)); }, Way::CancelButton, false},
        {"the lock lost before the project is saved",
         [] {
             lockChecks = 0;
             CEditorDoc::s_pfnSharedLockHeld = [] { return ++lockChecks == 1 ? TRUE : FALSE; };
         },
         [] { CEditorDoc::s_pfnSharedLockHeld = nullptr; }, Way::CloseBox},
    };
    const auto ignored = ::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.asRoot && ::geteuid() == 0)
            continue; // root writes a read-only file
        m_messages.Clear();
        const auto texts = ContentsBelow(m_texts), books = ContentsBelow(m_templates);
        const std::string saved = ReadBytes(project);
        CTextEditorDlg editor(&m_doc, nullptr, nullptr);
        bool open = false, stays = false;
        CString text;
        QTimer::singleShot(0, [&] {
            Settle();
            MakeActive(editor);
            FocusOn(editor.GetDlgItem(I::kText));
            Type(Qt::Key_End);
            TypeText(u" Das Reh ist scheu.");
            c.block();
            LeftClick(*editor.GetDlgItem(IDOK));
            Settle();
            c.unblock();
            open = editor.IsWindowVisible();
            editor.GetDlgItemText(I::kText, text);
            m_messages.Clear();
            MakeActive(editor);
            FocusOn(editor.GetDlgItem(I::kText));
            switch (c.way) {
            case Way::Esc: Type(Qt::Key_Escape); break;
            case Way::CancelButton: LeftClick(*editor.GetDlgItem(IDCANCEL)); break;
            case Way::CloseBox: editor.SendMessage(WM_CLOSE); break;
            }
            Settle();
            stays = editor.GetSafeHwnd() && editor.IsWindowVisible();
            if (stays)
                editor.EndDialog(-7);
        });
        editor.DoModal();
        EXPECT_TRUE(open) << "OK stays with the text";
        EXPECT_EQ(text, "Bello bellt Das Reh ist scheu.");
        EXPECT_EQ(m_doc.GetActiveKapitel()->m_Text, "Bello bellt") << "the chapter as saved";
        EXPECT_EQ(ContentsBelow(m_texts), texts) << "the learners' texts as saved";
        EXPECT_EQ(ContentsBelow(m_templates), books) << "the book file as saved";
        EXPECT_EQ(ReadBytes(project), saved);
        ExpectDiscardAsked(true);
        EXPECT_TRUE(stays) << "No, the default, goes back to the typed sentence";
    }
    ::signal(SIGXFSZ, ignored);
}

std::vector<int> SelectedRows(CListCtrl& list)
{
    std::vector<int> rows;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

// The user divides the words in the segmentation edit and takes each with Enter: every Enter
// takes the word that is selected and moves the one selection on to the next word.
TEST_F(EditorDialogsTest, EnterInTheSegmentEditTakesOneWordAfterTheOther)
{
    UseLibrary(Library::Missing);
    CMapStringToString userMap;
    CSegmentdialog dialog(Cp("Bello bellt laut"), nullptr, &userMap, nullptr);
    std::vector<CString> taken;
    QTimer::singleShot(0, [&] {
        Settle();
        CListCtrl& list = dialog.m_WoerterList;
        ASSERT_EQ(list.GetItemCount(), 3);
        CWnd* edit = dialog.GetDlgItem(I::kSegmentEdit);
        edit->SetFocus();
        for (int i = 0; i < 100 && QApplication::focusWidget() != edit->GetWidget(); ++i)
            QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit->GetWidget());
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            EXPECT_EQ(SelectedRows(list), std::vector<int>{row});
            // A hyphen after the second letter, typed where the word is.
            Type(Qt::Key_Home);
            Type(Qt::Key_Right);
            Type(Qt::Key_Right);
            Type(Qt::Key_Minus, "-");
            CString typed;
            edit->GetWindowText(typed);
            taken.push_back(typed);
            Type(Qt::Key_Return, "\r");
            Settle();
            EXPECT_EQ(list.GetItemText(row, 1), typed);
            EXPECT_EQ(dialog.m_WoerterList.GetItemImage(row), CSegmentRows::kIconByUser);
        }
        EXPECT_EQ(SelectedRows(list), std::vector<int>{2}) << "the last word stays selected";
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0], "Be-llo");
    EXPECT_EQ(taken[1], "be-llt");
    EXPECT_EQ(taken[2], "la-ut");
}

// A view of the project, as the main program's chapter view is.
// Corrections confirmed in the segmentation dialog are in the user's file as soon as OK is
// pressed: a program killed afterwards (kill -9, a lost session) never unloads the library.
TEST_F(EditorDialogsTest, ConfirmedCorrectionsAreOnDiskAtOnce)
{
    UseLibrary(Library::Missing);
    CAbstractTextCreator creator;
    creator.LoadAPI();
    CSegmentdialog dialog(Cp("Flussufer überlegte"), nullptr, creator.m_pUserSegmentMap, nullptr);
    QTimer::singleShot(0, [&] {
        Settle();
        ASSERT_EQ(dialog.m_WoerterList.GetItemCount(), 2);
        FocusOn(dialog.GetDlgItem(I::kSegmentEdit));
        // Fluss-u-fer, then ü-ber-leg-te, each taken with Enter.
        Type(Qt::Key_Home);
        for (const int right : {5, 1}) {
            for (int i = 0; i < right; ++i)
                Type(Qt::Key_Right);
            Type(Qt::Key_Minus, "-");
        }
        Type(Qt::Key_Return, "\r");
        Settle();
        Type(Qt::Key_Home);
        for (const int right : {1, 3, 3}) {
            for (int i = 0; i < right; ++i)
                Type(Qt::Key_Right);
            Type(Qt::Key_Minus, "-");
        }
        Type(Qt::Key_Return, "\r");
        Settle();
        LeftClick(*dialog.GetDlgItem(IDOK));
        Settle();
        if (dialog.IsWindowVisible())
            dialog.EndDialog(-7);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);

    CSegmentierungenStorage onDisk;
    ASSERT_TRUE(onDisk.OnOpenDocument((m_data / "pellix" / "Segmentdata.bin").c_str(), FALSE));
    CString division;
    EXPECT_TRUE(onDisk.GetMap(80)->Lookup("flussufer", division));
    EXPECT_EQ(division, "fluss|u|fer");
    EXPECT_TRUE(onDisk.GetMap(80)->Lookup(Cp("überlegte"), division));
    EXPECT_EQ(division, Cp("ü|ber|leg|te"));
}

class ProjectView : public CView {
public:
    explicit ProjectView(CDocument* doc) { m_pDocument = doc; }
    void PostNcDestroy() override {}
};

bool Drop(CWnd& target, const fs::path& file)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target.GetWidget(), &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target.GetWidget(), &drop);
    return enter.isAccepted();
}

TEST_F(EditorDialogsTest, DroppedTextFileBecomesTheActiveChapter)
{
    ProjectView view(&m_doc);
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    CEditKapitelCtrl edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 200), &view, 100));
    edit.DragAcceptFiles();
    m_doc.SetModifiedFlag(FALSE);

    WriteBytes(m_dir / "neu.TXT", "Gr\xC3\xBC\xC3\x9F" "e | an alle");
    m_messages.QueueAnswer(IDOK); // remove the forbidden character
    EXPECT_TRUE(Drop(edit, m_dir / "neu.TXT"));
    EXPECT_EQ(m_doc.GetActiveKapitel()->m_Text, "Gr\xFC\xDF" "e  an alle");
    EXPECT_TRUE(m_doc.IsModified());

    // Refused: another extension, a path too long to be taken whole, a character 1252 lacks.
    const std::vector<fs::path> refused = {
        m_dir / "neu.doc",
        m_dir / std::string(120, 'a') / std::string(120, 'b') / "text.txt",
        m_dir / "schnee.txt",
    };
    WriteBytes(refused[0], "Anders");
    WriteBytes(refused[1], "Lang");
    WriteBytes(refused[2], "Schnee \xE2\x98\x83");
    ASSERT_GT(refused[1].string().size(), 300u);
    for (const fs::path& file : refused) {
        Drop(edit, file);
        EXPECT_EQ(m_doc.GetActiveKapitel()->m_Text, "Gr\xFC\xDF" "e  an alle") << file;
    }
    EXPECT_EQ(ShownTexts().back(), CString(CStringEx(22016)) + " U+2603");
}

// The new book's title and description and a question's text are typed work too: Esc, Abbrechen
// or the close box asks before they go, "No", the default, keeping them as typed; an untouched
// dialog closes at once.
TEST_F(EditorDialogsTest, NewBookAndQuestionAskBeforeTypedWorkGoes)
{
    enum class Which { Book, Description, Question };
    const struct Case {
        const char* name;
        Which which;
        const char16_t* typed; // null: nothing
        Way way;
        int answer; // 0: the box's default
        bool asks;
        bool ends;
    } cases[] = {
        {"book untouched, Esc", Which::Book, nullptr, Way::Esc, 0, false, true},
        {"book title typed, Esc, the default", Which::Book, u"Wald", Way::Esc, 0, true, false},
        {"book description typed, Abbrechen, No", Which::Description, u"Von Tieren", Way::CancelButton, IDNO, true, false},
        {"book title typed, the close box, discarded", Which::Book, u"Wald", Way::CloseBox, IDYES, true, true},
        {"question untouched, Esc", Which::Question, nullptr, Way::Esc, 0, false, true},
        {"question typed, Esc, the default", Which::Question, u"Wer bellt?", Way::Esc, 0, true, false},
        {"question typed, the close box, the default", Which::Question, u"Wer bellt?", Way::CloseBox, 0, true, false},
        {"question typed, Esc, discarded", Which::Question, u"Wer bellt?", Way::Esc, IDYES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        if (c.answer)
            m_messages.QueueAnswer(c.answer);
        CTextFrage question;
        std::unique_ptr<CDialog> dialog;
        if (c.which == Which::Question)
            dialog = std::make_unique<CEditFrage>(&question, nullptr);
        else
            dialog = std::make_unique<CNewBookDlg>(&m_doc, nullptr);
        const int field = c.which == Which::Question      ? I::kQuestionEdit
                          : c.which == Which::Description ? I::kBookDescription
                                                          : I::kBookTitle;
        const auto [open, text, result] = TypeAndLeave(*dialog, field, c.typed, c.way);
        ExpectDiscardAsked(c.asks);
        EXPECT_EQ(!open, c.ends);
        EXPECT_EQ(result, c.ends ? IDCANCEL : -7);
        if (!c.ends)
            EXPECT_EQ(text, pellix::FromUtf8(QString::fromUtf16(c.typed).toStdString())) << "kept as typed";
        EXPECT_TRUE(question.m_strTextVorher.IsEmpty()) << "the question takes nothing without OK";
    }
}

// Runs script on the next modal dialog once its loop runs.
void OnNextModal(std::function<void(CDialog&)> script)
{
    QTimer::singleShot(0, [script = std::move(script)] {
        Settle();
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dialog, nullptr);
        MakeActive(*dialog);
        script(*dialog);
    });
}

// A question made in the question list ("Neue Frage erstellen", its text and a right and a wrong
// answer, OK) is work of the list until the list's OK: Esc, Abbrechen or the close box asks, and
// "No", the default, keeps it in the list; an answer typed in its own dialog asks the same way.
TEST_F(EditorDialogsTest, TheQuestionListAsksBeforeAFinishedQuestionGoes)
{
    const auto answer = [](const char16_t* text, bool right) {
        return [text, right](CDialog& dialog) {
            FocusOn(dialog.GetDlgItem(I::kAnswerEdit));
            TypeText(text);
            if (right)
                LeftClick(*dialog.GetDlgItem(I::kRightAnswerCheck));
            LeftClick(*dialog.GetDlgItem(IDOK));
        };
    };
    for (const Way way : {Way::Esc, Way::CancelButton, Way::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        m_messages.Clear();
        CFragenEditor list(m_doc.GetActiveBook(), 0, nullptr);
        int rows = -1;
        bool open = false;
        int answerAsks = 0;
        OnNextModal([&](CDialog& shown) {
            OnNextModal([&](CDialog& question) {
                FocusOn(question.GetDlgItem(I::kQuestionEdit));
                static_cast<CEdit*>(question.GetDlgItem(I::kQuestionEdit))->SetSel(0, -1);
                TypeText(u"Wer bellt?");
                OnNextModal(answer(u"Bello", true));
                LeftClick(*question.GetDlgItem(I::kAddAnswer));
                OnNextModal([&](CDialog& second) {
                    // Typed, then Esc: asked, and "No" keeps the answer's dialog as typed.
                    FocusOn(second.GetDlgItem(I::kAnswerEdit));
                    TypeText(u"Minka");
                    Type(Qt::Key_Escape);
                    Settle();
                    answerAsks = static_cast<int>(m_messages.shown().size());
                    CString typed;
                    second.GetDlgItemText(I::kAnswerEdit, typed);
                    EXPECT_EQ(typed, "Minka");
                    LeftClick(*second.GetDlgItem(IDOK));
                });
                LeftClick(*question.GetDlgItem(I::kAddAnswer));
                LeftClick(*question.GetDlgItem(IDOK));
            });
            LeftClick(*shown.GetDlgItem(I::kNewQuestion));
            Settle();
            MakeActive(shown);
            rows = static_cast<CListBox*>(shown.GetDlgItem(I::kQuestionList))->GetCount();
            FocusOn(shown.GetDlgItem(I::kQuestionList));
            switch (way) {
            case Way::Esc: Type(Qt::Key_Escape); break;
            case Way::CancelButton: LeftClick(*shown.GetDlgItem(IDCANCEL)); break;
            case Way::CloseBox: shown.GetWidget()->close(); break;
            }
            Settle();
            open = shown.GetSafeHwnd() && shown.IsWindowVisible();
            if (open)
                shown.EndDialog(-7);
        });
        EXPECT_EQ(list.DoModal(), -7);
        EXPECT_EQ(answerAsks, 1) << "the typed answer asked before it went";
        EXPECT_EQ(rows, 1) << "the question is in the list";
        EXPECT_TRUE(open) << "the list stays with the question";
        ASSERT_EQ(m_messages.shown().size(), 2u);
        EXPECT_EQ(m_messages.shown()[1].type & MB_DEFMASK, MB_DEFBUTTON2);
        const CTextFragenMap* saved = m_doc.GetActiveBook()->GetFrage(INT_PTR{0});
        EXPECT_TRUE(!saved || saved->GetCount() == 0) << "nothing reaches the book without OK";
    }
}

// A logout while a new book, a question or the question list holds typed work: nothing is asked,
// and what was typed is in a file of the user's data folder once the program is gone.
TEST_F(EditorDialogsTest, ALogoutKeepsWhatWasTypedInTheEditorsDialogs)
{
    enum class Which { Book, Question, QuestionList };
    const struct Case {
        const char* name;
        Which which;
        int field;
        const char16_t* typed;
        const char* kept; // UTF-8, as the file holds it
    } cases[] = {
        {"a new book", Which::Book, I::kBookDescription, u"Tiere im Wald", "Tiere im Wald"},
        {"a question", Which::Question, I::kQuestionEdit, u"Wer bellt?", "Wer bellt?"},
        {"the question list", Which::QuestionList, 0, nullptr, "Wo schläft der Fuchs?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        fs::remove_all(m_data / "pellix");
        CTextFrage question;
        std::unique_ptr<CDialog> dialog;
        if (c.which == Which::Question)
            dialog = std::make_unique<CEditFrage>(&question, nullptr);
        else if (c.which == Which::Book)
            dialog = std::make_unique<CNewBookDlg>(&m_doc, nullptr);
        else
            dialog = std::make_unique<CFragenEditor>(m_doc.GetActiveBook(), 0, nullptr);
        {
            pellix::ui::SessionEndNotices notices;
            OnNextModal([&](CDialog& shown) {
                if (c.field) {
                    FocusOn(shown.GetDlgItem(c.field));
                    TypeText(c.typed);
                } else {
                    // A question made in the list: its text and two answers, OK.
                    OnNextModal([](CDialog& made) {
                        FocusOn(made.GetDlgItem(I::kQuestionEdit));
                        static_cast<CEdit*>(made.GetDlgItem(I::kQuestionEdit))->SetSel(0, -1);
                        TypeText(u"Wo schläft der Fuchs?");
                        const std::pair<const char16_t*, bool> answers[] = {{u"Im Bau", true}, {u"Im Baum", false}};
                        for (const auto& pick : answers) {
                            OnNextModal([pick](CDialog& one) {
                                FocusOn(one.GetDlgItem(I::kAnswerEdit));
                                TypeText(pick.first);
                                if (pick.second)
                                    LeftClick(*one.GetDlgItem(I::kRightAnswerCheck));
                                LeftClick(*one.GetDlgItem(IDOK));
                            });
                            LeftClick(*made.GetDlgItem(I::kAddAnswer));
                        }
                        LeftClick(*made.GetDlgItem(IDOK));
                    });
                    LeftClick(*shown.GetDlgItem(I::kNewQuestion));
                }
                std::raise(SIGTERM); // the desktop session ends
            });
            EXPECT_EQ(dialog->DoModal(), IDCANCEL);
        }
        EXPECT_TRUE(m_messages.shown().empty()) << "nobody is there to answer";
        std::string kept;
        if (fs::exists(m_data / "pellix"))
            for (const auto& e : fs::recursive_directory_iterator(m_data / "pellix"))
                if (e.path().extension() == ".txt")
                    kept += ReadBytes(e.path());
        EXPECT_NE(kept.find(c.kept), std::string::npos) << kept;
        EXPECT_TRUE(question.m_strTextVorher.IsEmpty()) << "the question takes nothing without OK";
    }
}

// A heading another chapter of the book has greys OK, and the note beside the field says why; a
// free one brings the limit back.
TEST_F(EditorDialogsTest, ATakenHeadingIsSaid)
{
    UseLibrary(Library::Fake);
    CTextEditorDlg editor(&m_doc, nullptr, nullptr);
    ASSERT_TRUE(editor.Create(I::kTextEditorDialog));
    editor.ShowWindow(SW_SHOW);
    MakeActive(editor);
    const auto typeHeading = [&](const char16_t* heading) {
        FocusOn(editor.GetDlgItem(I::kHeading));
        static_cast<CEdit*>(editor.GetDlgItem(I::kHeading))->SetSel(0, -1);
        TypeText(heading);
        Settle();
        CString note;
        editor.GetDlgItemText(I::kHeadingNote, note);
        return note;
    };
    EXPECT_EQ(typeHeading(u"katze"), "Dieser Name existiert bereits");
    EXPECT_FALSE(editor.GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_EQ(typeHeading(u"Maus"), Cp("(höchstens 40 Zeichen)"));
    editor.DestroyWindow();
}

TEST_F(EditorDialogsTest, NewBookTitleRulesOnScreen)
{
    FillProject(m_doc, "Projekt", {{"TIERE", {}}});
    CNewBookDlg dialog(&m_doc, nullptr);
    ASSERT_TRUE(dialog.Create(I::kNewBookDialog));
    dialog.ShowWindow(SW_SHOW);
    CWnd* title = dialog.GetDlgItem(I::kBookTitle);
    title->SetWindowText("Tie");
    title->SetWindowText("Tie:");
    CString shown;
    title->GetWindowText(shown);
    EXPECT_EQ(shown, "Tie");
    title->SetWindowText("Tiere");
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    // The grey OK says why.
    CString note;
    dialog.GetDlgItemText(I::kBookTitleTaken, note);
    EXPECT_EQ(note, "Dieser Name existiert bereits");
    EXPECT_TRUE(dialog.GetDlgItem(I::kBookTitleTaken)->IsWindowVisible());
    title->SetWindowText(" Wald ");
    dialog.GetDlgItemText(I::kBookTitleTaken, note);
    EXPECT_EQ(note, "");
    dialog.GetDlgItem(I::kBookDescription)->SetWindowText(Cp("Ein Buch über den Wald"));
    EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    Settle();
    SaveScreenshot(dialog, "new_book");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.GetTitel(), "Wald");
}

// A book title stops at 35 characters, a chapter heading at 40, as they are typed, and a note
// beside the field says so: nothing typed is cut off later without a word.
TEST_F(EditorDialogsTest, TitleAndHeadingStopAtTheirLimitAndSaySo)
{
    UseLibrary(Library::Fake);
    CNewBookDlg book(&m_doc, nullptr);
    ASSERT_TRUE(book.Create(I::kNewBookDialog));
    CTextEditorDlg chapter(&m_doc, nullptr, nullptr);
    ASSERT_TRUE(chapter.Create(I::kTextEditorDialog));
    const struct {
        CDialog* dialog;
        UINT field;
        int limit;
        const char* note;
    } cases[] = {{&book, I::kBookTitle, 35, "(höchstens 35 Zeichen)"}, {&chapter, I::kHeading, 40, "(höchstens 40 Zeichen)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        m_messages.Clear();
        c.dialog->ShowWindow(SW_SHOW);
        MakeActive(*c.dialog);
        FocusOn(c.dialog->GetDlgItem(c.field));
        Type(Qt::Key_End);
        TypeText(u" Eine sehr lange Geschichte vom Wald und von den Tieren");
        Settle();
        CString typed;
        c.dialog->GetDlgItemText(c.field, typed);
        EXPECT_EQ(typed.GetLength(), c.limit) << typed.GetString();
        // The keys past the limit are refused with the reason, once for the burst.
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, Cp(("Bitte geben Sie höchstens " + std::to_string(c.limit) + " Zeichen ein.").c_str()));
        bool noted = false;
        for (CWnd* child = c.dialog->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            CString text;
            child->GetWindowText(text);
            noted = noted || (text == Cp(c.note) && child->IsWindowVisible());
        }
        EXPECT_TRUE(noted) << "the limit is said beside the field";
        SaveScreenshot(*c.dialog, c.limit == 35 ? "new_book_limit" : "text_editor_limit");
        c.dialog->ShowWindow(SW_HIDE);
    }
}

TEST_F(EditorDialogsTest, QuestionDialogShowsTheAnswerRules)
{
    CTextFrage question;
    question.m_strTextVorher = "Welche Farbe hat der Himmel?";
    for (const char* answer : {"Blau", "Rot", "Gelb", "Grün", "Weiß"})
        question.antworten.AddTail(Cp(answer));
    question.m_strAntwortRichtig = "Blau";
    CEditFrage dialog(&question, nullptr);
    ASSERT_TRUE(dialog.Create(I::kEditFrageDialog));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_FALSE(dialog.m_Add.IsWindowEnabled());
    EXPECT_TRUE(dialog.m_Ok.IsWindowEnabled());
    EXPECT_EQ(dialog.m_strAnweisung, CString(CStringEx(22117, "0")));
    Settle();
    SaveScreenshot(dialog, "question");

    // Deleting asks for a selection first; with one, that answer goes.
    dialog.m_Antworten.SelectItem(nullptr);
    dialog.SendMessage(WM_COMMAND, I::kDeleteAnswer, 0);
    EXPECT_EQ(ShownTexts().back(), CString(CStringEx(22113)));
    EXPECT_EQ(dialog.m_Frage.antworten.GetCount(), 5);
    dialog.m_Antworten.SelectItem(dialog.m_Antworten.GetRootItem());
    dialog.SendMessage(WM_COMMAND, I::kDeleteAnswer, 0);
    EXPECT_EQ(dialog.m_Frage.antworten.GetCount(), 4);
    EXPECT_TRUE(dialog.m_Add.IsWindowEnabled());
}

} // namespace
