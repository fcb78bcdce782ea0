#pragma once
// The one timer service behind SetTimer/KillTimer: every window's timers in one table, driven
// by a single Qt timer on the user-interface thread, or stepped by the virtual clock in tests.
#include "platform/ui/UiTypes.h"

#include <cstdint>
#include <optional>

namespace pellix::ui {

class TimerService {
public:
    static TimerService& Instance();

    // Arms (or re-arms) the window's timer `id`; due one period from now. Any thread.
    UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc);
    bool Kill(HWND hwnd, UINT_PTR id);
    void KillAll(HWND hwnd);
    bool IsArmed(HWND hwnd, UINT_PTR id);

    // The earliest due time, if any timer is armed.
    std::optional<uint64_t> NextDue();
    // Fires the earliest timer due at or before `now` (the next one after it is re-armed one
    // period later). UI thread. False when none is due.
    bool FireNext(uint64_t now);

    // While a virtual clock is installed the Qt timer stays off; the clock fires timers itself.
    void SetVirtual(bool on);

private:
    TimerService() = default;
    void Reschedule();
};

} // namespace pellix::ui
