#pragma once
// A clock for tests: installed for its lifetime as the one clock (GetTickCount, timers), and
// moved forward by hand. Advancing fires every timer that falls due on the way, each at its own
// time and in due order, and delivers what the handlers post before the next one fires; nothing
// sleeps. Create it before the timers it drives are armed.
#include "platform/base/Clock.h"

#include <atomic>
#include <cstdint>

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

private:
    std::atomic<uint64_t> m_now;
    pellix::Clock* m_previous;
};

} // namespace pellix::ui
