// The binding to servane against recording fakes. This program lives in a folder of its own:
// each case copies the fake it needs beside it under the loader's name and removes it after.
#include "core/classes/probes/MachineProbes.h"
#include "core/tests/WinAppExTestApp.h"
#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Which fake library a case installs in the program folder; None installs nothing, so the loader
// finds no library at all.
enum class Fake { None, Complete, Partial, FullBuffers };

// Maps each fake to its file in the program folder's "fakes" directory; None yields null, which
// Install reads as "leave the library absent".
const char* FakeFile(Fake fake)
{
    switch (fake) {
    case Fake::Complete: return "libfake_servane_complete.so";
    case Fake::Partial: return "libfake_servane_partial.so";
    case Fake::FullBuffers: return "libfake_servane_full.so";
    case Fake::None: break;
    }
    return nullptr;
}

class ServaneClientTest : public WinAppExFixture {
protected:
    void SetUp() override
    {
        WinAppExFixture::SetUp();
        // The loader looks for "libservane.so" in the program folder, so each fake is copied to
        // this path rather than loaded under its own name.
        m_installed = fs::path(pellix::paths::ProgramDir()) / "libservane.so";
        // The fakes append one line per call to the file named by FAKE_SERVANE_LOG; Calls reads
        // those lines back in order.
        m_log = m_dir / "servane.log";
        ::setenv("FAKE_SERVANE_LOG", m_log.c_str(), 1);
    }
    void TearDown() override
    {
        m_app.reset(); // unloads servane before its file goes
        // Removing the copy means the next test finds no library unless it installs one;
        // fs::remove reports false for a missing file instead of throwing.
        fs::remove(m_installed);
        // Every fake switch named here is cleared so that the next test starts from the fakes'
        // defaults.
        for (const char* name : {"FAKE_SERVANE_LOG", "FAKE_SERVANE_UNC", "FAKE_SERVANE_UNC_FAIL", "FAKE_SERVANE_LOGON_FAIL",
                                 "FAKE_SERVANE_LOCK_REFUSE", "FAKE_SERVANE_OPT_Benutzerprofile",
                                 "FAKE_SERVANE_OPT_Benutzerprofile_bearbeiten", "FAKE_SERVANE_OPT_Farbe"})
            ::unsetenv(name);
        WinAppExFixture::TearDown();
    }
    // Removes any earlier copy first, because copy_file with default options throws when the
    // target already exists; then it builds a fresh app. The executable name "pellix" is the
    // section the wrappers ask options under, as the logged "GetNetworkGobalOption|pellix|Farbe"
    // shows.
    CTestPellixApp& Install(Fake fake)
    {
        fs::remove(m_installed);
        if (const char* file = FakeFile(fake))
            fs::copy_file(fs::path(pellix::paths::ProgramDir()) / "fakes" / file, m_installed);
        CTestPellixApp& app = MakeApp(m_dir);
        app.m_pszExeName = "pellix";
        return app;
    }
    // Returns the fake's call log, one entry per line; with no log file the stream fails at once
    // and the result is empty.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Deleting the log makes Calls count only the calls that follow.
    void ClearCalls() { fs::remove(m_log); }

    fs::path m_installed;
    fs::path m_log;
};

TEST_F(ServaneClientTest, LoadingAndNeutralWrappers)
{
    // One row per fake, holding what each wrapper is expected to return and whether its call
    // should reach servane.
    struct Case {
        Fake fake;
        BOOL loads;
        BOOL option;     // GetNetworkOption finds "Farbe"
        BOOL broadcast;  // BroadcastNetwork's result
        BOOL lockCalled; // LockRessource reaches servane while connected
        BOOL activity;   // SetUserActivity's result
        // Whether GetUserActivityAsynchron returns TRUE and is logged by the fake.
        BOOL asyncActivity;
        BOOL lockedUnconnected; // LockRessource's result while not connected
    };
    // Complete answers BroadcastNetwork with 7 and SetUserActivity with 5, which the wrappers pass
    // through unchanged. Partial and None leave an unconnected lock granted, as on a stand-alone
    // station. Only Complete lets a connected lock reach servane.
    const Case cases[] = {
        {Fake::Complete, TRUE, TRUE, 7, TRUE, 5, TRUE, FALSE},
        {Fake::Partial, TRUE, TRUE, 7, FALSE, 0, TRUE, TRUE},
        {Fake::None, FALSE, FALSE, 0, FALSE, 0, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        // Traces the enum's integer value (None 0, Complete 1, Partial 2), so a failure names its
        // row.
        SCOPED_TRACE(static_cast<int>(c.fake));
        ClearCalls();
        CTestPellixApp& app = Install(c.fake);
        ::setenv("FAKE_SERVANE_OPT_Farbe", "blau", 1);
        // All three calls agree with whether a library was installed: for None, nothing loads and
        // network mode stays off.
        EXPECT_EQ(app.HasNetworkDriver(), c.loads);
        EXPECT_EQ(app.LoadNetworkDriver(), c.loads);
        EXPECT_EQ(app.GetRunningOnNetworkMode(), c.loads);

        // Preset so that a failed lookup can be seen to leave the output untouched.
        CString value = "vorher";
        EXPECT_EQ(app.GetNetworkOption("Farbe", value), c.option);
        EXPECT_EQ(value, c.option ? "blau" : "vorher");
        // Both calls log the same "Gruppe*?" line: the group is sent with "*?" appended when it is
        // missing and unchanged when it is already there.
        EXPECT_EQ(app.BroadcastNetwork("Lesen", "START", "Gruppe"), c.broadcast);
        EXPECT_EQ(app.BroadcastNetwork("Lesen", "START", "Gruppe*?"), c.broadcast);

        // Not connected, servane is not asked. Stand-alone every lock is granted; a network
        // station without its server is refused, and the buffer says why instead of naming a
        // holder.
        char holder[1000] = {};
        EXPECT_EQ(app.LockRessource("EDIT_TEXTE", holder, 999), c.lockedUnconnected);
        EXPECT_EQ(CString(holder), c.lockedUnconnected ? CString()
                                                        : pellix::FromUtf8("Keine Verbindung zum Server: was die "
                                                                           "Arbeitsplätze teilen, kann jetzt nicht "
                                                                           "bearbeitet werden."));
        // A size of 6 keeps 5 characters plus the terminator, so the refusal text is cut to
        // "Keine".
        char small[8] = {};
        EXPECT_EQ(app.LockRessource("EDIT_TEXTE", small, 6), c.lockedUnconnected);
        EXPECT_EQ(CString(small), c.lockedUnconnected ? CString() : CString("Keine")) << "cut to the size given";
        // Unlocking succeeds in every row, connected or not.
        EXPECT_TRUE(app.UnLockRessource("EDIT_TEXTE"));
        // While connected, the lock is granted in every row. Only Complete logs it, with the size
        // 999 passed through.
        app.m_bNetworkConnected = 1;
        EXPECT_TRUE(app.LockRessource("EDIT_TEXTE", holder, 999));
        app.m_bNetworkConnected = 0;

        const CGUID user;
        // With user activity switched off, both calls return 0 and log nothing. Only the calls
        // made after the flag is set appear in the expected log.
        app.m_bUserActivity = 0;
        EXPECT_EQ(app.SetUserActivity("Lesen"), 0);
        CString result;
        EXPECT_EQ(app.GetUserActivity(result, user, "Q"), 0);
        app.m_bUserActivity = 1;
        EXPECT_EQ(app.SetUserActivity("Lesen"), c.activity);
        // When the fake answers, GetUserActivity returns exactly TRUE and fills the result with
        // "liest:" followed by the user's id.
        EXPECT_EQ(app.GetUserActivity(result, user, "Q"), c.activity ? TRUE : FALSE);
        if (c.activity) {
            EXPECT_EQ(result, "liest:" + user.ConvertIDToString());
        }
        // A null window is logged by the fake as "null".
        EXPECT_EQ(app.GetUserActivityAsynchron(nullptr, user, "Q"), c.asyncActivity);

        // The expected log is built in call order; the lock calls made while not connected
        // contribute no lines.
        std::vector<std::string> expected;
        if (c.option)
            expected.push_back("GetNetworkGobalOption|pellix|Farbe");
        if (c.broadcast) {
            expected.push_back("BroadcastNetworkGobalOption|Lesen|START|Gruppe*?");
            expected.push_back("BroadcastNetworkGobalOption|Lesen|START|Gruppe*?");
        }
        if (c.lockCalled)
            expected.push_back("LockCommonRessource|EDIT_TEXTE|999");
        if (c.activity) {
            expected.push_back("SetNetUserActivity|Lesen");
            expected.push_back("GetNetUserActivity|" + std::string(user.ConvertIDToString().GetString()) + "|Q");
        }
        if (c.asyncActivity)
            expected.push_back("GetNetUserActivityAsynchron|null|" + std::string(user.ConvertIDToString().GetString()) +
                               "|Q");
        EXPECT_EQ(Calls(), expected);

        // Unloading returns whether a library was loaded; afterwards network mode is off, and a
        // second unload returns FALSE.
        EXPECT_EQ(app.UnloadNetworkDriver(), c.loads);
        EXPECT_FALSE(app.GetRunningOnNetworkMode());
        EXPECT_EQ(app.UnloadNetworkDriver(), FALSE);
        // The app goes before the next Install replaces the library file.
        m_app.reset();
    }
}

// A connected station whose learner is a guest (the logon cancelled, or a profile option that
// keeps no profiles) is refused every lock without the server being asked, which would grant
// it; the buffer says why. Once a profile is kept, the server is asked. Without the network
// library nobody is a guest.
TEST_F(ServaneClientTest, AGuestIsRefusedEveryLockWithoutAskingTheServer)
{
    CTestPellixApp& app = Install(Fake::Complete);
    ASSERT_TRUE(app.LoadNetworkDriver());
    app.m_bNetworkConnected = 1;
    // Profile mode 0 on a connected station makes the learner a guest.
    app.m_nProfileMode = 0;
    EXPECT_TRUE(app.IsNetworkGuest());
    for (const char* name : {"EDIT_TEXTE", "EDIT_WORTLISTEN"}) {
        char holder[1000] = {};
        EXPECT_FALSE(app.LockRessource(name, holder, 999));
        EXPECT_EQ(CString(holder), pellix::FromUtf8("Sie arbeiten als Gast, Ihre Arbeit wird nicht gespeichert: was "
                                                    "die Arbeitsplätze teilen, können Sie nicht ändern."));
    }
    // No lock call reached the fake for either resource.
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    // Mode 3, which is what the option PROFILE_NET sets at logon, keeps a profile, so the lock is
    // now put to the server.
    app.m_nProfileMode = 3;
    EXPECT_FALSE(app.IsNetworkGuest());
    char holder[1000] = {};
    EXPECT_TRUE(app.LockRessource("EDIT_TEXTE", holder, 999));
    EXPECT_EQ(Calls(), std::vector<std::string>{"LockCommonRessource|EDIT_TEXTE|999"});
    // Back to mode 0, but unloaded: a guest exists only while the network library is in use.
    app.m_nProfileMode = 0;
    ASSERT_TRUE(app.UnloadNetworkDriver());
    EXPECT_FALSE(app.IsNetworkGuest()) << "stand-alone, the documents are the learner's own";
}

TEST_F(ServaneClientTest, TheProgramsOwnOptionsAreAskedForUnderItsName)
{
    // The program sets no executable's name, only its own: the options it reads without naming
    // a section ("<Verzeichnis Lesetexte>") are the ones stored under it.
    CTestPellixApp& app = Install(Fake::Complete);
    // With no executable name, the option section becomes the application name, as the logged call
    // shows.
    app.m_pszExeName = nullptr;
    ASSERT_TRUE(app.LoadNetworkDriver());
    ::setenv("FAKE_SERVANE_OPT_Farbe", "blau", 1);
    CString value;
    EXPECT_TRUE(app.GetNetworkOption("Farbe", value));
    EXPECT_EQ(Calls(), std::vector<std::string>{"GetNetworkGobalOption|" + std::string(app.m_pszAppName) + "|Farbe"});
}

TEST_F(ServaneClientTest, HostNameFromTheServerPath)
{
    struct Case {
        Fake fake;
        const char* serverValue; // registry "Server"
        const char* unc;         // the network form servane answers, null: local
        bool fail;
        BOOL result;
        const char* host;
        const char* error;
    };
    // The first UNC row gives host "srv01", the component after the leading double backslash. With
    // no network form, the host is the local address. A stored "Server" value wins over the UNC
    // host. A failed conversion and a missing library each return FALSE with their own error text.
    const Case cases[] = {
        {Fake::Complete, nullptr, "\\\\srv01\\apps\\prog", false, TRUE, "srv01", ""},
        {Fake::Complete, nullptr, nullptr, false, TRUE, "127.0.0.1", ""},
        {Fake::Complete, "lehrer-pc", "\\\\srv01\\apps", false, TRUE, "lehrer-pc", ""},
        {Fake::Complete, nullptr, nullptr, true, FALSE, "", "Pfad nicht konvertierbar"},
        {Fake::None, nullptr, nullptr, false, FALSE, "", "Interner Fehler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        CTestPellixApp& app = Install(c.fake);
        // The result is ignored, because the None row cannot load.
        app.LoadNetworkDriver();
        m_appKey.SetStringValue("ServerPath", "/srv/apps/prog");
        if (c.serverValue)
            m_appKey.SetStringValue("Server", c.serverValue);
        else
            m_appKey.DeleteValue("Server");
        if (c.unc)
            ::setenv("FAKE_SERVANE_UNC", c.unc, 1);
        else
            ::unsetenv("FAKE_SERVANE_UNC");
        if (c.fail)
            ::setenv("FAKE_SERVANE_UNC_FAIL", "1", 1);
        else
            ::unsetenv("FAKE_SERVANE_UNC_FAIL");
        CString host, error;
        EXPECT_EQ(app.GetHostName(host, error), c.result);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(error, c.error);
        // On success, m_ServerPath becomes the network form when servane gave one; otherwise it
        // keeps the stored path.
        if (c.result) {
            EXPECT_EQ(app.m_ServerPath, c.unc ? c.unc : "/srv/apps/prog");
        }
        // A local logon is reported exactly when no network form came back, which includes both
        // failing rows.
        EXPECT_EQ(app.GetLocalLogOn(), c.unc ? FALSE : TRUE);
        m_app.reset();
    }
}

TEST_F(ServaneClientTest, ConnectingSetsTheConnectedFlagAndLogoffEndsIt)
{
    struct Case {
        Fake fake;
        bool refuse;
        bool setUp; // the machine's settings name the server
        BOOL connected;
        const char* shown; // the one message (UTF-8), null: none
    };
    // Complete connects. A refused connect shows one message. Partial lacks the entry and stays
    // stand-alone without a message. Missing machine settings show the setup message and try no
    // server.
    const Case cases[] = {
        {Fake::Complete, false, true, TRUE, nullptr},
        {Fake::Complete, true, true, FALSE, "Server nicht erreichbar"},
        {Fake::Partial, false, true, FALSE, nullptr}, // no such entry: stand-alone, silently
        // Installed on this computer's own disk, never set up: no server is guessed, and the
        // missing step is named.
        {Fake::Complete, false, false, FALSE,
         "Der Netzwerkbetrieb ist nicht vollständig eingerichtet:\n- Die Einstellungen „Server“ und „ServerPath“ des "
         "Rechners fehlen: dieser Arbeitsplatz kennt seinen Server nicht. (Schritt 14 der Einrichtung)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : "");
        ClearCalls();
        m_messages.Clear();
        CTestPellixApp& app = Install(c.fake);
        ASSERT_TRUE(app.LoadNetworkDriver());
        if (c.setUp) {
            m_appKey.SetStringValue("ServerPath", "/srv/apps/prog");
            m_appKey.SetStringValue("Server", "lehrer-pc:5433");
        } else {
            m_appKey.DeleteValue("ServerPath");
            m_appKey.DeleteValue("Server");
        }
        // This switch makes the fake refuse the connection.
        if (c.refuse)
            ::setenv("FAKE_SERVANE_CONNECT_FAIL", "1", 1);
        else
            ::unsetenv("FAKE_SERVANE_CONNECT_FAIL");
        EXPECT_EQ(app.OpenServerConnection(), c.connected);
        EXPECT_EQ(app.m_bNetworkConnected, c.connected);
        // ASSERT, so the first message is read only when one is expected.
        ASSERT_EQ(m_messages.shown().size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(m_messages.shown()[0].text, pellix::FromUtf8(c.shown));
        }
        // Logoff returns whether a connection was open, and it clears the flag in every row.
        EXPECT_EQ(app.NetworkLogoff("{APP}"), c.connected);
        EXPECT_EQ(app.m_bNetworkConnected, 0);
        EXPECT_FALSE(app.NetworkLogoff("{APP}")) << "once";
        // rfind with position 0 is a prefix test: no logged line may start with
        // "OpenServerConnection".
        if (c.fake == Fake::Complete && !c.setUp) {
            for (const std::string& call : Calls())
                EXPECT_EQ(call.rfind("OpenServerConnection", 0), std::string::npos) << "a server was guessed: " << call;
        } else if (c.fake == Fake::Complete) {
            // The stored path is first put to ConvertPathToUNC, then used with the stored server
            // and 300 to connect. Logoff is logged only after a successful connect.
            std::vector<std::string> expected = {"ConvertPathToUNC|/srv/apps/prog|1",
                                                 "OpenServerConnection|lehrer-pc:5433|/srv/apps/prog|300"};
            if (c.connected)
                expected.push_back("NetworkLogoff|{APP}");
            EXPECT_EQ(Calls(), expected);
        }
        m_app.reset();
    }
    ::unsetenv("FAKE_SERVANE_CONNECT_FAIL");
}

// A station that runs the program from the server's share needs no machine settings: the
// server is the one whose share the program's folder is on. Only a program on this computer's
// own disk, with no settings naming a server, is a station that was never set up.
TEST_F(ServaneClientTest, AStationRunFromTheServersShareFindsItsServerWithoutMachineSettings)
{
    CTestPellixApp& app = Install(Fake::Complete);
    ASSERT_TRUE(app.LoadNetworkDriver());
    m_appKey.DeleteValue("ServerPath");
    m_appKey.DeleteValue("Server");
    ::unsetenv("FAKE_SERVANE_CONNECT_FAIL");
    ::setenv("FAKE_SERVANE_UNC", "\\\\srv01\\apps", 1);
    ClearCalls();
    EXPECT_TRUE(app.OpenServerConnection());
    ::unsetenv("FAKE_SERVANE_UNC");
    EXPECT_TRUE(m_messages.shown().empty());
    const std::vector<std::string> calls = Calls();
    // The connect call carries the host taken from the share and the share path itself. On
    // failure, the last logged call is printed.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "OpenServerConnection|srv01|\\\\srv01\\apps|300"), calls.end())
        << (calls.empty() ? std::string("no call") : calls.back());
}

TEST_F(ServaneClientTest, InstallTypeAndMobileServiceLeaveServaneAsFound)
{
    // A stored install type answers without loading servane.
    CTestPellixApp& app = Install(Fake::Complete);
    // A stored value of 2 is returned as it is, mobile support is denied, and the fake logs no
    // call.
    m_appKey.SetDWORDValue("InstallType", 2);
    EXPECT_EQ(app.GetInstallType(), 2);
    EXPECT_FALSE(app.HasMobilerDienstSupport());
    EXPECT_TRUE(Calls().empty());
    m_appKey.DeleteValue("InstallType");

    // Without a stored value, the type is derived from the program's path. servane is loaded only
    // for the question, since network mode is still off afterwards.
    EXPECT_EQ(app.GetInstallType(), 0); // the program runs from a local path
    EXPECT_TRUE(app.HasMobilerDienstSupport());
    EXPECT_FALSE(app.GetRunningOnNetworkMode());
    ::setenv("FAKE_SERVANE_UNC", "\\\\srv01\\apps\\bin\\pellix", 1);
    // A network form for the program folder turns the type into 3, and mobile support is denied.
    EXPECT_EQ(app.GetInstallType(), 3);
    EXPECT_FALSE(app.HasMobilerDienstSupport());
    EXPECT_FALSE(app.GetRunningOnNetworkMode());
    ::unsetenv("FAKE_SERVANE_UNC");

    // Loaded before: still loaded after.
    ASSERT_TRUE(app.LoadNetworkDriver());
    EXPECT_TRUE(app.HasMobilerDienstSupport());
    EXPECT_TRUE(app.GetRunningOnNetworkMode());
    m_app.reset();

    // The partial fake offers no mobile support; with no library, the type is 0 and there is no
    // support.
    CTestPellixApp& partial = Install(Fake::Partial);
    EXPECT_FALSE(partial.HasMobilerDienstSupport());
    m_app.reset();
    CTestPellixApp& none = Install(Fake::None);
    EXPECT_EQ(none.GetInstallType(), 0);
    EXPECT_FALSE(none.HasMobilerDienstSupport());
}

TEST_F(ServaneClientTest, LogonPerProfileOption)
{
    const std::string home = pellix::paths::HomeDir();
    CString user, computer, rights;
    ASSERT_TRUE(GetWinNT_UserInfo(user, computer, rights));
    const std::string server = (m_dir / "server").string();
    struct Case {
        const char* option;
        int mode;
        std::string root;
    };
    // PROFILE_LOCAL gives 1 and LOCAL_MULTI gives 6, both under the home folder. NET gives 3 and
    // NET_LOGIN gives 5, under the server's "Profiles". NET_MULTI gives 7, adding the user's
    // folder. An unknown option gives 0 but still uses the server's "Profiles".
    const Case cases[] = {
        {"PROFILE_LOCAL", 1, home},
        {"PROFILE_LOCAL_MULTI", 6, home},
        {"PROFILE_NET", 3, server + "/Profiles"},
        {"PROFILE_NET_LOGIN", 5, server + "/Profiles"},
        {"PROFILE_NET_MULTI", 7, server + "/Profiles/" + user.GetString()},
        {"IRGENDWAS", 0, server + "/Profiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ClearCalls();
        CTestPellixApp& app = Install(Fake::Complete);
        ASSERT_TRUE(app.LoadNetworkDriver());
        // Set directly, so logon uses this folder without asking for a network form.
        app.m_ServerPath = CString(server);
        ::setenv("FAKE_SERVANE_OPT_Benutzerprofile", c.option, 1);
        ::setenv("FAKE_SERVANE_OPT_Benutzerprofile_bearbeiten", "EDIT_PROF_ALL", 1);
        CString profile;
        ASSERT_TRUE(app.LogonNetwork(profile, "Pellix", ".pdt;.patientdata", "{APP}", 0));
        EXPECT_EQ(app.m_nProfileMode, c.mode);
        // The returned profile is the root joined with a backslash to the file name the fake
        // answers, even on this platform.
        EXPECT_EQ(profile, CString(c.root + "\\Anna.pdt"));
        EXPECT_EQ(app.m_strProfileName, "Anna.pdt");
        // Logon creates the profile root when it is missing.
        EXPECT_TRUE(fs::is_directory(c.root));
        // Two option reads come first, then the logon with the root, the extensions and the
        // derived mode. The profile name is then broadcast under the given key with "*?" appended.
        const std::vector<std::string> expected = {
            "GetNetworkGobalOption|Pellix|Benutzerprofile",
            "GetNetworkGobalOption|Pellix|Benutzerprofile bearbeiten",
            "NetworkLogon|" + c.root + "|.pdt;.patientdata|" + std::to_string(c.mode) + "|2|0",
            "BroadcastNetworkGobalOption|{APP}|LOGON|Anna.pdt*?",
        };
        EXPECT_EQ(Calls(), expected);
        m_app.reset();
    }
    EXPECT_TRUE(m_messages.shown().empty());

    // Refused: servane's text comes back, the mode is 0.
    CTestPellixApp& app = Install(Fake::Complete);
    ASSERT_TRUE(app.LoadNetworkDriver());
    app.m_ServerPath = CString(server);
    ::setenv("FAKE_SERVANE_LOGON_FAIL", "1", 1);
    CString profile;
    // On refusal, the fake's text replaces the profile and the mode is reset to 0.
    EXPECT_FALSE(app.LogonNetwork(profile, "Pellix", ".pdt", "", 0));
    EXPECT_EQ(profile, "Anmeldung abgelehnt");
    EXPECT_EQ(app.m_nProfileMode, 0);
    // A missing option ends the logon before servane is asked.
    ::unsetenv("FAKE_SERVANE_OPT_Benutzerprofile");
    profile = "unverändert";
    EXPECT_FALSE(app.LogonNetwork(profile, "Pellix", ".pdt", "", 0));
    EXPECT_EQ(profile, "unverändert");
    m_app.reset();

    CTestPellixApp& partial = Install(Fake::Partial);
    ASSERT_TRUE(partial.LoadNetworkDriver());
    // The partial fake also fails the logon without touching the profile.
    EXPECT_FALSE(partial.LogonNetwork(profile, "Pellix", ".pdt", "", 0));
    EXPECT_EQ(profile, "unverändert");
}

TEST_F(ServaneClientTest, ProfilePathWhileConnected)
{
    const fs::path server = m_dir / "apps" / "prog";
    fs::create_directories(m_dir / "apps" / "Profiles");
    CTestPellixApp& app = Install(Fake::Complete);
    ASSERT_TRUE(app.LoadNetworkDriver());
    app.m_ServerPath = CString(server.string());
    ::setenv("FAKE_SERVANE_OPT_Benutzerprofile", "PROFILE_NET", 1);
    // Not connected: the option is ignored and the path falls under the application data folder.
    EXPECT_EQ(app.GetProfilePath(), CFileName(pellix::FromUtf8(pellix::paths::AppDataDir())) ^ "Profiles");
    app.m_bNetworkConnected = 1;
    // The "Profiles" folder beside the server folder wins when it exists.
    EXPECT_EQ(app.GetProfilePath(), CString((m_dir / "apps" / "Profiles").string()));
    // Only one option read is logged for the connected lookup.
    EXPECT_EQ(Calls(), std::vector<std::string>{"GetNetworkGobalOption|pellix|Benutzerprofile"});
    // The option is cached: a later change is not seen.
    ::setenv("FAKE_SERVANE_OPT_Benutzerprofile", "PROFILE_LOCAL", 1);
    CFileName path;
    CString mode;
    // The cached option is returned as the mode, not the value just set in the environment.
    EXPECT_TRUE(app.GetProfilePath("pellix", path, mode));
    EXPECT_EQ(mode, "PROFILE_NET");
    // NET_MULTI appends the user's folder and sets mode 7.
    app.m_strProfileOption = "PROFILE_NET_MULTI";
    CString user, computer, rights;
    ASSERT_TRUE(GetWinNT_UserInfo(user, computer, rights));
    EXPECT_TRUE(app.GetProfilePath("pellix", path, mode));
    EXPECT_EQ(path, CFileName(CString((m_dir / "apps" / "Profiles").string())) ^ user);
    EXPECT_EQ(app.m_nProfileMode, 7);
    // A local option yields FALSE and an empty path while connected.
    app.m_strProfileOption = "PROFILE_LOCAL";
    EXPECT_FALSE(app.GetProfilePath("pellix", path, mode));
    EXPECT_EQ(app.GetProfilePath(), CFileName());
    fs::remove_all(m_dir / "apps" / "Profiles");
    // With the sibling folder gone and the cache cleared, the option is read again and "Profiles"
    // is looked for inside the server folder itself.
    app.m_strProfileOption.Empty();
    ::setenv("FAKE_SERVANE_OPT_Benutzerprofile", "PROFILE_NET", 1);
    EXPECT_EQ(app.GetProfilePath(), CString((server / "Profiles").string()));
}

TEST_F(ServaneClientTest, FullBuffersAreReadToTheirSizeLessOne)
{
    CTestPellixApp& app = Install(Fake::FullBuffers);
    ASSERT_TRUE(app.LoadNetworkDriver());
    ::setenv("FAKE_SERVANE_OPT_Farbe", "blau", 1);
    CString value;
    EXPECT_TRUE(app.GetNetworkOption("Farbe", value));
    // The fake fills its 300-byte buffer completely; the wrapper keeps 299 characters, leaving
    // room for the terminator.
    EXPECT_EQ(value, CString(std::string(299, 'X')));

    ::setenv("FAKE_SERVANE_UNC", "x", 1);
    app.m_ServerPath = "/srv/apps";
    CString host, error;
    EXPECT_TRUE(app.GetHostName(host, error));
    // The path buffer is 260 bytes, so 259 characters come back.
    EXPECT_EQ(app.m_ServerPath, CString(std::string(259, 'X')));

    app.m_ServerPath = CString((m_dir / "server").string());
    ::setenv("FAKE_SERVANE_OPT_Benutzerprofile", "PROFILE_NET", 1);
    ::setenv("FAKE_SERVANE_OPT_Benutzerprofile_bearbeiten", "EDIT_PROF_ALL", 1);
    CString profile;
    EXPECT_TRUE(app.LogonNetwork(profile, "Pellix", ".pdt", "", 0));
    EXPECT_EQ(profile, CString(std::string(259, 'X')));
    app.m_bNetworkConnected = 1;
    // No profile mode is named by the 300-character option, so the path is empty.
    EXPECT_TRUE(app.GetProfilePath().IsEmpty()); // no mode of that name
    EXPECT_EQ(app.m_strProfileOption, CString(std::string(300, 'X'))); // 301 bytes given
}

TEST_F(ServaneClientTest, ServaneInTheWorkingFolderIsNeverLoaded)
{
    const fs::path previous = fs::current_path();
    const fs::path work = m_dir / "stick";
    fs::create_directories(work);
    // The fake sits in the working folder under both library names, while the program folder holds
    // none.
    fs::copy_file(fs::path(pellix::paths::ProgramDir()) / "fakes" / FakeFile(Fake::Complete), work / "libservane.so");
    fs::copy_file(fs::path(pellix::paths::ProgramDir()) / "fakes" / FakeFile(Fake::Complete), work / "servane.dll");
    fs::current_path(work);
    CTestPellixApp& app = Install(Fake::None);
    // Neither copy is found or loaded: only the program folder is searched.
    EXPECT_FALSE(app.HasNetworkDriver());
    EXPECT_FALSE(app.LoadNetworkDriver());
    fs::current_path(previous);
}

TEST_F(ServaneClientTest, MainWindowHandedToServane)
{
    CTestPellixApp& app = Install(Fake::Complete);
    ASSERT_TRUE(app.LoadNetworkDriver());
    const fs::path log = m_dir / "trace.log";
    app.m_LogFile = CString(log.string());
    // With no main window, the call fails, and no call reaches servane, as the one-line log below
    // shows.
    EXPECT_FALSE(app.SetClientServaneMainWnd());
    CWnd stand;
    app.m_pMainWnd = &stand; // a window object: its handle, null here, is what servane gets
    EXPECT_TRUE(app.SetClientServaneMainWnd());
    app.m_pMainWnd = nullptr;
    // Only the second attempt reached the fake, with the null handle.
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetClientMainWnd|null"});
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // Both attempts are recorded in the trace file named by m_LogFile, the failed one as NULL and
    // the other as OK.
    EXPECT_NE(text.str().find("SetClientServaneMainWnd  m_pMainWnd NULL\t"), std::string::npos);
    EXPECT_NE(text.str().find("SetClientServaneMainWnd  m_pMainWnd OK\t"), std::string::npos);
}

} // namespace
