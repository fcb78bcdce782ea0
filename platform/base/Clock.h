#pragma once
#include <cstdint>

namespace pellix {

// The one time source behind tick counts and window timers. The system clock is installed by
// default; tests install a virtual clock and advance it step by step instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale; only differences are meaningful.
    virtual uint64_t NowMs() const = 0;
};

// The clock in force. Never null.
Clock& GetClock();
// Installs a clock (borrowed: the caller keeps it alive while installed); nullptr restores the
// system clock.
void SetClock(Clock* clock);

} // namespace pellix
