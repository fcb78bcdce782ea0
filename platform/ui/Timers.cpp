#include "platform/ui/Timers_p.h"

#include "platform/ui/VirtualClock.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace pellix::ui {
namespace {

struct Entry {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    uint64_t due;
    uint64_t seq;
    TIMERPROC proc;
};

std::mutex g_mutex;
std::vector<Entry> g_entries;
uint64_t g_seq = 0;
bool g_virtual = false;
QPointer<QTimer> g_driver; // UI thread only

void RescheduleOnUi()
{
    if (!QCoreApplication::instance())
        return;
    if (!g_driver) {
        g_driver = new QTimer(QCoreApplication::instance());
        g_driver->setSingleShot(true);
        g_driver->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_driver.data(), &QTimer::timeout, [] {
            uint64_t now = GetClock().NowMs();
            size_t budget;
            {
                std::lock_guard lock(g_mutex);
                budget = g_entries.size();
            }
            // Each armed timer fires at most once per pass, so a zero-length period cannot spin.
            while (budget-- > 0 && TimerService::Instance().FireNext(now)) {
            }
            RescheduleOnUi();
        });
    }
    std::optional<uint64_t> next;
    bool virt;
    {
        std::lock_guard lock(g_mutex);
        virt = g_virtual;
        for (const Entry& e : g_entries)
            if (!next || e.due < *next)
                next = e.due;
    }
    if (virt || !next) {
        g_driver->stop();
        return;
    }
    uint64_t now = GetClock().NowMs();
    uint64_t delay = *next > now ? *next - now : 0;
    g_driver->start(static_cast<int>(std::min<uint64_t>(delay, INT_MAX)));
}

} // namespace

TimerService& TimerService::Instance()
{
    static TimerService service;
    return service;
}

void TimerService::Reschedule()
{
    RunOnUiThread([] { RescheduleOnUi(); }, true);
}

UINT_PTR TimerService::Set(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc)
{
    periodMs = std::max<UINT>(periodMs, USER_TIMER_MINIMUM);
    uint64_t now = GetClock().NowMs();
    {
        std::lock_guard lock(g_mutex);
        auto it = std::find_if(g_entries.begin(), g_entries.end(),
                               [&](const Entry& e) { return e.hwnd == hwnd && e.id == id; });
        Entry e{hwnd, id, periodMs, now + periodMs, ++g_seq, proc};
        if (it != g_entries.end())
            *it = e;
        else
            g_entries.push_back(e);
    }
    Reschedule();
    return id == 0 ? 1 : id;
}

bool TimerService::Kill(HWND hwnd, UINT_PTR id)
{
    bool found = false;
    {
        std::lock_guard lock(g_mutex);
        auto it = std::find_if(g_entries.begin(), g_entries.end(),
                               [&](const Entry& e) { return e.hwnd == hwnd && e.id == id; });
        if (it != g_entries.end()) {
            g_entries.erase(it);
            found = true;
        }
    }
    if (found)
        Reschedule();
    return found;
}

void TimerService::KillAll(HWND hwnd)
{
    std::lock_guard lock(g_mutex);
    std::erase_if(g_entries, [&](const Entry& e) { return e.hwnd == hwnd; });
}

bool TimerService::IsArmed(HWND hwnd, UINT_PTR id)
{
    std::lock_guard lock(g_mutex);
    return std::any_of(g_entries.begin(), g_entries.end(),
                       [&](const Entry& e) { return e.hwnd == hwnd && e.id == id; });
}

std::optional<uint64_t> TimerService::NextDue()
{
    std::lock_guard lock(g_mutex);
    std::optional<uint64_t> next;
    for (const Entry& e : g_entries)
        if (!next || e.due < *next)
            next = e.due;
    return next;
}

bool TimerService::FireNext(uint64_t now)
{
    Entry fired;
    bool virt;
    {
        std::lock_guard lock(g_mutex);
        virt = g_virtual;
        auto best = g_entries.end();
        for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
            if (it->due > now)
                continue;
            if (best == g_entries.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq))
                best = it;
        }
        if (best == g_entries.end())
            return false;
        fired = *best;
        // The next tick keeps to the timer's beat however late this one came; ticks missed
        // while far behind are left out rather than fired in a burst.
        uint64_t next = best->due + best->period;
        if (next <= now)
            next += ((now - next) / best->period + 1) * best->period;
        best->due = next;
    }
    // Armed again before the handler runs, so that a modal loop it opens still gets timers.
    if (!virt)
        RescheduleOnUi();
    if (fired.proc) {
        try {
            fired.proc(fired.hwnd, WM_TIMER, fired.id, static_cast<DWORD>(now));
        } catch (...) {
            pellix::LogHandlerException("a timer procedure", nullptr);
        }
        return true;
    }
    if (CWnd* wnd = FindWindowObject(fired.hwnd))
        DeliverMessage(wnd, WM_TIMER, fired.id, 0);
    else
        KillAll(fired.hwnd);
    return true;
}

void TimerService::SetVirtual(bool on)
{
    {
        std::lock_guard lock(g_mutex);
        g_virtual = on;
    }
    Reschedule();
}

// ---------------------------------------------------------------------------------------------

// Steps the clock from the event loop: "about to block" means nothing is left to deliver, so
// the next timer is due now. The step itself is queued rather than run inside the dispatcher's
// signal, because a timer handler may open a modal loop of its own.
struct VirtualClock::IdleRunner {
    QObject context;
    bool queued = false;

    explicit IdleRunner(VirtualClock* clock)
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
        if (!dispatcher)
            return;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context, [this, clock] {
            if (queued || !IsUiThread() || !TimerService::Instance().NextDue())
                return;
            queued = true;
            QMetaObject::invokeMethod(&context, [this, clock] {
                queued = false;
                std::optional<uint64_t> due = TimerService::Instance().NextDue();
                if (!due)
                    return;
                if (*due > clock->m_now.load())
                    clock->m_now.store(*due);
                TimerService::Instance().FireNext(clock->m_now.load());
            }, Qt::QueuedConnection);
        });
    }
};

VirtualClock::VirtualClock(uint64_t startMs) : m_now(startMs), m_previous(&GetClock())
{
    SetClock(this);
    TimerService::Instance().SetVirtual(true);
}

void VirtualClock::RunWhenIdle(bool on)
{
    if (!on) {
        m_runner.reset();
        return;
    }
    if (!m_runner && QCoreApplication::instance() && IsUiThread())
        m_runner = std::make_unique<IdleRunner>(this);
}

VirtualClock::~VirtualClock()
{
    m_runner.reset();
    // Back to the clock that was in force, whatever it was (a virtual one keeps driving the
    // timers; any other leaves them to the Qt timer).
    const bool previousIsVirtual = dynamic_cast<VirtualClock*>(m_previous) != nullptr;
    SetClock(m_previous);
    TimerService::Instance().SetVirtual(previousIsVirtual);
}

void VirtualClock::Advance(uint64_t ms)
{
    const uint64_t target = m_now.load() + ms;
    Settle();
    for (;;) {
        std::optional<uint64_t> due = TimerService::Instance().NextDue();
        if (!due || *due > target)
            break;
        if (*due > m_now.load())
            m_now.store(*due);
        TimerService::Instance().FireNext(m_now.load());
        Settle();
    }
    // A handler that waited may have moved the clock past the target already.
    if (m_now.load() < target)
        m_now.store(target);
    Settle();
}

void VirtualClock::Settle()
{
    PumpMessages();
}

} // namespace pellix::ui

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (!hWnd || !IsWindow(hWnd))
        return 0;
    return pellix::ui::TimerService::Instance().Set(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    return pellix::ui::TimerService::Instance().Kill(hWnd, uIDEvent) ? TRUE : FALSE;
}
