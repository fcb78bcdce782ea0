// Type 22's default speaker on talkora's recorded voice, on the null output and the virtual
// clock: silent without a voice or a recording, and the word asked for after its delay.
#include "outside/diagnose/Ablauf.h"
#include "outside/diagnose/TalkoraSprecher.h"
#include "talkora/MCIHelperDlg.h"
#include "talkora/tests/TalkoraTestSupport.h"
#include "platform/base/Registry.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

// A registry of its own, so the voice folder written here reaches no other test program.
class TalkoraSpeech : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
        const char* shared = std::getenv("PELLIX_REGISTRY_DIR");
        m_hadShared = shared != nullptr;
        m_shared = shared ? shared : "";
        setenv("PELLIX_REGISTRY_DIR", m_registry.Path().c_str(), 1);
        pellix::registry::SetDefaultStore(nullptr);
        ASSERT_EQ(m_key.Create(HKEY_LOCAL_MACHINE, AppKey()), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        m_key.Close();
        if (m_hadShared)
            setenv("PELLIX_REGISTRY_DIR", m_shared.c_str(), 1);
        else
            unsetenv("PELLIX_REGISTRY_DIR");
        pellix::registry::SetDefaultStore(nullptr);
    }
    static CString AppKey() { return CTTS::GetKeyName().Left(CTTS::GetKeyName().GetLength() - 4); }
    void InstallVoice() { m_key.SetStringValue("TTSWave", (m_voice.Path() + "/").c_str()); }

    pellix::ui::VirtualClock clock;
    CRegKey m_key;

private:
    talkora_test::TempDir m_registry;
    talkora_test::FixtureVoice m_voice{0.05};
    bool m_hadShared = false;
    std::string m_shared;
};

TEST_F(TalkoraSpeech, WithoutAVoiceOrARecordingNothingIsSpoken)
{
    {
        CTalkoraSprecher speaker;
        speaker.Sprich("haus");
        speaker.Sprich("haus");
        EXPECT_EQ(speaker.GetTTS(), nullptr);
    }
    // A whole type-22 run with nothing bound goes through the default speaker quietly.
    CEinstellungenDialog s;
    s.m_eTestType = Test_Speak;
    s.m_bySpeakDelay = 1;
    CDiagnoseAblauf run(s, {"haus", "weg"}, CDiagnoseAblauf::Supervised, 1);
    run.Start();
    for (int guard = 0; guard < 200 && !run.IsFinished(); ++guard) {
        run.Update();
        if (run.GetPhase() == CDiagnoseAblauf::Answer && clock.NowMs() >= 5000)
            run.AnswerKey(true);
        clock.Advance(50);
    }
    EXPECT_TRUE(run.IsFinished());

    // With the voice, a word it has no recording of is passed over.
    InstallVoice();
    CTalkoraSprecher speaker;
    speaker.Sprich("Zebra");
    clock.Settle();
    ASSERT_NE(speaker.GetTTS(), nullptr);
    EXPECT_EQ(speaker.GetTTS()->m_pPlayer->GetNItems(), 0);
    EXPECT_EQ(speaker.GetTTS()->GetStatus(), TTS_INST_IDLE);
}

TEST_F(TalkoraSpeech, TypeTwentyTwoSpeaksTheRecordedWordAfterItsDelay)
{
    InstallVoice();
    CTalkoraSprecher speaker;
    SetDiagnoseSprecher(&speaker);
    CEinstellungenDialog s;
    s.m_eTestType = Test_Speak;
    s.m_nFixationTimeMs = 500;
    s.m_bySpeakDelay = 15;
    CDiagnoseAblauf run(s, {"haus"}, CDiagnoseAblauf::Supervised, 1);
    run.Start();
    clock.Advance(500);
    run.Update();
    clock.Advance(1499);
    run.Update();
    EXPECT_EQ(speaker.GetTTS(), nullptr);
    clock.Advance(1);
    run.Update();
    clock.Settle();
    SetDiagnoseSprecher(nullptr);
    CTTS* tts = speaker.GetTTS();
    ASSERT_NE(tts, nullptr);
    ASSERT_EQ(tts->m_pPlayer->Items().size(), 1u);
    EXPECT_NE(tts->m_pPlayer->Items()[0].Find("/W00/W0001.mp3"), -1) << tts->m_pPlayer->Items()[0].GetString();
    EXPECT_EQ(tts->GetStatus(), TTS_INST_SPEAKING);
}

} // namespace
