#include "outside/servane/PgConnection.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

namespace servane {

namespace {

bool IsUri(const std::string& host)
{
    return host.rfind("postgresql://", 0) == 0 || host.rfind("postgres://", 0) == 0;
}

// libpq's first line only: the rest repeats the host and hints.
std::string FirstLine(const char* text)
{
    std::string line = text ? text : "";
    const size_t end = line.find('\n');
    return end == std::string::npos ? line : line.substr(0, end);
}

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The addresses of a server's name, looked up within the deadline: libpq looks a name up itself
// with no limit but the resolver's, minutes when a name server does not answer. Empty, with
// `error` set, when the name is unknown or the look-up ran out of time.
std::vector<std::string> LookUp(const std::string& name, long long deadlineMs, std::string& error)
{
    struct Request {
        std::string name;
        addrinfo hints{};
        gaicb cb{};
    };
    auto* request = new Request;
    request->name = name;
    request->hints.ai_socktype = SOCK_STREAM;
    request->cb.ar_name = request->name.c_str();
    request->cb.ar_request = &request->hints;
    gaicb* requests[] = {&request->cb};
    if (::getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) {
        delete request;
        error = "could not look up host name \"" + name + "\"";
        return {};
    }
    for (;;) {
        // Past the deadline one last look without waiting, as for any call.
        const long long left = std::max(0LL, deadlineMs - NowMs());
        const timespec wait = {static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1'000'000};
        const gaicb* waiting[] = {&request->cb};
        ::gai_suspend(waiting, 1, &wait);
        const int state = ::gai_error(&request->cb);
        if (state == EAI_INPROGRESS && left > 0)
            continue;
        if (state == EAI_INPROGRESS && ::gai_cancel(&request->cb) == EAI_NOTCANCELED) {
            // The resolver still writes into the request when its look-up ends: it is left to it,
            // kept where it can be found, and this library stays loaded for good.
            static auto* abandoned = new std::vector<Request*>;
            abandoned->push_back(request);
            Dl_info self{};
            if (::dladdr(reinterpret_cast<void*>(&LookUp), &self) && self.dli_fname)
                ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            error = "timeout expired looking up host name \"" + name + "\"";
            return {};
        }
        std::vector<std::string> addresses;
        if (::gai_error(&request->cb) == 0) {
            for (const addrinfo* a = request->cb.ar_result; a && addresses.size() < 8; a = a->ai_next) {
                char text[NI_MAXHOST] = {};
                if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0 &&
                    std::find(addresses.begin(), addresses.end(), text) == addresses.end())
                    addresses.push_back(text);
            }
            ::freeaddrinfo(request->cb.ar_result);
        }
        if (addresses.empty())
            error = "could not translate host name \"" + name + "\" to address" +
                    (state == EAI_INPROGRESS ? std::string(": timeout expired") : ": " + std::string(::gai_strerror(state)));
        delete request;
        return addresses;
    }
}

// A host that needs no look-up: none (libpq's default), an address or a socket folder.
bool NeedsNoLookUp(const std::string& host)
{
    unsigned char address[sizeof(in6_addr)];
    return host.empty() || host[0] == '/' || ::inet_pton(AF_INET, host.c_str(), address) == 1 || ::inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The entries of one of libpq's lists ("a,b"); one empty entry for an empty list.
std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
        items.push_back(list.substr(start, comma - start));
    items.push_back(list.substr(start));
    return items;
}

} // namespace

PgConnection::~PgConnection()
{
    Close();
}

bool PgConnection::Open(const ServerAddress& address, std::string& error)
{
    Close();
    m_lackedPassword = false;
    std::vector<const char*> keys;
    std::vector<const char*> values;
    auto add = [&](const char* key, const char* value) {
        keys.push_back(key);
        values.push_back(value);
    };
    const long long deadline = NowMs() + kCallLimitMs;
    std::string host = address.host.empty() ? "127.0.0.1" : address.host;
    std::string port, givenAddresses;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(nullptr, &PQconninfoFree);
    const bool uri = IsUri(host);
    if (uri) {
        // A URI is taken apart here, so that its host names are looked up within the limit as
        // any other; the keywords after it override what it says.
        char* message = nullptr;
        parsed.reset(PQconninfoParse(host.c_str(), &message));
        if (!parsed) {
            error = FirstLine(message ? message : "out of memory");
            PQfreemem(message);
            return false;
        }
        host.clear();
        for (const PQconninfoOption* o = parsed.get(); o->keyword; ++o) {
            if (!o->val)
                continue;
            const std::string_view key = o->keyword;
            if (key == "host")
                host = o->val;
            else if (key == "port")
                port = o->val;
            else if (key == "hostaddr")
                givenAddresses = o->val;
            else
                add(o->keyword, o->val);
        }
    } else {
        const size_t colon = host.rfind(':');
        if (colon != std::string::npos && host.find(':') == colon && colon + 1 < host.size() &&
            host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
            port = host.substr(colon + 1);
            host.resize(colon);
        }
    }
    // Each name is looked up here, within the limit, and libpq is given its addresses (the name
    // stays for the password file); addresses and socket folders go as they are.
    std::string hosts = host, hostAddresses = givenAddresses, ports = port;
    const std::vector<std::string> names = SplitList(host), portList = SplitList(port);
    if (givenAddresses.empty() && (portList.size() <= 1 || portList.size() == names.size()) &&
        !std::all_of(names.begin(), names.end(), NeedsNoLookUp)) {
        hosts.clear();
        ports.clear();
        // A name that is not found is passed over, as libpq would; the connect fails only
        // when no host is left.
        size_t entries = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::vector<std::string> addresses =
                NeedsNoLookUp(names[i]) ? std::vector<std::string>{""} : LookUp(names[i], deadline, error);
            for (const std::string& a : addresses) {
                const std::string comma = entries++ ? "," : "";
                hosts += comma + names[i];
                hostAddresses += comma + a;
                if (portList.size() > 1)
                    ports += comma + portList[i];
            }
        }
        if (entries == 0)
            return false;
        if (portList.size() <= 1)
            ports = port;
    }
    if (!hosts.empty())
        add("host", hosts.c_str());
    if (!hostAddresses.empty())
        add("hostaddr", hostAddresses.c_str());
    if (!ports.empty())
        add("port", ports.c_str());
    if (!uri)
        add("dbname", "servane");
    if (!address.passFile.empty())
        add("passfile", address.passFile.c_str());
    add("client_encoding", "UTF8");
    add("application_name", "pellix");
    // A statement that waits for a lock someone holds gives up well within the call's limit: a
    // refused call, not a lost session. The server's end of the connection probes a station that
    // says nothing for 20 s and drops it after 50 s without an answer (also while the server's own
    // data waits to be taken), so a vanished station's locks are free within a minute; the
    // system's defaults would keep them for two hours.
    add("options", "-c lock_timeout=2000 -c tcp_keepalives_idle=20 -c tcp_keepalives_interval=5 "
                   "-c tcp_keepalives_count=6 -c tcp_user_timeout=50000");
    // libpq's end notices a vanished server likewise.
    add("keepalives", "1");
    add("keepalives_idle", "20");
    add("keepalives_interval", "5");
    add("keepalives_count", "6");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // Connected step by step, so that a server that accepts and then says nothing (a stopped
    // postmaster) ends the attempt at the same limit as any call.
    m_conn = PQconnectStartParams(keys.data(), values.data(), 0);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (m_conn && PQstatus(m_conn) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const Wait wait = WaitFor(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline);
        if (wait != Wait::Ready) {
            error = wait == Wait::TimedOut ? "timeout expired" : "cancelled";
            Close();
            return false;
        }
        state = PQconnectPoll(m_conn);
    }
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        error = FirstLine(m_conn ? PQerrorMessage(m_conn) : "out of memory");
        m_lackedPassword = m_conn && PQconnectionNeedsPassword(m_conn);
        Close();
        return false;
    }
    // Sending never blocks either: Exec waits for the socket itself, within the limit.
    PQsetnonblocking(m_conn, 1);
    m_pid = PQbackendPID(m_conn);
    return true;
}

void PgConnection::Close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_pid = 0;
    m_lost = false;
}

void PgConnection::Drop()
{
    Close();
    m_lost = true;
}

bool PgConnection::IsOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

PgConnection::Wait PgConnection::WaitFor(short events, long long deadlineMs)
{
    for (;;) {
        pollfd fds[2] = {{PQsocket(m_conn), events, 0}, {m_abortFd, POLLIN, 0}};
        if (fds[0].fd < 0)
            return Wait::Ready; // libpq has closed it: the next step says so
        // Past the deadline one last look without waiting: a reply that came while this process
        // was stopped is no timeout.
        const long long left = deadlineMs - NowMs();
        const int n = ::poll(fds, m_abortFd >= 0 ? 2 : 1, left > 0 ? static_cast<int>(left) : 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Wait::TimedOut;
        if (m_abortFd >= 0 && fds[1].revents)
            return Wait::Aborted;
        if (fds[0].revents)
            return Wait::Ready;
        if (left <= 0)
            return Wait::TimedOut;
    }
}

bool PgConnection::Send(const char* sql, const std::vector<std::string>& params, long long deadlineMs)
{
    if (!IsOpen()) {
        if (m_conn)
            Drop();
        return false;
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& p : params)
        values.push_back(p.c_str());
    if (!PQsendQueryParams(m_conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0)) {
        if (PQstatus(m_conn) != CONNECTION_OK)
            Drop();
        return false;
    }
    for (int pending; (pending = PQflush(m_conn)) != 0;) {
        if (pending < 0 || WaitFor(POLLOUT | POLLIN, deadlineMs) != Wait::Ready || !PQconsumeInput(m_conn)) {
            Drop();
            return false;
        }
    }
    return true;
}

bool PgConnection::Send(const char* sql, const std::vector<std::string>& params)
{
    return Send(sql, params, NowMs() + kCallLimitMs);
}

Result PgConnection::Exec(const char* sql, const std::vector<std::string>& params)
{
    const long long deadline = NowMs() + kCallLimitMs;
    if (!Send(sql, params, deadline))
        return nullptr;
    Result first;
    for (;;) {
        while (PQisBusy(m_conn)) {
            if (WaitFor(POLLIN, deadline) != Wait::Ready || !PQconsumeInput(m_conn)) {
                Drop();
                return nullptr;
            }
        }
        PGresult* next = PQgetResult(m_conn);
        if (!next)
            break;
        if (first)
            PQclear(next);
        else
            first.reset(next);
    }
    if (PQstatus(m_conn) != CONNECTION_OK) {
        Drop();
        return nullptr;
    }
    const ExecStatusType status = first ? PQresultStatus(first.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        return nullptr;
    return first;
}

std::optional<std::string> PgConnection::Value(const char* sql, const std::vector<std::string>& params)
{
    Result result = Exec(sql, params);
    if (!result || PQntuples(result.get()) < 1 || PQnfields(result.get()) < 1 || PQgetisnull(result.get(), 0, 0))
        return std::nullopt;
    return std::string(PQgetvalue(result.get(), 0, 0));
}

} // namespace servane
