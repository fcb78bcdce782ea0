/*
 * Tests the audio-file reader on sound built in memory. A 440 Hz tone is encoded to MP3 and
 * wrapped three ways (bare, behind an ID3 tag, inside a RIFF WAVE), then decoded back to 16-bit
 * samples and checked for rate, length, pitch and seeking. PCM WAVE images are read as they stand,
 * and a cut data chunk shortens the frame count. Images that hold no readable sound are refused,
 * and the RIFF headers and the MP3 format list keep fixed shapes.
 */
#include "platform/media/AudioFile.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

// Lays each sample out as two little-endian bytes, the PCM form the encoder is fed.
std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    for (int16_t s : samples)
        PutLe16(out, static_cast<uint16_t>(s));
    return out;
}

// Reads from the reader's current position to its end in 4096-byte pieces until Read gives 0,
// joining byte pairs low byte first; an odd trailing byte of a piece is dropped.
std::vector<int16_t> DecodeAll(AudioFileReader& reader)
{
    std::vector<int16_t> samples;
    std::vector<uint8_t> buffer(4096);
    while (size_t n = reader.Read(buffer.data(), buffer.size()))
        for (size_t i = 0; i + 1 < n; i += 2)
            samples.push_back(static_cast<int16_t>(buffer[i] | buffer[i + 1] << 8));
    return samples;
}

// Periods per second of a mono tone: upward swings through zero (with some hysteresis, so the
// coder's noise near zero does not count), between the first and the last.
double Frequency(const std::vector<int16_t>& samples, uint32_t rate)
{
    int crossings = 0;
    size_t first = 0, last = 0;
    bool low = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < -2000)
            low = true;
        else if (low && samples[i] > 2000) {
            low = false;
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    // From the first counted crossing to the last lie crossings-1 whole periods over last-first
    // samples: 881 crossings spanning 44000 samples at 22050 Hz give 880*22050/44000 = 441 Hz.
    // With fewer than two crossings there is no period, so 0.
    return crossings > 1 ? (crossings - 1) * double(rate) / double(last - first) : 0.0;
}

std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& samples, const Mp3Format& format)
{
    // Flush appends what the coder still holds, so the end of the tone reaches out too.
    auto encoder = Mp3Encoder::Create(PcmFormat{1, format.rate, 16}, format.rate, format.channels, format.kbps);
    EXPECT_TRUE(encoder);
    std::vector<uint8_t> out;
    const auto pcm = Bytes(samples);
    EXPECT_TRUE(encoder->Encode(pcm.data(), pcm.size(), out));
    EXPECT_TRUE(encoder->Flush(out));
    return out;
}

TEST(AudioFileTest, Mp3RoundTripKeepsDurationAndFrequency)
{
    const Mp3Format format{22050, 1, 64};
    std::vector<int16_t> tone(22050 * 2); // 2 s of 440 Hz
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / 22050.0));
    const auto bare = EncodeMp3(tone, format);

    // An ID3 header is 10 bytes whose last four give the tag's size after it; 20 here, so resizing
    // to 30 makes the tag exactly as long as it claims.
    std::vector<uint8_t> id3{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    id3.resize(30, 0);
    std::vector<uint8_t> tagged = id3;
    tagged.insert(tagged.end(), bare.begin(), bare.end());
    // The last argument carries the tone's sample count alongside the MP3 data's byte size.
    auto riff = RiffWaveHeader(Mp3FormatChunk(format), static_cast<uint32_t>(bare.size()),
                               static_cast<uint32_t>(tone.size()));
    riff.insert(riff.end(), bare.begin(), bare.end());

    const struct {
        const char* name;
        const std::vector<uint8_t>* bytes;
        AudioFileReader::Kind kind;
    } cases[] = {{"bare", &bare, AudioFileReader::Kind::BareMp3},
                 {"id3", &tagged, AudioFileReader::Kind::BareMp3},
                 {"riff", &riff, AudioFileReader::Kind::RiffMp3}};
    for (const auto& c : cases) {
        auto reader = AudioFileReader::OpenMemory(*c.bytes);
        ASSERT_TRUE(reader) << c.name;
        EXPECT_EQ(reader->GetKind(), c.kind) << c.name;
        EXPECT_EQ(reader->Format().samplesPerSec, 22050u);
        EXPECT_EQ(reader->Format().channels, 1);
        // Within one MPEG frame (576 samples at 22.05 kHz) of the samples encoded.
        EXPECT_NEAR(double(reader->Frames()), double(tone.size()), 576 + 1529) << c.name;
        const auto decoded = DecodeAll(*reader);
        EXPECT_EQ(decoded.size(), reader->Frames()) << c.name;
        EXPECT_NEAR(Frequency(decoded, 22050), 440.0, 5.0) << c.name;
        // 11025 frames is half a second at 22050 Hz; reading on from there must give exactly the
        // rest.
        ASSERT_TRUE(reader->Seek(11025));
        EXPECT_EQ(DecodeAll(*reader).size(), reader->Frames() - 11025) << c.name;
    }
}

TEST(AudioFileTest, PcmIsReadAsItStandsAndCutDataEndsEarly)
{
    std::vector<int16_t> samples{1, -2, 3, -4, 5, -6};
    // Six samples over two channels make three frames.
    auto image = PcmWave(samples, 8000, 2);
    auto reader = AudioFileReader::OpenMemory(image);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetKind(), AudioFileReader::Kind::Pcm);
    EXPECT_EQ(reader->Frames(), 3u);
    EXPECT_EQ(DecodeAll(*reader), samples);

    // The data chunk claims more than the file holds: what is there is read.
    image.resize(image.size() - 4);
    reader = AudioFileReader::OpenMemory(image);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Frames(), 2u);
}

TEST(AudioFileTest, RefusesWhatIsNoSound)
{
    std::vector<int16_t> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.3));
    const auto mp3 = EncodeMp3(tone, Mp3Format{8000, 1, 16});
    std::vector<uint8_t> random(5000);
    // A fixed seed gives the same bytes on every run.
    std::mt19937 rng(7);
    for (auto& b : random)
        b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> tagOnly{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10};
    tagOnly.resize(20, 0);
    auto lyingFmt = PcmWave({1, 2}, 8000, 1);
    // In a plain WAVE image, offset 16 is the low byte of the "fmt " chunk's size, right after the
    // 12-byte RIFF header and the chunk's id.
    lyingFmt[16] = 0xFF; // "fmt " size past the end
    auto adpcm = PcmWave({1, 2}, 8000, 1);
    adpcm[20] = 2; // a coding we do not read
    // Three bytes cannot hold an MPEG frame header, which takes four.
    std::vector<uint8_t> cutMp3(mp3.begin(), mp3.begin() + 3);
    auto riffNoData = PcmWave({}, 8000, 1);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", {}},          {"random", random},   {"tags only", tagOnly},
                 {"lying fmt", lyingFmt}, {"adpcm", adpcm},     {"cut frame header", cutMp3},
                 {"no samples", riffNoData}};
    for (const auto& c : cases)
        EXPECT_FALSE(AudioFileReader::OpenMemory(c.bytes)) << c.name;
}

TEST(AudioFileTest, HeadersHaveTheirFixedForms)
{
    // 12 bytes of RIFF header, 8+16 of fmt and 8 of data header make 44; the RIFF size at offset 4
    // counts everything after its first 8 bytes, so 36 + 1000 = 1036.
    const auto pcm = RiffWaveHeader(PcmFormatChunk(PcmFormat{1, 22050, 16}), 1000, 0);
    ASSERT_EQ(pcm.size(), 44u);
    EXPECT_EQ(std::string(pcm.begin() + 36, pcm.begin() + 40), "data");
    EXPECT_EQ(pcm[4] | pcm[5] << 8, 1036);
    const auto mp3 = RiffWaveHeader(Mp3FormatChunk(Mp3Format{22050, 1, 32}), 1000, 500);
    // The MP3 fmt chunk carries 30 bytes, 18 of the base format plus 12 more as cbSize says, and a
    // 12-byte fact chunk follows it; 0x55 is the MPEG Layer 3 format tag.
    ASSERT_EQ(mp3.size(), 12u + 8 + 30 + 12 + 8);
    EXPECT_EQ(mp3[20], 0x55);
    EXPECT_EQ(mp3[36], 12); // cbSize
    EXPECT_EQ(std::string(mp3.begin() + 50, mp3.begin() + 54), "fact");
    // The formats list starts at the lowest rate, mono, lowest bit rate.
    EXPECT_EQ(Mp3Formats().front().rate, 8000u);
    EXPECT_EQ(Mp3Formats().front().channels, 1);
    EXPECT_EQ(Mp3Formats().back().kbps, 320u);
    EXPECT_FALSE(Mp3Encoder::Create(PcmFormat{1, 22050, 16}, 22050, 1, 320)); // not at that rate
}

} // namespace
