#pragma once
// Reading sound files for playback and the graph's file source. What a file holds is told by its
// content, never its name (recordings end in ".mpg"): RIFF/WAVE of 8- or 16-bit PCM, RIFF/WAVE
// holding MPEG Layer-3 (format tag 0x55), or a bare MPEG audio stream (an ID3v2 tag before it is
// skipped). Anything else is refused. Every chunk size is checked against the file; a data chunk
// running past the end is read up to the end, a cut last frame ends the stream early. mp3 is
// decoded by libmpg123 to 16-bit PCM. Nothing is allocated from a length the file gives.
#include "platform/media/AudioSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pellix::media {

class AudioFileReader {
public:
    enum class Kind { Pcm, RiffMp3, BareMp3 };

    // From a file (read as needed) or from bytes in memory. Null when refused. With measure
    // false an mp3's length is only estimated (from its header or size) until Measure runs;
    // a caller that decodes everything anyway counts the frames itself.
    static std::unique_ptr<AudioFileReader> OpenFile(const std::string& path, bool measure = true);
    static std::unique_ptr<AudioFileReader> OpenMemory(std::vector<uint8_t> bytes, bool measure = true);
    virtual ~AudioFileReader() = default;

    Kind GetKind() const { return m_kind; }
    // The decoded samples' format.
    const PcmFormat& Format() const { return m_format; }
    // Length in frames of decoded samples (mp3: measured by a scan of the frames, or estimated).
    uint64_t Frames() const { return m_frames; }
    // Decoded bytes from the current position, whole frames only; 0 at the end.
    virtual size_t Read(uint8_t* out, size_t capacity) = 0;
    // Moves to a frame (clamped to the end).
    virtual bool Seek(uint64_t frame) = 0;
    // Makes Frames() exact (mp3: a scan of every frame); false when the stream cannot be measured.
    virtual bool Measure() { return true; }

protected:
    Kind m_kind = Kind::Pcm;
    PcmFormat m_format;
    uint64_t m_frames = 0;
};

// MPEG Layer-3 encoding through libmp3lame, constant bit rate.
class Mp3Encoder {
public:
    // Input: 16-bit PCM of 1 or 2 channels; output: rate, channels and bit rate (kbit/s) as the
    // compressor's formats list them. Null for a combination libmp3lame does not offer.
    static std::unique_ptr<Mp3Encoder> Create(const PcmFormat& input, uint32_t outRate, uint16_t outChannels,
                                              uint32_t kbps);
    ~Mp3Encoder();
    // Appends encoded bytes for the samples to out.
    bool Encode(const uint8_t* pcm, size_t size, std::vector<uint8_t>& out);
    // Appends what is left at the end of the stream.
    bool Flush(std::vector<uint8_t>& out);
    // Frames of output samples per MPEG frame (1152 or 576).
    uint32_t SamplesPerFrame() const;

private:
    Mp3Encoder() = default;
    struct Lame;
    std::unique_ptr<Lame> m_lame;
    PcmFormat m_input;
    uint16_t m_outChannels = 1;
    // The channels lame takes, kept from call to call: a stream encodes without allocating.
    std::vector<int16_t> m_left, m_right;
};

// The output formats of the encoder in their fixed order: for each rate ascending, mono then
// stereo, each bit rate ascending.
struct Mp3Format {
    uint32_t rate;
    uint16_t channels;
    uint32_t kbps;
};
const std::vector<Mp3Format>& Mp3Formats();

// The bytes of a "fmt " chunk body: PCM gives the 16-byte form; MPEG Layer-3 the 30-byte
// WAVEFORMATEX with cbSize 12 and its layer-3 fields (id 1, padding off, block size, one frame
// per block, codec delay 1393), 0 bits per sample.
std::vector<uint8_t> PcmFormatChunk(const PcmFormat& format);
std::vector<uint8_t> Mp3FormatChunk(const Mp3Format& format);
// The RIFF/WAVE header before dataSize bytes of samples: "RIFF", "WAVE", "fmt " with the given
// body, for a coded format (body longer than 16 bytes) a "fact" chunk with the sample count,
// then the "data" chunk header. PCM gives the 44-byte header.
std::vector<uint8_t> RiffWaveHeader(const std::vector<uint8_t>& formatChunk, uint32_t dataSize, uint32_t factSamples);

} // namespace pellix::media
