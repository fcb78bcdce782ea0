/*
 * Checks CTimeTick against a clock installed by the tests and moved by hand, so every measured
 * time is exact. The fixture puts the StepClock in place before each test and removes it
 * afterwards. The tests cover: a start/stop span, copying, setting a value or an offset, the
 * rounding of a negative span, and a wait that ends only after the clock passes its target.
 */
#include "core/classes/values/TimeTick.h"

#include "platform/base/Clock.h"
#include "platform/media/tests/MediaTestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class StepClock : public pellix::Clock {
public:
    uint64_t NowMs() const override { return m_now.load(); }
    void Advance(uint64_t ms) { m_now += ms; }

private:
    // Atomic because in the wait test one thread reads the time while the test thread advances it.
    std::atomic<uint64_t> m_now{5000};
};

class CTimeTickTest : public ::testing::Test {
protected:
    void SetUp() override { pellix::SetClock(&m_clock); }
    void TearDown() override { pellix::SetClock(nullptr); }
    StepClock m_clock;
};

TEST_F(CTimeTickTest, MeasuresBetweenTheMarks)
{
    CTimeTick watch;
    EXPECT_TRUE(watch.HiResValid());
    ASSERT_GT(watch.GetResolution().QuadPart, 0);
    EXPECT_EQ(watch.Get(), 0.0);
    EXPECT_NE(watch.Start(), 0);
    m_clock.Advance(1500);
    watch.Stop();
    EXPECT_DOUBLE_EQ(watch.Get(), 1.5);

    CTimeTick copy(watch);
    EXPECT_DOUBLE_EQ(copy.Get(), 1.5);

    watch.Set(2.5);
    EXPECT_DOUBLE_EQ(watch.Get(), 2.5);
    watch.SetOffset(1.0);
    // SetOffset(1.0) makes Get return 1.0; the 250 ms advanced after it then adds 0.25, giving
    // 1.25.
    EXPECT_DOUBLE_EQ(watch.Get(), 1.0);
    m_clock.Advance(250);
    watch.Stop();
    EXPECT_DOUBLE_EQ(watch.Get(), 1.25);
}

TEST_F(CTimeTickTest, AStopBeforeTheStartCountsOneTickMore)
{
    CTimeTick watch;
    const double tick = 1.0 / static_cast<double>(watch.GetResolution().QuadPart);
    watch.Set(-5 * tick);
    // A span of -5 ticks is read as -6 ticks.
    EXPECT_DOUBLE_EQ(watch.Get(), -6 * tick);
}

TEST_F(CTimeTickTest, SynckWaitReturnsOnceTheTimeHasPassed)
{
    CTimeTick watch;
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        watch.SynckWait(0.3);
        done = true;
    });
    // SynckWait blocks its thread until the installed clock has passed 0.3 s. Patiently advances
    // the clock 10 ms at a time until the waiter reports it is done.
    EXPECT_TRUE(pellix::media::testing::Patiently([&] { return done.load(); }, [&] { m_clock.Advance(10); }))
        << "the wait never returned";
    waiter.join();
    EXPECT_GE(watch.Get(), 0.3);
}

} // namespace
