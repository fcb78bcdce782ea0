// Against the test script's sound server: tone bursts written into the sink "in" reach the
// default input "in.monitor". A burst cannot play before it was written, so its capture stamp
// must not come earlier, however late the server or this process run; and the bursts keep their
// spacing. Skips without the server.
#include "platform/base/Clock.h"
#include "platform/media/AudioInput.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

constexpr uint32_t kRate = 22050;

int64_t Now100ns()
{
    return static_cast<int64_t>(pellix::GetClock().NowMs()) * 10000;
}

// pacat playing into "in" what is written into its pipe; its generous buffer keeps a busy
// machine from tearing gaps into the bursts' spacing.
class InputPlayer {
public:
    InputPlayer()
        : m_pipe(popen(("exec pacat --device=in --latency-msec=300 --raw --format=s16le --channels=1 --rate=" +
                        std::to_string(kRate))
                           .c_str(),
                       "w"))
    {
    }
    ~InputPlayer()
    {
        if (m_pipe)
            pclose(m_pipe); // pacat plays what it has and ends
    }
    InputPlayer(const InputPlayer&) = delete;
    InputPlayer& operator=(const InputPlayer&) = delete;

    // Writes the samples; gives the clock's time just before (100 ns).
    int64_t Write(const std::vector<int16_t>& samples)
    {
        const int64_t now = Now100ns();
        if (m_pipe) {
            fwrite(samples.data(), 2, samples.size(), m_pipe);
            fflush(m_pipe);
        }
        return now;
    }

private:
    FILE* m_pipe;
};

// What a capture delivered, with each chunk's stamp.
struct Captured {
    std::mutex mutex;
    std::vector<int16_t> samples;
    std::vector<std::pair<size_t, int64_t>> chunks; // first sample, stamp

    AudioSource::DataCallback Keep()
    {
        return [this](const uint8_t* data, size_t size, int64_t time) {
            std::lock_guard lock(mutex);
            chunks.push_back({samples.size(), time});
            const auto* s = reinterpret_cast<const int16_t*>(data);
            samples.insert(samples.end(), s, s + size / 2);
        };
    }
    std::vector<int16_t> Samples()
    {
        std::lock_guard lock(mutex);
        return samples;
    }
    int64_t StampOf(size_t sample)
    {
        std::lock_guard lock(mutex);
        auto it = std::upper_bound(chunks.begin(), chunks.end(), sample,
                                   [](size_t s, const auto& c) { return s < c.first; });
        --it;
        return it->second + static_cast<int64_t>((sample - it->first) * 10000000 / kRate);
    }
};

} // namespace

TEST(CaptureStampServerTest, BurstsAreNeverStampedBeforeTheyWereWrittenAndKeepTheirSpacing)
{
    unsetenv("PELLIX_AUDIO_INPUT");
    PELLIX_REQUIRE_SOUND_SERVER();
    const std::vector<double> bursts{0.3, 0.8, 1.3};
    const auto fixture = ToneBursts(kRate, 1.6, bursts);
    const auto offsets = BurstStarts(fixture, kRate);
    ASSERT_EQ(offsets.size(), bursts.size());

    struct Case {
        const char* name;
        size_t framesBefore; // captured before the bursts are written
    } cases[] = {
        // The sink was idle: its monitor wakes with its rendered-ahead sound, first data comes
        // seconds late and the server's latency figures are wrong at first.
        {"idle source", 1},
        {"running source", kRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Captured captured;
        auto capture = OpenCapture("", PcmFormat{1, kRate, 16});
        ASSERT_TRUE(capture);
        ASSERT_TRUE(capture->Start(captured.Keep(), [] {}));
        ASSERT_TRUE(
            pellix::WaitUntil([&] { return captured.Samples().size() >= c.framesBefore; }, pellix::kWaitForever));
        int64_t written = 0;
        {
            InputPlayer player;
            written = player.Write(fixture);
            // All bursts are in once a quiet half second follows the last.
            ASSERT_TRUE(pellix::WaitUntil(
                [&] {
                    const auto heard = captured.Samples();
                    const auto starts = BurstStarts(heard, kRate);
                    return starts.size() >= bursts.size() && heard.size() > starts.back() + kRate / 2;
                },
                pellix::kWaitForever, 20));
        }
        capture->Stop();

        const auto starts = BurstStarts(captured.Samples(), kRate);
        ASSERT_EQ(starts.size(), bursts.size());
        const int64_t first = captured.StampOf(starts[0]);
        for (size_t i = 0; i < starts.size(); ++i) {
            const int64_t offset = static_cast<int64_t>(offsets[i]) * 10000000 / kRate;
            const int64_t stamp = captured.StampOf(starts[i]);
            // Both sides read the clock in whole milliseconds: 2 ms of leeway.
            EXPECT_GE(stamp, written + offset - 20000) << "burst " << i << " stamped "
                                                       << (written + offset - stamp) / 1e4 << " ms early";
            EXPECT_NEAR((stamp - first) / 1e4, (offset - static_cast<int64_t>(offsets[0]) * 10000000 / kRate) / 1e4,
                        10.0)
                << "burst " << i;
        }
    }
}
