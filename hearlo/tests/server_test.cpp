// Against the test script's PulseAudio daemon: a generated WAV with tone bursts played into sink
// "in" reaches the default input "in.monitor". Each test skips without the daemon.
#include "hearlo/AbstractAudioinClass2.h"
#include "hearlo/OnsetDetect.h"
#include "hearlo/tests/HearloTestSupport.h"

#include "core/classes/recording/Wave2.h"
#include "platform/base/Clock.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/media/tests/ServerPlayer.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace hearlo_test;
using namespace pellix::media::testing;

namespace {

constexpr uint32_t kRate = 22050;
const std::vector<double> kBursts = {0.5, 1.3, 2.2};

class ServerWnd : public CWnd {
public:
    std::vector<pellix::onsetfilter::OnsetRecord> onsets;
    struct Code {
        WPARAM code;
        LPARAM value; // at code 4 the onset's position (samples)
    };
    std::vector<Code> detector;
    COnsetDetect* owner = nullptr;
    bool CreateHidden() { return CreateEx(0, nullptr, "server", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    afx_msg LRESULT OnOnset(WPARAM w, LPARAM l)
    {
        if (w == 4 && l)
            onsets.push_back(*reinterpret_cast<const pellix::onsetfilter::OnsetRecord*>(l));
        return 0;
    }
    afx_msg LRESULT OnDetector(WPARAM w, LPARAM l)
    {
        detector.push_back({w, l});
        return 0;
    }
    afx_msg LRESULT OnGraph(WPARAM, LPARAM) { return 0; }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (owner)
            owner->TimerHandler(id);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ServerWnd, CWnd)
    ON_MESSAGE(WM_USER + 22, OnOnset)
    ON_MESSAGE(COnsetDetect::kMessage, OnDetector)
    ON_MESSAGE(WM_USER + 101, OnGraph)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class ServerTest : public HearloFixture {
protected:
    void SetUp() override
    {
        unsetenv("PELLIX_AUDIO_INPUT");
        unsetenv("PELLIX_AUDIO_OUTPUT");
        PELLIX_REQUIRE_SOUND_SERVER();
        HearloFixture::SetUp();
        ASSERT_TRUE(m_wnd.CreateHidden());
    }
    // Plays the bursts into "in" while this thread keeps delivering messages, until the server
    // says all of them played; the player stays for judging what was heard against its account.
    void PlayIntoInput()
    {
        m_player = std::make_unique<ServerPlayer>("in", kRate);
        ASSERT_TRUE(PlaysThrough(*m_player, m_sound));
    }
    // Where the bursts lie in the sound played.
    std::vector<size_t> Played() const { return BurstStarts(m_sound, kRate); }

    const std::vector<int16_t> m_sound = ToneBursts(kRate, 2.6, kBursts);
    std::unique_ptr<ServerPlayer> m_player;
    ServerWnd m_wnd;
};

} // namespace

TEST_F(ServerTest, ReadingWindowSequenceRecordsTheBurstsWithTheirOnsets)
{
    struct Case {
        const char* codec;
        const char* format; // null: the automatic choice
    } cases[] = {{"<Keine Komprimierung>", ""}, {"MPEG Layer-3", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        m_wnd.onsets.clear();
        const std::string target = (m_dir / "take.mpg").string();
        std::filesystem::remove(target);
        CAbstractAudioinClass2 audio(1);
        if (c.format) {
            ASSERT_EQ(audio.SetUsedCodec(c.codec, c.format), 1);
        } else {
            m_appKey.DeleteValue("Codec");
            m_appKey.DeleteValue("CodecFormatName");
        }
        audio.DestroyCaptureStream();
        ASSERT_GE(audio.GetInterfaces(), 0);
        ASSERT_GE(audio.InitInputDevice(), 0);
        audio.m_pNotifyWnd = &m_wnd;
        ASSERT_GE(audio.BuildGraph(1, 2, target.c_str(), CString()), 0) << pellix::ToUtf8(audio.m_strLastError);
        if (!c.format) {
            IBaseFilter* codec = nullptr;
            ASSERT_EQ(audio.m_pGB->FindFilterByName(u"ACM Codec", &codec), S_OK);
            codec->Release();
        }
        double a = 0.6, b = 0.5, cc = 0.2, d = 0.0001, f = 0.8;
        int e = 180;
        audio.SetODS(&a, &b, &cc, &d, &e, &f);
        audio.SetGain(nullptr);
        ASSERT_EQ(audio.StartRecording(CString()), 1);
        audio.SetEventHandler(&m_wnd);
        audio.SetStartZeit();
        const __int64 startMark = audio.m_nStartZeit;
        PlayIntoInput();
        EXPECT_TRUE(pellix::WaitUntil([&] { return m_wnd.onsets.size() >= kBursts.size(); }, kPatienceMs))
            << m_wnd.onsets.size() << " onsets came";
        EXPECT_EQ(audio.StopRecording(), 1);
        ASSERT_EQ(m_wnd.onsets.size(), kBursts.size());
        // The onsets lie as far apart as the bursts played, as the server tells it (PipeWire's
        // graph stalls now and then on a busy machine and plays the rest that much later).
        const auto played = Played();
        for (size_t i = 1; i < kBursts.size(); ++i) {
            const PlayedApart apart = ApartAsPlayed(*m_player, kRate, static_cast<int64_t>(played[0]),
                                                    static_cast<int64_t>(played[i]), kRate / 100);
            ASSERT_TRUE(apart.known) << i;
            const int64_t spacing = (m_wnd.onsets[i].onsetMs - m_wnd.onsets[0].onsetMs) * 10000;
            EXPECT_GE(spacing, apart.leastTime) << i << ": " << spacing / 1e4 << " ms";
            EXPECT_LE(spacing, apart.mostTime) << i << ": " << spacing / 1e4 << " ms";
        }
        // The filter reads the clock for its start mark a moment after the recorder did.
        EXPECT_NEAR(double(m_wnd.onsets[0].startMarkMs), double(startMark), 2);
        audio.m_nStopZeit = m_wnd.onsets[0].onsetMs;
        audio.m_nStartZeit = m_wnd.onsets[0].startMarkMs;
        __int64 delay = 0;
        ASSERT_EQ(audio.GetDelay(delay), 1);
        EXPECT_EQ(delay, m_wnd.onsets[0].onsetMs - m_wnd.onsets[0].startMarkMs);
        CWave2 wave;
        ASSERT_EQ(audio.GetRecorderData(wave, 0), 1);
        EXPECT_EQ(wave.GetAudioDataLength(), std::filesystem::file_size(target));
        // The take began before the sound and ended after the server said all but its last 10 ms
        // had played; the capture hands over what played a read (10 ms) or a step of the server
        // later. So it holds at least the sound less those two.
        const DWORD step = static_cast<DWORD>(std::max<int64_t>(m_player->Step() * 1000 / kRate, 10));
        EXPECT_GE(wave.GetDuration(), 2600u - 10u - step) << "a step of " << step << " ms";
        audio.ReleaseCapture();
    }
}

TEST_F(ServerTest, OnsetDetectorFindsEachBurstOnce)
{
    CRecorder recorder;
    COnsetDetect detector(&recorder);
    detector.m_pTriggerWnd = &m_wnd;
    m_wnd.owner = &detector;
    ASSERT_EQ(detector.SetPreRecordingTime(2000), 1);
    detector.StartStopRecorder(-1);
    ASSERT_EQ(detector.OpenAudioDevice(WAVE_MAPPER), 1);
    PlayIntoInput();
    // However late the server hands the capture over: every burst begun and ended.
    auto codes = [&](WPARAM code) {
        return static_cast<size_t>(std::count_if(m_wnd.detector.begin(), m_wnd.detector.end(),
                                                 [&](const auto& c) { return c.code == code; }));
    };
    EXPECT_TRUE(pellix::WaitUntil([&] { return codes(4) >= kBursts.size() && codes(5) >= kBursts.size(); },
                                  kPatienceMs))
        << codes(4) << " onsets and " << codes(5) << " ends came";
    detector.StopCapture();
    ASSERT_EQ(detector.Close(), MMSYSERR_NOERROR);
    // Close's own notice comes after everything the capture posted before it.
    ASSERT_TRUE(pellix::WaitUntil(
        [&] { return std::any_of(m_wnd.detector.begin(), m_wnd.detector.end(), [](const auto& c) { return c.code == 3 && c.value == 1; }); },
        kPatienceMs));
    std::vector<uint64_t> onsets;
    int fives = 0;
    for (const auto& c : m_wnd.detector) {
        if (c.code == 4)
            onsets.push_back(static_cast<uint64_t>(c.value));
        fives += c.code == 5;
    }
    ASSERT_EQ(onsets.size(), kBursts.size());
    EXPECT_EQ(fives, static_cast<int>(kBursts.size()));
    ExpectHeardAsPlayed(*m_player, Played(), std::vector<size_t>(onsets.begin(), onsets.end()), kRate);
    detector.StartStopRecorder(0);
    // About 2 s of the most recent sound is kept.
    EXPECT_NEAR(static_cast<double>(recorder.GetDurationHeld()), 2000.0, 200.0);
    CWave wave;
    ASSERT_EQ(detector.GetRecorderData(wave, 0), 1);
    const std::vector<int16_t> samples(reinterpret_cast<const int16_t*>(wave.GetBuffer()),
                                       reinterpret_cast<const int16_t*>(wave.GetBuffer()) + wave.GetBufferSize() / 2);
    const auto starts = BurstStarts(samples, kRate);
    ASSERT_GE(starts.size(), 1u) << "the last burst is in the kept sound";
}
