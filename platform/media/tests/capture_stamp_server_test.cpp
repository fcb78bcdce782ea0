// Against the test script's sound server: tone bursts played into the sink "in" reach the
// default input "in.monitor". A burst cannot play before it was written, nor before the server
// says it played, so its capture stamp must not come earlier, however late the server or this
// process run; and the bursts keep the spacing they played with (PipeWire's graph, when it is
// not scheduled in time, stalls and plays the rest later). Skips without the server.
#include "platform/base/Clock.h"
#include "platform/media/AudioInput.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/media/tests/ServerPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

constexpr uint32_t kRate = 22050;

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

TEST(CaptureStampServerTest, BurstsAreNeverStampedBeforeTheyPlayedAndKeepTheirSpacing)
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
        // A capture the server ends says so instead of leaving the waits below hanging.
        std::atomic<bool> lost{false};
        ASSERT_TRUE(capture->Start(captured.Keep(), [&] { lost = true; }));
        ASSERT_TRUE(
            pellix::WaitUntil([&] { return lost || captured.Samples().size() >= c.framesBefore; }, kPatienceMs))
            << "the capture delivered " << captured.Samples().size() << " of " << c.framesBefore << " frames";
        ServerPlayer player("in", kRate);
        ASSERT_TRUE(player.Ready());
        const int64_t written = player.Write(fixture);
        // The server's account of the playback every 5 ms until the last burst has played, and
        // all bursts are in once a quiet half second follows the last.
        const auto playedLast = static_cast<int64_t>(offsets.back() + kRate / 5);
        ASSERT_TRUE(pellix::WaitUntil([&] { return player.Played() >= playedLast || player.Gone(); }, kPatienceMs, 5))
            << "the server says it played " << player.Played() << " of " << playedLast << " frames";
        ASSERT_FALSE(player.Gone()) << "the server ended the playback";
        ASSERT_TRUE(pellix::WaitUntil(
            [&] {
                const auto heard = captured.Samples();
                const auto starts = BurstStarts(heard, kRate);
                return lost || (starts.size() >= bursts.size() && heard.size() > starts.back() + kRate / 2);
            },
            kPatienceMs, 20))
            << "captured " << BurstStarts(captured.Samples(), kRate).size() << " bursts in "
            << captured.Samples().size() << " frames";
        capture->Stop();
        ASSERT_FALSE(lost) << "the server ended the capture";

        const auto starts = BurstStarts(captured.Samples(), kRate);
        ASSERT_EQ(starts.size(), bursts.size());
        // When each burst played, as far as the server's account of the playback wandered from
        // 0.1 s before it to 0.1 s after (a stall of PipeWire's graph, a cycle it missed, a late
        // report: under load a few ms to 0.1 s; PulseAudio's stays within a millisecond). Its
        // reports move in steps (PipeWire: a graph cycle) and both clocks are read in whole
        // milliseconds: a step and 2 ms more is what a comparison cannot resolve.
        const int64_t leeway = player.Step() * 10000000 / kRate + 20000;
        std::vector<ServerPlayer::Moment> played;
        for (size_t offset : offsets) {
            played.push_back(player.Around(static_cast<int64_t>(offset), kRate / 10));
            ASSERT_TRUE(played.back().known);
        }
        const int64_t first = captured.StampOf(starts[0]);
        const int64_t firstOffset = static_cast<int64_t>(offsets[0]) * 10000000 / kRate;
        for (size_t i = 0; i < starts.size(); ++i) {
            SCOPED_TRACE("burst " + std::to_string(i));
            const int64_t offset = static_cast<int64_t>(offsets[i]) * 10000000 / kRate;
            const int64_t stamp = captured.StampOf(starts[i]);
            EXPECT_GE(stamp, written + offset - 20000)
                << (written + offset - stamp) / 1e4 << " ms before it was written";
            EXPECT_GE(stamp, played[i].after - leeway) << (played[i].after - stamp) / 1e4 << " ms before it played";
            // Nothing was lost on the way to the capture: the bursts lie at least as many frames
            // apart as in the sound (within one frame for where each crosses the threshold). A
            // server that misses a cycle of the playback plays a cycle of silence in between. Only
            // where its account shows it fell behind between the two (PipeWire's graph stalled,
            // then caught up) may its monitor have missed one cycle of what it played.
            const auto apart = static_cast<int64_t>(starts[i] - starts[0]);
            const auto soundApart = static_cast<int64_t>(offsets[i] - offsets[0]);
            const bool fellBehind = played[i].before - played[0].after - (offset - firstOffset) > leeway;
            EXPECT_GE(apart, soundApart - 1 - (fellBehind ? player.Step() + 1 : 0))
                << "captured " << apart << " frames apart, " << soundApart << " in the sound";
            // The stamps keep the spacing the bursts played with, as far as the server knows it.
            // (A stall shortly after a burst can reach its stamp before the server's timing shows
            // it, and the stamp comes late: the account around the burst shows that stall too.)
            const int64_t spacing = stamp - first;
            EXPECT_GE(spacing, played[i].after - played[0].before - leeway)
                << spacing / 1e4 << " ms after the first, played " << (played[i].after - played[0].before) / 1e4
                << " to " << (played[i].before - played[0].after) / 1e4 << " ms after it";
            EXPECT_LE(spacing, played[i].before - played[0].after + leeway)
                << spacing / 1e4 << " ms after the first, played " << (played[i].after - played[0].before) / 1e4
                << " to " << (played[i].before - played[0].after) / 1e4 << " ms after it";
        }
    }
}
