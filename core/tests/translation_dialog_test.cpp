/*
 * Drives the translation dialog and the monitor-diagonal dialog through the application's own
 * calls and simulated user input. The fixture makes an app with an English interface and
 * translation turned on. The modal dialog is reached by a zero-delay timer, set before
 * OpenTranslateDialog blocks, that finds the modal window and runs a script on it. The modeless
 * dialog is the one held in m_pTranslateDlg. The tests check: entries made in the modal dialog,
 * silent entries, the question on Cancel, the search list, picking texts from another window, and
 * the monitor dialog's typed and picked sizes.
 */
#include "core/classes/app/MonitorDiagonalSelect.h"
#include "core/classes/app/UebersetzungDlg.h"
#include "core/classes/values/StringEx.h"
#include "core/tests/Screenshot.h"
#include "core/tests/UserInput.h"
#include "core/tests/WinAppExTestApp.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>

namespace {

using D = CUebersetzungDlg;

class TranslationDialogTest : public WinAppExFixture {
protected:
    void SetUp() override
    {
        WinAppExFixture::SetUp();
        // The app must exist before the interface language and the translation switch can be set
        // on it.
        CTestPellixApp& app = MakeApp(m_dir);
        app.m_nLanguageInterface = LANGUAGE_ENGLISH;
        app.m_bTranslateEnable = 1;
    }
    CTestPellixApp& App() { return *m_app; }
    // With an empty text OpenTranslateDialog returns false and leaves the modeless dialog in
    // m_pTranslateDlg.
    D* Modeless()
    {
        CString empty;
        EXPECT_FALSE(App().OpenTranslateDialog(empty));
        return App().m_pTranslateDlg;
    }
    static void Click(CWnd* dlg, int id)
    {
        // Passes the control's own handle as lParam, as a real click would.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dlg->GetDlgItem(id)->GetSafeHwnd()));
    }
    static void Tick(CWnd* dlg, int id, UINT check)
    {
        // Setting the check alone sends no command, so a click follows to make the dialog act on
        // the new state.
        dlg->CheckDlgButton(id, check);
        Click(dlg, id);
    }
    static void TypeSearch(D* dlg, const char* text)
    {
        dlg->m_comboSearch.SetWindowText(text);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_SEARCH, CBN_EDITCHANGE),
                         reinterpret_cast<LPARAM>(dlg->m_comboSearch.GetSafeHwnd()));
    }
    // The translation dialog that runs modal, or null.
    static D* ModalDialog()
    {
        // Returns the first top-level window that is a translation dialog running modally; the
        // callback returns FALSE to stop the enumeration there.
        D* found = nullptr;
        ::EnumWindows(
            [](HWND h, LPARAM out) {
                if (auto* d = dynamic_cast<D*>(CWnd::FromHandle(h)); d && d->IsModal()) {
                    *reinterpret_cast<D**>(out) = d;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    // Runs the modal dialog for text; `script` acts on it once it is up.
    BOOL RunModal(const char* text, std::function<void(D*)> script)
    {
        // The timer fires inside the modal loop that OpenTranslateDialog starts, so the script
        // runs once the dialog is up. A failed ASSERT there leaves only the lambda.
        QTimer::singleShot(0, [script] {
            D* found = ModalDialog();
            ASSERT_NE(found, nullptr);
            script(found);
        });
        CString german = text;
        return App().OpenTranslateDialog(german);
    }
    static CString Text(CWnd* dlg, int id)
    {
        CString text;
        dlg->GetDlgItemText(id, text);
        return text;
    }
};

TEST_F(TranslationDialogTest, EntriesFromTheModalDialog)
{
    struct Case {
        const char* german;
        int button;
        bool keepGerman;
        const char* stored;
        const char* translated; // what Translate then gives
    };
    // OK stores the typed translation. Ticking "keep German" disables the translation box and
    // stores "[#]", and the silent-entry button stores "[*]". For both marks, Translate returns
    // the German text.
    const Case cases[] = {
        {"Datei", IDOK, false, "File", "File"},
        {"Hilfe", IDOK, true, "[#]", "Hilfe"},
        {"Drucken", D::IDC_SILENT_ENTRY, false, "[*]", "Drucken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.german);
        const BOOL ended = RunModal(c.german, [&](D* dlg) {
            EXPECT_EQ(Text(dlg, D::IDC_GERMAN), c.german);
            CString caption;
            dlg->GetWindowText(caption);
            EXPECT_EQ(caption, pellix::FromUtf8("Übersetzung eintragen - ") + App().GetLanguageName(LANGUAGE_ENGLISH));
            dlg->SetDlgItemText(D::IDC_TRANSLATION, "File");
            if (c.keepGerman) {
                Tick(dlg, D::IDC_KEEP_GERMAN, BST_CHECKED);
                EXPECT_FALSE(dlg->GetDlgItem(D::IDC_TRANSLATION)->IsWindowEnabled());
            }
            Click(dlg, c.button);
        });
        EXPECT_TRUE(ended);
        CString stored;
        ASSERT_TRUE(App().m_mapTranslate.Lookup(c.german, stored));
        EXPECT_EQ(stored, c.stored);
        CString text = c.german;
        EXPECT_TRUE(App().Translate(text));
        EXPECT_EQ(text, c.translated);
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(TranslationDialogTest, SilentEntryReopensWhenSilentEntriesShow)
{
    // A "[*]" entry, while silent entries are shown, opens the modal dialog once during Translate,
    // and the translation typed there becomes Translate's result.
    App().SetTranslationItem("Drucken", "[*]");
    App().m_bShowSilentEntries = 1;
    int opened = 0;
    QTimer::singleShot(0, [&] {
        ++opened;
        if (D* dlg = ModalDialog()) {
            dlg->SetDlgItemText(D::IDC_TRANSLATION, "Print");
            Click(dlg, IDOK);
        }
    });
    CString text = "Drucken";
    EXPECT_TRUE(App().Translate(text));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(text, "Print");
}

TEST_F(TranslationDialogTest, CancelAsksOnlyAfterAnEdit)
{
    D* dlg = Modeless();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    // With nothing typed, Cancel only hides the dialog; reopening gives back the same object.
    Click(dlg, IDCANCEL); // nothing typed: no question
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_FALSE(dlg->IsWindowVisible());
    CString empty;
    App().OpenTranslateDialog(empty);
    EXPECT_EQ(App().m_pTranslateDlg, dlg); // the one modeless dialog, shown again

    dlg->SetDlgItemText(D::IDC_TRANSLATION, "Halbfertig");
    EXPECT_TRUE(dlg->HasUnsavedChange());
    // The No answer to the question keeps the dialog open with its text. Only Yes hides it.
    m_messages.QueueAnswer(IDNO);
    Click(dlg, IDCANCEL);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, "Eintragung wirklich nicht speichern?");
    EXPECT_EQ(m_messages.shown()[0].caption, pellix::FromUtf8("Übersetzung speichern verwerfen"));
    EXPECT_EQ(m_messages.shown()[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Text(dlg, D::IDC_TRANSLATION), "Halbfertig");
    m_messages.QueueAnswer(IDYES);
    Click(dlg, IDCANCEL);
    EXPECT_FALSE(dlg->IsWindowVisible());

    // The modeless dialog stays open after OK; its check boxes write through at once.
    App().OpenTranslateDialog(empty);
    dlg->SetDlgItemText(D::IDC_GERMAN, "Ende");
    dlg->SetDlgItemText(D::IDC_TRANSLATION, "End");
    // OK on the modeless dialog stores the entry and keeps the window open; the entry count shows
    // 1.
    Click(dlg, IDOK);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Text(dlg, D::IDC_ENTRY_COUNT), "1");
    Tick(dlg, D::IDC_OPEN_AUTOMATICALLY, BST_UNCHECKED);
    Tick(dlg, D::IDC_SHOW_SILENT, BST_CHECKED);
    // Each check box writes its app setting as soon as it is clicked.
    EXPECT_EQ(App().m_bOpenTranslateDlg, 0);
    EXPECT_EQ(App().m_bShowSilentEntries, 1);
}

TEST_F(TranslationDialogTest, SearchListsAtMostTwentyAndKeepsTheTypedTranslation)
{
    // 30 pairs "Haus n"/"House n" plus "Maus"/"Mouse": 31 translations contain "ous".
    for (int i = 1; i <= 30; ++i)
        App().SetTranslationItem(CString("Haus ") + CStringEx::ltoa(i), CString("House ") + CStringEx::ltoa(i));
    App().SetTranslationItem("Maus", "Mouse");
    D* dlg = Modeless();
    ASSERT_NE(dlg, nullptr);
    dlg->SetDlgItemText(D::IDC_TRANSLATION, "angefangen");

    // "Ho" lists nothing and leaves the hit count as it was, even though the House entries contain
    // it.
    TypeSearch(dlg, "Ho");
    EXPECT_EQ(dlg->m_comboSearch.GetCount(), 0);
    EXPECT_EQ(Text(dlg, D::IDC_HITS), ""); // not changed: empty since the dialog opened
    TypeSearch(dlg, "ous");
    // The list stops at 20 of the 31 matches while the typed text stays in the box. Searching
    // never touches the translation being typed.
    EXPECT_EQ(dlg->m_comboSearch.GetCount(), 20);
    EXPECT_EQ(Text(dlg, D::IDC_HITS), "20");
    CString first, last;
    dlg->m_comboSearch.GetLBText(0, first);
    dlg->m_comboSearch.GetLBText(19, last);
    EXPECT_LT(first.Compare(last), 0); // the box sorts
    CString typed;
    dlg->m_comboSearch.GetWindowText(typed);
    EXPECT_EQ(typed, "ous");
    TypeSearch(dlg, "Mou");
    EXPECT_EQ(dlg->m_comboSearch.GetCount(), 1);
    EXPECT_EQ(Text(dlg, D::IDC_HITS), "1");
    // Matching is case-sensitive: "mou" does not find "Mouse".
    TypeSearch(dlg, "mou"); // case counts
    EXPECT_EQ(dlg->m_comboSearch.GetCount(), 0);
    EXPECT_EQ(Text(dlg, D::IDC_TRANSLATION), "angefangen");

    // "Neu bearbeiten" loads the German text of a translation.
    dlg->m_comboSearch.SetWindowText("House 3");
    // "Neu bearbeiten" looks up the German text whose translation is in the search box and loads
    // both texts.
    Click(dlg, D::IDC_EDIT_AGAIN);
    EXPECT_EQ(Text(dlg, D::IDC_GERMAN), "Haus 3");
    EXPECT_EQ(Text(dlg, D::IDC_TRANSLATION), "House 3");
    // ... except under a German interface.
    for (LANGUAGES_TYPE german : {LANGUAGE_GERMAN, LANGUAGE_SWISS_GERMAN}) {
        // Under German or Swiss German the button only shows a message, and the loaded texts stay
        // as they were.
        m_messages.Clear();
        App().m_nLanguageInterface = german;
        dlg->m_comboSearch.SetWindowText("House 4");
        Click(dlg, D::IDC_EDIT_AGAIN);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, pellix::FromUtf8("Nix zu tun, Oberfläche auf Deutsch"));
        EXPECT_EQ(Text(dlg, D::IDC_GERMAN), "Haus 3");
    }

    dlg->SetDlgItemText(D::IDC_GERMAN, "Ein langer deutscher Text");
    // Copies the German text to the clipboard.
    Click(dlg, D::IDC_COPY_GERMAN);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Ein langer deutscher Text");
}

TEST_F(TranslationDialogTest, ModalReplacesTheModelessDialog)
{
    ASSERT_NE(Modeless(), nullptr);
    // Cancel in the modal dialog makes OpenTranslateDialog return FALSE. Opening the modal dialog
    // destroyed the modeless one, so afterwards no translation dialog window remains and
    // m_pTranslateDlg is null.
    const BOOL ended = RunModal("Text", [](D* dlg) { Click(dlg, IDCANCEL); });
    EXPECT_FALSE(ended);
    EXPECT_EQ(App().m_pTranslateDlg, nullptr);
    int dialogs = 0;
    ::EnumWindows(
        [](HWND h, LPARAM count) {
            if (dynamic_cast<D*>(CWnd::FromHandle(h)))
                ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogs));
    EXPECT_EQ(dialogs, 0);
}

// A window of the program with texts to pick.
class PickTarget : public CWnd {
public:
    // Two buttons, IDs 11 and 12, in a separate top-level window. OnCommand counts every command
    // the window gets, so a press used for picking can be told apart from one passed on as a
    // click.
    CButton open, save;
    void Make()
    {
        CreateEx(0, nullptr, "Hauptfenster", WS_OVERLAPPEDWINDOW, CRect(600, 400, 900, 520), nullptr, 0);
        open.Create(pellix::FromUtf8("Öffnen"), WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), this, 11);
        save.Create("Speichern", WS_CHILD | WS_VISIBLE, CRect(120, 10, 220, 40), this, 12);
        ShowWindow(SW_SHOW);
    }
    int clicks = 0;
    BOOL OnCommand(WPARAM, LPARAM) override
    {
        ++clicks;
        return TRUE;
    }
};

TEST_F(TranslationDialogTest, PickingTexts)
{
    App().SetTranslationItem("Speichern", "Save");
    PickTarget target;
    target.Make();
    D* dlg = Modeless();
    ASSERT_NE(dlg, nullptr);
    dlg->MoveWindow(0, 0, 560, 380);
    QApplication::processEvents();

    // Left click: the next press anywhere is taken, not passed on.
    Click(dlg, D::IDC_PICK);
    // After the pick button, the next press anywhere is used for picking and then picking ends;
    // the count of 0 shows the press never reached the button.
    EXPECT_TRUE(dlg->IsPicking());
    QWidget* button = target.open.GetWidget();
    const QPointF local(20, 10);
    QMouseEvent press(QEvent::MouseButtonPress, local, button->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_FALSE(dlg->IsPicking());
    EXPECT_EQ(target.clicks, 0);
    // The picked texts arrive only after pending messages are pumped.
    pellix::ui::PumpMessages();
    ASSERT_EQ(dlg->m_comboSearch.GetCount(), 3); // the button's text, then its parent's children
    CString selected;
    dlg->m_comboSearch.GetWindowText(selected);
    EXPECT_EQ(dlg->m_comboSearch.GetCurSel(), 0);
    // Each listed text keeps its control's window handle as item data.
    bool sawSave = false;
    for (int i = 0; i < 3; ++i) {
        CString item;
        dlg->m_comboSearch.GetLBText(i, item);
        if (item == "Speichern")
            sawSave = dlg->m_comboSearch.GetItemData(i) == reinterpret_cast<DWORD_PTR>(target.save.GetSafeHwnd());
    }
    EXPECT_TRUE(sawSave);

    // Right click: the control under the pointer; a known translation brings its German text.
    struct Case {
        CWnd* wnd;
        const char* german;
        const char* translation;
    };
    // The German word is written as two literals so the hex escape is not continued into the
    // letters "ff" that follow it.
    const Case cases[] = {{&target.save, "Speichern", "Save"}, {&target.open, "\xd6" "ffnen", ""}};
    target.save.SetWindowText("Save");
    for (const Case& c : cases) {
        // After the catch button, a right-button release at a point in the dialog's client
        // coordinates takes the control under that point. Its text fills the German box, and a
        // known translation is shown with its German text. "Save" thus brings "Speichern", while
        // "Öffnen" has no entry and leaves the translation empty.
        Click(dlg, D::IDC_CATCH_MOUSE);
        CRect rect;
        c.wnd->GetWindowRect(&rect);
        CPoint at = rect.CenterPoint();
        dlg->ScreenToClient(&at);
        dlg->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        EXPECT_EQ(Text(dlg, D::IDC_GERMAN), c.german);
        EXPECT_EQ(Text(dlg, D::IDC_TRANSLATION), c.translation);
    }
    SaveScreenshot(*dlg, "translation-dialog-after-pick");
    // Releasing over the dialog itself picks nothing.
    dlg->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    // A release over the dialog itself leaves the last picked text in place.
    EXPECT_EQ(Text(dlg, D::IDC_GERMAN), "\xd6" "ffnen");
    target.DestroyWindow();
}

TEST(MonitorDiagonalText, KeepsTheLeadingNumber)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Only the leading digits are kept, without leading zeros; a text with no leading digit gives
    // "0".
    const Case cases[] = {{"1x", "1"}, {"x", "0"}, {"12", "12"}, {"", "0"}, {"07", "7"}, {"0", "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(pellix::core::MonitorDiagonalText(c.typed), c.kept) << c.typed;
}

TEST_F(TranslationDialogTest, MonitorDialog)
{
    struct Case {
        int detected;
        const char* typed;
        int button;
        INT_PTR result;
        const char* value;
    };
    // When no size was detected, the box is enabled and a typed "1x" is taken as "1" on OK. Cancel
    // keeps 15 even after "19" was typed. When a size was detected, the box is disabled, a note is
    // shown, and OK keeps 15.
    const Case cases[] = {
        {0, "1x", CMonitorDiagonalSelect::IDC_OK, IDOK, "1"},
        {0, "19", CMonitorDiagonalSelect::IDC_CANCEL, IDCANCEL, "15"},
        {1, nullptr, CMonitorDiagonalSelect::IDC_OK, IDOK, "15"},
    };
    for (const Case& c : cases) {
        CMonitorDiagonalSelect dlg(15, c.detected);
        QTimer::singleShot(0, [&] {
            CWnd* box = dlg.GetDlgItem(CMonitorDiagonalSelect::IDC_MONITOR);
            EXPECT_EQ(box->IsWindowEnabled(), c.detected ? FALSE : TRUE);
            EXPECT_EQ(dlg.GetDlgItem(CMonitorDiagonalSelect::IDC_DETECTED_NOTE)->IsWindowVisible(), c.detected ? TRUE : FALSE);
            CString shown;
            box->GetWindowText(shown);
            EXPECT_EQ(shown, "15");
            if (c.typed) {
                box->SetWindowText(c.typed);
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CMonitorDiagonalSelect::IDC_MONITOR, CBN_EDITCHANGE),
                                reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
            }
            SaveScreenshot(dlg, c.detected ? "monitor-dialog-detected" : "monitor-dialog");
            Click(&dlg, c.button);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_strDiagonal, c.value);
    }
    // Without arguments the diagonal starts at "17" and nothing counts as detected.
    CMonitorDiagonalSelect plain;
    EXPECT_EQ(plain.m_strDiagonal, "17");
    EXPECT_EQ(plain.m_nDetected, 0);
}

// What is typed into the diagonal's box is typed work: Esc asks before it goes, and the default
// (No) goes back to it as typed; a size picked from the box's list is a choice, which Esc drops
// unasked.
TEST_F(TranslationDialogTest, MonitorDialogAsksBeforeATypedDiagonalGoes)
{
    const struct Case {
        const char* name;
        const char* typed; // null: the next size picked with the arrow key
        bool asks;
    } cases[] = {{"a diagonal typed", "23", true}, {"a diagonal picked from the list", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        CMonitorDiagonalSelect dlg(15, 0);
        CString kept;
        QTimer::singleShot(0, [&] {
            CWnd* box = dlg.GetDlgItem(CMonitorDiagonalSelect::IDC_MONITOR);
            MakeActive(dlg);
            box->SetFocus();
            // Focus moves asynchronously; events are processed up to 200 times until Qt reports
            // the box as focused.
            for (int i = 0; i < 200 && QApplication::focusWidget() != box->GetWidget(); ++i)
                QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), box->GetWidget());
            if (c.typed) {
                // End and two Backspaces remove the "15" already in the box before the digits are
                // typed.
                PressKey(Qt::Key_End);
                PressKey(Qt::Key_Backspace);
                PressKey(Qt::Key_Backspace);
                for (const char* ch = c.typed; *ch; ++ch) {
                    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                        // The digit key codes are consecutive, so Key_0 plus the digit gives the
                        // key for each character.
                        QKeyEvent key(type, Qt::Key_0 + (*ch - '0'), Qt::NoModifier, QString(QChar(*ch)));
                        QApplication::sendEvent(QApplication::focusWidget(), &key);
                    }
                }
            } else {
                // The arrow key moves to the next size in the list, "16", and the dialog treats
                // that as a choice rather than typing.
                PressKey(Qt::Key_Down);
            }
            box->GetWindowText(kept);
            EXPECT_EQ(kept, c.typed ? c.typed : "16");
            PressKey(Qt::Key_Escape);
            QApplication::processEvents();
            // If the dialog is still open after Esc, the question's default answer sent it back to
            // the typed text. The box's text is read again and the dialog is ended with -7, so
            // that result stands apart from IDCANCEL.
            if (dlg.GetSafeHwnd() && dlg.IsWindowVisible()) {
                box->GetWindowText(kept);
                dlg.EndDialog(-7);
            }
        });
        const INT_PTR result = dlg.DoModal();
        // Only a typed size leads to the question. Either way, m_strDiagonal keeps the 15 it
        // started with.
        EXPECT_EQ(m_messages.shown().size(), c.asks ? 1u : 0u);
        EXPECT_EQ(result, c.asks ? -7 : IDCANCEL) << "Esc goes back to what was typed, or closes";
        if (c.asks)
            EXPECT_EQ(kept, c.typed) << "kept as typed";
        EXPECT_EQ(dlg.m_strDiagonal, "15");
    }
}

} // namespace
