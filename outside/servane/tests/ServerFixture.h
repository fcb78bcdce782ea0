#pragma once
// The network tests' server side: the administrator's connection to the test script's server
// (scripts/pg_server.sh), its backends stopped at will, and stations that must end cleanly.
// Without the server the tests skip.
#include "outside/servane/tests/StationProcess.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace servane_testing {

inline const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The administrator's connection: sets options, ends stations' backends.
class Admin {
public:
    Admin()
    {
        const std::string host = Env("PELLIX_TEST_PG_HOST");
        const std::string port = host.substr(host.rfind(':') + 1);
        const char* keys[] = {"host", "port", "dbname", "user", "passfile", nullptr};
        const char* values[] = {"127.0.0.1", port.c_str(), "servane", "servane_admin", Env("PELLIX_TEST_PG_PASSFILE"), nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
        // A wait for what a station holds ends, failing, if the station never lets it go.
        if (Ok())
            PQclear(PQexec(m_conn, "SET statement_timeout = '60s'"));
    }
    ~Admin() { PQfinish(m_conn); }
    bool Ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    void Exec(const char* sql, std::vector<std::string> params = {}) { Value(sql, params); }
    // The first column of the first row ("" when there is none).
    std::string Value(const char* sql, std::vector<std::string> params = {})
    {
        std::vector<const char*> v;
        for (const std::string& p : params)
            v.push_back(p.c_str());
        PGresult* r = PQexecParams(m_conn, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQerrorMessage(m_conn);
        std::string value = PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return value;
    }
    // The backend of a station's main connection (the one with a session row), by its role.
    int MainBackend(const std::string& role)
    {
        return std::atoi(Value("SELECT s.pid FROM servane_session s JOIN pg_stat_activity a USING (pid) "
                               "WHERE a.usename = $1",
                               {role})
                             .c_str());
    }

    // The number of a station's live session, by its role ("" when it has none).
    std::string SessionNumber(const std::string& role)
    {
        return Value("SELECT s.sid FROM servane_session s JOIN pg_stat_activity a USING (pid) WHERE a.usename = $1",
                     {role});
    }
    // Returns once the session `number` has ended on the server: its backend holds the session's
    // lock until it is gone.
    void WaitForSessionEnd(const std::string& number)
    {
        Exec("SELECT pg_advisory_lock($1::bigint), pg_advisory_unlock($1::bigint)", {number});
    }

private:
    PGconn* m_conn = nullptr;
};

// A server process stopped (SIGSTOP) as a hung server is, for as long as this lives.
class StoppedBackend {
public:
    explicit StoppedBackend(int pid) : m_pid(pid) { EXPECT_EQ(pid > 0 ? ::kill(pid, SIGSTOP) : -1, 0) << pid; }
    ~StoppedBackend()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
    }
    StoppedBackend(const StoppedBackend&) = delete;
    StoppedBackend& operator=(const StoppedBackend&) = delete;

private:
    int m_pid;
};

// A station that must end cleanly: a sanitizer report in it ends it with a failure code.
class Station : public StationProcess {
public:
    explicit Station(const std::string& role, const std::string& mountTable = "")
        : Station(SERVANE_STATION, role, mountTable)
    {
    }
    Station(const char* program, const std::string& role, const std::string& mountTable,
            const std::vector<std::string>& args = {})
        : StationProcess(program, role, mountTable, args)
    {
        EXPECT_TRUE(ready);
    }
    ~Station()
    {
        const int status = End();
        EXPECT_TRUE(status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "station ended with " << status;
    }
};

class ServaneServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Env("PELLIX_TEST_PG_HOST") || !Env("PELLIX_TEST_PG_PASSFILE"))
            GTEST_SKIP() << "no database server: scripts/test.sh starts one (PELLIX_TEST_PG_HOST)";
        m_admin = std::make_unique<Admin>();
        ASSERT_TRUE(m_admin->Ok());
        m_admin->Exec("DELETE FROM servane_option");
        m_admin->Exec("DELETE FROM servane_activity");
    }
    std::unique_ptr<Admin> m_admin;
};

// Stations of the real program on the server: profiles in the server folder, any learner may make
// a new one, and a fresh folder of the test's holding the shared folders as the administrator
// makes them (their group may write, and new files keep it). m_root stays empty when the test skips.
class StationsServer : public ServaneServer {
protected:
    void SetUpShared(const std::string& name, std::initializer_list<const char*> shared)
    {
        ServaneServer::SetUp();
        if (IsSkipped())
            return;
        m_admin->Exec("INSERT INTO servane_option VALUES ('Pellix', 'Benutzerprofile', 'PROFILE_NET'), "
                      "('Pellix', 'Benutzerprofile bearbeiten', 'EDIT_PROF_ALL')");
        namespace fs = std::filesystem;
        m_root = fs::path(::testing::TempDir()) / (name + std::to_string(::getpid()));
        fs::remove_all(m_root);
        for (const char* folder : shared) {
            fs::create_directories(m_root / folder);
            fs::permissions(m_root / folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid,
                            fs::perm_options::add);
        }
    }
    void TearDown() override
    {
        if (!m_root.empty())
            std::filesystem::remove_all(m_root);
    }
    std::filesystem::path m_root;
};

} // namespace servane_testing
