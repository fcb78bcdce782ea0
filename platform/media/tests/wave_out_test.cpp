#include "platform/media/WaveOut.h"

#include "platform/media/tests/MediaTestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace pellix;
using namespace pellix::media;
using pellix::media::testing::VirtualClock;

namespace {

// The null device, counting the blocks it has begun: a test moves the clock only once the
// device plays the block it means, since a block begun after its predecessor's end (on the
// clock) starts late, as on a device that ran dry.
class StartCountingSink final : public AudioSink {
public:
    StartCountingSink(std::unique_ptr<AudioSink> inner, std::atomic<int>& started)
        : m_inner(std::move(inner)), m_started(started) {}
    bool Play(const uint8_t* data, size_t size, const std::atomic<bool>& cancel) override
    {
        ++m_started;
        return m_inner->Play(data, size, cancel);
    }
    const char* Kind() const override { return m_inner->Kind(); }

private:
    std::unique_ptr<AudioSink> m_inner;
    std::atomic<int>& m_started;
};

// Installs a virtual clock for one test and collects the device's reports.
class WaveOutTest : public ::testing::Test {
protected:
    std::unique_ptr<WaveOutDevice> OpenNull()
    {
        const PcmFormat format{1, 8000, 8}; // 8 bytes per ms
        return WaveOutDevice::Open(format, [this](WaveOutDevice::Event e, WaveBlock* b) {
            std::lock_guard lock(m_mutex);
            m_events.push_back({e, b});
        }, std::make_unique<StartCountingSink>(OpenNullSink(format), m_started));
    }

    // Waits (in real time) until the condition holds; the null device polls every millisecond.
    // However late a device thread starved on a busy machine catches up, short of a hang.
    template <class F> bool WaitFor(F condition) { return pellix::media::testing::Patiently(condition); }

    std::vector<std::pair<WaveOutDevice::Event, WaveBlock*>> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    VirtualClock m_clock;
    std::atomic<int> m_started{0};
    std::mutex m_mutex;
    std::vector<std::pair<WaveOutDevice::Event, WaveBlock*>> m_events;
};

TEST_F(WaveOutTest, BlocksPlayInOrderAtTheClocksPace)
{
    std::vector<uint8_t> bytes(800); // 100 ms each
    WaveBlock a{bytes.data(), 800}, b{bytes.data(), 800};
    auto device = OpenNull();
    ASSERT_TRUE(device);
    EXPECT_STREQ(device->SinkKind(), "null");
    ASSERT_EQ(device->Prepare(&a), WaveResult::Ok);
    ASSERT_EQ(device->Prepare(&b), WaveResult::Ok);
    ASSERT_EQ(device->Write(&a), WaveResult::Ok);
    ASSERT_EQ(device->Write(&b), WaveResult::Ok);

    // Nothing is done until the clock moves, however long we wait in real time.
    ASSERT_TRUE(WaitFor([&] { return m_started.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(device->Pending(), 2u);
    EXPECT_EQ(device->Unprepare(&a), WaveResult::StillPlaying);
    EXPECT_EQ(device->Close(), WaveResult::StillPlaying);

    m_clock.Advance(100);
    ASSERT_TRUE(WaitFor([&] { return device->Pending() == 1; }));
    EXPECT_TRUE(a.flags & WaveBlock::Done);
    EXPECT_FALSE(b.flags & WaveBlock::Done);
    EXPECT_EQ(device->Unprepare(&a), WaveResult::Ok);

    // The second block plays on from where the first ended.
    ASSERT_TRUE(WaitFor([&] { return m_started.load() == 2; }));
    m_clock.Advance(100);
    ASSERT_TRUE(WaitFor([&] { return device->Pending() == 0; }));
    EXPECT_EQ(device->Close(), WaveResult::Ok);

    const auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].first, WaveOutDevice::Event::Opened);
    EXPECT_EQ(events[1], std::make_pair(WaveOutDevice::Event::Done, &a));
    EXPECT_EQ(events[2], std::make_pair(WaveOutDevice::Event::Done, &b));
    EXPECT_EQ(events[3].first, WaveOutDevice::Event::Closed);
}

TEST_F(WaveOutTest, ResetDropsQueuedBlocksAndReportsEachDone)
{
    std::vector<uint8_t> bytes(2000);
    WaveBlock blocks[3];
    auto device = OpenNull();
    ASSERT_TRUE(device);
    for (auto& block : blocks) {
        block = WaveBlock{bytes.data(), 2000};
        ASSERT_EQ(device->Prepare(&block), WaveResult::Ok);
        ASSERT_EQ(device->Write(&block), WaveResult::Ok);
    }
    ASSERT_TRUE(WaitFor([&] { return device->Pending() == 3; }));
    EXPECT_EQ(device->Reset(), WaveResult::Ok);
    EXPECT_EQ(device->Pending(), 0u);
    for (auto& block : blocks) {
        EXPECT_TRUE(block.flags & WaveBlock::Done);
        EXPECT_EQ(device->Unprepare(&block), WaveResult::Ok);
    }
    EXPECT_EQ(Events().size(), 4u); // opened + three done
    EXPECT_EQ(device->Close(), WaveResult::Ok);
}

TEST_F(WaveOutTest, RefusesWhatWaveOutRefuses)
{
    WaveResult why = WaveResult::Ok;
    EXPECT_FALSE(WaveOutDevice::Open(PcmFormat{3, 44100, 16}, {}, {}, &why));
    EXPECT_EQ(why, WaveResult::BadFormat);
    EXPECT_FALSE(WaveOutDevice::Open(PcmFormat{1, 44100, 24}, {}, {}, &why));
    EXPECT_EQ(why, WaveResult::BadFormat);

    std::vector<uint8_t> bytes(4);
    WaveBlock block{bytes.data(), 4};
    auto device = OpenNull();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Write(&block), WaveResult::Unprepared);
    EXPECT_EQ(device->Write(nullptr), WaveResult::InvalidParam);
    WaveBlock noData{nullptr, 4};
    EXPECT_EQ(device->Prepare(&noData), WaveResult::InvalidParam);
    EXPECT_EQ(device->Close(), WaveResult::Ok);
    EXPECT_EQ(device->Close(), WaveResult::InvalidHandle);
    ASSERT_EQ(device->Prepare(&block), WaveResult::Ok);
    EXPECT_EQ(device->Write(&block), WaveResult::InvalidHandle);
}

TEST_F(WaveOutTest, DestroyingAPlayingDeviceStopsIt)
{
    auto device = OpenNull();
    ASSERT_TRUE(device);
    std::vector<uint8_t> bytes(20000);
    WaveBlock block{bytes.data(), 20000};
    ASSERT_EQ(device->Prepare(&block), WaveResult::Ok);
    ASSERT_EQ(device->Write(&block), WaveResult::Ok);
    device.reset();
    EXPECT_TRUE(block.flags & WaveBlock::Done);
    EXPECT_FALSE(block.flags & WaveBlock::InQueue);
}

// Takes every block at once, so a block is done as soon as the device thread gets to it.
class InstantSink final : public AudioSink {
public:
    bool Play(const uint8_t*, size_t, const std::atomic<bool>&) override { return true; }
    const char* Kind() const override { return "instant"; }
};

TEST(WaveOutCloseTest, CloseSucceedsAsSoonAsTheLastBlockIsDone)
{
    // The report is slow on purpose: a caller that sees the done flag while the report is still
    // being delivered closes, and that close must succeed and wait for the report to end.
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> reporting{false};
        std::atomic<int> reports{0};
        auto device = WaveOutDevice::Open(PcmFormat{1, 8000, 8}, [&](WaveOutDevice::Event event, WaveBlock*) {
            if (event != WaveOutDevice::Event::Done)
                return;
            reporting = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            reports++;
            reporting = false;
        }, std::make_unique<InstantSink>());
        ASSERT_TRUE(device);
        uint8_t bytes[16]{};
        WaveBlock block{bytes, sizeof bytes};
        ASSERT_EQ(device->Prepare(&block), WaveResult::Ok);
        ASSERT_EQ(device->Write(&block), WaveResult::Ok);
        ASSERT_TRUE(pellix::media::testing::Patiently(
            [&] { return (__atomic_load_n(&block.flags, __ATOMIC_ACQUIRE) & WaveBlock::Done) != 0; }))
            << "the block was never done";
        EXPECT_EQ(device->Unprepare(&block), WaveResult::Ok);
        ASSERT_EQ(device->Close(), WaveResult::Ok) << "round " << round;
        // No report runs after Close returns.
        EXPECT_FALSE(reporting.load());
        EXPECT_EQ(reports.load(), 1);
    }
}

TEST(AudioSinkTest, NullOutputIsChosenOnRequest)
{
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    auto sink = OpenDefaultSink(PcmFormat{1, 44100, 16});
    unsetenv("PELLIX_AUDIO_OUTPUT");
    ASSERT_TRUE(sink);
    EXPECT_STREQ(sink->Kind(), "null");
    EXPECT_FALSE(OpenDefaultSink(PcmFormat{0, 44100, 16}));
}

// Plays count blocks of size bytes on its own thread, as a renderer does, and counts those done.
class BlockWriter {
public:
    BlockWriter(AudioSink& sink, size_t size, int count)
        : m_thread([this, &sink, size, count] {
              std::vector<uint8_t> bytes(size);
              for (int i = 0; i < count && sink.Play(bytes.data(), size, m_cancel); ++i) {
                  std::lock_guard lock(m_mutex);
                  ++m_done;
                  m_changed.notify_all();
              }
          })
    {
    }
    ~BlockWriter()
    {
        m_cancel = true;
        m_thread.join();
    }
    // Waits, however late the writer runs, until n blocks are done; false for a sink that
    // never plays them.
    bool WaitDone(int n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(pellix::media::testing::kPatienceMs),
                                  [&] { return m_done >= n; });
    }
    int Done() const
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }

private:
    std::atomic<bool> m_cancel{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_done = 0; // guarded by m_mutex
    std::thread m_thread;
};

TEST(AudioSinkTest, StartedNullOutputFollowsTheClockHoweverLateItsWriter)
{
    VirtualClock clock(1000);
    auto sink = OpenNullSink(PcmFormat{1, 8000, 8}); // 8 bytes per ms
    ASSERT_TRUE(sink);
    sink->StartAt(1000);
    clock.Advance(300); // before the writer gets to its first block
    {
        // 1.5 ms blocks: 200 fill the 300 ms exactly, with no rounding per block.
        BlockWriter writer(*sink, 12, 201);
        ASSERT_TRUE(writer.WaitDone(200));
        EXPECT_EQ(writer.Done(), 200); // the last one ends after the clock
        clock.Advance(2);
        EXPECT_TRUE(writer.WaitDone(201));
    }
    // A resume after a pause starts the stream anew there; the pause is not played up.
    clock.Advance(500);
    sink->StartAt(clock.NowMs());
    BlockWriter writer(*sink, 800, 2); // 100 ms each
    clock.Advance(100);
    ASSERT_TRUE(writer.WaitDone(1));
    EXPECT_EQ(writer.Done(), 1);
    clock.Advance(100);
    EXPECT_TRUE(writer.WaitDone(2));
}

} // namespace
