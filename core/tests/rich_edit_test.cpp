// The system's rich-edit control: links between the pages of a folder, the blocking list, the
// history with its header, loading and saving, formatting and printing.
#include "core/classes/controls/RichEditCtrlGS.h"
#include "core/classes/values/StringEx.h"
#include "core/tests/TestDir.h"
#include "core/tests/WinAppExTestApp.h"
#include "platform/base/Document.h"
#include "platform/base/ResourceBytes.h"
#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Print.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/Rtf.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextEdit>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Wraps body in a minimal RTF document with one font at \fs20, which is 10 points because \fs
// counts half-points.
std::string Page(const std::string& body)
{
    return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + body + "}";
}

// Counts the page objects in the PDF as text, or returns -1 when the file cannot be opened.
int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The [^s] after "/Page" leaves out the "/Type /Pages" tree node, so only real pages are
    // counted.
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// Prints on paper two inches square: one inch of it is left for the text.
class SmallPaperSink : public pellix::ui::ScriptedDialogSink {
public:
    bool PrintDialog(HWND owner, QPrinter* printer) override
    {
        // The base sink supplies the scripted answer; when it reports a cancel, the paper is left
        // alone and false is passed on.
        if (!ScriptedDialogSink::PrintDialog(owner, printer))
            return false;
        // These are set after the base call, so this page size and the zero margins are what the
        // job prints on.
        printer->setPageSize(QPageSize(QSizeF(2, 2), QPageSize::Inch));
        printer->setPageMargins(QMarginsF(0, 0, 0, 0));
        return true;
    }
};

// Exposes what the tests look at from inside.
class TestRichEdit : public CRichEditCtrlGS {
public:
    using CRichEditCtrlGS::DrawTitle;
    using CRichEditCtrlGS::m_rcPrintMargins;
};

// Builds an app in a fresh folder, with a pages folder holding three linked pages, a blocking list
// and the header page, plus a read-only edit control inside a popup parent that is not shown.
class RichEditTest : public WinAppExFixture {
protected:
    void SetUp() override
    {
        WinAppExFixture::SetUp();
        MakeApp(m_dir);
        m_pages = m_dir / "pages";
        fs::create_directories(m_pages);
        WriteBytes(m_pages / "Lesen.rtf",
                   Page("Lesen: Texte lesen, einen text verstehen, den Kontext sehen. Ein Textbaustein bleibt. "
                        "Im Textfeld und in der Textmarke steht kein Link, wohl aber in Texten.\\par Zweiter Absatz."));
        WriteBytes(m_pages / "Text.rtf", Page("Die Seite Text. Zum Lesen geht es hier."));
        WriteBytes(m_pages / "Texte.rtf", Page("Die Seite Texte."));
        // Each line pairs a page name with its blocked words after a tab, split by semicolons; the
        // cases below expect Textfeld and Textmarke to stay unlinked.
        WriteBytes(m_pages / "BlockingList.txt", "Text\tTextfeld;Textmarke\r\n\r\nLesen\tLesen:\r\n");
        // The header page holds the navigation labels; the history tests expect each label linked
        // only in a direction where a move is possible.
        WriteBytes(m_pages / "Header_Vor_Zurueck.rtf", Page("Zur\\'fcck   Vor\\par"));
        CRect r(0, 0, 400, 300);
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP, r, nullptr, 0));
        // The edit fills the whole 400 by 300 parent.
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL, r, &m_parent, 1023));
    }
    void TearDown() override
    {
        m_edit.DestroyWindow();
        m_parent.DestroyWindow();
        WinAppExFixture::TearDown();
    }
    // Full path of a file in the pages folder, in the form the control's loaders take.
    CFileName PagePath(const char* name) const { return CFileName(CString((m_pages / name).string().c_str())); }
    // Link state of the first occurrence of word at or after `from`.
    int LinkedAt(const char* word, long from = 0)
    {
        // A cpMax of -1 searches from `from` to the end of the text.
        FINDTEXTEXA ft{{static_cast<LONG>(from), -1}, word, {-1, -1}};
        if (m_edit.FindText(FR_DOWN | FR_MATCHCASE, &ft) < 0)
            return -2;
        // IsLinked looks at the selection, so the found word is selected first.
        m_edit.SetSel(ft.chrgText.cpMin, ft.chrgText.cpMax);
        return m_edit.IsLinked();
    }
    CString Current() const { return m_edit.GetCurrentFile().GetFileTitle(); }
    void Click(const char* word, long from = 0)
    {
        FINDTEXTEXA ft{{static_cast<LONG>(from), -1}, word, {-1, -1}};
        ASSERT_GE(m_edit.FindText(FR_DOWN | FR_MATCHCASE, &ft), 0) << word;
        // Builds the EN_LINK notice for a left-button press on the found range and hands it
        // straight to the handler, without any real mouse event.
        ENLINK link{};
        link.nmhdr.code = EN_LINK;
        link.msg = WM_LBUTTONDOWN;
        link.chrg = ft.chrgText;
        // r starts at 1, so the check below shows that the handler itself set the result to 0.
        LRESULT r = 1;
        m_edit.OnLinkRichedit(&link.nmhdr, &r);
        EXPECT_EQ(r, 0);
    }

    fs::path m_pages;
    CWnd m_parent;
    TestRichEdit m_edit;
};

TEST_F(RichEditTest, LinkMakingBlockingAndSkippedWords)
{
    // Loading the page builds its links from the page files beside it, and a clean load puts up no
    // message.
    m_edit.LoadRTF(PagePath("Lesen.rtf"), 1, 0);
    EXPECT_TRUE(m_messages.shown().empty());
    struct Case {
        const char* word;
        long from;
        int linked;
    } cases[] = {
        {"Texte", 0, 1},        // "Text" and three letters at most; "Texte" found twice stays linked
        {"text", 0, 1},         // case is ignored
        {"text", 40, 1},        // inside "Kontext"
        {"Kon", 0, 0},
        {"Textbaustein", 0, 0}, // four lowercase letters follow
        {"Textfeld", 0, 0},     // blocking list
        {"Textmarke", 0, 0},
        {"Texten", 0, 1},
        {"Lesen", 0, 0},        // the page itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkedAt(c.word, c.from), c.linked) << c.word << " from " << c.from;
    // The link shows underlined, while the underline query reads the text's own state.
    LinkedAt("Texte");
    EXPECT_EQ(m_edit.IsUnderlined(), 0);
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    m_edit.GetSelectionCharFormat(cf);
    // The link leaves the automatic text colour in place, so no colour is stored in the character
    // format.
    EXPECT_TRUE(cf.dwEffects & CFE_AUTOCOLOR);
    CString target;
    // Link targets are keyed by the lowercase word and map to the page title as it is spelled on
    // disk.
    EXPECT_TRUE(m_edit.GetLinkTargets().Lookup("text", target));
    EXPECT_EQ(target, "Text");
}

TEST_F(RichEditTest, HyperlinkCountAndCaret)
{
    m_edit.SetRTF(CString(Page("Texte, text und Textfeld.").c_str()));
    EXPECT_EQ(m_edit.LoadHyperlinks(PagePath("*.rtf"), "Lesen"), 3) << "Texte twice (by Text and by Texte), text once";
    // s and e start at 1, so the checks prove that LoadHyperlinks puts the caret back at the
    // start.
    long s = 1, e = 1;
    m_edit.GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    // A pattern that matches no file makes no links and returns 0.
    EXPECT_EQ(m_edit.LoadHyperlinks(PagePath("*.nothing"), "Lesen"), 0);
}

TEST_F(RichEditTest, HistoryAndHeaderLabels)
{
    // Four one-line pages, A to D, for walking the history.
    for (const char* p : {"A", "B", "C", "D"})
        WriteBytes(m_pages / (std::string(p) + ".rtf"), Page(std::string("Seite ") + p));
    m_edit.LoadRTF(PagePath("A.rtf"), 1, 1);
    EXPECT_EQ(LinkedAt("Vor"), 0) << "one page: no labels";
    m_edit.LoadRTF(PagePath("B.rtf"), 1, 1);
    m_edit.LoadRTF(PagePath("C.rtf"), 1, 1);
    m_edit.LoadRTF(PagePath("C.rtf"), 1, 1);
    EXPECT_EQ(m_edit.GetHistory().GetCount(), 3) << "the same page twice in a row counts once";

    // Each row applies a move and then checks its return value, the current page and the link
    // state of both header labels: at C only the zurueck label is linked, because nothing lies
    // ahead, and at A only Vor is linked.
    struct Step {
        // move is a member-function pointer to a navigation call, and null means the row only
        // checks the state.
        int (CRichEditCtrlGS::*move)();
        int result;
        const char* page;
        int vor, zurueck;
    } steps[] = {
        {nullptr, 0, "C", 0, 1},
        {&CRichEditCtrlGS::LoadPreviusRTF, 1, "B", 1, 1},
        {&CRichEditCtrlGS::LoadPreviusRTF, 1, "A", 1, 0},
        {&CRichEditCtrlGS::LoadPreviusRTF, 0, "A", 1, 0},
        {&CRichEditCtrlGS::LoadNextRTF, 1, "B", 1, 1},
    };
    for (const Step& s : steps) {
        if (s.move) {
            // The call goes through the member pointer on m_edit; a move that cannot go further
            // returns 0, as the third LoadPreviusRTF at A shows.
            EXPECT_EQ((m_edit.*s.move)(), s.result) << s.page;
        }
        EXPECT_EQ(Current(), s.page);
        EXPECT_EQ(LinkedAt("Vor"), s.vor) << s.page;
        // String 27218 is read from the string table, and its link state is what the zurueck
        // column checks.
        EXPECT_EQ(LinkedAt(CStringEx(27218).GetString()), s.zurueck) << s.page;
        EXPECT_EQ(LinkedAt("Seite"), 0) << "the header sits above the page";
    }
    // A page loaded from the middle goes to the end and becomes current.
    m_edit.LoadRTF(PagePath("D.rtf"), 1, 1);
    // Four entries: A, B and C stay and D is appended, although the index stood on B, so nothing
    // after B is dropped.
    ASSERT_EQ(m_edit.GetHistory().GetCount(), 4);
    EXPECT_EQ(CFileName(m_edit.GetHistory().GetTail()).GetFileTitle(), "D");
    // The new page is current, at index 3, so LoadNextRTF has nowhere to go.
    EXPECT_EQ(m_edit.GetHistoryIndex(), 3);
    EXPECT_EQ(m_edit.LoadNextRTF(), 0);
    m_edit.ResetHistory();
    EXPECT_EQ(m_edit.LoadNextRTF(), 0);
    // After ResetHistory the index is -1, and LoadNextRTF still returns 0.
    EXPECT_EQ(m_edit.GetHistoryIndex(), -1);
}

TEST_F(RichEditTest, ClickingLinksLoadsPagesAndMovesThroughTheHistory)
{
    m_edit.LoadRTF(PagePath("Lesen.rtf"), 1, 1);
    // "text" inside "Kontext" maps to the page Text; the posted message carries its own copy of
    // the link text, so a later click on another link changes nothing underway.
    Click("text", 40);
    Click("Vor"); // no "Vor" link without history: nothing happens
    // Pumping delivers the posted load of Text, and the history then holds Lesen and Text.
    pellix::ui::PumpMessages();
    EXPECT_EQ(Current(), "Text");
    EXPECT_EQ(m_edit.GetHistory().GetCount(), 2);
    // A click on the zurueck label takes effect at once, unlike the word link, so Current is
    // checked without pumping.
    Click(CStringEx(27218).GetString());
    EXPECT_EQ(Current(), "Lesen");
    // Vor goes back to Text, again without pumping.
    Click("Vor");
    EXPECT_EQ(Current(), "Text");

    // A link naming no page under any of its truncations reports the missing file.
    m_edit.SetRTF(CString("Nirgendwo"));
    m_edit.SetSel(0, 9);
    // With all nine characters selected, SetLink("") leaves the word linked, as the next check
    // expects.
    m_edit.SetLink("");
    EXPECT_EQ(m_edit.IsLinked(), 1);
    Click("Nirgendwo");
    pellix::ui::PumpMessages();
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, pellix::PlatformPrompt(AFX_IDP_INVALID_FILENAME));
    // Nirgendwo is tried as Nirgendwo, Nirgendw, Nirgend and Nirgen, dropping up to three letters,
    // and the control keeps the last name it tried.
    EXPECT_EQ(m_edit.GetCurrentFile().GetFileName(), "Nirgen.rtf") << "the last, shortest candidate";
}

TEST_F(RichEditTest, MouseClickOnALinkReachesTheControl)
{
    // The parent is shown so that the widget is laid out and cursorRect returns a real point.
    m_parent.ShowWindow(SW_SHOW);
    m_edit.LoadRTF(PagePath("Lesen.rtf"), 1, 1);
    // ENM_LINK is added so that real mouse input raises link notices.
    m_edit.SetEventMask(m_edit.GetEventMask() | ENM_LINK);
    auto* w = qobject_cast<QTextEdit*>(m_edit.GetWidget());
    ASSERT_NE(w, nullptr);
    FINDTEXTEXA ft{{0, -1}, "Texte", {-1, -1}};
    ASSERT_GE(m_edit.FindText(FR_DOWN | FR_MATCHCASE, &ft), 0);
    QTextCursor c(w->document());
    // Two characters into the word, well inside the linked run.
    c.setPosition(ft.chrgText.cpMin + 2);
    const QPoint at = w->cursorRect(c).center();
    // A raw press on the viewport goes through the widget's own event handling, not through the
    // Click helper.
    QMouseEvent press(QEvent::MouseButtonPress, at, w->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->viewport(), &press);
    long s = 0, e = 0;
    m_edit.GetSel(s, e);
    EXPECT_EQ(s, ft.chrgText.cpMin) << "the whole linked run is selected";
    EXPECT_EQ(e, ft.chrgText.cpMax);
    pellix::ui::PumpMessages();
    // Texte is linked by both the Text page and the Texte page, so either of them may open.
    EXPECT_TRUE(Current() == "Text" || Current() == "Texte") << Current().GetString();
}

TEST_F(RichEditTest, LinkFileNameTriesShorterNames)
{
    // A page from the pages folder is loaded first, and the names below are resolved against that
    // folder.
    m_edit.LoadRTF(PagePath("Text.rtf"), 0, 0);
    // Each link is tried whole and then with up to three letters dropped from its end, matching
    // without regard to case: TEXT finds Text at once, Textes finds Texte after one letter, and T
    // finds nothing, which gives an empty title.
    struct Case {
        const char* link;
        const char* title;
    } cases[] = {
        {"Texten", "Texte"}, {"TEXT", "Text"}, {"Textes", "Texte"}, {"Lesens", "Lesen"}, {"T", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_edit.GetLinkFileName(c.link).GetFileTitle(), c.title) << c.link;
}

TEST_F(RichEditTest, LoadingAndSavingForms)
{
    // Control words in upper case are still recognised as RTF.
    WriteBytes(m_pages / "upper.rtf", "{\\RTF1 {\\b fett}}");
    // This starts with a brace but not with {\rtf, so the file loads as plain text.
    WriteBytes(m_pages / "plain.txt", "{\\rt kein RTF\r\nzweite");
    m_edit.LoadRTF(PagePath("upper.rtf"), 0, 0);
    CString text;
    m_edit.GetWindowText(text);
    EXPECT_EQ(text, "fett");
    m_edit.SetSel(0, 4);
    EXPECT_EQ(m_edit.IsBold(), 1);
    m_edit.LoadRTF(PagePath("plain.txt"), 0, 0);
    m_edit.GetWindowText(text);
    // The CRLF comes back as a single \r, the control's paragraph break.
    EXPECT_EQ(text, "{\\rt kein RTF\rzweite");
    // A page kept as a resource of type "RTF"; a missing one changes nothing.
    pellix::AddNamedResource(pellix::RegisterResourceModule("core"), "RTF", 31999, "{\\rtf1 Aus der {\\i Ressource}}");
    // SetRTF with a number loads the resource of type "RTF" that has that id.
    m_edit.SetRTF(31999u);
    m_edit.GetWindowText(text);
    EXPECT_EQ(text, "Aus der Ressource");
    // 31998 is not registered, so the earlier text stays.
    m_edit.SetRTF(31998u);
    m_edit.GetWindowText(text);
    EXPECT_EQ(text, "Aus der Ressource");
    m_edit.SetRTF(CString("{\\rtf"));
    m_edit.GetWindowText(text);
    EXPECT_EQ(text, "{\\rtf") << "five characters are plain text";

    // A missing file and a folder: the invalid-file-name message, the content stays.
    m_edit.LoadRTF(PagePath("fehlt.rtf"), 0, 0);
    // A folder path is refused like a missing file: each of the two loads adds one message and
    // leaves the content as it was.
    m_edit.LoadRTF(CFileName(CString(m_pages.string().c_str())), 0, 0);
    ASSERT_EQ(m_messages.shown().size(), 2u);
    m_edit.GetWindowText(text);
    EXPECT_EQ(text, "{\\rtf");

    // Saving replaces the file as a whole and leaves nothing beside it.
    m_edit.SetRTF(CString("{\\rtf1 Gr\\'fc\\'dfe {\\i kursiv}}"));
    const CString out = (m_pages / "out.rtf").string().c_str();
    WriteBytes(m_pages / "out.rtf", "old");
    // Passing true writes RTF, and the file then holds exactly as many bytes as GetRTF returns
    // with the same flag.
    EXPECT_TRUE(m_edit.WriteRTF(out, true));
    CByteArray bytes;
    m_edit.GetRTF(bytes, true);
    CStringEx written;
    ASSERT_TRUE(written.ReadFromFile(out, FALSE));
    EXPECT_EQ(written.GetLength(), bytes.GetSize());
    EXPECT_TRUE(pellix::ui::rtf::LooksLikeRtf(written.View()));
    // Passing false writes the plain text, with the RTF escapes turned into single bytes.
    EXPECT_TRUE(m_edit.WriteRTF(out, false));
    ASSERT_TRUE(written.ReadFromFile(out, FALSE));
    EXPECT_EQ(written, "Gr\xfc\xdf""e kursiv");
    // Eight entries: the five files from SetUp plus upper.rtf, plain.txt and out.rtf, so no extra
    // file is left beside the output.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_pages), fs::directory_iterator()), 8);
    // A target that cannot be replaced: the failed-to-save message, FALSE, the folder unchanged.
    m_messages.Clear();
    // The pages folder itself, given as the target, cannot be replaced by a file.
    EXPECT_FALSE(m_edit.WriteRTF(CString(m_pages.string().c_str()), true));
    EXPECT_EQ(m_messages.shown().size(), 1u);
    EXPECT_TRUE(fs::is_directory(m_pages));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_pages), fs::directory_iterator()), 8);
    // A path whose folders do not exist fails as well.
    EXPECT_FALSE(m_edit.WriteRTF(CString((m_pages / "no" / "such" / "x.rtf").string().c_str()), true));
}

TEST_F(RichEditTest, FormattingQueriesAndToggles)
{
    // Offsets: ab is 0-1, the bold cd is 2-3, ef is 4-5 and the break is 6; zwei starts at 7 in a
    // centred paragraph, and drei follows.
    m_edit.SetRTF(CString("{\\rtf1 ab{\\b cd}ef\\par\\qc zwei\\par drei}"));
    struct Case {
        long from, to;
        int (CRichEditCtrlGS::*is)();
        int expected;
    } cases[] = {
        {0, 2, &CRichEditCtrlGS::IsBold, 0},      {2, 4, &CRichEditCtrlGS::IsBold, 1},
        {0, 4, &CRichEditCtrlGS::IsBold, -1},     {0, 6, &CRichEditCtrlGS::IsItalic, 0},
        {0, 6, &CRichEditCtrlGS::IsLeft, 1},      {0, 9, &CRichEditCtrlGS::IsLeft, -1},
        {7, 9, &CRichEditCtrlGS::IsCentered, 1},  {0, 9, &CRichEditCtrlGS::IsBulleted, 0},
        {0, 4, &CRichEditCtrlGS::IsLinked, 0},
    };
    // Each query answers 1 when the whole selection has the property, 0 when none of it does and
    // -1 when it is mixed, as 0..4 over ab and the bold cd shows.
    for (const Case& c : cases) {
        m_edit.SetSel(c.from, c.to);
        EXPECT_EQ((m_edit.*c.is)(), c.expected) << c.from << ".." << c.to;
    }
    // Mixed: set; uniform: inverted.
    m_edit.SetSel(0, 4);
    // A mixed selection is made bold throughout, and a second call on the now uniform selection
    // clears the bold.
    m_edit.SetBold();
    EXPECT_EQ(m_edit.IsBold(), 1);
    m_edit.SetBold();
    EXPECT_EQ(m_edit.IsBold(), 0);
    m_edit.SetUnderlined();
    m_edit.SetLink("Ziel");
    EXPECT_EQ(m_edit.IsLinked(), 1);
    EXPECT_EQ(m_edit.IsUnderlined(), 1);
    m_edit.SetLink("");
    EXPECT_EQ(m_edit.IsLinked(), 0);
    EXPECT_EQ(m_edit.IsUnderlined(), 1) << "unlinking keeps the text's own underline";
    // The all-ones background argument leaves the background automatic, which the
    // CFE_AUTOBACKCOLOR check confirms.
    m_edit.SetColour(RGB(10, 20, 30), 0xFFFFFFFF);
    CHARFORMAT2 cf{};
    m_edit.GetSelectionCharFormat2(cf);
    EXPECT_EQ(cf.crTextColor, RGB(10, 20, 30));
    EXPECT_TRUE(cf.dwEffects & CFE_AUTOBACKCOLOR);
    m_edit.SetBackColour(RGB(1, 2, 3));
    m_edit.GetSelectionCharFormat2(cf);
    EXPECT_EQ(cf.crBackColor, RGB(1, 2, 3));
    m_edit.SetFontName("Liberation Serif mit einem sehr langen Namen dahinter");
    // The name is cut to 31 characters, one less than the 32-element face-name array of
    // CHARFORMAT.
    EXPECT_EQ(m_edit.GetFontName(), "Liberation Serif mit einem sehr");
    m_edit.SetFontSize(18);
    EXPECT_EQ(m_edit.GetFontSize(), 18);
    m_edit.SetSel(0, 8);
    // 0..8 takes in 4..8 at the default size, so the size query gives 0 and the name query gives
    // an empty string.
    EXPECT_EQ(m_edit.GetFontSize(), 0) << "mixed sizes";
    EXPECT_EQ(m_edit.GetFontName(), "");

    // Paragraphs: bullets toggle, alignment is set.
    m_edit.SetSel(0, 9);
    // Bullets toggle like bold does, while the alignment calls below only set.
    m_edit.SetBullet();
    EXPECT_EQ(m_edit.IsBulleted(), 1);
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    m_edit.GetParaFormat(pf);
    EXPECT_EQ(pf.dxOffset, 160);
    m_edit.SetBullet();
    EXPECT_EQ(m_edit.IsBulleted(), 0);
    m_edit.SetJustify();
    EXPECT_EQ(m_edit.IsJustified(), 1);
    m_edit.SetRight();
    EXPECT_EQ(m_edit.IsRight(), 1);
}

TEST_F(RichEditTest, WordWrapFollowsTheTargetDevice)
{
    auto* w = qobject_cast<QTextEdit*>(m_edit.GetWidget());
    ASSERT_NE(w, nullptr);
    // Passing false ignores the width and turns wrapping off, while true with 0 wraps at the
    // widget's width.
    m_edit.SetWordWrap(false, 0);
    EXPECT_EQ(w->lineWrapMode(), QTextEdit::NoWrap);
    m_edit.SetWordWrap(true, 0);
    EXPECT_EQ(w->lineWrapMode(), QTextEdit::WidgetWidth);
    // A non-zero width wraps at a fixed pixel width: 1500 comes out as 100 pixels, which is a
    // division by 15.
    m_edit.SetWordWrap(true, 1500);
    EXPECT_EQ(w->lineWrapMode(), QTextEdit::FixedPixelWidth);
    EXPECT_EQ(w->lineWrapColumnOrWidth(), 100);
}

TEST_F(RichEditTest, PrintingPagesWithTitlesEndsWhenNothingFits)
{
    // 150 numbered lines, enough to need several pages.
    std::string body;
    for (int i = 0; i < 150; ++i)
        body += "Zeile " + std::to_string(i) + " eines langen Textes zum Drucken.\\par ";
    m_edit.SetRTF(CString(Page(body).c_str()));
    // The title is static and shared by every control, so it is cleared again at the end of the
    // test.
    CRichEditCtrlGS::SetPageTitle("Pellix - Seite %s");
    pellix::ui::ScriptedDialogSink sink;
    pellix::ui::SetDialogSink(&sink);
    // The sink has no scripted answer yet, so the print dialog is cancelled and nothing is
    // printed.
    EXPECT_EQ(m_edit.PrintTheContents(), 0) << "cancelled";
    const QString long1 = QString::fromStdString((m_dir / "long.pdf").string());
    // The scripted answer names the PDF file the job writes to.
    sink.printAnswers.push_back(CString(long1.toStdString().c_str()));
    EXPECT_EQ(m_edit.PrintTheContents(), 1);
    const int pages = PdfPages(long1);
    // A range is checked instead of one count, since the line heights decide how many pages 150
    // lines take.
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 6);

    // A view printing through the protocol prints as many pages as the protocol's count says.
    // Its text area is the whole page less the view's margins, not the direct job's (from one
    // inch to the last whole inch of the printable area), so the two jobs' counts differ where
    // the text's height falls between them: with Qt 6.8's slightly lower lines, these 150 fit on
    // two whole A4 pages, where the direct job needs three.
    {
        // Forwards each step of the view's printing to the edit, so that CView::PrintTo runs the
        // control's own print protocol.
        struct ProtocolView : CView {
            CRichEditCtrlGS* edit = nullptr;
            void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override { edit->OnBeginPrinting(pDC, pInfo); }
            void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override { edit->OnPrepareDC(pDC, pInfo); }
            void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { edit->OnPrint(pDC, pInfo); }
            void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override { edit->OnEndPrinting(pDC, pInfo); }
        } view;
        view.edit = &m_edit;
        const QString protocolPdf = QString::fromStdString((m_dir / "protocol.pdf").string());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(protocolPdf);
        // Zero printer margins leave the text area to the control's own print margins.
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        int counted = 0;
        {
            CDC dc;
            // The DC draws on the printer at the printer's own resolution in both directions.
            ASSERT_TRUE(dc.AttachDevice(&printer, printer.resolution(), printer.resolution(), TRUE));
            CPrintInfo info;
            m_edit.OnBeginPrinting(&dc, &info);
            // The pages are counted between OnBeginPrinting and OnEndPrinting, in the same order
            // the view protocol calls them.
            counted = m_edit.GetNSeiten(&dc, &info);
            m_edit.OnEndPrinting(&dc, &info);
            dc.ReleaseTarget();
        }
        EXPECT_GE(counted, 2);
        CPrintInfo info;
        // PrintTo returns the number of pages printed, which has to match the count.
        EXPECT_EQ(view.PrintTo(&printer, &info), counted);
        EXPECT_EQ(PdfPages(protocolPdf), counted);
    }

    // Characters taller than the page's text area: nothing fits, and the job ends after one
    // page instead of printing blank pages without end.
    m_edit.SetSel(0, -1);
    // Characters at 200 points cannot fit in the two-inch paper's text area.
    m_edit.SetFontSize(200);
    SmallPaperSink small;
    pellix::ui::SetDialogSink(&small);
    const QString huge = QString::fromStdString((m_dir / "huge.pdf").string());
    small.printAnswers.push_back(CString(huge.toStdString().c_str()));
    EXPECT_EQ(m_edit.PrintTheContents(), 1);
    // One page, not an endless run of blank ones.
    EXPECT_EQ(PdfPages(huge), 1);
    pellix::ui::SetDialogSink(nullptr);
    // The view protocol stops the same way: one page counted, no second page prepared.
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((m_dir / "protocol-huge.pdf").string()));
        CDC dc;
        ASSERT_TRUE(dc.AttachDevice(&printer, printer.resolution(), printer.resolution(), TRUE));
        m_edit.m_rcPrintMargins = CRect(0, 14400, 0, 0); // leaves a text area one inch high
        CPrintInfo info;
        m_edit.OnBeginPrinting(&dc, &info);
        EXPECT_EQ(m_edit.GetNSeiten(&dc, &info), 1);
        info.m_nCurPage = 2;
        // Asking for page 2 after a count of 1 makes OnPrepareDC end the job.
        m_edit.OnPrepareDC(&dc, &info);
        EXPECT_FALSE(info.m_bContinuePrinting);
        m_edit.OnEndPrinting(&dc, &info);
        // The margins go back to zero, so later use of the control starts from the same state.
        m_edit.m_rcPrintMargins = CRect(0, 0, 0, 0);
        dc.ReleaseTarget();
    }
    CRichEditCtrlGS::SetPageTitle("");
}

TEST_F(RichEditTest, TitleIsRightAlignedAndUnderlined)
{
    CRichEditCtrlGS::SetPageTitle("Seite %s");
    QImage page(850, 1100, QImage::Format_RGB32); // a letter page at 100 dpi
    page.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&page));
    // Draws the title for page 7 onto the image through an attached DC; the shared title is
    // cleared right after, before the pixel checks.
    m_edit.DrawTitle(dc.GetSafeHdc(), 7);
    dc.ReleaseTarget();
    CRichEditCtrlGS::SetPageTitle("");
    int left = page.width(), right = 0, lineRow = -1;
    // Finds the leftmost and rightmost columns of all dark pixels in the top 200 rows.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The first dark pixel in the middle column marks the underline, which crosses the width of
    // the page.
    for (int y = 0; y < 200 && lineRow < 0; ++y)
        if (qGray(page.pixel(page.width() / 2, y)) < 128)
            lineRow = y;
    EXPECT_GT(lineRow, 0) << "the line runs across the rectangle";
    EXPECT_LT(lineRow, 150);
    // The title is right-aligned when its rightmost dark pixel lies past 755, which is 850 * 9 /
    // 10 - 10.
    EXPECT_GT(right, page.width() * 9 / 10 - 10);
}

} // namespace
