/*
 * Win32 system queries answered from Qt: fixed system colours and metrics, monitor handles mapped
 * to QScreen, scale factors, display modes, the work area and non-client metrics. A monitor handle
 * is the 1-based index of its screen in QGuiApplication::screens(), so 0 stays the null handle and
 * a handle may name another screen once that list changes. Functions that reach Qt's screens or
 * fonts check for a QGuiApplication first and return null, FALSE or fixed values without one.
 */
#include "platform/ui/Monitor.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndPrivate_p.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>

// A fixed palette, not read from the desktop theme; an unknown index gives black.
DWORD GetSysColor(int nIndex)
{
    switch (nIndex) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 0, 0);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    default: return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int nIndex)
{
    // One brush per colour index for the whole run, as the system keeps them.
    static CBrush brushes[32];
    // 32 slots; an index outside them gives null. Each brush is created on first request and
    // reused, so repeated calls return the same handle.
    if (nIndex < 0 || nIndex >= 32)
        return nullptr;
    if (!brushes[nIndex].m_hObject)
        brushes[nIndex].CreateSolidBrush(GetSysColor(nIndex));
    return static_cast<HBRUSH>(brushes[nIndex].m_hObject);
}

int GetSystemMetrics(int nIndex)
{
    // Only the screen size comes from Qt (primary screen, 1024x768 without one); the other metrics
    // are fixed, and unknown indexes give 0.
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    switch (nIndex) {
    case SM_CXSCREEN: return s ? s->geometry().width() : 1024;
    case SM_CYSCREEN: return s ? s->geometry().height() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}

namespace {
QScreen* ScreenOf(HMONITOR h)
{
    if (!QGuiApplication::instance())
        return nullptr;
    auto screens = QGuiApplication::screens();
    auto i = reinterpret_cast<uintptr_t>(h);
    // With two screens the handles are 1 and 2; 0 and 3 give null.
    if (i == 0 || i > static_cast<uintptr_t>(screens.size()))
        return nullptr;
    return screens[static_cast<qsizetype>(i - 1)];
}

HMONITOR HandleOf(QScreen* s)
{
    if (!s)
        return nullptr;
    auto screens = QGuiApplication::screens();
    qsizetype i = screens.indexOf(s);
    return i < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(i + 1));
}
} // namespace

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags)
{
    if (!QGuiApplication::instance())
        return nullptr;
    // A point on no screen gives the primary screen for any flag but MONITOR_DEFAULTTONULL.
    if (QScreen* s = QGuiApplication::screenAt(QPoint(pt.x, pt.y)))
        return HandleOf(s);
    return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(QGuiApplication::primaryScreen());
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags)
{
    if (!QGuiApplication::instance())
        return nullptr;
    CWnd* w = CWnd::FromHandle(hwnd);
    // The screen of the window's widget; a handle with no window or widget falls back as for a
    // point.
    if (w && w->GetWidget() && w->GetWidget()->screen())
        return HandleOf(w->GetWidget()->screen());
    return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(QGuiApplication::primaryScreen());
}

BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    QScreen* s = ScreenOf(hMonitor);
    if (!s || !lpmi)
        return FALSE;
    QRect g = s->geometry(), a = s->availableGeometry();
    // RECT's right and bottom are exclusive: a 1920x1080 screen at the origin gives right 1920,
    // bottom 1080.
    lpmi->rcMonitor = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    lpmi->rcWork = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    lpmi->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

namespace {
// Qt splits a screen's scale into the device pixel ratio and the logical dpi (Xft.dpi 120 is
// 125 %); Windows gives one factor.
int ScalePercent(QScreen* s)
{
    // A device pixel ratio of 2 at 96 logical dpi gives 200; a ratio of 1 at 120 dpi gives 125.
    return static_cast<int>(std::lround(s->devicePixelRatio() * s->logicalDotsPerInch() / 96.0 * 100.0));
}
} // namespace

namespace pellix::ui {
DEVICE_SCALE_FACTOR NearestScaleFactor(int percent)
{
    static constexpr DEVICE_SCALE_FACTOR steps[] = {
        SCALE_100_PERCENT, SCALE_120_PERCENT, SCALE_125_PERCENT, SCALE_140_PERCENT, SCALE_150_PERCENT,
        SCALE_160_PERCENT, SCALE_175_PERCENT, SCALE_180_PERCENT, SCALE_200_PERCENT, SCALE_225_PERCENT,
        SCALE_250_PERCENT, SCALE_300_PERCENT, SCALE_350_PERCENT, SCALE_400_PERCENT, SCALE_450_PERCENT,
        SCALE_500_PERCENT};
    // Strict comparison keeps the earlier step on a tie: 110 is 10 from both 100 and 120 and gives
    // 100; 130 gives 125.
    DEVICE_SCALE_FACTOR best = steps[0];
    for (DEVICE_SCALE_FACTOR f : steps)
        if (std::abs(f - percent) < std::abs(best - percent))
            best = f;
    return best;
}

MonitorMetrics GetMonitorMetrics(HMONITOR hMonitor)
{
    // An unknown handle yields a default-constructed MonitorMetrics.
    MonitorMetrics m;
    QScreen* s = ScreenOf(hMonitor);
    if (!s)
        return m;
    MONITORINFO mi{};
    GetMonitorInfo(hMonitor, &mi);
    m.screen = mi.rcMonitor;
    m.work = mi.rcWork;
    // Qt reports the physical size in millimetres; it is rounded to whole millimetres.
    m.physicalMm = CSize(static_cast<int>(std::lround(s->physicalSize().width())),
                         static_cast<int>(std::lround(s->physicalSize().height())));
    m.scalePercent = ScalePercent(s);
    m.bitsPerPixel = s->depth();
    m.refreshHz = static_cast<int>(std::lround(s->refreshRate()));
    return m;
}
} // namespace pellix::ui

HRESULT GetScaleFactorForMonitor(HMONITOR hMon, DEVICE_SCALE_FACTOR* pScale)
{
    if (!pScale)
        return E_POINTER;
    QScreen* s = ScreenOf(hMon);
    if (!s) {
        *pScale = DEVICE_SCALE_FACTOR_INVALID;
        return E_INVALIDARG;
    }
    *pScale = pellix::ui::NearestScaleFactor(ScalePercent(s));
    return S_OK;
}

BOOL EnumDisplaySettings(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode)
{
    // Only the current and registry modes are answered, and both report the mode the screen runs
    // now.
    if (!lpDevMode || (iModeNum != ENUM_CURRENT_SETTINGS && iModeNum != ENUM_REGISTRY_SETTINGS))
        return FALSE;
    if (!QGuiApplication::instance())
        return FALSE;
    // Displays are named after Qt's screens; null is the primary one.
    QScreen* s = QGuiApplication::primaryScreen();
    // An empty name means the primary screen; when several screens share a name the last one wins.
    if (lpszDeviceName && *lpszDeviceName) {
        s = nullptr;
        for (QScreen* c : QGuiApplication::screens())
            if (c->name() == QString::fromLatin1(lpszDeviceName))
                s = c;
    }
    if (!s)
        return FALSE;
    // The mode in device pixels, as the display runs it.
    const QSize px = s->geometry().size() * s->devicePixelRatio();
    lpDevMode->dmBitsPerPel = static_cast<DWORD>(s->depth());
    lpDevMode->dmPelsWidth = static_cast<DWORD>(px.width());
    lpDevMode->dmPelsHeight = static_cast<DWORD>(px.height());
    lpDevMode->dmDisplayFrequency = static_cast<DWORD>(std::lround(s->refreshRate()));
    // The fields are added to those the caller already set.
    lpDevMode->dmFields |= DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    return TRUE;
}

namespace {
LOGFONTA SystemFont(int weight)
{
    LOGFONTA lf{};
    const QFont f = QGuiApplication::instance() ? QGuiApplication::font() : QFont();
    // A font sized in pixels has no point size, so 9 pt is assumed; the height is negative
    // (character height) at 96 dpi, 9 pt giving -12.
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
    lf.lfHeight = -static_cast<LONG>(std::lround(pt * 96.0 / 72.0));
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    const CString face = pellix::ui::FromQt(QFontInfo(f).family());
    // Copying at most LF_FACESIZE - 1 bytes leaves the zeroed last byte as the terminator.
    std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    return lf;
}
} // namespace

BOOL SystemParametersInfo(UINT uiAction, UINT, PVOID pvParam, UINT)
{
    if (!pvParam)
        return FALSE;
    if (uiAction == SPI_GETWORKAREA) {
        QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
        if (!s)
            return FALSE;
        const QRect a = s->availableGeometry();
        *static_cast<RECT*>(pvParam) = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
        return TRUE;
    }
    if (uiAction == SPI_GETNONCLIENTMETRICS) {
        auto* m = static_cast<NONCLIENTMETRICSA*>(pvParam);
        // Both the full structure and the older one without iPaddedBorderWidth are accepted; any
        // other cbSize is refused.
        const UINT full = sizeof(NONCLIENTMETRICSA);
        const UINT old = full - sizeof(int); // without iPaddedBorderWidth
        const UINT size = m->cbSize;
        if (size != full && size != old)
            return FALSE;
        NONCLIENTMETRICSA n{};
        n.cbSize = size;
        n.iBorderWidth = 1;
        n.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        n.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        n.iCaptionWidth = n.iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
        n.lfCaptionFont = SystemFont(FW_NORMAL);
        n.iSmCaptionWidth = n.iSmCaptionHeight = 17;
        n.lfSmCaptionFont = SystemFont(FW_NORMAL);
        n.iMenuWidth = n.iMenuHeight = 19;
        n.lfMenuFont = SystemFont(FW_NORMAL);
        n.lfStatusFont = SystemFont(FW_NORMAL);
        n.lfMessageFont = SystemFont(FW_NORMAL);
        // Only cbSize bytes are copied, so a caller with the shorter structure is not written past
        // its end.
        std::memcpy(m, &n, size);
        return TRUE;
    }
    return FALSE;
}
