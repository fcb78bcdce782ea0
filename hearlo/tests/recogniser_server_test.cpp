// The sensitivity dialog against the test script's PulseAudio daemon: a fixture played into sink
// "in" reaches the default input "in.monitor" and moves the level bar. Skips without the daemon.
#include "hearlo/SetOnSetMicLevel.h"
#include "hearlo/tests/HearloTestSupport.h"

#include "core/tests/Screenshot.h"
#include "platform/base/Clock.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace hearlo_test;
using namespace pellix::media::testing;

namespace {

// Runs the test's callback once the dialog's own initialisation is done, so the test can act on
// the live dialog inside its modal loop.
class Hooked : public CSetOnSetMicLevel {
public:
    std::function<void(Hooked&)> onInit;
    BOOL OnInitDialog() override
    {
        CSetOnSetMicLevel::OnInitDialog();
        if (onInit)
            onInit(*this);
        // TRUE is returned whatever the base returned, so the callback runs the same way either
        // way.
        return TRUE;
    }
};

class RecogniserServerTest : public HearloFixture {
protected:
    void SetUp() override
    {
        unsetenv("PELLIX_AUDIO_INPUT");
        unsetenv("PELLIX_AUDIO_OUTPUT");
        PELLIX_REQUIRE_SOUND_SERVER();
        HearloFixture::SetUp();
    }
};

// The generated bursts are written as a mono WAV file so that the daemon's player can play them
// into sink "in".
TEST_F(RecogniserServerTest, LevelBarMovesWhileTheFixturePlays)
{
    constexpr uint32_t kRate = 22050;
    const auto bytes = PcmWave(ToneBursts(kRate, 3.0, {0.3, 0.9, 1.5, 2.1}, 0.4), kRate, 1);
    const std::string wav = (m_dir / "bursts.wav").string();
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    Hooked dlg;
    int highest = 0;
    // Everything happens inside the dialog's initialisation: the level bar is polled until the
    // player ends, keeping its highest position and taking one screenshot the first time it passes
    // 25, then EndDialog makes DoModal return IDCANCEL.
    dlg.onInit = [&](Hooked& d) {
        FilePlayer player("in", wav);
        bool shot = false;
        EXPECT_TRUE(pellix::WaitUntil(
            [&] {
                const int pos = d.m_ctrlLevel.GetPos();
                if (pos > highest)
                    highest = pos;
                if (!shot && pos > 25) {
                    SaveScreenshot(d, "sensitivity_8002_daemon");
                    shot = true;
                }
                return player.Ended();
            },
            kPatienceMs))
            << "paplay never ended";
        EXPECT_TRUE(player.Played());
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The bar must have passed 25 at least once while the file played, which shows the sound
    // reached the default input.
    EXPECT_GT(highest, 25);
}

} // namespace
