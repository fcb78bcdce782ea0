// Against the test script's sound server: the recorded voice speaks a sentence by parts and the
// output's monitor hears the tones in play-list order; the master volume is the sink's volume.
#include "TalkoraTestSupport.h"

#include "talkora/MCIHelperDlg.h"
#include "talkora/Volume.h"
#include "platform/base/Clock.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <csignal>
#include <cstdio>
#include <map>

using namespace talkora_test;

namespace {

// The strength of one frequency in a 50 ms window (Goertzel).
double Power(const std::vector<int16_t>& samples, size_t first, double frequency)
{
    // The window is 800 samples, which is 50 ms at the 16000 Hz rate used below. A window that
    // runs past the end is cut short, so it yields less power.
    const size_t n = 800;
    // This is the Goertzel coefficient 2cos(2πf/Fs) with Fs = 16000, matching the recorder rate.
    // For example, f = 1000 gives 2cos(π/8) ≈ 1.848.
    const double k = 2 * std::cos(2 * M_PI * frequency / 16000);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < first + n && i < samples.size(); ++i) {
        const double s0 = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude at the frequency comes from the last two states, so it grows with
    // amplitude squared.
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Where each frequency is heard first (sample index), or SIZE_MAX.
size_t FirstHeard(const std::vector<int16_t>& samples, double frequency, const std::vector<double>& others)
{
    // Windows step by 400 samples (25 ms) and overlap by half, so the start of a tone is placed to
    // within 25 ms. Only full windows are tried.
    for (size_t at = 0; at + 800 <= samples.size(); at += 400) {
        const double p = Power(samples, at, frequency);
        // A window counts only if its power exceeds 1e11 and is more than four times every other
        // listed tone. The equality check skips comparing a tone with itself.
        bool strongest = p > 1e11;
        for (double other : others)
            strongest = strongest && (other == frequency || p > 4 * Power(samples, at, other));
        if (strongest)
            return at;
    }
    return SIZE_MAX;
}

// Collect appends to this global because it takes no context of its own. Nothing clears it, so the
// expected sequence assumes it starts empty.
std::vector<DWORD> g_codes;
long Collect(void*, void*, TTS_CALLBACKMSG* message, DWORD)
{
    g_codes.push_back(message->dwMsg);
    return 0;
}

TEST(SpeechServer, SentenceByPartsIsHeardInPlayListOrder)
{
    PELLIX_REQUIRE_SOUND_SERVER();
    unsetenv("PELLIX_AUDIO_OUTPUT");
    FixtureVoice voice(0.4);
    std::map<std::string, double> frequency(voice.files.begin(), voice.files.end());
    TestTTS tts;
    tts.SetVoice("Halvard");
    ASSERT_EQ(tts.LoadVoice(voice.Path()), 1);
    tts.SetReadMode(TTS_READMODE_3);
    tts.SetMessageHandler(&Collect, nullptr, 0);
    tts.SetWaveModes(1, 1);
    ASSERT_EQ(tts.SetText("ha|se~haus"), 1);

    TempDir dir;
    pellix::media::testing::MonitorRecorder recorder(dir.Path() + "/heard.raw", 16000);
    ASSERT_TRUE(recorder.Listening());
    tts.Speek();
    // The wait ends when the last collected code is 7001 or when the patience runs out.
    EXPECT_TRUE(pellix::WaitUntil([] { return !g_codes.empty() && g_codes.back() == 7001; },
                                  pellix::media::testing::kPatienceMs))
        << "the sentence never ended";
    const auto heard = recorder.Stop();
    // The whole handler sequence must match exactly and in order.
    EXPECT_EQ(g_codes, (std::vector<DWORD>{7009, 7009, 7004, 7014, 7003, 7014, 7001}));

    const std::vector<double> tones{frequency["SI12/SI1235.1"], frequency["SI12/SI1234.2"], frequency["W00/W0001"]};
    std::vector<size_t> at;
    for (double f : tones)
        at.push_back(FirstHeard(heard, f, tones));
    ASSERT_NE(at[0], SIZE_MAX) << heard.size() << " samples heard";
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
    EXPECT_NE(at[2], SIZE_MAX);
}

TEST(SpeechServer, MasterVolumeIsTheSinkVolume)
{
    PELLIX_REQUIRE_SOUND_SERVER();
    CVolume volume;
    ASSERT_EQ(volume.IsMixerAvaiable(), 1);
    EXPECT_EQ(volume.GetMinimum(), 0u);
    EXPECT_EQ(volume.GetMaximum(), 65535u);
    // 32768 of 65535 is about half, so pactl should print " 50%". Reading it back allows 400 units
    // of rounding.
    volume.Set(32768);
    EXPECT_NE(pellix::media::testing::Shell("pactl get-sink-volume out").find(" 50%"), std::string::npos);
    EXPECT_NEAR(double(volume.Get()), 32768, 400);
    TestTTS tts;
    EXPECT_EQ(tts.SetVolume(65535, 0), 1);
    EXPECT_NE(pellix::media::testing::Shell("pactl get-sink-volume out").find(" 100%"), std::string::npos);
}

} // namespace
