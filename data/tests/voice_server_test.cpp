// Against the test script's sound server: a word-list exercise of type 22 speaks a word of the
// shipped lists with the shipped voice, and the "out" sink's monitor hears the word's recording
// whole: not silent, as long as the file.
#include "VoiceTestSupport.h"

#include "outside/diagnose/Ablauf.h"
#include "outside/diagnose/TalkoraSprecher.h"
#include "talkora/MCIHelperDlg.h"
#include "platform/base/Clock.h"
#include "platform/media/AudioFile.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace voice_test;

namespace {

constexpr uint32_t kRate = 22050;
constexpr int kLoud = 600;

// How long the sound is loud, in seconds: the loud samples counted, so a gap the server leaves
// when it runs late adds nothing.
double LoudSeconds(const std::vector<int16_t>& samples, uint32_t rate)
{
    return double(std::count_if(samples.begin(), samples.end(), [](int16_t v) { return std::abs(v) >= kLoud; })) /
           rate;
}

TEST_F(VoiceTest, TypeTwentyTwoSpeaksAShippedWordOnTheSoundServer)
{
    PELLIX_REQUIRE_SOUND_SERVER();
    unsetenv("PELLIX_AUDIO_OUTPUT");
    m_key.DeleteValue("TTSWave");
    m_app.SetLanguageKontent(LANGUAGE_GERMAN);
    const std::vector<CString> words = ListWords("de_DE");
    ASSERT_NE(std::find(words.begin(), words.end(), CString("Haus")), words.end());

    CTalkoraSprecher speaker;
    SetDiagnoseSprecher(&speaker);
    CEinstellungenDialog s;
    s.m_eTestType = Test_Speak;
    s.m_nFixationTimeMs = 0;
    s.m_bySpeakDelay = 0;
    CDiagnoseAblauf run(s, {"Haus"}, CDiagnoseAblauf::Supervised, 1);

    talkora_test::TempDir dir;
    pellix::media::testing::MonitorRecorder recorder(dir.Path() + "/heard.raw", kRate);
    ASSERT_TRUE(recorder.Listening());
    run.Start();
    // The run's phases go by on the clock; the word is spoken once its phase begins.
    EXPECT_TRUE(pellix::WaitUntil(
        [&] {
            run.Update();
            return speaker.GetTTS() && speaker.GetTTS()->GetStatus() == TTS_INST_SPEAKING;
        },
        pellix::media::testing::kPatienceMs))
        << "the word was never spoken";
    ASSERT_NE(speaker.GetTTS(), nullptr);
    EXPECT_TRUE(pellix::WaitUntil([&] { return speaker.GetTTS()->GetStatus() != TTS_INST_SPEAKING; },
                                  pellix::media::testing::kPatienceMs))
        << "the word never ended";
    const std::vector<int16_t> heard = recorder.Stop();
    SetDiagnoseSprecher(nullptr);

    ASSERT_EQ(speaker.GetTTS()->m_pPlayer->Items().size(), 1u);
    CString item = speaker.GetTTS()->m_pPlayer->Items()[0];
    const CString path = item.Left(item.ReverseFind('?'));
    EXPECT_EQ(path.Find(CString(VoiceFolder("de_DE").c_str())), 0) << path.GetString();
    auto reader = pellix::media::AudioFileReader::OpenFile(pellix::ToNativePath(path));
    ASSERT_NE(reader, nullptr) << path.GetString();
    std::vector<int16_t> file;
    int16_t buffer[4096];
    while (size_t got = reader->Read(reinterpret_cast<uint8_t*>(buffer), sizeof buffer))
        file.insert(file.end(), buffer, buffer + got / 2);
    const double expected = LoudSeconds(file, reader->Format().samplesPerSec);
    ASSERT_GT(expected, 0.1);

    const double loud = LoudSeconds(heard, kRate);
    EXPECT_GT(loud, 0.0) << "the monitor heard only silence";
    EXPECT_NEAR(loud, expected, expected * 0.1) << heard.size() << " samples heard";
}

} // namespace
