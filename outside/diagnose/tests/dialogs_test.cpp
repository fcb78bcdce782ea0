// Each dialog opens offscreen and answers a scripted click or key; the exercise window runs a
// short supervised and a choice run to the end, counting the words and saying at the end how
// many were right, and ends early on Escape. In the English interface every window speaks English.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/app/Languages.h"
#include "core/classes/app/Translation.h"
#include "core/classes/app/WinAppEx.h"
#include "outside/diagnose/AufgabenDialog.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/FarbenDialog.h"
#include "outside/diagnose/ListDialogs.h"
#include "outside/diagnose/WortListeEditor.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

#include "core/classes/values/FileName.h"
#include "core/tests/Screenshot.h"
#include "core/tests/UserInput.h"

#include <QApplication>
#include <QWidget>
#include <QKeyEvent>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class DialogTest : public ::testing::Test {
protected:
    // Message boxes and standard dialogs go to scripted sinks for the length of each test.
    void SetUp() override
    {
        pellix::SetMessageSink(&m_sink);
        pellix::ui::SetDialogSink(&m_dialogs);
    }
    void TearDown() override
    {
        // The sinks are removed in reverse order of setting, so no later test reaches a sink that
        // belongs to a destroyed fixture.
        pellix::ui::SetDialogSink(nullptr);
        pellix::SetMessageSink(nullptr);
    }
    // Runs script once the dialog's loop runs.
    static void Soon(std::function<void()> script) { QTimer::singleShot(0, std::move(script)); }
    // This sends the command a button sends when it is clicked, without going through the widget.
    static void Click(CWnd* dlg, int id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static void Key(CWnd* target, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target->GetWidget(), &press);
    }
    // The dialog that runs modally now.
    static CWnd* Active() { return CWnd::FromWidget(QApplication::activeModalWidget()); }
    // A three-word list saved in dir for the exercise window, whose J then judges right; its path,
    // empty when it could not be saved.
    static std::string SaveExerciseList(const std::filesystem::path& dir)
    {
        std::filesystem::create_directories(dir);
        const std::string listPath = (dir / "Tiere.wrdlst").string();
        CWortListeDlg list;
        for (const char* w : {"Hase", "Igel", "Fuchs"})
            list.AddWort(w);
        if (!list.OnSaveDocument(listPath.c_str(), FALSE))
            return {};
        // Both switches outlast this call, as the per-user test shows, so every test that saves a
        // list starts from the same answer key and startup setting.
        CDiagnoseFenster::SetScancode(1, 0x24);
        CDiagLeiste::SetOpenAtStartup(FALSE);
        return listPath;
    }

    pellix::ScriptedSink m_sink;
    pellix::ui::ScriptedDialogSink m_dialogs;
};

} // namespace

TEST_F(DialogTest, ColourDialogTakesAPickedColourAndStandard)
{
    CEinstellungenDialog defaults;
    defaults.m_nColour1 = 0x111111;
    defaults.m_nColour2 = 0x222222;
    CDiagnoseFarbenDialog dlg;
    dlg.SetStandard(defaults);
    // This colour is returned by the next colour picker the dialog opens.
    m_dialogs.colorAnswers.push_back(0x00FF00);
    Soon([&] {
        // Standard is clicked first, so colour 2 comes from the defaults while colour 1 is then
        // overwritten by the picked colour.
        Click(&dlg, CDiagnoseFarbenDialog::IDC_STANDARD);
        Click(&dlg, CDiagnoseFarbenDialog::IDC_WORD);
        Click(&dlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nColour1, 0x00FF00u);
    EXPECT_EQ(dlg.m_nColour2, 0x222222u);
    CEinstellungenDialog s;
    // Assigning the dialog to settings carries its colours over.
    s = dlg;
    EXPECT_EQ(s.m_nColour1, 0x00FF00u);
}

TEST_F(DialogTest, WordListEditorEditsAndProtectedListsStayAsTheyAre)
{
    CWortListeDlg list(nullptr, "", 0, 0);
    list.AddWort("alt");
    Soon([] {
        CWnd* d = Active();
        // The words field. Blank lines are dropped and "  Igel " is trimmed, so three words
        // replace "alt".
        d->SetDlgItemText(2608, "Hase\r\n  Igel \r\n\r\nFuchs");
        Click(d, IDOK);
    });
    EXPECT_EQ(list.DoModal(0), 1);
    ASSERT_EQ(list.GetWortAnzahl(), 3);
    EXPECT_EQ(list.m_Woerter[1].GetWort(), CString("Igel"));

    list.m_bGeschuetzt = 1;
    Soon([] {
        CWnd* d = Active();
        d->SetDlgItemText(2608, "anders");
        Click(d, IDOK);
    });
    // For a protected list, OK answers 2 and the three words stay as they were.
    EXPECT_EQ(list.DoModal(0), 2);
    EXPECT_EQ(list.GetWortAnzahl(), 3);
}

// Esc, Abbrechen or the close box asks before the words typed into the editor go, "No", the
// default, keeping them as typed; an untouched editor closes at once, and so does a protected one,
// whose fields take no typing.
TEST_F(DialogTest, WordListEditorAsksBeforeTypedWordsGo)
{
    enum class Way { Esc, CancelButton, CloseBox };
    const struct {
        const char* name;
        bool typed;
        bool isProtected;
        Way way;
        int answer; // 0: the box's default
        bool asks;
        bool ends;
    } cases[] = {
        {"untouched, Esc", false, false, Way::Esc, 0, false, true},
        {"typed, Esc, the default", true, false, Way::Esc, 0, true, false},
        {"typed, Abbrechen, No", true, false, Way::CancelButton, IDNO, true, false},
        {"typed, the close box, the default", true, false, Way::CloseBox, 0, true, false},
        {"typed, Esc, discarded", true, false, Way::Esc, IDYES, true, true},
        {"protected, typed, Esc", true, true, Way::Esc, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink.Clear();
        // An answer of 0 queues nothing, so the box falls back to its default button.
        if (c.answer)
            m_sink.QueueAnswer(c.answer);
        CWortListeDlg list(nullptr, "", 0, 0);
        list.AddWort("Hase");
        list.m_bGeschuetzt = c.isProtected;
        bool open = false;
        CString words;
        Soon([&] {
            auto* editor = dynamic_cast<CDialog*>(Active());
            ASSERT_NE(editor, nullptr);
            MakeActive(*editor);
            CWnd* field = editor->GetDlgItem(CWortListeEditor::IDC_WORDS);
            field->SetFocus();
            // Focus arrives through the event loop, so up to 100 rounds of events are processed
            // before the focus is checked.
            for (int i = 0; i < 100 && QApplication::focusWidget() != field->GetWidget(); ++i)
                QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), field->GetWidget());
            // Return in a protected list's read-only field would press OK.
            if (c.typed)
                for (const QChar ch : c.isProtected ? QStringLiteral("Igel") : QStringLiteral("Igel\n")) {
                    // A line break is sent as the Return key. Other characters are sent as text,
                    // with key 0.
                    const int key = ch == u'\n' ? int(Qt::Key_Return) : 0;
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(QApplication::focusWidget(), &press);
                }
            switch (c.way) {
            case Way::Esc: PressKey(Qt::Key_Escape); break;
            case Way::CancelButton: LeftClick(*editor->GetDlgItem(IDCANCEL)); break;
            case Way::CloseBox: editor->SendMessage(WM_CLOSE); break;
            }
            // Processing events lets the question box and any close take effect before the editor
            // is looked at.
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            // If the editor is still visible, the typed text is read back and the editor is
            // cancelled, so DoModal returns.
            open = editor->GetSafeHwnd() && editor->IsWindowVisible();
            if (open) {
                editor->GetDlgItemText(CWortListeEditor::IDC_WORDS, words);
                editor->EndDialog(IDCANCEL);
            }
        });
        // No way of closing the editor here involves OK, so every case answers 2.
        EXPECT_EQ(list.DoModal(0), 2) << "never taken without OK";
        ASSERT_EQ(m_sink.shown().size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(m_sink.shown()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
            EXPECT_EQ(m_sink.shown()[0].type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2)) << "No is the default";
        }
        EXPECT_EQ(!open, c.ends);
        if (!c.ends)
            EXPECT_TRUE(words.Find("Igel\r\n") >= 0 && words.Find("Hase") >= 0) << words.GetString();
        // Whatever happened in the window, the list still holds only Hase.
        ASSERT_EQ(list.GetWortAnzahl(), 1);
        EXPECT_EQ(list.m_Woerter[0].GetWort(), CString("Hase"));
    }
}

TEST_F(DialogTest, TaskAndKeyDialogs)
{
    CAufgabeDialogT1T5 task(nullptr, nullptr);
    Soon([&] { Click(&task, IDOK); });
    EXPECT_EQ(task.DoModal(), IDOK);
    CAufgabeDialogT8 cancelled(nullptr, nullptr);
    Soon([&] { Click(&cancelled, IDCANCEL); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

    CInputScancodeDialog keys(nullptr, 0x21);
    Soon([&] {
        Key(&keys, Qt::Key_J);
        Click(&keys, IDOK);
    });
    EXPECT_EQ(keys.DoModal(), IDOK);
    // Pressing J records both its virtual key and its scan code, 0x24, which GetScanText names
    // "J".
    EXPECT_EQ(keys.m_nVirtualKey, UINT('J'));
    EXPECT_EQ(keys.m_nScanCode, 0x24u);
    EXPECT_EQ(CAbstractAufgabenDialog::GetScanText(0x24), CString("J"));
    // Shown in the interface's language.
    pellix::SetTextTranslator([](CString& text) {
        if (text == "Leertaste")
            text = "Space";
    });
    const CString space = CAbstractAufgabenDialog::GetScanText(0x39);
    // The translator is removed right after use, so later tests see untranslated text.
    pellix::SetTextTranslator(nullptr);
    EXPECT_EQ(space, CString("Space"));
}

TEST_F(DialogTest, NewFolderAndNewListRefuseTakenAndUnsafeNames)
{
    CMapStringToPtr folders;
    folders.SetAt("Tiere", nullptr);
    CNewListFolderDlg folder(nullptr, folders);
    Soon([&] {
        folder.SetDlgItemText(CNewListFolderDlg::IDC_NAME, "Tiere");
        // The taken name causes one box; the second name is trimmed and accepted.
        Click(&folder, IDOK); // taken: refused, the dialog stays
        folder.SetDlgItemText(CNewListFolderDlg::IDC_NAME, " Pflanzen ");
        Click(&folder, IDOK);
    });
    EXPECT_EQ(folder.DoModal(), IDOK);
    EXPECT_EQ(folder.m_strName, CString("Pflanzen"));
    EXPECT_EQ(m_sink.shown().size(), 1u);

    CNewWortlisteDialog list(nullptr);
    Soon([&] {
        list.SetDlgItemText(CNewWortlisteDialog::IDC_NAME, "../../etc/x");
        Click(&list, IDOK);
        list.SetDlgItemText(CNewWortlisteDialog::IDC_NAME, "Obst");
        Click(&list, IDOK);
    });
    EXPECT_EQ(list.DoModal("/nonexistent", ""), IDOK);
    EXPECT_EQ(list.m_strName, CString("Obst"));
    // The path-like name adds the second box before "Obst" is taken.
    EXPECT_EQ(m_sink.shown().size(), 2u);
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "-x", ".hidden", "a:b"})
        EXPECT_FALSE(DiagnoseIsSafeName(bad)) << bad;
}

TEST_F(DialogTest, DetailsShowAListFromAFrame)
{
    CWortListeDlg source;
    source.m_strBeschreibung = "Tiere im Wald";
    source.AddWort("Stra\xDF" "e");
    CBoxtreeFrame frame;
    source.SetToFrame(frame);
    CWortListDetailsDlg details(nullptr, "", CPoint(0, 0), nullptr, nullptr, 31, "");
    EXPECT_EQ(details.GetFromFrame(frame), 1);
    // Set after GetFromFrame, so the frame's own 0 does not overwrite it. With the switch on, the
    // sharp s is shown as "ss".
    details.m_bSchweiz = 1;
    CString shown;
    Soon([&] {
        auto* words = static_cast<CListBox*>(details.GetDlgItem(CWortListDetailsDlg::IDC_WORDS));
        words->GetText(0, shown);
        Click(&details, IDOK);
    });
    EXPECT_EQ(details.DoModal(), IDOK);
    EXPECT_EQ(shown, CString("Strasse"));
}

TEST_F(DialogTest, ExerciseWindowRunsSupervisedAndChoiceRunsAndEndsOnEscape)
{
    const auto dir = std::filesystem::temp_directory_path() / ("diag_win_" + std::to_string(::getpid()));
    const std::string listPath = SaveExerciseList(dir);
    ASSERT_FALSE(listPath.empty());

    struct Case {
        const char* what;
        int selection; // mode combo: 0 supervised, 1 choice
        Qt::Key key;   // pressed while the run waits
        int entries;
        bool escape;
        int displayMs;
        CDiagnoseAblauf::Phase shotPhase; // a picture of the first moment in this phase
        const char* shot;
    };
    const Case cases[] = {
        {"supervised", 0, Qt::Key_J, 6, false, 300, CDiagnoseAblauf::Word, "diagnose_supervised_run"},
        {"choice", 1, Qt::Key_1, 6, false, 10, CDiagnoseAblauf::Answer, "diagnose_choice_run"},
        {"escape", 0, Qt::Key_Escape, 0, true, 10, CDiagnoseAblauf::Finished, nullptr},
    };
    for (const Case& c : cases) {
        CDiagnoseFenster window(nullptr, "Wortschatz", listPath.c_str(), "", "", "", 0, 1);
        CEinstellungenDialog& s = window.GetDlgSet();
        s.m_eTestType = static_cast<Test_enum_type>(4);
        s.m_nFixationTimeMs = 10;
        s.m_nWordDisplayMs = c.displayMs;
        s.m_nFontSizePx = 72;
        s.m_nPassCount = 6;
        s.SetRunParameters(c.selection, 3);
        m_sink.Clear();
        std::vector<CString> progress;
        // Cases without a picture count as already taken, so keys are pressed from the first step.
        bool shot = c.shot == nullptr;
        // The run's phases and the window's timer follow this clock: each step moves it 10 ms and
        // then looks and presses, so no phase can pass unseen however slowly the test runs.
        pellix::ui::VirtualClock clock;
        bool stuck = false;
        Soon([&] {
            for (int step = 0; step < 10'000 && !window.GetAblauf()->IsFinished(); ++step) {
                clock.Advance(10);
                // The picture is taken the first time the run is seen in the chosen phase.
                if (!shot && window.GetAblauf()->GetPhase() == c.shotPhase) {
                    shot = true;
                    window.UpdateWindow();
                    SaveScreenshot(window, c.shot);
                }
                CString shownProgress;
                window.GetDlgItemText(CDiagnoseFenster::IDC_PROGRESS, shownProgress);
                // The progress text is recorded only when it changes, so each count appears once.
                if (progress.empty() || progress.back() != shownProgress)
                    progress.push_back(shownProgress);
                // Keys are pressed only after the picture, so the picture shows the phase
                // untouched.
                if (shot)
                    Key(&window, c.key);
            }
            clock.Advance(10); // the window's timer sees the end
            if (window.IsWindowVisible()) {
                stuck = true;
                // A window that is still open after the loop is ended with -2, so the test reports
                // it instead of hanging.
                window.EndDialog(-2);
            }
        });
        const INT_PTR result = window.DoModal();
        EXPECT_FALSE(stuck) << c.what << ": the run never ended";
        // Escape ends the window with IDCANCEL; a finished run ends it with IDOK.
        EXPECT_EQ(result, c.escape ? IDCANCEL : IDOK) << c.what;
        ASSERT_NE(window.GetStatistic(), nullptr);
        EXPECT_EQ(window.GetStatistic()->GetNEntries(), c.entries) << c.what;
        if (c.escape) {
            // Ended by the learner: no result box.
            EXPECT_TRUE(m_sink.shown().empty()) << c.what;
            continue;
        }
        // The window counted the words up to the last, and the end says how it went.
        EXPECT_EQ(progress, (std::vector<CString>{"1 / 6", "2 / 6", "3 / 6", "4 / 6", "5 / 6", "6 / 6"})) << c.what;
        ASSERT_EQ(m_sink.shown().size(), 1u) << c.what;
        CString told;
        // The expected text is built from the actual number right, so the check holds for any
        // answers.
        told.Format("\xDC" "bung beendet: %d von 6 W\xF6rtern richtig.", window.GetStatistic()->GetNRight());
        EXPECT_EQ(m_sink.shown()[0].text, told) << c.what;
        // The caption is the title given to the window.
        EXPECT_EQ(m_sink.shown()[0].caption, "Wortschatz") << c.what;
    }
    std::filesystem::remove_all(dir);
}

// The exercise window takes its keys before its controls do: a key the focused control leaves
// to the window goes through that once, and an answer key answers once.
TEST_F(DialogTest, ExerciseWindowTakesAKeyFromItsFocusedControlOnce)
{
    const auto dir = std::filesystem::temp_directory_path() / ("diag_keys_" + std::to_string(::getpid()));
    const std::string listPath = SaveExerciseList(dir);
    ASSERT_FALSE(listPath.empty());

    struct KeyCountingWindow : CDiagnoseFenster {
        using CDiagnoseFenster::CDiagnoseFenster;
        std::vector<WPARAM> keys;
        // Each key-down that reaches the window's pre-translation is recorded.
        BOOL PreTranslateMessage(MSG* pMsg) override
        {
            if (pMsg->message == WM_KEYDOWN)
                keys.push_back(pMsg->wParam);
            return CDiagnoseFenster::PreTranslateMessage(pMsg);
        }
    } window(nullptr, "Wortschatz", listPath.c_str(), "", "", "", 0, 1);
    CEinstellungenDialog& s = window.GetDlgSet();
    s.m_eTestType = static_cast<Test_enum_type>(4);
    s.m_nFixationTimeMs = 10;
    s.m_nWordDisplayMs = 300;
    s.m_nPassCount = 3;
    s.SetRunParameters(0, 3);
    pellix::ui::VirtualClock clock;
    Soon([&] {
        // The clock is advanced until the first word shows, at most 1000 steps of 10 ms.
        for (int step = 0; step < 1000 && window.GetAblauf()->GetPhase() != CDiagnoseAblauf::Word; ++step)
            clock.Advance(10);
        ASSERT_EQ(window.GetAblauf()->GetPhase(), CDiagnoseAblauf::Word);
        QWidget* focus = QApplication::focusWidget();
        // Focus is set through the event loop, so events are processed until a control inside the
        // window holds it.
        for (int i = 0; i < 100 && !(focus && window.GetWidget()->isAncestorOf(focus)); ++i) {
            QApplication::processEvents();
            focus = QApplication::focusWidget();
        }
        ASSERT_TRUE(focus && window.GetWidget()->isAncestorOf(focus)) << "a control has the focus";
        // Press and release go to the focused control, as a real key would.
        auto type = [&](int key) {
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(t, key, Qt::NoModifier);
                QApplication::sendEvent(focus, &e);
            }
        };
        type(Qt::Key_K); // no answer key
        type(Qt::Key_J);
        // Each key reached the window exactly once: K, which answers nothing, then J.
        EXPECT_EQ(window.keys, (std::vector<WPARAM>{'K', 'J'}));
        // J was answered once, giving one entry.
        EXPECT_EQ(window.GetAblauf()->GetStatistic().GetNEntries(), 1);
        type(Qt::Key_Escape);
        if (window.IsWindowVisible())
            window.EndDialog(-2);
    });
    // Escape ends the window with IDCANCEL.
    EXPECT_EQ(window.DoModal(), IDCANCEL);
    std::filesystem::remove_all(dir);
}

TEST_F(DialogTest, ListCheckFollowsTheCallersWindow)
{
    const auto dir = std::filesystem::temp_directory_path() / ("diag_valid_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string one = (dir / "one.wrdlst").string(), none = (dir / "none.wrdlst").string();
    CWortListeDlg list;
    ASSERT_TRUE(list.OnSaveDocument(none.c_str(), FALSE));
    list.AddWort("Hase");
    ASSERT_TRUE(list.OnSaveDocument(one.c_str(), FALSE));

    struct Caller : CAbstractAufgabenDialog {
        CDiagnoseFenster* window = nullptr;
        CDiagnoseFenster* GetExerciseWindow() override { return window; }
    } caller;
    EXPECT_TRUE(caller.IsValidList(CString(one.c_str()), static_cast<Test_enum_type>(-1)));
    // A list with no words is refused, and so is a missing file.
    EXPECT_FALSE(caller.IsValidList(CString(none.c_str()), static_cast<Test_enum_type>(-1)));
    EXPECT_FALSE(caller.IsValidList(CString((dir / "missing.wrdlst").string().c_str()), static_cast<Test_enum_type>(-1)));
    CDiagnoseFenster window(nullptr, "", "", "", "", "", 0, 1);
    caller.window = &window;
    window.GetDlgSet().m_eTestType = static_cast<Test_enum_type>(4);
    caller.SetRunParameters(1, 3); // choice, distractors from the list: one word is too few
    // Set through the caller, the mode shows up in its read-back.
    EXPECT_EQ(caller.GetRunParameters(3), 1);
    EXPECT_FALSE(caller.IsValidList(CString(one.c_str()), static_cast<Test_enum_type>(-1)));
    window.GetDlgSet().m_nDistractorIndex = 1; // pseudo-words need no second word
    EXPECT_TRUE(caller.IsValidList(CString(one.c_str()), static_cast<Test_enum_type>(-1)));
    EXPECT_TRUE(caller.IsValidList(CString(one.c_str()), static_cast<Test_enum_type>(2))); // no choice mode there
    // Checking a list must not create the window that its settings are read from.
    EXPECT_EQ(window.m_hWnd, nullptr); // asking made no window
    std::filesystem::remove_all(dir);
}

// In the English interface no window of this library, nor a box it shows, keeps a German text
// that the program's English table translates: every dialog as it opens, the exercise window with
// its settings bar, and the boxes of refused names and bar values.
TEST_F(DialogTest, EveryWindowAndBoxSpeaksTheInterfaceLanguage)
{
    CWinAppEx app;
    app.m_nLanguageInterface = LANGUAGE_ENGLISH;
    app.SetTranslateEnable(TRUE);
    std::ifstream in(DIAGNOSE_ENGLISH_TABLE, std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> english; // German -> English, where they differ
    pellix::core::ParseTranslationTable(table, [&](const CString& g, const CString& t) {
        const CString german = pellix::core::UnescapeTranslationText(g);
        const CString translation = pellix::core::UnescapeTranslationText(t);
        app.SetTranslationItem(german, translation);
        // Only entries that change the text are kept. Empty translations and the keep-German and
        // silent markers are left out.
        if (!translation.IsEmpty() && translation != german && translation != pellix::core::kTranslationKeepGerman &&
            translation != pellix::core::kTranslationSilent)
            english[std::string(german.View())] = std::string(translation.View());
    });
    // This guards against a missing or empty table, which would let every check below pass with
    // nothing compared.
    ASSERT_GT(english.size(), 100u) << DIAGNOSE_ENGLISH_TABLE;

    std::vector<std::pair<std::string, CString>> shown; // where, what
    auto take = [&](CWnd* wnd) {
        ASSERT_NE(wnd, nullptr);
        const std::string where = wnd->GetRuntimeClass()->m_lpszClassName;
        CString text;
        wnd->GetWindowText(text);
        shown.emplace_back(where, text);
        // Every visible child's text is recorded together with the class name of the window it
        // belongs to.
        for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT))
            if (child->IsWindowVisible()) {
                child->GetWindowText(text);
                shown.emplace_back(where, text);
            }
    };
    // Looks at the dialog, lets script do what it does there, then cancels it.
    auto open = [&](CDialog& dialog, std::function<void()> script = {}) {
        Soon([&, script] {
            take(&dialog);
            if (script)
                script();
            // A script may already have closed the dialog; cancel is clicked only if it is still
            // shown.
            if (dialog.IsWindowVisible())
                Click(&dialog, IDCANCEL);
        });
        dialog.DoModal();
    };

    CEinstellungenDialog defaults;
    CDiagnoseFarbenDialog colours;
    colours.SetStandard(defaults);
    open(colours);
    CMapStringToPtr folders;
    CNewListFolderDlg folder(nullptr, folders);
    // OK with no name is refused with a box, and open then cancels the dialog.
    open(folder, [&] { Click(&folder, IDOK); }); // no name: refused with a box
    CNewWortlisteDialog newList(nullptr);
    Soon([&] {
        take(&newList);
        // OK with an empty name is refused with a box; cancel then ends the dialog.
        Click(&newList, IDOK);
        Click(&newList, IDCANCEL);
    });
    newList.DoModal("", "");
    CWortListDetailsDlg details(nullptr, "", CPoint(0, 0), nullptr, nullptr, 31, "");
    open(details, [&] { Click(&details, IDOK); });
    CAufgabeDialogT2T6 task(nullptr, nullptr);
    open(task);
    CInputScancodeDialog key(nullptr, 0x39);
    open(key);
    CWortListeDlg list(nullptr, "", 0, 0);
    list.m_strTitel = "Wortschatz"; // as the editor view names it
    Soon([&] {
        CWnd* editor = Active();
        take(editor);
        Click(editor, IDCANCEL);
    });
    list.DoModal(0);

    const auto dir = std::filesystem::temp_directory_path() / ("diag_english_" + std::to_string(::getpid()));
    const std::string listPath = SaveExerciseList(dir);
    ASSERT_FALSE(listPath.empty());
    // The bar is opened at startup so that its controls are among the texts checked.
    CDiagLeiste::SetOpenAtStartup(TRUE);
    CDiagnoseFenster window(nullptr, "Wortschatz", listPath.c_str(), "", "", "", 0, 1);
    window.GetDlgSet().m_eTestType = static_cast<Test_enum_type>(4);
    window.GetDlgSet().SetRunParameters(0, 3);
    pellix::ui::VirtualClock clock;
    Soon([&] {
        clock.Advance(10);
        take(&window);
        window.SetDlgItemText(CDiagnoseFenster::IDC_BAR_WORD, "1"); // out of range: refused with a box
        // The value "1" is out of range, so Apply is refused with a box.
        Click(&window, CDiagnoseFenster::IDC_BAR_APPLY);
        Key(&window, Qt::Key_Escape);
        if (window.IsWindowVisible())
            window.EndDialog(IDCANCEL);
    });
    window.DoModal();
    CDiagLeiste::SetOpenAtStartup(FALSE);
    std::filesystem::remove_all(dir);

    // The three boxes come from the empty folder name, the empty list name and the bar value.
    EXPECT_EQ(m_sink.shown().size(), 3u) << "the three refusals";
    for (const auto& box : m_sink.shown())
        shown.emplace_back("MessageBox", box.text);
    // Any text, shown by a window or a box, that the table translates into something different is
    // reported together with where it was seen.
    for (const auto& [where, text] : shown)
        if (const auto found = english.find(std::string(text.View())); found != english.end())
            ADD_FAILURE() << where << " shows \"" << pellix::ToUtf8(text) << "\", in English \""
                          << pellix::ToUtf8(CString(found->second.c_str())) << "\"";
}
