#pragma once
// The review panel's recordings: CWaveReader reports its sound output to the panel with
// WM_USER+12 (0 opened, 1 closed, 2 no data left, 3 a block played with the play position);
// CWaveReader2 is the finished-file recording with nothing added.
#include "core/classes/recording/Wave2.h"
#include "core/classes/recording/WaveWithTags.h"
#include "platform/base/WinTypes.h"

#include <atomic>

class CWaveReader : public CWaveWithTags {
public:
    CWaveReader() = default;
    // The window that receives the reports; null reports nothing.
    void SetNotifyWindow(HWND panel) { m_hNotify = panel; }
    HWND GetNotifyWindow() const { return m_hNotify; }

    void HandleWomClose() override;
    void HandleWomOpen() override;
    void HandleWomDone(WAVEHDR* header) override;
    void NoData() override;

    enum : WPARAM { CodeOpened = 0, CodeClosed = 1, CodeNoData = 2, CodePosition = 3 };

private:
    // Posting is safe from the sound output's thread.
    void Report(WPARAM code, LPARAM value);
    std::atomic<HWND> m_hNotify{nullptr};
};

class CWaveReader2 : public CWave2 {
};
