// Every choice of the options dialog made on a fresh installation (no application key in the
// machine hive, which the learner may not write) comes back at the next start: the profile's
// settings through the exit save, the switches and languages through the registry.
#include "pellix/app/tests/AppTestFixture.h"

#include "pellix/app/MainFrame.h"
#include "pellix/app/OptionDialog.h"
#include "platform/base/Paths.h"

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <functional>

namespace {

// What the dialog shows; the boxes by index, so that the translated texts do not matter.
struct Shown {
    int passes = -1, inputPause = -1, fixation = -1, beepChannel = -1;
    UINT checks[5] = {};
    UINT positiveScan = 0;
    CString fontFace;
    int fontPoints = 0;
    CString interfaceLanguage, contentLanguage;
};

CString SelectedText(CComboBox& box)
{
    CString text;
    if (box.GetCurSel() >= 0)
        box.GetLBText(box.GetCurSel(), text);
    return text;
}

constexpr int kChecks[] = {COptionDialog::IDC_SHOW_MESSAGES, COptionDialog::IDC_OPEN_EXERCISE_BAR,
                           COptionDialog::IDC_OPEN_READING_BAR, COptionDialog::IDC_SHOW_AUTHOR_NOTE,
                           COptionDialog::IDC_KEEP_WORDS};

Shown Look(COptionDialog& d)
{
    Shown s;
    s.passes = d.m_ctlPasses.GetCurSel();
    s.inputPause = d.m_ctlInputPause.GetCurSel();
    s.fixation = d.m_ctlFixation.GetCurSel();
    s.beepChannel = d.m_ctlBeepChannel.GetCurSel();
    for (size_t i = 0; i < std::size(kChecks); ++i)
        s.checks[i] = d.IsDlgButtonChecked(kChecks[i]);
    s.positiveScan = d.m_nPositiveScancode;
    s.fontFace = d.m_lfFont.lfFaceName;
    s.fontPoints = d.m_nFontPoints;
    s.interfaceLanguage = SelectedText(d.m_ctlLanguageInterface);
    s.contentLanguage = SelectedText(d.m_ctlLanguageContent);
    return s;
}

} // namespace

class OptionsRestart : public AppFixture {
protected:
    // Runs the program's options dialog; `inside` looks at it and ends it.
    void InOptions(std::function<void(COptionDialog&)> inside)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<COptionDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            ASSERT_NE(dialog, nullptr);
            ran = true;
            inside(*dialog);
            // A check that failed inside leaves the dialog open: it is cancelled, not waited on.
            if (CWnd::FromWidget(QApplication::activeModalWidget()) == dialog)
                dialog->EndDialog(IDCANCEL);
        });
        m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_OPTIONEN, 0);
        EXPECT_TRUE(ran);
    }
};

TEST_F(OptionsRestart, EveryChoiceComesBackAtTheNextStart)
{
    // A German machine, a fresh installation, a learner who may not write the machine hive. The
    // installation folder is the build's program folder (its tables and dictionaries).
    m_machineKey.Close();
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(
        pellix::registry::HiveFiles::InFolder((m_dir / "fresh").string(), 0)));
    SetEnv("LC_ALL", "de_DE.UTF-8");
    SetEnv("LANG", "de_DE.UTF-8");
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_app->GetLanguageInterface(), LANGUAGE_GERMAN);
    ASSERT_EQ(m_app->GetLanguageKontent(), LANGUAGE_GERMAN);

    Shown chosen;
    InOptions([&](COptionDialog& d) {
        const Shown before = Look(d);
        // Another entry in every box, every switch turned over.
        auto other = [](CComboBox& box, int current) {
            ASSERT_GE(box.GetCount(), 2);
            box.SetCurSel(current == box.GetCount() - 1 ? 0 : box.GetCount() - 1);
        };
        other(d.m_ctlPasses, before.passes);
        other(d.m_ctlInputPause, before.inputPause);
        other(d.m_ctlFixation, before.fixation);
        other(d.m_ctlBeepChannel, before.beepChannel);
        for (size_t i = 0; i < std::size(kChecks); ++i)
            d.CheckDlgButton(kChecks[i], before.checks[i] == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        ASSERT_TRUE(d.TakeAnswerKey(1, 'Q', 0x10));
        LOGFONTA font{};
        std::strcpy(font.lfFaceName, "Liberation Sans");
        font.lfHeight = -24;
        d.TakeFont(font);
        for (CComboBox* box : {&d.m_ctlLanguageInterface, &d.m_ctlLanguageContent}) {
            const int english = box->FindStringExact(-1, "English");
            ASSERT_GE(english, 0) << "the installation holds English";
            box->SetCurSel(english);
        }
        chosen = Look(d);
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(m_app->GetLanguageInterface(), LANGUAGE_ENGLISH);
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);

    Close();
    m_app.reset();
    m_exited = false;
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_app->GetLanguageInterface(), LANGUAGE_ENGLISH);
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);
    Shown again;
    InOptions([&](COptionDialog& d) {
        again = Look(d);
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(again.interfaceLanguage, chosen.interfaceLanguage);
    EXPECT_EQ(again.contentLanguage, chosen.contentLanguage);
    EXPECT_EQ(again.fontFace, chosen.fontFace);
    EXPECT_EQ(again.fontPoints, chosen.fontPoints);
    EXPECT_EQ(again.passes, chosen.passes);
    EXPECT_EQ(again.inputPause, chosen.inputPause);
    EXPECT_EQ(again.fixation, chosen.fixation);
    EXPECT_EQ(again.beepChannel, chosen.beepChannel);
    EXPECT_EQ(again.positiveScan, chosen.positiveScan);
    for (size_t i = 0; i < std::size(kChecks); ++i)
        EXPECT_EQ(again.checks[i], chosen.checks[i]) << kChecks[i];
    EXPECT_FALSE(std::filesystem::exists(m_dir / "fresh/machine.reg")) << "the learner's choices are the learner's";
}
