/*
 * Reads audio from a file or a byte buffer, and writes WAV headers and MP3 data. OpenFile and
 * OpenMemory wrap the source in a Bytes object. OpenBytes first tries a RIFF/WAVE layout, then a
 * bare MPEG stream, and passes the resulting Layout to one of two readers. PcmReader copies whole
 * sample frames straight from the data chunk. Mp3Reader feeds mpg123 through read and seek
 * callbacks confined to the data range, and returns signed 16-bit samples. The writing half builds
 * fmt chunks and a RIFF header, and Mp3Encoder drives LAME at one of the combinations listed by
 * Mp3Formats.
 */
#include "platform/media/AudioFile.h"

#include <lame/lame.h>
#include <mpg123.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace pellix::media {
namespace {

// Little-endian: the bytes 78 56 34 12 give 0x12345678.
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Bytes read by position from a file or from memory.
class Bytes {
public:
    virtual ~Bytes() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to size bytes at offset; how many were read.
    virtual size_t ReadAt(uint64_t offset, void* out, size_t size) const = 0;

    // A short read counts as failure, so the parsers treat a truncated file like a malformed one.
    bool ReadExact(uint64_t offset, void* out, size_t size) const { return ReadAt(offset, out, size) == size; }
};

// Reads come through a block read ahead: an mp3 decoder asks for a few hundred bytes at a time,
// and a system call for each cost as much as decoding them.
class FileBytes final : public Bytes {
public:
    // Requests of this size or larger bypass the block and go straight to the file.
    static constexpr size_t kBlock = 65536;

    static std::unique_ptr<FileBytes> Open(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat st{};
        // Only regular files are accepted, so Size can come from st_size.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<FileBytes>(new FileBytes(fd, static_cast<uint64_t>(st.st_size)));
    }
    ~FileBytes() override { ::close(m_fd); }
    uint64_t Size() const override { return m_size; }
    size_t ReadAt(uint64_t offset, void* out, size_t size) const override
    {
        if (offset >= m_size)
            return 0;
        // Requests are clamped to the file's end. For example, 300 bytes asked for at 99900 in a
        // 100000-byte file become 100.
        size = static_cast<size_t>(std::min<uint64_t>(size, m_size - offset));
        if (size >= kBlock)
            return ReadFromFile(offset, out, size);
        // The block is refilled when any part of the request lies outside it. The new block starts
        // at offset, so a request smaller than kBlock then fits, unless the file turns out shorter
        // than fstat said.
        if (offset < m_blockStart || offset + size > m_blockStart + m_blockSize) {
            // The block is no bigger than the file (a short clip reads in one call).
            m_block.resize(static_cast<size_t>(std::min<uint64_t>(kBlock, m_size)));
            m_blockStart = offset;
            m_blockSize = ReadFromFile(offset, m_block.data(), static_cast<size_t>(std::min<uint64_t>(m_block.size(), m_size - offset)));
        }
        // n falls below size only when the refill came up short.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size, m_blockStart + m_blockSize - offset));
        std::memcpy(out, m_block.data() + (offset - m_blockStart), n);
        return n;
    }

private:
    FileBytes(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    // Loops over pread until the range is filled, an error occurs or the file ends, and returns
    // the count done so far.
    size_t ReadFromFile(uint64_t offset, void* out, size_t size) const
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(m_fd, static_cast<uint8_t*>(out) + done, size - done,
                                      static_cast<off_t>(offset + done));
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

    int m_fd;
    uint64_t m_size;
    // The cache changes inside the const ReadAt, hence these fields are mutable.
    mutable std::vector<uint8_t> m_block;
    mutable uint64_t m_blockStart = 0;
    mutable size_t m_blockSize = 0;
};

// Owns its bytes and clamps reads at the end, like FileBytes.
class MemoryBytes final : public Bytes {
public:
    explicit MemoryBytes(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    uint64_t Size() const override { return m_bytes.size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t size) const override
    {
        if (offset >= m_bytes.size())
            return 0;
        size = static_cast<size_t>(std::min<uint64_t>(size, m_bytes.size() - offset));
        std::memcpy(out, m_bytes.data() + offset, size);
        return size;
    }

private:
    std::vector<uint8_t> m_bytes;
};

// Where the samples lie and how they are coded.
struct Layout {
    AudioFileReader::Kind kind = AudioFileReader::Kind::Pcm;
    PcmFormat format;
    // Offsets count from the start of the Bytes. The readers never go past dataOffset + dataSize.
    uint64_t dataOffset = 0;
    uint64_t dataSize = 0;
};

// Format tags as stored in the first two bytes of a fmt chunk.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatMpegLayer3 = 0x55;

// RIFF/WAVE: the first "fmt " and the "data" after it; every size checked against the file.
bool ParseRiff(const Bytes& bytes, Layout& layout)
{
    uint8_t head[12];
    if (!bytes.ReadExact(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    // Chunks are searched only within the RIFF size declared in the header plus its 8-byte
    // preamble, capped at the real file size.
    const uint64_t end = std::min<uint64_t>(bytes.Size(), static_cast<uint64_t>(Le32(head + 4)) + 8);
    bool haveFormat = false;
    uint16_t tag = 0;
    uint64_t pos = 12;
    while (pos + 8 <= end) {
        uint8_t chunk[8];
        if (!bytes.ReadExact(pos, chunk, 8))
            return false;
        const uint64_t size = Le32(chunk + 4);
        const uint64_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            // Only the first 16 bytes of fmt are used, but its whole declared size must fit before
            // end.
            if (size < 16 || size > end - body || !bytes.ReadExact(body, fmt, 16))
                return false;
            tag = Le16(fmt);
            layout.format.channels = Le16(fmt + 2);
            layout.format.samplesPerSec = Le32(fmt + 4);
            layout.format.bitsPerSample = Le16(fmt + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            layout.dataOffset = body;
            // A data chunk longer than the file is read up to the file's end.
            layout.dataSize = std::min(size, end > body ? end - body : 0);
            if (tag == kFormatPcm) {
                if (!layout.format.IsPlayable())
                    return false;
                layout.kind = AudioFileReader::Kind::Pcm;
                // Trims a partial sample frame: with BlockAlign 4, 1001 bytes become 1000.
                layout.dataSize -= layout.dataSize % layout.format.BlockAlign();
                return true;
            }
            if (tag == kFormatMpegLayer3) {
                layout.kind = AudioFileReader::Kind::RiffMp3;
                return true;
            }
            return false; // a coding we do not read
        }
        // Any other chunk is skipped, but only if its size fits.
        if (size > end - body)
            return false;
        // Chunks are padded to even length: a 7-byte chunk at 12 puts the next header at 12+8+7+1
        // = 28.
        pos = body + size + (size & 1);
    }
    // No data chunk after a valid fmt was found.
    return false;
}

// The length of the MPEG audio frame whose header is h, or 0 when h is no Layer-III header.
size_t Mp3FrameLength(const uint8_t* h)
{
    // The first eleven bits must all be set.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 1: Layer III
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    // Version 1 is not among the three versions handled, and these bitrate and rate indices are
    // rejected.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static const int kBitrates[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static const int kRates[3] = {44100, 48000, 32000};
    const int kbps = kBitrates[version == 3 ? 0 : 1][bitrateIndex];
    // The MPEG-1 rates are halved for version 2 and quartered for version 0. For example,
    // rateIndex 1 with version 2 gives 24000.
    const int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int padding = (h[2] >> 1) & 1;
    // For example, MPEG-1 at 128 kbps and 44100 Hz gives 144*128000/44100 = 417 bytes, or 418 with
    // the padding bit.
    return static_cast<size_t>((version == 3 ? 144 : 72) * kbps * 1000 / rate + padding);
}

// A bare MPEG stream: after an ID3v2 tag, two Layer-III frames in a row (or one that ends the file).
bool ParseBareMp3(const Bytes& bytes, Layout& layout)
{
    uint64_t pos = 0;
    uint8_t h[10];
    if (bytes.ReadExact(0, h, 10) && std::memcmp(h, "ID3", 3) == 0) {
        // Each tag-size byte holds 7 bits. A byte with its high bit set is refused.
        if ((h[6] | h[7] | h[8] | h[9]) & 0x80)
            return false;
        // For example, size bytes 00 00 02 01 give 2<<7|1 = 257, so the frames start at 267.
        // Another 10 bytes are added when the footer flag is set.
        pos = 10 + (static_cast<uint64_t>(h[6]) << 21 | h[7] << 14 | h[8] << 7 | h[9]) + ((h[5] & 0x10) ? 10 : 0);
    }
    if (!bytes.ReadExact(pos, h, 4))
        return false;
    const size_t length = Mp3FrameLength(h);
    if (length == 0 || pos + length > bytes.Size())
        return false;
    // The second header is checked only if there is room for it. A single frame ending exactly at
    // the file's end is accepted.
    if (pos + length + 4 <= bytes.Size()) {
        if (!bytes.ReadExact(pos + length, h, 4) || Mp3FrameLength(h) == 0)
            return false;
    }
    layout.kind = AudioFileReader::Kind::BareMp3;
    layout.dataOffset = pos;
    // The stream runs to the end of the file, including anything that follows the last frame.
    layout.dataSize = bytes.Size() - pos;
    return true;
}

class PcmReader final : public AudioFileReader {
public:
    PcmReader(std::unique_ptr<Bytes> bytes, const Layout& layout) : m_bytes(std::move(bytes)), m_layout(layout)
    {
        m_kind = Kind::Pcm;
        m_format = layout.format;
        // Frames are counted in whole sample frames of BlockAlign bytes.
        m_frames = layout.dataSize / layout.format.BlockAlign();
    }
    size_t Read(uint8_t* out, size_t capacity) override
    {
        const size_t align = m_format.BlockAlign();
        const uint64_t left = m_layout.dataSize - m_pos;
        // Capacity is rounded down to whole frames: with align 4, 1023 becomes 1020.
        size_t n = static_cast<size_t>(std::min<uint64_t>(capacity - capacity % align, left));
        n = m_bytes->ReadAt(m_layout.dataOffset + m_pos, out, n);
        // A short read is trimmed too, so m_pos always stays on a frame boundary.
        n -= n % align;
        m_pos += n;
        return n;
    }
    bool Seek(uint64_t frame) override
    {
        // A seek past the end lands on the end, and Read then returns 0.
        m_pos = std::min(frame, m_frames) * m_format.BlockAlign();
        return true;
    }

private:
    std::unique_ptr<Bytes> m_bytes;
    Layout m_layout;
    uint64_t m_pos = 0;
};

void InitMpg123()
{
    // Initialises the library once per process, even when readers open on several threads.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

class Mp3Reader final : public AudioFileReader {
public:
    static std::unique_ptr<AudioFileReader> Open(std::unique_ptr<Bytes> bytes, const Layout& layout)
    {
        InitMpg123();
        std::unique_ptr<Mp3Reader> reader(new Mp3Reader(std::move(bytes), layout));
        // The decoder handle keeps a pointer to this heap object. If Start fails, the destructor
        // releases whatever it had created.
        return reader->Start() ? std::move(reader) : nullptr;
    }
    ~Mp3Reader() override
    {
        if (m_handle) {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
    }

    size_t Read(uint8_t* out, size_t capacity) override
    {
        const size_t align = m_format.BlockAlign();
        size_t done = 0;
        // Only whole frames are requested, and the result is trimmed again before returning.
        capacity -= capacity % align;
        while (done < capacity && !m_ended) {
            size_t n = 0;
            const int rc = mpg123_read(m_handle, out + done, capacity - done, &n);
            done += n;
            if (rc == MPG123_DONE || (rc != MPG123_OK && rc != MPG123_NEW_FORMAT && n == 0))
                m_ended = true; // the end, or a broken frame: the stream ends here
            else if (rc == MPG123_NEW_FORMAT)
                m_ended = !SameFormat(); // a stream changing its format midway ends there
        }
        return done - done % align;
    }

    bool Seek(uint64_t frame) override
    {
        m_ended = false;
        // Clears m_ended so Read resumes. The position is in sample frames, clamped to the known
        // length.
        return mpg123_seek(m_handle, static_cast<off_t>(std::min(frame, m_frames)), SEEK_SET) >= 0;
    }

private:
    Mp3Reader(std::unique_ptr<Bytes> bytes, const Layout& layout) : m_bytes(std::move(bytes)), m_layout(layout)
    {
        m_kind = layout.kind;
    }

    // mpg123's read callback. It sees only the data range, as offsets from dataOffset, and never
    // reads past dataSize.
    static mpg123_ssize_t OnRead(void* self, void* out, size_t size)
    {
        auto* reader = static_cast<Mp3Reader*>(self);
        const uint64_t left = reader->m_layout.dataSize - reader->m_pos;
        const size_t n = reader->m_bytes->ReadAt(reader->m_layout.dataOffset + reader->m_pos, out,
                                                 static_cast<size_t>(std::min<uint64_t>(size, left)));
        reader->m_pos += n;
        return static_cast<mpg123_ssize_t>(n);
    }
    // SEEK_END is measured from dataSize. A target outside 0..dataSize returns -1 and leaves m_pos
    // unchanged.
    static off_t OnSeek(void* self, off_t offset, int whence)
    {
        auto* reader = static_cast<Mp3Reader*>(self);
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(reader->m_pos)
                                                                     : static_cast<int64_t>(reader->m_layout.dataSize);
        const int64_t target = base + offset;
        if (target < 0 || target > static_cast<int64_t>(reader->m_layout.dataSize))
            return -1;
        reader->m_pos = static_cast<uint64_t>(target);
        return static_cast<off_t>(target);
    }

    // The encoding is not compared, since Start enables only signed 16-bit output.
    bool SameFormat()
    {
        long rate = 0;
        int channels = 0, encoding = 0;
        return mpg123_getformat(m_handle, &rate, &channels, &encoding) == MPG123_OK &&
               static_cast<uint32_t>(rate) == m_format.samplesPerSec && channels == m_format.channels;
    }

    bool Start()
    {
        int error = 0;
        m_handle = mpg123_new(nullptr, &error);
        if (!m_handle)
            return false;
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Junk inside the stream ends it rather than being searched through.
        mpg123_param(m_handle, MPG123_RESYNC_LIMIT, 2048, 0);
        // Clears every output format, then enables each supported rate in mono and stereo with
        // signed 16-bit samples only.
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The reader passes this as the callback handle, so OnRead and OnSeek reach m_bytes and
        // m_pos.
        if (mpg123_replace_reader_handle(m_handle, &Mp3Reader::OnRead, &Mp3Reader::OnSeek, nullptr) != MPG123_OK ||
            mpg123_open_handle(m_handle, this) != MPG123_OK)
            return false;
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16)
            return false;
        m_format = PcmFormat{static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16};
        if (!m_format.IsPlayable())
            return false;
        // The length comes from what mpg123 knows after opening. Measure replaces it with the
        // result of a full scan.
        const off_t length = mpg123_length(m_handle);
        if (length <= 0)
            return false;
        m_frames = static_cast<uint64_t>(length);
        return true;
    }

public:
    // Scans the whole stream for its exact length, then rewinds to the start so reading begins at
    // frame 0.
    bool Measure() override
    {
        if (mpg123_scan(m_handle) != MPG123_OK)
            return false;
        const off_t length = mpg123_length(m_handle);
        if (length <= 0)
            return false;
        m_frames = static_cast<uint64_t>(length);
        m_ended = false;
        return mpg123_seek(m_handle, 0, SEEK_SET) >= 0;
    }

private:

    std::unique_ptr<Bytes> m_bytes;
    Layout m_layout;
    uint64_t m_pos = 0;
    mpg123_handle* m_handle = nullptr;
    bool m_ended = false;
};

std::unique_ptr<AudioFileReader> OpenBytes(std::unique_ptr<Bytes> bytes, bool measure)
{
    if (!bytes)
        return nullptr;
    Layout layout;
    if (!ParseRiff(*bytes, layout)) {
        // ParseRiff may have filled part of the layout before failing.
        layout = Layout{};
        uint8_t head[4]{};
        // A RIFF image that fails its checks is refused, never taken for a bare stream.
        if ((bytes->ReadExact(0, head, 4) && std::memcmp(head, "RIFF", 4) == 0) || !ParseBareMp3(*bytes, layout))
            return nullptr;
    }
    if (layout.kind == AudioFileReader::Kind::Pcm) {
        // A PCM file with no whole frame of data is refused.
        if (layout.dataSize == 0)
            return nullptr;
        return std::make_unique<PcmReader>(std::move(bytes), layout);
    }
    auto reader = Mp3Reader::Open(std::move(bytes), layout);
    // The full scan runs only when asked for, and its failure refuses the file.
    if (reader && measure && !reader->Measure())
        return nullptr;
    return reader;
}

} // namespace

std::unique_ptr<AudioFileReader> AudioFileReader::OpenFile(const std::string& path, bool measure)
{
    return OpenBytes(FileBytes::Open(path), measure);
}

std::unique_ptr<AudioFileReader> AudioFileReader::OpenMemory(std::vector<uint8_t> bytes, bool measure)
{
    return OpenBytes(std::make_unique<MemoryBytes>(std::move(bytes)), measure);
}

namespace {
// Writes little-endian: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    // Byte by byte, as Put32: gcc 12 warns of an overflow in a range insert into an empty vector.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}
} // namespace

// Builds a 16-byte PCM fmt body, which RiffWaveHeader treats as uncoded.
std::vector<uint8_t> PcmFormatChunk(const PcmFormat& format)
{
    std::vector<uint8_t> out;
    Put16(out, kFormatPcm);
    Put16(out, format.channels);
    Put32(out, format.samplesPerSec);
    Put32(out, format.BytesPerSec());
    Put16(out, format.BlockAlign());
    Put16(out, format.bitsPerSample);
    return out;
}

// Builds a 30-byte MPEG Layer-3 fmt body, long enough that RiffWaveHeader adds a fact chunk.
std::vector<uint8_t> Mp3FormatChunk(const Mp3Format& format)
{
    std::vector<uint8_t> out;
    Put16(out, kFormatMpegLayer3);
    Put16(out, format.channels);
    Put32(out, format.rate);
    // The byte rate follows from the bitrate: 128 kbps gives 16000.
    Put32(out, format.kbps * 1000 / 8);
    Put16(out, 1); // block align
    Put16(out, 0); // bits per sample
    Put16(out, 12); // cbSize
    Put16(out, 1);  // MPEGLAYER3_ID_MPEG
    Put32(out, 2);  // MPEGLAYER3_FLAG_PADDING_OFF
    const uint32_t samplesPerFrame = format.rate >= 32000 ? 1152 : 576;
    // For example, 44100 Hz at 128 kbps gives 1152/8*128000/44100 = 417, the same as
    // Mp3FrameLength without padding.
    Put16(out, samplesPerFrame / 8 * format.kbps * 1000 / format.rate); // bytes per frame
    Put16(out, 1);    // frames per block
    Put16(out, 1393); // codec delay
    return out;
}

std::vector<uint8_t> RiffWaveHeader(const std::vector<uint8_t>& formatChunk, uint32_t dataSize, uint32_t factSamples)
{
    const bool coded = formatChunk.size() > 16;
    const uint32_t fmtSize = static_cast<uint32_t>(formatChunk.size());
    // For example, a 16-byte PCM body gives 12+8+16+8 = 44. A 30-byte MP3 body gives 12+8+30+12+8
    // = 70.
    const uint32_t headerSize = 12 + 8 + fmtSize + (fmtSize & 1) + (coded ? 12 : 0) + 8;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size counts everything after its first 8 bytes, including a pad byte when dataSize
    // is odd. The header itself never writes that byte.
    Put32(out, headerSize - 8 + dataSize + (dataSize & 1));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, fmtSize);
    out.insert(out.end(), formatChunk.begin(), formatChunk.end());
    if (fmtSize & 1)
        out.push_back(0);
    if (coded) {
        PutTag(out, "fact");
        Put32(out, 4);
        Put32(out, factSamples);
    }
    PutTag(out, "data");
    Put32(out, dataSize);
    return out;
}

// --- encoder ---------------------------------------------------------------------------------

const std::vector<Mp3Format>& Mp3Formats()
{
    // The list is built once, on first use.
    static const std::vector<Mp3Format> formats = [] {
        std::vector<Mp3Format> list;
        const uint32_t mpeg25[] = {8, 16, 24, 32, 40, 48, 56, 64};
        const uint32_t mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
        const uint32_t mpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        auto add = [&](uint32_t rate, const uint32_t* rates, size_t n) {
            for (uint16_t channels : {uint16_t{1}, uint16_t{2}})
                for (size_t i = 0; i < n; ++i)
                    list.push_back({rate, channels, rates[i]});
        };
        // For each rate the list holds mono then stereo, each at every bitrate of that rate's row.
        for (uint32_t rate : {8000u, 11025u, 12000u})
            add(rate, mpeg25, std::size(mpeg25));
        for (uint32_t rate : {16000u, 22050u, 24000u})
            add(rate, mpeg2, std::size(mpeg2));
        for (uint32_t rate : {32000u, 44100u, 48000u})
            add(rate, mpeg1, std::size(mpeg1));
        return list;
    }();
    return formats;
}

struct Mp3Encoder::Lame {
    lame_global_flags* flags = nullptr;
    ~Lame()
    {
        if (flags)
            lame_close(flags);
    }
};

std::unique_ptr<Mp3Encoder> Mp3Encoder::Create(const PcmFormat& input, uint32_t outRate, uint16_t outChannels,
                                               uint32_t kbps)
{
    // Only 16-bit input is taken, since Encode reads every sample as two bytes.
    if (input.bitsPerSample != 16 || !input.IsPlayable())
        return nullptr;
    const auto& formats = Mp3Formats();
    // The exact rate, channel and bitrate combination must appear in Mp3Formats.
    if (std::none_of(formats.begin(), formats.end(), [&](const Mp3Format& f) {
            return f.rate == outRate && f.channels == outChannels && f.kbps == kbps;
        }))
        return nullptr;
    std::unique_ptr<Mp3Encoder> encoder(new Mp3Encoder);
    encoder->m_lame = std::make_unique<Lame>();
    encoder->m_input = input;
    encoder->m_outChannels = outChannels;
    lame_global_flags* lame = encoder->m_lame->flags = lame_init();
    // Returning here lets the unique_ptr and Lame destructors release whatever was created.
    if (!lame)
        return nullptr;
    lame_set_num_channels(lame, outChannels);
    lame_set_in_samplerate(lame, static_cast<int>(input.samplesPerSec));
    lame_set_out_samplerate(lame, static_cast<int>(outRate));
    lame_set_brate(lame, static_cast<int>(kbps));
    lame_set_mode(lame, outChannels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0)
        return nullptr;
    return encoder;
}

Mp3Encoder::~Mp3Encoder() = default;

uint32_t Mp3Encoder::SamplesPerFrame() const
{
    return static_cast<uint32_t>(lame_get_framesize(m_lame->flags));
}

bool Mp3Encoder::Encode(const uint8_t* pcm, size_t size, std::vector<uint8_t>& out)
{
    // A trailing partial frame is dropped, not kept for the next call.
    const size_t frames = size / m_input.BlockAlign();
    if (frames == 0)
        return true;
    // The encoder takes the output's channel count: mono is doubled, stereo mixed down.
    const bool stereoOut = m_outChannels == 2;
    const size_t align = m_input.BlockAlign();
    // With mono input both reads hit the same sample, so l equals r.
    const size_t rightOffset = m_input.channels == 2 ? 2 : 0;
    m_left.resize(frames);
    m_right.resize(stereoOut ? frames : 0);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* p = pcm + i * align;
        const auto l = static_cast<int16_t>(Le16(p));
        const auto r = static_cast<int16_t>(Le16(p + rightOffset));
        if (stereoOut) {
            m_left[i] = l;
            m_right[i] = r;
        } else {
            // Stereo is mixed down by averaging: l = 1000 and r = -3000 give -1000. Mono input
            // passes unchanged.
            m_left[i] = static_cast<int16_t>((l + r) / 2);
        }
    }
    const size_t capacity = frames * 5 / 4 + 7200;
    const size_t start = out.size();
    out.resize(start + capacity);
    const int n = lame_encode_buffer(m_lame->flags, m_left.data(), stereoOut ? m_right.data() : m_left.data(),
                                     static_cast<int>(frames), out.data() + start, static_cast<int>(capacity));
    // The buffer is cut back to what LAME wrote. On a negative result nothing is appended and
    // false is returned.
    out.resize(start + std::max(n, 0));
    return n >= 0;
}

// Writes out what LAME still holds. It belongs after the last Encode, and its bytes go to the same
// vector.
bool Mp3Encoder::Flush(std::vector<uint8_t>& out)
{
    const size_t start = out.size();
    out.resize(start + 7200);
    const int n = lame_encode_flush(m_lame->flags, out.data() + start, 7200);
    out.resize(start + std::max(n, 0));
    return n >= 0;
}

} // namespace pellix::media
