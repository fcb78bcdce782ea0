#include "platform/media/AudioSink.h"

#include "platform/base/Clock.h"
#include "platform/media/Pulse_p.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>


namespace pellix::media {

bool PcmFormat::IsPlayable() const
{
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           samplesPerSec >= 8000 && samplesPerSec <= 192000;
}

namespace {

class NullSink final : public AudioSink {
public:
    explicit NullSink(const PcmFormat& format) : m_bytesPerSec(format.BytesPerSec()) {}

    bool Play(const uint8_t*, size_t size, const std::atomic<bool>& cancel) override
    {
        // A started stream plays back to back from its start (or from the end of what is still
        // playing), so a writer that falls behind the clock catches up instead of losing the
        // time. Otherwise a block written after the last one ended starts when it is written, as
        // on a real device that ran dry.
        if (const uint64_t start = m_startAt.exchange(kNotStarted); start != kNotStarted) {
            Anchor(std::max(start, EndMs()));
            m_started = true;
        } else if (!m_started) {
            if (const uint64_t now = GetClock().NowMs(); now > EndMs())
                Anchor(now);
        }
        // Ends are counted from the anchor in bytes, not block by block, so rounding never adds up.
        m_bytes += size;
        const uint64_t end = EndMs();
        while (GetClock().NowMs() < end) {
            if (cancel.load()) {
                Anchor(GetClock().NowMs()); // what was not heard is dropped
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    const char* Kind() const override { return "null"; }
    void StartAt(uint64_t atMs) override { m_startAt = atMs; }

private:
    static constexpr uint64_t kNotStarted = UINT64_MAX;

    uint64_t EndMs() const { return m_anchorMs + (m_bytes * 1000 + m_bytesPerSec - 1) / m_bytesPerSec; }
    void Anchor(uint64_t ms)
    {
        m_anchorMs = ms;
        m_bytes = 0;
    }

    uint64_t m_bytesPerSec;
    // Set by the thread that runs the stream, taken by the one that plays it.
    std::atomic<uint64_t> m_startAt{kNotStarted};
    // The player thread's own: the stream plays from m_anchorMs, m_bytes so far.
    bool m_started = false;
    uint64_t m_anchorMs = 0;
    uint64_t m_bytes = 0;
};


} // namespace

std::unique_ptr<AudioSink> OpenNullSink(const PcmFormat& format)
{
    if (!format.IsPlayable())
        return nullptr;
    return std::make_unique<NullSink>(format);
}

namespace {
std::mutex g_factoryMutex;
SinkFactory g_factory;
} // namespace

void SetDefaultSinkFactory(SinkFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<AudioSink> OpenDefaultSink(const PcmFormat& format)
{
    if (!format.IsPlayable())
        return nullptr;
    {
        std::lock_guard lock(g_factoryMutex);
        if (g_factory)
            return g_factory(format);
    }
    if (const char* choice = std::getenv("PELLIX_AUDIO_OUTPUT"); choice && std::strcmp(choice, "null") == 0)
        return OpenNullSink(format);
    // No server, no output: the caller tells the user rather than playing into nothing.
    return pulse::OpenSink(format);
}

bool HaveDefaultOutput()
{
    {
        std::lock_guard lock(g_factoryMutex);
        if (g_factory)
            return true;
    }
    if (const char* choice = std::getenv("PELLIX_AUDIO_OUTPUT"); choice && std::strcmp(choice, "null") == 0)
        return true;
    return pulse::ServerAvailable();
}

} // namespace pellix::media
