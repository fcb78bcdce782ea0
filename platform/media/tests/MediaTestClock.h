#pragma once
// The media tests' clock: installed as the one clock for its lifetime and moved by hand, so the
// null devices (paced by the platform clock) finish a block only when a test says so.
#include "platform/base/Clock.h"

#include <atomic>
#include <cstdint>

namespace pellix::media::testing {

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
