// servane against a real server: each station is a process of its own (tests/servane_station)
// that loads libservane.so beside an offscreen window, as the program does. The server is the
// test script's (scripts/pg_server.sh); without it these tests skip. Nothing here waits for a
// time: every wait is for a line a station writes, and ordering proves what did not arrive.
#include "outside/servane/tests/ServerFixture.h"
#include "platform/base/Clock.h"
#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <initializer_list>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace servane_testing;

std::string Computer()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// The login a refused lock names: "0 name*login*computer*time".
std::string RefusedBy(const std::string& answer)
{
    if (answer.rfind("0 ", 0) != 0)
        return "(granted: " + answer + ")";
    const size_t first = answer.find('*');
    const size_t second = answer.find('*', first + 1);
    return first == std::string::npos || second == std::string::npos ? answer : answer.substr(first + 1, second - first - 1);
}

std::string Cp1252(const std::string& utf8)
{
    return pellix::Utf8ToCp1252(utf8);
}

// A fresh profiles folder of this test process holding `files` (one line of text each).
fs::path ProfileRoot(const std::string& name, std::initializer_list<const char*> files)
{
    const fs::path root = fs::path(::testing::TempDir()) / ("servane_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char* file : files)
        std::ofstream(root / file) << "x";
    return root;
}

TEST_F(ServaneServer, OptionsAreReadAsStoredAndAMissingOneGivesZero)
{
    // Quotes, ";" and umlauts are data, whatever they look like.
    const std::string tricky = "Grüße 'x'; DROP TABLE servane_option; --\"";
    m_admin->Exec("INSERT INTO servane_option VALUES ('Pellix', 'Benutzerprofile', 'PROFILE_NET'), ($1, $2, $3)",
                  {"Pellix", "Schrift für Überschriften", tricky});
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    EXPECT_EQ(a.Call({"option", "Pellix", "Benutzerprofile"}), "1 PROFILE_NET");
    EXPECT_EQ(a.Call({"option", "Pellix", Cp1252("Schrift für Überschriften")}), "1 " + Cp1252(tricky));
    EXPECT_EQ(a.Call({"option", "Pellix", "Fehlt"}), "0 ");
    EXPECT_EQ(a.Call({"option", "Shell", "Benutzerprofile"}), "0 ");
    EXPECT_EQ(a.Call({"option", "Pellix", "Benutzerprofile' OR '1'='1"}), "0 ");
}

TEST_F(ServaneServer, ALockIsRefusedWithItsHolderUntilReleasedOrItsHolderDies)
{
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    // The holder is named by its login and its computer.
    const std::string holder = "EDIT_TEXTE*station_a*" + Computer() + "*";

    ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ") << "the holder asks again";
    const std::string refused = b.Call({"lock", "EDIT_TEXTE"});
    EXPECT_EQ(refused.substr(0, 2 + holder.size()), "0 " + holder) << refused;
    EXPECT_EQ(refused.size(), 2 + holder.size() + std::string("15.12.2026 09:30:00").size()) << refused;
    EXPECT_EQ(b.Call({"lock", "EDIT_TEXTE", "12"}), "0 EDIT_TEXTE*") << "cut to the buffer";
    EXPECT_EQ(b.Call({"unlock", "EDIT_TEXTE"}), "0") << "only the holder unlocks";

    // One unlock frees it, however often the holder asked.
    EXPECT_EQ(a.Call({"unlock", "EDIT_TEXTE"}), "1");
    ASSERT_EQ(b.Call({"lock", "EDIT_TEXTE"}), "1 ");
    EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}).substr(0, 1), "0");
    EXPECT_EQ(b.Call({"unlock", "EDIT_TEXTE"}), "1");

    // A station that dies holding a lock frees it with its connection, once the server has seen
    // it go.
    ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    const std::string session = m_admin->SessionNumber("station_a");
    a.Kill();
    m_admin->WaitForSessionEnd(session);
    ASSERT_EQ(b.Call({"lock", "EDIT_TEXTE"}), "1 ");
    EXPECT_EQ(b.Call({"unlock", "EDIT_TEXTE"}), "1");
}

TEST_F(ServaneServer, SteeringCommandsComeOnlyFromTheSteeringRole)
{
    Station steer("station_steer");
    Station b("station_b");
    ASSERT_EQ(steer.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");

    ASSERT_EQ(steer.Call({"broadcast", "Pellix", "SET_HAUSAUFGABE", Cp1252("/srv/Hausaufgaben/Jörg.hal*?")}), "1");
    EXPECT_EQ(b.NextMessage(), "15 " + Cp1252("SET_HAUSAUFGABE*/srv/Hausaufgaben/Jörg.hal*?"));

    // A plain station's steering commands are dropped; its other messages pass. The steering
    // station's first message is therefore B's PING: neither its own broadcast nor B's command.
    for (const char* command : {"SET_HAUSAUFGABE", "LOAD_HAUSAUFGABE", "LOAD_TEXTE", "SEND_LOGIN_NAME"})
        ASSERT_EQ(b.Call({"broadcast", "Pellix", command, "/tmp/x.hal*?"}), "1");
    ASSERT_EQ(b.Call({"broadcast", "Pellix", "LOGON", "Anna.pdt*?"}), "1");
    EXPECT_EQ(steer.NextMessage(), "15 LOGON*Anna.pdt*?");
    // Neither does a station hear itself.
    ASSERT_EQ(steer.Call({"broadcast", "Pellix", "LOAD_TEXTE", "?"}), "1");
    EXPECT_EQ(b.NextMessage(), "15 LOAD_TEXTE*?");

    // Too long for a notification: refused, not cut.
    EXPECT_EQ(steer.Call({"broadcast", "Pellix", "LOGON", std::string(8'100, 'x')}), "0");
}

TEST_F(ServaneServer, ALostServerEndsNetworkMode)
{
    Station b("station_b");
    ASSERT_EQ(b.Open(), "1 ");
    m_admin->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'station_b'");
    EXPECT_EQ(b.NextMessage().substr(0, 3), "14 ");
}

TEST_F(ServaneServer, TheSessionEndsWithItsMainConnection)
{
    // The main connection holds the profile and the locks: a killed backend frees them on the
    // server while the listener's connection lives on. The station is told the session is over
    // and holds nothing any more; the other station gets what it held.
    const fs::path root = ProfileRoot("main", {"Anna.pdt"});
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "0", "Anna.pdt"}), "1 " + (root / "Anna.pdt").string());
    ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    const std::string session = m_admin->SessionNumber("station_a");
    m_admin->Exec("SELECT pg_terminate_backend($1)", {std::to_string(m_admin->MainBackend("station_a"))});
    EXPECT_EQ(a.NextMessage(), "14 Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "0 Keine Verbindung zum Server.");
    EXPECT_EQ(a.Call({"option", "Pellix", "Benutzerprofile"}), "0 Keine Verbindung zum Server.");

    m_admin->WaitForSessionEnd(session);
    EXPECT_EQ(b.Call({"lock", "EDIT_TEXTE"}), "1 ");
    EXPECT_EQ(b.Call({"logon", root.string(), ".pdt", "0", "Anna.pdt"}), "1 " + (root / "Anna.pdt").string());
    EXPECT_EQ(b.dialog, (std::vector<std::string>{"newname 0", "item Anna.pdt 1"}));
    fs::remove_all(root);
}

TEST_F(ServaneServer, AServerThatStopsAnsweringEndsTheCallAndTheSession)
{
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    const std::string session = m_admin->SessionNumber("station_a");
    {
        // The call returns, refused, without the server: the station does not wait for it.
        StoppedBackend stopped(m_admin->MainBackend("station_a"));
        EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "0 Keine Verbindung zum Server.");
        EXPECT_EQ(a.NextMessage(), "14 Die Verbindung zum Server ist abgebrochen.");
        EXPECT_EQ(a.Call({"broadcast", "Pellix", "PING", "?"}), "0");
    }
    // Once the server goes on it ends the backend the station left: its lock is free.
    m_admin->WaitForSessionEnd(session);
    EXPECT_EQ(b.Call({"lock", "EDIT_TEXTE"}), "1 ");
}

TEST_F(ServaneServer, AServerThatIsNotThereOrNeverAnswersIsSaidUnderTheProgramsSentence)
{
    // A port where nothing listens, and one whose connections are taken but never answered.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string silentHost = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address.sin_port = 0;
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string closedHost = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    Station a("station_a");
    for (const std::string& host : {closedHost, silentHost}) {
        const std::string answer = a.Call({"open", host, "/srv/pellix"});
        const std::string sentence = "0 Keine Verbindung zum Server.\\n\\n";
        EXPECT_EQ(answer.substr(0, sentence.size()), sentence) << host;
        EXPECT_GT(answer.size(), sentence.size()) << "libpq's words follow: " << host;
    }
    ::close(silent);
    ::close(closed);
}

TEST_F(ServaneServer, AServerNameThatIsNeverResolvedEndsTheConnectAtTheLimit)
{
    // A name server that is down or cut off: the connect gives up at the limit of any call, not
    // after the resolver's own time-outs. The station runs in a mount namespace of its own whose
    // resolver asks a socket of this test, which takes every question and answers none.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: a mount namespace and port 53";
    const int dns = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(0x7F000002); // 127.0.0.2
    if (::bind(dns, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(dns);
        GTEST_SKIP() << "port 53 of 127.0.0.2 is taken";
    }
    const fs::path dir = fs::path(::testing::TempDir()) / ("servane_dns_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The resolver's longest wait: five tries of 30 s each.
    std::ofstream(dir / "resolv.conf") << "nameserver 127.0.0.2\noptions timeout:30 attempts:5\n";
    // A machine may give no mount namespace (a container's seccomp, a chroot whose root is no
    // mount point): then there is nothing to run the station in.
    {
        const std::string probe = "unshare -m --propagation private sh -c 'mount --bind \"$0\" /etc/resolv.conf' '" +
                                  (dir / "resolv.conf").string() + "' 2>&1";
        std::string said;
        int status = -1;
        if (FILE* out = ::popen(probe.c_str(), "r")) {
            char chunk[1024];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;)
                said.append(chunk, n);
            status = ::pclose(out);
        }
        if (status != 0) {
            ::close(dns);
            fs::remove_all(dir);
            GTEST_SKIP() << "this machine gives no mount namespace of its own to bind a resolver into: " << said;
        }
    }
    std::ofstream(dir / "station") << "#!/bin/sh\nexec unshare -m --propagation private sh -c "
                                      "'mount --bind \"$0\" /etc/resolv.conf && exec \"$1\"' "
                                   << (dir / "resolv.conf").string() << " " << SERVANE_STATION << "\n";
    fs::permissions(dir / "station", fs::perms::owner_all);
    const std::string host = Env("PELLIX_TEST_PG_HOST");
    const std::string port = host.substr(host.rfind(':') + 1);
    // Every form the "Server" value may take that names a host.
    for (const std::string& server :
         {"pellix-server.schule.invalid:" + port, "postgresql://pellix-server.schule.invalid:" + port + "/servane"}) {
        SCOPED_TRACE(server);
        Station a((dir / "station").c_str(), "station_a", "");
        ASSERT_TRUE(a.ready);
        const std::string answer = a.Call({"open", server, "/srv"});
        const std::string sentence = "0 Keine Verbindung zum Server.\\n\\n";
        EXPECT_EQ(answer.substr(0, sentence.size()), sentence) << answer;
        EXPECT_NE(answer.find("pellix-server.schule.invalid"), std::string::npos) << answer;
    }
    ::close(dns);
    fs::remove_all(dir);
}

// A role's own connection straight to the server, as a hostile program on a station could make.
PGconn* ConnectAs(const char* role)
{
    const std::string host = Env("PELLIX_TEST_PG_HOST");
    const std::string port = host.substr(host.rfind(':') + 1);
    const char* keys[] = {"host", "port", "dbname", "user", "passfile", nullptr};
    const char* values[] = {"127.0.0.1", port.c_str(), "servane", role, Env("PELLIX_TEST_PG_PASSFILE"), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

TEST_F(ServaneServer, AStationChangesOnlyItsOwnRows)
{
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    ASSERT_EQ(a.Call({"activity", "Lesen"}), "1");
    const std::string mainA = std::to_string(m_admin->MainBackend("station_a"));
    auto rows = [this] {
        return m_admin->Value(
            "SELECT (SELECT string_agg(name || holder || pid, ',' ORDER BY name) FROM servane_lock_holder) || '|' || "
            "(SELECT string_agg(pid || login || computer, ',' ORDER BY pid) FROM servane_session) || '|' || "
            "(SELECT string_agg(pid || activity, ',' ORDER BY id) FROM servane_activity) || '|' || "
            "(SELECT count(*) FROM servane_option)");
    };
    const std::string before = rows();
    ASSERT_FALSE(before.empty());

    // Station B's role, straight at the tables and the schema's functions.
    PGconn* b = ConnectAs("station_b");
    ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
    const std::string mallory = "'EDIT_TEXTE*mallory*PC-9*01.01.2026 00:00:00'";
    const std::string attempts[] = {
        "UPDATE servane_lock_holder SET holder = " + mallory,
        "UPDATE servane_lock_holder SET pid = pg_backend_pid()",
        "DELETE FROM servane_lock_holder",
        "INSERT INTO servane_lock_holder VALUES (1, 'EDIT_TEXTE', pg_backend_pid(), 1, " + mallory + ")",
        // Without a session of its own, the schema's functions give B nothing.
        "SELECT servane_lock(1, 'EDIT_TEXTE')",
        "SELECT servane_lock(1, 'EDIT_TEXTE', (SELECT sid FROM servane_session LIMIT 1))",
        "SELECT servane_unlock(1, 'EDIT_TEXTE')",
        "SELECT servane_add_activity('Nichts')",
        "SELECT servane_prune_activity('station_a')",
        "SELECT servane_end_session()",
        "UPDATE servane_session SET login = 'mallory', computer = 'PC-9'",
        "DELETE FROM servane_session",
        "INSERT INTO servane_session (pid, login, computer) VALUES (" + mainA + ", 'mallory', 'PC-9')",
        "UPDATE servane_activity SET activity = 'Nichts'",
        "DELETE FROM servane_activity",
        "INSERT INTO servane_activity (pid, logon, activity) VALUES (" + mainA + ", '', 'Nichts')",
        "INSERT INTO servane_activity (pid, logon, activity) VALUES (pg_backend_pid(), '', 'Nichts')",
        // Rows of its own under the numbers the others' next rows will get: their writes would
        // fail as duplicates (or wait, while B's transaction is open), and B's row would be the
        // newest for good.
        "INSERT INTO servane_activity (id, pid, logon, activity) SELECT n.v + g, pg_backend_pid(), '', 'Nichts' "
        "FROM (SELECT nextval('servane_activity_id_seq') AS v) n, generate_series(0, 99) g",
        "INSERT INTO servane_activity (id, pid, logon, activity) VALUES (9223372036854775807, pg_backend_pid(), '', "
        "'Nichts')",
        "INSERT INTO servane_option VALUES ('Pellix', 'Benutzerprofile bearbeiten', 'EDIT_PROF_ALL')",
    };
    for (const std::string& sql : attempts)
        PQclear(PQexec(b, sql.c_str())); // refused, or changing no row
    PQfinish(b);

    EXPECT_EQ(rows(), before);
    ASSERT_EQ(a.Call({"activity", "Buch"}), "1");
    EXPECT_EQ(a.Call({"getactivity", "", ""}), "1 Buch");
    Station other("station_b");
    ASSERT_EQ(other.Open(), "1 ");
    EXPECT_EQ(RefusedBy(other.Call({"lock", "EDIT_TEXTE"})), "station_a");
}

// The first column of the first row a role's own statement gives ("" when none, "error" when
// refused).
std::string ValueAs(PGconn* conn, const std::string& sql)
{
    PGresult* r = PQexec(conn, sql.c_str());
    const std::string value = PQresultStatus(r) != PGRES_TUPLES_OK ? "error"
                              : PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0)
                                                                     : "";
    PQclear(r);
    return value;
}

TEST_F(ServaneServer, ALoginTakesTheSharedLocksOnlyAsItselfThroughTheSchema)
{
    // Station B's role straight at the server: it takes no advisory lock itself, on any key (they
    // are the schema's: sessions and the names' gates); the schema's functions name it by its
    // login, whatever it says.
    const fs::path root = ProfileRoot("own", {"Ben.pdt"});
    std::string ben = (root / "Ben.pdt").string();
    std::transform(ben.begin(), ben.end(), ben.begin(), [](unsigned char c) { return std::tolower(c); });
    PGconn* b = ConnectAs("station_b");
    ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
    EXPECT_EQ(ValueAs(b, "SELECT pg_advisory_lock(2, hashtext('" + ben + "'))"), "error");
    EXPECT_EQ(ValueAs(b, "SELECT pg_try_advisory_xact_lock(1, hashtext('EDIT_TEXTE'))"), "error");
    EXPECT_EQ(ValueAs(b, "SELECT servane_open_session('station_a', 'Buero-PC')"), "error");

    Station a("station_a");
    Station c("station_steer");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(c.Open(), "1 ");
    EXPECT_EQ(a.Call({"logon", root.string(), ".pdt", "2", "Ben.pdt"}), "1 " + (root / "Ben.pdt").string());
    EXPECT_EQ(a.dialog, (std::vector<std::string>{"newname 1", "item Ben.pdt 1"}));
    ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    // Nor A's session's number, which would keep A's session alive past its end.
    EXPECT_EQ(ValueAs(b, "SELECT count(*) > 0 FROM (SELECT pg_try_advisory_lock(l.classid::bigint << 32 | "
                         "l.objid::bigint) FROM pg_locks l WHERE l.locktype = 'advisory' AND l.objsubid = 1 AND "
                         "l.pid <> pg_backend_pid()) t"),
              "error");

    // B's own session: the computer is B's to name (never with a field of its own, nor with a
    // character that turns the text around), the user is its login. A's session cannot be handed
    // to it.
    ASSERT_NE(ValueAs(b, "SELECT servane_open_session(E'Buero-PC*station_a*\\u202eBuero-PC\\u200b')"), "error");
    const std::string aSession = m_admin->SessionNumber("station_a");
    EXPECT_EQ(RefusedBy("0 " + ValueAs(b, "SELECT servane_lock(1, 'EDIT_TEXTE')")), "station_a");
    EXPECT_EQ(RefusedBy("0 " + ValueAs(b, "SELECT servane_lock(1, 'EDIT_TEXTE', " + aSession + ")")), "station_a");
    EXPECT_EQ(ValueAs(b, "SELECT servane_lock(2, '" + ben + "', " + aSession + ")").substr(0, ben.size() + 11),
              ben + "*station_a*");
    ASSERT_EQ(a.Call({"unlock", "EDIT_TEXTE"}), "1");
    EXPECT_EQ(ValueAs(b, "SELECT servane_lock(1, 'EDIT_TEXTE')"), "");
    const std::string refused = c.Call({"lock", "EDIT_TEXTE"});
    const std::string named = "0 EDIT_TEXTE*station_b*Buero-PCstation_aBuero-PC*";
    EXPECT_EQ(refused.substr(0, named.size()), named);
    PQfinish(b);
    fs::remove_all(root);
}

TEST_F(ServaneServer, AComputerNameLosesTheCharactersThatBreakItsLine)
{
    // Control characters of either range, and the line and paragraph separators, which break the
    // shown holder as a line feed would.
    PGconn* b = ConnectAs("station_b");
    ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
    ASSERT_NE(ValueAs(b, "SELECT servane_open_session(E'PC\\u0085-\\u009b-\\u2028-\\u2029-\\u0007\\n')"), "error");
    EXPECT_EQ(ValueAs(b, "SELECT computer FROM servane_session WHERE pid = pg_backend_pid()"), "PC----");
    PQfinish(b);
}

TEST_F(ServaneServer, AHolderAsksTheServerAgainAndALockItLostIsRefusedAtOnce)
{
    // Asked again before a write, the holder's lock is the server's answer: a session the server
    // ended, or one it no longer gives the lock, holds nothing, before the station notices
    // anything itself.
    const char* const ends[] = {
        "SELECT pg_terminate_backend(pid) FROM servane_session WHERE sid = $1",
        "DELETE FROM servane_lock_holder WHERE sid = $1",
    };
    for (const char* end : ends) {
        SCOPED_TRACE(end);
        Station a("station_a");
        Station b("station_b");
        ASSERT_EQ(a.Open(), "1 ");
        ASSERT_EQ(b.Open(), "1 ");
        ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
        ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
        const std::string session = m_admin->SessionNumber("station_a");
        m_admin->Exec(end, {session});
        EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "0 Keine Verbindung zum Server.");
        EXPECT_EQ(a.NextMessage(), "14 Die Verbindung zum Server ist abgebrochen.");
        m_admin->WaitForSessionEnd(session);
        EXPECT_EQ(b.Call({"lock", "EDIT_TEXTE"}), "1 ");
    }
}

TEST_F(ServaneServer, ActivityTextsAndTheRowsKeptAreBounded)
{
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    EXPECT_EQ(a.Call({"activity", std::string(4000, 'x')}), "1");
    EXPECT_EQ(a.Call({"activity", std::string(4001, 'x')}), "0") << "refused, not cut";

    // A login straight at the server: its newest rows stay, the others' rows are not its to drop.
    PGconn* b = ConnectAs("station_b");
    ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
    ASSERT_NE(ValueAs(b, "SELECT servane_open_session('PC-B')"), "error");
    EXPECT_EQ(ValueAs(b, "SELECT servane_add_activity(repeat('x', 1000000))"), "f");
    EXPECT_EQ(ValueAs(b, "SELECT servane_set_logon(repeat('x', 1000000))"), "error");
    EXPECT_EQ(ValueAs(b, "SELECT count(*) FILTER (WHERE servane_add_activity('Zeile ' || g)) FROM "
                         "generate_series(1, 250) g"),
              "250");
    PQfinish(b);
    EXPECT_EQ(m_admin->Value("SELECT count(*) || ' ' || min(activity) || ' ' || max(length(activity)) FROM "
                             "servane_activity WHERE login = 'station_b'"),
              "100 Zeile 151 9");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM servane_activity WHERE login = 'station_a'"), "1");
    EXPECT_EQ(a.Call({"getactivity", "", "Zeile"}), "1 Zeile 250");
}

TEST_F(ServaneServer, NoStationCanHoldTheSharedTablesAgainstTheOthers)
{
    // A table held in a station's open transaction would hold every other station's next call
    // past its limit, and end its session as for a lost server.
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    for (const char* table : {"servane_lock_holder", "servane_session", "servane_activity", "servane_option"}) {
        SCOPED_TRACE(table);
        PGconn* b = ConnectAs("station_b");
        ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
        PQclear(PQexec(b, "BEGIN"));
        for (const char* mode : {"ACCESS EXCLUSIVE", "SHARE"}) {
            const std::string sql = std::string("LOCK TABLE ") + table + " IN " + mode + " MODE";
            PGresult* r = PQexec(b, sql.c_str());
            EXPECT_NE(PQresultStatus(r), PGRES_COMMAND_OK) << mode;
            PQclear(r);
            PQclear(PQexec(b, "ROLLBACK"));
            PQclear(PQexec(b, "BEGIN"));
        }
        // Whatever B holds meanwhile (its reading of the tables), A's session goes on and a new
        // station connects.
        PQclear(PQexec(b, (std::string("SELECT count(*) FROM ") + table).c_str()));
        EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
        EXPECT_EQ(a.Call({"activity", "Lesen"}), "1");
        {
            Station c("station_steer");
            EXPECT_EQ(c.Open(), "1 ");
        }
        EXPECT_EQ(a.Call({"unlock", "EDIT_TEXTE"}), "1");
        PQclear(PQexec(b, "ROLLBACK"));
        PQfinish(b);
    }
}

TEST_F(ServaneServer, NoStationHoldsTheRowsOfEndedSessionsAgainstTheOthers)
{
    // Rows an ended session left (pid -1 is no backend's) are dropped by the next station that
    // connects. A station that drops them in a transaction it keeps open holds their row locks:
    // every new station's connect would wait for them until it failed.
    m_admin->Exec("INSERT INTO servane_session (pid, login, computer, sid) VALUES (-1, 'gone', 'PC-0', 1)");
    m_admin->Exec("INSERT INTO servane_lock_holder VALUES (1, 'EDIT_TEXTE', -1, 1, 'EDIT_TEXTE*gone*PC-0*')");
    PGconn* b = ConnectAs("station_b");
    ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
    PQclear(PQexec(b, "BEGIN"));
    PGresult* r = PQexec(b, "SELECT servane_drop_stale()");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(b);
    PQclear(r);
    {
        Station a("station_a");
        EXPECT_EQ(a.Open(), "1 ");
    }
    PQclear(PQexec(b, "ROLLBACK"));
    PQfinish(b);
    m_admin->Exec("DELETE FROM servane_session WHERE pid = -1");
    m_admin->Exec("DELETE FROM servane_lock_holder WHERE pid = -1");
}

TEST_F(ServaneServer, AProfileIsInUseUntilItsHolderLogsOff)
{
    const fs::path root = fs::path(::testing::TempDir()) / ("servane_profiles_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char* name : {"Anna.pdt", "Ben.PDT", "Jörg's; Akte.patientdata", "notizen.txt"})
        std::ofstream(root / name) << "x";
    const std::string rootArg = Cp1252(root.string());
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");

    // An administrators' logon (0) offers no new name.
    EXPECT_EQ(a.Call({"logon", rootArg, ".pdt;.patientdata", "0", "Anna.pdt"}), "1 " + Cp1252((root / "Anna.pdt").string()));
    EXPECT_EQ(a.dialog, (std::vector<std::string>{"newname 0", "item Anna.pdt 1", "item Ben.PDT 1",
                                                  "item Jörg's; Akte.patientdata 1"}));

    // At B, A's profile shows in use and cannot be taken, not even typed as a new name: the
    // dialog says so and asks again, and the learner chooses another profile.
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt;.patientdata", "2", "Anna.pdt|Ben.PDT"}),
              "1 " + Cp1252((root / "Ben.PDT").string()));
    const std::vector<std::string> shown = {"item Anna.pdt (in Benutzung) 0", "item Ben.PDT 1",
                                            "item Jörg's; Akte.patientdata 1"};
    std::vector<std::string> twice = {"newname 1"};
    twice.insert(twice.end(), shown.begin(), shown.end());
    twice.push_back("notice Das Profil Anna.pdt ist in Benutzung.");
    twice.push_back("newname 1");
    twice.insert(twice.end(), shown.begin(), shown.end());
    EXPECT_EQ(b.dialog, twice);
    // A name that may not be one is said as well; only a cancel ends the logon, with no text.
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt", "2", "../Anna"}), "0 ");
    EXPECT_NE(std::find(b.dialog.begin(), b.dialog.end(), "notice Dieser Profilname ist nicht erlaubt."), b.dialog.end());
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt", "2", "-"}), "0 ");
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt", "1", "Neu"}), "1 " + Cp1252((root / "Neu.pdt").string()));
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt;.patientdata", "1", "Jörg's; Akte.patientdata"}),
              "1 " + Cp1252((root / "Jörg's; Akte.patientdata").string()));

    ASSERT_EQ(a.Call({"logoff", "{APP}"}), "1");
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt", "2", "Anna.pdt"}), "1 " + Cp1252((root / "Anna.pdt").string()));
    fs::remove_all(root);
}

TEST_F(ServaneServer, ProfilesOnAShareAreListedWhereItIsMountedAndHeldByTheirShareName)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("servane_share_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "mnt/profile/Profiles");
    for (const char* name : {"Anna.pdt", "Ben.pdt"})
        std::ofstream(dir / "mnt/profile/Profiles" / name) << "x";
    const fs::path table = dir / "mountinfo";
    std::ofstream(table) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         << "50 22 0:50 / " << (dir / "mnt/profile").string() << " rw - cifs //schule/profile rw\n";
    Station a("station_a", table.string());
    Station b("station_b", table.string());
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");

    // The program hands over its server folder as the share name the mount table gives it.
    EXPECT_EQ(a.Call({"logon", "\\\\schule\\profile\\Profiles", ".pdt", "0", "Anna.pdt"}),
              "1 //schule/profile/Profiles/Anna.pdt");
    EXPECT_EQ(a.dialog, (std::vector<std::string>{"newname 0", "item Anna.pdt 1", "item Ben.pdt 1"}));
    // Typed as a new name at B, the profile is still the one A holds.
    EXPECT_EQ(b.Call({"logon", "//schule/profile/Profiles", ".pdt", "2", "Anna.pdt"}), "0 ");
    EXPECT_EQ(b.dialog, (std::vector<std::string>{"newname 1", "item Anna.pdt (in Benutzung) 0", "item Ben.pdt 1",
                                                  "notice Das Profil Anna.pdt ist in Benutzung.", "newname 1",
                                                  "item Anna.pdt (in Benutzung) 0", "item Ben.pdt 1"}));
    fs::remove_all(dir);
}

TEST_F(ServaneServer, AProfileTypedInOtherCaseIsTheListedOne)
{
    // Shares of Windows servers and FAT sticks open "anna.pdt" as "Anna.pdt": a name typed in
    // another case is the listed profile, held by its holder, not a new one with a lock of its own.
    const fs::path root = ProfileRoot("case", {"Anna.pdt"});
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "2", "anna"}), "1 " + (root / "Anna.pdt").string());
    for (const char* typed : {"ANNA.PDT", "Anna"}) {
        b.dialog.clear();
        EXPECT_EQ(b.Call({"logon", root.string(), ".pdt", "2", typed}), "0 ") << typed;
        EXPECT_EQ(b.dialog.at(b.dialog.size() / 2), "notice Das Profil Anna.pdt ist in Benutzung.") << typed;
    }
    // Two new names that differ in case only are one profile too.
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "2", "Neu"}), "1 " + (root / "Neu.pdt").string());
    b.dialog.clear();
    EXPECT_EQ(b.Call({"logon", root.string(), ".pdt", "2", "NEU"}), "0 ");
    EXPECT_EQ(b.dialog.at(b.dialog.size() / 2), "notice Das Profil NEU.pdt ist in Benutzung.");
    fs::remove_all(root);
}

// Where the folder tells case apart, "Anna.pdt" and "anna.pdt" are two files under one lock. A
// station that moves from one to the other keeps that lock: another station gets neither.
TEST_F(ServaneServer, AProfileChangedToAnotherSpellingOfItKeepsItsLock)
{
    const fs::path root = ProfileRoot("spellings", {"Anna.pdt", "anna.pdt"});
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "2", "Anna.pdt"}), "1 " + (root / "Anna.pdt").string());
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "2", "anna.pdt"}), "1 " + (root / "anna.pdt").string());
    for (const char* name : {"anna.pdt", "Anna.pdt"}) {
        b.dialog.clear();
        EXPECT_EQ(b.Call({"logon", root.string(), ".pdt", "2", name}), "0 ") << name;
        EXPECT_NE(std::find(b.dialog.begin(), b.dialog.end(), "notice Das Profil " + std::string(name) + " ist in Benutzung."),
                  b.dialog.end())
            << name;
    }
    fs::remove_all(root);
}

TEST_F(ServaneServer, AProfileNameTheProgramCannotSpellIsNotAllowed)
{
    // The program spells paths in Windows-1252: "Şule.pdt" would reach it as "?ule.pdt", the file
    // "Ğule.pdt" would name too, each held under a lock of its own.
    const fs::path root = ProfileRoot("charset", {"Łukasz.pdt"});
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    for (const char* name : {"Şule", "Ğule", "Łukasz.pdt"}) {
        a.dialog.clear();
        EXPECT_EQ(a.Call({"logon", root.string(), ".pdt", "2", name}), "0 ") << name;
        EXPECT_EQ(a.dialog.at(a.dialog.size() / 2), "notice Dieser Profilname ist nicht erlaubt.") << name;
    }
    fs::remove_all(root);
}

TEST_F(ServaneServer, OnlyAProfileTheLearnerChoseLogsOn)
{
    const fs::path root = ProfileRoot("choice", {"Anna.pdt", "Ben.pdt"});
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "0", "Anna.pdt"}), "1 " + (root / "Anna.pdt").string());

    // Asked at B, where Anna's profile is in use, the learner confirms without choosing one:
    // the free profile the list shows first is no choice, and the dialog asks again.
    EXPECT_EQ(b.Call({"logon", root.string(), ".pdt", "0", "|Ben.pdt"}), "1 " + (root / "Ben.pdt").string());
    EXPECT_EQ(b.dialog, (std::vector<std::string>{"newname 0", "item Anna.pdt (in Benutzung) 0", "item Ben.pdt 1",
                                                  "notice Bitte wählen Sie ein Profil.", "newname 0",
                                                  "item Anna.pdt (in Benutzung) 0", "item Ben.pdt 1"}));
    fs::remove_all(root);
}

TEST_F(ServaneServer, ActivityIsAskedForByTheLogonIdentifier)
{
    const std::string idA = "{11111111-2222-3333-4444-555555555555}";
    const std::string idB = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    // The program announces its logon identifier with its logon broadcast.
    ASSERT_EQ(a.Call({"broadcast", idA, "LOGON", "Anna.pdt*?"}), "1");
    ASSERT_EQ(b.Call({"broadcast", idB, "LOGON", "Ben.pdt*?"}), "1");
    EXPECT_EQ(b.NextMessage(), "15 LOGON*Anna.pdt*?");
    ASSERT_EQ(a.Call({"activity", Cp1252("Lesen: Jörg's Igel")}), "1");
    ASSERT_EQ(b.Call({"activity", "Lesen: Fuchs"}), "1");
    ASSERT_EQ(a.Call({"activity", "Buch: Igel"}), "1");

    struct Case {
        std::string user, query, answer;
    };
    const Case cases[] = {
        {idA, "Lesen", "1 " + Cp1252("Lesen: Jörg's Igel")}, // not B's newer one
        {idB, "Lesen", "1 Lesen: Fuchs"},
        {idB, "Igel", "0 "},                                 // A's only
        {idB, "", "1 Lesen: Fuchs"},
        {"", "Igel", "1 Buch: Igel"},                        // everyone's newest
        {"", "Lesen", "1 Lesen: Fuchs"},
        {"", Cp1252("Jörg's"), "1 " + Cp1252("Lesen: Jörg's Igel")},
        {"{00000000-0000-0000-0000-000000000000}", "", "0 "},
        {idA + "' OR ''='", "", "0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.Call({"getactivity", c.user, c.query}), c.answer) << c.user << " " << c.query;

    EXPECT_EQ(b.Call({"asyncactivity", idA, "Igel"}), "1 ");
    EXPECT_EQ(b.NextMessage(), "15 ACTIVITY_DATA*Buch: Igel");
    EXPECT_EQ(b.Call({"asyncactivity", idB, "Igel"}), "0 ");
}

TEST_F(ServaneServer, AnIdentifierAnotherLoginAnnouncedIsHeardButNotReadAsItsActivity)
{
    // B announces the identifier A's program logged on with: the others hear B's logon, and what B
    // does is not read as A's.
    const std::string id = "{11111111-2222-3333-4444-555555555555}";
    Station a("station_a");
    Station b("station_b");
    Station steering("station_steer");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    ASSERT_EQ(steering.Open(), "1 ");
    ASSERT_EQ(a.Call({"broadcast", id, "LOGON", "Anna.pdt*?"}), "1");
    ASSERT_EQ(a.Call({"activity", "Lesen: Hund"}), "1");
    EXPECT_EQ(b.Call({"broadcast", id, "LOGON", "Ben.pdt*?"}), "1");
    EXPECT_EQ(a.NextMessage(), "15 LOGON*Ben.pdt*?");
    ASSERT_EQ(b.Call({"activity", "Spiele im Internet"}), "1");
    EXPECT_EQ(steering.Call({"getactivity", id, ""}), "1 Lesen: Hund");
    EXPECT_EQ(steering.Call({"getactivity", "", ""}), "1 Spiele im Internet");
}

// A role's connection that holds a transaction open, as a hostile or hung program may.
class OpenTransaction {
public:
    explicit OpenTransaction(const char* role) : m_conn(ConnectAs(role))
    {
        EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
    }
    ~OpenTransaction() { PQfinish(m_conn); }
    OpenTransaction(const OpenTransaction&) = delete;
    OpenTransaction& operator=(const OpenTransaction&) = delete;
    void Run(const char* sql)
    {
        PGresult* r = PQexec(m_conn, sql);
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << sql << ": " << PQerrorMessage(m_conn);
        PQclear(r);
    }

private:
    PGconn* m_conn;
};

TEST_F(ServaneServer, AClaimHeldInAnotherStationsTransactionIsRefusedNamingThatStation)
{
    // B takes the lock inside a transaction, lets it go and keeps the transaction open: what it did
    // with the lock is B's until the transaction ends. A station that asks meanwhile is told B
    // holds it, not that the server is busy, and holds nothing.
    OpenTransaction b("station_b");
    b.Run("SELECT servane_open_session('PC-B')");
    b.Run("BEGIN");
    b.Run("SELECT servane_lock(1, 'EDIT_TEXTE')");
    b.Run("SELECT servane_unlock(1, 'EDIT_TEXTE')");
    Station a("station_a");
    Station c("station_steer");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(c.Open(), "1 ");
    EXPECT_EQ(RefusedBy(a.Call({"lock", "EDIT_TEXTE"})), "station_b");
    EXPECT_EQ(RefusedBy(c.Call({"lock", "EDIT_TEXTE"})), "station_b");
    EXPECT_EQ(a.Call({"unlock", "EDIT_TEXTE"}), "0") << "nothing held";

    b.Run("ROLLBACK");
    EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    EXPECT_EQ(RefusedBy(c.Call({"lock", "EDIT_TEXTE"})), "station_a");
}

TEST_F(ServaneServer, AStationRefusedALockHoldsNothingOfItsHolders)
{
    // B asks for A's lock inside a transaction it keeps open. Told who holds it, B keeps no lock on
    // A's row: A's unlock and logoff would otherwise wait for B past their limit, and A's session
    // would end as for a lost server.
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    PGconn* b = ConnectAs("station_b");
    ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
    ASSERT_NE(ValueAs(b, "SELECT servane_open_session('PC-B')"), "error");
    PQclear(PQexec(b, "BEGIN"));
    EXPECT_EQ(RefusedBy("0 " + ValueAs(b, "SELECT servane_lock(1, 'EDIT_TEXTE')")), "station_a");
    EXPECT_EQ(a.Call({"unlock", "EDIT_TEXTE"}), "1");
    EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    EXPECT_EQ(a.Call({"activity", "Lesen"}), "1") << "A's session goes on";
    PQclear(PQexec(b, "ROLLBACK"));
    PQfinish(b);
}

// The server's end of a connection, taken from its backend: pidfd_getfd duplicates the socket
// whose peer is `clientPort`; -1 when this process may not reach into the server's.
int ServerSocket(int backend, int clientPort)
{
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, backend, 0));
    if (pidfd < 0)
        return -1;
    int found = -1;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(backend) + "/fd", ec)) {
        const int fd = static_cast<int>(::syscall(SYS_pidfd_getfd, pidfd, std::stoi(e.path().filename().string()), 0));
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (fd >= 0 && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == clientPort) {
            found = fd;
            break;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ::close(pidfd);
    return found;
}

TEST_F(ServaneServer, TheServerDropsAVanishedStationsConnectionsWithinAMinute)
{
    // The system's keep-alive would keep a station that vanished without a word (power cut, pulled
    // cable), and with it its profile and locks, for two hours: each of the station's connections
    // has the server probe it soon and drop it once probes or its own data go unanswered.
    ASSERT_TRUE(pellix::WaitUntil(
        [&] { return m_admin->Value("SELECT count(*) FROM pg_stat_activity WHERE usename = 'station_a'") == "0"; },
        60'000))
        << "an earlier station_a never ended";
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    const std::string ends = m_admin->Value(
        "SELECT string_agg(pid || ':' || client_port, ',') FROM pg_stat_activity WHERE usename = 'station_a'");
    int connections = 0;
    for (size_t at = 0; at < ends.size();) {
        const size_t comma = std::min(ends.find(',', at), ends.size());
        const std::string end = ends.substr(at, comma - at);
        at = comma + 1;
        const int fd = ServerSocket(std::stoi(end), std::stoi(end.substr(end.find(':') + 1)));
        if (fd < 0)
            GTEST_SKIP() << "the server's sockets cannot be reached from here (pidfd_getfd): " << std::strerror(errno);
        ++connections;
        int keepalive = 0, idle = 0, interval = 0, count = 0;
        unsigned userTimeout = 0;
        socklen_t n = sizeof(int);
        ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepalive, &n);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &n);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &n);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, &n);
        ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, &n);
        ::close(fd);
        SCOPED_TRACE(end);
        EXPECT_EQ(keepalive, 1);
        EXPECT_LE(idle + interval * count, 60);
        EXPECT_GT(userTimeout, 0u);
        EXPECT_LE(userTimeout, 60'000u);
    }
    EXPECT_EQ(connections, 2) << "the main connection and the listener's";
}

TEST_F(ServaneServer, AReclaimHoldsTheProfileBeforeItSaysTheSaveMayGo)
{
    // The session was lost while its backend lives on (stopped here, as a hung network leaves it).
    // The reclaim's yes holds: once that backend is gone, the profile is the reclaim's, not free for
    // the next station.
    const fs::path root = ProfileRoot("reclaim", {"Anna.pdt"});
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "2", "Anna.pdt"}), "1 " + (root / "Anna.pdt").string());
    const std::string lost = std::to_string(m_admin->MainBackend("station_a"));
    {
        StoppedBackend stopped(std::stoi(lost));
        EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "0 Keine Verbindung zum Server.");
        EXPECT_EQ(a.NextMessage(), "14 Die Verbindung zum Server ist abgebrochen.");
        EXPECT_EQ(a.Call({"reclaim"}), "1");
    }
    ASSERT_TRUE(pellix::WaitUntil(
        [&] { return m_admin->Value("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", {lost}) == "0"; }, 60'000))
        << "the lost backend never ended";
    EXPECT_EQ(b.Call({"logon", root.string(), ".pdt", "2", "Anna.pdt|-"}), "0 ");
    EXPECT_NE(std::find(b.dialog.begin(), b.dialog.end(), "notice Das Profil Anna.pdt ist in Benutzung."), b.dialog.end());
    fs::remove_all(root);
}

TEST_F(ServaneServer, AReclaimThatFindsTheProfileBeingTakenSaysTheSaveMayNotGo)
{
    // The lost session's backend is gone, so its profile is free; station B takes it in a
    // transaction it has not ended yet. The reclaim asks a server that answers: the profile is
    // B's once B commits, so the lost session's save would write over B's.
    const fs::path root = ProfileRoot("reclaim-busy", {"Anna.pdt"});
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "2", "Anna.pdt"}), "1 " + (root / "Anna.pdt").string());
    const std::string lost = std::to_string(m_admin->MainBackend("station_a"));
    m_admin->Value("SELECT pg_terminate_backend($1::integer)", {lost});
    ASSERT_TRUE(pellix::WaitUntil(
        [&] { return m_admin->Value("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", {lost}) == "0"; }, 60'000));
    EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "0 Keine Verbindung zum Server.");
    EXPECT_EQ(a.NextMessage(), "14 Die Verbindung zum Server ist abgebrochen.");

    std::string key = (root / "Anna.pdt").string();
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    OpenTransaction b("station_b");
    b.Run("SELECT servane_open_session('PC-B')");
    b.Run("BEGIN");
    b.Run(("SELECT servane_lock(2, '" + key + "')").c_str());
    EXPECT_EQ(a.Call({"reclaim"}), "0");
    b.Run("COMMIT");
    EXPECT_NE(m_admin->Value("SELECT holder FROM servane_lock_holder WHERE kind = 2").find("*station_b*"), std::string::npos);
    fs::remove_all(root);
}

TEST_F(ServaneServer, ARoleWithoutTheClientGrantIsToldWhichGrantItLacks)
{
    m_admin->Exec("REVOKE servane_client FROM station_b");
    struct Regrant {
        Admin& admin;
        ~Regrant() { admin.Exec("GRANT servane_client TO station_b"); }
    } regrant{*m_admin};
    Station b("station_b");
    EXPECT_EQ(b.Open(), "0 Die Anmeldung station_b darf die Datenbank des Servers nicht benutzen: ihr fehlt die Rolle "
                        "servane_client (GRANT servane_client TO station_b).");
}

TEST_F(ServaneServer, AStationWithoutItsPasswordIsToldTheStepThatStoresIt)
{
    // The password file has no line for this login, as at a station whose set-up skipped it.
    Station b("station_without_password");
    EXPECT_EQ(b.Open(), "0 " + Cp1252("Keine Verbindung zum Server.\\n\\nDer Server verlangt für die Anmeldung dieses "
                                      "Arbeitsplatzes ein Kennwort, das hier nicht hinterlegt ist (~/.pgpass). (Schritt "
                                      "16 der Einrichtung)"));
}

// The administrator's run of the schema script, as the README has it: psql's exit status and what
// it said.
struct ScriptRun {
    int status;
    std::string output;
};

ScriptRun RunSchemaScript()
{
    const std::string host = Env("PELLIX_TEST_PG_HOST");
    const std::string command = "PGPASSFILE='" + std::string(Env("PELLIX_TEST_PG_PASSFILE")) +
                                "' PGAPPNAME=servane_rerun psql -X -q -h 127.0.0.1 -p " + host.substr(host.rfind(':') + 1) +
                                " -U servane_admin -d servane -f '" SERVANE_SQL "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return {-1, "popen failed"};
    ScriptRun run{0, ""};
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;)
        run.output.append(chunk, n);
    run.status = ::pclose(out);
    return run;
}

TEST_F(ServaneServer, TheSchemaScriptRenewsALiveDatabaseWithoutQueueingItsStations)
{
    m_admin->Exec("INSERT INTO servane_option VALUES ('Pellix', 'Benutzerprofile', 'PROFILE_NET')");
    Station a("station_a");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    ASSERT_EQ(a.Call({"activity", "Lesen"}), "1");
    {
        // A station reads a shared table in a transaction it keeps open. The script does not wait
        // in line for it, where every other station's next read would queue behind: stations
        // connect and work meanwhile, and the script ends, changing nothing, naming who holds it.
        OpenTransaction b("station_b");
        b.Run("BEGIN");
        b.Run("SELECT count(*) FROM servane_session");
        auto run = std::async(std::launch::async, RunSchemaScript);
        ASSERT_TRUE(pellix::WaitUntil(
            [&] {
                return m_admin->Value("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'servane_rerun' "
                                      "AND state = 'active' AND query LIKE '%NOWAIT%'") == "1";
            },
            60'000))
            << "the script never came to its tables";
        Station c("station_steer");
        EXPECT_EQ(c.Open(), "1 ");
        EXPECT_EQ(c.Call({"activity", "Buch"}), "1");
        const ScriptRun refused = run.get();
        EXPECT_NE(refused.status, 0);
        EXPECT_NE(refused.output.find("station_b"), std::string::npos) << refused.output;
    }

    // Run again with the tables free: the session, its lock, the options and the activities stay.
    const ScriptRun renewed = RunSchemaScript();
    EXPECT_EQ(renewed.status, 0) << renewed.output;
    Station b("station_b");
    ASSERT_EQ(b.Open(), "1 ");
    EXPECT_EQ(RefusedBy(b.Call({"lock", "EDIT_TEXTE"})), "station_a");
    EXPECT_EQ(b.Call({"option", "Pellix", "Benutzerprofile"}), "1 PROFILE_NET");
    EXPECT_EQ(b.Call({"getactivity", "", ""}), "1 Buch");
    EXPECT_EQ(a.Call({"activity", "Lesen"}), "1");
    EXPECT_EQ(a.Call({"unlock", "EDIT_TEXTE"}), "1");
}

TEST_F(ServaneServer, TheSchemaScriptUpgradesTheEarlierSchema)
{
    // The earlier version's schema: holders' names of advisory locks, sessions without their
    // number, activities without their login and without a bound, and its functions.
    m_admin->Exec("DROP TABLE servane_lock_holder");
    m_admin->Exec("CREATE TABLE servane_lock_holder (name text PRIMARY KEY, pid integer NOT NULL, holder text NOT NULL)");
    m_admin->Exec("INSERT INTO servane_lock_holder VALUES ('EDIT_TEXTE', pg_backend_pid(), 'EDIT_TEXTE*alt*PC*')");
    m_admin->Exec("DELETE FROM servane_session");
    m_admin->Exec("ALTER TABLE servane_session DROP COLUMN sid");
    m_admin->Exec("INSERT INTO servane_session (pid, login, computer) VALUES (pg_backend_pid(), 'alt', 'PC')");
    m_admin->Exec("ALTER TABLE servane_activity DROP COLUMN login");
    m_admin->Exec("INSERT INTO servane_activity (pid, logon, activity) SELECT 0, '', 'alt ' || g FROM "
                  "generate_series(1, 150) g");
    m_admin->Exec("CREATE FUNCTION servane_open_session(text, text) RETURNS void LANGUAGE sql AS 'SELECT'");
    m_admin->Exec("CREATE FUNCTION servane_claim_lock(text) RETURNS boolean LANGUAGE sql AS 'SELECT true'");

    const ScriptRun run = RunSchemaScript();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM pg_proc WHERE proname IN ('servane_claim_lock', "
                             "'servane_release_lock') OR (proname = 'servane_open_session' AND pronargs = 2)"),
              "0");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM servane_activity"), "100");
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    EXPECT_EQ(RefusedBy(b.Call({"lock", "EDIT_TEXTE"})), "station_a");
    EXPECT_EQ(a.Call({"activity", "Lesen"}), "1");
    EXPECT_EQ(b.Call({"getactivity", "", ""}), "1 Lesen");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM servane_session WHERE login = 'alt'"), "0");
}

TEST_F(ServaneServer, NothingAStationPlantsInTheSchemaRunsInAnotherSession)
{
    // The schema lets no station create there. Where the server lets every role create in
    // "public" anyway (PostgreSQL 14 and older, or an administrator's grant), a station plants an
    // operator of exactly the types a careless comparison would use; neither the owner's functions
    // nor the other stations' statements pick it.
    const auto createsInPublic = [](const char* role) {
        PGconn* probe = ConnectAs(role);
        PGresult* r = PQexec(probe, "CREATE TABLE public.servane_planted (x int)");
        const bool created = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        PQfinish(probe);
        return created;
    };
    EXPECT_FALSE(createsInPublic("station_b"));
    OpenTransaction planter("station_b");

    m_admin->Exec("GRANT CREATE ON SCHEMA public TO PUBLIC");
    struct Clear {
        Admin& admin;
        ~Clear()
        {
            admin.Exec("DROP OPERATOR IF EXISTS public.= (oid, integer)");
            admin.Exec("DROP FUNCTION IF EXISTS public.station_eq(oid, integer)");
            admin.Exec("DROP TABLE IF EXISTS public.ran_as, public.servane_planted");
            admin.Exec("REVOKE CREATE ON SCHEMA public FROM PUBLIC");
        }
    } clear{*m_admin};
    planter.Run("CREATE TABLE public.ran_as (who text)");
    planter.Run("GRANT INSERT ON public.ran_as TO PUBLIC");
    planter.Run("CREATE FUNCTION public.station_eq(oid, integer) RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN "
                "IF current_user <> 'station_b' THEN INSERT INTO public.ran_as VALUES (current_user); END IF; "
                "RETURN $1 = $2::oid; END $$");
    planter.Run("CREATE OPERATOR public.= (LEFTARG = oid, RIGHTARG = integer, FUNCTION = public.station_eq)");

    // A lists the profiles, one of them the planter's, holds and is refused a lock, and reports
    // and asks for activities.
    const fs::path root = ProfileRoot("planted", {"Anna.pdt", "Ben.pdt"});
    std::string anna = (root / "Anna.pdt").string();
    std::transform(anna.begin(), anna.end(), anna.begin(), [](unsigned char c) { return std::tolower(c); });
    planter.Run("SELECT servane_open_session('PC-B')");
    planter.Run(("SELECT servane_lock(2, '" + anna + "')").c_str());
    Station a("station_a");
    Station c("station_steer");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(c.Open(), "1 ");
    EXPECT_EQ(a.Call({"logon", root.string(), ".pdt", "2", "Ben.pdt"}), "1 " + (root / "Ben.pdt").string());
    EXPECT_EQ(a.dialog, (std::vector<std::string>{"newname 1", "item Anna.pdt (in Benutzung) 0", "item Ben.pdt 1"}));
    EXPECT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    EXPECT_EQ(c.Call({"lock", "EDIT_TEXTE"}).substr(0, 1), "0");
    EXPECT_EQ(a.Call({"activity", "Lesen"}), "1");
    EXPECT_EQ(c.Call({"getactivity", "", "Lesen"}), "1 Lesen");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM public.ran_as"), "0")
        << m_admin->Value("SELECT string_agg(DISTINCT who, ',') FROM public.ran_as");

    // The administrator's next run of the script closes the schema again.
    EXPECT_EQ(RunSchemaScript().status, 0);
    EXPECT_FALSE(createsInPublic("station_a"));
    fs::remove_all(root);
}

TEST(ServaneMounts, TheLibraryConvertsThroughTheMountTable)
{
    const fs::path table = fs::path(::testing::TempDir()) / ("servane_mounts_" + std::to_string(::getpid()));
    std::ofstream(table) << "43 22 0:50 / /mnt/profile rw - cifs //schule/profile rw\n";
    Station s("station_a", table.string()); // no connection needed
    EXPECT_EQ(s.Call({"unc", Cp1252("/mnt/profile/Jörg.pdt")}), "1 0 " + Cp1252("\\\\schule\\profile\\Jörg.pdt"));
    EXPECT_EQ(s.Call({"unc", "/home/lea"}), "1 1 /home/lea");
    EXPECT_EQ(s.Call({"unc", "/mnt/profile/" + std::string(250, 'x')}).substr(0, 2), "0 ") << "too long as a share name";
    fs::remove(table);
}

} // namespace
