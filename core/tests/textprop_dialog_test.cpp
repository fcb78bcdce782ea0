// The text-properties dialog: its values both ways, the width texts, validation, the custom
// colours in "colors.ini" and the menu's loading and saving.
#include "core/classes/text/TextPropDialog.h"
#include "core/tests/TestDir.h"
#include "core/tests/WindowTestFixture.h"
#include "platform/base/Paths.h"
#include "platform/ui/Controls.h"

#include <QMenuBar>

#include <array>
#include <fstream>
#include <iterator>

namespace {

class TextPropDialogFixture : public WindowFixture {
protected:
    // The colour file sits in a "pellix" folder under the fixture's config directory; the colour
    // test fills it before any dialog is built and reads it back after one is destroyed.
    std::filesystem::path ColorsFile() const { return m_config / "pellix" / "colors.ini"; }
    // Runs the dialog; `act` drives it and ends it.
    INT_PTR Run(CTextPropDialog& dlg, const std::function<void(CTextPropDialog&)>& act)
    {
        ModalWatchdog watchdog;
        // The action is queued before DoModal because DoModal blocks until the dialog ends; `act`
        // must end it itself, or the watchdog reports it.
        WhenShown([&] { act(dlg); });
        const INT_PTR result = dlg.DoModal();
        EXPECT_FALSE(watchdog.fired) << "the dialog was left open";
        return result;
    }
    // Sends the click as a BN_CLICKED command with no control handle, which is enough for the OK,
    // Cancel and colour buttons used here.
    static void Press(CTextPropDialog& dlg, int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
};

TEST_F(TextPropDialogFixture, WidthTextsBothWaysAndWhileTyping)
{
    // Each row is what is typed into a width box, the text the box then shows, and the width read
    // back from that text. A single "w", "b", "H" or "p" becomes a word (Wort -4, Buchstabe -1,
    // Hotspot -2, Phonem -3). For other input only the leading digits are kept, without leading
    // zeros: "12ab" gives "12", "007" gives "7", and "x1" gives an empty text that reads as 0.
    const struct {
        const char* typed;
        const char* shown;
        int value;
    } cases[] = {
        {"w", "Wort", -4},        {"b", "Buchstabe", -1}, {"H", "Hotspot", -2}, {"p", "Phonem", -3},
        {"0", "0", 0},            {"", "", 0},           {"x1", "", 0},        {"12ab", "12", 12},
        {"007", "7", 7},          {"35", "35", 35},
    };
    for (const auto& c : cases) {
        const CString shown = CTextPropDialog::NormaliseWidthText(c.typed);
        EXPECT_EQ(shown, c.shown) << c.typed;
        EXPECT_EQ(CTextPropDialog::TextToWidth(shown), c.value) << c.typed;
    }
    // Turning each of the four word widths, zero and a plain number into text and back gives the
    // same width.
    for (int width : {-1, -2, -3, -4, 0, 17})
        EXPECT_EQ(CTextPropDialog::TextToWidth(CTextPropDialog::WidthToText(width)), width);
    EXPECT_EQ(CTextPropDialog::WidthToText(-3), "Phonem");

    // In an English interface the words are translated and still read back.
    std::ofstream(m_base / "en_US.csv") << "Buchstabe;Letter\nWort;Word\n";
    // The "en_US.csv" written just above pairs German words with English ones, so after the switch
    // WidthToText gives the English word and TextToWidth accepts it. "Word" reads as -4 just as
    // "Wort" does.
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_ENGLISH));
    EXPECT_EQ(CTextPropDialog::WidthToText(-1), "Letter");
    EXPECT_EQ(CTextPropDialog::TextToWidth("Letter"), -1);
    EXPECT_EQ(CTextPropDialog::TextToWidth("Word"), -4);
}

TEST_F(TextPropDialogFixture, TheRecogniserModeSurvivesAnUnchangedBox)
{
    const struct {
        UINT given;
        bool toggle;
        UINT taken;
    } cases[] = {{0x200, false, 0x200}, {0x200, true, 0}, {1, false, 1}, {1, true, 0}, {0, false, 0}, {0, true, 1}};
    for (const auto& c : cases) {
        CTextProp props;
        props.nRecogniserMode = c.given;
        CTextPropDialog dlg;
        dlg.SetProperties(props);
        EXPECT_EQ(dlg.m_bRecogniser, c.given ? 1 : 0);
        if (c.toggle)
            dlg.m_bRecogniser = !dlg.m_bRecogniser;
        EXPECT_EQ(dlg.GetSelectedProperties().nRecogniserMode, c.taken) << c.given << " " << c.toggle;
    }
    // Without SetProperties the defaults are the starting point.
    CTextPropDialog fresh;
    EXPECT_EQ(fresh.GetSelectedProperties().m_Filename, "noname.prp");
}

TEST_F(TextPropDialogFixture, OkTakesTheControlsAfterValidationAndKeepsTheRest)
{
    CTextProp props;
    props.nFontPoints = 205;
    props.bType = 255;
    props.nTextdarstellung = -1;
    props.nCursorBreit[2] = 12;
    props.m_Name = "Meine Einstellung";
    props.m_Filename = "/tmp/meine.prp";
    props.bDelayedBeep = 4;
    props.bTTSData = 1;
    props.m_strVoice = "Anna";
    CTextPropDialog dlg;
    dlg.SetProperties(props);
    CString fontShown, widthTyped;
    int readingType = 0, display = 0;
    size_t refusals = 0;
    // The first OK comes while the font box holds "0": it is refused with one message and the
    // dialog stays open. The second OK, with "12.3", is taken. The size is held in tenths of a
    // point, so 205 shows as "20.5" and "12.3" is stored as 123.
    const INT_PTR result = Run(dlg, [&](CTextPropDialog& d) {
        d.GetDlgItemText(31042, fontShown);
        // bType 255 and nTextdarstellung -1 match no list entry, so both boxes show no selection
        // (-1). The test then checks that both values come back unchanged.
        readingType = static_cast<CComboBox*>(d.GetDlgItem(31079))->GetCurSel();
        display = static_cast<CComboBox*>(d.GetDlgItem(31038))->GetCurSel();
        // Typing "w" into the focus cursor's width.
        CWnd* width = d.GetDlgItem(31035);
        width->SetWindowText("w");
        // The edit-change command is sent by hand after SetWindowText, with the box's handle, so
        // the dialog runs its handling for typed input. That handling turns the "w" into "Wort",
        // which is stored as -4.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(31035, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(width->GetSafeHwnd()));
        width->GetWindowText(widthTyped);
        // A size of 0 points is refused and the dialog stays.
        d.SetDlgItemText(31042, "0");
        Press(d, IDOK);
        refusals = m_messages.shown().size();
        EXPECT_TRUE(d.GetSafeHwnd() && d.IsWindowVisible());
        d.SetDlgItemText(31042, "12.3");
        Press(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(fontShown, "20.5");
    EXPECT_EQ(readingType, -1);
    EXPECT_EQ(display, -1);
    EXPECT_EQ(widthTyped, "Wort");
    // The count is taken between the two OKs, so only the refusal of "0" is counted.
    EXPECT_EQ(refusals, 1u);
    const CTextProp taken = dlg.GetSelectedProperties();
    // Fields with no control on the dialog (name, file name, delayed beep, TTS flag, voice) come
    // back exactly as SetProperties gave them.
    EXPECT_EQ(taken.nFontPoints, 123);
    EXPECT_EQ(taken.nCursorBreit[2], -4);
    EXPECT_EQ(taken.bType, 255);
    EXPECT_EQ(taken.nTextdarstellung, -1);
    EXPECT_EQ(taken.m_Name, "Meine Einstellung");
    EXPECT_EQ(taken.m_Filename, "/tmp/meine.prp");
    EXPECT_EQ(taken.bDelayedBeep, 4);
    EXPECT_EQ(taken.bTTSData, 1);
    EXPECT_EQ(taken.m_strVoice, "Anna");
}

TEST_F(TextPropDialogFixture, CustomColoursComeFromColorsIniAndGoBackAfterCancel)
{
    std::filesystem::create_directories(ColorsFile().parent_path());
    // The file holds 16 colours of 4 bytes each, in little-endian order, so colour n starts at
    // byte 4·n.
    std::string bytes(64, '\0');
    bytes[0] = 0x11; // colour 0: 0x00332211
    bytes[1] = 0x22;
    bytes[2] = 0x33;
    bytes[60] = 0x7F; // colour 15: 0x0000007F
    WriteBytes(ColorsFile(), bytes);

    std::array<COLORREF, 16> changed{};
    changed[3] = RGB(1, 2, 3);
    // The scripted colour picker answers once: it returns RGB(200, 100, 50) as the chosen colour
    // and the `changed` array as the new custom colours.
    m_dialogs.colorAnswers.push_back(RGB(200, 100, 50));
    m_dialogs.colorCustomAnswers.push_back(changed);
    CTextProp props;
    props.nHintergrundfarbeLesefenster = RGB(9, 9, 9);
    {
        CTextPropDialog dlg;
        // The custom colours are read from the file when the dialog is constructed, before
        // SetProperties or DoModal.
        EXPECT_EQ(dlg.GetCustomColors()[0], 0x00332211u);
        EXPECT_EQ(dlg.GetCustomColors()[15], 0x7Fu);
        dlg.SetProperties(props);
        EXPECT_EQ(Run(dlg,
                      [&](CTextPropDialog& d) {
                          // Button 31033 opens the colour picker for the reading window's
                          // background. The picker receives the custom colours loaded from the
                          // file, and its answer goes to m_colHintergrund.
                          Press(d, 31033);
                          Press(d, IDCANCEL);
                      }),
                  IDCANCEL);
        ASSERT_EQ(m_dialogs.colorCustomSeen.size(), 1u);
        EXPECT_EQ(m_dialogs.colorCustomSeen[0][0], 0x00332211u);
        EXPECT_EQ(dlg.m_colHintergrund, RGB(200, 100, 50));
        EXPECT_EQ(props.nHintergrundfarbeLesefenster, RGB(9, 9, 9)); // the caller's stay
    }
    // Written at destruction, after Cancel too: the user's custom colours.
    const std::string written = ReadBytes(ColorsFile());
    ASSERT_EQ(written.size(), 64u);
    // RGB keeps red in the lowest byte, so colour 3 = RGB(1, 2, 3) is written as bytes 01 02 03 00
    // at offsets 12 to 15. Colour 0 is now 0 because the picker's custom set replaced the one that
    // was loaded.
    EXPECT_EQ(written.substr(12, 4), std::string("\x01\x02\x03\x00", 4));
    EXPECT_EQ(written[0], 0);

    // A short file leaves the colours at 0.
    WriteBytes(ColorsFile(), "\x11\x22\x33");
    // A file of 3 bytes does not hold all 64, and in that case none of the 16 colours is taken
    // from it.
    CTextPropDialog shortFile;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(shortFile.GetCustomColors()[i], 0u);
}

TEST_F(TextPropDialogFixture, TheMenuLoadsAndSavesPropertiesFiles)
{
    const std::filesystem::path file = m_dir / "lesen.prp";
    CTextProp stored;
    stored.nFontPoints = 240;
    stored.m_Name = "lesen";
    stored.m_Filename = file.c_str();
    // SelectAndSave(0) saves to m_Filename without asking for a file; 1 means it succeeded.
    ASSERT_EQ(stored.SelectAndSave(0), 1);

    // Constructed with 1, the dialog has a menu. While it runs, the menu is the window's own menu
    // and appears as a QMenuBar.
    CTextPropDialog dlg(1);
    ASSERT_NE(dlg.GetDialogMenu(), nullptr);
    CString loadedSize;
    bool menuBar = false;
    // The one scripted file answer is the file to load, so loading reads the 240 stored above,
    // which the font box shows as "24".
    m_dialogs.fileAnswers.push_back(CString(file.c_str()));
    Run(dlg, [&](CTextPropDialog& d) {
        menuBar = d.GetMenu() == d.GetDialogMenu() && d.GetWidget()->findChild<QMenuBar*>() != nullptr;
        d.SendMessage(WM_COMMAND, 4025, 0); // Laden
        d.GetDlgItemText(31042, loadedSize);
        // After "33" is typed, the save writes 330 tenths back to the loaded file. Reading that
        // file again also shows that the stored name "lesen" was kept.
        d.SetDlgItemText(31042, "33");
        d.SendMessage(WM_COMMAND, 4026, 0); // Speichern
        Press(d, IDCANCEL);
    });
    EXPECT_TRUE(menuBar);
    EXPECT_EQ(loadedSize, "24");
    CTextProp again;
    again.m_Filename = file.c_str();
    ASSERT_EQ(again.SelectAndLoad(0), 1);
    EXPECT_EQ(again.nFontPoints, 330);
    EXPECT_EQ(again.m_Name, "lesen");

    // Properties never saved go to the config folder, not the current one.
    CTextPropDialog fresh(1);
    Run(fresh, [&](CTextPropDialog& d) {
        d.SetDlgItemText(31042, "20");
        d.SendMessage(WM_COMMAND, 4026, 0);
        Press(d, IDCANCEL);
    });
    EXPECT_TRUE(std::filesystem::exists(m_config / "pellix" / "noname.prp"));
}

} // namespace
