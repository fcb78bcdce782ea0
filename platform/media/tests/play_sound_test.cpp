/*
 * Tests PlaySound and the wave-out device with the sound kept in memory instead of heard. SetUp
 * makes the default sink factory return a KeepingSink, which copies every byte and the opening
 * format into m_heard. WaveFile builds the RIFF/WAVE bytes that the tests write into a per-process
 * directory. The tests check the samples and format that arrive, path conversion, refusal of
 * unplayable files, stopping an asynchronous sound, and pausing a WaveOutDevice on the null sink
 * paced by the virtual clock. TearDown stops any sound before the factory and the directory go.
 */
#include "platform/media/MmSystem.h"
#include "platform/media/PlaySound.h"
#include "platform/media/WaveOut.h"

#include "platform/media/tests/MediaTestClock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace pellix;
using namespace pellix::media;
using pellix::media::testing::VirtualClock;

namespace {

// The sink appends to bytes under the mutex and the test reads it under the same lock. format is
// set by the factory each time a sink is made.
struct Heard {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    PcmFormat format;
};

// Takes every byte at once and keeps it.
class KeepingSink : public AudioSink {
public:
    explicit KeepingSink(Heard& heard) : m_heard(heard) {}
    // Appends the block and reports it played at once, without looking at the stop flag.
    bool Play(const uint8_t* data, size_t size, const std::atomic<bool>&) override
    {
        std::lock_guard lock(m_heard.mutex);
        m_heard.bytes.insert(m_heard.bytes.end(), data, data + size);
        return true;
    }
    const char* Kind() const override { return "keeping"; }

private:
    Heard& m_heard;
};

// Little-endian, low byte first, which is how RIFF fields are stored.
void Le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Le16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A RIFF/WAVE file with an extra chunk before the samples, as other programs write them.
std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& samples, uint32_t rate, uint16_t channels)
{
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after it: 4 for "WAVE", 24 for the fmt chunk with its
    // header, 14 for the LIST chunk (8 header, 5 data, 1 pad), and 8 for the data header, plus the
    // samples. For 4000 sample bytes that is 4050.
    Le32(out, static_cast<uint32_t>(4 + 24 + 14 + 8 + samples.size()));
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    Le32(out, 16);
    Le16(out, 1);
    Le16(out, channels);
    Le32(out, rate);
    // Byte rate and block align assume 16-bit samples, matching the bits field below.
    Le32(out, rate * channels * 2);
    Le16(out, static_cast<uint16_t>(channels * 2));
    Le16(out, 16);
    for (char c : std::string("LIST"))
        out.push_back(static_cast<uint8_t>(c));
    // The chunk size is odd, so a reader must skip the pad byte to find "data".
    Le32(out, 5);
    for (char c : std::string("abcde"))
        out.push_back(static_cast<uint8_t>(c));
    out.push_back(0); // pad byte of the odd chunk
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    Le32(out, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

class PlaySoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir);
        // Each sink made records the format it was opened for, so a test can check the rate and
        // channels that the file gave.
        SetDefaultSinkFactory([this](const PcmFormat& format) {
            m_heard.format = format;
            return std::make_unique<KeepingSink>(m_heard);
        });
    }
    void TearDown() override
    {
        // Stops whatever is still playing before the factory is cleared and m_heard goes with the
        // fixture.
        PlaySound(nullptr, nullptr, 0);
        SetDefaultSinkFactory({});
        std::filesystem::remove_all(m_dir);
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        // Written in binary mode, so the bytes reach the disk exactly as built.
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Named by process id, so test runs at the same time do not share files.
    std::filesystem::path m_dir =
        std::filesystem::path(::testing::TempDir()) / ("playsound-" + std::to_string(::getpid()));
    Heard m_heard;
};

} // namespace

TEST_F(PlaySoundTest, PlaysTheSamplesOfAWaveFile)
{
    std::vector<uint8_t> samples(4000);
    // The values change from byte to byte, so any byte dropped, added or moved shows in the
    // comparison.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 3);
    const std::string path = Write("tone.wav", WaveFile(samples, 22050, 2));
    ASSERT_TRUE(PlaySound(path.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_SYNC));
    std::lock_guard lock(m_heard.mutex);
    // The sink must get the data chunk's bytes unchanged, with the LIST chunk and its pad skipped.
    EXPECT_EQ(m_heard.bytes, samples);
    EXPECT_EQ(m_heard.format.samplesPerSec, 22050u);
    EXPECT_EQ(m_heard.format.channels, 2);
}

TEST_F(PlaySoundTest, PathsAreWindows1252WithBackslashes)
{
    const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6};
    std::filesystem::create_directories(m_dir / "T\xC3\xB6ne"); // "Töne" on the disk (UTF-8)
    Write("T\xC3\xB6ne/gl\xC3\xBC" "ck.wav", WaveFile(samples, 8000, 1));
    // The path as PlaySound receives it: the directory prefix, then backslashes and single-byte ö
    // and ü. These must be turned into the UTF-8 names created above.
    const std::string cp1252 = m_dir.string() + "\\T\xF6ne\\gl\xFC" "ck.wav";
    ASSERT_TRUE(PlaySound(cp1252.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_SYNC));
    std::lock_guard lock(m_heard.mutex);
    EXPECT_EQ(m_heard.bytes, samples);
}

TEST_F(PlaySoundTest, RefusesWhatIsNoPlayableFile)
{
    auto truncatedFormat = WaveFile({1, 2, 3, 4}, 8000, 1);
    // 20 bytes keep the RIFF header and the fmt chunk header but none of the format's fields.
    truncatedFormat.resize(20);
    auto eightChannels = WaveFile({1, 2, 3, 4}, 8000, 8);
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    for (const auto* bytes : {&truncatedFormat, &eightChannels, &text}) {
        const std::string path = Write("bad.wav", *bytes);
        EXPECT_FALSE(PlaySound(path.c_str(), nullptr, SND_FILENAME | SND_SYNC));
    }
    // A missing file is refused even when asynchronous playback is asked for.
    EXPECT_FALSE(PlaySound((m_dir / "missing.wav").string().c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    // Stopping with no sound playing still reports success.
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
}

TEST_F(PlaySoundTest, AsyncSoundCanBeStopped)
{
    VirtualClock clock;
    SetDefaultSinkFactory({}); // the null device, paced by the virtual clock
    ::setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    // 16000 Hz mono 16-bit is 32000 bytes per second, so 64000 bytes last two seconds. The virtual
    // clock is never advanced, so the sound is still playing at the checks below.
    const std::string path = Write("long.wav", WaveFile(std::vector<uint8_t>(64000, 0), 16000, 1)); // 2 s
    ASSERT_TRUE(PlaySound(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_TRUE(IsPlaySoundActive());
    // SND_NOSTOP refuses to cut off the sound that is already playing.
    EXPECT_FALSE(PlaySound(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_FALSE(IsPlaySoundActive());
    ::unsetenv("PELLIX_AUDIO_OUTPUT");
}

TEST(WaveOutPauseTest, PauseHoldsTheNextBlockUntilRestart)
{
    VirtualClock clock;
    // Mono, 8000 Hz, 8 bits is 8000 bytes per second, so the 80-byte block below lasts 10 ms.
    const PcmFormat format{1, 8000, 8};
    std::atomic<int> done{0};
    auto device = WaveOutDevice::Open(format, [&](WaveOutDevice::Event e, WaveBlock*) {
        if (e == WaveOutDevice::Event::Done)
            ++done;
    }, OpenNullSink(format));
    ASSERT_TRUE(device);
    std::vector<uint8_t> bytes(80); // 10 ms
    WaveBlock block{bytes.data(), 80};
    // Pausing before the first write leaves the block queued but never started.
    ASSERT_EQ(device->Pause(), WaveResult::Ok);
    ASSERT_EQ(device->Prepare(&block), WaveResult::Ok);
    ASSERT_EQ(device->Write(&block), WaveResult::Ok);
    // Twenty 10-ms steps make 200 ms of virtual time, twenty times the block's length. The short
    // sleeps give the device's thread time to run, so a block finished despite the pause would
    // show.
    for (int i = 0; i < 20; ++i) {
        clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(done.load(), 0);
    EXPECT_TRUE(device->IsPaused());
    ASSERT_EQ(device->Restart(), WaveResult::Ok);
    // After the restart, the clock is stepped until the block completes; done must count exactly
    // one completion.
    while (done.load() == 0) {
        clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(device->Close(), WaveResult::Ok);
}

TEST(WaveOutCapsTest, TheMapperHasCapabilities)
{
    ::setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    WAVEOUTCAPS caps{};
    ASSERT_EQ(waveOutGetDevCaps(WAVE_MAPPER, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    EXPECT_NE(caps.szPname[0], '\0');
    EXPECT_EQ(caps.wChannels, 2);
    // Device 5 is no device in this configuration, so it gets a bad-id error.
    EXPECT_EQ(waveOutGetDevCaps(5, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutGetDevCaps(WAVE_MAPPER, nullptr, sizeof(caps)), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutPause(nullptr), MMSYSERR_INVALHANDLE);
    ::unsetenv("PELLIX_AUDIO_OUTPUT");
}
