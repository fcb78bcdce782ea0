// Guests among the stations of one server, each station the real program in a process of its own
// (the network library's test station) on a home of its own, all sharing one server folder. A
// guest's work is not kept: whether the learner cancelled the logon, the server refused the
// station or was out of reach, the guest changes nothing the stations share and is told why. A
// station with the network library but no machine settings says which step of the set-up is
// missing and that the session's work is not kept.
#include "outside/servane/tests/ServerFixture.h"

#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace servane_testing;

// Sets an environment variable (or unsets it for nullopt) for as long as this lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class GuestStations : public StationsServer {
protected:
    // The German lists' folder too, as the library the administrator copies in brings it.
    void SetUp() override
    {
        SetUpShared("pellix_guests_", {"server/Profiles", "server/Dokumente", "server/Dokumente/Vorlagen/de_DE"});
    }
    // The program of station `name` logged on as `role`, picking `profile` at the logon ("-"
    // cancels it).
    std::unique_ptr<Station> Start(const std::string& role, const std::string& name, const std::string& profile)
    {
        return std::make_unique<Station>(SERVANE_FRAME_STATION, role, "",
                                         std::vector<std::string>{(m_root / name).string(),
                                                                  (m_root / "server").string(), profile});
    }
    // The next message box a station showed, past the program's own news between stations.
    static std::string NextBox(Station& station)
    {
        for (;;) {
            const std::string m = station.NextMessage();
            if (m.empty() || m.rfind("box ", 0) == 0)
                return m;
        }
    }
    // Every file and folder below the shared folder with its bytes.
    std::map<std::string, std::string> Shared() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(m_root / "server")) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().lexically_relative(m_root).string()] =
                e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
                                    : "/";
        }
        return files;
    }

};

const std::string kGuest = pellix::Utf8ToCp1252(
    "Sie arbeiten als Gast, Ihre Arbeit wird nicht gespeichert: was die Arbeitsplätze teilen, können Sie nicht ändern.");
const std::string kUnconnected =
    pellix::Utf8ToCp1252("Keine Verbindung zum Server: was die Arbeitsplätze teilen, kann jetzt nicht bearbeitet werden.");
const std::string kNotKept =
    pellix::Utf8ToCp1252("Sie arbeiten als Gast: was Sie in dieser Sitzung tun, wird nicht gespeichert.");

} // namespace

// A shared word list made at a station with a profile; then a guest of each kind tries to take
// the locks, edit that list and make a new one. Each try is refused with the reason, the shared
// folder stays byte for byte as it was, and the guests leave no lock behind: the first station
// edits the list afterwards.
TEST_F(GuestStations, AGuestChangesNothingTheStationsShareAndIsToldWhy)
{
    auto anna = Start("station_a", "anna", "Anna");
    ASSERT_TRUE(anna->ready);
    ASSERT_EQ(anna->Call({"newlist", "Obst"}), "1 ");
    ASSERT_EQ(anna->Call({"words", "apple", "pear"}), "0") << NextBox(*anna);

    const struct {
        const char* who;
        const char* role;
        std::optional<std::string> server; // the "Server" the station is given; nullopt: the test's
        const char* profile;
        const char* told;   // the start's box, its beginning
        const std::string& refusal;
    } guests[] = {
        {"logon cancelled", "station_b", std::nullopt, "-", "box Hinweis|", kGuest},
        {"server refused", "no_such_station", std::nullopt, "Ben", "box Fehler|Keine Verbindung zum Server.  ",
         kUnconnected},
        // Nothing listens on port 1 of this computer.
        {"server out of reach", "station_b", "127.0.0.1:1", "Ben", "box Fehler|Keine Verbindung zum Server.  ",
         kUnconnected},
    };
    for (const auto& g : guests) {
        SCOPED_TRACE(g.who);
        const auto before = Shared();
        {
            std::unique_ptr<Station> guest;
            {
                const ScopedEnv server("PELLIX_TEST_PG_HOST",
                                       g.server ? g.server : std::optional<std::string>(Env("PELLIX_TEST_PG_HOST")));
                guest = Start(g.role, std::string("guest_") + g.role, g.profile);
            }
            ASSERT_TRUE(guest->ready);
            if (g.told) {
                const std::string box = NextBox(*guest);
                EXPECT_EQ(box.substr(0, std::string(g.told).size()), g.told) << box;
                EXPECT_EQ(box.substr(box.size() - kNotKept.size()), kNotKept) << box;
            }
            for (const char* lock : {"EDIT_TEXTE", "EDIT_WORTLISTEN"})
                EXPECT_EQ(guest->Call({"lock", lock}), "0 " + g.refusal) << lock;
            EXPECT_EQ(guest->Call({"editlist", "Obst"}), "0") << "the list's editor came up";
            EXPECT_EQ(NextBox(*guest), "box Wortliste bearbeiten|" + g.refusal);
            EXPECT_EQ(guest->Call({"newlist", "Gastliste"}), "0");
            EXPECT_EQ(NextBox(*guest), "box Wortliste bearbeiten|" + g.refusal);
        }
        EXPECT_EQ(Shared(), before) << "the guest's start, work or end changed what the stations share";
    }

    ASSERT_EQ(anna->Call({"editlist", "Obst"}), "1 apple|pear");
    ASSERT_EQ(anna->Call({"words", "plum"}), "0");
}

// Both packages installed, no machine settings: the start names the missing step of the set-up
// and says the work is not kept; no server is guessed on this computer, and the end writes no
// profile.
TEST_F(GuestStations, AStationWithoutMachineSettingsNamesTheStepAndKeepsNothing)
{
    std::unique_ptr<Station> station;
    {
        // Without a server to give, the station reads the machine settings of its own home: none.
        const ScopedEnv server("PELLIX_TEST_PG_HOST", std::nullopt);
        station = Start("station_a", "home", "Anna");
    }
    ASSERT_TRUE(station->ready);
    EXPECT_EQ(NextBox(*station),
              "box Fehler|" + pellix::Utf8ToCp1252("Der Netzwerkbetrieb ist nicht vollständig eingerichtet: - Die "
                                                   "Einstellungen „Server“ und „ServerPath“ des Rechners fehlen: "
                                                   "dieser Arbeitsplatz kennt seinen Server nicht. (Schritt 14 der "
                                                   "Einrichtung)  ") +
                  kNotKept);
    EXPECT_EQ(m_admin->MainBackend("station_a"), 0) << "a server was guessed";
    EXPECT_EQ(station->End(), 0);
    station.reset();
    for (const auto& e : fs::recursive_directory_iterator(m_root))
        EXPECT_NE(e.path().extension(), ".pdt") << e.path();
}
