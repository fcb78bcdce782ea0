// The handle table: windows by handle, their message ports, and posting to the UI thread.
#include "platform/ui/Timers_p.h"
#include "platform/ui/WndPrivate_p.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace pellix::ui {

std::unordered_map<const QWidget*, CWnd*> g_widgetOwners; // UI thread only
std::vector<QWidget*> g_inEvent; // widgets whose event() is running (UI thread)

namespace {

// One entry per registered handle. Once life has expired, lookups and AllWindows skip the entry,
// but it stays until UnregisterWindow removes it.
struct Record {
    CWnd* wnd;
    std::weak_ptr<const bool> life; // the window object's alive token
    std::shared_ptr<Port> port;
    // Registration sequence number that AllWindows sorts by.
    uint64_t order;
};

// Guards g_windows, g_nextHandle and g_order; each port's queue has its own mutex.
std::mutex g_regMutex;
std::unordered_map<HWND, Record> g_windows;
// Handles start here and grow by 4 per registration (0x10000, then 0x10004, and so on), and none
// is handed out twice.
uintptr_t g_nextHandle = 0x10000;
uint64_t g_order = 0;

class WakeEvent final : public QEvent {
public:
    static QEvent::Type Kind()
    {
        // The function-local static registers the type once, on first use, even when several
        // threads ask.
        static const int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    explicit WakeEvent(std::shared_ptr<Port> p) : QEvent(Kind()), port(std::move(p)) {}
    std::shared_ptr<Port> port;
};

class Dispatcher final : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == WakeEvent::Kind()) {
            // Each wake event holds the port by shared pointer, so the port outlives
            // UnregisterWindow for events still in flight.
            auto port = static_cast<WakeEvent*>(e)->port;
            QueuedMessage m;
            {
                std::lock_guard lock(port->mutex);
                if (!port->alive || port->queue.empty())
                    return true;
                m = std::move(port->queue.front());
                port->queue.pop_front();
            }
            // Delivery runs outside the port lock, so a handler may post to its own window again;
            // an unregistered or destroyed window drops the message.
            if (CWnd* w = FindWindowObject(port->hwnd))
                DeliverMessage(w, m.message, m.wParam, m.lParam);
            return true;
        }
        return QObject::event(e);
    }
};

std::mutex g_dispatcherMutex;
QPointer<Dispatcher> g_dispatcher;

Dispatcher* GetDispatcher()
{
    std::lock_guard lock(g_dispatcherMutex);
    // Created lazily once an application exists. When first asked from another thread it is moved
    // to the application's thread so event() runs there; otherwise it is parented to the
    // application and dies with it. The QPointer clears on destruction, so a later call can create
    // a new one.
    if (!g_dispatcher && QCoreApplication::instance()) {
        auto* d = new Dispatcher;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            d->moveToThread(QCoreApplication::instance()->thread());
        else
            d->setParent(QCoreApplication::instance());
        g_dispatcher = d;
    }
    return g_dispatcher.data();
}

} // namespace

HWND RegisterWindow(CWnd* wnd, std::shared_ptr<Port>& portOut)
{
    // Makes sure the dispatcher exists, before the registry lock is taken.
    GetDispatcher();
    std::lock_guard lock(g_regMutex);
    HWND h = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    auto port = std::make_shared<Port>();
    port->hwnd = h;
    g_windows[h] = Record{wnd, wnd->Private()->Alive(), port, ++g_order};
    portOut = port;
    return h;
}

void UnregisterWindow(HWND hwnd)
{
    std::shared_ptr<Port> port;
    {
        std::lock_guard lock(g_regMutex);
        auto it = g_windows.find(hwnd);
        if (it == g_windows.end())
            return;
        // The record goes first so no new post finds the port; alive is then cleared under the
        // port lock, the same lock PostMessageOwnedImpl checks it under.
        port = it->second.port;
        g_windows.erase(it);
    }
    std::deque<QueuedMessage> dropped;
    {
        std::lock_guard lock(port->mutex);
        port->alive = false;
        // Queued messages and their payloads are destroyed when dropped leaves scope, after the
        // port lock is released.
        dropped.swap(port->queue);
    }
    TimerService::Instance().KillAll(hwnd);
}

std::shared_ptr<Port> FindPort(HWND hwnd)
{
    std::lock_guard lock(g_regMutex);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.port;
}

CWnd* FindWindowObject(HWND hwnd)
{
    std::lock_guard lock(g_regMutex);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() || it->second.life.expired() ? nullptr : it->second.wnd;
}

std::vector<CWnd*> AllWindows()
{
    std::vector<std::pair<uint64_t, CWnd*>> v;
    {
        std::lock_guard lock(g_regMutex);
        for (auto& [h, r] : g_windows)
            if (!r.life.expired())
                v.emplace_back(r.order, r.wnd);
    }
    // Pairs sort by order first, so windows come out in registration order; sorting runs on a
    // snapshot outside the lock.
    std::sort(v.begin(), v.end());
    std::vector<CWnd*> out;
    for (auto& [o, w] : v)
        out.push_back(w);
    return out;
}

void RebindWindow(HWND hwnd, CWnd* wnd)
{
    std::lock_guard lock(g_regMutex);
    auto it = g_windows.find(hwnd);
    if (it != g_windows.end()) {
        it->second.wnd = wnd;
        // Unknown handles are ignored; the port and order stay, so messages already queued reach
        // the new object.
        it->second.life = wnd->Private()->Alive();
    }
}

bool IsUiThread()
{
    auto* app = QCoreApplication::instance();
    // Without an application every thread counts as the UI thread, so work runs inline.
    return !app || QThread::currentThread() == app->thread();
}

void RunOnUiThreadBlocking(const std::function<void()>& fn)
{
    // The call must run inline here: a blocking queued call from the UI thread to an object on
    // that same thread would deadlock.
    if (IsUiThread()) {
        fn();
        return;
    }
    if (Dispatcher* d = GetDispatcher())
        QMetaObject::invokeMethod(d, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void RunOnUiThread(std::function<void()> fn, bool nowIfUi)
{
    // With nowIfUi false, the call is queued even on the UI thread and runs later from the event
    // loop.
    if (nowIfUi && IsUiThread()) {
        fn();
        return;
    }
    if (Dispatcher* d = GetDispatcher())
        QMetaObject::invokeMethod(d, std::move(fn), Qt::QueuedConnection);
}

LRESULT DeliverMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Taken before the call: the handler may delete the window before it throws.
    const char* className = wnd->GetRuntimeClass()->m_lpszClassName;
    try {
        return wnd->WindowProc(message, wParam, lParam);
    } catch (const std::exception& e) {
        pellix::LogHandlerException(className, e.what());
    } catch (...) {
        pellix::LogHandlerException(className, nullptr);
    }
    // Exceptions are logged and swallowed; the caller then sees 0.
    return 0;
}

BOOL PostMessageOwnedImpl(HWND hWnd, UINT message, WPARAM wParam, std::unique_ptr<Payload> payload, void* lParam)
{
    auto port = FindPort(hWnd);
    Dispatcher* d = GetDispatcher();
    // Fails for an unknown handle, or while no application exists.
    if (!port || !d)
        return FALSE;
    std::lock_guard lock(port->mutex);
    // Checked under the port lock, so it cannot race with UnregisterWindow clearing alive.
    if (!port->alive)
        return FALSE;
    QueuedMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = reinterpret_cast<LPARAM>(lParam);
    m.payload = std::move(payload);
    m.time = GetTickCount();
    port->queue.push_back(std::move(m));
    // One wake event per queued message; Qt takes ownership of the posted event.
    QCoreApplication::postEvent(d, new WakeEvent(port));
    return TRUE;
}

void PumpMessages()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    // The second pass flushes pending deleteLater() requests explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace pellix::ui
