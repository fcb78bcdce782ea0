#pragma once
// Monitors and system metrics: screen and work-area rectangles, physical size, scale factor.
#include "platform/ui/UiTypes.h"

#define MONITOR_DEFAULTTONULL 0x0u
#define MONITOR_DEFAULTTOPRIMARY 0x1u
#define MONITOR_DEFAULTTONEAREST 0x2u
#define MONITORINFOF_PRIMARY 0x1u

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO lpmi);

namespace pellix::ui {
struct MonitorMetrics {
    CRect screen; // device-independent pixels
    CRect work;
    CSize physicalMm; // 0 x 0 when the monitor does not say
    int scalePercent = 100; // 100, 125, 150 ...
    int bitsPerPixel = 32;
    int refreshHz = 60;
};
MonitorMetrics GetMonitorMetrics(HMONITOR hMonitor);
} // namespace pellix::ui
