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

// The monitor's scale as the nearest of the steps Windows offers (100, 120, 125, 140, 150 ...).
enum DEVICE_SCALE_FACTOR {
    DEVICE_SCALE_FACTOR_INVALID = 0,
    SCALE_100_PERCENT = 100,
    SCALE_120_PERCENT = 120,
    SCALE_125_PERCENT = 125,
    SCALE_140_PERCENT = 140,
    SCALE_150_PERCENT = 150,
    SCALE_160_PERCENT = 160,
    SCALE_175_PERCENT = 175,
    SCALE_180_PERCENT = 180,
    SCALE_200_PERCENT = 200,
    SCALE_225_PERCENT = 225,
    SCALE_250_PERCENT = 250,
    SCALE_300_PERCENT = 300,
    SCALE_350_PERCENT = 350,
    SCALE_400_PERCENT = 400,
    SCALE_450_PERCENT = 450,
    SCALE_500_PERCENT = 500,
};
HRESULT GetScaleFactorForMonitor(HMONITOR hMon, DEVICE_SCALE_FACTOR* pScale);

// The current mode of a display: size, bits per pixel, refresh rate. `lpszDeviceName` null =
// the primary display; only ENUM_CURRENT_SETTINGS (and ENUM_REGISTRY_SETTINGS, the same here)
// is known.
#define ENUM_CURRENT_SETTINGS (static_cast<DWORD>(-1))
#define ENUM_REGISTRY_SETTINGS (static_cast<DWORD>(-2))
BOOL EnumDisplaySettings(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode);

// System parameters: the work area of the primary monitor and the fonts and sizes of window
// frames, menus, status bars and message boxes (the application font at 96 dpi).
#define SPI_GETWORKAREA 0x0030u
#define SPI_GETNONCLIENTMETRICS 0x0029u
struct NONCLIENTMETRICSA {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
    int iPaddedBorderWidth;
};
typedef NONCLIENTMETRICSA NONCLIENTMETRICS;
// Only the two queries above; cbSize must be the structure's size (with or without the last
// member, as older callers pass it).
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

namespace pellix::ui {
struct MonitorMetrics {
    CRect screen; // device-independent pixels
    CRect work;
    CSize physicalMm; // 0 x 0 when the monitor does not say
    int scalePercent = 100; // device pixel ratio times logical dpi / 96, in percent
    int bitsPerPixel = 32;
    int refreshHz = 60;
};
MonitorMetrics GetMonitorMetrics(HMONITOR hMonitor);
// The nearest DEVICE_SCALE_FACTOR step for a scale in percent (ties go to the smaller step).
DEVICE_SCALE_FACTOR NearestScaleFactor(int percent);
} // namespace pellix::ui
