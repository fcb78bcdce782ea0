// The font dialog: the list and its filter, the sizes, the coverage check in the content
// language, and what the caller's LOGFONTA holds afterwards.
#include "core/classes/controls/FontCoverage.h"
#include "core/classes/controls/MyFontDlg.h"
#include "core/tests/WindowTestFixture.h"
#include "platform/ui/DC.h"

#include <QImage>

#include <cstring>
#include <fstream>

namespace {

// A font that lacks "ß" whatever else it has.
class NoSharpS : public pellix::core::FontCoverage {
public:
    // Counts the calls, keeps the text it was asked about, and reports coverage only when the text
    // has no 0xDF byte.
    BOOL Covers(CFont*, CDC*, const CString& text) override
    {
        ++asked;
        lastText = text;
        return text.Find('\xDF') < 0;
    }
    int asked = 0;
    CString lastText;
};

// A negative lfHeight is the character height in pixels at 96 dpi. MulDiv rounds, so 12 points
// give -16 and 14 points give -19. The face name is copied at most LF_FACESIZE - 1 characters, so
// the zeroed struct keeps a terminator.
LOGFONTA Font(const char* face, int points)
{
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(points, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

class FontDialogFixture : public WindowFixture {
protected:
    // The coverage hook is reset so a fake living on one test's stack never outlives that test.
    void TearDown() override
    {
        pellix::core::SetFontCoverage(nullptr);
        WindowFixture::TearDown();
    }
    // DoModal blocks until act closes the dialog once it is shown. The watchdog flags a dialog
    // that was left open.
    INT_PTR Run(CMyFontDlg& dlg, const std::function<void(CMyFontDlg&)>& act)
    {
        ModalWatchdog watchdog;
        WhenShown([&] { act(dlg); });
        const INT_PTR result = dlg.DoModal();
        EXPECT_FALSE(watchdog.fired) << "the dialog was left open";
        return result;
    }
    // Gives an empty string when nothing is selected.
    static CString Selected(CMyFontDlg& d)
    {
        CString name;
        if (d.m_ctlFontList.GetCurSel() >= 0)
            d.m_ctlFontList.GetText(d.m_ctlFontList.GetCurSel(), name);
        return name;
    }
    // Typing into the filter is simulated by setting the text of dialog item 31101.
    static void Filter(CMyFontDlg& d, const char* text) { d.SetDlgItemText(31101, text); }
};

TEST_F(FontDialogFixture, TheRealGlyphsCoverGermanInDejaVuSans)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    LOGFONTA lf = Font("DejaVu Sans", 12);
    // This uses the real coverage check, with no fake installed.
    EXPECT_TRUE(CMyFontDlg::TestFontComplete(&lf, &dc));
    EXPECT_EQ(CMyFontDlg::TestCharacters(), pellix::ui::Text("1234567890abcdefghijklmnopqrstuvwxyzüöäß"));
}

TEST_F(FontDialogFixture, TheContentLanguagesTableGivesTheCharactersAndNothingElseChanges)
{
    // The first column holds the German characters and the second the English ones. A second row
    // gives the table more than one line.
    std::ofstream(m_base / "en_US.csv") << "1234567890abcdefghijklmnopqrstuvwxyz\xFC\xF6\xE4\xDF;abcxyz\r\nOK;OK\r\n";
    CTestPellixApp& app = *m_app;
    app.m_nLanguageInterface = LANGUAGE_GERMAN;
    app.SetTranslationItem("Datei", "Fichier");
    m_appKey.SetDWORDValue("SpracheInterface", LANGUAGE_GERMAN);
    NoSharpS fake;
    pellix::core::SetFontCoverage(&fake);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    LOGFONTA lf = Font("DejaVu Serif", 12);

    const struct {
        LANGUAGES_TYPE content;
        const char* characters;
        bool complete;
    } cases[] = {
        {LANGUAGE_ENGLISH, "abcxyz", true},
        {LANGUAGE_SWISS_GERMAN, "1234567890abcdefghijklmnopqrstuvwxyz\xFC\xF6\xE4ss", true},
        {LANGUAGE_GERMAN, "1234567890abcdefghijklmnopqrstuvwxyz\xFC\xF6\xE4\xDF", false},
        {LANGUAGE_SPANISH, "1234567890abcdefghijklmnopqrstuvwxyz\xFC\xF6\xE4\xDF", false}, // no table: German, silent
    };
    for (const auto& c : cases) {
        app.m_nLanguageKontent = c.content;
        EXPECT_EQ(CMyFontDlg::TestFontComplete(&lf, &dc), c.complete ? TRUE : FALSE) << c.content;
        EXPECT_EQ(fake.lastText, c.characters) << c.content;
    }
    // Reading the table must show no message and must not touch the interface language, the
    // translation map or the stored registry value.
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(app.m_nLanguageInterface, LANGUAGE_GERMAN);
    EXPECT_EQ(app.m_mapTranslate.GetCount(), 1);
    CString fichier;
    EXPECT_TRUE(app.m_mapTranslate.Lookup("Datei", fichier));
    DWORD stored = 0;
    EXPECT_EQ(m_appKey.QueryDWORDValue("SpracheInterface", stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, static_cast<DWORD>(LANGUAGE_GERMAN));
}

TEST_F(FontDialogFixture, AnIncompleteFontIsMarkedAndNoLeavesTheCallersFont)
{
    NoSharpS fake;
    pellix::core::SetFontCoverage(&fake);
    const LOGFONTA original = Font("DejaVu Serif", 14);
    // Both answers to the warning are tried, each with a fresh copy of the caller's font and a
    // fresh dialog.
    for (int answer : {IDNO, IDYES}) {
        LOGFONTA lf = original;
        m_messages.Clear();
        m_messages.QueueAnswer(answer);
        bool warned = false;
        CString selected;
        CMyFontDlg dlg(&lf, 8, 40);
        const INT_PTR result = Run(dlg, [&](CMyFontDlg& d) {
            selected = Selected(d);
            // The warning control is checked while the dialog is open, before OK triggers the
            // message box.
            warned = d.m_ctlWarning.IsWindowVisible();
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(selected, "DejaVu Serif");
        EXPECT_TRUE(warned);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].caption, "Hinweis");
        EXPECT_EQ(m_messages.shown()[0].type, static_cast<UINT>(MB_ICONWARNING | MB_YESNO));
        // The warning names the face, and its "<LANGUAGE>" placeholder has been replaced.
        EXPECT_NE(m_messages.shown()[0].text.Find("DejaVu Serif"), -1);
        EXPECT_EQ(m_messages.shown()[0].text.Find("<LANGUAGE>"), -1);
        if (answer == IDNO) {
            EXPECT_EQ(result, IDCANCEL);
            // Answering No cancels and leaves the caller's LOGFONTA byte-identical.
            EXPECT_EQ(std::memcmp(&lf, &original, sizeof lf), 0);
            EXPECT_TRUE(dlg.GetFaceName().IsEmpty());
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_STREQ(lf.lfFaceName, "DejaVu Serif");
            EXPECT_EQ(lf.lfHeight, -MulDiv(14, 96, 72));
            EXPECT_EQ(dlg.GetFaceName(), "DejaVu Serif");
        }
    }
}

TEST_F(FontDialogFixture, TheFilterKeepsTheSelectionOrFallsBackAndAMissShowsNoFont)
{
    LOGFONTA lf = Font("DejaVu Sans", 12);
    bool listEnabled = true, okEnabled = true, sizesShown = true;
    CString keep, first, none;
    int noneCount = 0, previewInk = 0;
    QRgb preview = 0;
    // Passing -1 for both size bounds hides the size controls, so the caller's height is kept.
    CMyFontDlg dlg(&lf, -1, -1);
    const INT_PTR result = Run(dlg, [&](CMyFontDlg& d) {
        sizesShown = d.m_ctlSize.IsWindowVisible() || d.m_ctlSizeGroup.IsWindowVisible();
        // "sans" still matches DejaVu Sans, so the selection stays put.
        Filter(d, "sans");
        keep = Selected(d);
        {
            // The preview shows the selected face's name in dark letters.
            CRect area;
            d.m_ctlPreview.GetWindowRect(&area);
            d.ScreenToClient(&area);
            const QImage shot = d.GetWidget()->grab().toImage();
            int dark = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    dark += qGray(shot.pixel(x, y)) < 100;
            // Counts preview pixels darker than grey level 100 as the ink of the face name.
            previewInk = dark;
        }
        // DejaVu Sans does not match "Liberation", so the first match is selected instead.
        Filter(d, "Liberation");
        first = Selected(d);
        // With no match, the list holds one placeholder entry, and both the list and OK are
        // disabled.
        Filter(d, "zzqq");
        noneCount = d.m_ctlFontList.GetCount();
        d.m_ctlFontList.GetText(0, none);
        listEnabled = d.m_ctlFontList.IsWindowEnabled();
        okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled();
        d.UpdateWindow();
        CRect area;
        d.m_ctlPreview.GetWindowRect(&area);
        d.ScreenToClient(&area);
        preview = d.GetWidget()->grab().toImage().pixel(area.CenterPoint().x, area.CenterPoint().y);
        // Resetting brings the caller's font back.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(31170, BN_CLICKED), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_FALSE(sizesShown);
    EXPECT_GT(previewInk, 50);
    EXPECT_EQ(keep, "DejaVu Sans");
    EXPECT_EQ(first, "Liberation Mono");
    EXPECT_EQ(noneCount, 1);
    EXPECT_EQ(none, "<Keinen Font mit diesem Namen gefunden>");
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(okEnabled);
    // Light grey (the grabbed pixmap may round the channels a little).
    EXPECT_NEAR(qRed(preview), 192, 4);
    EXPECT_NEAR(qGreen(preview), 192, 4);
    EXPECT_NEAR(qBlue(preview), 192, 4);
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
    // -16 is the caller's 12 points, unchanged because no size could be chosen.
    EXPECT_EQ(lf.lfHeight, -16); // the caller's 12 points: no size choice
}

TEST_F(FontDialogFixture, OkWithoutASelectionCancels)
{
    // A face that is not in the list leaves the dialog with no selection.
    LOGFONTA lf = Font("Keine Solche Schrift", 12);
    const LOGFONTA original = lf;
    CMyFontDlg dlg(&lf, 8, 12);
    int sizes = 0;
    CString size;
    const INT_PTR result = Run(dlg, [&](CMyFontDlg& d) {
        sizes = d.m_ctlSize.GetCount();
        d.m_ctlSize.GetLBText(d.m_ctlSize.GetCurSel(), size);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Sizes 8 to 12 make five entries, with the caller's 12 preselected.
    EXPECT_EQ(sizes, 5);
    EXPECT_EQ(size, "12");
    // With no selection, OK returns IDCANCEL and the caller's font stays byte-identical.
    EXPECT_EQ(std::memcmp(&lf, &original, sizeof lf), 0);
}

} // namespace
