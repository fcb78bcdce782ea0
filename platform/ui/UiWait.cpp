// Waits on the user-interface thread: messages and timers keep being delivered while a poll
// waits, and a virtual clock is moved forward by the wait instead of sleeping.
#include "platform/base/Clock.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/WndPrivate_p.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace pellix::ui {
namespace {

class UiWaitPump final : public pellix::WaitPump {
public:
    bool IsPumpThread() const override { return QCoreApplication::instance() && IsUiThread(); }

    void Pass(uint64_t ms) override
    {
        // The wait delivers what is posted meanwhile under the code that waits, as a modal
        // window's loop does: what would pull a window from under it holds back alike, whichever
        // clock paces the wait.
        pellix::ModalScope modal;
        if (auto* clock = dynamic_cast<VirtualClock*>(&pellix::GetClock())) {
            clock->Advance(ms);
            // Workers the poll waits for get real time to run.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(std::min<uint64_t>(ms, INT_MAX)), &loop, &QEventLoop::quit);
        loop.exec();
    }
};

UiWaitPump g_pump;

// Installed while this library is loaded.
struct Installer {
    Installer() { pellix::SetWaitPump(&g_pump); }
    ~Installer() { pellix::SetWaitPump(nullptr); }
} g_installer;

} // namespace
} // namespace pellix::ui
