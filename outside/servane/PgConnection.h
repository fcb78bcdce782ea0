#pragma once
// One libpq connection to the servane database. Statements always go with their values as
// parameters (never spliced into the text); texts cross as UTF-8. The connection's parameters
// are built as keyword/value pairs and never put together into one string that could be shown.
//
// No round trip waits longer than kCallLimitMs: a server that stops answering (a stopped
// process, a pulled cable) would otherwise hold the caller, the user-interface thread, until the
// kernel gives up after many minutes. A connection whose call ran out of time or broke is closed
// at once and stays Lost(): its session's locks are the server's to free, never this station's
// to go on with.
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace servane {

inline constexpr int kCallLimitMs = 5000;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Where and how to connect: the host as the program found it ("host", "host:port" or a
// postgresql:// URI) and the password file to use, if the machine names one.
struct ServerAddress {
    std::string host;
    std::string passFile;
};

class PgConnection {
public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // False with a short, secret-free reason in `error` (libpq's own words, when it has them).
    bool Open(const ServerAddress& address, std::string& error);
    void Close();
    bool IsOpen() const;
    // The connection broke or a call ran out of time since it was opened; it is closed then.
    bool Lost() const { return m_lost; }
    // The last Open failed because the server asked for a password this station does not have.
    bool LackedPassword() const { return m_lackedPassword; }
    PGconn* Raw() const { return m_conn; }
    int BackendPid() const { return m_pid; }
    // A descriptor whose readiness ends a call at once (the listener's wake-up), or -1.
    void SetAbortFd(int fd) { m_abortFd = fd; }

    // Runs one parameterised statement; null on failure (a lost connection included).
    Result Exec(const char* sql, const std::vector<std::string>& params = {});
    // The first column of the first row, if the statement gave one.
    std::optional<std::string> Value(const char* sql, const std::vector<std::string>& params = {});
    // Sends one statement without waiting for its answer: the connection is busy with it until it
    // is closed (a lock the statement waits for is asked for meanwhile).
    bool Send(const char* sql, const std::vector<std::string>& params = {});

private:
    enum class Wait { Ready, TimedOut, Aborted };
    bool Send(const char* sql, const std::vector<std::string>& params, long long deadlineMs);
    Wait WaitFor(short events, long long deadlineMs);
    void Drop();

    PGconn* m_conn = nullptr;
    int m_pid = 0;
    int m_abortFd = -1;
    bool m_lost = false;
    bool m_lackedPassword = false;
};

} // namespace servane
