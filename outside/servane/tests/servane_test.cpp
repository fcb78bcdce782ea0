// servane against a real server: each station is a process of its own (tests/servane_station)
// that loads libservane.so beside an offscreen window, as the program does. The server is the
// test script's (scripts/pg_server.sh); without it these tests skip. Nothing here waits for a
// time: every wait is for a line a station writes, and ordering proves what did not arrive.
#include "outside/servane/tests/ServerFixture.h"
#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace servane_testing;

std::string Login()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : "?";
}

std::string Computer()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string Cp1252(const std::string& utf8)
{
    return pellix::Utf8ToCp1252(utf8);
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
    const std::string holder = "EDIT_TEXTE*" + Login() + "*" + Computer() + "*";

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

    // A station that dies holding a lock frees it with its connection.
    ASSERT_EQ(a.Call({"lock", "EDIT_TEXTE"}), "1 ");
    a.Kill();
    // The server frees it once it has seen the connection go: the administrator's blocking lock
    // returns exactly then.
    m_admin->Exec("SELECT pg_advisory_lock(1, hashtext($1)), pg_advisory_unlock(1, hashtext($1))", {"EDIT_TEXTE"});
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

    // At B, A's profile shows in use and cannot be taken, not even typed as a new name.
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt;.patientdata", "2", "Anna.pdt"}),
              "0 Das Profil Anna.pdt ist in Benutzung.");
    EXPECT_EQ(b.dialog[0], "newname 1");
    EXPECT_EQ(b.dialog[1], "item Anna.pdt (in Benutzung) 0");
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt", "2", "../Anna"}), "0 Dieser Profilname ist nicht erlaubt.");
    EXPECT_EQ(b.Call({"logon", rootArg, ".pdt", "2", "-"}).substr(0, 1), "0");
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
    EXPECT_EQ(b.Call({"logon", "//schule/profile/Profiles", ".pdt", "2", "Anna.pdt"}),
              "0 Das Profil Anna.pdt ist in Benutzung.");
    EXPECT_EQ(b.dialog, (std::vector<std::string>{"newname 1", "item Anna.pdt (in Benutzung) 0", "item Ben.pdt 1"}));
    fs::remove_all(dir);
}

TEST_F(ServaneServer, OnlyAProfileTheLearnerChoseLogsOn)
{
    const fs::path root = fs::path(::testing::TempDir()) / ("servane_choice_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char* name : {"Anna.pdt", "Ben.pdt"})
        std::ofstream(root / name) << "x";
    Station a("station_a");
    Station b("station_b");
    ASSERT_EQ(a.Open(), "1 ");
    ASSERT_EQ(b.Open(), "1 ");
    ASSERT_EQ(a.Call({"logon", root.string(), ".pdt", "0", "Anna.pdt"}), "1 " + (root / "Anna.pdt").string());

    // Asked at B, where Anna's profile is in use, the learner confirms without choosing one:
    // the free profile the list shows first is no choice.
    EXPECT_EQ(b.Call({"logon", root.string(), ".pdt", "0", ""}), "0 Keine Anmeldung");
    EXPECT_EQ(b.dialog, (std::vector<std::string>{"newname 0", "item Anna.pdt (in Benutzung) 0", "item Ben.pdt 1"}));
    EXPECT_EQ(b.Call({"logon", root.string(), ".pdt", "0", "Ben.pdt"}), "1 " + (root / "Ben.pdt").string());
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
