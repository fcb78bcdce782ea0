#pragma once
#include <cstdint>
#include <functional>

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

// The one wait for polls. Waits until `done` answers true (checked every `stepMs`) or `timeoutMs`
// have passed on the clock in force (kWaitForever: no limit); true when `done` answered true.
// On the user-interface thread the wait keeps delivering messages and firing timers, so a
// worker's box or cross-thread SendMessage is answered meanwhile, and a virtual clock is moved
// forward by the wait itself. On other threads it sleeps on the clock in force.
inline constexpr uint64_t kWaitForever = UINT64_MAX;
bool WaitUntil(const std::function<bool()>& done, uint64_t timeoutMs, uint64_t stepMs = 10);
// Lets `ms` pass the same way.
void WaitFor(uint64_t ms);

// What a wait on the user-interface thread does meanwhile; the window layer installs it.
class WaitPump {
public:
    virtual ~WaitPump() = default;
    // Whether the calling thread is the one this pump serves.
    virtual bool IsPumpThread() const = 0;
    // Lets `ms` pass on the clock in force, delivering messages and timers.
    virtual void Pass(uint64_t ms) = 0;
};
// Installs the pump (borrowed; nullptr removes it).
void SetWaitPump(WaitPump* pump);
// Whether a wait on the calling thread keeps messages and timers going.
bool IsWaitPumpThread();

} // namespace pellix
