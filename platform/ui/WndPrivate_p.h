#pragma once
// Internals of the window layer shared by its sources: the handle registry, the per-window
// message port, the bridge from Qt events to messages and the widget wrapper that feeds it.
#include "platform/ui/QtText.h"
#include "platform/ui/Wnd.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class QKeyEvent;

namespace pellix::ui {

struct QueuedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<Payload> payload;
    DWORD time = 0;
};

// The part of a window other threads may touch: its queue and whether it still exists.
struct Port {
    std::mutex mutex;
    std::deque<QueuedMessage> queue;
    bool alive = true;
    HWND hwnd = nullptr;
};

// Handle registry. Ports are looked up from any thread; window objects only on the UI thread,
// and only while the object's alive token stands.
HWND RegisterWindow(CWnd* wnd, std::shared_ptr<Port>& portOut);
void UnregisterWindow(HWND hwnd);
std::shared_ptr<Port> FindPort(HWND hwnd);
CWnd* FindWindowObject(HWND hwnd);
std::vector<CWnd*> AllWindows();
// Replaces the object behind a handle (subclassing).
void RebindWindow(HWND hwnd, CWnd* wnd);
// The window object behind each wrapped widget (UI thread only).
extern std::unordered_map<const QWidget*, CWnd*> g_widgetOwners;
// Widgets whose event() is running (UI thread only).
extern std::vector<QWidget*> g_inEvent;

// Calls the window's procedure, catching whatever escapes.
LRESULT DeliverMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
bool IsUiThread();
// Runs fn on the UI thread and waits for it.
void RunOnUiThreadBlocking(const std::function<void()>& fn);
// Runs fn on the UI thread later (or now when already there and `nowIfUi`).
void RunOnUiThread(std::function<void()> fn, bool nowIfUi);

// Qt event bridge: called by every wrapped widget. `base` runs the widget's own handling.
bool DispatchQtEvent(QWidget* widget, QEvent* event, const std::function<bool(QEvent*)>& base);
// Called by a wrapped widget's destructor.
void WidgetDestroyed(QWidget* widget);

// The virtual screen (every monitor), in screen coordinates.
QRect VirtualScreenRect();

// Key map: the virtual-key code of a Qt key event (0: none), and which keys are down.
UINT VirtualKeyOf(const QKeyEvent* e);
extern bool g_keyDown[256];

// A widget class whose events go through the window layer first.
template <class W>
class Hooked : public W {
public:
    template <class... A>
    explicit Hooked(A&&... a) : W(std::forward<A>(a)...)
    {
    }
    ~Hooked() override { WidgetDestroyed(this); }
    bool event(QEvent* e) override
    {
        return DispatchQtEvent(this, e, [this](QEvent* ev) { return W::event(ev); });
    }
};

// Plain windows: a widget painted from the backing image.
using PlainWidget = Hooked<QWidget>;

// Where a window's client area starts inside its widget: below a menu bar, else 0.
inline int ClientTopOf(const QWidget* w)
{
    return w ? w->property("pellixClientTop").toInt() : 0;
}

// Resizes a window's widget; a dialog's fixed size keeps the user from resizing it, not the
// program, so a fixed-size window is fixed at the new size.
void ResizeTopLevel(QWidget* w, int cx, int cy);

// The title bar of a window with an empty text shows the program's name, as the window manager
// would otherwise show Qt's lower-case program file name.
void SetTitleOf(QWidget* w, const CString& text);

class WndPrivate {
public:
    explicit WndPrivate(CWnd* owner) : q(owner) {}

    CWnd* q;
    // Lives exactly as long as this window object and is held by nothing else (queued wake
    // events and running dispatchers share the port, never this). Code that runs a message and
    // then touches the window again holds Alive() and stops once it has expired.
    std::shared_ptr<const bool> life = std::make_shared<const bool>(true);
    std::weak_ptr<const bool> Alive() const { return life; }
    QPointer<QWidget> widget;
    std::shared_ptr<Port> port;
    QString className; // upper-case registered class
    bool plain = true; // painted through WM_PAINT (no Qt control behind)
    bool ownedByParent = false; // a wrapper the parent deletes (template controls)
    bool desktop = false; // the desktop window: no widget, the virtual screen's rectangle
    std::vector<std::unique_ptr<CWnd>> ownedChildren;

    // Default processing of the Qt event being translated.
    struct QtCall {
        QEvent* event;
        const std::function<bool(QEvent*)>* base;
        UINT message;
        bool baseRan;
        bool baseResult;
    };
    QtCall* current = nullptr;

    // Painting: windows paint into a backing image that the widget shows.
    QImage backing;
    QRegion blitOnly; // areas changed by a client DC, shown without a WM_PAINT
    QRegion validated; // areas taken out of the update region since the last paint
    QRect paintRect; // while WM_PAINT runs
    bool inPaint = false;
    bool eraseRequested = true;
    bool redrawLocked = false;
    QSize lastSize{-1, -1};
    QPoint lastPos{INT32_MIN, INT32_MIN};
    int scrollPos[2] = {0, 0};
    bool toolTips = false;
    // Notifications a control sends its parent when it gains / loses the focus (0: none).
    UINT notifySetFocus = 0;
    UINT notifyKillFocus = 0;
    // The WM_CTLCOLOR* message a control asks its parent for its colours with (0: none), and
    // the colours last applied from the answer.
    UINT ctlColorMessage = 0;
    bool colored = false;
    COLORREF appliedText = 0, appliedBack = 0;
    bool appliedFill = false;
    void ApplyCtlColor();

    void EnsureBacking();
    bool HandleQtEvent(QEvent* e, const std::function<bool(QEvent*)>& base);
    void PaintPlain(const QRegion& region);
    void SendSizeIfChanged();
    void DetachFromWidget();
};

} // namespace pellix::ui
