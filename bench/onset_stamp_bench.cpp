// How true the capture's time stamps are, as a reading's reaction times depend on them.
//   BM_OnsetStamp/idle: the capture of "in.monitor" starts on an idle sink "in"; right away a
//     playback stream of our own writes three tone bursts into "in". A burst's true time is
//     when "in" plays it, on the same platform clock, from the playback stream's own timing
//     (what the sink had read of it and still held when the server said so, asked every 5 ms):
//     the middle between the reports just before and just after it played, so a server that
//     loses time on the way (PipeWire's stalled graph) moves the true times with it. Its stamp
//     is the capture chunk's stamp plus the burst's offset in the chunk. 20 starts.
//   BM_OnsetStamp/running: the same while another capture keeps the source running.
//   Counters: p50_ms (signed: stamp minus true time), p99_ms and max_ms (of the size of the
//   error), early_ms (the most a stamp came before its burst was even written, 0 if never),
//   bracket_ms (the widest gap between the reports around a burst: how well the true time is
//   known); aim p99 <= 20 ms. Skipped without the test sound server.
#include "platform/base/Clock.h"
#include "platform/media/AudioInput.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/media/tests/ServerPlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

constexpr uint32_t kRate = 22050;
constexpr int kStarts = 20;
const std::vector<double> kBursts{0.3, 0.8, 1.3};

// Stamps of the samples the capture delivers.
struct Capture {
    std::mutex mutex;
    std::vector<int16_t> samples;
    std::vector<std::pair<size_t, int64_t>> chunks; // first sample, stamp

    std::unique_ptr<AudioSource> Start()
    {
        auto source = OpenCapture("in.monitor", PcmFormat{1, kRate, 16});
        if (source && !source->Start(
                          [this](const uint8_t* data, size_t size, int64_t time) {
                              std::lock_guard lock(mutex);
                              chunks.push_back({samples.size(), time});
                              const auto* s = reinterpret_cast<const int16_t*>(data);
                              samples.insert(samples.end(), s, s + size / 2);
                          },
                          [] {}))
            return nullptr;
        return source;
    }
    size_t Size()
    {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    int64_t StampOf(size_t sample)
    {
        auto it = std::upper_bound(chunks.begin(), chunks.end(), sample,
                                   [](size_t s, const auto& c) { return s < c.first; });
        --it;
        return it->second + static_cast<int64_t>((sample - it->first) * 10000000 / kRate);
    }
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5))];
}

void BM_OnsetStamp(benchmark::State& state)
{
    if (!ServerAnswers()) {
        state.SkipWithError("no sound server (PULSE_SERVER): scripts/test.sh starts one");
        return;
    }
    const bool running = state.range(0) != 0;
    const auto bursts = ToneBursts(kRate, 1.6, kBursts);
    const auto writtenStarts = BurstStarts(bursts, kRate);
    std::vector<double> errors, sizes;
    double early = 0, bracket = 0;
    int missed = 0;
    // A running source: another capture keeps it going the whole time.
    Capture keeper;
    std::unique_ptr<AudioSource> keeping;
    if (running) {
        keeping = keeper.Start();
        for (int i = 0; i < 2000 && keeper.Size() < kRate; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto _ : state) {
        for (int start = 0; start < kStarts; ++start) {
            Capture capture;
            auto source = capture.Start();
            if (!source) {
                state.SkipWithError("capture did not open");
                return;
            }
            int64_t written = 0;
            std::vector<ServerPlayer::Moment> played;
            {
                ServerPlayer player("in", kRate);
                written = player.Write(bursts);
                // Reports every 5 ms until the last burst has played, 10 s at most.
                const auto playedLast = static_cast<int64_t>(writtenStarts.back() + kRate / 5);
                for (int i = 0; i < 2000 && player.Played() < playedLast; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                for (size_t start : writtenStarts)
                    played.push_back(player.WhenPlayed(static_cast<int64_t>(start)));
                // The last burst is in once the capture has a quiet stretch after it.
                for (int i = 0; i < 1000; ++i) {
                    std::vector<int16_t> copy;
                    {
                        std::lock_guard lock(capture.mutex);
                        copy = capture.samples;
                    }
                    const auto found = BurstStarts(copy, kRate);
                    if (found.size() >= kBursts.size() && copy.size() > found.back() + kRate / 2)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            source->Stop();
            std::lock_guard lock(capture.mutex);
            const auto found = BurstStarts(capture.samples, kRate);
            if (found.size() != kBursts.size() || writtenStarts.size() != kBursts.size()) {
                ++missed;
                continue;
            }
            for (size_t i = 0; i < found.size(); ++i) {
                if (!played[i].known) {
                    ++missed;
                    continue;
                }
                const int64_t stamp = capture.StampOf(found[i]);
                const int64_t truth = (played[i].after + played[i].before) / 2;
                const int64_t offset = static_cast<int64_t>(writtenStarts[i] * 10000000 / kRate);
                errors.push_back((stamp - truth) / 1e4);
                sizes.push_back(std::abs(errors.back()));
                early = std::max(early, (written + offset - stamp) / 1e4);
                bracket = std::max(bracket, (played[i].before - played[i].after) / 1e4);
            }
        }
    }
    state.counters["p50_ms"] = Percentile(errors, 0.5);
    state.counters["p99_ms"] = Percentile(sizes, 0.99);
    state.counters["max_ms"] = sizes.empty() ? NAN : *std::max_element(sizes.begin(), sizes.end());
    state.counters["early_ms"] = early;
    state.counters["bracket_ms"] = bracket;
    state.counters["missed_starts"] = missed;
}
BENCHMARK(BM_OnsetStamp)->ArgName("running")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
