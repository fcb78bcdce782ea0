#pragma once
// A clock for tests: installed for its lifetime as the one clock (GetTickCount, timers), and
// moved forward by hand. Advancing fires every timer that falls due on the way, each at its own
// time and in due order, and delivers what the handlers post before the next one fires; nothing
// sleeps. Create it before the timers it drives are armed.
//
// RunWhenIdle(true) makes it run itself: whenever the user-interface thread is about to wait for
// events (its own loop or a nested modal one: DoModal, message boxes), time jumps to the next
// due timer and that timer fires. A step waits for everything posted before it, so a whole
// paced session runs in milliseconds and in the order the real clock would give.
#include "platform/base/Clock.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace pellix::ui {

class VirtualClock final : public pellix::Clock {
public:
    explicit VirtualClock(uint64_t startMs = 1'000'000);
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    uint64_t NowMs() const override { return m_now.load(); }
    void Advance(uint64_t ms);
    // Delivers posted messages without moving time.
    void Settle();
    // See the top of this header. Off by default; the clock's end turns it off.
    void RunWhenIdle(bool on);

private:
    struct IdleRunner;
    std::atomic<uint64_t> m_now;
    pellix::Clock* m_previous;
    std::unique_ptr<IdleRunner> m_runner;
};

} // namespace pellix::ui
