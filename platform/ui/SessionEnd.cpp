#include "platform/ui/SessionEnd.h"

#include "platform/base/MessageSink.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TypedWork.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace pellix::ui {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kStepMs = 20;

bool g_ending = false;
bool g_programWillEnd = false;
int g_pipe[2] = {-1, -1};

extern "C" void OnEndSignal(int signal)
{
    // Only what is safe in a handler: one byte into a non-blocking pipe (a full pipe has an end
    // request in it already).
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const ssize_t written = ::write(g_pipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

// Cancels what runs modally, one window a step, and closes the main window once nothing does.
class Ender : public QObject {
public:
    Ender()
    {
        // At once while there is something to end (a reading window paced by the clock would
        // otherwise read on), then at a pace while a loop returns.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_timer.setInterval(Step() ? 0 : kStepMs); });
    }
    void Begin()
    {
        if (!m_timer.isActive())
            m_timer.start(0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The session manager's end comes as Qt's request to quit, which would end every loop
        // at once, the modal ones under their handlers too. While the main window shows, it
        // ends the program as a close does instead.
        if (event->type() == QEvent::Quit && watched == qApp) {
            CWnd* main = AfxGetMainWnd();
            QWidget* widget = main ? main->GetWidget() : nullptr;
            if (widget && widget->isVisible()) {
                EndSession();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // One step; false when there was nothing to do yet.
    bool Step()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return true;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            Cancel(modal);
            return true;
        }
        if (pellix::ModalRunning())
            return false; // a loop still returning
        CWnd* main = AfxGetMainWnd();
        if (main && main->GetSafeHwnd())
            main->SendMessage(WM_CLOSE, 0, 0);
        return false;
    }
    static void Cancel(QWidget* modal)
    {
        QPointer<QWidget> guard(modal);
        CWnd* wnd = CWnd::FromWidget(modal);
        auto* dialog = dynamic_cast<CDialog*>(wnd);
        if (dialog && dialog->GetWidget() == modal) {
            // Its own Cancel first: a window that counts an early end counts it there.
            dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
            if (guard && guard->isVisible())
                dialog->EndDialog(IDCANCEL);
        } else if (auto* box = qobject_cast<QDialog*>(modal)) {
            box->reject();
        } else {
            modal->close();
        }
    }

    QTimer m_timer;
};

Ender* g_ender = nullptr;

} // namespace

bool SessionEnding()
{
    return g_ending;
}

bool ProgramEnds()
{
    return g_ending || g_programWillEnd;
}

void ProgramWillEnd()
{
    g_programWillEnd = true;
}

void EndSession()
{
    if (g_ending)
        return;
    g_ending = true;
    // Before anything is cancelled: what is typed in the open windows goes to the end's file,
    // unasked, so no window's Cancel throws it away.
    KeepAllTypedWork();
    if (g_ender)
        g_ender->Begin();
}

namespace {

struct SessionEndState {
    std::unique_ptr<Ender> ender;
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction before[std::size(kSignals)] = {};
    bool installed[std::size(kSignals)] = {};
};

SessionEndState* g_state = nullptr;

} // namespace

SessionEndNotices::SessionEndNotices()
{
    if (g_state || !qApp)
        return;
    m_listening = true;
    g_state = new SessionEndState;
    g_ending = false;
    g_state->ender = std::make_unique<Ender>();
    g_ender = g_state->ender.get();
    qApp->installEventFilter(g_ender);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, g_ender, [](QSessionManager& manager) {
        // A document that says to stay asks the session manager to cancel a shutdown.
        if (CWinApp* app = AfxGetApp(); app && !g_ending && !app->SaveAllModified())
            manager.cancel();
    });
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_state->notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_state->notifier.get(), &QSocketNotifier::activated, g_ender, [] {
        unsigned char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        EndSession();
    });
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction before {};
        if (::sigaction(kSignals[i], nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue; // started with nohup or the like: the hang-up is not the session's end
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i], &action, &g_state->before[i]) == 0)
            g_state->installed[i] = true;
    }
}

SessionEndNotices::~SessionEndNotices()
{
    if (!m_listening || !g_state)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (g_state->installed[i])
            ::sigaction(kSignals[i], &g_state->before[i], nullptr);
    g_state->notifier.reset();
    if (qApp)
        qApp->removeEventFilter(g_ender);
    g_ender = nullptr;
    delete g_state;
    g_state = nullptr;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    g_ending = false;
    g_programWillEnd = false;
}

// ---------------------------------------------------------------------------------------------
// The lost display

namespace {

QtMessageHandler g_earlierHandler = nullptr;
bool g_displayGone = false;

// Qt says this and ends the process with 1 when its X11 connection is gone.
bool SaysDisplayLost(QtMsgType type, const QString& text)
{
    return type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"));
}

void DisplayLost()
{
    static bool once = false;
    if (once || !IsUiThread())
        return; // Qt's own end follows
    once = true;
    g_ending = true; // nothing waits for an answer any more
    g_displayGone = true; // what the save would show (a homework's progress) stays unshown
    // The windows' objects still hold what was typed into them, though none can be shown.
    KeepAllTypedWork();
    CWinApp* app = AfxGetApp();
    const bool saved = (!app || app->SaveWithoutWindows()) && !TypedWorkLost();
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    std::fprintf(stderr, "%s: the connection to the display was lost: %s\n", name.constData(),
                 saved ? "the program ends, its work saved" : "the program ends, and not all of its work could be saved");
    SayIfTypedWorkLost();
    std::fflush(stdout);
    std::fflush(stderr);
    // Ended here: the windows are gone, and nothing of them may run in a destructor.
    std::_Exit(saved ? 0 : 1);
}

void WatchingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (SaysDisplayLost(type, text))
        DisplayLost();
    if (g_earlierHandler)
        g_earlierHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

bool DisplayGone()
{
    return g_displayGone;
}

void WatchForLostDisplay()
{
    g_earlierHandler = qInstallMessageHandler(WatchingHandler);
}

} // namespace pellix::ui
