#include "outside/servane/PgConnection.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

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

} // namespace

PgConnection::~PgConnection()
{
    Close();
}

bool PgConnection::Open(const ServerAddress& address, std::string& error)
{
    Close();
    std::vector<const char*> keys;
    std::vector<const char*> values;
    auto add = [&](const char* key, const char* value) {
        keys.push_back(key);
        values.push_back(value);
    };
    std::string host = address.host.empty() ? "127.0.0.1" : address.host;
    std::string port;
    const bool uri = IsUri(host);
    if (uri) {
        // Listed first: the later keywords fill in only what the URI leaves out.
        add("dbname", host.c_str());
    } else {
        const size_t colon = host.rfind(':');
        if (colon != std::string::npos && host.find(':') == colon && colon + 1 < host.size() &&
            host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
            port = host.substr(colon + 1);
            host.resize(colon);
        }
        add("host", host.c_str());
        if (!port.empty())
            add("port", port.c_str());
        add("dbname", "servane");
    }
    if (!address.passFile.empty())
        add("passfile", address.passFile.c_str());
    add("client_encoding", "UTF8");
    add("application_name", "pellix");
    // A vanished peer is noticed within about a minute on both ends of the connection.
    add("keepalives", "1");
    add("keepalives_idle", "20");
    add("keepalives_interval", "5");
    add("keepalives_count", "6");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // Connected step by step, so that a server that accepts and then says nothing (a stopped
    // postmaster) ends the attempt at the same limit as any call.
    m_conn = PQconnectStartParams(keys.data(), values.data(), uri ? 1 : 0);
    const long long deadline = NowMs() + kCallLimitMs;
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

Result PgConnection::Exec(const char* sql, const std::vector<std::string>& params)
{
    if (!IsOpen()) {
        if (m_conn)
            Drop();
        return nullptr;
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& p : params)
        values.push_back(p.c_str());
    const long long deadline = NowMs() + kCallLimitMs;
    if (!PQsendQueryParams(m_conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0)) {
        if (PQstatus(m_conn) != CONNECTION_OK)
            Drop();
        return nullptr;
    }
    for (int pending; (pending = PQflush(m_conn)) != 0;) {
        if (pending < 0 || WaitFor(POLLOUT | POLLIN, deadline) != Wait::Ready || !PQconsumeInput(m_conn)) {
            Drop();
            return nullptr;
        }
    }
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
