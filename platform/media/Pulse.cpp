#include "platform/media/Pulse_p.h"

#include "platform/base/Clock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace pellix::media::pulse {
namespace {

constexpr pa_usec_t kConnectTimeout = 2 * PA_USEC_PER_SEC;

// One context on its own threaded main loop. Every call below takes the loop's lock; callbacks
// run on the loop's thread with the lock held and wake waiters with Signal.
class Link {
public:
    static std::shared_ptr<Link> Connect();
    ~Link();

    bool Ready() const { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }
    const std::string& Server() const { return m_server; }

    void Lock() { pa_threaded_mainloop_lock(m_loop); }
    void Unlock() { pa_threaded_mainloop_unlock(m_loop); }
    void Wait() { pa_threaded_mainloop_wait(m_loop); }
    void Signal() { pa_threaded_mainloop_signal(m_loop, 0); }
    pa_context* Context() { return m_context; }

    // Waits (lock held) for an operation to end; false when it could not start.
    bool Finish(pa_operation* op)
    {
        if (!op)
            return false;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && Ready())
            Wait();
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return done;
    }

    // Waits (lock held) until a stream connected on this context is ready; false when it failed
    // or the connection went away. The stream's state callback has to Signal.
    bool AwaitReady(pa_stream* stream)
    {
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY)
                return true;
            if (!PA_STREAM_IS_GOOD(state) || !Ready())
                return false;
            Wait();
        }
    }

    int Watch(std::function<void()> onChange);
    void Unwatch(int id);

private:
    Link() = default;
    static void OnState(pa_context*, void* self) { static_cast<Link*>(self)->Signal(); }
    static void OnEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::string m_server;
    std::mutex m_watchMutex;
    std::map<int, std::function<void()>> m_watchers;
    int m_nextWatch = 1;
    bool m_subscribed = false;
};

std::string CurrentServer()
{
    const char* server = std::getenv("PULSE_SERVER");
    return server ? server : "";
}

std::shared_ptr<Link> Link::Connect()
{
    std::shared_ptr<Link> link(new Link);
    link->m_server = CurrentServer();
    link->m_loop = pa_threaded_mainloop_new();
    if (!link->m_loop)
        return nullptr;
    link->m_context = pa_context_new(pa_threaded_mainloop_get_api(link->m_loop), "Pellix");
    if (!link->m_context)
        return nullptr;
    pa_context_set_state_callback(link->m_context, &Link::OnState, link.get());
    if (pa_threaded_mainloop_start(link->m_loop) < 0)
        return nullptr;
    link->Lock();
    bool ready = false;
    if (pa_context_connect(link->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // A server that accepts the socket but never answers must not hang the caller.
        bool timedOut = false;
        struct Timeout {
            Link* link;
            bool* flag;
        } timeout{link.get(), &timedOut};
        pa_time_event* timer = pa_context_rttime_new(
            link->m_context, pa_rtclock_now() + kConnectTimeout,
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
                auto* t = static_cast<Timeout*>(data);
                *t->flag = true;
                t->link->Signal();
            },
            &timeout);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(link->m_context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || timedOut)
                break;
            link->Wait();
        }
        if (timer)
            pa_threaded_mainloop_get_api(link->m_loop)->time_free(timer);
    }
    link->Unlock();
    return ready ? link : nullptr;
}

Link::~Link()
{
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void Link::OnEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* self)
{
    auto* link = static_cast<Link*>(self);
    std::lock_guard lock(link->m_watchMutex);
    for (auto& [id, call] : link->m_watchers)
        call();
}

int Link::Watch(std::function<void()> onChange)
{
    int id = 0;
    {
        std::lock_guard lock(m_watchMutex);
        id = m_nextWatch++;
        m_watchers[id] = std::move(onChange);
    }
    Lock();
    if (!m_subscribed) {
        pa_context_set_subscribe_callback(m_context, &Link::OnEvent, this);
        m_subscribed = Finish(pa_context_subscribe(
            m_context,
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK |
                                                PA_SUBSCRIPTION_MASK_SERVER),
            [](pa_context*, int, void* self) { static_cast<Link*>(self)->Signal(); }, this));
    }
    Unlock();
    return id;
}

void Link::Unwatch(int id)
{
    std::lock_guard lock(m_watchMutex);
    m_watchers.erase(id);
}

// The process's connection: kept while it works and the server named by the environment stays
// the same; otherwise made anew.
std::shared_ptr<Link> SharedLink()
{
    static std::mutex mutex;
    static std::shared_ptr<Link> shared;
    std::lock_guard lock(mutex);
    if (shared) {
        shared->Lock();
        const bool ok = shared->Ready();
        shared->Unlock();
        if (ok && shared->Server() == CurrentServer())
            return shared;
        shared.reset();
    }
    shared = Link::Connect();
    return shared;
}

double ToLevel(const pa_cvolume& volume)
{
    return std::clamp(static_cast<double>(pa_cvolume_avg(&volume)) / PA_VOLUME_NORM, 0.0, 1.0);
}

pa_cvolume FromLevel(double level, uint8_t channels)
{
    pa_cvolume volume;
    const auto value = static_cast<pa_volume_t>(std::lround(std::clamp(level, 0.0, 1.0) * PA_VOLUME_NORM));
    pa_cvolume_set(&volume, std::max<uint8_t>(channels, 1), value);
    return volume;
}

pa_sample_spec ServerSampleFormat(const PcmFormat& format)
{
    pa_sample_spec sampleFormat{};
    sampleFormat.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleFormat.channels = static_cast<uint8_t>(format.channels);
    sampleFormat.rate = format.samplesPerSec;
    return sampleFormat;
}

struct ServerNames {
    std::string defaultSource;
    std::string defaultSink;
    bool pipeWire = false; // PipeWire's PulseAudio server
};

ServerNames QueryServer(Link& link)
{
    ServerNames names;
    struct Query {
        Link* link;
        ServerNames* names;
    } query{&link, &names};
    link.Finish(pa_context_get_server_info(
        link.Context(),
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* q = static_cast<Query*>(data);
            if (info) {
                q->names->defaultSource = info->default_source_name ? info->default_source_name : "";
                q->names->defaultSink = info->default_sink_name ? info->default_sink_name : "";
                q->names->pipeWire = info->server_name && std::strstr(info->server_name, "PipeWire");
            }
            q->link->Signal();
        },
        &query));
    return names;
}

// A capture stream on the server. Samples are stamped from the server's own account of the
// stream (its timing info: what it wrote into the stream, what the source and, for a monitor,
// its sink still hold, and when it said so), never from when reads arrive: an idle source wakes
// with seconds of its sink's sound already rendered ahead, so reads arrive late or early by up
// to that much. A server can also lose time for good: PipeWire's graph stalls when it is not
// scheduled in time (a cycle of 5 ms, under load 0.1 s), and everything after plays that much
// later. So frames are passed on only once timing taken after them vouches for their start.
class PulseSource final : public AudioSource {
public:
    PulseSource(std::shared_ptr<Link> link, std::string device, const PcmFormat& format)
        : m_link(std::move(link)), m_device(std::move(device)), m_format(format)
    {
    }
    ~PulseSource() override { Stop(); }

    bool Start(DataCallback data, LostCallback lost) override
    {
        Stop();
        m_data = std::move(data);
        m_lost = std::move(lost);
        m_frames = 0;
        m_lastWritten = 0;
        m_vouched = 0;
        m_anchored = false;
        m_estimates.clear();
        m_off.clear();
        m_held.clear();
        pa_sample_spec sampleFormat = ServerSampleFormat(m_format);
        m_link->Lock();
        const ServerNames names = QueryServer(*m_link);
        m_losesTime = names.pipeWire;
        // Mono from a source of more channels: the stream takes the source's own channels and
        // they are averaged here. A server's own mix differs (PulseAudio averages, PipeWire adds
        // them at 0.7 each, 3 dB louder from a stereo microphone), and the onset detector and the
        // level bar judge levels against fixed thresholds.
        const pa_channel_map sourceMap =
            m_format.channels == 1 ? ChannelMapOf(m_device.empty() ? names.defaultSource : m_device)
                                   : pa_channel_map{};
        m_streamChannels = 1;
        if (sourceMap.channels > 1) {
            sampleFormat.channels = sourceMap.channels;
            m_streamChannels = sourceMap.channels;
        }
        m_stream =
            pa_stream_new(m_link->Context(), "capture", &sampleFormat, m_streamChannels > 1 ? &sourceMap : nullptr);
        bool ok = false;
        if (m_stream) {
            pa_stream_set_read_callback(m_stream, &PulseSource::OnRead, this);
            pa_stream_set_state_callback(m_stream, &PulseSource::OnState, this);
            pa_stream_set_latency_update_callback(m_stream, &PulseSource::OnTiming, this);
            // About 10 ms per read keeps stamps and onsets fine-grained.
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<uint32_t>(-1);
            attr.fragsize = static_cast<uint32_t>(StreamAlign() * std::max<uint32_t>(m_format.samplesPerSec / 100, 1));
            attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
            const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
            ok = pa_stream_connect_record(m_stream, m_device.empty() ? nullptr : m_device.c_str(), &attr, flags) >= 0 &&
                 m_link->AwaitReady(m_stream);
        }
        m_running = ok;
        m_link->Unlock();
        if (!ok)
            Stop();
        return ok;
    }

    void Stop() override
    {
        m_link->Lock();
        if (m_stream) {
            // A capture shorter than the measuring still gives what it has.
            if (m_running && !m_anchored)
                Anchor(0);
            if (m_running)
                Vouch(m_frames + m_held.size() / m_format.BlockAlign());
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
            if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
                pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        m_running = false;
        m_link->Unlock();
    }

    const char* Kind() const override { return "pulse"; }

private:
    // Single estimates scatter by a server cycle (PipeWire's: a few ms); while a source wakes,
    // all of them are off by up to 0.1 s for a moment. The first chunk waits until the latest
    // estimates agree (or a second of sound is held); the start is the median of the recent ones.
    static constexpr size_t kSettleEstimates = 5;  // that agree within kSettleSpread
    static constexpr int64_t kSettleSpread = 30000; // 3 ms
    static constexpr size_t kWindow = 15;          // the recent estimates
    static constexpr int kHoldSeconds = 1;         // of held frames, with or without estimates
    static constexpr int64_t kDeadBand = 20000;    // 2 ms: the median moves about this much
    // Time the server lost: kConfirm estimates in a row, later than the start by more than kStep
    // and agreeing, move it at once for every frame after the last estimate that agreed with it.
    // Frames in between may have played before the stall: they come out late, never early.
    // The same number of earlier ones move it back.
    static constexpr int64_t kStep = 30000;    // 3 ms, above the scatter of single estimates
    static constexpr int64_t kFarOff = 200000; // 20 ms: on PulseAudio, a start fixed wrong
    static constexpr size_t kConfirm = 3;
    // Otherwise the start follows by at most 0.01 % of the stamped length, about a sound card's
    // clock drift (PulseAudio's null sink runs 0.016 % fast), so stamps stay one continuous scale.
    static constexpr int64_t kFollowDivisor = 10000;

    struct Estimate {
        uint64_t written; // frames the server had written into the stream
        int64_t start;    // where that puts frame 0 on the clock, 100 ns
    };

    // The channels of the source named `name` (lock held); none when there is no such source.
    pa_channel_map ChannelMapOf(const std::string& name)
    {
        pa_channel_map map{};
        if (name.empty())
            return map;
        struct Query {
            Link* link;
            pa_channel_map* map;
        } query{m_link.get(), &map};
        m_link->Finish(pa_context_get_source_info_by_name(
            m_link->Context(), name.c_str(),
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                if (eol || !info)
                    q->link->Signal();
                else if (pa_channel_map_valid(&info->channel_map))
                    *q->map = info->channel_map;
            },
            &query));
        return map;
    }

    static void OnState(pa_stream* stream, void* self)
    {
        auto* source = static_cast<PulseSource*>(self);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (source->m_running && !PA_STREAM_IS_GOOD(state)) {
            source->m_running = false;
            if (source->m_lost)
                source->m_lost();
        }
        source->m_link->Signal();
    }

    static void OnRead(pa_stream* stream, size_t, void* self)
    {
        auto* source = static_cast<PulseSource*>(self);
        const void* data = nullptr;
        size_t size = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &size) < 0 || size == 0)
                break;
            source->Deliver(static_cast<const uint8_t*>(data), size);
            pa_stream_drop(stream);
        }
    }

    // The server's timing info came (lock held): where frame 0 lies on the clock. At the info's
    // moment the stream had reached what the server wrote into it, plus what the source still
    // held, less (for a monitor) what its sink had rendered but not yet played.
    static void OnTiming(pa_stream* stream, void* self)
    {
        auto* source = static_cast<PulseSource*>(self);
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        // Before the first write the sink's figure alone is a few ms off: wait for data.
        if (!info || info->write_index_corrupt || info->write_index <= 0)
            return;
        const PcmFormat& format = source->m_format;
        const auto written = static_cast<uint64_t>(info->write_index) / source->StreamAlign();
        // A report whose count has not moved on since the last one gives the same account at a
        // later moment, so it makes the start look later than it is. PipeWire's server, while it
        // catches up with a process that was kept from the processor, answers a dozen times with
        // a count 10 to 15 ms old: taken as they come, they would move the start for nothing.
        if (written == source->m_lastWritten)
            return;
        source->m_lastWritten = written;
        const int64_t streamTime = static_cast<int64_t>(written * 10000000 / format.samplesPerSec) +
                                   static_cast<int64_t>(info->source_usec) * 10 -
                                   static_cast<int64_t>(info->sink_usec) * 10;
        // How long ago the server spoke, on its own (wall) clock, carried over to ours.
        timeval now{};
        pa_gettimeofday(&now);
        const int64_t age = (static_cast<int64_t>(now.tv_sec) - info->timestamp.tv_sec) * 10000000 +
                            (static_cast<int64_t>(now.tv_usec) - info->timestamp.tv_usec) * 10;
        source->AddEstimate(
            {written, static_cast<int64_t>(GetClock().NowMs()) * 10000 - std::max<int64_t>(age, 0) - streamTime});
    }

    void AddEstimate(const Estimate& estimate)
    {
        if (!m_anchored) {
            Remember(estimate.start);
            if (m_estimates.size() >= kSettleEstimates) {
                const auto [low, high] = std::minmax_element(m_estimates.end() - kSettleEstimates, m_estimates.end());
                if (*high - *low <= kSettleSpread) {
                    m_estimates.erase(m_estimates.begin(), m_estimates.end() - kSettleEstimates);
                    Anchor(estimate.written);
                }
            }
            return;
        }
        // Estimates off the start by more than kStep, kConfirm in a row on the same side and
        // agreeing, move it. Later ones hold the frames back meanwhile: the server may have lost
        // time. Earlier ones let them go at the start in force, which is then late, not early: a
        // few late estimates (a server that answered late) had moved it too far.
        // PulseAudio never loses time (its null sink catches up, a card's clock runs on): there a
        // few late estimates are a late answer, and only a start that was fixed far off moves.
        const int64_t step = m_losesTime ? kStep : kFarOff;
        const int side = estimate.start - m_start > step ? 1 : m_start - estimate.start > step ? -1 : 0;
        if (side != 0) {
            if (side != m_offSide)
                m_off.clear();
            m_offSide = side;
            m_off.push_back(estimate);
            if (m_off.size() > kConfirm)
                m_off.erase(m_off.begin());
            const auto [low, high] = std::minmax_element(
                m_off.begin(), m_off.end(), [](const Estimate& a, const Estimate& b) { return a.start < b.start; });
            if (m_off.size() == kConfirm && high->start - low->start <= kSettleSpread)
                MoveToOff();
            else if (side > 0)
                return;
            Vouch(estimate.written);
            return;
        }
        m_off.clear();
        Remember(estimate.start);
        // Small differences are scatter; a drifting device clock is followed slowly.
        const int64_t median = Median();
        if (std::abs(median - m_start) > kDeadBand)
            m_target = median;
        Vouch(estimate.written);
    }

    // The estimates agree on a start of their own: the latest of them when they are earlier, the
    // earliest when later, so stamps err late (lock held).
    void MoveToOff()
    {
        m_estimates.clear();
        for (const Estimate& e : m_off)
            m_estimates.push_back(e.start);
        const auto [low, high] = std::minmax_element(m_estimates.begin(), m_estimates.end());
        m_start = m_target = m_offSide > 0 ? *low : *high;
        m_off.clear();
    }

    void Remember(int64_t start)
    {
        m_estimates.push_back(start);
        if (m_estimates.size() > kWindow)
            m_estimates.erase(m_estimates.begin());
    }

    int64_t Median() const
    {
        std::vector<int64_t> sorted = m_estimates;
        const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
        std::nth_element(sorted.begin(), at, sorted.end());
        return *at;
    }

    void RequestTiming()
    {
        if (pa_operation* op = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // Bytes per frame of the stream as the server sends it.
    size_t StreamAlign() const { return size_t{m_format.BlockAlign()} * m_streamChannels; }

    void Deliver(const uint8_t* data, size_t size)
    {
        const size_t align = m_format.BlockAlign();
        const size_t frames = size / StreamAlign();
        if (!data) {
            // A hole in the stream: silence of its length, so frame counts stay true.
            m_held.insert(m_held.end(), frames * align, m_format.bitsPerSample == 8 ? 0x80 : 0);
        } else if (m_streamChannels == 1) {
            m_held.insert(m_held.end(), data, data + frames * align);
        } else {
            m_held.reserve(m_held.size() + frames * align);
            for (size_t f = 0; f < frames; ++f)
                PutMixedFrame(data + f * StreamAlign());
        }
        // Every read asks for timing: the sooner an estimate follows, the sooner frames go out.
        RequestTiming();
        if (!m_anchored) {
            // Counted in frames, not reads: after the process was stopped for a moment, the
            // reads kept meanwhile arrive all at once, ahead of the timing that vouches for them.
            if (m_held.size() / align >= uint64_t{m_format.samplesPerSec} * kHoldSeconds)
                Anchor(0);
            return;
        }
        Release();
        // A server whose timing stops or never settles holds nothing back for longer than a
        // second; later estimates that did not agree still say that time was lost.
        if (m_held.size() / align > m_format.samplesPerSec) {
            if (!m_off.empty() && m_offSide > 0)
                MoveToOff();
            Vouch(m_frames + m_held.size() / align);
        }
    }

    // One mono sample, the average of the frame's channels, onto the held bytes.
    void PutMixedFrame(const uint8_t* frame)
    {
        int32_t sum = 0;
        if (m_format.bitsPerSample == 8) {
            for (unsigned c = 0; c < m_streamChannels; ++c)
                sum += frame[c] - 0x80;
            m_held.push_back(static_cast<uint8_t>(sum / static_cast<int32_t>(m_streamChannels) + 0x80));
            return;
        }
        for (unsigned c = 0; c < m_streamChannels; ++c)
            sum += static_cast<int16_t>(frame[2 * c] | frame[2 * c + 1] << 8);
        const auto mixed = static_cast<uint16_t>(static_cast<int16_t>(sum / static_cast<int32_t>(m_streamChannels)));
        m_held.push_back(static_cast<uint8_t>(mixed));
        m_held.push_back(static_cast<uint8_t>(mixed >> 8));
    }

    // Timing taken after `written` frames puts them at the start in force (lock held).
    void Vouch(uint64_t written)
    {
        m_vouched = std::max(m_vouched, written);
        Release();
    }

    // Passes on the held frames that are vouched for (lock held).
    void Release()
    {
        const size_t align = m_format.BlockAlign();
        const uint64_t held = m_held.size() / align;
        const uint64_t frames = m_vouched > m_frames ? std::min<uint64_t>(held, m_vouched - m_frames) : 0;
        if (frames == 0)
            return;
        std::vector<uint8_t> out(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(frames * align));
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(frames * align));
        Emit(out.data(), out.size());
    }

    // Stamps one chunk and passes it on; the start moves toward its target by a small part of the
    // chunk's length (lock held).
    void Emit(const uint8_t* data, size_t size)
    {
        const int64_t length = static_cast<int64_t>(size / m_format.BlockAlign()) * 10000000 / m_format.samplesPerSec;
        m_start += std::clamp(m_target - m_start, -length / kFollowDivisor, length / kFollowDivisor);
        m_data(data, size, m_start + static_cast<int64_t>(m_frames * 10000000 / m_format.samplesPerSec));
        m_frames += size / m_format.BlockAlign();
    }

    // Fixes the start from the settled estimates (taken after `written` frames) and passes on
    // what they vouch for (lock held). Without any timing from the server, the held frames are
    // taken to end now.
    void Anchor(uint64_t written)
    {
        const uint64_t held = m_held.size() / m_format.BlockAlign();
        if (m_estimates.empty()) {
            m_estimates.push_back(static_cast<int64_t>(GetClock().NowMs()) * 10000 -
                                  static_cast<int64_t>(held * 10000000 / m_format.samplesPerSec));
            written = held;
        } else if (written == 0) {
            written = held; // a second without agreeing estimates: their median has to do
        }
        m_start = m_target = Median();
        m_anchored = true;
        Vouch(written);
    }

    std::shared_ptr<Link> m_link;
    std::string m_device;
    PcmFormat m_format;
    pa_stream* m_stream = nullptr;
    unsigned m_streamChannels = 1; // the stream's channels, averaged into the one asked for
    DataCallback m_data;
    LostCallback m_lost;
    bool m_running = false;
    bool m_anchored = false;
    bool m_losesTime = false; // the server's graph can stall (PipeWire)
    int64_t m_start = 0;  // frame 0 on the clock, 100 ns
    int64_t m_target = 0; // where m_start is heading
    uint64_t m_frames = 0;  // passed on
    uint64_t m_lastWritten = 0; // the server's count in the last timing taken
    uint64_t m_vouched = 0; // frames that timing taken after them puts at m_start
    std::vector<int64_t> m_estimates; // the latest starts, oldest first
    std::vector<Estimate> m_off;      // the latest estimates, all off m_start by kStep on one side
    int m_offSide = 0;                // 1: later, -1: earlier
    std::vector<uint8_t> m_held; // received, not yet passed on: frames from m_frames on
};

class PulseBackend final : public AudioBackend {
public:
    explicit PulseBackend(std::shared_ptr<Link> link) : m_link(std::move(link)) {}

    std::vector<InputDevice> Inputs() override
    {
        struct Found {
            InputDevice device;
            bool monitor;
        };
        std::vector<Found> found;
        struct Query {
            Link* link;
            std::vector<Found>* found;
        } query{m_link.get(), &found};
        m_link->Lock();
        const ServerNames names = QueryServer(*m_link);
        m_link->Finish(pa_context_get_source_info_list(
            m_link->Context(),
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                if (eol || !info) {
                    q->link->Signal();
                    return;
                }
                Found f;
                f.device.name = info->name ? info->name : "";
                f.device.friendlyName = info->description && *info->description ? info->description : f.device.name;
                for (uint32_t i = 0; i < info->n_ports; ++i)
                    f.device.ports.push_back({info->ports[i]->name, info->ports[i]->description
                                                                        ? info->ports[i]->description
                                                                        : info->ports[i]->name});
                if (info->active_port)
                    f.device.activePort = info->active_port->name;
                f.device.volume = ToLevel(info->volume);
                f.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
                q->found->push_back(std::move(f));
            },
            &query));
        m_link->Unlock();
        std::vector<InputDevice> devices;
        for (auto& f : found)
            if (f.device.name == names.defaultSource)
                devices.push_back(f.device);
        for (auto& f : found)
            if (!f.monitor && f.device.name != names.defaultSource)
                devices.push_back(f.device);
        MakeFriendlyNamesUnique(devices);
        return devices;
    }

    bool SetInputVolume(const std::string& device, double level) override
    {
        const pa_cvolume volume = FromLevel(level, ChannelsOf(device, false));
        m_link->Lock();
        bool ok = Succeeded(pa_context_set_source_volume_by_name(m_link->Context(), device.c_str(), &volume,
                                                                 &PulseBackend::OnSuccess, this));
        m_link->Unlock();
        return ok;
    }

    bool SetInputPort(const std::string& device, const std::string& port) override
    {
        m_link->Lock();
        bool ok = Succeeded(pa_context_set_source_port_by_name(m_link->Context(), device.c_str(), port.c_str(),
                                                               &PulseBackend::OnSuccess, this));
        m_link->Unlock();
        return ok;
    }

    std::optional<OutputDevice> Output() override
    {
        std::optional<OutputDevice> output;
        struct Query {
            Link* link;
            std::optional<OutputDevice>* output;
        } query{m_link.get(), &output};
        m_link->Lock();
        const ServerNames names = QueryServer(*m_link);
        if (!names.defaultSink.empty())
            m_link->Finish(pa_context_get_sink_info_by_name(
                m_link->Context(), names.defaultSink.c_str(),
                [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                    auto* q = static_cast<Query*>(data);
                    if (!eol && info)
                        *q->output = OutputDevice{info->name, info->description ? info->description : info->name,
                                                  ToLevel(info->volume)};
                    else
                        q->link->Signal();
                },
                &query));
        m_link->Unlock();
        return output;
    }

    bool SetOutputVolume(double level) override
    {
        m_link->Lock();
        const ServerNames names = QueryServer(*m_link);
        m_link->Unlock();
        if (names.defaultSink.empty())
            return false;
        const pa_cvolume volume = FromLevel(level, ChannelsOf(names.defaultSink, true));
        m_link->Lock();
        bool ok = Succeeded(pa_context_set_sink_volume_by_name(m_link->Context(), names.defaultSink.c_str(), &volume,
                                                               &PulseBackend::OnSuccess, this));
        m_link->Unlock();
        return ok;
    }

    std::unique_ptr<AudioSource> OpenCapture(const std::string& device, const PcmFormat& format) override
    {
        if (!format.IsPlayable())
            return nullptr;
        return std::make_unique<PulseSource>(m_link, device, format);
    }

    int Watch(std::function<void()> onChange) override { return m_link->Watch(std::move(onChange)); }
    void Unwatch(int id) override { m_link->Unwatch(id); }

private:
    static void OnSuccess(pa_context*, int success, void* self)
    {
        auto* backend = static_cast<PulseBackend*>(self);
        backend->m_success = success != 0;
        backend->m_link->Signal();
    }
    bool Succeeded(pa_operation* op)
    {
        m_success = false;
        return m_link->Finish(op) && m_success;
    }

    // The channel count a volume is set for (a volume for fewer channels is refused).
    uint8_t ChannelsOf(const std::string& name, bool sink)
    {
        uint8_t channels = 0;
        struct Query {
            Link* link;
            uint8_t* channels;
        } query{m_link.get(), &channels};
        m_link->Lock();
        m_link->Finish(sink ? pa_context_get_sink_info_by_name(m_link->Context(), name.c_str(),
                                                               &TakeChannels<pa_sink_info, Query>, &query)
                            : pa_context_get_source_info_by_name(m_link->Context(), name.c_str(),
                                                                 &TakeChannels<pa_source_info, Query>, &query));
        m_link->Unlock();
        return channels;
    }
    template <class Info, class Query> static void TakeChannels(pa_context*, const Info* info, int eol, void* data)
    {
        auto* q = static_cast<Query*>(data);
        if (!eol && info)
            *q->channels = info->channel_map.channels;
        else
            q->link->Signal();
    }

    std::shared_ptr<Link> m_link;
    bool m_success = false;
};

// A playback stream on the default output. Play returns once the bytes are in the server's
// short buffer (about 100 ms ahead of the ear).
class PulseSink final : public AudioSink {
public:
    static std::unique_ptr<AudioSink> Open(const PcmFormat& format)
    {
        auto link = SharedLink();
        if (!link)
            return nullptr;
        std::unique_ptr<PulseSink> sink(new PulseSink(link, format));
        const pa_sample_spec sampleFormat = ServerSampleFormat(format);
        link->Lock();
        sink->m_stream = pa_stream_new(link->Context(), "output", &sampleFormat, nullptr);
        bool ok = false;
        if (sink->m_stream) {
            pa_stream_set_state_callback(sink->m_stream, &PulseSink::OnSignal, link.get());
            pa_stream_set_write_callback(
                sink->m_stream, [](pa_stream*, size_t, void* l) { static_cast<Link*>(l)->Signal(); }, link.get());
            // A short server buffer keeps "block done" close to "block heard" and makes a reset
            // quiet at once.
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<uint32_t>(-1);
            attr.tlength = format.BytesPerSec() / 10;
            attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
            ok = pa_stream_connect_playback(sink->m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                            nullptr) >= 0 &&
                 link->AwaitReady(sink->m_stream);
        }
        link->Unlock();
        if (!ok)
            return nullptr;
        return sink;
    }

    ~PulseSink() override
    {
        m_link->Lock();
        if (m_stream) {
            if (pa_stream_get_state(m_stream) == PA_STREAM_READY)
                m_link->Finish(pa_stream_drain(m_stream, &PulseSink::OnDone, m_link.get()));
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
                pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        m_link->Unlock();
    }

    bool Play(const uint8_t* data, size_t size, const std::atomic<bool>& cancel) override
    {
        size_t done = 0;
        m_link->Lock();
        while (done < size) {
            if (cancel.load()) {
                m_link->Finish(pa_stream_flush(m_stream, &PulseSink::OnDone, m_link.get()));
                break;
            }
            if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
                break;
            const size_t room = pa_stream_writable_size(m_stream);
            if (room == static_cast<size_t>(-1))
                break;
            if (room == 0) {
                m_link->Wait();
                continue;
            }
            const size_t align = m_format.BlockAlign();
            size_t n = std::min(room, size - done);
            if (n > align)
                n -= n % align;
            if (pa_stream_write(m_stream, data + done, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                break;
            done += n;
        }
        m_link->Unlock();
        return done == size;
    }

    const char* Kind() const override { return "pulse"; }

private:
    PulseSink(std::shared_ptr<Link> link, const PcmFormat& format) : m_link(std::move(link)), m_format(format) {}
    static void OnSignal(pa_stream*, void* link) { static_cast<Link*>(link)->Signal(); }
    static void OnDone(pa_stream*, int, void* link) { static_cast<Link*>(link)->Signal(); }

    std::shared_ptr<Link> m_link;
    PcmFormat m_format;
    pa_stream* m_stream = nullptr;
};

} // namespace

bool ServerAvailable()
{
    return SharedLink() != nullptr;
}

std::shared_ptr<AudioBackend> OpenBackend()
{
    auto link = SharedLink();
    if (!link)
        return nullptr;
    return std::make_shared<PulseBackend>(std::move(link));
}

std::unique_ptr<AudioSink> OpenSink(const PcmFormat& format)
{
    return PulseSink::Open(format);
}

} // namespace pellix::media::pulse
