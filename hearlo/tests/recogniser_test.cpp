// The facade, its exports and the microphone set-up dialogs.
#include "hearlo/Recogniser.h"
#include "hearlo/SetMicLevelDlg.h"
#include "hearlo/SetOnSetMicLevel.h"
#include "hearlo/TestDirectX.h"
#include "hearlo/tests/HearloTestSupport.h"

#include "core/CoreFunctions.h"
#include "core/tests/Screenshot.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>

using namespace hearlo_test;
using pellix::media::ScriptedAudioBackend;

namespace {

// Installs a scripted backend with `count` inputs named mic0, mic1 and so on, each offering a
// microphone and a line-in port with the microphone active. Each input delivers a square wave:
// frames 0–49 give -8000 and frames 50–99 give 8000, because (frame / 50) % 2 alternates every 50
// frames. A count of 0 leaves no input at all.
void UseMicrophones(int count)
{
    std::vector<ScriptedAudioBackend::Device> devices;
    for (int i = 0; i < count; ++i) {
        pellix::media::InputDevice info;
        info.name = "mic" + std::to_string(i);
        info.friendlyName = "Scripted microphone " + std::to_string(i);
        info.ports = {{"analog-input-mic", "Microphone"}, {"analog-input-linein", "Line In"}};
        info.activePort = "analog-input-mic";
        devices.push_back({info, [](uint64_t frame, unsigned) { return int16_t((frame / 50) % 2 ? 8000 : -8000); }});
    }
    pellix::media::SetAudioBackend(std::make_shared<ScriptedAudioBackend>(std::move(devices), std::nullopt));
}

using RecogniserTest = HearloFixture;

// A fresh facade is in mode 0, inactive and without recorder data. After mode 3 and Initialise,
// repeating SetTag(4, 1) returns 0 and keeps the same last tag. Only a changed value adds a new
// tag.
TEST_F(RecogniserTest, FreshFacadeModesAndTags)
{
    CRecogniser facade;
    EXPECT_EQ(facade.GetRecogniserMode(), 0);
    EXPECT_EQ(facade.IsActive(), 0);
    CWave wave;
    EXPECT_EQ(facade.GetRecorderData(wave, 0), 0);
    EXPECT_EQ(facade.GetVersion(), CString("Morvath Onset-Detection 1.1"));
    EXPECT_EQ(CRecogniser::IsInstalled(), 1);

    EXPECT_EQ(facade.SetRecogniserMode(3), 0);
    ASSERT_EQ(facade.Initialise(""), 1);
    EXPECT_EQ(facade.IsRecogniserLoaded(), 1);
    EXPECT_EQ(facade.GetDelay(), 0.0);
    EXPECT_EQ(facade.SetTag(4, 1), 1);
    const CWaveTag* first = facade.m_pRecorder->GetLastTag();
    EXPECT_EQ(facade.SetTag(4, 1), 0);
    EXPECT_EQ(facade.m_pRecorder->GetLastTag(), first);
    EXPECT_EQ(facade.SetTag(4, 2), 1);
    EXPECT_NE(facade.m_pRecorder->GetLastTag(), first);

    // With m_bActive set directly, a mode change is refused with -1 and the mode stays at 3.
    facade.m_bActive = 1;
    EXPECT_EQ(facade.SetRecogniserMode(1), -1);
    EXPECT_EQ(facade.GetRecogniserMode(), 3);
    facade.m_bActive = 0;

    // Copies share what the facade owns; the last one deletes it.
    {
        CRecogniser copy(facade);
        EXPECT_EQ(copy.m_pDetector.get(), facade.m_pDetector.get());
    }
    // The facade still tags after its copy is gone, so destroying the copy did not delete the
    // detector they shared.
    EXPECT_EQ(facade.SetTag(5, 1), 1);
    EXPECT_EQ(theRecogniser, nullptr);
}

// Mode 1 depends only on the SPECHINPUT registry value. Without it, mode 1 is unavailable and a
// message is left. With any path stored, the mode counts as available and the version gains a
// second line, but Initialise still fails at that path.
TEST_F(RecogniserTest, ModesAvailableAndMessages)
{
    CRecogniser facade;
    EXPECT_EQ(facade.IsRecogmodeAvaible(0), 1);
    EXPECT_EQ(facade.IsRecogmodeAvaible(1), 0);
    EXPECT_EQ(facade.GetLastMessage(), pellix::FromUtf8("Spracherkennung nicht installiert"));
    EXPECT_EQ(facade.IsRecogmodeAvaible(5), 0);
    EXPECT_EQ(facade.StartStopRecog(1), 2); // mode 0 without a wrapper
    ASSERT_EQ(m_appKey.SetStringValue("SPECHINPUT", "/nowhere"), ERROR_SUCCESS);
    EXPECT_EQ(facade.IsRecogmodeAvaible(1), 1);
    EXPECT_EQ(CRecogniser().GetVersion(), CString("Morvath Onset-Detection 1.1\rScansoft ASR 3200"));
    EXPECT_EQ(facade.Initialise(""), 0); // no engine there
}

// With one scripted microphone in mode 1, a second start while already active also returns 0. Only
// the stop makes the facade inactive.
TEST_F(RecogniserTest, ModeOneCapturesFromTheStoredMicrophone)
{
    UseMicrophones(1);
    CRecogniser facade;
    facade.SetRecogniserMode(1);
    ASSERT_EQ(facade.InitialiseOnsetDetect(1), 1);
    EXPECT_EQ(facade.StartStopRecog(1), 0);
    EXPECT_EQ(facade.IsActive(), 1);
    EXPECT_EQ(facade.StartStopRecog(1), 0);
    EXPECT_EQ(facade.StartStopRecog(0), 0);
    EXPECT_EQ(facade.IsActive(), 0);
    facade.Close();
}

// dladdr finds the shared object that holds IsMultimediaInstalled, and RTLD_NOLOAD reopens that
// object without loading a second copy. The exports are then looked up by name, and
// theRecogniser's address must equal the one the test links against, so both use one global.
TEST_F(RecogniserTest, ExportsAreFoundByName)
{
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&IsMultimediaInstalled), &info), 0);
    void* lib = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto* fn = reinterpret_cast<int (*)()>(dlsym(lib, "IsMultimediaInstalled"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 1);
    auto** global = static_cast<CRecogniser**>(dlsym(lib, "theRecogniser"));
    ASSERT_EQ(global, &theRecogniser);
    EXPECT_EQ(*global, nullptr);
    dlclose(lib);
    dlclose(self);
}

// The dB notes match 20·log10(level/100): 10 gives -20 dB and 50 gives -6 dB. A level of 0 leaves
// the bar at 0 in the first shade, and 100 gives the top position 50 in the last shade.
TEST_F(RecogniserTest, LevelBarTable)
{
    struct Case {
        LPARAM level;
        int bar;
        COLORREF colour;
    } cases[] = {
        {0, 0, 0x0000FF},
        {100, 50, 0x006400},
        {2, 17, GetZwischenFarbe(0x0000FF, 0x00FF00, 7 / 15.0)}, // -33.98 dB
        {10, 30, 0x00FF00},                                     // -20 dB
        {1, 10, GetZwischenFarbe(0x0000FF, 0x00FF00, 0.0)},     // -40 dB
        {50, 44, GetZwischenFarbe(0x00FF00, 0x006400, 0.4)},    // -6 dB
    };
    for (const Case& c : cases) {
        // The -1 start makes a LevelBar that never writes the position fail the check.
        int bar = -1;
        COLORREF colour = 0;
        CSetOnSetMicLevel::LevelBar(c.level, bar, colour);
        EXPECT_EQ(bar, c.bar) << c.level;
        EXPECT_EQ(colour, c.colour) << c.level;
    }
}

// Also makes the protected handlers public, so the test can call them directly instead of sending
// notifications.
class Hooked8002 : public CSetOnSetMicLevel {
public:
    std::function<void(Hooked8002&)> onInit;
    BOOL OnInitDialog() override
    {
        CSetOnSetMicLevel::OnInitDialog();
        if (onInit)
            onInit(*this);
        return TRUE;
    }
    using CSetOnSetMicLevel::OnReleasedCaptureSlider;
    using CSetOnSetMicLevel::OnSelchangeMicUsedCombo;
};

// GetDlgItem's result is used unchecked, so every id passed must exist in the dialog.
bool Enabled(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

// Without any microphone, every listed control and OK are disabled, and only Cancel stays usable.
TEST_F(RecogniserTest, SensitivityDialogWithoutMicrophone)
{
    UseMicrophones(0);
    Hooked8002 dlg;
    dlg.onInit = [](Hooked8002& d) {
        for (int id : {8018, 8039, 8017, 8022, 8033, IDOK})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, IDCANCEL));
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Two scripted microphones, with OnsetDetectUseLast stored as 1.
TEST_F(RecogniserTest, SensitivityDialogDeviceChangeAndSlider)
{
    UseMicrophones(2);
    ASSERT_EQ(m_appKey.SetDWORDValue("OnsetDetectUseLast", 1), ERROR_SUCCESS);
    Hooked8002 dlg;
    CString chosen;
    dlg.onInit = [&](Hooked8002& d) {
        EXPECT_TRUE(Enabled(d, IDOK));
        // The standard device's pins through the filter: the microphone port, not the line input.
        ASSERT_EQ(d.m_ctrlPins.GetCount(), 1);
        CString pin;
        d.m_ctrlPins.GetLBText(0, pin);
        EXPECT_EQ(pin, CString("Microphone"));
        ASSERT_GE(d.m_ctrlMic.GetCount(), 3);
        // SetCurSel sends no CBN_SELCHANGE, so the handler is called by hand to refill the pins
        // for the new choice.
        d.m_ctrlMic.SetCurSel(2);
        d.m_ctrlMic.GetLBText(2, chosen);
        d.OnSelchangeMicUsedCombo();
        EXPECT_EQ(d.m_ctrlPins.GetCount(), 1) << "refilled for the new microphone";
        EXPECT_TRUE(Enabled(d, 8038));
        // The scripted microphone's level reaches the bar.
        EXPECT_TRUE(pellix::WaitUntil([&] { return d.m_ctrlLevel.GetPos() > 0; }, 5000));
        SaveScreenshot(d, "sensitivity_8002");
        NMHDR hdr{};
        LRESULT result = 1;
        // The result starts at 1, so the handler's writing of 0 is visible. After the slider is
        // released, OK is disabled.
        d.OnReleasedCaptureSlider(&hdr, &result);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(Enabled(d, IDOK));
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Even though the dialog was cancelled, the chosen microphone is stored and read back through
    // a separate reader, and OnsetDetectUseLast stays 1.
    CString stored, pin;
    DWORD sensitivity = 0;
    CAbstractAudioinClass2 reader(0);
    reader.GetUsedMicoName(stored, pin, sensitivity);
    EXPECT_EQ(stored, chosen);
    DWORD useLast = 0;
    ASSERT_EQ(m_appKey.QueryDWORDValue("OnsetDetectUseLast", useLast), ERROR_SUCCESS);
    EXPECT_EQ(useLast, 1u);
}

// Changes the sensitivity dialog's pin when its timer fires.
class PinChanger : public CWnd {
public:
    // Must be set before the timer fires, because OnTimer dereferences it without a check.
    Hooked8002* target = nullptr;
    afx_msg void OnTimer(UINT_PTR id)
    {
        // Killed first so the change happens only once.
        KillTimer(id);
        // Sends the same WM_COMMAND a user's selection would, with the pins combo's handle as the
        // sender.
        target->SendMessage(WM_COMMAND, MAKEWPARAM(8039, CBN_SELCHANGE), reinterpret_cast<LPARAM>(target->m_ctrlPins.GetSafeHwnd()));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PinChanger, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// The dialog pauses three times while it is destroyed (200 ms each, the capture released before
// the last); a pin change in the last pause builds the graph again, which must not outlive the
// window.
TEST_F(RecogniserTest, SensitivityDialogLeavesNoGraphBuiltWhileItCloses)
{
    pellix::ui::VirtualClock clock;
    UseMicrophones(1);
    Hooked8002 dlg;
    PinChanger changer;
    ASSERT_TRUE(changer.CreateEx(0, nullptr, "pin", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
    changer.target = &dlg;
    dlg.onInit = [&](Hooked8002& d) {
        // The timer is armed at initialisation and the dialog closes at once. With three 200 ms
        // pauses, 500 ms lands in the third one (400–600 ms), after the capture has been released.
        changer.SetTimer(1, 500, nullptr);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Both pointers are null after DoModal, so the graph rebuilt by the late pin change was
    // released along with the window.
    EXPECT_EQ(dlg.m_pGB, nullptr);
    EXPECT_EQ(dlg.m_pMC, nullptr);
    changer.DestroyWindow();
}

// Photographs the multimedia check just before its last step.
class ShotWnd : public CWnd {
public:
    CWnd* target = nullptr;
    afx_msg void OnTimer(UINT_PTR id)
    {
        KillTimer(id);
        // The handle is checked so that a timer firing after the dialog has gone photographs
        // nothing.
        if (target && target->GetSafeHwnd())
            SaveScreenshot(*target, "multimedia_check_8005");
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ShotWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(RecogniserTest, MultimediaCheckEndsByItsSteps)
{
    // With one scripted microphone, the check runs all its steps to IDOK and reports three OK
    // lines. The report text is compared exactly, tabs and CR-LF included.
    UseMicrophones(1);
    {
        CTestDirectX dlg;
        ShotWnd shot;
        ASSERT_TRUE(shot.CreateEx(0, nullptr, "shot", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
        shot.target = &dlg;
        shot.SetTimer(1, 2900, nullptr);
        // On failure, the dialog's last error is shown beside the result.
        EXPECT_EQ(dlg.DoModal(), IDOK) << static_cast<LPCSTR>(dlg.m_strLastError);
        EXPECT_EQ(dlg.m_strReport, CString("DirectX laden:\tOK\r\nCodecs laden:\t\tOK\r\nAudio laden:\t\tOK\r\n"));
    }
    // With DirectX use switched off, the check cancels before passing the codecs step.
    m_app->m_bUseDirectX = 0;
    CTestDirectX failing;
    EXPECT_EQ(failing.DoModal(), IDCANCEL);
    EXPECT_EQ(failing.m_bCodecsPassed, 0);
}

// Without a speech engine, the recognition dialog cancels and shows exactly one message.
TEST_F(RecogniserTest, RecognitionDialogWithoutEngineCancels)
{
    std::unique_ptr<pellix::ui::QtMessageSink> qtSink;
    std::unique_ptr<pellix::ScopedMessageSink> shown;
    // With a screenshot folder set, messages go to a Qt sink. After 800 ms, the timer grabs
    // whichever modal box is active, saves it and closes it.
    if (std::getenv("PELLIX_SCREENSHOT_DIR")) {
        // Under Xvfb the box is shown for real, photographed and closed.
        qtSink = std::make_unique<pellix::ui::QtMessageSink>();
        shown = std::make_unique<pellix::ScopedMessageSink>(qtSink.get());
        QTimer::singleShot(800, [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                box->grab().save(QString(std::getenv("PELLIX_SCREENSHOT_DIR")) + "/recognition_8001_failure.png");
                box->done(0);
            }
        });
    }
    CSetMicLevelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // In that case the message went to the real box, not to m_messages, so there is nothing to
    // count.
    if (shown)
        return;
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, CString("Kann Mikrofoneingang nicht aktivieren"));
}

} // namespace
