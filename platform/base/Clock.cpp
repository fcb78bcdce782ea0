#include "platform/base/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace pellix {
namespace {

class SystemClock final : public Clock {
public:
    uint64_t NowMs() const override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{nullptr};
std::atomic<WaitPump*> g_pump{nullptr};

// Sleeps until `ms` have passed on the clock in force. Another clock is moved by someone else:
// look at it every millisecond.
void SleepOnClock(uint64_t ms)
{
    Clock& clock = GetClock();
    if (&clock == &g_systemClock) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const uint64_t start = clock.NowMs();
    while (GetClock().NowMs() - start < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

Clock& GetClock()
{
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : g_systemClock;
}

void SetClock(Clock* clock)
{
    g_clock.store(clock, std::memory_order_release);
}

void SetWaitPump(WaitPump* pump)
{
    g_pump.store(pump, std::memory_order_release);
}

bool IsWaitPumpThread()
{
    WaitPump* pump = g_pump.load(std::memory_order_acquire);
    return pump && pump->IsPumpThread();
}

bool WaitUntil(const std::function<bool()>& done, uint64_t timeoutMs, uint64_t stepMs)
{
    stepMs = std::max<uint64_t>(stepMs, 1);
    uint64_t waited = 0;
    for (;;) {
        const uint64_t before = GetClock().NowMs();
        if (done && done())
            return true;
        if (waited >= timeoutMs)
            return false;
        const uint64_t step = std::min(stepMs, timeoutMs - waited);
        WaitPump* pump = g_pump.load(std::memory_order_acquire);
        if (pump && pump->IsPumpThread())
            pump->Pass(step);
        else
            SleepOnClock(step);
        // Counted on the clock: the look at `done` or a handler run meanwhile may have taken
        // longer than the step.
        const uint64_t now = GetClock().NowMs();
        waited += std::max(step, now > before ? now - before : 0);
    }
}

void WaitFor(uint64_t ms)
{
    WaitUntil(nullptr, ms, ms);
}

} // namespace pellix
