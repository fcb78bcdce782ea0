// The real program between workstations: each station is a process running the program's
// application object and main frame offscreen (tests/frame_station.cpp) on a home of its own, in
// network mode against the test script's server, all of them sharing one server folder. Every
// wait is for a line a station writes; what a station hears comes in order of arrival, so the
// order proves what did not come.
#include "outside/servane/tests/ServerFixture.h"

#include "platform/base/Clock.h"
#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace servane_testing;

class FrameStations : public StationsServer {
protected:
    void SetUp() override { SetUpShared("servane_frames_", {"server/Profiles", "server/Dokumente"}); }

    // The program of station `name` logged on as `role`, picking (or making) `profile` (or the
    // next of "Anna|Ben" each time the logon asks), in German or in `language`.
    std::unique_ptr<Station> Start(const std::string& role, const std::string& name, const std::string& profile,
                                   const std::string& language = "7")
    {
        return std::make_unique<Station>(
            SERVANE_FRAME_STATION, role, "",
            std::vector<std::string>{(m_root / name).string(), Server(), profile, language});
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
    // The end of a lost server: the program says why and closes.
    static void ExpectLostServerEnd(Station& station)
    {
        EXPECT_EQ(NextCommand(station), "box Fehler|Die Verbindung zum Server ist abgebrochen.");
        EXPECT_EQ(NextCommand(station), "frame 14 Die Verbindung zum Server ist abgebrochen.");
        EXPECT_EQ(NextCommand(station), "ended");
    }
    // Stations one (Anna) and two (Ben) on the shared word lists, in the German lists' folder as
    // the library the administrator copies in brings it; one has made the list "Obst" of `words`.
    std::pair<std::unique_ptr<Station>, std::unique_ptr<Station>> ListStations(const std::vector<std::string>& words)
    {
        fs::create_directories(m_root / "server/Dokumente/Vorlagen/de_DE");
        auto one = Start("station_a", "one", "Anna");
        auto two = Start("station_b", "two", "Ben");
        EXPECT_TRUE(one->ready && two->ready);
        EXPECT_EQ(one->Call({"newlist", "Obst"}), "1 ");
        std::vector<std::string> typed = {"words"};
        typed.insert(typed.end(), words.begin(), words.end());
        EXPECT_EQ(one->Call(typed), "0");
        return {std::move(one), std::move(two)};
    }
    std::string Server() const { return (m_root / "server").string(); }
    std::string Profiles() const { return Server() + "/Profiles/"; }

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
    ExpectLostServerEnd(*idle);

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

TEST_F(FrameStations, ALostMainConnectionEndsTheProgramAsALostServer)
{
    auto other = Start("station_b", "other", "Ben");
    ASSERT_TRUE(other->ready);
    const ::mode_t umask = ::umask(022); // as a desktop session sets it
    auto lost = Start("station_a", "lost", "Anna");
    ::umask(umask);
    ASSERT_TRUE(lost->ready);
    EXPECT_EQ(NextCommand(*other), "frame 15 USER_LOGON_PROFILE*<PROFILE>" + Profiles() + "Anna.pdt</PROFILE>*?");

    // Only the backend that holds the profile ends; the station's listener lives on.
    m_admin->Exec("SELECT pg_terminate_backend($1)", {std::to_string(m_admin->MainBackend("station_a"))});
    ExpectLostServerEnd(*lost);
    EXPECT_TRUE(fs::exists(Profiles() + "Anna.pdt")) << "saved as the end of a lost server saves";
    // ... for the others to save over, whatever this station's umask kept from its group.
    EXPECT_NE(fs::status(Profiles() + "Anna.pdt").permissions() & fs::perms::group_write, fs::perms::none);
}

// The main connection goes while the learner types a chapter: OK says that the server is lost,
// before any other reason, and keeps the typed text unasked in a file of the user's own data,
// which it names (the program is ending: no clipboard that would end with it); the end for the
// lost server follows once the editor is closed.
TEST_F(FrameStations, AChapterTypedWhenTheServerWentIsKeptAndTheRealCauseSaid)
{
    auto station = Start("station_a", "typing", "Anna");
    ASSERT_TRUE(station->ready);
    ASSERT_EQ(station->Call({"chapter", "Tiere", "Bello bellt laut."}), "");
    m_admin->Exec("SELECT pg_terminate_backend($1)", {std::to_string(m_admin->MainBackend("station_a"))});
    EXPECT_EQ(NextCommand(*station), "frame 14 Die Verbindung zum Server ist abgebrochen.");

    EXPECT_EQ(station->Call({"dialogok"}), "Bello bellt laut.") << "the editor stays with the text";
    const std::string told = NextCommand(*station);
    const std::string cause = "|Die Verbindung zum Server ist abgebrochen.  ";
    EXPECT_EQ(told.find(cause), told.find('|')) << told;
    const std::string mark = "gesichert:  ";
    const size_t at = told.find(mark);
    ASSERT_NE(at, std::string::npos) << told;
    const fs::path kept = told.substr(at + mark.size());
    EXPECT_EQ(kept.parent_path(), m_root / "typing/.local/share/pellix/Kept") << "the user's own data";
    std::ifstream in(kept);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("Bello bellt laut."), std::string::npos) << bytes;

    station->Call({"endmodal"});
    EXPECT_EQ(NextCommand(*station), "box Fehler|Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(NextCommand(*station), "ended");
}

TEST_F(FrameStations, AProfileTakenElsewhereAfterTheLossIsNotSavedOver)
{
    // The server frees the profile with the session, but the program saves it only once the
    // dialog that runs is over. A learner who logs on with it at another station meanwhile has
    // read it: the late save goes somewhere else, and the file that station works from stays.
    auto busy = Start("station_a", "busy", "Ben");
    ASSERT_TRUE(busy->ready);
    ASSERT_EQ(busy->Call({"options"}), "0");
    m_admin->Exec("SELECT pg_terminate_backend($1)", {std::to_string(m_admin->MainBackend("station_a"))});
    EXPECT_EQ(NextCommand(*busy), "frame 14 Die Verbindung zum Server ist abgebrochen.");
    const std::string ben = Profiles() + "Ben.pdt";
    auto other = Start("station_b", "other", "Ben");
    ASSERT_TRUE(other->ready);
    std::ofstream(ben, std::ios::app) << ""; // there, whether or not the logon made it
    struct stat read {};
    ASSERT_EQ(::stat(ben.c_str(), &read), 0);

    EXPECT_EQ(busy->Call({"endmodal"}), "0");
    EXPECT_EQ(NextCommand(*busy), "box Fehler|Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(NextCommand(*busy), "box Warnung|Das Profil Ben.pdt wird inzwischen an einem anderen Arbeitsplatz "
                                  "benutzt. Speichern Sie diese Sitzung an einem anderen Ort, sonst geht sie verloren.");
    EXPECT_EQ(NextCommand(*busy), "file Profil an einem anderen Ort speichern");
    EXPECT_EQ(NextCommand(*busy), "ended");
    struct stat after {};
    ASSERT_EQ(::stat(ben.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, read.st_ino);
    EXPECT_EQ(after.st_size, read.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, read.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, read.st_mtim.tv_nsec);
    EXPECT_TRUE(fs::exists(m_root / "busy/elsewhere/Ben.pdt")) << "the session is saved where the learner chose";

    // Not taken meanwhile, the profile is saved where it is.
    auto again = Start("station_a", "again", "Anna");
    ASSERT_TRUE(again->ready);
    ASSERT_EQ(again->Call({"options"}), "0");
    m_admin->Exec("SELECT pg_terminate_backend($1)", {std::to_string(m_admin->MainBackend("station_a"))});
    EXPECT_EQ(NextCommand(*again), "frame 14 Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(again->Call({"endmodal"}), "0");
    EXPECT_EQ(NextCommand(*again), "box Fehler|Die Verbindung zum Server ist abgebrochen.");
    EXPECT_EQ(NextCommand(*again), "ended");
    EXPECT_TRUE(fs::exists(Profiles() + "Anna.pdt"));
}

// The group may write what a station makes in the shared folders, for the other stations to save
// over; the user's own files at home (the desktop entry, the file types, the registry) stay as the
// user's umask makes them: where learners share their primary group, a group-writable desktop entry
// would let one learner run a program as another.
TEST_F(FrameStations, OnlyTheSharedFilesAreWritableForTheGroup)
{
    const ::mode_t umask = ::umask(022); // as a desktop session sets it
    {
        auto station = Start("station_a", "home", "Anna");
        ::umask(umask);
        ASSERT_TRUE(station->ready);
    }
    ASSERT_TRUE(fs::exists(Profiles() + "Anna.pdt"));
    EXPECT_NE(fs::status(Profiles() + "Anna.pdt").permissions() & fs::perms::group_write, fs::perms::none);
    std::vector<std::string> groupWritable;
    for (const auto& e : fs::recursive_directory_iterator(m_root / "home"))
        if (!e.is_symlink() && (e.status().permissions() & fs::perms::group_write) != fs::perms::none)
            groupWritable.push_back(e.path().lexically_relative(m_root / "home").string());
    EXPECT_EQ(groupWritable, std::vector<std::string>{});
}

TEST_F(FrameStations, AServerLostDuringTheLogonIsSaidAndEndsTheProgramOnceItsWindowIsThere)
{
    // The logon dialog waits until the station's main backend is gone; the station learns of
    // it before it has a window.
    const fs::path go = m_root / "go";
    auto starting =
        std::async(std::launch::async, [&] { return Start("station_a", "late", "@" + go.string() + "|Anna"); });
    int backend = 0;
    ASSERT_TRUE(pellix::WaitUntil([&] { return (backend = m_admin->MainBackend("station_a")) != 0; }, 60000))
        << "the station never connected";
    m_admin->Exec("SELECT pg_terminate_backend($1)", {std::to_string(backend)});
    std::ofstream(go) << "";
    auto station = starting.get();
    ASSERT_TRUE(station->ready);
    EXPECT_EQ(NextCommand(*station), "box Fehler|" + pellix::Utf8ToCp1252("Die Anmeldung ist nicht gelungen: Sie arbeiten "
                                                                         "als Gast, was Sie üben, wird nicht gespeichert.") +
                                         "  Keine Verbindung zum Server.");
    ExpectLostServerEnd(*station);
}

// A learner who cancels the logon works as a guest: told at once, as on the other guest roads,
// not first when a change is refused.
TEST_F(FrameStations, ACancelledLogonSaysAtOnceThatNothingIsKept)
{
    auto guest = Start("station_a", "cancelled", "-");
    ASSERT_TRUE(guest->ready);
    EXPECT_EQ(NextCommand(*guest), "box Hinweis|Sie arbeiten als Gast: was Sie in dieser Sitzung tun, wird nicht gespeichert.");
}

TEST_F(FrameStations, AStoppedServerEndsTheProgramInsteadOfHoldingIt)
{
    auto station = Start("station_a", "stalled", "Anna");
    ASSERT_TRUE(station->ready);
    StoppedBackend stopped(m_admin->MainBackend("station_a"));
    // The program's call comes back refused, and the program ends as for a lost server.
    EXPECT_EQ(station->Call({"broadcast", "PING", ""}), "0");
    ExpectLostServerEnd(*station);
}

TEST_F(FrameStations, ATakenProfileIsSaidAndTheLearnerChoosesAgain)
{
    auto first = Start("station_a", "first", "Anna");
    ASSERT_TRUE(first->ready);
    // The second station's learner asks for Anna too, is told, and takes Ben.
    auto second = Start("station_b", "second", "Anna|Ben");
    ASSERT_TRUE(second->ready);
    EXPECT_NE(std::find(second->dialog.begin(), second->dialog.end(), "notice Das Profil Anna.pdt ist in Benutzung."),
              second->dialog.end());
    EXPECT_EQ(NextCommand(*first), "frame 15 USER_LOGON_PROFILE*<PROFILE>" + Profiles() + "Ben.pdt</PROFILE>*?");
}

TEST_F(FrameStations, AStationWithoutItsServerChangesNothingShared)
{
    auto holder = Start("station_a", "holder", "Anna");
    ASSERT_TRUE(holder->ready);
    ASSERT_EQ(holder->Call({"lock", "EDIT_TEXTE"}), "1 ");
    // A role the server does not know: the station cannot connect, says so, and goes on as a
    // guest who may not take the lock, nor any other.
    auto lone = Start("no_such_station", "lone", "Ben");
    ASSERT_TRUE(lone->ready);
    const std::string box = NextCommand(*lone);
    EXPECT_EQ(box.substr(0, 41), "box Fehler|Keine Verbindung zum Server.  ") << box;
    const std::string refused = "0 " + pellix::Utf8ToCp1252("Keine Verbindung zum Server: was die Arbeitsplätze "
                                                            "teilen, kann jetzt nicht bearbeitet werden.");
    EXPECT_EQ(lone->Call({"lock", "EDIT_TEXTE"}), refused);
    EXPECT_EQ(lone->Call({"lock", "EDIT_ANDERES"}), refused);
}

TEST_F(FrameStations, TheStartSaysWhatTheSetupLacks)
{
    m_admin->Exec("DELETE FROM servane_option WHERE name = 'Benutzerprofile bearbeiten'");
    fs::permissions(m_root / "server/Dokumente", fs::perms::set_gid | fs::perms::group_write, fs::perm_options::remove);
    auto station = Start("station_a", "unset", "Anna");
    ASSERT_TRUE(station->ready);
    const std::string dokumente = (m_root / "server/Dokumente").string();
    EXPECT_EQ(NextCommand(*station),
              "box Warnung|" +
                  pellix::Utf8ToCp1252("Der Netzwerkbetrieb ist nicht vollständig eingerichtet: "
                                       "- Auf dem Server fehlt die Einstellung „Benutzerprofile bearbeiten“. (Schritt 9 "
                                       "der Einrichtung) - Die Gruppe des Ordners " +
                                       dokumente + " darf nicht darin schreiben (chmod g+w). (Schritt 12 der Einrichtung) "
                                       "- Der Ordner " + dokumente +
                                       " gibt seine Gruppe nicht an neue Dateien weiter (chmod g+s). (Schritt 12 der "
                                       "Einrichtung)"));
}

TEST_F(FrameStations, TheNetworkLibrarySpeaksTheInterfaceLanguage)
{
    auto first = Start("station_a", "first", "Anna");
    ASSERT_TRUE(first->ready);
    auto english = Start("station_b", "english", "Anna|Ben", "9");
    ASSERT_TRUE(english->ready);
    EXPECT_NE(std::find(english->dialog.begin(), english->dialog.end(), "notice The profile Anna.pdt is in use."),
              english->dialog.end());
    m_admin->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'station_b'");
    EXPECT_EQ(NextCommand(*english), "box Error|The connection to the server was lost.");
}

TEST_F(FrameStations, AStationThatDoesNotKnowItsServerSaysSoInOneLanguage)
{
    // No server named for the machine (the set-up's step 14 undone), in English: the box's
    // caption and its text alike.
    const char* host = std::getenv("PELLIX_TEST_PG_HOST");
    const std::string given = host ? host : "";
    ::unsetenv("PELLIX_TEST_PG_HOST");
    auto english = Start("station_a", "english-home", "Anna", "9");
    if (!given.empty())
        ::setenv("PELLIX_TEST_PG_HOST", given.c_str(), 1);
    ASSERT_TRUE(english->ready);
    std::string box;
    for (std::string m; box.empty() && !(m = english->NextMessage()).empty();)
        if (m.rfind("box ", 0) == 0)
            box = m;
    EXPECT_EQ(box.substr(0, box.find(':') + 1), "box Error|Network mode is not fully set up:") << box;
    EXPECT_NE(box.find("(step 14 of the set-up)"), std::string::npos) << box;
}

} // namespace

namespace {

// The next message box a station showed, past the program's own news between stations.
std::string NextBox(Station& station)
{
    for (;;) {
        const std::string m = station.NextMessage();
        if (m.empty() || m.rfind("box ", 0) == 0)
            return m;
    }
}

// What a file holds, "" when it cannot be read.
std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The word list's file somewhere in the shared documents, or an empty path.
fs::path SharedList(const fs::path& documents, const std::string& name)
{
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(documents, ec))
        if (e.path().filename() == name + ".wrdlst")
            return e.path();
    return {};
}

} // namespace

// Two stations change one word list. The one that opened it in the editor holds the word lists
// until its editor is over: the other is told who has them (no list of its own either), then
// edits the list as the first saved it. Every word typed at either is in the list.
TEST_F(FrameStations, TwoStationsOnOneWordListLoseNoWord)
{
    auto [one, two] = ListStations({"apple", "pear"});
    ASSERT_FALSE(HasFailure());

    // The list station one made shows at station two, whose pane opens after it was made.
    ASSERT_EQ(two->Call({"editlist", "Obst"}), "1 apple|pear");
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // The holder is named by the login its station has on the server.
    const std::string held = "box Wortliste bearbeiten|Wortlisten können momentan nicht bearbeitet werden, da sie von "
                             "station_b am Rechner " + std::string(host) + " zur Bearbeitung geöffnet sind.";
    for (const char* command : {"editlist", "newlist"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(one->Call({command, "Obst"}), "0");
        EXPECT_EQ(NextBox(*one), pellix::Utf8ToCp1252(held));
    }
    ASSERT_EQ(two->Call({"words", "kiwi"}), "0");

    ASSERT_EQ(one->Call({"editlist", "Obst"}), "1 apple|pear|kiwi");
    ASSERT_EQ(one->Call({"words", "plum"}), "2") << "no box but the two refusals";
    const std::string list = Bytes(SharedList(m_root / "server/Dokumente", "Obst"));
    for (const char* word : {"apple", "pear", "kiwi", "plum"})
        EXPECT_NE(list.find(word), std::string::npos) << word;
}

// The save asks the server whether the station still holds the word lists: one whose lock the
// server gave to another station meanwhile writes nothing while that station edits.
TEST_F(FrameStations, ASaveAfterTheServerTookTheLockBackWritesNothing)
{
    auto [one, two] = ListStations({"apple"});
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(one->Call({"editlist", "Obst"}), "1 apple");
    m_admin->Exec("DELETE FROM servane_lock_holder WHERE name = 'EDIT_WORTLISTEN'");
    ASSERT_EQ(two->Call({"editlist", "Obst"}), "1 apple");

    one->Call({"words", "plum"});
    EXPECT_EQ(NextBox(*one), "box Wortliste bearbeiten|Keine Verbindung zum Server.");
    EXPECT_EQ(Bytes(SharedList(m_root / "server/Dokumente", "Obst")).find("plum"), std::string::npos);
    // The station that holds the lists saves its own change.
    ASSERT_EQ(two->Call({"words", "kiwi"}), "0");
    const std::string list = Bytes(SharedList(m_root / "server/Dokumente", "Obst"));
    EXPECT_NE(list.find("kiwi"), std::string::npos);
    EXPECT_EQ(list.find("plum"), std::string::npos);
}

// A station without its server makes no word list in the shared documents: it is told why.
TEST_F(FrameStations, AGuestMakesNoWordList)
{
    auto lone = Start("no_such_station", "lone", "Ben");
    ASSERT_TRUE(lone->ready);
    EXPECT_EQ(NextBox(*lone).substr(0, 41), "box Fehler|Keine Verbindung zum Server.  ");
    EXPECT_EQ(lone->Call({"newlist", "Gastliste"}), "0");
    EXPECT_EQ(NextBox(*lone), "box Wortliste bearbeiten|" + pellix::Utf8ToCp1252("Keine Verbindung zum Server: was die "
                                                                                 "Arbeitsplätze teilen, kann jetzt nicht "
                                                                                 "bearbeitet werden."));
    EXPECT_EQ(SharedList(m_root / "server/Dokumente", "Gastliste"), fs::path());
}
