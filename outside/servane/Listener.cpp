/*
 * Runs one notification thread per workstation beside a guarded handle on the main window. Start
 * opens a connection of its own, issues LISTEN and starts Run, which polls that connection's
 * socket, an eventfd used to stop it, and a duplicate of the main connection's socket for hang-up.
 * Notifications from other backends are split into fields, steering commands are checked against
 * the sender's role with a query, and the rest is posted as WM_USER+15. StationWindow serialises
 * posts from both threads under one mutex and posts a lost session at most once per Rearm, waiting
 * for Set when no window is known yet.
 */
#include "outside/servane/Listener.h"

#include "platform/base/Codepage.h"
#include "platform/ui/Wnd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <memory>

namespace servane {

namespace {

// What only the steering station may ask of the others.
constexpr std::array<std::string_view, 4> kSteeringCommands = {"SET_HAUSAUFGABE", "LOAD_HAUSAUFGABE", "LOAD_TEXTE",
                                                               "SEND_LOGIN_NAME"};

} // namespace

void StationWindow::Set(void* window)
{
    std::lock_guard lock(m_mutex);
    m_window = window;
    // A loss recorded before any window was set was not posted (m_told false); the new window gets
    // it now.
    if (m_lost && !m_told)
        TellLost();
}

void StationWindow::Post(unsigned message, const std::string& cp1252Text)
{
    std::lock_guard lock(m_mutex);
    PostLocked(message, cp1252Text);
}

void StationWindow::SetLostText(const std::string& cp1252Text)
{
    std::lock_guard lock(m_mutex);
    m_lostText = cp1252Text;
}

void StationWindow::PostLost()
{
    std::lock_guard lock(m_mutex);
    if (m_lost)
        return;
    m_lost = true;
    TellLost();
}

void StationWindow::Rearm()
{
    std::lock_guard lock(m_mutex);
    m_lost = false;
    m_told = false;
}

bool StationWindow::Lost()
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}

void StationWindow::TellLost()
{
    // m_told holds whether the post succeeded, so a failed post, such as one with no window yet,
    // leaves the loss for Set.
    m_told = PostLocked(WM_USER + 14, m_lostText);
}

bool StationWindow::PostLocked(unsigned message, const std::string& cp1252Text)
{
    // A null window posts nothing and answers false; the text is copied into a CString handed over
    // as a unique_ptr.
    return m_window && pellix::ui::PostMessageOwned(static_cast<HWND>(m_window), message, 0,
                                                    std::make_unique<CString>(std::string_view(cp1252Text)));
}

Listener::Listener(ServerAddress address, int ownPid, int mainSocket, StationWindow& window)
    : m_address(std::move(address)), m_ownPid(ownPid), m_window(window)
{
    // A negative mainSocket leaves m_mainWatch at -1, which makes Start fail.
    if (mainSocket >= 0)
        m_mainWatch = ::fcntl(mainSocket, F_DUPFD_CLOEXEC, 0);
}

Listener::~Listener()
{
    // Stop joins the thread first, so Run no longer polls m_mainWatch when it is closed.
    Stop();
    if (m_mainWatch >= 0)
        ::close(m_mainWatch);
}

bool Listener::Start(std::string& error)
{
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    // Run's poll needs both descriptors; a failed eventfd and a missing main socket give the same
    // error.
    if (m_wake < 0 || m_mainWatch < 0) {
        error = "no descriptor";
        return false;
    }
    m_conn.SetAbortFd(m_wake);
    if (!m_conn.Open(m_address, error))
        return false;
    if (!m_conn.Exec("LISTEN servane")) {
        error = "LISTEN refused";
        m_conn.Close();
        return false;
    }
    // The thread starts only after LISTEN succeeded, so Run never waits on a connection that is
    // not listening.
    m_thread = std::thread([this] { Run(); });
    return true;
}

void Listener::Stop()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_wake >= 0)
        ::close(m_wake);
    // Reset so a second Stop, such as the destructor's after an explicit one, does not close it
    // again.
    m_wake = -1;
    m_conn.Close();
}

void Listener::Run()
{
    for (;;) {
        // The main socket is watched for its end only: its data are the interface thread's.
        pollfd fds[3] = {{PQsocket(m_conn.Raw()), POLLIN, 0}, {m_wake, POLLIN, 0}, {m_mainWatch, POLLRDHUP, 0}};
        // A failed poll, such as one interrupted by a signal, is retried.
        if (::poll(fds, 3, -1) < 0)
            continue;
        // Checked first, so a stop is never reported as a lost session.
        if (fds[1].revents)
            return;
        // Any event on the main socket's copy, a failed read or a broken listener connection ends
        // the session and the thread.
        if (fds[2].revents || !PQconsumeInput(m_conn.Raw()) || PQstatus(m_conn.Raw()) != CONNECTION_OK) {
            m_window.PostLost();
            return;
        }
        while (PGnotify* n = PQnotifies(m_conn.Raw())) {
            // Payload and pid are copied out before PQfreemem releases the notification;
            // notifications from m_ownPid are the station's own and skipped.
            const std::string payload = n->extra ? n->extra : "";
            const int sender = n->be_pid;
            PQfreemem(n);
            if (sender != m_ownPid)
                Deliver(payload, sender);
            if (m_conn.Lost()) {
                // A stop ends the steering role's look-up too; only a real loss is told.
                pollfd wake = {m_wake, POLLIN, 0};
                // A zero-timeout poll answers 0 only when the eventfd has not been written.
                if (::poll(&wake, 1, 0) == 0)
                    m_window.PostLost();
                return;
            }
        }
    }
}

void Listener::Deliver(const std::string& payload, int senderPid)
{
    // app, message, target
    const size_t first = payload.find(kFieldSeparator);
    // Fields are app, message and target; the app is ignored. Example:
    // "x<sep>LOAD_TEXTE*3<sep>pc7" gives message "LOAD_TEXTE*3", target "pc7", command
    // "LOAD_TEXTE"; fewer than two separators drop the payload.
    const size_t second = first == std::string::npos ? first : payload.find(kFieldSeparator, first + 1);
    if (second == std::string::npos)
        return;
    const std::string message = payload.substr(first + 1, second - first - 1);
    const std::string target = payload.substr(second + 1);
    // With no '*' the whole message is the command.
    const std::string_view command = std::string_view(message).substr(0, message.find('*'));
    // Only the four steering commands cost a role query; a failed query counts as not steering.
    for (std::string_view steering : kSteeringCommands)
        if (command == steering && !FromSteeringRole(senderPid))
            return;
    // Posted as "message*target", converted from UTF-8 to Windows-1252.
    m_window.Post(WM_USER + 15, pellix::Utf8ToCp1252(message + "*" + target));
}

bool Listener::FromSteeringRole(int senderPid)
{
    const auto member = m_conn.Value("SELECT pg_has_role(a.usesysid, 'servane_steering', 'MEMBER') "
                                     "FROM pg_stat_activity a WHERE a.pid = $1",
                                     {std::to_string(senderPid)});
    // The text protocol renders pg_has_role's boolean as "t" or "f"; no row for the pid, or a
    // failed query, gives false.
    return member && *member == "t";
}

} // namespace servane
