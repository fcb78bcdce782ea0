// The real program between workstations: each station is a process running the program's
// application object and main frame offscreen (tests/frame_station.cpp) on a home of its own, in
// network mode against the test script's server, all of them sharing one server folder. Every
// wait is for a line a station writes; what a station hears comes in order of arrival, so the
// order proves what did not come.
#include "outside/servane/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace servane_testing;

class FrameStations : public ServaneServer {
protected:
    void SetUp() override
    {
        ServaneServer::SetUp();
        if (IsSkipped())
            return;
        // Profiles in the server folder, any learner may make a new one.
        m_admin->Exec("INSERT INTO servane_option VALUES ('Pellix', 'Benutzerprofile', 'PROFILE_NET'), "
                      "('Pellix', 'Benutzerprofile bearbeiten', 'EDIT_PROF_ALL')");
        m_root = fs::path(::testing::TempDir()) / ("servane_frames_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "server" / "Profiles");
    }
    void TearDown() override
    {
        if (!m_root.empty())
            fs::remove_all(m_root);
    }

    // The program of station `name` logged on as `role`, picking (or making) `profile`.
    std::unique_ptr<Station> Start(const std::string& role, const std::string& name, const std::string& profile)
    {
        return std::make_unique<Station>(SERVANE_FRAME_STATION, role, "",
                                         std::vector<std::string>{(m_root / name).string(), Server(), profile});
    }
    // The station's next message but the program's own news (its activity, its logon), which
    // every station sends whenever the learner does something.
    static std::string NextCommand(Station& station)
    {
        for (;;) {
            const std::string m = station.NextMessage();
            if (m.rfind("frame 15 ACTIVITY_DATA*", 0) != 0 && m.rfind("frame 15 LOGON*", 0) != 0)
                return m;
        }
    }
    std::string Server() const { return (m_root / "server").string(); }
    std::string Profiles() const { return Server() + "/Profiles/"; }

    fs::path m_root;
};

TEST_F(FrameStations, TheSteeringStationAsksForProfilesAndHandsOutHomework)
{
    auto plain = Start("station_b", "plain", "Anna");
    ASSERT_TRUE(plain->ready);
    auto steer = Start("station_steer", "steer", "Therapie");
    ASSERT_TRUE(steer->ready);
    // The plain station heard the steering one log on; the steering one started after the plain
    // one had logged on, so its first message must be the answer to its question.
    EXPECT_EQ(NextCommand(*plain), "frame 15 USER_LOGON_PROFILE*<PROFILE>" + Profiles() + "Therapie.pdt</PROFILE>*?");

    ASSERT_EQ(steer->Call({"broadcast", "SEND_LOGIN_NAME", ""}), "1");
    EXPECT_EQ(NextCommand(*plain), "frame 15 SEND_LOGIN_NAME**?");
    EXPECT_EQ(NextCommand(*steer), "frame 15 USER_LOGON_PROFILE*<PROFILE>" + Profiles() + "Anna.pdt</PROFILE>*?");

    // The homework beside the learner's profile, when there is one.
    const std::string homework = Profiles() + "Anna.hal";
    ASSERT_EQ(steer->Call({"broadcast", "LOAD_HAUSAUFGABE", ""}), "1");
    EXPECT_EQ(NextCommand(*plain), "frame 15 LOAD_HAUSAUFGABE**?");
    EXPECT_EQ(plain->Call({"tree", homework}), "0 ");
    ASSERT_EQ(plain->Call({"homework", homework}), "1");
    ASSERT_EQ(steer->Call({"broadcast", "LOAD_HAUSAUFGABE", ""}), "1");
    EXPECT_EQ(NextCommand(*plain), "frame 15 LOAD_HAUSAUFGABE**?");
    EXPECT_EQ(plain->Call({"tree", homework}), "1 " + homework);

    // A plain station steers nobody: the steering station hears the plain one's next broadcast
    // first, and the plain one never hears itself.
    ASSERT_EQ(plain->Call({"broadcast", "SEND_LOGIN_NAME", ""}), "1");
    ASSERT_EQ(plain->Call({"broadcast", "PING", ""}), "1");
    EXPECT_EQ(NextCommand(*steer), "frame 15 PING**?");
}

TEST_F(FrameStations, ALostServerClosesTheProgramUnlessADialogRuns)
{
    auto busy = Start("station_a", "busy", "Ben");
    ASSERT_TRUE(busy->ready);
    auto idle = Start("station_b", "idle", "Anna");
    ASSERT_TRUE(idle->ready);
    EXPECT_EQ(NextCommand(*busy), "frame 15 USER_LOGON_PROFILE*<PROFILE>" + Profiles() + "Anna.pdt</PROFILE>*?");

    // Dialog-free, the program says why and closes.
    m_admin->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'station_b'");
    EXPECT_EQ(NextCommand(*idle), "box Fehler|Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(NextCommand(*idle), "frame 14 Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(NextCommand(*idle), "ended");

    // While the options dialog runs the program is not dialog-free: the end request waits, with
    // no box, and is carried out once the dialog is over. The server freed the profile for the
    // other stations already, so the program must not go on with it.
    ASSERT_EQ(busy->Call({"options"}), "0");
    m_admin->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'station_a'");
    EXPECT_EQ(NextCommand(*busy), "frame 14 Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(busy->Call({"endmodal"}), "0");
    EXPECT_EQ(NextCommand(*busy), "box Fehler|Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(NextCommand(*busy), "ended");
}

} // namespace
