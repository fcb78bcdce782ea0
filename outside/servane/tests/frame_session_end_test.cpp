// The end of the desktop session (a logout's signal, a lost display) at a station whose server
// connection broke while a dialog ran. The server has freed the station's profile, and another
// station's learner has logged on with it since: the end must not write over that profile, as the
// program's own lost-server end does not (FrameStations.AProfileTakenElsewhereAfterTheLossIsNotSavedOver).
// Nobody is there to choose another place: the session goes to the user's own data folder, the
// program ends with 1, and its next start names the file.
#include "outside/servane/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace servane_testing;

class SessionEndStations : public StationsServer {
protected:
    void SetUp() override { SetUpShared("servane_session_end_", {"server/Profiles", "server/Dokumente"}); }
    std::unique_ptr<Station> Start(const std::string& role, const std::string& name, const std::string& profile)
    {
        return std::make_unique<Station>(SERVANE_FRAME_STATION, role, "",
                                         std::vector<std::string>{(m_root / name).string(), Server(), profile, "7"});
    }
    // The station's next message but the program's own news (its activity, its logon).
    static std::string NextCommand(StationProcess& station)
    {
        for (;;) {
            const std::string m = station.NextMessage();
            if (m.rfind("frame 15 ACTIVITY_DATA*", 0) != 0 && m.rfind("frame 15 LOGON*", 0) != 0)
                return m;
        }
    }
    std::string Server() const { return (m_root / "server").string(); }
    std::string Ben() const { return Server() + "/Profiles/Ben.pdt"; }
    // Ben's station `busy` runs the options dialog when its server connection breaks; the server
    // gives Ben to a station of its own at `otherHome` then. `read`: Ben.pdt as that station found it.
    std::unique_ptr<Station> LoseServerAndGiveBenAway(StationProcess& busy, const std::string& otherHome,
                                                      struct stat& read)
    {
        EXPECT_EQ(busy.Call({"options"}), "0"); // a dialog runs: the lost server's end waits for it
        m_admin->Exec("SELECT pg_terminate_backend($1)", {std::to_string(m_admin->MainBackend("station_a"))});
        EXPECT_EQ(NextCommand(busy), "frame 14 Die Verbindung zum Server ist abgebrochen.");
        auto other = Start("station_b", otherHome, "Ben");
        EXPECT_TRUE(other->ready);
        std::ofstream(Ben(), std::ios::app) << ""; // there, whether or not the logon made it
        EXPECT_EQ(::stat(Ben().c_str(), &read), 0);
        return other;
    }
    // Ben.pdt as `read` found it: the same file, not written since.
    ::testing::AssertionResult BenAsRead(const struct stat& read) const
    {
        struct stat after {};
        if (::stat(Ben().c_str(), &after) != 0)
            return ::testing::AssertionFailure() << "Ben.pdt is gone";
        if (after.st_ino == read.st_ino && after.st_size == read.st_size && after.st_mtim.tv_sec == read.st_mtim.tv_sec &&
            after.st_mtim.tv_nsec == read.st_mtim.tv_nsec)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Ben.pdt, which another station logged on with after the server freed "
                                                "it, was written over (size "
                                             << read.st_size << " -> " << after.st_size << ")";
    }
    static constexpr const char* kTakenElsewhere =
        "box Warnung|Das Profil Ben.pdt wird inzwischen an einem anderen Arbeitsplatz benutzt. Speichern Sie diese "
        "Sitzung an einem anderen Ort, sonst geht sie verloren.";
    // The profiles an end kept in that station's own data folder.
    std::vector<fs::path> KeptAside(const std::string& name) const
    {
        std::vector<fs::path> kept;
        const fs::path folder = m_root / name / ".local/share/pellix/Nicht gespeichert";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            kept.push_back(e.path());
        return kept;
    }
};

// The session manager's request to save, which ends nothing, asks the same.
TEST_F(SessionEndStations, ASaveRequestAfterTheServerWentDoesNotSaveOverAProfileTakenElsewhere)
{
    auto busy = Start("station_a", "busy", "Ben");
    ASSERT_TRUE(busy->ready);
    struct stat read {};
    auto other = LoseServerAndGiveBenAway(*busy, "other", read);
    EXPECT_EQ(busy->Call({"saverequest"}), "0") << "the request is refused: the session is not saved";
    EXPECT_EQ(NextCommand(*busy), kTakenElsewhere);
    EXPECT_TRUE(BenAsRead(read));
    busy->Kill();
}

TEST_F(SessionEndStations, ASessionEndAfterTheServerWentDoesNotSaveOverAProfileTakenElsewhere)
{
    for (const char* way : {"sessionend", "lostdisplay"}) {
        SCOPED_TRACE(way);
        const std::string home = std::string("busy_") + way;
        // Ended with 1 (not all is stored where it belongs), which a Station would take for a fault.
        auto busy = std::make_unique<StationProcess>(
            SERVANE_FRAME_STATION, "station_a", "", std::vector<std::string>{(m_root / home).string(), Server(), "Ben", "7"});
        ASSERT_TRUE(busy->ready);
        struct stat read {};
        auto other = LoseServerAndGiveBenAway(*busy, std::string("other_") + way, read);

        EXPECT_EQ(busy->Call({way}), "");
        std::vector<std::string> said;
        for (std::string m = NextCommand(*busy); !m.empty() && m != "ended"; m = NextCommand(*busy))
            said.push_back(m);
        const int status = busy->End();
        EXPECT_TRUE(BenAsRead(read));
        EXPECT_NE(std::find(said.begin(), said.end(), kTakenElsewhere), said.end());
        const std::vector<fs::path> kept = KeptAside(home);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].filename().string().rfind("Ben ", 0), 0u) << kept[0];
        EXPECT_GT(fs::file_size(kept[0]), 0u);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "ended with " << status;
        other.reset();

        // The next start at that station names the file, once.
        auto next = Start("station_a", home, "Anna");
        ASSERT_TRUE(next->ready);
        const std::string named = NextCommand(*next);
        EXPECT_EQ(named.rfind("box Hinweis|", 0), 0u) << named;
        EXPECT_NE(named.find(kept[0].string()), std::string::npos) << named;
    }
}

} // namespace
