#pragma once
// The media tests' clock: installed as the one clock for its lifetime and moved by hand, so the
// null devices (paced by the platform clock) finish a block only when a test says so.
#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace pellix::media::testing {

// How long a test waits for a media thread, the sound server or a child program before it takes
// it for hung: far longer than any of them takes on a loaded machine, a moment the process is
// kept from the processor included, and well inside ctest's limit, so a hang fails at the wait
// that hung, saying what never came.
inline constexpr uint64_t kPatienceMs = 60000;

// Waits in real time, whatever clock is installed, until `done` holds, doing `meanwhile` between
// looks (a test moving its virtual clock); false once kPatienceMs have passed.
template <class Done, class Meanwhile> bool Patiently(Done done, Meanwhile meanwhile)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
template <class Done> bool Patiently(Done done)
{
    return Patiently(done, [] {});
}

class VirtualClock final : public pellix::Clock {
public:
    explicit VirtualClock(uint64_t startMs = 1000) : m_now(startMs) { pellix::SetClock(this); }
    ~VirtualClock() override { pellix::SetClock(nullptr); }
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    uint64_t NowMs() const override { return m_now.load(); }
    void Advance(uint64_t ms) { m_now += ms; }

private:
    std::atomic<uint64_t> m_now;
};

} // namespace pellix::media::testing
