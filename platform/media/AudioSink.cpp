#include "platform/media/AudioSink.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef PELLIX_HAVE_PULSE
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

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

#ifdef PELLIX_HAVE_PULSE
class PulseSink final : public AudioSink {
public:
    static std::unique_ptr<AudioSink> Open(const PcmFormat& format)
    {
        pa_sample_spec sampleFormat{};
        sampleFormat.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        sampleFormat.channels = static_cast<uint8_t>(format.channels);
        sampleFormat.rate = format.samplesPerSec;
        // A short server buffer keeps "block done" close to "block heard" and makes a reset
        // quiet at once.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = format.BytesPerSec() / 10;
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        int error = 0;
        pa_simple* stream = pa_simple_new(nullptr, "Pellix", PA_STREAM_PLAYBACK, nullptr, "output", &sampleFormat,
                                          nullptr, &attr, &error);
        if (!stream)
            return nullptr;
        return std::unique_ptr<AudioSink>(new PulseSink(stream, format));
    }

    ~PulseSink() override
    {
        int error = 0;
        pa_simple_drain(m_stream, &error);
        pa_simple_free(m_stream);
    }

    bool Play(const uint8_t* data, size_t size, const std::atomic<bool>& cancel) override
    {
        // Written in slices of about 10 ms so that a cancel is seen quickly.
        const size_t slice = std::max<size_t>(m_format.BlockAlign(), m_format.BytesPerSec() / 100);
        size_t done = 0;
        while (done < size) {
            if (cancel.load()) {
                int error = 0;
                pa_simple_flush(m_stream, &error);
                return false;
            }
            const size_t n = std::min(slice, size - done);
            int error = 0;
            if (pa_simple_write(m_stream, data + done, n, &error) < 0)
                return false;
            done += n;
        }
        return true;
    }

    const char* Kind() const override { return "pulse"; }

private:
    PulseSink(pa_simple* stream, const PcmFormat& format) : m_stream(stream), m_format(format) {}
    pa_simple* m_stream;
    PcmFormat m_format;
};
#endif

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
#ifdef PELLIX_HAVE_PULSE
    const char* choice = std::getenv("PELLIX_AUDIO_OUTPUT");
    if (!choice || std::strcmp(choice, "null") != 0) {
        if (auto sink = PulseSink::Open(format))
            return sink;
    }
#endif
    return OpenNullSink(format);
}

} // namespace pellix::media
