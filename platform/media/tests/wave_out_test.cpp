#include "platform/media/WaveOut.h"

#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// Installs a virtual clock for one test and collects the device's reports.
class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override { SetClock(&m_clock); }
    void TearDown() override { SetClock(nullptr); }

    std::unique_ptr<WaveOutDevice> OpenNull()
    {
        const PcmFormat format{1, 8000, 8}; // 8 bytes per ms
        return WaveOutDevice::Open(format, [this](WaveOutDevice::Event e, WaveBlock* b) {
            std::lock_guard lock(m_mutex);
            m_events.push_back({e, b});
        }, OpenNullSink(format));
    }

    // Waits (in real time) until the condition holds; the null device polls every millisecond.
    template <class F> bool WaitFor(F condition)
    {
        for (int i = 0; i < 2000; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::vector<std::pair<WaveOutDevice::Event, WaveBlock*>> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    VirtualClock m_clock;
    std::mutex m_mutex;
    std::vector<std::pair<WaveOutDevice::Event, WaveBlock*>> m_events;
};

TEST_F(WaveOutTest, BlocksPlayInOrderAtTheClocksPace)
{
    auto device = OpenNull();
    ASSERT_TRUE(device);
    EXPECT_STREQ(device->SinkKind(), "null");
    std::vector<uint8_t> bytes(800); // 100 ms each
    WaveBlock a{bytes.data(), 800}, b{bytes.data(), 800};
    ASSERT_EQ(device->Prepare(&a), WaveResult::Ok);
    ASSERT_EQ(device->Prepare(&b), WaveResult::Ok);
    ASSERT_EQ(device->Write(&a), WaveResult::Ok);
    ASSERT_EQ(device->Write(&b), WaveResult::Ok);

    // Nothing is done until the clock moves, however long we wait in real time.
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
    auto device = OpenNull();
    ASSERT_TRUE(device);
    std::vector<uint8_t> bytes(2000);
    WaveBlock blocks[3];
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

    auto device = OpenNull();
    ASSERT_TRUE(device);
    std::vector<uint8_t> bytes(4);
    WaveBlock block{bytes.data(), 4};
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

TEST(AudioSinkTest, NullOutputIsChosenOnRequest)
{
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    auto sink = OpenDefaultSink(PcmFormat{1, 44100, 16});
    unsetenv("PELLIX_AUDIO_OUTPUT");
    ASSERT_TRUE(sink);
    EXPECT_STREQ(sink->Kind(), "null");
    EXPECT_FALSE(OpenDefaultSink(PcmFormat{0, 44100, 16}));
}

} // namespace
