/*
 * Drives the mixer calls against a scripted audio backend and checks the results against the
 * backend's own state. It covers the wave-in destination with its port multiplexer and microphone
 * volume, the speakers' master volume with its change notice, and the case with no devices. Each
 * test installs a backend through Script or SetAudioBackend before calling any mixer function.
 * TearDown removes that backend and the window-post hooks, so no later test sees them. Window
 * posts go through RecordPost into g_posts, where a test reads which notice a volume change sent.
 */
#include "platform/base/WindowPost.h"
#include "platform/media/AudioInput.h"
#include "platform/media/MmSystem.h"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>

using namespace pellix::media;

namespace {

// Guards g_posts, because RecordPost may run on whichever thread posts the notice while the test
// reads the vector under the same lock.
std::mutex g_mutex;
std::vector<std::pair<UINT, LPARAM>> g_posts;

// Installed as the post hook in place of a real window post. It records the message and its lParam
// and reports success, so a test can check which notice a change sent and for which control.
BOOL RecordPost(HWND, UINT message, WPARAM, LPARAM lParam)
{
    std::lock_guard lock(g_mutex);
    g_posts.push_back({message, lParam});
    return TRUE;
}

class MixerTest : public ::testing::Test {
protected:
    // Builds a scripted backend with one input device that has the given number of ports and, if
    // output is set, one output at volume 0.25, then installs it as the current backend. With any
    // ports, the second one ("port1") is made active; with none, activePort is not assigned.
    void Script(size_t ports, bool output)
    {
        InputDevice device;
        device.name = "usb";
        device.friendlyName = "USB Headset";
        for (size_t i = 0; i < ports; ++i)
            device.ports.push_back({"port" + std::to_string(i), "Mic " + std::to_string(i)});
        if (ports)
            device.activePort = "port1";
        // The mixer reads this 0.5 back as 32768 on its 0 to 65535 scale.
        device.volume = 0.5;
        m_backend = std::make_shared<ScriptedAudioBackend>(
            std::vector<ScriptedAudioBackend::Device>{{device, {}}},
            output ? std::optional<OutputDevice>(OutputDevice{"out", "Speakers of the test", 0.25}) : std::nullopt);
        SetAudioBackend(m_backend);
    }
    // Clears the backend and the post hooks so that a later test starts without this test's
    // scripted devices or RecordPost.
    void TearDown() override
    {
        SetAudioBackend(nullptr);
        pellix::SetWindowPostHooks({});
    }

    // Kept so a test can read back what the mixer calls changed in the backend, such as the active
    // port or a volume.
    std::shared_ptr<ScriptedAudioBackend> m_backend;
};

TEST_F(MixerTest, MicrophoneLineOfTheWaveInDevice)
{
    // Twenty-five ports is more than the mixer lists, so the list must come out cut at 20.
    Script(25, true);
    ASSERT_EQ(mixerGetNumDevs(), 1u);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    HWAVEIN in = nullptr;
    // Opens a wave-in device, asks mixerGetID for its mixer, and checks that it maps to mixer 0.
    // id starts at 99, so an untouched value would fail the check.
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    UINT id = 99;
    ASSERT_EQ(mixerGetID(reinterpret_cast<HMIXEROBJ>(in), &id, MIXER_OBJECTF_HWAVEIN), MMSYSERR_NOERROR);
    EXPECT_EQ(id, 0u);
    ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);

    // Destination 0: "product - line" names the microphone.
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwDestination = 0;
    // With MIXER_OBJECTF_MIXER the handle argument is read as a mixer id, so the number 0 cast to
    // a handle names mixer 0.
    ASSERT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(uintptr_t{0}), &line,
                               MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_DESTINATION),
              MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
    EXPECT_STREQ(line.Target.szPname, "USB Headset");
    EXPECT_EQ(line.cConnections, 20u); // at most 20 ports
    const DWORD waveInLine = line.dwLineID;

    // The multiplexer lists the ports and selects the active one; selecting another moves it.
    MIXERCONTROLA mux{};
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = waveInLine;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_MUX;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof mux;
    controls.pamxctrl = &mux;
    // With no object flag the handle is read as a mixer id, and nullptr is id 0; the calls below
    // use the same form.
    ASSERT_EQ(mixerGetLineControls(nullptr, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
    ASSERT_EQ(mux.cMultipleItems, 20u);
    // Holds one BOOLEAN per listed item. With port1 active, item 1 is set and item 0 is clear.
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> selected(20);
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = mux.dwControlID;
    details.cChannels = 1;
    details.cMultipleItems = 20;
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
    details.paDetails = selected.data();
    ASSERT_EQ(mixerGetControlDetails(nullptr, &details, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(selected[1].fValue, 1);
    EXPECT_EQ(selected[0].fValue, 0);
    // Rereads the same control as list text. Each item carries a port's friendly name, and
    // dwParam2 carries 4099, the same component type that the microphone source line reports
    // below.
    std::vector<MIXERCONTROLDETAILS_LISTTEXTA> names(20);
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXTA);
    details.paDetails = names.data();
    ASSERT_EQ(mixerGetControlDetails(nullptr, &details, MIXER_GETCONTROLDETAILSF_LISTTEXT), MMSYSERR_NOERROR);
    EXPECT_STREQ(names[3].szName, "Mic 3");
    EXPECT_EQ(names[3].dwParam2, 4099u);
    // Selecting only item 3 must make port3 the device's active port in the backend.
    selected.assign(20, {0});
    selected[3].fValue = 1;
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
    details.paDetails = selected.data();
    ASSERT_EQ(mixerSetControlDetails(nullptr, &details, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(m_backend->Inputs()[0].activePort, "port3");

    // The microphone source's volume is the device's, as unsigned 16 bits.
    MIXERLINEA mic{};
    mic.cbStruct = sizeof mic;
    mic.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
    ASSERT_EQ(mixerGetLineInfo(nullptr, &mic, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    // The returned line has the type that was asked for, the same 4099 that the multiplexer items
    // carry as dwParam2.
    EXPECT_EQ(mic.dwComponentType, 4099u);
    MIXERCONTROLA volume{};
    controls.dwLineID = mic.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.pamxctrl = &volume;
    ASSERT_EQ(mixerGetLineControls(nullptr, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
    EXPECT_EQ(volume.Bounds.dwMaximum, 65535u);
    MIXERCONTROLDETAILS_UNSIGNED value{};
    details.dwControlID = volume.dwControlID;
    // cMultipleItems goes back to 0 because volume holds a single value; one UNSIGNED is read and
    // written.
    details.cMultipleItems = 0;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    ASSERT_EQ(mixerGetControlDetails(nullptr, &details, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    // 0.5 of 65535 is 32767.5, which reads back as 32768.
    EXPECT_EQ(value.dwValue, 32768u);
    // 13107 / 65535 is exactly 0.2, so the backend volume lands on 0.2 within rounding.
    value.dwValue = 13107;
    ASSERT_EQ(mixerSetControlDetails(nullptr, &details, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_NEAR(m_backend->Inputs()[0].volume, 0.2, 1e-4);
}

TEST_F(MixerTest, MasterVolumeOfTheSpeakersLine)
{
    // Runs once with an input device, where the speakers line is the second destination, and once
    // with output only, where it is the only destination.
    for (const bool withInput : {true, false}) {
        SCOPED_TRACE(withInput ? "with an input" : "output only");
        if (withInput)
            Script(0, true);
        else
            SetAudioBackend(m_backend = std::make_shared<ScriptedAudioBackend>(
                                std::vector<ScriptedAudioBackend::Device>{},
                                OutputDevice{"out", "Speakers of the test", 0.25}));
        ASSERT_EQ(mixerGetNumDevs(), 1u);
        // Hooks are installed and g_posts is emptied after the backend is set, so only posts from
        // this round's mixer are recorded.
        pellix::SetWindowPostHooks({&RecordPost, nullptr});
        g_posts.clear();
        HMIXER mixer = nullptr;
        // CALLBACK_WINDOW makes each change post a message through the hook installed above,
        // addressed to the window given as 0x77.
        ASSERT_EQ(mixerOpen(&mixer, 0, reinterpret_cast<DWORD_PTR>(uintptr_t{0x77}), 0,
                            CALLBACK_WINDOW | MIXER_OBJECTF_MIXER),
                  MMSYSERR_NOERROR);
        MIXERCAPSA caps{};
        ASSERT_EQ(mixerGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
        EXPECT_EQ(caps.cDestinations, withInput ? 2u : 1u);
        MIXERLINEA line{};
        line.cbStruct = sizeof line;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
        ASSERT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                                   MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
                  MMSYSERR_NOERROR);
        MIXERCONTROLA volume{};
        // Aggregate order: size, line id, the control type in the id/type union, one control, its
        // size, and where to write it.
        MIXERLINECONTROLSA controls{sizeof controls, line.dwLineID, {MIXERCONTROL_CONTROLTYPE_VOLUME}, 1,
                                    sizeof volume, &volume};
        ASSERT_EQ(mixerGetLineControls(reinterpret_cast<HMIXEROBJ>(mixer), &controls,
                                       MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE),
                  MMSYSERR_NOERROR);
        MIXERCONTROLDETAILS_UNSIGNED value{};
        // Aggregate order: size, control id, one channel, the owner/item union left null so
        // cMultipleItems is 0, the size of one value, and its address.
        MIXERCONTROLDETAILS details{sizeof details, volume.dwControlID, 1, {nullptr}, sizeof value, &value};
        // MIXER_OBJECTF_HMIXER alone leaves the query part of the flags at 0, which is
        // MIXER_GETCONTROLDETAILSF_VALUE.
        ASSERT_EQ(mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_OBJECTF_HMIXER),
                  MMSYSERR_NOERROR);
        // The output's 0.25 is 16383.75 on the 0 to 65535 scale, which reads back as 16384.
        EXPECT_EQ(value.dwValue, 16384u);
        value.dwValue = 100000; // beyond the bounds: clamped
        ASSERT_EQ(mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_OBJECTF_HMIXER),
                  MMSYSERR_NOERROR);
        // 100000 is held to the control's maximum of 65535, which is full volume, 1.0, in the
        // backend.
        EXPECT_DOUBLE_EQ(m_backend->Output()->volume, 1.0);
        {
            std::lock_guard lock(g_mutex);
            ASSERT_FALSE(g_posts.empty());
            // The last post must be the control-change notice, with the changed control's id as
            // lParam.
            EXPECT_EQ(g_posts.back(), std::make_pair(UINT{MM_MIXM_CONTROL_CHANGE}, LPARAM(volume.dwControlID)));
        }
        ASSERT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
    }
}

TEST_F(MixerTest, NoDevicesNoMixer)
{
    // A backend with no inputs and no output gives no mixer, so mixer 0 is a bad id for both open
    // and caps.
    SetAudioBackend(std::make_shared<ScriptedAudioBackend>(std::vector<ScriptedAudioBackend::Device>{}, std::nullopt));
    EXPECT_EQ(mixerGetNumDevs(), 0u);
    HMIXER mixer = nullptr;
    EXPECT_EQ(mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_BADDEVICEID);
    MIXERCAPSA caps{};
    EXPECT_EQ(mixerGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

} // namespace
