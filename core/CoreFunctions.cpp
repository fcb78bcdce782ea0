/*
 * Implements the core library's free functions on POSIX calls and the platform layer. The screen
 * functions ask CurrentMonitor, which tries an installed monitor query (else the platform's) and
 * then falls back to the desktop query; both queries sit in atomics, so they can be swapped at any
 * time. The beep functions share three atomics: the mode chooses the platform beep or a
 * synthesized sine tone, the volume scales that tone, and a busy flag lets one tone at a time use
 * the shared sample buffer. The folder functions list entries with lstat, so links are never
 * followed, and recurse into real subfolders. Builds without the window layer get stub screen,
 * progress and folder-browser functions at the end.
 */
#include "core/CoreFunctions.h"

#include "core/classes/values/DiskPath.h"

#include "platform/base/Clock.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileRights.h"

#ifdef PELLIX_HAVE_PLATFORM_MEDIA
#include "platform/media/Beep.h"
#include "platform/media/WaveOut.h"
#endif

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

// --- Screen and monitor ----------------------------------------------------------------------

namespace {

constexpr UINT kMonitorDiagonal = 17;

// Loaded on every call, so a query set from any thread takes effect at the next screen function;
// null means the platform's own answer.
std::atomic<pellix::core::MonitorQuery> g_monitorQuery{nullptr};
std::atomic<pellix::core::MonitorQuery> g_desktopQuery{nullptr};

// The main window's monitor, else the desktop; false only when neither answers. Without an
// installed query the platform's own answers count.
bool CurrentMonitor(pellix::core::MonitorInfo& info, bool* fromMainWindow = nullptr)
{
    // Cleared first so the flag reads true only when the monitor query, not the desktop, answered.
    if (fromMainWindow)
        *fromMainWindow = false;
    const pellix::core::PlatformScreens platform = pellix::core::GetPlatformScreens();
    auto query = g_monitorQuery.load();
    if (!query)
        query = platform.monitor;
    if (query && query(info)) {
        if (fromMainWindow)
            *fromMainWindow = true;
        return true;
    }
    auto desktop = g_desktopQuery.load();
    if (!desktop)
        desktop = platform.desktop;
    return desktop && desktop(info);
}

int TruncateToInt(double value)
{
    // NaN is the only value unequal to itself; it gives 0 instead of reaching the cast.
    if (!(value == value))
        return 0;
    // Clamping before the cast keeps out-of-range values defined: 1e20 gives INT_MAX. In range the
    // cast truncates toward zero, 3.7 to 3 and -3.7 to -3.
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

namespace pellix::core {

void SetMonitorQuery(MonitorQuery query)
{
    g_monitorQuery = query;
}

void SetDesktopQuery(MonitorQuery query)
{
    g_desktopQuery = query;
}

bool ReferenceDesktop(MonitorInfo& info)
{
    // Always succeeds, so a desktop query ending here never lets CurrentMonitor fail.
    info.rect = RECT{0, 0, 1024, 768};
    info.physicalMm = SIZE{345, 259};
    info.scale = 1.0;
    return true;
}

} // namespace pellix::core

BOOL GetScreenSize(RECT* rect)
{
    pellix::core::MonitorInfo info;
    if (!rect)
        return FALSE;
    // The corners are put in order, so a rectangle reported with right below left still yields a
    // non-negative width.
    const BOOL ok = CurrentMonitor(info) ? TRUE : FALSE;
    *rect = RECT{std::min(info.rect.left, info.rect.right), std::min(info.rect.top, info.rect.bottom),
                 std::max(info.rect.left, info.rect.right), std::max(info.rect.top, info.rect.bottom)};
    return ok;
}

CSize GetScreenSize()
{
    RECT rect{};
    GetScreenSize(&rect);
    return CSize(rect.right - rect.left, rect.bottom - rect.top);
}

double GetScalingfactor()
{
    // Example: 1920 x 1080 gives 1920 / 1024 = 1.875; a portrait 1080 x 1920 gives the same.
    const CSize size = GetScreenSize();
    return static_cast<double>(std::max(size.cx, size.cy)) / 1024.0;
}

UINT GetMonitorSize()
{
    return kMonitorDiagonal;
}

int ConvertMillimeterToPixel(int millimetres, UINT diagonalInches)
{
    if (diagonalInches == 0)
        diagonalInches = GetMonitorSize();
    const CSize size = GetScreenSize();
    // Example on a 1920 x 1080 screen with a diagonal of 17: 10 mm gives a = 10 x 3.2 x 17 / 17 =
    // 32, b = 1920 / 1024 = 1.875, and 1.875 x 32 + 0.5 = 60.5 truncates to 60. A negative length
    // truncates toward zero after the + 0.5.
    const double a = static_cast<double>(millimetres) * 3.2 * 17.0 / static_cast<double>(diagonalInches);
    const double b = static_cast<double>(std::max(size.cx, size.cy)) * 0.0009765625;
    return TruncateToInt(b * a + 0.5);
}

double GetScaleFactorForAktMonitor()
{
    pellix::core::MonitorInfo info;
    bool fromMainWindow = false;
    // The scale is used only when the main-window query answered. A desktop answer, no answer at
    // all, or a scale that is zero, negative or NaN all give 1.0.
    if (!CurrentMonitor(info, &fromMainWindow) || !fromMainWindow || !(info.scale > 0.0))
        return 1.0;
    return info.scale;
}

CSize GetPysicalScreenSize(int* flag)
{
    if (flag)
        *flag = 0;
    pellix::core::MonitorInfo info;
    // The result is ignored; with no answer the size stays at MonitorInfo's zero default unless a
    // query wrote to it first.
    CurrentMonitor(info);
    return CSize(info.physicalMm.cx, info.physicalMm.cy);
}

// --- Text and numbers ------------------------------------------------------------------------

HRESULT AnsiToUnicode(LPCSTR text, LPWSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!text)
        return S_OK;
    // The text goes through CString into UTF-16; the buffer holds wide.size() + 1 units, the last
    // of them a terminating 0.
    const std::u16string wide = pellix::ToUtf16(CString(text));
    auto* buffer = static_cast<LPWSTR>(std::malloc((wide.size() + 1) * sizeof(WCHAR)));
    if (!buffer)
        return E_OUTOFMEMORY;
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    *out = buffer;
    return S_OK;
}

HRESULT UnicodeToAnsi(LPCWSTR text, LPSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!text)
        return S_OK;
    // Counts the units up to the terminator by hand, since the input is a bare pointer.
    size_t length = 0;
    while (text[length])
        ++length;
    const CString narrow = pellix::FromUtf16(std::u16string_view(text, length));
    // (length + 1) x 2 bytes, as callers may expect, and never less than the text needs.
    const size_t bytes = std::max((length + 1) * 2, static_cast<size_t>(narrow.GetLength()) + 1);
    auto* buffer = static_cast<LPSTR>(std::malloc(bytes));
    if (!buffer)
        return E_OUTOFMEMORY;
    std::memcpy(buffer, narrow.GetString(), static_cast<size_t>(narrow.GetLength()) + 1);
    *out = buffer;
    return S_OK;
}

int htoi(LPCSTR text)
{
    if (!text)
        return 0;
    // Example: "0x1F" skips the prefix and gives 31; "1G" stops at G and gives 1; "x" alone gives
    // 0.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    unsigned int value = 0;
    for (; *text; ++text) {
        const char c = *text;
        unsigned int digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        value = value * 16 + digit; // wraps like the 32-bit original, never overflows signed
    }
    // Values above INT_MAX come back negative under two's complement, so "FFFFFFFF" gives -1.
    return static_cast<int>(value);
}

COLORREF GetZwischenFarbe(COLORREF a, COLORREF b, double t)
{
    auto channel = [t](int ca, int cb) {
        const double d = static_cast<double>(ca - cb);
        // d - d*t + cb equals ca*(1-t) + cb*t. Example: ca 200, cb 100, t 0.25 gives d 100 and 100
        // - 25 + 100 = 175. The mask wraps results of a t outside 0..1 into a byte.
        return static_cast<BYTE>(TruncateToInt(d - d * t + cb) & 0xFF);
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// --- Beep tone -------------------------------------------------------------------------------

namespace {

std::atomic<int> g_beepMode{0};
std::atomic<double> g_beepVolume{1.0};
// 1 while a synthesized tone plays. BeepEx claims it with a compare-exchange, so only one call
// fills ToneBuffer at a time.
std::atomic<int> g_toneBusy{0};

constexpr DWORD kMaxToneMs = 5000;
// 220500 samples; durations are clamped to kMaxToneMs, so a tone's sample count never exceeds this
// size.
constexpr size_t kToneSamples = 44100 * kMaxToneMs / 1000;
// The tone buffer: 5 s of 16-bit mono at 44100 Hz, kept for the life of the library.
std::vector<int16_t>& ToneBuffer()
{
    // A function-local static of 441000 bytes, built on first use and reused by every synthesized
    // tone.
    static std::vector<int16_t> buffer(kToneSamples);
    return buffer;
}

// Waits on the platform clock (so a test's virtual clock paces the tone), delivering messages
// meanwhile when called on the user-interface thread.
void SleepOnClock(uint64_t ms)
{
    pellix::WaitFor(ms);
}

void PlaySynthesizedTone(DWORD frequency, DWORD durationMs)
{
#ifdef PELLIX_HAVE_PLATFORM_MEDIA
    using namespace pellix::media;
    durationMs = std::min(durationMs, kMaxToneMs);
    // Example: 200 ms gives 200 x 44100 / 1000 = 8820 samples, written below as a 17640-byte
    // block.
    const size_t count = static_cast<size_t>(durationMs) * 44100 / 1000;
    auto device = WaveOutDevice::Open(PcmFormat{1, 44100, 16});
    // Without an output device the tone is silent, and BeepEx still reports 1.
    if (!device)
        return;
    std::vector<int16_t>& samples = ToneBuffer();
    const double volume = g_beepVolume.load();
    // Phase step per sample is 2π f / 44100; 440 Hz advances about 0.0627 radians per sample.
    const double step = 6.283185307 / 44100.0 * static_cast<double>(frequency);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        // An amplitude of 20000 at full volume stays inside int16's range of ±32767.
        samples[i] = static_cast<int16_t>(volume * 20000.0 * std::sin(phase));
        phase += step;
    }
    WaveBlock block{reinterpret_cast<const uint8_t*>(samples.data()), static_cast<uint32_t>(count * 2)};
    device->Prepare(&block);
    device->Write(&block);
    // Sleeps the tone's length plus 10 ms, then polls in 10 ms steps until the device gives the
    // block back, so the buffer is not released while it is still playing.
    SleepOnClock(durationMs + 10);
    while (device->Unprepare(&block) == WaveResult::StillPlaying)
        SleepOnClock(10);
    device->Close();
#else
    (void)frequency;
    (void)durationMs;
#endif
}

} // namespace

int SetBeepMode(int mode)
{
    // Takes effect at the next BeepEx; the value is not checked.
    g_beepMode = mode;
    return 1;
}

int SetBeepVolume(double percent)
{
    // NaN becomes 0. The clamp makes 150 a factor of 1.0 and 50 a factor of 0.5.
    if (!(percent == percent))
        percent = 0.0;
    g_beepVolume = std::clamp(percent, 0.0, 100.0) / 100.0;
    return 1;
}

int GetBeepVolume(double& percent)
{
    // Returns the stored factor times 100, so after setting 150 it reads 100.
    percent = g_beepVolume.load() * 100.0;
    return 1;
}

int BeepEx(DWORD frequency, DWORD durationMs)
{
    // Mode 0 uses the platform beep and bypasses the busy flag; without the media layer it returns
    // FALSE.
    if (g_beepMode.load() == 0) {
#ifdef PELLIX_HAVE_PLATFORM_MEDIA
        return Beep(frequency, durationMs);
#else
        return FALSE;
#endif
    }
    int idle = 0;
    // A caller arriving while a tone plays finds 1, leaves the flag as it is and returns 1 without
    // sound.
    if (!g_toneBusy.compare_exchange_strong(idle, 1))
        return 1;
    PlaySynthesizedTone(frequency, durationMs);
    // Released only after the device is closed, so the next tone can refill the buffer.
    g_toneBusy = 0;
    return 1;
}

// --- Folders ---------------------------------------------------------------------------------

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The folder part (with its last separator) and the name pattern of a search pattern.
void SplitPattern(const std::string& pattern, std::string& folder, std::string& name)
{
    const size_t last = pattern.find_last_of('/');
    folder = last == std::string::npos ? std::string() : pattern.substr(0, last + 1);
    name = last == std::string::npos ? pattern : pattern.substr(last + 1);
}

bool Matches(const std::string& pattern, const char* name)
{
    // "*.*" also matches names without a dot, as the Windows search does.
    const std::string effective = pattern == "*.*" ? std::string("*") : pattern;
    // FNM_NOESCAPE makes a backslash literal and FNM_CASEFOLD ignores case. Without FNM_PERIOD,
    // "*" also matches names that start with a dot.
    return ::fnmatch(effective.c_str(), name, FNM_NOESCAPE | FNM_CASEFOLD) == 0;
}

struct Entry {
    std::string name;
    bool isDirectory; // a real folder, not a link to one
};

// The entries of a folder other than "." and ".."; false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<Entry>& entries)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // The join needs folder to end in a separator; SplitPattern and WithSeparator provide
        // that.
        const std::string full = (folder.empty() ? std::string() : folder) + name;
        // lstat reports a link to a folder as a non-folder; a failed lstat also counts as a file.
        const bool isDirectory = ::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entries.push_back({name, isDirectory});
    }
    ::closedir(dir);
    return true;
}

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool DeleteMatching(const std::string& folder, const std::string& namePattern)
{
    std::vector<Entry> entries;
    if (!ListFolder(folder, entries))
        return false;
    bool any = Matches(namePattern, "."); // the folder's own "." entry counts as a match
    bool result = true;
    for (const Entry& entry : entries) {
        if (!Matches(namePattern, entry.name.c_str()))
            continue;
        any = true;
        const std::string full = folder + entry.name;
        if (entry.isDirectory) {
            // Subfolders are emptied with "*.*" (every name) before rmdir; an empty subfolder
            // still succeeds because "." matches.
            if (!DeleteMatching(full + "/", "*.*"))
                result = false;
            if (::rmdir(full.c_str()) != 0)
                result = false;
        } else if (::unlink(full.c_str()) != 0) {
            result = false;
        }
    }
    return any && result;
}

} // namespace

BOOL CreateDirectoryRecurse(LPCSTR path, SECURITY_ATTRIBUTES* attributes, BOOL okIfExists)
{
    if (!path || !*path)
        return FALSE;
    const std::string native = pellix::core::DiskPath(CString(path));
    struct stat st;
    // Any existing entry at the path, even a file, counts as success when okIfExists is set.
    if (okIfExists && ::stat(native.c_str(), &st) == 0)
        return TRUE;
    if (pellix::MakeFolderAt(AT_FDCWD, native) == 0)
        return TRUE;
    const std::string_view text(path);
    size_t last = text.size();
    // Scans the caller's path, where either separator counts, while the folders themselves are
    // made from the native path.
    while (last > 0 && !IsSeparator(text[last - 1]))
        --last;
    // With no separator, or only a leading one as in "/x", there is no parent to create: FALSE.
    if (last <= 1)
        return FALSE;
    // Example "a/b/c": last is 4, so the parent is "a/b". It is created recursively before "c" is
    // tried again.
    const std::string parent(text.substr(0, last - 1));
    if (parent.empty() || !CreateDirectoryRecurse(parent.c_str(), attributes, okIfExists))
        return FALSE;
    return pellix::MakeFolderAt(AT_FDCWD, native) == 0 ? TRUE : FALSE;
}

BOOL DeleteFilesAndDirs(const CString& pattern)
{
    std::string folder, name;
    SplitPattern(pellix::core::DiskPath(pattern), folder, name);
    return DeleteMatching(folder, name) ? TRUE : FALSE;
}

namespace {

bool RemoveTree(const std::string& native, bool deleteFiles, CProgressCtrl* progress)
{
    // The separator lets ListFolder join names into full paths; the unchanged path is used for
    // rmdir.
    const std::string folder = WithSeparator(native);
    std::vector<Entry> entries;
    // A folder that cannot be listed is treated as empty, and the rmdir below decides the result.
    ListFolder(folder, entries);
    std::vector<std::string> subFolders;
    for (const Entry& entry : entries) {
        if (entry.isDirectory)
            subFolders.push_back(folder + entry.name);
        else if (deleteFiles)
            ::unlink((folder + entry.name).c_str()); // a link goes as a link
    }
    // Files go first and subfolders are recursed afterwards, depth first, so with deleteFiles each
    // rmdir meets a folder that has already been emptied.
    for (const std::string& sub : subFolders)
        RemoveTree(sub, deleteFiles, progress);
    // Stepped after the children, so the deepest folders step first and the top folder last.
    pellix::core::StepProgress(progress);
    // Only the top folder's rmdir decides the result; without deleteFiles, any file left in the
    // tree makes it fail.
    return ::rmdir(native.c_str()) == 0;
}

} // namespace

BOOL RemoveDirectoryRecurse(LPCSTR path, BOOL deleteFiles, CProgressCtrl* progress)
{
    if (!path || !*path)
        return FALSE;
    return RemoveTree(pellix::core::DiskPath(CString(path)), deleteFiles, progress) ? TRUE : FALSE;
}

#ifndef PELLIX_HAVE_PLATFORM_UI
// Without the window layer there is no progress control to step.
void pellix::core::StepProgress(CProgressCtrl*) {}

// Without the window layer there is no screen to ask and no folder browser.
pellix::core::PlatformScreens pellix::core::GetPlatformScreens()
{
    // There is no monitor query, so CurrentMonitor always falls back to the reference desktop and
    // GetScaleFactorForAktMonitor gives 1.0.
    return PlatformScreens{nullptr, &ReferenceDesktop};
}

int SelectDirectory(CWnd*, const CString&, const CString&, CString&)
{
    return 0;
}
#endif
