// The recording graph: pin names, error texts, the stored microphone, the build's failures and a
// recording from a scripted microphone through the onset filter.
#include "hearlo/AbstractAudioinClass2.h"
#include "hearlo/tests/HearloTestSupport.h"

#include "core/classes/recording/Wave2.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace hearlo_test;
using pellix::media::ScriptedAudioBackend;
using pellix::media::testing::ToneBursts;

TEST(AudioinPins, TestPinNameFilter)
{
    // The default list holds exact names, names ending in a token after other text, and names
    // starting with one. Case is ignored, as 'front mic' shows.
    const CString patterns = "Mikrofon; Microphone; *MIC; *Mikrofon; *Microphone; Mikrofon*; Microphone*";
    struct Case {
        const char* name;
        const char* patterns;
        int accepted;
    } cases[] = {
        {"Microphone", nullptr, 1},
        {"front mic", nullptr, 1},
        {"front mic2", nullptr, 1},     // one character after the token still counts as the end
        {"front mic12", nullptr, 0},
        {"mikrofon 1", nullptr, 1},
        {"Line In", nullptr, 0},
        {"mic front", nullptr, 0},     // *MIC needs something before it
        {"Stereo Mix", "", 1},          // an empty list accepts every name
        {"Front Mic Boost", "*mic*", 1}, // both stars: found inside
        {"Mic", "*mic*", 0},
        {"LINE", " ; line ;", 1},
    };
    // Spaces around entries and empty entries are dropped, as ' ; line ;' accepting LINE shows.
    // '*mic*' needs text on both sides, so a bare 'Mic' fails.
    for (const Case& c : cases)
        EXPECT_EQ(CAbstractAudioinClass2::TestPinNameFilter(c.name, c.patterns ? CString(c.patterns) : patterns), c.accepted)
            << c.name << " / " << (c.patterns ? c.patterns : "default");
}

// Known codes give a one-line description between tabs. Others give the German text with the code
// as a signed decimal: 0x00012345 is 74565, and 0x8004023C is -2147220932.
TEST(AudioinErrors, GetErrorCodeText)
{
    struct Case {
        uint32_t code;
        const char* exact; // null: a description between tabs
    } cases[] = {
        {0x80040209, nullptr},
        {0x00040237, nullptr},
        {0x80040295, nullptr},
        {0x800403F2, "\tA registry entry is corrupt\t"},
        {0x80004001, "Not implemented"},
        {0x00012345, "unbekannter Fehler Nummer: 74565"},
        {0x8004023C, "unbekannter Fehler Nummer: -2147220932"},
    };
    for (const Case& c : cases) {
        const std::string text(CAbstractAudioinClass2::GetErrorCodeText(static_cast<HRESULT>(c.code)));
        if (c.exact) {
            EXPECT_EQ(text, c.exact);
        } else {
            ASSERT_GT(text.size(), 4u) << std::hex << c.code;
            EXPECT_EQ(text.front(), '\t');
            EXPECT_EQ(text.back(), '\t');
            EXPECT_EQ(text.find('\n'), std::string::npos);
        }
    }
    // Two different codes map to the same text.
    EXPECT_EQ(CAbstractAudioinClass2::GetErrorCodeText(static_cast<HRESULT>(0x0004025A)),
              CAbstractAudioinClass2::GetErrorCodeText(static_cast<HRESULT>(0x80040259)));
}

class Audioin : public HearloFixture {
protected:
    // Every scripted device has a mic and a line port with the line port active, so picking the
    // mic pin has to switch ports.
    static ScriptedAudioBackend::Device Device(const std::string& name, pellix::media::SampleFunction samples = {})
    {
        ScriptedAudioBackend::Device d;
        d.info.name = name;
        d.info.friendlyName = name;
        d.info.ports = {{"analog-input-mic", "Front Mic"}, {"analog-input-line", "Line In"}};
        d.info.activePort = "analog-input-line";
        d.samples = std::move(samples);
        return d;
    }
    void UseDevices(std::vector<ScriptedAudioBackend::Device> devices)
    {
        // Replaces the process-wide backend; TearDown resets it.
        pellix::media::SetAudioBackend(std::make_shared<ScriptedAudioBackend>(std::move(devices), std::nullopt));
    }
};

TEST_F(Audioin, StoredMicrophoneRoundTripsAndChoosesTheDevice)
{
    UseDevices({Device("USB Headset"), Device("Built-in Audio")});
    CAbstractAudioinClass2 audio(0);
    // Sensitivity is stored under MicEmpf_ plus device and pin with spaces dropped: 'Built-in
    // Audio' and 'Front Mic' give MicEmpf_Built-inAudio_FrontMic.
    ASSERT_EQ(audio.SetUsedMicoName("Built-in Audio", "Front Mic", 40), 1);
    CString microphone, pin;
    DWORD sensitivity = 0;
    ASSERT_EQ(audio.GetUsedMicoName(microphone, pin, sensitivity), 1);
    EXPECT_EQ(std::string(microphone), "Built-in Audio");
    EXPECT_EQ(std::string(pin), "Front Mic");
    EXPECT_EQ(sensitivity, 40u);
    DWORD stored = 0;
    EXPECT_EQ(m_appKey.QueryDWORDValue("MicEmpf_Built-inAudio_FrontMic", stored), ERROR_SUCCESS);

    ASSERT_GE(audio.GetInterfaces(), 0);
    // InitInputDevice follows the stored choice: the pin becomes m_strInputPin, and the second
    // device, Built-in Audio, has its active port switched to the mic.
    ASSERT_EQ(audio.InitInputDevice(), S_OK);
    EXPECT_EQ(std::string(audio.m_strInputPin), "Front Mic");
    EXPECT_EQ(pellix::media::GetAudioBackend()->Inputs()[1].activePort, "analog-input-mic");
    audio.ReleaseCapture();

    // "<...>" means the standard device, the first one.
    ASSERT_EQ(audio.SetUsedMicoName("<Standard-Eingabegerät>", "Front Mic", 0), 1);
    ASSERT_GE(audio.GetInterfaces(), 0);
    ASSERT_EQ(audio.InitInputDevice(), S_OK);
    IBaseFilter* found = nullptr;
    // The capture filter sits in the graph under the name Audio Capture. FindFilterByName hands
    // out a reference that must be released.
    ASSERT_EQ(audio.m_pGB->FindFilterByName(u"Audio Capture", &found), S_OK);
    found->Release();
    EXPECT_EQ(std::string(audio.GetStandardDevicename()), "USB Headset");

    // A name that matches nothing names the device in the text.
    EXPECT_LT(audio.InitInputDevice("Gone", ""), 0);
    EXPECT_NE(std::string(audio.m_strLastError).find("Gone"), std::string::npos);
}

TEST_F(Audioin, BuildFailures)
{
    struct Case {
        const char* what;
        bool devices;
        bool onsetFilter;
        const char* source;
        const char* text;
    } cases[] = {
        {"no input device", false, true, nullptr, "BuildGraph: Eingabegerät konnte nicht geöffnet werden\r\n"},
        {"no onset filter", true, false, nullptr, "BuildGraph: OnsetDetect Filter konnte nicht geladen werden\r\n"},
        {"unloadable source", true, true, "/nonexistent/recording.wav", "Die Datei /nonexistent/recording.wav konnte nicht geladen werden\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case installs its own devices. The onset case unregisters the filter, and the
        // loop's end registers it again for the next case and TearDown.
        UseDevices(c.devices ? std::vector{Device("Built-in Audio")} : std::vector<ScriptedAudioBackend::Device>{});
        if (!c.onsetFilter) {
            ASSERT_TRUE(pellix::onsetfilter::testing::UnregisterOnsetFilter());
        }
        CAbstractAudioinClass2 audio(0);
        ASSERT_GE(audio.GetInterfaces(), 0);
        // Without a device the choice ends quietly with 1.
        EXPECT_EQ(audio.InitInputDevice(), c.devices ? S_OK : 1);
        const CString source = c.source ? CString(c.source) : CString();
        // A case without a source builds with mode 1 and a file target; the others use mode 0 and
        // the source. Every build must fail.
        EXPECT_LT(audio.BuildGraph(source.IsEmpty() ? 1 : 0, 2, (m_dir / "x.wav").string().c_str(), source), 0);
        // rfind from 0 tests only that m_strLastError begins with the case's text, whatever
        // follows.
        EXPECT_EQ(pellix::ToUtf8(audio.m_strLastError).rfind(c.text, 0), 0u) << pellix::ToUtf8(audio.m_strLastError);
        double factor = 0;
        if (!c.onsetFilter) {
            // Without the onset filter, its queries answer 0.
            EXPECT_EQ(audio.GetNormalizeGainFactor(&factor), 0);
            EXPECT_EQ(audio.LockODS(1), 0);
        }
        audio.ReleaseCapture();
        ASSERT_TRUE(pellix::onsetfilter::testing::RegisterOnsetFilter());
    }
}

// A media control whose StopWhenReady fails, so that BuildGraph pauses (and runs other messages)
// before it stops the graph itself; everything else goes to the graph's own control.
class RefusingControl final : public IMediaControl {
public:
    // Takes over the reference it wraps and releases it only when its own count reaches zero.
    // QueryInterface goes to the graph's control, so only this pointer reaches the failing
    // StopWhenReady.
    explicit RefusingControl(IMediaControl* graphs) : m_graphs(graphs) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_graphs->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) {
            m_graphs->Release();
            delete this;
        }
        return left;
    }
    HRESULT Run() override { return m_graphs->Run(); }
    HRESULT Pause() override { return m_graphs->Pause(); }
    HRESULT Stop() override { return m_graphs->Stop(); }
    HRESULT GetState(LONG ms, OAFilterState* state) override { return m_graphs->GetState(ms, state); }
    HRESULT StopWhenReady() override { return E_FAIL; }

private:
    IMediaControl* m_graphs;
    ULONG m_refs = 1;
};

// Each half queues a handler that can run only once BuildGraph pauses: the first releases the
// capture, the second deletes the object. Either way BuildGraph must return a failure, and after
// the release m_pMC is null.
TEST_F(Audioin, WhatHappensWhileBuildGraphPausesIsNotTouched)
{
    pellix::ui::VirtualClock clock;
    UseDevices({Device("Built-in Audio")});
    auto prepared = [] {
        auto audio = std::make_unique<CAbstractAudioinClass2>(0);
        EXPECT_GE(audio->GetInterfaces(), 0);
        EXPECT_EQ(audio->InitInputDevice(), S_OK);
        audio->m_pMC = new RefusingControl(audio->m_pMC); // takes the graph's reference over
        return audio;
    };
    // A handler releases the graph meanwhile.
    auto audio = prepared();
    // Queued rather than called, so it runs inside BuildGraph's message processing and not before
    // the call.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { audio->ReleaseCapture(); }, Qt::QueuedConnection);
    EXPECT_LT(audio->BuildGraph(0, 2, CString(), CString()), 0);
    EXPECT_EQ(audio->m_pMC, nullptr);
    // A handler ends the object meanwhile.
    CAbstractAudioinClass2* doomed = prepared().release();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [doomed] { delete doomed; }, Qt::QueuedConnection);
    // doomed is deleted during this call; nothing but the return value is looked at afterwards.
    EXPECT_LT(doomed->BuildGraph(0, 2, CString(), CString()), 0);
}

TEST_F(Audioin, MarksDelayAndStopWithoutGraph)
{
    CAbstractAudioinClass2 audio(0);
    EXPECT_EQ(audio.StopRecording(), 1) << "no graph yet";
    double seconds = -1;
    // With both marks unset, the delay answers 0 and leaves the out value as it was.
    EXPECT_EQ(audio.GetDelay(seconds), 0);
    EXPECT_EQ(seconds, -1);
    // Delay is stop minus start mark: 1250 - 1000 gives 250 ms, or 0.25 s from the double
    // overload. The duration is 7500 - 5000 = 2500.
    audio.m_nStartZeit = 1000;
    audio.m_nStopZeit = 1250;
    ASSERT_EQ(audio.GetDelay(seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 0.25);
    __int64 ms = 0;
    ASSERT_EQ(audio.GetDelay(ms), 1);
    EXPECT_EQ(ms, 250);
    audio.m_nRecordStart = 5000;
    audio.m_nRecordStop = 7500;
    EXPECT_EQ(audio.GetDuration(), 2500);
}

namespace {

// Receives the onset filter's notifications as the reading window does.
class OnsetWnd : public CWnd {
public:
    // Copies onset records from WM_USER+22 posts with WPARAM 4, and counts WM_USER+101 posts.
    std::vector<pellix::onsetfilter::OnsetRecord> onsets;
    int graphEvents = 0;
    bool CreateHidden() { return CreateEx(0, nullptr, "onsets", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    afx_msg LRESULT OnOnset(WPARAM w, LPARAM l)
    {
        // Posts with another WPARAM or a null record are ignored.
        if (w == 4 && l)
            onsets.push_back(*reinterpret_cast<const pellix::onsetfilter::OnsetRecord*>(l));
        return 0;
    }
    afx_msg LRESULT OnGraph(WPARAM, LPARAM)
    {
        ++graphEvents;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OnsetWnd, CWnd)
    ON_MESSAGE(WM_USER + 22, OnOnset)
    ON_MESSAGE(WM_USER + 101, OnGraph)
END_MESSAGE_MAP()

} // namespace

TEST_F(Audioin, RecordingWithOnsetsFromAScriptedMicrophone)
{
    // Two seconds at 22050 Hz with tone bursts at 0.5 s and 1.2 s. Past the end, the device gives
    // silence.
    const uint32_t rate = 22050;
    const std::vector<double> bursts = {0.5, 1.2};
    const auto samples = pellix::media::testing::ToneBursts(rate, 2.0, bursts);
    UseDevices({Device("Built-in Audio", [samples](uint64_t frame, unsigned) {
        return frame < samples.size() ? samples[frame] : int16_t{0};
    })});
    OnsetWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    const std::string target = (m_dir / "take.wav").string();
    {
        CAbstractAudioinClass2 audio(1);
        ASSERT_EQ(audio.SetUsedCodec("<Keine Komprimierung>", ""), 1);
        audio.DestroyCaptureStream();
        ASSERT_GE(audio.GetInterfaces(), 0);
        ASSERT_GE(audio.InitInputDevice(), 0);
        audio.m_pNotifyWnd = &wnd;
        ASSERT_GE(audio.BuildGraph(1, 2, target.c_str(), CString()), 0) << audio.m_strLastError;
        double a = 0.6, b = 0.5, c = 0.2, d = 0.0001, f = 0.8;
        int e = 180;
        EXPECT_EQ(audio.SetODS(&a, &b, &c, &d, &e, &f), 1);
        EXPECT_EQ(audio.SetGain(nullptr), 1);
        DWORD sampleRate = 0;
        ASSERT_EQ(audio.GetSampleRate(sampleRate), 1);
        EXPECT_GT(sampleRate, 0u);
        ASSERT_EQ(audio.StartRecording(CString()), 1);
        // SetStartZeit stores a positive start mark, against which the onset times are compared
        // below.
        ASSERT_EQ(audio.SetEventHandler(&wnd), 1);
        EXPECT_EQ(audio.SetStartZeit(), 1);
        const __int64 startMark = audio.m_nStartZeit;
        EXPECT_GT(startMark, 0);
        // Up to 60 s each for both onsets and for 1.5 s of recorded duration, so a slow machine
        // still passes.
        ASSERT_TRUE(pellix::WaitUntil([&] { return wnd.onsets.size() >= 2; }, 60000));
        // Stop once the graph has taken the whole take in, however slowly this process runs.
        ASSERT_TRUE(pellix::WaitUntil([&] { return audio.GetDuration() >= 1500; }, 60000))
            << "the recording never reached 1.5 s";
        EXPECT_EQ(audio.StopRecording(), 1);
        EXPECT_GE(audio.GetDuration(), 1500);

        ASSERT_EQ(wnd.onsets.size(), 2u);
        // Only the spacing is checked: 1.2 - 0.5 = 0.7 s, so 700 ms within 10.
        const double spacing = static_cast<double>(wnd.onsets[1].onsetMs - wnd.onsets[0].onsetMs);
        EXPECT_NEAR(spacing, (bursts[1] - bursts[0]) * 1000.0, 10.0);
        // The reading window's delay: the onset minus the start mark.
        audio.m_nStopZeit = wnd.onsets[0].onsetMs;
        audio.m_nStartZeit = wnd.onsets[0].startMarkMs;
        double delay = 0;
        ASSERT_EQ(audio.GetDelay(delay), 1);
        EXPECT_NEAR(delay, (wnd.onsets[0].onsetMs - startMark) / 1000.0, 0.005);

        double gain = 0;
        EXPECT_EQ(audio.GetNormalizeGainFactor(&gain), 1);
        EXPECT_NEAR(gain, 2.0, 0.1) << "half of full scale";
        CWave2 wave;
        ASSERT_EQ(audio.GetRecorderData(wave, 0), 1);
        // GetRecorderData returns the whole written file. It must exceed the 44-byte header plus
        // one second of 16-bit mono, 44 + 22050 × 2 = 44144 bytes.
        EXPECT_EQ(wave.GetAudioDataLength(), std::filesystem::file_size(target));
        EXPECT_GT(wave.GetAudioDataLength(), 44u + rate * 2);
        audio.ReleaseCapture();
    }
    EXPECT_TRUE(std::filesystem::exists(target)) << "the destructor deletes only a temporary file";
}

TEST_F(Audioin, StopMovesTheTemporaryFileUnlessTheTargetExists)
{
    UseDevices({Device("Built-in Audio")});
    // The target's name is the program's text; on disk it is UTF-8.
    const std::string target = (m_dir / "B\xC3\xA4r.wav").string();
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "target exists" : "free target");
        std::filesystem::remove(target);
        if (targetExists)
            std::ofstream(target) << "older";
        CString temp;
        {
            CAbstractAudioinClass2 audio(0);
            ASSERT_GE(audio.GetInterfaces(), 0);
            ASSERT_GE(audio.InitInputDevice(), 0);
            ASSERT_GE(audio.BuildGraph(1, 2, CString(), CString()), 0) << audio.m_strLastError;
            // The build writes to a temporary file named in m_strTempFile; the real target is
            // given only at start.
            temp = audio.m_strTempFile;
            ASSERT_FALSE(temp.IsEmpty());
            ASSERT_EQ(audio.StartRecording(pellix::FromNativePath(target)), 1);
            // 300 ms of recording gives the temporary file content before the stop.
            pellix::WaitFor(300);
            // Stop moves the recording onto a free target and answers 1. When the target exists,
            // it answers 0 and leaves both files.
            EXPECT_EQ(audio.StopRecording(), targetExists ? 0 : 1);
            audio.ReleaseCapture();
        }
        if (targetExists) {
            // Both kept: the older file and the recording under its temporary name.
            std::ifstream older(target);
            std::string text;
            older >> text;
            EXPECT_EQ(text, "older");
            EXPECT_TRUE(std::filesystem::exists(std::string(temp)));
            // The kept temporary file is this test's to delete.
            std::filesystem::remove(std::string(temp));
        } else {
            EXPECT_GT(std::filesystem::file_size(target), 44u);
            EXPECT_FALSE(std::filesystem::exists(std::string(temp)));
        }
    }
}

namespace {

// The peak of a RIFF/WAVE file's 16-bit samples (the data chunk as written by the WAV destination).
int PeakOfWaveFile(const std::filesystem::path& path)
{
    // Reads the whole file and takes the first 'data' tag, skipping it and its four-byte size.
    // Returns -1 if there is none or it is cut short.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    if (data == std::string::npos || data + 8 > bytes.size())
        return -1;
    int peak = 0;
    // Samples are read in pairs of bytes to the end of the file; a trailing odd byte is left out.
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        int16_t s = 0;
        std::memcpy(&s, bytes.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

// Runs a built file graph to its end; false when it did not end within the time-out.
bool RunToEnd(CAbstractAudioinClass2& audio, uint64_t timeoutMs)
{
    // Polls every 5 ms, draining every pending graph event each time, until EC_COMPLETE or the
    // time-out. The graph is stopped either way.
    if (FAILED(audio.m_pMC->Run()))
        return false;
    bool complete = false;
    pellix::WaitUntil(
        [&] {
            long code = 0;
            // complete stays set once seen, while later events are still drained.
            while (audio.GetEvent(code, nullptr, nullptr))
                complete = complete || code == EC_COMPLETE;
            return complete;
        },
        timeoutMs, 5);
    audio.m_pMC->Stop();
    return complete;
}

} // namespace

TEST_F(Audioin, FileGraphsOfTheReviewAndTheExport)
{
    const uint32_t rate = 22050;
    const double seconds = 6.0;
    // Six seconds at 22050 Hz with bursts at 0.5, 2 and 4 s, written as a mono PCM file whose peak
    // is 16384.
    const auto bytes = pellix::media::testing::PcmWave(ToneBursts(rate, seconds, {0.5, 2.0, 4.0}), rate, 1);
    const auto source = m_dir / "reading.wav";
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    CAbstractAudioinClass2 audio(1);
    ASSERT_EQ(audio.SetUsedCodec("<Keine Komprimierung>", ""), 1);

    // The review's measurement: marks cleared, rate 10000, unpaced.
    ASSERT_GE(audio.GetInterfaces(), 0);
    ASSERT_GE(audio.BuildGraph(0, 3, CString(), source.string().c_str()), 0) << audio.m_strLastError;
    // The marks are cleared so GetDuration covers this run alone.
    audio.m_nRecordStart = audio.m_nRecordStop = 0;
    ASSERT_NE(audio.m_pMC, nullptr);
    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(audio.m_pMC->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    // Rate 10000 runs the graph unpaced: the six seconds of sound must take under 1.5 s of wall
    // time, yet report about 6000 ms, within 20.
    seeking->SetRate(10000);
    seeking->Release();
    const uint64_t before = pellix::GetClock().NowMs();
    ASSERT_TRUE(RunToEnd(audio, 5000));
    EXPECT_LT(pellix::GetClock().NowMs() - before, 1500u) << "far sooner than the " << seconds << " s of sound";
    EXPECT_NEAR(static_cast<double>(audio.GetDuration()), seconds * 1000.0, 20.0);
    audio.ReleaseCapture();

    // The export: the first pass measures the gain, the second writes with it.
    ASSERT_GE(audio.GetInterfaces(), 0);
    // The first export pass builds with mode 0 and no target, runs to the end and yields the
    // normalising gain.
    ASSERT_GE(audio.BuildGraph(0, 2, CString(), source.string().c_str()), 0) << audio.m_strLastError;
    audio.EnableGraphReferenceClock(0);
    ASSERT_TRUE(RunToEnd(audio, 10000));
    double gain = 0;
    ASSERT_EQ(audio.GetNormalizeGainFactor(&gain), 1);
    // A peak of 16384 is half of 32768, so the gain comes out near 2.
    EXPECT_NEAR(gain, 2.0, 0.05);
    audio.ReleaseCapture();

    const auto target = m_dir / "export.wav";
    ASSERT_GE(audio.GetInterfaces(), 0);
    ASSERT_GE(audio.BuildGraph(1, 2, target.string().c_str(), source.string().c_str()), 0) << audio.m_strLastError;
    // The second pass applies the measured gain while writing; the file's peak must reach about 2
    // × 16384 = 32768, within 700.
    ASSERT_EQ(audio.SetGain(&gain), 1);
    audio.EnableGraphReferenceClock(0);
    ASSERT_TRUE(RunToEnd(audio, 10000));
    audio.ReleaseCapture();
    EXPECT_NEAR(PeakOfWaveFile(target), 2 * 16384, 700) << "louder by the measured gain";
    // The source is read back too, showing the louder peak came from the gain and not the input.
    EXPECT_NEAR(PeakOfWaveFile(source), 16384, 10);
}

TEST_F(Audioin, MicrophoneAndPinLists)
{
    OnsetWnd parent;
    ASSERT_TRUE(parent.CreateHidden());
    CComboBox mics, pins;
    ASSERT_TRUE(mics.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 1));
    ASSERT_TRUE(pins.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 2));
    CAbstractAudioinClass2 audio(0);

    UseDevices({});
    // With no devices, the list holds only the placeholder and is disabled, and the call answers
    // -2.
    EXPECT_EQ(audio.FillComboBoxWithMic(mics, "anything"), -2);
    ASSERT_EQ(mics.GetCount(), 1);
    CString text;
    mics.GetLBText(0, text);
    EXPECT_EQ(pellix::ToUtf8(text), "<Kein Mikrofon verfügbar>");
    EXPECT_FALSE(mics.IsWindowEnabled());

    auto lineOnly = Device("Line Device");
    lineOnly.info.ports = {{"analog-input-line", "Line In"}};
    UseDevices({Device("Built-in Audio"), lineOnly});
    // The standard entry comes first with the first device's moniker, then the devices by name. 2
    // is the index of Line Device after the standard entry and Built-in Audio.
    ASSERT_EQ(audio.FillComboBoxWithMic(mics, "Line Device"), 2);
    mics.GetLBText(0, text);
    EXPECT_EQ(pellix::ToUtf8(text), "<Standard-Eingabegerät>");
    EXPECT_NE(mics.GetItemDataPtr(0), nullptr) << "the first device's moniker";
    EXPECT_TRUE(mics.IsWindowEnabled());

    ASSERT_GE(audio.GetInterfaces(), 0);
    struct Case {
        int mic;
        int mode;
        int result;
        std::vector<std::string> listed;
    } cases[] = {
        {0, 0, 0, {"Front Mic", "Line In"}},
        {0, 1, 0, {"Front Mic"}},
        {0, 2, 0, {"Front Mic"}},
        {2, 1, -2, {}},
        {2, 2, 0, {"Line In"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mic) + "/" + std::to_string(c.mode));
        mics.SetCurSel(c.mic);
        EXPECT_EQ(audio.FillComboBoxWithInputPins(mics, pins, "Front Mic", c.mode), c.result);
        std::vector<std::string> listed;
        for (int i = 0; i < pins.GetCount(); ++i) {
            pins.GetLBText(i, text);
            listed.push_back(std::string(text));
        }
        EXPECT_EQ(listed, c.listed);
    }
    // Clearing from index 0 leaves the list empty.
    audio.ClearFilterListWithMoniker(mics, 0);
    EXPECT_EQ(mics.GetCount(), 0);
    audio.ReleaseCapture();
}

TEST_F(Audioin, FilterListsOfDevicesCompressorsAndTheGraph)
{
    OnsetWnd parent;
    ASSERT_TRUE(parent.CreateHidden());
    CComboBox combo;
    CListBox box;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 1));
    ASSERT_TRUE(box.Create(WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 2));
    CAbstractAudioinClass2 audio(0);
    // A single format blob with 0 bits, so not PCM, offered by each scripted compressor.
    const auto mp3 = WaveFormatBytes(1, 22050, 0, 4000);

    struct Case {
        std::vector<std::string> devices;
        std::vector<std::string> compressors; // none: the platform's own
        std::vector<std::string> inputs, codecs;
    } cases[] = {
        {{}, {}, {}, {"MPEG Layer-3"}},
        {{"Built-in Audio", "USB Headset"}, {"PCM Packer", "Voice Codec"}, {"Built-in Audio", "USB Headset"},
         {"PCM Packer", "Voice Codec"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices.size());
        std::vector<ScriptedAudioBackend::Device> devices;
        for (const auto& name : c.devices)
            devices.push_back(Device(name));
        UseDevices(devices);
        std::vector<pellix::media::ScriptedCompressor> compressors;
        for (const auto& name : c.compressors)
            compressors.push_back({name, {mp3}});
        pellix::media::SetScriptedCompressors(compressors);

        for (const auto& [category, expected] : {std::pair{&CLSID_AudioInputDeviceCategory, &c.inputs},
                                                 std::pair{&CLSID_AudioCompressorCategory, &c.codecs}}) {
            // Cleared before each category so listings don't accumulate across the loop.
            audio.ClearFilterListWithMoniker(combo, 0);
            const HRESULT hr = audio.EnumFiltersWithMonikerToList(*category, combo);
            // Nothing found gives S_FALSE and a '<< No entries >>' row with null item data;
            // otherwise the call gives S_OK and a moniker per row.
            EXPECT_EQ(hr, expected->empty() ? S_FALSE : S_OK);
            std::vector<std::string> listed;
            CString text;
            for (int i = 0; i < combo.GetCount(); ++i) {
                combo.GetLBText(i, text);
                listed.push_back(std::string(text));
                EXPECT_EQ(combo.GetItemDataPtr(i) != nullptr, !expected->empty()) << "the moniker as item data";
            }
            EXPECT_EQ(listed, expected->empty() ? std::vector<std::string>{"<< No entries >>"} : *expected);

            CStringList strings;
            // The string-list form returns the same code but adds no placeholder.
            EXPECT_EQ(audio.EnumFiltersWithMonikerToStringList(*category, strings), hr);
            listed.clear();
            for (POSITION pos = strings.GetHeadPosition(); pos;)
                listed.push_back(std::string(strings.GetNext(pos)));
            EXPECT_EQ(listed, *expected) << "no placeholder in a string list";
        }

        IBaseFilter* filter = nullptr;
        ::testing::internal::CaptureStdout();
        const HRESULT hr = audio.EnumerateAudioInputFilters(&filter);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(SUCCEEDED(hr), !c.devices.empty());
        EXPECT_EQ(filter != nullptr, !c.devices.empty());
        EXPECT_EQ(printed.rfind("Selecting Audio Input Device: ", 0) == 0, !c.devices.empty()) << printed;
        if (filter)
            filter->Release();
    }
    audio.ClearFilterListWithMoniker(combo, 0);

    // The graph's filters by name; a GUID as item data, or the name in angle brackets without one.
    ASSERT_GE(audio.GetInterfaces(), 0);
    ASSERT_EQ(audio.InitInputDevice("Built-in Audio", "Front Mic"), S_OK);
    // A null graph answers E_POINTER. The graph after InitInputDevice lists its one filter, Audio
    // Capture.
    EXPECT_EQ(audio.AddGraphFiltersToList(nullptr, box), E_POINTER);
    EXPECT_EQ(audio.AddGraphFiltersToList(audio.m_pGB, box), S_OK);
    ASSERT_EQ(box.GetCount(), 1);
    CString text;
    box.GetText(0, text);
    EXPECT_EQ(std::string(text), "Audio Capture");
    box.ResetContent();
    // A given GUID is stored as item data. Without one, the name goes in angle brackets with null
    // data.
    audio.AddFilterToList("Onset Detect", &CLSID_AudioCompressorCategory, box);
    audio.AddFilterToList("Unnamed", nullptr, box);
    box.GetText(1, text);
    EXPECT_EQ(std::string(text), "<Unnamed>");
    EXPECT_EQ(box.GetItemDataPtr(1), nullptr);
    ASSERT_NE(box.GetItemDataPtr(0), nullptr);
    EXPECT_TRUE(*static_cast<const GUID*>(box.GetItemDataPtr(0)) == CLSID_AudioCompressorCategory);
    audio.ReleaseCapture();
}
