// The voice-onset detector on a scripted microphone paced by the virtual clock, its settings and
// its recorder.
#include "hearlo/OnsetDetect.h"
#include "hearlo/tests/HearloTestSupport.h"

#include "platform/media/tests/MediaTestSupport.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace hearlo_test;
using pellix::media::ScriptedAudioBackend;
using pellix::media::testing::ToneBursts;

namespace {

constexpr uint32_t kRate = 22050;

class TriggerWnd : public CWnd {
public:
    struct Code {
        WPARAM code;
        LPARAM value;
        DWORD tick;
    };
    std::vector<Code> codes;
    std::vector<COnsetDetect::Statistics> statistics;
    COnsetDetect* detector = nullptr;

    bool CreateHidden() { return CreateEx(0, nullptr, "trigger", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    int Count(WPARAM code) const
    {
        return static_cast<int>(std::count_if(codes.begin(), codes.end(), [&](const Code& c) { return c.code == code; }));
    }
    // The onsets heard, by position, for a failure to show which.
    std::string Onsets() const
    {
        std::string said;
        for (const Code& c : codes)
            if (c.code == 4)
                said += " " + std::to_string(c.value);
        return "onsets at" + said;
    }
    afx_msg LRESULT OnDetector(WPARAM code, LPARAM value)
    {
        codes.push_back({code, value, GetTickCount()});
        if (code == 6)
            statistics.push_back(*reinterpret_cast<const COnsetDetect::Statistics*>(value));
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (detector)
            detector->TimerHandler(id);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TriggerWnd, CWnd)
    ON_MESSAGE(COnsetDetect::kMessage, OnDetector)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// A wave of 16-bit mono samples.
CWave MakeWave(const std::vector<int16_t>& samples)
{
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
    CWave wave;
    wave.Initialise(format, static_cast<DWORD>(samples.size()));
    std::memcpy(wave.GetBuffer(), samples.data(), samples.size() * 2);
    return wave;
}

class OnsetDetectTest : public HearloFixture {
protected:
    void SetUp() override
    {
        HearloFixture::SetUp();
        ASSERT_TRUE(m_wnd.CreateHidden());
    }
    void UseMicrophone(std::vector<int16_t> samples)
    {
        pellix::media::InputDevice info;
        info.name = "mic";
        info.friendlyName = "Scripted microphone";
        pellix::media::SetAudioBackend(std::make_shared<ScriptedAudioBackend>(
            std::vector<ScriptedAudioBackend::Device>{{info, [s = std::move(samples)](uint64_t frame, unsigned) {
                return frame < s.size() ? s[frame] : int16_t{0};
            }}},
            std::nullopt));
    }
    // Lets ms pass in 10 ms steps; each step waits until the buffers due have been analysed and
    // delivers what was posted.
    void Run(COnsetDetect& detector, uint64_t ms)
    {
        for (uint64_t t = 0; t < ms; t += 10) {
            m_clock.Advance(10);
            m_elapsed += 10;
            // A buffer comes a little after its last frame (the source's chunking and latency).
            // Its count goes up inside the analysis; what the analysis posts after that is in,
            // and the buffer is back with the device, once the detector is no longer busy.
            const DWORD due = m_elapsed < 40 ? 0 : static_cast<DWORD>((m_elapsed - 40) / 200);
            // No bound: the condition holds once the device's thread has run. (The one condition
            // wait would move this virtual clock on by itself.)
            while (detector.m_nBufferCount.load() < due || detector.m_bBusy)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_clock.Settle();
        }
    }

    pellix::ui::VirtualClock m_clock;
    uint64_t m_elapsed = 0;
    TriggerWnd m_wnd;
};

} // namespace

TEST_F(OnsetDetectTest, ThresholdFromTheStoredSensitivity)
{
    struct Case {
        const char* what;
        std::optional<DWORD> f, gain, rate;
        int result;
        double factor, offset;
        DWORD shortWindow;
    } cases[] = {
        {"F 50", 50, 0, std::nullopt, 1, 1.505, 20.05, 220},
        {"F 0", 0, 0, std::nullopt, 1, 3.0, 40.0, 220},
        {"no gain: the first values stay", 0, std::nullopt, std::nullopt, 0, 1.505, 20.05, 220},
        {"another rate resets the windows", 50, 0, 16000, 1, 1.505, 20.05, 160},
        {"rate 0 ignored", 50, 0, 0, 1, 1.505, 20.05, 220},
        {"huge rate ignored", 50, 0, 4000000000u, 1, 1.505, 20.05, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_appKey.DeleteValue("OnsetDetectFakor");
        m_appKey.DeleteValue("OnsetDetectMicGain");
        m_appKey.DeleteValue("SamplesPerSec");
        if (c.f)
            m_appKey.SetDWORDValue("OnsetDetectFakor", *c.f);
        if (c.gain)
            m_appKey.SetDWORDValue("OnsetDetectMicGain", *c.gain);
        if (c.rate)
            m_appKey.SetDWORDValue("SamplesPerSec", *c.rate);
        COnsetDetect detector(nullptr);
        EXPECT_EQ(detector.LoadSettings(kAppKey), c.result);
        EXPECT_NEAR(detector.m_dFactor, c.factor, 1e-9);
        EXPECT_NEAR(detector.m_dOffset, c.offset, 1e-9);
        EXPECT_EQ(detector.m_nShortWindow, c.shortWindow);
    }
}

TEST_F(OnsetDetectTest, OneOnsetPerBufferAndTheEndOfSpeech)
{
    COnsetDetect detector(nullptr);
    detector.m_pTriggerWnd = &m_wnd;
    m_wnd.detector = &detector;
    // Two bursts in one 0.2 s buffer: the second onset is not counted in it.
    const auto samples = ToneBursts(kRate, 0.2, {0.02, 0.12}, 0.05);
    EXPECT_EQ(detector.DetectOnset(MakeWave(samples), static_cast<DWORD>(samples.size() * 2)), 1);
    m_clock.Settle();
    EXPECT_EQ(m_wnd.Count(4), 1);
    EXPECT_EQ(m_wnd.Count(5), 1) << "the first burst ended inside the buffer";
    // The onset lies at the burst's start (the window of magnitudes rises at once).
    EXPECT_NEAR(detector.m_nOnsetPos, 0.02 * kRate, 0.002 * kRate);
    EXPECT_NEAR(detector.m_nEndPos, 0.07 * kRate, 0.011 * kRate);
    // A new buffer finds the next onset.
    const auto next = ToneBursts(kRate, 0.2, {0.05});
    EXPECT_EQ(detector.DetectOnset(MakeWave(next), static_cast<DWORD>(next.size() * 2)), 1);
    m_clock.Settle();
    EXPECT_EQ(m_wnd.Count(4), 2);
    EXPECT_NEAR(detector.m_nOnsetPos, 0.25 * kRate, 0.002 * kRate);
}

TEST_F(OnsetDetectTest, AShortGapContinuesTheSoundAPauseEndsIt)
{
    // A burst (0.3 s from 0.1 s) over silence with a hole of zeros in it, fed in 10 ms chunks as a
    // stream delivers it. The threshold stands as a noisy room would put it, so the hole takes the
    // level well below the onset's.
    struct Case {
        double holeMs;
        int onsets;
    } cases[] = {{0, 1}, {6, 1}, {60, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holeMs);
        m_wnd.codes.clear();
        COnsetDetect detector(nullptr);
        detector.m_pTriggerWnd = &m_wnd;
        detector.m_dOffset = 2000;
        auto samples = ToneBursts(kRate, 0.6, {0.1}, 0.3);
        for (auto& s : samples)
            s = static_cast<int16_t>(s * 5000 / 16384);
        const size_t hole = static_cast<size_t>(0.2 * kRate);
        std::fill_n(samples.begin() + hole, static_cast<size_t>(c.holeMs * kRate / 1000), int16_t{0});
        int onsetsSeen = 0;
        for (size_t i = 0; i < samples.size(); i += kRate / 100) {
            const std::vector<int16_t> chunk(samples.begin() + i,
                                             samples.begin() + std::min(samples.size(), i + kRate / 100));
            const int before = detector.GetOnsetPosition();
            detector.DetectOnset(MakeWave(chunk), static_cast<DWORD>(chunk.size() * 2));
            onsetsSeen += detector.GetOnsetPosition() != before;
        }
        m_clock.Settle();
        EXPECT_EQ(m_wnd.Count(4), c.onsets);
        EXPECT_EQ(onsetsSeen, c.onsets);
        EXPECT_EQ(m_wnd.Count(5), c.onsets);
        // The end lies where the sound stopped, not where the hold ran out.
        EXPECT_NEAR(detector.m_nEndPos, 0.4 * kRate, 0.011 * kRate);
    }
}

TEST_F(OnsetDetectTest, CaptureReportsOnsetsTimerAndClose)
{
    UseMicrophone(ToneBursts(kRate, 3.0, {0.5, 0.9}));
    COnsetDetect detector(nullptr);
    detector.m_pTriggerWnd = &m_wnd;
    m_wnd.detector = &detector;
    EXPECT_EQ(detector.GetMicGain(), -1) << "no device, no mixer";
    ASSERT_EQ(detector.OpenAudioDevice(0), 1);
    // The microphone volume through the open device's mixer: the low 16 bits.
    EXPECT_EQ(detector.SetMicGain(0x12345), 1);
    EXPECT_EQ(detector.GetMicGain(), 0x2345);
    detector.SetStartIndex(1);
    Run(detector, 900);
    EXPECT_EQ(m_wnd.Count(1), 1);
    ASSERT_EQ(m_wnd.Count(4), 1) << m_wnd.Onsets();
    EXPECT_EQ(m_wnd.Count(5), 1);
    EXPECT_NEAR(detector.GetDelay(), 0.5, 0.01);
    EXPECT_NEAR(detector.m_dDelay, 0.5, 0.01);
    Run(detector, 1000);
    EXPECT_EQ(m_wnd.Count(4), 2);
    // Timer 8: nothing happened for 500 ms after the second burst's end.
    ASSERT_EQ(m_wnd.Count(8), 1);
    const auto end = std::find_if(m_wnd.codes.rbegin(), m_wnd.codes.rend(), [](auto& c) { return c.code == 5; });
    const auto timer = std::find_if(m_wnd.codes.begin(), m_wnd.codes.end(), [](auto& c) { return c.code == 8; });
    EXPECT_NEAR(static_cast<double>(timer->tick - end->tick), 500.0, 210.0);

    // Close with both buffers queued: they come back, the device closes, no callback follows.
    ASSERT_EQ(detector.Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(detector.m_hWaveIn, nullptr);
    m_clock.Settle();
    ASSERT_FALSE(m_wnd.codes.empty());
    const bool closedByClose = std::any_of(m_wnd.codes.begin(), m_wnd.codes.end(), [](auto& c) { return c.code == 3 && c.value == 1; });
    EXPECT_TRUE(closedByClose);
    const DWORD buffers = detector.m_nBufferCount.load();
    Run(detector, 400);
    EXPECT_EQ(detector.m_nBufferCount.load(), buffers);
}

TEST_F(OnsetDetectTest, SuppressionReopeningAndADestroyedWindow)
{
    UseMicrophone(ToneBursts(kRate, 10.0, {0.3, 1.3, 2.3}));
    COnsetDetect detector(nullptr);
    detector.m_pTriggerWnd = &m_wnd;
    m_wnd.detector = &detector;
    detector.SetAnalysisMode(2);
    ASSERT_EQ(detector.OpenAudioDevice(0), 1);
    Run(detector, 600);
    // Mode 2: the onset once, statistics by value after each buffer.
    EXPECT_EQ(m_wnd.Count(4), 1) << m_wnd.Onsets();
    EXPECT_EQ(m_wnd.Count(6), static_cast<int>(detector.m_nBufferCount.load()));
    EXPECT_EQ(m_wnd.Count(7), static_cast<int>(detector.m_nBufferCount.load()));
    ASSERT_FALSE(m_wnd.statistics.empty());
    EXPECT_GT(m_wnd.statistics[1].onsetLevel, 0.0);

    // Reopening an open device starts afresh: positions and delays count from the new start.
    m_wnd.codes.clear();
    ASSERT_EQ(detector.OpenAudioDevice(0), 1);
    detector.SetStartIndex(1);
    m_elapsed = 0;
    Run(detector, 600);
    EXPECT_EQ(m_wnd.Count(1), 1);
    ASSERT_EQ(m_wnd.Count(4), 1) << m_wnd.Onsets();
    EXPECT_NEAR(detector.GetDelay(), 0.3, 0.01) << "the new stream starts at the script's first frame";

    detector.SuppressEvents();
    m_wnd.codes.clear();
    Run(detector, 1200);
    for (const auto& c : m_wnd.codes)
        EXPECT_TRUE(c.code < 4 || c.code > 8) << "code " << c.code;

    // With the window gone nothing is posted and capture goes on.
    m_wnd.detector = nullptr;
    m_wnd.DestroyWindow();
    const DWORD buffers = detector.m_nBufferCount.load();
    Run(detector, 600);
    EXPECT_GT(detector.m_nBufferCount.load(), buffers);
    EXPECT_EQ(detector.Close(), MMSYSERR_NOERROR);
}

TEST_F(OnsetDetectTest, RecorderKeepsThePreRecordingAndTheFlushedBuffer)
{
    UseMicrophone(ToneBursts(kRate, 10.0, {}));
    CRecorder recorder;
    EXPECT_EQ(recorder.GetRecordingTime(), 900000u) << "no stored limit";
    COnsetDetect detector(&recorder);
    detector.m_pTriggerWnd = &m_wnd;
    ASSERT_EQ(detector.SetPreRecordingTime(2000), 1);
    detector.StartStopRecorder(-1);
    ASSERT_EQ(detector.OpenAudioDevice(0), 1);
    Run(detector, 3000);
    EXPECT_NEAR(static_cast<double>(recorder.GetDurationHeld()), 2000.0, 200.0);

    // Recording: every buffer, then one more after the stop; the copy waits for it.
    recorder.Clear();
    detector.StartStopRecorder(1);
    Run(detector, 1000);
    detector.StartStopRecorder(0);
    Run(detector, 400);
    CWave wave;
    ASSERT_EQ(detector.GetRecorderData(wave, 1), 1);
    EXPECT_NEAR(static_cast<double>(wave.GetDuration()), 1200.0, 1.0);
    EXPECT_EQ(recorder.GetCount(), 0);
    detector.Close();
}

// The copy after a stop waits for the buffer still due, and the wait runs other messages.
TEST_F(OnsetDetectTest, DetectorEndedWhileTheCopyWaitsIsNotTouched)
{
    UseMicrophone(ToneBursts(kRate, 10.0, {}));
    CRecorder recorder;
    auto* detector = new COnsetDetect(&recorder);
    detector->m_pTriggerWnd = &m_wnd;
    detector->StartStopRecorder(1);
    ASSERT_EQ(detector->OpenAudioDevice(0), 1);
    Run(*detector, 500);
    detector->StartStopRecorder(0);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [detector] { delete detector; }, Qt::QueuedConnection);
    CWave wave;
    EXPECT_EQ(detector->GetRecorderData(wave, 0), 0);
    EXPECT_EQ(wave.GetBufferSize(), 0u);
}

TEST(Recorder, CopyCountsOnlyRecordedBytes)
{
    CRecorder recorder;
    const auto a = ToneBursts(kRate, 0.2, {0.0});
    const std::vector<int16_t> part(1000, 7);
    recorder.AppendBuffer(MakeWave(a), 0);
    recorder.AppendBuffer(MakeWave(part), 0);
    CWave wave;
    ASSERT_EQ(recorder.CopyTo(wave), 1);
    ASSERT_EQ(wave.GetBufferSize(), (a.size() + part.size()) * 2);
    EXPECT_EQ(wave.GetData(static_cast<int>(a.size())), 7);
    CWaveTag tag;
    tag.m_nWord = 3;
    recorder.AddTag(tag);
    recorder.SetLastTagDelay(120);
    CWaveWithTags tagged;
    ASSERT_EQ(recorder.CopyToWithTags(tagged), 1);
    ASSERT_EQ(tagged.GetNumberOfTags(), 1);
    EXPECT_EQ(tagged.GetLastTag()->GetDelay(), 120);
}

TEST_F(OnsetDetectTest, BuffersAnalysedAgainAndReleasedOneByOne)
{
    UseMicrophone(ToneBursts(kRate, 3.0, {0.3}));
    COnsetDetect detector(nullptr);
    detector.m_pTriggerWnd = &m_wnd;
    m_wnd.detector = &detector;
    EXPECT_EQ(detector.ProcessBuffer(0), 0) << "no buffer before the device opens";
    ASSERT_EQ(detector.OpenAudioDevice(0), 1);
    Run(detector, 600);
    detector.StopCapture();
    while (m_wnd.Count(2) == 0) {
        m_clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_clock.Settle();
    }
    ASSERT_EQ(m_wnd.Count(2), 1) << "both buffers are back";

    const DWORD buffers = detector.m_nBufferCount.load();
    EXPECT_EQ(detector.ProcessBuffer(1), 1);
    EXPECT_EQ(detector.m_nBufferCount.load(), buffers + 1);
    EXPECT_EQ(detector.GetBufferIndex(nullptr), -1);
    struct Case {
        int index;
        MMRESULT release;
        int processAfter;
    } cases[] = {{-1, MMSYSERR_INVALPARAM, 0}, {2, MMSYSERR_INVALPARAM, 0}, {0, MMSYSERR_NOERROR, 0},
                 {0, MMSYSERR_NOERROR, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(detector.ReleaseBuffer(c.index), c.release);
        EXPECT_EQ(detector.ProcessBuffer(c.index), c.processAfter);
    }
    EXPECT_EQ(detector.ProcessBuffer(1), 1) << "the other buffer stays";
    EXPECT_EQ(detector.Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(detector.m_hWaveIn, nullptr);
}
