#pragma once
// The free functions of the core library: screen metrics and millimetre conversion, text
// conversions, a hexadecimal parser, a colour blend, the beep tone and folder functions.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

struct SECURITY_ATTRIBUTES;
class CWnd;
class CProgressCtrl;

// --- Screen and monitor ----------------------------------------------------------------------
// The current monitor (nearest the main window), normalised; without a main window the
// desktop's rectangle.
BOOL GetScreenSize(RECT* rect);
CSize GetScreenSize();
// The larger side of the current monitor divided by 1024.
double GetScalingfactor();
// The reference monitor diagonal in inches: 17.
UINT GetMonitorSize();
// Pixels for a length on screen against the reference monitor; a diagonal of 0 means 17.
int ConvertMillimeterToPixel(int millimetres, UINT diagonalInches);
// The current monitor's display scale as a factor (1.25 for 125 %); 1.0 when unknown.
double GetScaleFactorForAktMonitor();
// The screen's size in millimetres; *flag, when given, is set to 0.
CSize GetPysicalScreenSize(int* flag);

// --- Text and numbers ------------------------------------------------------------------------
// Allocate the output with malloc (the caller frees it with free); NULL in gives NULL out.
HRESULT AnsiToUnicode(LPCSTR text, LPWSTR* out);
HRESULT UnicodeToAnsi(LPCWSTR text, LPSTR* out);
// Hexadecimal text with optional "0x"; stops at the first other character; no digits give 0.
int htoi(LPCSTR text);
// The colour between a (t = 0) and b (t = 1), per channel.
COLORREF GetZwischenFarbe(COLORREF a, COLORREF b, double t);

// --- Beep tone -------------------------------------------------------------------------------
// 0: the platform's beep; any other value: the synthesized tone. Returns 1.
int SetBeepMode(int mode);
// Clamped to 0..100; returns 1.
int SetBeepVolume(double percent);
int GetBeepVolume(double& percent);
// Plays a tone (at most 5 s in the synthesized mode), blocking for its duration. A call made
// while a tone plays returns at once. Returns 1 (mode 0: the platform beep's result).
int BeepEx(DWORD frequency, DWORD durationMs);

// --- Folders ---------------------------------------------------------------------------------
// Creates the folder and every missing parent. With okIfExists FALSE an existing folder
// gives FALSE.
BOOL CreateDirectoryRecurse(LPCSTR path, SECURITY_ATTRIBUTES* attributes, BOOL okIfExists);
// Deletes every file and folder (with its content) matching a pattern such as "dir/*.*".
// Symbolic links are removed as links, never followed.
BOOL DeleteFilesAndDirs(const CString& pattern);
// Removes a folder tree; without deleteFiles only empty folders go. Symbolic links are never
// followed. The progress control, when given, steps once per folder.
BOOL RemoveDirectoryRecurse(LPCSTR path, BOOL deleteFiles, CProgressCtrl* progress);
// The folder browser: 1 with the chosen folder in folder, 0 when cancelled (or when there is
// no window layer).
int SelectDirectory(CWnd* parent, const CString& caption, const CString& prompt, CString& folder);

namespace pellix::core {

// What the screen functions know about the current monitor.
struct MonitorInfo {
    RECT rect{0, 0, 0, 0};
    SIZE physicalMm{0, 0};
    double scale = 1.0;
};
// Answers for the main window's monitor; false when there is no main window (the desktop's
// values are then used).
using MonitorQuery = bool (*)(MonitorInfo& info);
// Replaces the platform's answer (the application object with its main window, tests with a
// fixed monitor); null goes back to the platform's answer.
void SetMonitorQuery(MonitorQuery query);
// The desktop used without a main window; replaceable like the monitor.
void SetDesktopQuery(MonitorQuery query);
// The platform's answers: with the window layer, the screen of the application's main window
// (else its active or first visible top-level window) and the primary screen; without it, no main window and a
// desktop of the reference size.
struct PlatformScreens {
    MonitorQuery monitor;
    MonitorQuery desktop;
};
PlatformScreens GetPlatformScreens();
// A 1024 x 768 desktop, the reference size.
bool ReferenceDesktop(MonitorInfo& info);
// Steps a progress control once (the window layer's part of RemoveDirectoryRecurse).
void StepProgress(CProgressCtrl* progress);

} // namespace pellix::core
