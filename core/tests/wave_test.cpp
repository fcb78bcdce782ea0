/*
 * Tests the recording classes: CWave's RIFF form, plain and packed, together with its sample
 * arithmetic; CWaveTag's flag bits and serialized forms; mark navigation and reading statistics in
 * CWaveWithTags; file-backed audio in CWave2; and the CWaveArry list. Byte vectors go through the
 * shared Store and Load archive helpers and are compared with golden fixtures or checked at fixed
 * header offsets. Samples16 builds 16-bit mono recordings, and WaveWithFakeLibrary swaps in
 * compression functions that always fail, so the fallback and the load failure can be reached
 * without the real library. LoadFails turns the platform's CException pointer into a boolean for
 * the rejection tests.
 */
#include "core/classes/recording/Wave.h"
#include "core/classes/recording/Wave2.h"
#include "core/classes/recording/WaveArry.h"
#include "core/classes/recording/WaveTag.h"
#include "core/classes/recording/WaveWithTags.h"

#include "DocTestArchive.h"
#include "TestDir.h"
#include "boxtree/BoxtreeFrame.h"
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using pellix::doctest::Load;
using pellix::doctest::Store;

// Loading must fail with a platform exception; anything else (or success) is a fault.
bool LoadFails(std::vector<BYTE> bytes, CObject& object)
{
    // Load reports bad input by throwing a heap CException pointer, which Delete releases; any
    // other exception escapes and fails the test.
    try {
        Load(std::move(bytes), object);
    } catch (CException* e) {
        e->Delete();
        return true;
    }
    return false;
}

std::vector<BYTE> Fixture(const char* name)
{
    // Golden recordings live under the recordings folder of the core test data.
    return pellix::doctest::ReadAll(std::filesystem::path(CORE_TEST_DATA) / "recordings" / name);
}

WAVEFORMATEX Format(DWORD rate, WORD bits, WORD channels = 1)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // For example, 16 bits mono gives 2 bytes per sample, and at 16000 Hz that makes 32000 bytes
    // per second.
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

CWave Samples16(std::initializer_list<short> values, DWORD rate = 16000)
{
    CWave wave;
    // Initialise takes a sample count, not a byte count, and the copy below moves 2 bytes per
    // value.
    wave.Initialise(Format(rate, 16), static_cast<DWORD>(values.size()));
    std::memcpy(wave.GetBuffer(), std::data(values), values.size() * 2);
    return wave;
}

DWORD Le32(const std::vector<BYTE>& b, size_t at)
{
    DWORD v;
    // Copies the four bytes in host order; the checks that use it compare little-endian header
    // fields.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Stands in for the outside compression library.
class WaveWithFakeLibrary : public CWave {
public:
    void Use(WAVE_ZIP_FUNCTION zip, WAVE_ZIP_FUNCTION unzip)
    {
        // These are CWave's own function pointers and flag, so Store and Load call the fakes as if
        // a library had been loaded.
        m_pfnZip = zip;
        m_pfnUnZip = unzip;
        m_bCompress = 1;
    }
};

int FailingZip(const void*, DWORD, void*, DWORD* length)
{
    *length = 64; // asks for a second attempt that fails again
    // A zero result means packing failed in both fakes.
    return 0;
}
int FailingUnZip(const void*, DWORD, void*, DWORD* length)
{
    *length = 0;
    return 0;
}

} // namespace

TEST(WaveTest, StoresTheGoldenRiffHeaderAndReadsItBack)
{
    CWave wave = Samples16({0, 1000, -1000, 32767});
    // Four 16-bit samples at 16000 Hz must store byte for byte as the golden file.
    EXPECT_EQ(Store(wave), Fixture("short16.wav"));

    CWave loaded;
    Load(Fixture("short16.wav"), loaded);
    EXPECT_EQ(loaded.GetNumberOfSamplesInBuffer(), 4u);
    EXPECT_EQ(loaded.GetWaveFormat().nSamplesPerSec, 16000u);
    EXPECT_EQ(loaded.GetWaveFormat().nBlockAlign, 2);
    // The loaded format reports cbSize 18.
    EXPECT_EQ(loaded.GetWaveFormat().cbSize, 18);
    EXPECT_EQ(loaded.GetData(1), 1000);
    EXPECT_EQ(loaded.GetData(2), -1000);
    // Reading past the last sample gives 0 rather than failing.
    EXPECT_EQ(loaded.GetData(4), 0); // beyond the samples
    EXPECT_EQ(loaded.IsCompressionEnabled(), 0);
}

TEST(WaveTest, EmptyRecordingIsTheHeaderAlone)
{
    CWave empty;
    const auto bytes = Store(empty);
    // A recording with no samples stores only the 44-byte header, with a data length of 0 at
    // offset 40.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(Le32(bytes, 40), 0u);

    CWave loaded = Samples16({1, 2});
    // Loading replaces what the wave held before: its two samples are gone.
    Load(bytes, loaded);
    EXPECT_EQ(loaded.GetIntStatus(), 0);
    EXPECT_EQ(loaded.GetBufferSize(), 0u);
}

TEST(WaveTest, DurationAndSamples)
{
    struct Case {
        DWORD rate;
        WORD bits;
        DWORD samples;
        DWORD ms;
    } cases[] = {{16000, 16, 1000, 62}, {8000, 8, 8000, 1000}, {44100, 16, 44099, 999}, {0, 16, 10, 0}};
    for (const Case& c : cases) {
        CWave wave;
        ASSERT_TRUE(wave.Initialise(Format(c.rate, c.bits), c.samples));
        EXPECT_EQ(wave.GetDuration(), c.ms) << c.rate << " Hz";
        EXPECT_EQ(wave.GetBufferSize(), c.samples * c.bits / 8);
        // The object size is the sample bytes plus the 44-byte header.
        EXPECT_EQ(wave.GetTotalObjectSize(), wave.GetBufferSize() + 44);
    }
    CWave eight;
    eight.Initialise(Format(8000, 8), 2u);
    eight.GetBuffer()[0] = 0xFF;
    EXPECT_EQ(eight.GetData(0), -1); // 8-bit samples read as signed
}

TEST(WaveTest, AppendAndSetAt)
{
    CWave empty;
    const CWave other = Samples16({5, 6});
    // Appending to an empty wave takes over the other's samples.
    empty += other;
    EXPECT_EQ(empty.GetNumberOfSamplesInBuffer(), 2u);
    EXPECT_EQ(empty.GetData(1), 6);

    CWave first = Samples16({1, 2, 3});
    first += Samples16({4, 5});
    ASSERT_EQ(first.GetNumberOfSamplesInBuffer(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first.GetData(i), i + 1);

    CWave target = Samples16({0, 0, 0, 0});
    // Offset and length are in bytes: the target holds 4 samples, which is 8 bytes, so 6 + 4 = 10
    // is refused and nothing changes.
    EXPECT_EQ(target.SetAt(other, 6, 4), 0); // 6 + 4 bytes do not fit 8
    EXPECT_EQ(target.GetData(3), 0);
    // Copies the source's 4 bytes at byte 4, so samples 2 and 3 become 5 and 6.
    EXPECT_EQ(target.SetAt(other, 4, 0), 1); // 0: the source's whole buffer
    EXPECT_EQ(target.GetData(2), 5);
    EXPECT_EQ(target.GetData(3), 6);
}

TEST(WaveTest, CompressedFormRoundTrips)
{
    CWave wave;
    // EnableCompression fails when the compression library cannot be loaded, and the test is then
    // skipped.
    if (!wave.EnableCompression(1))
        GTEST_SKIP() << "libcramwell.so is not built beside the tests";
    wave.Initialise(Format(16000, 16), 4000u);
    for (DWORD i = 0; i < 4000; ++i)
        reinterpret_cast<short*>(wave.GetBuffer())[i] = static_cast<short>((i % 50) * 100);
    const auto bytes = Store(wave);
    ASSERT_GT(bytes.size(), 48u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The lowercase tag marks the packed form; the plain form writes uppercase "WAVE".
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "wave", 4), 0);
    EXPECT_EQ(Le32(bytes, 40), bytes.size() - 48); // the packed length
    // 4000 samples of 2 bytes make 8000; the packed bytes start at offset 48.
    EXPECT_EQ(Le32(bytes, 44), 8000u); // then the unpacked size
    EXPECT_LT(bytes.size(), 8000u);

    CWave loaded;
    Load(bytes, loaded);
    EXPECT_EQ(loaded.IsCompressionEnabled(), 1);
    ASSERT_EQ(loaded.GetBufferSize(), 8000u);
    EXPECT_EQ(std::memcmp(loaded.GetBuffer(), wave.GetBuffer(), 8000), 0);

    // A damaged packed block makes the recording unreadable instead of undefined.
    auto damaged = bytes;
    // Flipping bits inside the packed block must make loading throw rather than hand back garbage.
    damaged[60] ^= 0x5A;
    damaged[61] ^= 0xA5;
    CWave broken;
    EXPECT_TRUE(LoadFails(damaged, broken));
}

TEST(WaveTest, FailedPackingFallsBackToThePlainForm)
{
    WaveWithFakeLibrary wave;
    wave.Initialise(Format(8000, 8), 100u);
    std::memset(wave.GetBuffer(), 0x80, 100);
    wave.Use(&FailingZip, &FailingUnZip);
    const auto bytes = Store(wave);
    // Packing failed, so the plain form is written: a 44-byte header and 100 sample bytes, 144 in
    // all, with compression switched off on the wave.
    ASSERT_EQ(bytes.size(), 144u);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
    EXPECT_EQ(wave.IsCompressionEnabled(), 0);
}

TEST(WaveTest, BrokenRecordingsAreRejected)
{
    const auto good = Fixture("short16.wav");
    auto cut = good;
    // The golden file holds 52 bytes, a header of 44 and 8 sample bytes, so 50 cuts into the
    // samples.
    cut.resize(50);
    auto noChannels = good;
    // Offset 22 holds the channel count in the RIFF format chunk.
    noChannels[22] = 0;
    auto notRiff = good;
    notRiff[0] = 'X';
    auto hugeData = good;
    // Offset 43 is the top byte of the data length at 40.
    hugeData[43] = 0x7F; // claims 2 GB of samples
    // Packed: claims far more unpacked bytes than a block of 8 could give.
    auto packedClaim = good;
    std::memcpy(packedClaim.data() + 8, "wave", 4);
    const BYTE claim[4] = {0, 0, 0, 0x40};
    // Inserts an unpacked size of 0x40000000 after the packed length, which is still 8.
    packedClaim.insert(packedClaim.begin() + 44, claim, claim + 4);

    for (const auto* bytes : {&cut, &noChannels, &notRiff, &hugeData, &packedClaim}) {
        CWave wave;
        EXPECT_TRUE(LoadFails(*bytes, wave)) << bytes - &cut;
    }

    // A packed recording without a working library fails to load.
    WaveWithFakeLibrary wave;
    wave.Use(&FailingZip, &FailingUnZip);
    auto packed = good;
    std::memcpy(packed.data() + 8, "wave", 4);
    const BYTE size[4] = {8, 0, 0, 0};
    // The claimed size matches the 8 sample bytes, so only the failing fake unpacking makes the
    // load fail.
    packed.insert(packed.begin() + 44, size, size + 4);
    EXPECT_TRUE(LoadFails(packed, wave));
    // The failed load leaves the buffer empty.
    EXPECT_EQ(wave.GetBufferSize(), 0u);
}

TEST(WaveTagTest, FlagsAndKey)
{
    struct Case {
        DWORD before;
        int wrong; // -1: SetFlagKorrigiertMark(0), -2: SetFlagKorrigiertMark(1), else SetFlagWrongMark
        DWORD after;
    } cases[] = {{7, 0, 2}, {0, 1, 1}, {2, -2, 7}, {7, -1, 2}, {8, 1, 9}};
    for (const Case& c : cases) {
        CWaveTag tag;
        tag.m_dwFlags = c.before;
        if (c.wrong >= 0)
            tag.SetFlagWrongMark(c.wrong);
        else
            tag.SetFlagKorrigiertMark(c.wrong == -2);
        EXPECT_EQ(tag.m_dwFlags, c.after) << c.before << " " << c.wrong;
    }
    CWaveTag tag;
    EXPECT_EQ(tag.GetDelayValid(), 0);
    // A delay counts as valid only once set, and it may be negative.
    tag.SetDelay(-40);
    EXPECT_EQ(tag.GetDelayValid(), 1);
    EXPECT_EQ(tag.GetDelay(), -40);
    tag.m_dwFlags = 5;
    EXPECT_EQ(tag.GetFlagKorrigiertMark(), 1);
    tag.DeleteFlag(1);
    EXPECT_EQ(tag.GetFlagKorrigiertMark(), 0);
    tag.m_nWord = 3;
    tag.m_nSegment = 2;
    // The word fills the high 32 bits of the key and the segment the low ones.
    EXPECT_EQ(tag.GetWordSerialKey(), (3ull << 32) | 2);
}

TEST(WaveTagTest, ArchiveAndFrameForms)
{
    CWaveTag tag;
    tag.m_nSample = 0x01020304;
    tag.m_nWord = 5;
    tag.m_nSegment = 6;
    tag.m_nDelay = -7;
    tag.m_dwFlags = 3;
    const auto bytes = Store(tag);
    // Five little-endian 32-bit fields in the order sample, word, delay, segment, flags; -7 is F9
    // FF FF FF.
    const std::vector<BYTE> expected = {4, 3, 2, 1, 5, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    CBoxtreeFrame frame;
    EXPECT_EQ(tag.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "WaveTag");
    CWaveTag back;
    ASSERT_EQ(back.GetFromFrame(frame), 1);
    EXPECT_EQ(Store(back), bytes);
    frame.m_strType = "Other";
    // A frame of another type is refused with 0.
    EXPECT_EQ(back.GetFromFrame(frame), 0);
}

class WaveWithTagsTest : public ::testing::Test {
protected:
    // Marks at words (and segment 0), samples 100, 200, ...
    void Marks(std::initializer_list<UINT> words, std::initializer_list<bool> wrong = {})
    {
        // Every call starts again at sample 100, so a later call adds marks whose samples repeat
        // earlier ones.
        DWORD sample = 100;
        auto w = wrong.begin();
        for (UINT word : words) {
            CWaveTag tag;
            tag.m_nWord = word;
            tag.m_nSample = sample;
            sample += 100;
            // Wrong flags apply in order to the first marks; marks beyond the list keep the
            // default.
            if (w != wrong.end())
                tag.SetFlagWrongMark(*w++);
            m_wave.AddTag(tag);
        }
    }
    POSITION At(int i)
    {
        // Walks i steps from the head to reach the i-th mark.
        POSITION p = m_wave.GetTagHeadPosition();
        while (i-- > 0)
            m_wave.GetNextTag(p);
        return p;
    }
    CWaveWithTags m_wave;
};

TEST_F(WaveWithTagsTest, JumpDirection)
{
    struct Case {
        std::initializer_list<UINT> words;
        int at;
        int direction;
    } cases[] = {{{1, 5, 2}, 1, 0}, {{1, 2, 3}, 1, 1}, {{3, 2}, 1, -1}, {{3, 2, 1}, 1, -1}, {{4}, 0, 0}, {{2, 2}, 1, 0}};
    for (const Case& c : cases) {
        m_wave.RemoveAllTags();
        Marks(c.words);
        EXPECT_EQ(m_wave.GetCursorSprungRichtung(At(c.at)), c.direction) << "case with " << c.words.size() << " marks at " << c.at;
    }
    EXPECT_THROW(
        try { m_wave.GetCursorSprungRichtung(nullptr); } catch (CException* e) {
            e->Delete();
            throw 1;
        },
        int);
}

TEST_F(WaveWithTagsTest, DetailData)
{
    _STAT_DETAIL_DATA d{};
    // Without marks there is nothing to report and the call returns 0.
    EXPECT_EQ(m_wave.GetStatDetailData(d), 0);
    Marks({0, 1, 1, 1, 2}, {false, false, true, true, false});
    EXPECT_EQ(m_wave.GetStatDetailData(d), 1);
    // Words 0, 1 and 2 are new, all 5 marks are in order, and the two wrong marks both fall on
    // word 1, which makes one wrong word.
    EXPECT_EQ(d.nNewWords, 3);
    EXPECT_EQ(d.nInOrder, 5);
    EXPECT_EQ(d.nWrongWords, 1);
    EXPECT_EQ(d.nWrongMarks, 2);

    // A jump back is out of reading order; its wrong mark does not count.
    m_wave.RemoveAllTags();
    // Word 1 follows word 3, a step back, so it is out of order and its wrong mark is left out;
    // only the second mark on 3 counts.
    Marks({0, 3, 1, 3}, {false, false, true, true});
    m_wave.GetStatDetailData(d);
    EXPECT_EQ(d.nNewWords, 2);
    EXPECT_EQ(d.nInOrder, 3);
    EXPECT_EQ(d.nWrongMarks, 1);
    EXPECT_EQ(d.nWrongWords, 1);
}

TEST_F(WaveWithTagsTest, MarkAtSampleAndAtWord)
{
    Marks({0, 1, 2}); // samples 100, 200, 300
    struct Case {
        ULONGLONG sample;
        int index; // -1 none
    } cases[] = {{50, -1}, {100, -1}, {150, 0}, {250, 1}, {200, -1}, {301, 2}};
    for (const Case& c : cases) {
        CWaveTag* found = m_wave.GetTag(c.sample, nullptr);
        EXPECT_EQ(found, c.index < 0 ? nullptr : m_wave.GetTag(At(c.index))) << c.sample;
    }
    // Starting behind the sample, the search starts over from the head.
    POSITION pos = At(2);
    EXPECT_EQ(m_wave.GetTag(150, &pos), m_wave.GetTag(At(0)));

    // Adds a fourth mark for word 1, again at sample 100.
    Marks({1});
    POSITION p = nullptr;
    // A null position searches from the head; the found mark's successor is left in p, and p
    // becomes null after the last match.
    EXPECT_EQ(m_wave.GetTag(1, 0, p), m_wave.GetTag(At(1)));
    EXPECT_EQ(p, At(2));
    EXPECT_EQ(m_wave.GetTag(1, 0, p), m_wave.GetTag(At(3)));
    EXPECT_EQ(p, nullptr);
    p = At(0);
    int forward = -1;
    EXPECT_EQ(m_wave.GetNextTag(1, 0, p, &forward), m_wave.GetTag(At(1)));
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(m_wave.GetNextTag(1, 0, p, &forward), m_wave.GetTag(At(3)));
    // The next mark for word 1 is the fourth one, reached after word 2, so it is not a forward
    // step.
    EXPECT_EQ(forward, 0); // came back from word 2
    // FindTag matches by pointer, so an equal tag outside the list gives null.
    EXPECT_EQ(m_wave.FindTag(m_wave.GetLastTag()), At(3));
    CWaveTag stranger;
    EXPECT_EQ(m_wave.FindTag(&stranger), nullptr);
}

TEST_F(WaveWithTagsTest, ArchiveCarriesSamplesAndMarks)
{
    static_cast<CWave&>(m_wave) = Samples16({1, 2, 3});
    Marks({0, 4});
    // Two marks of 20 bytes plus a 4-byte count make 44.
    EXPECT_EQ(m_wave.GetTotalTagObjectSize(), 44u);
    const auto bytes = Store(m_wave);
    // Header, 3 samples of 2 bytes, the mark count and the two marks.
    ASSERT_EQ(bytes.size(), 44u + 6 + 4 + 40);

    CWaveWithTags loaded;
    Load(bytes, loaded);
    EXPECT_EQ(loaded.GetNumberOfSamplesInBuffer(), 3u);
    ASSERT_EQ(loaded.GetNumberOfTags(), 2);
    EXPECT_EQ(loaded.GetLastTag()->m_nWord, 4u);

    // Copying keeps the marks, so the copy stores the same bytes.
    CWaveWithTags copy(loaded);
    EXPECT_EQ(Store(copy), bytes);

    // A mark count beyond the bytes present is refused before anything is made.
    auto broken = bytes;
    // Bytes 50 and 51 are the low half of the mark count, which comes right after the 50 bytes of
    // header and samples.
    broken[50] = 0xFF;
    broken[51] = 0xFF;
    CWaveWithTags other;
    EXPECT_TRUE(LoadFails(broken, other));
}

TEST_F(WaveWithTagsTest, LoadingAudioKeepsTheMarks)
{
    const auto dir = UniqueTestDir("wave");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "rec.wav").string();
    CWave source = Samples16({7, 8});
    ASSERT_TRUE(source.OnSaveDocument(path.c_str(), FALSE));
    Marks({1, 2});
    // The samples are replaced from the file while the marks stay.
    EXPECT_TRUE(m_wave.LoadAudioData(CFileName(path.c_str())));
    EXPECT_EQ(m_wave.GetNumberOfSamplesInBuffer(), 2u);
    EXPECT_EQ(m_wave.GetNumberOfTags(), 2);
    std::filesystem::remove_all(dir);
}

TEST_F(WaveWithTagsTest, FrameRoundTrip)
{
    Marks({3, 1}, {true, false});
    CBoxtreeFrame frame;
    m_wave.SetToFrame(frame);
    EXPECT_EQ(frame.m_strType, "WaveWithTags");
    CWaveWithTags back;
    ASSERT_EQ(back.GetFromFrame(frame), 1);
    ASSERT_EQ(back.GetNumberOfTags(), 2);
    EXPECT_EQ(back.GetFirstTag()->m_nWord, 3u);
    EXPECT_EQ(back.GetFirstTag()->GetFlagWrongMark(), 1);

    // An item count of 0 in the frame leaves no marks.
    frame.SetAt(0, "nItems");
    back.GetFromFrame(frame);
    EXPECT_EQ(back.GetNumberOfTags(), 0);
    // A count larger than the children present loads only the 2 children there.
    frame.SetAt(1000000, "nItems"); // more than the children present
    back.GetFromFrame(frame);
    EXPECT_EQ(back.GetNumberOfTags(), 2);
}

TEST(Wave2Test, ArchiveFileAndCopy)
{
    const auto dir = UniqueTestDir("wave2");
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.mp3").string();
    {
        std::ofstream f(in, std::ios::binary);
        // Only the raw bytes matter: CWave2 keeps the file's 14 bytes as given, and the duration
        // passed in.
        f << "ID3 not really";
    }
    CWave2 wave;
    ASSERT_EQ(wave.AddAudioDataFromFile(CFileName(in.c_str()), 1500), 1);
    EXPECT_EQ(wave.GetAudioDataLength(), 14u);
    EXPECT_EQ(wave.GetDuration(), 1500u);
    CWaveTag tag;
    tag.m_nWord = 2;
    wave.AddTag(tag);
    // The 14 audio bytes plus one 20-byte mark.
    EXPECT_EQ(wave.GetTotalObjectSize(), 34u);

    const auto bytes = Store(wave);
    CWave2 loaded;
    Load(bytes, loaded);
    EXPECT_EQ(loaded.GetAudioDataLength(), 14u);
    EXPECT_EQ(loaded.GetDuration(), 1500u);
    ASSERT_NE(loaded.GetLastTag(), nullptr);
    EXPECT_EQ(loaded.GetLastTag()->m_nWord, 2u);

    CWave2 copy(loaded);
    EXPECT_EQ(copy.GetNumberOfTags(), 0); // marks are not copied
    EXPECT_EQ(copy.GetDuration(), 1500u);

    // A link someone put under the name the temporary file once had (in the shared temporary
    // folder, say) is never written through: the save makes a new file of its own.
    const std::string out = (dir / "out.mp3").string();
    std::ofstream(dir / "victim") << "keep";
    std::filesystem::create_symlink(dir / "victim", out + ".part");
    ASSERT_EQ(copy.SaveAudioDataToFile(CFileName(out.c_str())), 1);
    EXPECT_FALSE(std::filesystem::is_symlink(out));
    EXPECT_EQ(std::filesystem::file_size(out), 14u);
    // The file the link pointed at still has its 4 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir / "victim"), 4u);
    // Nothing else is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 4);

    // A missing file returns 0 and resets both length and duration to 0.
    EXPECT_EQ(copy.AddAudioDataFromFile(CFileName((dir / "missing.mp3").string().c_str()), 10), 0);
    EXPECT_EQ(copy.GetAudioDataLength(), 0u);
    EXPECT_EQ(copy.GetDuration(), 0u);
    std::filesystem::remove_all(dir);
}

TEST(WaveArryTest, TotalsCompressionAndArchive)
{
    CWaveArry list;
    const CWave one = Samples16({1, 2, 3, 4}, 4); // 1000 ms at 4 samples per second
    CWave2 two;
    list.AddBuffer(one);
    // The empty CWave2 adds no duration, so the two 1000 ms waves make 2000.
    list.AddBuffer(static_cast<const CObject*>(&two));
    CWaveWithTags tagged;
    static_cast<CWave&>(tagged) = one;
    list.AddBuffer(static_cast<const CObject*>(&tagged)); // becomes a plain CWave copy
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetDuration(), 2000u);
    // Switching compression on or off leaves the total duration as it was.
    EXPECT_EQ(list.EnableCompression(1), 1);
    EXPECT_EQ(list.GetDuration(), 2000u);
    list.EnableCompression(0);

    const auto bytes = Store(list);
    CWaveArry loaded;
    Load(bytes, loaded);
    EXPECT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetDuration(), 2000u);
    // The tagged wave comes back as a plain CWave after the round trip.
    EXPECT_EQ(loaded.GetTail()->GetRuntimeClass(), RUNTIME_CLASS(CWave));
    loaded.RemoveAll();
    // An empty list reports a duration of 0.
    EXPECT_EQ(loaded.GetDuration(), 0u);
}
