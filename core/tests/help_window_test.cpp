// The help window and the application's help entry points, and the help and instruction pages
// the program ships.
#include "core/classes/controls/MyHelpDlg.h"
#include "core/classes/values/StringEx.h"
#include "core/tests/Screenshot.h"
#include "core/tests/TestDir.h"
#include "core/tests/UserInput.h"
#include "core/tests/WinAppExTestApp.h"
#include "platform/ui/Rtf.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <fstream>
#include <set>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The platform's context-help command; the help window does not look at it.
constexpr UINT kHelpContext = 1;

// Records the help notices it gets.
class NotifyWnd : public CWnd {
public:
    // The wParam of each WM_MYHELP in order of arrival; the tests expect 1 when a calling window
    // is set and 2 when help closes.
    std::vector<WPARAM> notices;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MYHELP)
            notices.push_back(wParam);
        // Forwarded after recording so the window still handles every message as usual.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The linked runs of the control's text.
std::vector<CString> Links(CRichEditCtrlGS& edit)
{
    // Returns an empty list when the control's widget is not a QTextEdit.
    std::vector<CString> out;
    auto* w = qobject_cast<QTextEdit*>(edit.GetWidget());
    if (!w)
        return out;
    // Start of the open linked run in control positions, or -1 when no run is open. Adjacent
    // linked fragments merge into one run.
    long start = -1;
    const long n = edit.GetTextLength();
    for (QTextBlock b = w->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const bool linked = pellix::ui::rtf::IsLinked(f.charFormat());
            if (linked && start < 0)
                start = f.position();
            if (!linked && start >= 0) {
                CString t;
                // Text is read through the control's own range call, so a run is returned exactly
                // as the control reports it.
                edit.GetTextRange(static_cast<int>(start), f.position(), t);
                out.push_back(t);
                start = -1;
            }
        }
        if (start >= 0) {
            CString t;
            // A run still open at the end of a block closes there. The -1 leaves out the block
            // separator, so a link never includes the line break.
            edit.GetTextRange(static_cast<int>(start), b.position() + b.length() - 1, t);
            out.push_back(t);
            start = -1;
        }
    }
    (void)n;
    return out;
}

class HelpWindowTest : public WinAppExFixture {
protected:
    void TearDown() override
    {
        // The notify window is destroyed before the fixture tears down the application.
        m_notify.DestroyWindow();
        WinAppExFixture::TearDown();
    }
    CTestPellixApp& Shipped(LANGUAGES_TYPE lang)
    {
        // Uses the shipped data directory with translation switched on. EXPECT rather than ASSERT
        // is needed because the helper returns a reference.
        CTestPellixApp& app = MakeApp(PELLIX_DATA_DIR);
        app.m_bTranslateEnable = 1;
        EXPECT_TRUE(app.SetLanguageInterface(lang));
        return app;
    }
    void MakeNotifyWindow()
    {
        CRect r(0, 0, 50, 50);
        ASSERT_TRUE(m_notify.CreateEx(0, nullptr, "notify", WS_POPUP, r, nullptr, 0));
    }
    void ClickLink(CRichEditCtrlGS& edit, const CString& text)
    {
        // The range {0, -1} searches the whole text, and the match lands in chrgText.
        FINDTEXTEXA ft{{0, -1}, text.GetString(), {-1, -1}};
        ASSERT_GE(edit.FindText(FR_DOWN | FR_MATCHCASE, &ft), 0) << text.GetString();
        edit.SetSel(ft.chrgText.cpMin, ft.chrgText.cpMax);
        // Selecting the match first and checking IsLinked makes the test fail on the link text
        // itself, not on a page that did not change.
        ASSERT_EQ(edit.IsLinked(), 1) << text.GetString();
        ENLINK link{};
        link.nmhdr.code = EN_LINK;
        link.msg = WM_LBUTTONDOWN;
        link.chrg = ft.chrgText;
        LRESULT r = 0;
        // Hands the control a left-button EN_LINK over the matched range, as a mouse click would,
        // then pumps messages so any queued page change completes before the caller checks.
        edit.OnLinkRichedit(&link.nmhdr, &r);
        pellix::ui::PumpMessages();
    }

    NotifyWnd m_notify;
};

TEST_F(HelpWindowTest, IndexLines)
{
    CMyHelpDlg::TopicMap map;
    // Each line holds a page name, whitespace and a topic number, decimal or hex with 0x or 0X, so
    // 0x64 gives 100 and 0X1f gives 31. Words after the number are ignored. A later line with the
    // same topic replaces the earlier one, so "Spaeter" takes 42 from "Dezimal".
    CMyHelpDlg::ParseTopicLines("Seite\t0x64\r\n"
                                "  // Kommentar 5\r\n"
                                "\r\n\n   \r"
                                "NurName\n"
                                "Null 0\n"
                                "Dezimal   42 und Rest\n"
                                "Gross 0X1f\n"
                                "Spaeter 42\r\n"
                                "Kaputt zwei\n"
                                "\t Eingerueckt\t7",
                                map);
    struct Case {
        UINT_PTR topic;
        const char* page;
    } cases[] = {{100, "Seite"}, {42, "Spaeter"}, {31, "Gross"}, {7, "Eingerueckt"}, {5, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        CString page;
        const BOOL found = map.Lookup(c.topic, page);
        EXPECT_EQ(found != FALSE, c.page != nullptr) << c.topic;
        if (c.page) {
            EXPECT_EQ(page, c.page) << c.topic;
        }
    }
    // Four entries remain: a name alone, a non-numeric number, a comment line, blank lines and
    // topic 0 add nothing.
    EXPECT_EQ(map.GetCount(), 4);
}

TEST_F(HelpWindowTest, IndexFilesInNameOrderAndNumberedPages)
{
    const fs::path base = m_dir / "base";
    WriteBytes(base / "Anweisungen" / "b.hm", "Zweite 10\n");
    // The index files are read in name order, a.hm before b.hm, so "Zweite" from b.hm wins topic
    // 10. The directory named ordner.hm must not stop the reading.
    WriteBytes(base / "Anweisungen" / "a.hm", "Erste 10\nNurA 11\n");
    fs::create_directories(base / "Anweisungen" / "ordner.hm");
    WriteBytes(base / "Anweisungen" / "de_DE" / "4711.rtf", "{\\rtf1 Seite mit Nummer}");
    WriteBytes(base / "Anweisungen" / "de_DE" / "zweite.rtf", "{\\rtf1 Zweite Seite}");
    WriteBytes(base / "Anweisungen" / "de_DE" / "BlockingList.txt", "");
    WriteBytes(base / "Anweisungen" / "de_DE" / "Header_Vor_Zurueck.rtf", "{\\rtf1 Vor}");
    CMyHelpDlg::TopicMap map;
    CMyHelpDlg::LoadTopicMap(CFileName(CString(base.string().c_str())), map);
    CString page;
    ASSERT_TRUE(map.Lookup(10, page));
    EXPECT_EQ(page, "Zweite") << "the file read later wins";
    EXPECT_TRUE(map.Lookup(11, page));

    MakeApp(base);
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_GERMAN));
    // Topic 4711 has no index entry, so the window falls back to the page file named after the
    // number.
    m_app->WinHelpA(4711, kHelpContext);
    ASSERT_TRUE(m_app->IsWinHelpOpen());
    CString text;
    m_app->m_pHelpDlg->m_Page.GetWindowText(text);
    EXPECT_NE(text.Find("Seite mit Nummer"), -1) << "a topic without entry shows the page named by its number";
    m_app->WinHelpA(10, kHelpContext);
    // Topic 10 maps to "Zweite" while the file is zweite.rtf, so the page lookup must ignore case.
    ASSERT_TRUE(m_app->IsWinHelpOpen()) << "pages are found without regard to case";
    // No message box may appear for any of these lookups.
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(HelpWindowTest, TopicLinkBackAndClose)
{
    CTestPellixApp& app = Shipped(LANGUAGE_GERMAN);
    MakeNotifyWindow();
    CRect r(0, 0, 80, 80);
    CWnd caller;
    ASSERT_TRUE(caller.CreateEx(0, nullptr, "caller", WS_POPUP | WS_VISIBLE, r, nullptr, 0));
    // An active window of the program exists while help opens.
    caller.SetActiveWindow();

    app.WinHelpA(131200, kHelpContext);
    ASSERT_TRUE(app.IsWinHelpOpen());
    CMyHelpDlg* dlg = app.m_pHelpDlg;
    // Setting the calling window sends notice 1 once messages are pumped.
    app.SetHelpCallingWindow(&m_notify);
    pellix::ui::PumpMessages();
    EXPECT_EQ(m_notify.notices, std::vector<WPARAM>{1});
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_TRUE(dlg->GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    // The help window stays on top at position (10, 10).
    EXPECT_EQ(dlg->GetWidget()->pos(), QPoint(10, 10));
    EXPECT_TRUE(dlg->m_btnPrint.IsWindowVisible());
    EXPECT_TRUE(dlg->m_Page.IsWindowEnabled());
    EXPECT_TRUE(dlg->m_Page.GetEventMask() & ENM_LINK);
    EXPECT_EQ(dlg->m_Page.GetCurrentFile().GetFileTitle(), "Hauptfenster");
    SaveScreenshot(*dlg, "help-window-hauptfenster-de");

    // The page control follows the dialog's window with its margins; the buttons sit below it.
    CRect page, close, print;
    dlg->m_Page.GetWindowRect(&page);
    dlg->ScreenToClient(&page);
    dlg->m_btnClose.GetWindowRect(&close);
    dlg->ScreenToClient(&close);
    dlg->m_btnPrint.GetWindowRect(&print);
    dlg->ScreenToClient(&print);
    CRect frame;
    dlg->GetWindowRect(&frame);
    dlg->ScreenToClient(&frame);
    // The page is inset 10 on the left and right, 40 at the top and 50 at the bottom of the window
    // rectangle, all in client coordinates, leaving room for the step buttons above and the close
    // and print buttons below.
    EXPECT_EQ(page, CRect(frame.left + 10, frame.top + 40, frame.right - 10, frame.bottom - 50));
    EXPECT_EQ(close.top, page.bottom + 10);
    EXPECT_EQ(close.left, page.left);
    EXPECT_EQ(print.left, close.right + 10);
    EXPECT_EQ(print.top, close.top);

    // "Zurück" and "Vor" are buttons above the page, clear of its text and its scroll bar, and
    // usable where the pages shown allow a step.
    CRect back, forward;
    dlg->m_btnBack.GetWindowRect(&back);
    dlg->ScreenToClient(&back);
    dlg->m_btnForward.GetWindowRect(&forward);
    dlg->ScreenToClient(&forward);
    EXPECT_TRUE(dlg->m_btnBack.IsWindowVisible() && dlg->m_btnForward.IsWindowVisible());
    EXPECT_LE(back.bottom, page.top);
    EXPECT_GE(back.top, frame.top);
    EXPECT_EQ(back.left, page.left);
    EXPECT_EQ(forward.top, back.top);
    EXPECT_GT(forward.left, back.right);
    const std::vector<CString> links = Links(dlg->m_Page);
    // The step labels, loaded from these two string ids, must not appear as link runs in the page
    // text.
    for (const UINT label : {27217u, 27218u})
        EXPECT_EQ(std::count(links.begin(), links.end(), CString(CStringEx(label))), 0) << "no step inside the text";
    const auto enabled = [&] {
        return std::make_pair(dlg->m_btnBack.IsWindowEnabled() != FALSE, dlg->m_btnForward.IsWindowEnabled() != FALSE);
    };
    // With one page in the history neither step is possible. Following a link allows back, going
    // back allows only forward, and going forward again allows only back.
    EXPECT_EQ(enabled(), std::make_pair(false, false));

    ClickLink(dlg->m_Page, "Lesefenster");
    EXPECT_EQ(dlg->m_Page.GetCurrentFile().GetFileTitle(), "Lesefenster");
    EXPECT_EQ(enabled(), std::make_pair(true, false));
    LeftClick(dlg->m_btnBack);
    pellix::ui::PumpMessages();
    EXPECT_EQ(dlg->m_Page.GetCurrentFile().GetFileTitle(), "Hauptfenster");
    EXPECT_EQ(enabled(), std::make_pair(false, true));
    LeftClick(dlg->m_btnForward);
    pellix::ui::PumpMessages();
    EXPECT_EQ(dlg->m_Page.GetCurrentFile().GetFileTitle(), "Lesefenster");
    EXPECT_EQ(enabled(), std::make_pair(true, false));

    // Closing: the notice goes out, the pointer is gone at once, the window goes once the
    // close handler has returned.
    app.m_pHelpDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(app.IsWinHelpOpen());
    pellix::ui::PumpMessages();
    EXPECT_EQ(m_notify.notices, (std::vector<WPARAM>{1, 2}));
    EXPECT_TRUE(m_messages.shown().empty());
    caller.DestroyWindow();
}

TEST_F(HelpWindowTest, MissingPageClosesSilentlyAndGoneWindowsAreNotUsed)
{
    CTestPellixApp& app = Shipped(LANGUAGE_GERMAN);
    MakeNotifyWindow();
    app.WinHelpA(125251, kHelpContext);
    ASSERT_TRUE(app.IsWinHelpOpen());
    app.SetHelpCallingWindow(&m_notify);
    // Topic 999 finds no page, so help closes without a message box and still sends notice 2.
    app.WinHelpA(999, kHelpContext);
    EXPECT_FALSE(app.IsWinHelpOpen());
    pellix::ui::PumpMessages();
    EXPECT_EQ(m_notify.notices, (std::vector<WPARAM>{1, 2}));
    EXPECT_TRUE(m_messages.shown().empty());

    // A notify window destroyed while help is open is left alone when help closes.
    app.WinHelpA(125251, kHelpContext);
    app.SetHelpCallingWindow(&m_notify);
    // The calling window is gone before help closes. Closing must skip it, and a second
    // CloseWinHelp must do nothing.
    m_notify.DestroyWindow();
    app.CloseWinHelp();
    pellix::ui::PumpMessages();
    EXPECT_FALSE(app.IsWinHelpOpen());
    app.CloseWinHelp();
}

TEST_F(HelpWindowTest, PrintButtonHiddenUnderWine)
{
    // Written before Shipped creates the app. With this value set, the print button is hidden
    // while the close button stays.
    m_appKey.SetDWORDValue("RunningOnWine", 1);
    CTestPellixApp& app = Shipped(LANGUAGE_GERMAN);
    app.WinHelpA(131200, kHelpContext);
    ASSERT_TRUE(app.IsWinHelpOpen());
    EXPECT_FALSE(app.m_pHelpDlg->m_btnPrint.IsWindowVisible());
    EXPECT_TRUE(app.m_pHelpDlg->m_btnClose.IsWindowVisible());
}

TEST_F(HelpWindowTest, EnglishWindowShowsTheTranslatedPage)
{
    CTestPellixApp& app = Shipped(LANGUAGE_ENGLISH);
    app.WinHelpA(131200, kHelpContext);
    ASSERT_TRUE(app.IsWinHelpOpen());
    CMyHelpDlg* dlg = app.m_pHelpDlg;
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_EQ(caption, "Help");
    CString text;
    dlg->m_btnClose.GetWindowText(text);
    EXPECT_EQ(text, "Close");
    pellix::ui::PumpMessages();
    SaveScreenshot(*dlg, "help-window-hauptfenster-en");
    // The English link text leads to the same file title as in German, so the page file names are
    // not translated.
    ClickLink(dlg->m_Page, "reading window");
    EXPECT_EQ(dlg->m_Page.GetCurrentFile().GetFileTitle(), "Lesefenster");
    SaveScreenshot(*dlg, "help-window-lesefenster-en");
    app.CloseWinHelp();
}

// The pages as shipped: every page loads in both languages, every index line names a page that
// exists in both, every link of every help page leads to a page, the instruction pages carry the
// reading types' names, and the lengths stay in their ranges.
TEST_F(HelpWindowTest, ShippedPages)
{
    const fs::path data = PELLIX_DATA_DIR;
    const char* helpPages[] = {"Hauptfenster", "Programmbeschreibung", "Lesefenster", "Wortlisten",
                               "Eigene\xA0Texte", "Hausaufgaben", "Papierkorb"};
    std::set<CString> names;
    for (const char* p : helpPages)
        names.insert(p);

    CMyHelpDlg::TopicMap map;
    CMyHelpDlg::LoadTopicMap(CFileName(CString(data.string().c_str())), map);
    // Each of these fourteen topics must be in the shipped index and name one of the seven help
    // pages above.
    for (UINT_PTR topic : {131200, 125204, 125251, 127024, 125248, 125249, 262274, 262273, 262393, 283256, 131400,
                           293460, 262392, 262245}) {
        CString page;
        ASSERT_TRUE(map.Lookup(topic, page)) << topic;
        EXPECT_TRUE(names.count(page)) << topic << " " << page.GetString();
    }

    for (LANGUAGES_TYPE lang : {LANGUAGE_GERMAN, LANGUAGE_ENGLISH}) {
        CTestPellixApp& app = Shipped(lang);
        // One folder per language holds both the index pages and the instruction pages. The ^
        // operator joins that folder with a file name.
        const CFileName folder = app.GetAnweisungenDir(static_cast<LANGUAGES_TYPE>(255));
        for (POSITION pos = map.GetStartPosition(); pos;) {
            UINT_PTR topic = 0;
            CString page;
            map.GetNextAssoc(pos, topic, page);
            EXPECT_TRUE((folder ^ (page + ".rtf")).Exist()) << page.GetString();
        }
        CRect r(0, 0, 500, 400);
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, r, nullptr, 0));
        CRichEditCtrlGS edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | ES_MULTILINE | ES_READONLY, r, &parent, 1));
        for (const char* page : helpPages) {
            // The history is reset before each page so links and steps of the previous page do not
            // carry over.
            edit.ResetHistory();
            edit.LoadRTF(folder ^ (CString(page) + ".rtf"), 1, 1);
            CString text;
            edit.GetWindowText(text);
            // Words are counted as tokens between these separators: each help page must have 150
            // to 420 words and at least two links, each leading to an existing file.
            const int words = CStringEx(text).GetNToken(" \r\n\t,.;:!?\"\x84\x93()");
            EXPECT_GE(words, 150) << page;
            EXPECT_LE(words, 420) << page;
            const std::vector<CString> links = Links(edit);
            EXPECT_GE(links.size(), 2u) << page << " names other pages";
            for (const CString& link : links) {
                const CFileName target = edit.GetLinkFileName(link);
                EXPECT_TRUE(target.Exist()) << page << ": " << link.GetString() << " -> " << target.GetString();
            }
        }
        // The instruction pages: loaded without links, named by the reading types untranslated.
        CStringEx::LockTranslate(TRUE);
        for (UINT id = 27149; id <= 27156; ++id) {
            const CStringEx type(id);
            const CFileName file = folder ^ (type + ".rtf");
            ASSERT_TRUE(file.Exist()) << type.GetString();
            edit.LoadRTF(file, 0, 0);
            CString text;
            edit.GetWindowText(text);
            const int words = CStringEx(text).GetNToken(" \r\n\t,.;:!?\"()");
            EXPECT_GE(words, 40) << type.GetString();
            EXPECT_LE(words, 120) << type.GetString();
            EXPECT_TRUE(Links(edit).empty());
        }
        CStringEx::LockTranslate(FALSE);
        // The streamed message is evaluated only when the check fails, so front() is called only
        // on a non-empty list.
        EXPECT_TRUE(m_messages.shown().empty()) << m_messages.shown().front().text.GetString();
        edit.DestroyWindow();
        parent.DestroyWindow();
        // Dropping the app lets Shipped build a fresh one for the next language.
        m_app.reset();
    }
}

} // namespace
