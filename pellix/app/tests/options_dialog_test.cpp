// The options dialog on a profile: what it shows of the profile, what OK writes back, what
// Cancel leaves alone, and the answer keys it refuses.
#include "FrameTestSupport.h"
#include "UserInput.h"

#include "core/classes/controls/MessageBoxDontShow.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "pellix/app/OptionDialog.h"
#include "pellix/app/OptionRules.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Collects every entry text of a combo box in list order, so a test can compare the whole offer
// and pick entries by index.
std::vector<std::string> Entries(const CComboBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString text;
        box.GetLBText(i, text);
        out.emplace_back(text.GetString());
    }
    return out;
}

// Gives the text of the current entry, or an empty string when nothing is selected (GetCurSel
// below zero), so a box without a selection never equals any entry.
std::string Selected(const CComboBox& box)
{
    CString text;
    if (box.GetCurSel() >= 0)
        box.GetLBText(box.GetCurSel(), text);
    return text.GetString();
}

// Each test builds a COptionDialog on the fixture's profile m_doc and runs it through Run.
class OptionsDialog : public FrameTestBase {
protected:
    // Runs the dialog; `inside` looks at it and ends it.
    INT_PTR Run(COptionDialog& dialog, std::function<void(COptionDialog&)> inside)
    {
        HangBreaker breaker;
        // The checks are handed over before DoModal, which does not return until the dialog is
        // ended; so every `inside` ends with an OK or Cancel message, and Run returns that id.
        InModal([&dialog, inside] { inside(dialog); });
        return dialog.DoModal();
    }
};

// 37 passes are not among the entries, so the dialog appends "37" last and selects it; 1234 ms is
// no pause entry, so index 1 is selected; 1500 ms is shown as "1.5 s".
TEST_F(OptionsDialog, UnlistedPassesAreAddedAndUnlistedPausesFallBackToTheSecondEntry)
{
    m_doc->m_nPasses = 37;
    m_doc->m_nInputPauseMs = 1234;
    m_doc->m_nFixationMs = 1500;
    COptionDialog dialog(m_doc.get());
    std::vector<std::string> passes;
    std::string pause, fixation, shownPasses;
    std::vector<std::string> pauses;
    const INT_PTR result = Run(dialog, [&](COptionDialog& d) {
        passes = Entries(d.m_ctlPasses);
        shownPasses = Selected(d.m_ctlPasses);
        pauses = Entries(d.m_ctlInputPause);
        pause = Selected(d.m_ctlInputPause);
        fixation = Selected(d.m_ctlFixation);
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(passes.back(), "37");
    EXPECT_EQ(shownPasses, "37");
    ASSERT_GE(pauses.size(), 2u);
    EXPECT_EQ(pause, pauses[1]);
    EXPECT_EQ(fixation, "1.5 s");
    // OK writes what the boxes show: the fallback entry's value, the profile's own passes.
    int expectedPause = 0;
    // The expected pause is read back from the fallback entry's own text, so the test holds for
    // whatever seconds that entry shows.
    ASSERT_TRUE(pellix::ParseSecondsAsMs(pauses[1].c_str(), expectedPause));
    EXPECT_EQ(m_doc->m_nInputPauseMs, expectedPause);
    EXPECT_EQ(m_doc->m_nPasses, 37);
    EXPECT_EQ(m_doc->m_nFixationMs, 1500);
    EXPECT_FALSE(m_doc->IsModified()); // saved at the end of the run, not marked here
}

// Cancel runs first, then OK on the same profile, so the OK half also shows that a cancelled run
// left the starting values in place.
TEST_F(OptionsDialog, OkWritesTheChoicesAndCancelLeavesTheProfile)
{
    m_doc->m_nPasses = 30;
    m_doc->m_nInputPauseMs = 1000;
    m_doc->m_nFontSize = 200;
    m_doc->m_bShowAuthorNote = 1;
    const CString face = m_doc->m_lfReadingFont.lfFaceName;

    for (const bool ok : {false, true}) {
        COptionDialog dialog(m_doc.get());
        Run(dialog, [ok](COptionDialog& d) {
            d.m_ctlPasses.SetCurSel(d.m_ctlPasses.FindStringExact(-1, "50"));
            d.m_ctlInputPause.SetCurSel(d.m_ctlInputPause.FindStringExact(-1, "1.5 s"));
            d.CheckDlgButton(COptionDialog::IDC_SHOW_AUTHOR_NOTE, BST_UNCHECKED);
            LOGFONTA font{};
            std::strcpy(font.lfFaceName, "Liberation Sans");
            font.lfHeight = -17; // 13 points at 96 dpi, as the font dialog gives it
            d.TakeFont(font);
            d.SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL);
        });
        if (!ok) {
            EXPECT_EQ(m_doc->m_nPasses, 30);
            EXPECT_EQ(m_doc->m_nInputPauseMs, 1000);
            EXPECT_EQ(m_doc->m_nFontSize, 200);
            EXPECT_EQ(m_doc->m_bShowAuthorNote, 1);
            EXPECT_EQ(CString(m_doc->m_lfReadingFont.lfFaceName), face);
        } else {
            EXPECT_EQ(m_doc->m_nPasses, 50);
            EXPECT_EQ(m_doc->m_nInputPauseMs, 1500);
            // The profile keeps tenths of a point: height -17 at 96 dpi gives 13 points, stored as
            // 130.
            EXPECT_EQ(m_doc->m_nFontSize, 130);
            EXPECT_EQ(m_doc->m_bShowAuthorNote, 0);
            EXPECT_STREQ(m_doc->m_lfReadingFont.lfFaceName, "Liberation Sans");
        }
    }
}

// The font fields are filled when the dialog is constructed, without a window: 240 tenths become
// 24 points and the text joins face, points and "Punkte".
TEST_F(OptionsDialog, FontTextShowsFaceAndPoints)
{
    std::strcpy(m_doc->m_lfReadingFont.lfFaceName, "DejaVu Sans");
    m_doc->m_nFontSize = 240;
    COptionDialog dialog(m_doc.get());
    EXPECT_EQ(dialog.m_nFontPoints, 24);
    EXPECT_EQ(std::string(dialog.m_strFontText.GetString()), "DejaVu Sans 24 Punkte");
}

TEST_F(OptionsDialog, RefusedAnswerKeysKeepTheOldKey)
{
    // Index 1 holds the positive answer's scan code and index 0 the negative one, as the checks at
    // the end read them back.
    CDiagnoseFenster::SetScancode(1, 0x24); // J
    CDiagnoseFenster::SetScancode(0, 0x31); // N
    COptionDialog dialog(m_doc.get());
    struct Step {
        int positive;
        UINT virtualKey;
        UINT scan;
        BOOL taken;
        const char* box; // the message shown, or null
    };
    // The steps run in order and each depends on what the ones before left: N is accepted for the
    // positive key only because the fourth step moved the negative key from N to K.
    const Step steps[] = {
        {0, 'J', 0x24, FALSE, "Diese Taste wird schon verwendet"}, // the positive answer's key
        {0, 27, 0x01, FALSE, "Dies Taste kann nicht verwendet werden"},  // Escape
        {1, 144, 0x45, FALSE, "Dies Taste kann nicht verwendet werden"}, // Num Lock
        {0, 'K', 0x25, TRUE, nullptr},
        {1, 'N', 0x31, TRUE, nullptr}, // N is free again once the negative key moved to K
    };
    Run(dialog, [&](COptionDialog& d) {
        for (const Step& s : steps) {
            // Cleared per step so that each step sees only the message box it caused.
            m_messages.Clear();
            EXPECT_EQ(d.TakeAnswerKey(s.positive, s.virtualKey, s.scan), s.taken) << s.virtualKey;
            if (s.box) {
                ASSERT_EQ(m_messages.shown().size(), 1u);
                EXPECT_EQ(std::string(m_messages.shown()[0].text.GetString()), s.box);
                EXPECT_EQ(std::string(m_messages.shown()[0].caption.GetString()), "Fehler");
            } else {
                EXPECT_TRUE(m_messages.shown().empty());
            }
        }
        // Inside the dialog the new keys live in its own fields; CDiagnoseFenster only gets them
        // after OK.
        EXPECT_EQ(d.m_nNegativeScancode, 0x25u);
        EXPECT_EQ(d.m_nPositiveScancode, 0x31u);
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(CDiagnoseFenster::GetScancode(1), 0x31u);
    EXPECT_EQ(CDiagnoseFenster::GetScancode(0), 0x25u);
}

// The check box mirrors CMessageBoxDontShow's show state, 1 here; unchecking it writes 0 on OK,
// while Cancel leaves 1.
TEST_F(OptionsDialog, LibrarySwitchesWrittenOnlyOnOk)
{
    CMessageBoxDontShow::SetShowState(1);
    for (const bool ok : {false, true}) {
        COptionDialog dialog(m_doc.get());
        Run(dialog, [ok](COptionDialog& d) {
            EXPECT_EQ(d.IsDlgButtonChecked(COptionDialog::IDC_SHOW_MESSAGES), BST_CHECKED);
            d.CheckDlgButton(COptionDialog::IDC_SHOW_MESSAGES, BST_UNCHECKED);
            d.SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(CMessageBoxDontShow::GetShowState(), ok ? 0 : 1);
    }
}

// The content box offers the content languages whose dictionaries the installation holds, Italian
// among them; the choice made there with the keyboard is the content language of the next start,
// also for a user who may not write the machine hive.
TEST_F(OptionsDialog, ContentBoxOffersTheInstalledLanguagesAndTheChoiceIsKept)
{
    // The three dictionary files make the content languages the installation holds.
    const std::filesystem::path dictionaries = m_base / "DIC/HyphenationLists";
    std::filesystem::create_directories(dictionaries);
    for (const char* code : {"de_DE", "en_US", "it_IT"})
        WriteFile(dictionaries / (std::string("hyph_") + code + ".dic"), "UTF-8\n");
    // Registry writes go to hive files in the test folder, where the new application object below
    // reads the kept choice.
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(
        pellix::registry::HiveFiles::InFolder(m_dir.string(), 0)));
    m_app->SetLanguageKontent(LANGUAGE_GERMAN);

    // From Deutsch at index 0, one Down press lands on English and two on Italiana.
    const struct {
        int down; // key presses from the current language's entry
        LANGUAGES_TYPE chosen;
    } cases[] = {{1, LANGUAGE_ENGLISH}, {2, LANGUAGE_ITALIAN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        COptionDialog dialog(m_doc.get());
        std::vector<std::string> offered;
        std::string selected;
        Run(dialog, [&](COptionDialog& d) {
            offered = Entries(d.m_ctlLanguageContent);
            selected = Selected(d.m_ctlLanguageContent);
            MakeActive(d);
            d.m_ctlLanguageContent.SetFocus();
            for (int i = 0; i < c.down; ++i)
                PressKey(Qt::Key_Down);
            d.SendMessage(WM_COMMAND, IDOK);
        });
        EXPECT_EQ(offered, (std::vector<std::string>{"Deutsch", "English", "Italiana", "Deutsch (CH)"}));
        EXPECT_EQ(selected, "Deutsch");

        // The next start.
        m_app = std::make_unique<CPellixApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->SetLanguageKontent(LANGUAGE_ALL);
        EXPECT_EQ(m_app->GetLanguageKontent(), c.chosen);
        EXPECT_EQ(m_app->GetLanguageKontentDIC(LANGUAGE_ALL, FALSE), c.chosen == LANGUAGE_ITALIAN ? "it_IT" : "en_US");
        // German is set again so that the next case also starts from Deutsch and its presses reach
        // the intended entry.
        m_app->SetLanguageKontent(LANGUAGE_GERMAN);
    }
}

} // namespace
