// Against the test script's sound server: tone bursts played into the sink "in" reach the
// default input "in.monitor". A burst cannot play before it was written, so its capture stamp
// must not come earlier, however late the server or this process run; and the bursts, written at
// fixed places in one sound, keep their spacing. Skips without the server.
#include "platform/base/Clock.h"
#include "platform/media/AudioInput.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

constexpr uint32_t kRate = 22050;

int64_t Now100ns()
{
    return static_cast<int64_t>(pellix::GetClock().NowMs()) * 10000;
}

// The bursts as one sound held by the server (its sample cache) and played from there into "in".
// Every burst lies at its place in that one sound, so however late this process or a player
// runs, nothing can tear a gap between them: a stream fed on the way (pacat from a pipe) runs dry
// when its feeder is not scheduled, and the server then plays silence and the rest later.
class CachedSound {
public:
    explicit CachedSound(const std::vector<int16_t>& samples)
        : m_name("pellix-bursts-" + std::to_string(getpid()))
    {
        const std::filesystem::path wav = std::filesystem::path(::testing::TempDir()) / (m_name + ".wav");
        const auto bytes = PcmWave(samples, kRate, 1);
        std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        m_loaded = Shell("pactl upload-sample '" + wav.string() + "' " + m_name + " && echo loaded") == "loaded\n";
        std::filesystem::remove(wav);
    }
    ~CachedSound() { Shell("pactl remove-sample " + m_name); }
    CachedSound(const CachedSound&) = delete;
    CachedSound& operator=(const CachedSound&) = delete;

    bool Loaded() const { return m_loaded; }
    // Plays it into "in"; gives the clock's time just before (100 ns).
    int64_t Play()
    {
        const int64_t now = Now100ns();
        Shell("pactl play-sample " + m_name + " in");
        return now;
    }

private:
    std::string m_name;
    bool m_loaded = false;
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
    CachedSound sound(fixture);
    ASSERT_TRUE(sound.Loaded());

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
        const int64_t written = sound.Play();
        // All bursts are in once a quiet half second follows the last.
        ASSERT_TRUE(pellix::WaitUntil(
            [&] {
                const auto heard = captured.Samples();
                const auto starts = BurstStarts(heard, kRate);
                return starts.size() >= bursts.size() && heard.size() > starts.back() + kRate / 2;
            },
            pellix::kWaitForever, 20));
        capture->Stop();

        // The stamps run on with the captured frames (following the device's clock by at most
        // 0.01 %), so two bursts lie as far apart as they were written, within one frame for
        // where each crosses the threshold.
        const auto starts = BurstStarts(captured.Samples(), kRate);
        ASSERT_EQ(starts.size(), bursts.size());
        const int64_t first = captured.StampOf(starts[0]);
        for (size_t i = 0; i < starts.size(); ++i) {
            const int64_t offset = static_cast<int64_t>(offsets[i]) * 10000000 / kRate;
            const int64_t stamp = captured.StampOf(starts[i]);
            // Both sides read the clock in whole milliseconds: 2 ms of leeway.
            EXPECT_GE(stamp, written + offset - 20000) << "burst " << i << " stamped "
                                                       << (written + offset - stamp) / 1e4 << " ms early";
            const int64_t spacing = offset - static_cast<int64_t>(offsets[0]) * 10000000 / kRate;
            const int64_t frame = 10000000 / kRate + 1;
            EXPECT_LE(std::abs(stamp - first - spacing), frame + spacing / 10000)
                << "burst " << i << ": " << (stamp - first) / 1e4 << " ms after the first, written " << spacing / 1e4
                << " ms after it";
        }
    }
}
