#include "core/classes/recording/Wave.h"

#include "platform/base/Clock.h"
#include "platform/media/AudioSink.h"
#include "platform/media/tests/MediaTestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace pellix;
using namespace pellix::media;

namespace {

class VirtualClock : public Clock {
public:
    uint64_t NowMs() const override { return m_now.load(); }
    void Advance(uint64_t ms) { m_now += ms; }

private:
    std::atomic<uint64_t> m_now{1000};
};

// Keeps every byte the device plays, in order, around the null device's real-time pace.
struct Heard {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    int blocks = 0;
};

class RecordingSink : public AudioSink {
public:
    RecordingSink(const PcmFormat& format, Heard& heard) : m_inner(OpenNullSink(format)), m_heard(heard) {}
    bool Play(const uint8_t* data, size_t size, const std::atomic<bool>& cancel) override
    {
        const bool played = m_inner->Play(data, size, cancel);
        std::lock_guard lock(m_heard.mutex);
        m_heard.bytes.insert(m_heard.bytes.end(), data, data + size);
        ++m_heard.blocks;
        return played;
    }
    const char* Kind() const override { return "recording"; }

private:
    std::unique_ptr<AudioSink> m_inner;
    Heard& m_heard;
};

// A recording that counts what its handlers hear, as the reading view's player does.
class CountingWave : public CWave {
public:
    void HandleWomDone(WAVEHDR* header) override
    {
        ++m_done;
        CWave::HandleWomDone(header);
    }
    void NoData() override
    {
        {
            std::lock_guard lock(m_heard->mutex);
            m_bytesAtEnd = m_heard->bytes.size();
        }
        ++m_noData;
        CWave::NoData();
    }
    Heard* m_heard = nullptr;
    std::atomic<int> m_done{0};
    std::atomic<int> m_noData{0};
    std::atomic<size_t> m_bytesAtEnd{0};
};

std::mutex g_statusMutex;
std::vector<int> g_statuses;

void OnStatus(CWave*, CWnd*, WAVE_STATUS status, DWORD)
{
    std::lock_guard lock(g_statusMutex);
    g_statuses.push_back(status);
}

class WavePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClock(&m_clock);
        SetDefaultSinkFactory([this](const PcmFormat& format) { return std::make_unique<RecordingSink>(format, m_heard); });
        std::lock_guard lock(g_statusMutex);
        g_statuses.clear();
    }
    void TearDown() override
    {
        SetDefaultSinkFactory({});
        SetClock(nullptr);
    }

    // 8 kHz, 8 bits: 8 bytes per millisecond, a block of 4096 bytes plays 512 ms.
    void Prepare(DWORD bytes)
    {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = 1;
        f.nSamplesPerSec = 8000;
        f.wBitsPerSample = 8;
        f.nBlockAlign = 1;
        f.nAvgBytesPerSec = 8000;
        ASSERT_TRUE(m_wave.Initialise(f, bytes));
        for (DWORD i = 0; i < bytes; ++i)
            m_wave.GetBuffer()[i] = static_cast<BYTE>(1 + i % 200);
        m_wave.m_heard = &m_heard;
        m_wave.SetCallback(&OnStatus, nullptr, 7);
    }

    // Advances the clock in steps, giving the device thread real time to follow, until the
    // condition holds: however far behind that thread falls on a busy machine, it only has to
    // catch up; false for a device that never gets there.
    template <class F> bool RunUntil(F condition)
    {
        return pellix::media::testing::Patiently(condition, [&] { m_clock.Advance(8); });
    }
    static std::vector<int> Statuses()
    {
        std::lock_guard lock(g_statusMutex);
        return g_statuses;
    }
    size_t HeardBytes()
    {
        std::lock_guard lock(m_heard.mutex);
        return m_heard.bytes.size();
    }

    VirtualClock m_clock;
    Heard m_heard;
    CountingWave m_wave;
};

} // namespace

TEST_F(WavePlaybackTest, ShortRecordingPlaysInBlocksAndEndsOnce)
{
    Prepare(10000);
    ASSERT_EQ(m_wave.Play(0, 0), 1);
    EXPECT_EQ(m_wave.IsPlaying(), 1);

    // Nothing has ended while the third block is still playing.
    ASSERT_TRUE(RunUntil([&] { return m_wave.m_done.load() >= 2; }));
    EXPECT_EQ(m_wave.m_noData.load(), 0);
    EXPECT_EQ(m_wave.IsPlaying(), 1);
    EXPECT_GT(m_wave.GetPlayPosition(), 0u); // progress is reported in samples

    ASSERT_TRUE(RunUntil([&] { return m_wave.m_noData.load() > 0; }));
    // Give any late report a chance to show up.
    m_clock.Advance(2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_wave.m_noData.load(), 1);
    EXPECT_EQ(m_wave.m_done.load(), 3);
    EXPECT_EQ(m_wave.m_bytesAtEnd.load(), 3u * 4096); // the end came after the last block
    EXPECT_EQ(Statuses(), (std::vector<int>{WAVE_STATUS_PLAY, WAVE_STATUS_STOP}));
    EXPECT_EQ(m_wave.IsPlaying(), 0);

    std::lock_guard lock(m_heard.mutex);
    ASSERT_EQ(m_heard.bytes.size(), 3u * 4096);
    EXPECT_EQ(std::memcmp(m_heard.bytes.data(), m_wave.GetBuffer(), 10000), 0);
    for (size_t i = 10000; i < m_heard.bytes.size(); ++i)
        ASSERT_EQ(m_heard.bytes[i], 0) << i; // the last block is padded with silence
}

TEST_F(WavePlaybackTest, ExactBlocksAndStartPositions)
{
    Prepare(8192);
    EXPECT_EQ(m_wave.Play(0, 8192), 0); // at the end: nothing to play
    ASSERT_EQ(m_wave.Play(0, 4096), 1); // the second block alone
    ASSERT_TRUE(RunUntil([&] { return m_wave.m_noData.load() > 0; }));
    EXPECT_EQ(HeardBytes(), 4096u);
    EXPECT_EQ(m_wave.m_noData.load(), 1);

    ASSERT_EQ(m_wave.Play(0, 0), 1); // the device is reused
    ASSERT_TRUE(RunUntil([&] { return m_wave.m_noData.load() > 1; }));
    EXPECT_EQ(HeardBytes(), 3u * 4096);
    EXPECT_EQ(m_wave.m_noData.load(), 2);
    // Opening reports once; each playback ends once.
    EXPECT_EQ(Statuses(), (std::vector<int>{WAVE_STATUS_PLAY, WAVE_STATUS_STOP, WAVE_STATUS_STOP}));
    m_wave.Close();
}

TEST_F(WavePlaybackTest, StopPauseAndResume)
{
    Prepare(40000);
    EXPECT_EQ(m_wave.Pause(), 0); // no device yet
    ASSERT_EQ(m_wave.Play(0, 0), 1);
    EXPECT_EQ(m_wave.Pause(), 1);
    EXPECT_EQ(m_wave.Resume(), 1);
    ASSERT_TRUE(RunUntil([&] { return m_wave.m_done.load() >= 1; }));
    m_wave.Stop();
    ASSERT_TRUE(RunUntil([&] { return m_wave.m_noData.load() > 0; }));
    m_clock.Advance(5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_wave.m_noData.load(), 1);
    EXPECT_LT(HeardBytes(), 40000u);
    EXPECT_EQ(Statuses(), (std::vector<int>{WAVE_STATUS_PLAY, WAVE_STATUS_PAUSE, WAVE_STATUS_RESUME, WAVE_STATUS_STOP}));
    m_wave.Close();
    EXPECT_EQ(m_wave.Pause(), 0); // closed
}

TEST_F(WavePlaybackTest, DestroyingWhilePlayingIsSafe)
{
    auto wave = std::make_unique<CountingWave>();
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    ASSERT_TRUE(wave->Initialise(f, 20000u));
    std::memset(wave->GetBuffer(), 0x80, 20000);
    wave->m_heard = &m_heard;
    ASSERT_EQ(wave->Play(0, 0), 1);
    m_clock.Advance(100);
    wave.reset();
    // The device went with the recording: nothing more is played, however far time runs.
    const size_t atEnd = HeardBytes();
    EXPECT_LT(atEnd, 20000u);
    m_clock.Advance(400);
    EXPECT_EQ(HeardBytes(), atEnd);
}

TEST_F(WavePlaybackTest, PlaysThroughATemporaryFile)
{
    Prepare(3000);
    ASSERT_TRUE(m_wave.EnableCompression(0));
    ASSERT_EQ(m_wave.Play(1, 0), 1);
    EXPECT_EQ(Statuses(), (std::vector<int>{WAVE_STATUS_PLAY, WAVE_STATUS_STOP}));
    ASSERT_TRUE(RunUntil([&] { return HeardBytes() >= 3000; }));
    {
        std::lock_guard lock(m_heard.mutex);
        EXPECT_EQ(std::memcmp(m_heard.bytes.data(), m_wave.GetBuffer(), 3000), 0);
    }
    m_wave.Stop();
    m_wave.DeleteTmpFile();
}
