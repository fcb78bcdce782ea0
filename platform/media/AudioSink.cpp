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
    explicit NullSink(const PcmFormat& format) : m_format(format) {}

    bool Play(const uint8_t*, size_t size, const std::atomic<bool>& cancel) override
    {
        // Blocks written back to back play back to back: a block starts where the previous one
        // ended unless the stream ran dry in between, as on a real device.
        const uint64_t bytesPerSec = m_format.BytesPerSec();
        const uint64_t durationMs = (static_cast<uint64_t>(size) * 1000 + bytesPerSec - 1) / bytesPerSec;
        const uint64_t now = GetClock().NowMs();
        const uint64_t end = std::max(now, m_endMs) + durationMs;
        while (GetClock().NowMs() < end) {
            if (cancel.load()) {
                m_endMs = GetClock().NowMs();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_endMs = end;
        return true;
    }

    const char* Kind() const override { return "null"; }

private:
    PcmFormat m_format;
    uint64_t m_endMs = 0;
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
