#pragma once
// Stopwatch for reaction and reading times: two marks on the high-resolution counter, with
// the millisecond tick count as fallback.
#include "platform/base/WinTypes.h"

class CTimeTick {
public:
    CTimeTick();
    CTimeTick(const CTimeTick&) = default;
    CTimeTick& operator=(const CTimeTick&) = default;
    virtual ~CTimeTick();

    // Set the start or stop mark to now; nonzero when the high-resolution counter was read.
    int Start();
    int Stop();
    // Seconds from the start to the stop mark (one tick less when the stop lies before).
    double Get() const;
    // Marks such that Get returns the seconds.
    void Set(double seconds);
    // Stop mark now, start mark the seconds before it.
    void SetOffset(double seconds);
    // Busy wait (no sleeping, no messages) until the seconds have passed; Start's result.
    int SynckWait(double seconds);
    LARGE_INTEGER GetResolution() const { return m_Frequency; }
    int HiResValid() const { return m_bHighResolution; }

private:
    int Read(LARGE_INTEGER& mark) const;

    LARGE_INTEGER m_Frequency{};
    LARGE_INTEGER m_Start{};
    LARGE_INTEGER m_Stop{};
    int m_bHighResolution = 0;
};
