#include "outside/servane/Listener.h"

#include "platform/base/Codepage.h"
#include "platform/ui/Wnd.h"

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

Listener::Listener(ServerAddress address, int ownPid, std::atomic<void*>& window)
    : m_address(std::move(address)), m_ownPid(ownPid), m_window(window)
{
}

Listener::~Listener()
{
    Stop();
}

bool Listener::Start(std::string& error)
{
    if (!m_conn.Open(m_address, error))
        return false;
    if (!m_conn.Exec("LISTEN servane")) {
        error = "LISTEN refused";
        m_conn.Close();
        return false;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0) {
        error = "no eventfd";
        m_conn.Close();
        return false;
    }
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
    m_wake = -1;
    m_conn.Close();
}

void Listener::Run()
{
    PGconn* conn = m_conn.Raw();
    for (;;) {
        pollfd fds[2] = {{PQsocket(conn), POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
            Post(WM_USER + 14, "Die Verbindung zum Server ist abgebrochen.");
            return;
        }
        while (PGnotify* n = PQnotifies(conn)) {
            const std::string payload = n->extra ? n->extra : "";
            const int sender = n->be_pid;
            PQfreemem(n);
            if (sender != m_ownPid)
                Deliver(payload, sender);
        }
    }
}

void Listener::Deliver(const std::string& payload, int senderPid)
{
    // app, message, target
    const size_t first = payload.find(kFieldSeparator);
    const size_t second = first == std::string::npos ? first : payload.find(kFieldSeparator, first + 1);
    if (second == std::string::npos)
        return;
    const std::string message = payload.substr(first + 1, second - first - 1);
    const std::string target = payload.substr(second + 1);
    const std::string_view command = std::string_view(message).substr(0, message.find('*'));
    for (std::string_view steering : kSteeringCommands)
        if (command == steering && !FromSteeringRole(senderPid))
            return;
    Post(WM_USER + 15, pellix::Utf8ToCp1252(message + "*" + target));
}

bool Listener::FromSteeringRole(int senderPid)
{
    const auto member = m_conn.Value("SELECT pg_has_role(a.usesysid, 'servane_steering', 'MEMBER') "
                                     "FROM pg_stat_activity a WHERE a.pid = $1",
                                     {std::to_string(senderPid)});
    return member && *member == "t";
}

void Listener::Post(unsigned message, const std::string& cp1252Text)
{
    HWND window = static_cast<HWND>(m_window.load());
    if (!window)
        return;
    pellix::ui::PostMessageOwned(window, message, 0, std::make_unique<CString>(std::string_view(cp1252Text)));
}

} // namespace servane
