#pragma once
// One libpq connection to the servane database. Statements always go with their values as
// parameters (never spliced into the text); texts cross as UTF-8. The connection's parameters
// are built as keyword/value pairs and never put together into one string that could be shown.
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace servane {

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

    // False with a short, secret-free reason in `error`.
    bool Open(const ServerAddress& address, std::string& error);
    void Close();
    bool IsOpen() const;
    PGconn* Raw() const { return m_conn; }
    int BackendPid() const;

    // Runs one parameterised statement; null on failure (a lost connection included).
    Result Exec(const char* sql, const std::vector<std::string>& params = {});
    // The first column of the first row, if the statement gave one.
    std::optional<std::string> Value(const char* sql, const std::vector<std::string>& params = {});

private:
    PGconn* m_conn = nullptr;
};

} // namespace servane
