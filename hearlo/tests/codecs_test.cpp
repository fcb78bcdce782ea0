// The compressor list, its formats' names, the automatic and the stored choice.
#include "hearlo/AbstractAudioinClass2.h"
#include "hearlo/tests/HearloTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace hearlo_test;
using pellix::media::ScriptedCompressor;

namespace {

// Builds an audio media type whose format block holds the given bytes, as a compressor would
// report it. Both blocks come from CoTaskMemAlloc so that DeleteMediaType, which frees them with
// the COM task allocator, can release the whole thing.
AM_MEDIA_TYPE* MediaType(const std::vector<uint8_t>& format)
{
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    *type = AM_MEDIA_TYPE{};
    type->majortype = MEDIATYPE_Audio;
    type->formattype = FORMAT_WaveFormatEx;
    type->cbFormat = static_cast<ULONG>(format.size());
    type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(format.size()));
    std::memcpy(type->pbFormat, format.data(), format.size());
    return type;
}

} // namespace

// The kbps figure is bytes per second times 8, divided by 1000 and truncated, so 44100 gives
// 352800 and then 352. The kHz figure truncates the same way, so 22050 gives 22.
TEST(CodecFormat, FormatAsStringInUnsigned32BitArithmetic)
{
    struct Case {
        WORD channels;
        DWORD rate;
        WORD bits;
        DWORD bytes;
        const char* text;
    } cases[] = {
        {1, 24000, 0, 7000, "Mono - 24 kHz - 0 Bit - 56 kbps"},
        {2, 44100, 16, 176400, "Stereo - 44 kHz - 16 Bit - 1411 kbps"},
        {1, 22050, 16, 44100, "Mono - 22 kHz - 16 Bit - 352 kbps"},
        // bytes x 8 wraps around in 32 bits as the stored names were made.
        {1, 8000, 16, 0x20000001u, "Mono - 8 kHz - 16 Bit - 0 kbps"},
    };
    // In the wrapping case, 0x20000001 times 8 is 0x100000008, which keeps only 8 in 32 bits, so
    // the text shows 0 kbps.
    for (const Case& c : cases) {
        AM_MEDIA_TYPE* type = MediaType(WaveFormatBytes(c.channels, c.rate, c.bits, c.bytes));
        CDSCodecFormat format(type);
        // The media type is freed before FormatAsString runs, so each case also checks that
        // CDSCodecFormat keeps its own copy of the format.
        DeleteMediaType(type);
        EXPECT_EQ(std::string(format.FormatAsString()), c.text);
    }
    // A default format with no media type is expected to answer all-ones values rather than zero.
    const CDSCodecFormat none;
    EXPECT_EQ(none.NumberOfChannels(), 0xFFFF);
    EXPECT_EQ(none.SamplesPerSecond(), 0xFFFFFFFFu);
    EXPECT_EQ(none.BitsPerSample(), 0xFFFF);
}

TEST(CodecFormat, CopiesOwnTheirMediaType)
{
    AM_MEDIA_TYPE* type = MediaType(WaveFormatBytes(1, 24000, 0, 7000));
    auto original = std::make_unique<CDSCodecFormat>(type);
    DeleteMediaType(type);
    // The copy constructor and the assignment must each take their own media type, so that the
    // reset below frees only the original's.
    CDSCodecFormat copy(*original);
    CDSCodecFormat assigned;
    assigned = *original;
    original.reset(); // a shared media type would now be freed under the copies
    EXPECT_EQ(copy.SamplesPerSecond(), 24000u);
    EXPECT_EQ(assigned.BytesPerSec(), 7000u);
}

class CodecList : public HearloFixture {};

TEST_F(CodecList, ListStartsWithNoCompressionAndDropsNarrowFormats)
{
    // "Eight Bit" offers only 8-bit formats and is expected to vanish. "Mixed" stays with just its
    // 16-bit format, so its size is 1, and the MPEG format with 0 bits is kept.
    pellix::media::SetScriptedCompressors({
        {"MPEG Layer-3", {WaveFormatBytes(1, 24000, 0, 7000)}},
        {"Eight Bit", {WaveFormatBytes(1, 22050, 8, 22050), WaveFormatBytes(2, 22050, 8, 44100)}},
        {"Mixed", {WaveFormatBytes(1, 22050, 8, 22050), WaveFormatBytes(1, 22050, 16, 44100)}},
    });
    CAbstractAudioinClass2 audio(1);
    // There are three entries: the no-compression entry first with no formats, then the two
    // surviving compressors. The info text counts that first entry too.
    ASSERT_EQ(audio.m_arCodecs.size(), 3u);
    EXPECT_EQ(std::string(audio.m_arCodecs[0]->m_strName), "<Keine Komprimierung>");
    EXPECT_EQ(audio.m_arCodecs[0]->GetSize(), 0);
    EXPECT_EQ(std::string(audio.m_arCodecs[1]->m_strName), "MPEG Layer-3");
    EXPECT_EQ(std::string(audio.m_arCodecs[2]->m_strName), "Mixed");
    EXPECT_EQ(audio.m_arCodecs[2]->GetSize(), 1);
    EXPECT_EQ(std::string(audio.m_strCodecInfo), "Zahl der Codecs: 3");
}

TEST_F(CodecList, SwitchedOffDirectXLeavesTheListEmpty)
{
    // With DirectX use switched off in the application, no compressors are listed and the info
    // text says why.
    m_app->m_bUseDirectX = 0;
    CAbstractAudioinClass2 audio(1);
    EXPECT_TRUE(audio.m_arCodecs.empty());
    EXPECT_EQ(std::string(audio.m_strCodecInfo), "DirectX Benutzung abgestellt");
}

TEST_F(CodecList, FindBestCodec)
{
    // Each case scripts the compressors, asks for mono or stereo at 24000 Hz, and names the
    // expected compressor and format text, or nullptr when FindBestCodec should return 0.
    struct Case {
        const char* what;
        std::vector<ScriptedCompressor> compressors;
        int stereo;
        const char* codec; // null: nothing found
        const char* format;
    } cases[] = {
        {"preference hit without the byte rate",
         {{"Other", {WaveFormatBytes(1, 44100, 16, 88200)}},
          {"MPEG Layer-3", {WaveFormatBytes(2, 24000, 0, 7000), WaveFormatBytes(1, 24000, 0, 4000), WaveFormatBytes(1, 24000, 0, 6000)}}},
         0, "MPEG Layer-3", "Mono - 24 kHz - 0 Bit - 32 kbps"},
        {"preference with the exact byte rate",
         {{"MPEG Layer-3", {WaveFormatBytes(1, 24000, 0, 4000), WaveFormatBytes(1, 24000, 0, 56000)}}},
         0, "MPEG Layer-3", "Mono - 24 kHz - 0 Bit - 448 kbps"},
        {"second preference in stereo",
         {{"WMAudio Encoder DMO", {WaveFormatBytes(1, 32000, 0, 7000), WaveFormatBytes(2, 32000, 0, 7000)}}},
         1, "WMAudio Encoder DMO", "Stereo - 32 kHz - 0 Bit - 56 kbps"},
        {"stage 2: highest byte rate at or above 24000 Hz, PCM left out",
         {{"PCM", {WaveFormatBytes(1, 48000, 16, 96000)}},
          {"A", {WaveFormatBytes(1, 24000, 16, 48000), WaveFormatBytes(1, 16000, 16, 90000)}},
          {"B", {WaveFormatBytes(1, 32000, 0, 8000), WaveFormatBytes(1, 44100, 16, 88200), WaveFormatBytes(2, 48000, 16, 192000)}}},
         0, "B", "Mono - 44 kHz - 16 Bit - 705 kbps"},
        {"stage 2 steps the minimum down by 100 Hz",
         {{"A", {WaveFormatBytes(1, 8000, 16, 16000), WaveFormatBytes(1, 22050, 16, 44100)}}},
         0, "A", "Mono - 22 kHz - 16 Bit - 352 kbps"},
        {"nothing in the wanted layout", {{"A", {WaveFormatBytes(2, 22050, 16, 88200)}}}, 0, nullptr, nullptr},
    };
    // In stage 2, with no preferred name and PCM left out, the mono formats at 24000 Hz or more
    // are A's 48000 and B's 8000 and 88200 bytes/s. 88200 wins and gives 705 kbps, while A's 90000
    // is below the rate and B's 192000 is stereo. In the step-down case the minimum falls from
    // 24000 in 100 Hz steps until 22050 qualifies, while 8000 stays too low.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pellix::media::SetScriptedCompressors(c.compressors);
        CAbstractAudioinClass2 audio(1);
        CDSCodec* codec = nullptr;
        CDSCodecFormat* format = nullptr;
        const int found = audio.FindBestCodec(c.stereo, 24000, codec, format);
        if (!c.codec) {
            EXPECT_EQ(found, 0);
            continue;
        }
        // ASSERT ends the case here, so a null codec or format is never dereferenced below.
        ASSERT_EQ(found, 1);
        EXPECT_EQ(std::string(codec->m_strName), c.codec);
        EXPECT_EQ(std::string(format->FormatAsString()), c.format);
    }
}

TEST_F(CodecList, StoredChoiceRoundTripsThroughTheOverlay)
{
    // One compressor offers a 24 kHz and a 16 kHz mono format, and the automatic choice takes the
    // 24 kHz one.
    pellix::media::SetScriptedCompressors({{"MPEG Layer-3", {WaveFormatBytes(1, 24000, 0, 7000), WaveFormatBytes(1, 16000, 0, 3000)}}});
    CAbstractAudioinClass2 audio(1);
    CDSCodec* codec = nullptr;
    CDSCodecFormat* format = nullptr;
    // Nothing stored: the automatic choice.
    ASSERT_EQ(audio.GetCodec(codec, format), 1);
    EXPECT_EQ(format->SamplesPerSecond(), 24000u);

    // The format is stored by its text, which must match FormatAsString exactly: 3000 bytes/s
    // times 8 divided by 1000 gives the 24 kbps in it.
    ASSERT_EQ(audio.SetUsedCodec("MPEG Layer-3", "Mono - 16 kHz - 0 Bit - 24 kbps"), 1);
    CString name, text;
    ASSERT_EQ(audio.GetUsedCodec(name, text), 1);
    EXPECT_EQ(std::string(name), "MPEG Layer-3");
    ASSERT_EQ(audio.GetCodec(codec, format), 1);
    EXPECT_EQ(format->SamplesPerSecond(), 16000u);

    // A stored format that no longer exists falls back to the automatic choice.
    ASSERT_EQ(audio.SetUsedCodec("MPEG Layer-3", "Stereo - 99 kHz - 0 Bit - 1 kbps"), 1);
    ASSERT_EQ(audio.GetCodec(codec, format), 1);
    EXPECT_EQ(format->SamplesPerSecond(), 24000u);

    // Storing the no-compression entry makes GetCodec return 0, which tells the caller to record
    // uncompressed.
    ASSERT_EQ(audio.SetUsedCodec("<Keine Komprimierung>", ""), 1);
    EXPECT_EQ(audio.GetCodec(codec, format), 0) << "recorded uncompressed";

    // The normal user's writes went to the overlay, not to the machine file.
    EXPECT_TRUE(std::filesystem::exists(m_dir / "overlay.reg"));
    std::ifstream machine(m_dir / "machine.reg");
    const std::string machineText((std::istreambuf_iterator<char>(machine)), std::istreambuf_iterator<char>());
    // The machine file must not contain the stored format's value name, so none of the writes
    // above reached it.
    EXPECT_EQ(machineText.find("CodecFormatName"), std::string::npos);
}
