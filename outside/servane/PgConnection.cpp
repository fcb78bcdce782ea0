#include "outside/servane/PgConnection.h"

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
    add("connect_timeout", "10");
    // A vanished peer is noticed within about a minute on both ends of the connection.
    add("keepalives", "1");
    add("keepalives_idle", "20");
    add("keepalives_interval", "5");
    add("keepalives_count", "6");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), uri ? 1 : 0);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        error = FirstLine(m_conn ? PQerrorMessage(m_conn) : "out of memory");
        Close();
        return false;
    }
    return true;
}

void PgConnection::Close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
}

bool PgConnection::IsOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

int PgConnection::BackendPid() const
{
    return m_conn ? PQbackendPID(m_conn) : 0;
}

Result PgConnection::Exec(const char* sql, const std::vector<std::string>& params)
{
    if (!m_conn)
        return nullptr;
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& p : params)
        values.push_back(p.c_str());
    Result result(PQexecParams(m_conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        return nullptr;
    return result;
}

std::optional<std::string> PgConnection::Value(const char* sql, const std::vector<std::string>& params)
{
    Result result = Exec(sql, params);
    if (!result || PQntuples(result.get()) < 1 || PQnfields(result.get()) < 1 || PQgetisnull(result.get(), 0, 0))
        return std::nullopt;
    return std::string(PQgetvalue(result.get(), 0, 0));
}

} // namespace servane
