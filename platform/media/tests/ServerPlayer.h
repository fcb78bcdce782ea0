#pragma once
// A sound played into a sink of the test sound server on a connection of its own, with the
// server's own account of when each frame played, for judging capture stamps against.
// The sound is written in one piece, so the server holds all of it: however late this process
// runs, the stream never runs dry. What the server says is kept as it comes: at the moment of a
// timing report the sink had played the stream's read index less what it still held. PipeWire's
// graph stalls now and then when it is not scheduled in time, and the sound then plays that much
// later; PulseAudio's null sink runs on. So a frame's play time is bracketed by the reports just
// before and just after it played, not projected from the first one.
#include "platform/base/Clock.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace pellix::media::testing {

class ServerPlayer {
public:
    // Mono 16-bit at `rate` into the sink named `sink` of the server PULSE_SERVER names.
    ServerPlayer(const char* sink, uint32_t rate) : m_rate(rate)
    {
        m_loop = pa_threaded_mainloop_new();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "pellix-test-player");
        pa_context_set_state_callback(m_context, &ServerPlayer::Wake, this);
        pa_threaded_mainloop_start(m_loop);
        pa_threaded_mainloop_lock(m_loop);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
            while (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) &&
                   pa_context_get_state(m_context) != PA_CONTEXT_READY)
                pa_threaded_mainloop_wait(m_loop);
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY) {
            const pa_sample_spec format{PA_SAMPLE_S16LE, rate, 1};
            m_stream = pa_stream_new(m_context, "bursts", &format, nullptr);
            pa_stream_set_state_callback(m_stream, [](pa_stream*, void* self) { Wake(nullptr, self); }, this);
            pa_stream_set_latency_update_callback(m_stream, &ServerPlayer::OnTiming, this);
            // A short target keeps the server's account of the stream fine-grained.
            const pa_buffer_attr attr{static_cast<uint32_t>(-1), rate * 2 / 50, static_cast<uint32_t>(-1),
                                      static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
            if (pa_stream_connect_playback(
                    m_stream, sink, &attr,
                    static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY), nullptr,
                    nullptr) >= 0)
                while (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)) &&
                       pa_stream_get_state(m_stream) != PA_STREAM_READY)
                    pa_threaded_mainloop_wait(m_loop);
            m_ready = pa_stream_get_state(m_stream) == PA_STREAM_READY;
        }
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~ServerPlayer()
    {
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }
    ServerPlayer(const ServerPlayer&) = delete;
    ServerPlayer& operator=(const ServerPlayer&) = delete;

    bool Ready() const { return m_ready; }
    uint32_t Rate() const { return m_rate; }
    // The server ended the stream.
    bool Gone()
    {
        pa_threaded_mainloop_lock(m_loop);
        const bool gone = !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
        pa_threaded_mainloop_unlock(m_loop);
        return gone;
    }

    // Writes the whole sound; gives the clock's time just before (100 ns).
    int64_t Write(const std::vector<int16_t>& samples)
    {
        pa_threaded_mainloop_lock(m_loop);
        const int64_t written = Now();
        pa_stream_write(m_stream, samples.data(), samples.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
        pa_threaded_mainloop_unlock(m_loop);
        return written;
    }

    // Asks the server for a fresh account; gives how many frames had played by the last one.
    int64_t Played()
    {
        pa_threaded_mainloop_lock(m_loop);
        if (pa_operation* op = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
            pa_operation_unref(op);
        const int64_t played = m_reports.empty() ? 0 : m_reports.back().played;
        pa_threaded_mainloop_unlock(m_loop);
        return played;
    }

    // When frame `frame` played (100 ns on the platform clock) as the server tells: after the
    // reports that had not reached it, before those that had (each side the median of the three
    // nearest, so one stray report moves nothing). Without a report on one side, that side is
    // the other's.
    struct Moment {
        int64_t after = 0;  // it played no earlier
        int64_t before = 0; // it played no later
        bool known = false;
    };
    Moment WhenPlayed(int64_t frame)
    {
        pa_threaded_mainloop_lock(m_loop);
        const std::vector<Report> reports = m_reports;
        pa_threaded_mainloop_unlock(m_loop);
        const auto split = std::partition_point(reports.begin(), reports.end(),
                                                [&](const Report& r) { return r.played < frame; });
        std::vector<int64_t> early, late;
        for (auto it = split; it != reports.begin() && early.size() < 3;)
            early.push_back((--it)->start);
        for (auto it = split; it != reports.end() && late.size() < 3; ++it)
            late.push_back(it->start);
        Moment moment;
        if (early.empty() && late.empty())
            return moment;
        const int64_t offset = frame * 10000000 / m_rate;
        moment.after = (early.empty() ? Median(late) : Median(early)) + offset;
        moment.before = (late.empty() ? Median(early) : Median(late)) + offset;
        moment.known = true;
        return moment;
    }

    // When frame `frame` played as far as the server's account wandered around it: no earlier
    // than the earliest account from `frames` before to `frames` after it, no later than the
    // latest. A stall, a cycle the server missed or a late report near the frame widens it.
    // While this process was stopped no report came: the span then reaches to the nearest report
    // on either side. A server only ever falls behind its account, never ahead of it, so these two
    // still bracket the frames in between.
    Moment Around(int64_t frame, int64_t frames)
    {
        Moment moment;
        pa_threaded_mainloop_lock(m_loop);
        const auto split = std::partition_point(m_reports.begin(), m_reports.end(),
                                                [&](const Report& r) { return r.played < frame; });
        const int64_t from = split == m_reports.begin() ? frame : std::min(frame - frames, std::prev(split)->played);
        const int64_t to = split == m_reports.end() ? frame : std::max(frame + frames, split->played);
        for (const Report& r : m_reports) {
            if (r.played < from || r.played > to)
                continue;
            moment.after = moment.known ? std::min(moment.after, r.start) : r.start;
            moment.before = moment.known ? std::max(moment.before, r.start) : r.start;
            moment.known = true;
        }
        pa_threaded_mainloop_unlock(m_loop);
        const int64_t offset = frame * 10000000 / m_rate;
        moment.after += offset;
        moment.before += offset;
        return moment;
    }

    // The server's step: the median advance of its account from one report to the next, in
    // frames (PipeWire's graph cycle; PulseAudio moves on in finer steps).
    int64_t Step()
    {
        pa_threaded_mainloop_lock(m_loop);
        std::vector<int64_t> steps;
        for (size_t i = 1; i < m_reports.size(); ++i)
            if (m_reports[i].played > m_reports[i - 1].played)
                steps.push_back(m_reports[i].played - m_reports[i - 1].played);
        pa_threaded_mainloop_unlock(m_loop);
        return steps.empty() ? 0 : Median(steps);
    }

private:
    struct Report {
        int64_t played; // frames the sink had played
        int64_t start;  // where that puts frame 0 on the clock, 100 ns
    };

    static int64_t Now() { return static_cast<int64_t>(pellix::GetClock().NowMs()) * 10000; }
    static int64_t Median(std::vector<int64_t> values)
    {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    }
    static void Wake(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<ServerPlayer*>(self)->m_loop, 0);
    }
    static void OnTiming(pa_stream* stream, void* data)
    {
        auto* self = static_cast<ServerPlayer*>(data);
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (!info || info->read_index_corrupt || info->read_index <= 0)
            return;
        const int64_t played = std::max<int64_t>(
            info->read_index / 2 - static_cast<int64_t>(info->sink_usec) * self->m_rate / 1000000, 0);
        timeval now{};
        pa_gettimeofday(&now);
        const int64_t age = (static_cast<int64_t>(now.tv_sec) - info->timestamp.tv_sec) * 10000000 +
                            (static_cast<int64_t>(now.tv_usec) - info->timestamp.tv_usec) * 10;
        const Report report{played, Now() - std::max<int64_t>(age, 0) - played * 10000000 / self->m_rate};
        // Reports come in order; one overtaken by a later one says nothing new. A drained stream
        // stands still: its first report says the sound had played by then, the later ones only
        // say so later. (Dropping them all would leave a process stopped during the last moments
        // of the sound without any account of them.)
        if (self->m_reports.empty() || played > self->m_reports.back().played ||
            (played == self->m_reports.back().played && info->playing))
            self->m_reports.push_back(report);
    }

    uint32_t m_rate;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_ready = false;
    std::vector<Report> m_reports;
};

// Writes the whole sound and waits until the server says it played all of it, asking every 5 ms
// (on the user-interface thread, messages keep coming meanwhile): the account the judgements
// below rest on. However late this process runs, the server never runs dry.
inline ::testing::AssertionResult PlaysThrough(ServerPlayer& player, const std::vector<int16_t>& samples)
{
    if (!player.Ready())
        return ::testing::AssertionFailure() << "the server refused the playback";
    player.Write(samples);
    // All but the last 10 ms: the latency a drained stream reports stays a few frames above zero.
    const auto frames = static_cast<int64_t>(samples.size());
    const int64_t enough = frames - std::min<int64_t>(frames, player.Rate() / 100);
    if (!pellix::WaitUntil([&] { return player.Played() >= enough || player.Gone(); }, kPatienceMs, 5))
        return ::testing::AssertionFailure() << "the server says it played " << player.Played() << " of " << frames
                                             << " frames";
    if (player.Gone())
        return ::testing::AssertionFailure() << "the server ended the playback";
    return ::testing::AssertionSuccess();
}

// How far after frame `first` of the sound frame `later` played, as the server's account around
// each tells, and so how far apart a capture of what played may hear them.
// In time (100 ns): between the earliest and the latest account around the two, give or take a
// step of the server and 2 ms (both clocks are read in whole milliseconds), at least `slack`.
// In frames: as far apart as in the sound, give or take `slack`; further by as much as the account
// shows the server fell behind between the two (a stalled graph, a cycle played as silence), and
// where it did, a capture may have missed one of the server's steps.
struct PlayedApart {
    int64_t leastTime = 0, mostTime = 0;
    int64_t leastFrames = 0, mostFrames = 0;
    bool known = false;
};
inline PlayedApart ApartAsPlayed(ServerPlayer& player, uint32_t rate, int64_t first, int64_t later, int64_t slack)
{
    PlayedApart apart;
    const ServerPlayer::Moment a = player.Around(first, rate / 10);
    const ServerPlayer::Moment b = player.Around(later, rate / 10);
    if (!a.known || !b.known)
        return apart;
    const int64_t step = player.Step();
    const int64_t leeway = std::max(step * 10000000 / rate + 20000, slack * 10000000 / rate);
    const int64_t behind = std::max<int64_t>(b.before - a.after - (later - first) * 10000000 / rate, 0);
    apart.leastTime = b.after - a.before - leeway;
    apart.mostTime = b.before - a.after + leeway;
    apart.leastFrames = later - first - slack - (behind > leeway ? step + 1 : 0);
    apart.mostFrames = later - first + slack + behind * rate / 10000000;
    apart.known = true;
    return apart;
}

// The bursts a capture heard (`heard`, frames of the capture) lie as far apart as the server's
// account says those of the sound (`played`, frames of the sound) played: a frame lost or added
// on the way shows, a stall of the server does not count against the capture.
inline void ExpectHeardAsPlayed(ServerPlayer& player, const std::vector<size_t>& played,
                                const std::vector<size_t>& heard, uint32_t rate)
{
    ASSERT_EQ(heard.size(), played.size()) << "bursts heard";
    for (size_t i = 1; i < heard.size(); ++i) {
        const PlayedApart apart = ApartAsPlayed(player, rate, static_cast<int64_t>(played[0]),
                                                static_cast<int64_t>(played[i]), rate / 100);
        ASSERT_TRUE(apart.known) << "the server gave no account of burst " << i;
        const auto got = static_cast<int64_t>(heard[i]) - static_cast<int64_t>(heard[0]);
        EXPECT_GE(got, apart.leastFrames) << "burst " << i << " heard " << got << " frames after the first";
        EXPECT_LE(got, apart.mostFrames) << "burst " << i << " heard " << got << " frames after the first";
    }
}

} // namespace pellix::media::testing
