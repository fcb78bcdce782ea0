// How true the capture's time stamps are, as a reading's reaction times depend on them.
//   BM_OnsetStamp/idle: the capture of "in.monitor" starts on an idle sink "in"; right away a
//     playback stream of our own writes three tone bursts into "in". A burst's true time is
//     when "in" plays it, on the same platform clock, from the playback stream's own timing
//     (what the sink had read of it and still held when the server said so). Its stamp is the
//     capture chunk's stamp plus the burst's offset in the chunk. 20 starts.
//   BM_OnsetStamp/running: the same while another capture keeps the source running.
//   Counters: p50_ms (signed: stamp minus true time), p99_ms and max_ms (of the size of the
//   error), early_ms (the most a stamp came before its burst was even written, 0 if never);
//   aim p99 <= 20 ms. Skipped without the test sound server.
#include "platform/base/Clock.h"
#include "platform/media/AudioInput.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <benchmark/benchmark.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

constexpr uint32_t kRate = 22050;
constexpr int kStarts = 20;
const std::vector<double> kBursts{0.3, 0.8, 1.3};

int64_t NowMs100ns()
{
    return static_cast<int64_t>(pellix::GetClock().NowMs()) * 10000;
}

// A playback stream into the sink "in" on a connection of its own; it tells when its first
// frame played, on the platform clock.
class Player {
public:
    Player()
    {
        m_loop = pa_threaded_mainloop_new();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "onset-stamp-bench");
        pa_context_set_state_callback(m_context, &Player::Wake, this);
        pa_threaded_mainloop_start(m_loop);
        pa_threaded_mainloop_lock(m_loop);
        pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (pa_context_get_state(m_context) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            pa_threaded_mainloop_wait(m_loop);
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
        m_stream = pa_stream_new(m_context, "bursts", &format, nullptr);
        pa_stream_set_state_callback(m_stream, [](pa_stream*, void* self) { Wake(nullptr, self); }, this);
        pa_stream_set_latency_update_callback(m_stream, &Player::OnTiming, this);
        pa_buffer_attr attr{static_cast<uint32_t>(-1), kRate * 2 / 50, static_cast<uint32_t>(-1),
                            static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
        pa_stream_connect_playback(m_stream, "in", &attr,
                                   static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY),
                                   nullptr, nullptr);
        while (pa_stream_get_state(m_stream) != PA_STREAM_READY && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_threaded_mainloop_wait(m_loop);
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~Player()
    {
        pa_threaded_mainloop_lock(m_loop);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    // Writes the samples in one piece; gives the clock's time just before.
    int64_t Write(const std::vector<int16_t>& samples)
    {
        pa_threaded_mainloop_lock(m_loop);
        const int64_t written = NowMs100ns();
        pa_stream_write(m_stream, samples.data(), samples.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
        pa_threaded_mainloop_unlock(m_loop);
        return written;
    }

    // When the stream's first frame played: the median of what the timing said once the sink was
    // reading the stream (asked every 20 ms until `seconds` of it had been read, 10 s at most).
    int64_t FirstFramePlayed(double seconds)
    {
        for (int i = 0; i < 500; ++i) {
            pa_threaded_mainloop_lock(m_loop);
            if (pa_operation* op = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
                pa_operation_unref(op);
            const bool done = m_readFrames >= static_cast<int64_t>(seconds * kRate);
            pa_threaded_mainloop_unlock(m_loop);
            if (done)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pa_threaded_mainloop_lock(m_loop);
        std::vector<int64_t> starts = m_starts;
        pa_threaded_mainloop_unlock(m_loop);
        if (starts.empty())
            return 0;
        std::nth_element(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(starts.size() / 2), starts.end());
        return starts[starts.size() / 2];
    }

private:
    static void Wake(pa_context*, void* self) { pa_threaded_mainloop_signal(static_cast<Player*>(self)->m_loop, 0); }
    // What the sink had read of the stream, less what it still held, was playing at the info's moment.
    static void OnTiming(pa_stream* stream, void* data)
    {
        auto* self = static_cast<Player*>(data);
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (!info || info->read_index_corrupt || info->read_index <= 0)
            return;
        self->m_readFrames = info->read_index / 2;
        if (!info->playing)
            return;
        timeval now{};
        pa_gettimeofday(&now);
        const int64_t age = (static_cast<int64_t>(now.tv_sec) - info->timestamp.tv_sec) * 10000000 +
                            (static_cast<int64_t>(now.tv_usec) - info->timestamp.tv_usec) * 10;
        const int64_t playing = info->read_index / 2 * 10000000 / kRate - static_cast<int64_t>(info->sink_usec) * 10;
        self->m_starts.push_back(NowMs100ns() - std::max<int64_t>(age, 0) - playing);
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    int64_t m_readFrames = 0;
    std::vector<int64_t> m_starts;
};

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
    double early = 0;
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
            int64_t played = 0, written = 0;
            {
                Player player;
                written = player.Write(bursts);
                played = player.FirstFramePlayed(1.6);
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
                const int64_t stamp = capture.StampOf(found[i]);
                const int64_t offset = static_cast<int64_t>(writtenStarts[i] * 10000000 / kRate);
                errors.push_back((stamp - played - offset) / 1e4);
                sizes.push_back(std::abs(errors.back()));
                early = std::max(early, (written + offset - stamp) / 1e4);
            }
        }
    }
    state.counters["p50_ms"] = Percentile(errors, 0.5);
    state.counters["p99_ms"] = Percentile(sizes, 0.99);
    state.counters["max_ms"] = sizes.empty() ? NAN : *std::max_element(sizes.begin(), sizes.end());
    state.counters["early_ms"] = early;
    state.counters["missed_starts"] = missed;
}
BENCHMARK(BM_OnsetStamp)->ArgName("running")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
