#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace pellix::media {

// Linear PCM, interleaved, little-endian.
struct PcmFormat {
    uint16_t channels = 1;
    uint32_t samplesPerSec = 44100;
    uint16_t bitsPerSample = 16;

    uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * ((bitsPerSample + 7) / 8)); }
    uint32_t BytesPerSec() const { return samplesPerSec * BlockAlign(); }
    // Only what the output can play: 1 or 2 channels, 8 or 16 bits, 8 to 192 kHz.
    bool IsPlayable() const;
    bool operator==(const PcmFormat&) const = default;
};

// Where the bytes of an output stream go. Play is called from one thread at a time and
// returns once the bytes have been consumed at the stream's real-time pace.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Plays size bytes; returns false early (dropping what was not yet heard) when cancel is
    // set by another thread.
    virtual bool Play(const uint8_t* data, size_t size, const std::atomic<bool>& cancel) = 0;
    // A short name for logs and tests: "null" or "pulse".
    virtual const char* Kind() const = 0;
    // The stream starts (again) at atMs on the platform clock: a run or a resume. An output paced
    // by that clock plays what follows back to back from there, however late the writing thread
    // hands it over; a device that keeps its own time has no use for it.
    virtual void StartAt(uint64_t /*atMs*/) {}
};

// The null device: consumes bytes at the format's rate on the platform clock, so a test that
// installs a virtual clock decides when a block is done. After StartAt it follows that clock
// exactly; without, a block written after the last one ended starts when it is written.
std::unique_ptr<AudioSink> OpenNullSink(const PcmFormat& format);

// The default output device: the null device when the environment sets PELLIX_AUDIO_OUTPUT=null,
// else the PulseAudio server's default output. Null without a server (no output device) and for
// an unplayable format.
std::unique_ptr<AudioSink> OpenDefaultSink(const PcmFormat& format);
// True when OpenDefaultSink has somewhere to play (a factory, the null output or a server).
bool HaveDefaultOutput();

// Replaces what OpenDefaultSink opens (tests: a recording or scripted output); an empty
// factory restores the default. Process-wide.
using SinkFactory = std::function<std::unique_ptr<AudioSink>(const PcmFormat&)>;
void SetDefaultSinkFactory(SinkFactory factory);

} // namespace pellix::media
