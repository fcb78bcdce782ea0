/*
 * Tests the application object built on CWinAppEx, using a fixture that supplies a temporary
 * folder and the app's registry key in m_appKey. Each test makes the app through MakeApp or by
 * hand, writes registry values, and checks the folders, names, version texts, registry queries and
 * migrated settings the app derives from them. AfxGetAppEx returns the app only while one is
 * alive, so a new app is made only after the old one is reset. The last test calls the display
 * helper directly, without the fixture.
 */
#include "core/classes/probes/MachineProbes.h"
#include "core/classes/app/WinAppEx.h"
#include "core/tests/WinAppExTestApp.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using pellix::FromUtf8;

class WinAppExTest : public WinAppExFixture {
protected:
    // Builds the expected value from the path's narrow string, so it has the same separator form
    // as the paths the app returns.
    CString Dir(const std::filesystem::path& p) const { return CString(p.string()); }
};

TEST_F(WinAppExTest, ConstructionAndAccess)
{
    // Null here shows that the fixture makes no app before MakeApp is called.
    EXPECT_EQ(AfxGetAppEx(), nullptr);
    CTestPellixApp& app = MakeApp(m_dir);
    EXPECT_EQ(AfxGetAppEx(), &app);
    EXPECT_TRUE(app.IsKindOf(RUNTIME_CLASS(CWinAppEx)));
    EXPECT_TRUE(app.IsKindOf(RUNTIME_CLASS(CWinApp)));
    EXPECT_EQ(app.m_bUserActivity, 1);
    EXPECT_EQ(app.m_nProfileMode, 1);
    EXPECT_EQ(app.m_bNoModalDialog, 1);
    EXPECT_EQ(app.m_bOpenTranslateDlg, 1);
    EXPECT_EQ(app.m_bShowSilentEntries, 0);
    EXPECT_EQ(app.m_bTranslateEnable, 0);
    EXPECT_EQ(app.m_bMigrateOptions, 0);
    EXPECT_EQ(app.m_nRunningOnWine, -1);
    EXPECT_EQ(app.m_nLanguageKontent, LANGUAGE_ALL);
    EXPECT_EQ(app.GetClsID(), GUID{});
    // The key joins a fixed vendor path with the app name, which must be "PellixTest" to match
    // m_appKey.
    EXPECT_EQ(app.GetAppRegistryKey(), "SOFTWARE\\Morvath Applications\\PellixTest");
    EXPECT_EQ(app.GetAppGroupName(), "Lesen");
    EXPECT_EQ(app.GetArchitecture().IsEmpty(), FALSE);
    EXPECT_FALSE(app.SaveLanguageData());
    // Destroying the app through the fixture's owning pointer clears the global pointer again.
    m_app.reset();
    EXPECT_EQ(AfxGetAppEx(), nullptr);
}

TEST_F(WinAppExTest, BaseDirFromRegistryIsCached)
{
    const std::filesystem::path install = m_dir / "App";
    std::filesystem::create_directories(install);
    CTestPellixApp& app = MakeApp(m_dir);
    // A Windows-made value: backslashes and one trailing separator.
    std::string windowsForm = install.string() + "\\";
    // Turns the value into backslash form, e.g. "/t/App" becomes "\t\App\", and GetBaseDir must
    // still resolve it to install without the trailing separator.
    for (char& c : windowsForm)
        if (c == '/')
            c = '\\';
    // Uses REG_EXPAND_SZ to show that an expandable string is accepted as well as a plain one.
    m_appKey.SetStringValue("Path", windowsForm.c_str(), REG_EXPAND_SZ);
    EXPECT_EQ(app.GetBaseDir(), Dir(install));
    // The value changes after the first call but the result does not, which shows the base dir is
    // read once and then cached.
    m_appKey.SetStringValue("Path", m_dir.string().c_str());
    EXPECT_EQ(app.GetBaseDir(), Dir(install));
    EXPECT_EQ(app.GetDatabaseDir(), Dir(install));
}

TEST_F(WinAppExTest, BaseDirFallsBackToTheProgramFolder)
{
    const CString programDir(pellix::paths::ProgramDir());
    struct Case {
        const char* what;
        std::function<void(CRegKey&)> set;
    };
    // Each case leaves Path unusable in its own way: a folder that is not there, a drive-letter
    // path, a DWORD instead of a string, or no value at all. Every case must fall back to the
    // program folder.
    const Case cases[] = {
        {"missing folder", [&](CRegKey& k) { k.SetStringValue("Path", (m_dir / "fehlt").string().c_str()); }},
        {"Windows drive", [](CRegKey& k) { k.SetStringValue("Path", "C:\\Programs\\App\\"); }},
        {"wrong type", [&](CRegKey& k) { k.SetDWORDValue("Path", 1); }},
        {"no value", [](CRegKey& k) { k.DeleteValue("Path"); }},
    };
    for (const Case& c : cases) {
        // A fresh app is needed for each case because the base dir is cached. The old app is reset
        // first so only one exists at a time.
        m_app.reset();
        m_app = std::make_unique<CTestPellixApp>();
        m_app->m_pszAppName = "PellixTest";
        c.set(m_appKey);
        EXPECT_EQ(m_app->GetBaseDir(), programDir) << c.what;
    }
}

TEST_F(WinAppExTest, FoldersBelowTheInstallation)
{
    CTestPellixApp& app = MakeApp(m_dir);
    const CFileName base = Dir(m_dir);
    // Written folders go to the user's places, never below the installation; nothing is created.
    const CFileName temp = CFileName(FromUtf8(pellix::paths::AppCacheDir())) ^ "Temp";
    // Records whether Temp already existed, so the test can show that GetPathTemp only builds the
    // path and creates nothing.
    const bool tempExisted = temp.Exist();
    EXPECT_EQ(app.GetPathTemp(), temp);
    EXPECT_EQ(temp.Exist(), tempExisted);
    EXPECT_EQ(app.GetPathTrash(), CFileName(FromUtf8(pellix::paths::AppDataDir())) ^ "Deleted");
    EXPECT_EQ(app.GetProfilePath(), CFileName(FromUtf8(pellix::paths::AppDataDir())) ^ "Profiles");
    EXPECT_EQ(app.GetPathDocuments(), "");
    // Paths set directly in the members take precedence over the computed folders and come back
    // unchanged.
    app.m_PathTemp = "/var/tmp/pellix";
    app.m_PathTrash = "/var/tmp/trash";
    app.m_PathConfigFiles = "/etc/xdg/pellix";
    EXPECT_EQ(app.GetPathTemp(), "/var/tmp/pellix");
    EXPECT_EQ(app.GetPathTrash(), "/var/tmp/trash");
    EXPECT_EQ(app.GetPathConfigFiles(), "/etc/xdg/pellix");

    // With LANGUAGE_ALL the folder follows the interface language, so Spanish gives "es_ANY". An
    // explicit Swiss German gives "de_DE".
    app.m_nLanguageInterface = LANGUAGE_SPANISH;
    EXPECT_EQ(app.GetAnweisungenDir(LANGUAGE_ALL), base ^ "Anweisungen" ^ "es_ANY");
    EXPECT_EQ(app.GetAnweisungenDir(LANGUAGE_SWISS_GERMAN), base ^ "Anweisungen" ^ "de_DE");

    EXPECT_FALSE(app.GetTempPathA().IsEmpty());
}

TEST_F(WinAppExTest, ApplicationFoldersWithTheContentLanguage)
{
    CTestPellixApp& app = MakeApp(m_dir);
    // DocumentPath is read in LoadBasePaths rather than by each getter, so LoadBasePaths must run
    // again after the registry changes.
    m_appKey.SetStringValue("DocumentPath", "/srv/lesen");
    app.LoadBasePaths();
    // The test app's getters add a language folder below the fixed subfolder for texts and
    // templates, but none for word lists.
    EXPECT_EQ(app.GetPathTexte(LANGUAGE_SWISS_GERMAN), "/srv/lesen/Texte/de_DE");
    EXPECT_EQ(app.GetPathVorlagen(LANGUAGE_SPANISH), "/srv/lesen/Vorlagen/es_ANY");
    EXPECT_EQ(app.GetPathWortlisten(LANGUAGE_SPANISH), "/srv/lesen/Wortlisten");
    // Calling the base-class version skips the override and returns the subfolder without a
    // language folder.
    EXPECT_EQ(app.CWinAppEx::GetPathTexte(LANGUAGE_SPANISH), "/srv/lesen/Texte");

    m_appKey.DeleteValue("DocumentPath");
    app.LoadBasePaths();
    // Without DocumentPath, the base falls back to the user's documents folder.
    EXPECT_EQ(app.CWinAppEx::GetPathTexte(LANGUAGE_ALL),
              CFileName(CString(pellix::paths::DocumentsDir())) ^ "Texte");
}

// Overrides GetBaseDir so the test can supply any base path, including share-style paths, without
// going through the registry.
class CUncApp : public CTestPellixApp {
public:
    CFileName m_base;
    CFileName GetBaseDir() override { return m_base; }
};

TEST_F(WinAppExTest, RunFromLocalDrive)
{
    CUncApp app;
    app.m_pszAppName = "PellixTest";
    app.m_base = Dir(m_dir);
    EXPECT_TRUE(app.GetRunFromLocalDrive());
    // Share paths in both backslash and forward-slash form count as not local.
    for (const char* unc : {"\\\\server\\share\\app", "//server/share/app"}) {
        app.m_base = unc;
        EXPECT_FALSE(app.GetRunFromLocalDrive()) << unc;
    }
}

TEST_F(WinAppExTest, IdentityAndVersion)
{
    CTestPellixApp& app = MakeApp(m_dir);
    struct Case {
        const char* version;
        int build;
    };
    // "Version 2.4.0.1234" gives 1234 and a bare "17" gives 17. A two-part, empty, non-numeric or
    // trailing-dot version gives 0.
    const Case cases[] = {{"Version 2.4.0.1234", 1234}, {"17", 17}, {"Version 2", 0}, {"", 0}, {"1.2.x", 0},
                          {"1.2.", 0}};
    for (const Case& c : cases) {
        app.m_strVersion = c.version;
        EXPECT_EQ(app.GetBuildNumber(), c.build) << c.version;
    }

    // With no string 15000 available, the name comes from the default resources' title text.
    EXPECT_EQ(app.GetAppName(), FromUtf8("Morvath Applikation Title Ressource überschreiben!!!"));
    // GetAppName reads string 15000 from the current resource handle. The previous handle is
    // restored and the module is unregistered so later tests see the defaults again.
    HINSTANCE own = pellix::RegisterResourceModule("winappex-test-program");
    const HINSTANCE previous = AfxGetResourceHandle();
    pellix::AddStrings(own, {{15000, "Lesetrainer"}});
    AfxSetResourceHandle(own);
    EXPECT_EQ(app.GetAppName(), "Lesetrainer");
    AfxSetResourceHandle(previous);
    pellix::UnregisterResourceModule(own);
    // A non-empty m_strAppName takes precedence over the resource string.
    app.m_strAppName = "Eigener Name";
    EXPECT_EQ(app.GetAppName(), "Eigener Name");

    // The program's own version texts, the product version and the legal notice.
    char program[260] = {};
    // The program's own file path is needed to read its version resource directly, for comparison.
    ASSERT_GT(::GetModuleFileName(nullptr, program, sizeof program), 0u);
    const CString version = app.GetVersion(nullptr);
    EXPECT_FALSE(version.IsEmpty());
    EXPECT_EQ(version, GetModuleVersion(program, MODULEVERSION_PRODUCTVERSION));
    // The product version comes back without commas.
    EXPECT_EQ(version.Find(','), -1);
    EXPECT_EQ(app.GetCopyright(nullptr), GetModuleVersion(program, MODULEVERSION_COPYRIGHT));
    EXPECT_NE(app.GetCopyright(nullptr), version);

    app.m_strUserName = "Gast";
    EXPECT_EQ(app.GetUsername(), "Gast");
    EXPECT_FALSE(app.GetComputerNameA().IsEmpty());
}

TEST_F(WinAppExTest, RegistryQueries)
{
    CTestPellixApp& app = MakeApp(m_dir);
    m_appKey.SetDWORDValue("Zahl", 42);
    m_appKey.SetStringValue("Text", "abc");
    m_appKey.SetStringValue("Erweitert", "%HOME%/x", REG_EXPAND_SZ);
    m_appKey.SetStringValue("Leer", "");
    // 450 characters is too long for QueryStringFromReg, which fails and leaves the value empty,
    // as the "Lang" case shows.
    m_appKey.SetStringValue("Lang", std::string(450, 'x').c_str());
    // Raw bytes with no terminating null; the query fails but still returns "abc".
    m_appKey.SetBinaryValue("Ohne Null", "abc", 3);

    int number = -1;
    EXPECT_TRUE(app.QueryIntFromReg(m_appKey, "Zahl", number));
    EXPECT_EQ(number, 42);
    number = -1;
    EXPECT_FALSE(app.QueryIntFromReg(m_appKey, "Fehlt", number));
    // A failed query leaves the output integer unchanged.
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(app.QueryIntFromReg(m_appKey, "Text", number));

    struct Case {
        const char* name;
        BOOL ok;
        const char* value;
    };
    // "*" means the value is not checked. Expandable strings come back unexpanded, and a missing
    // value gives "".
    const Case cases[] = {
        {"Text", TRUE, "abc"}, {"Erweitert", TRUE, "%HOME%/x"}, {"Leer", TRUE, ""},
        {"Zahl", FALSE, "*"},  {"Ohne Null", FALSE, "abc"},     {"Fehlt", FALSE, ""},
        {"Lang", FALSE, ""},
    };
    for (const Case& c : cases) {
        CString value = "alt";
        EXPECT_EQ(app.QueryStringFromReg(m_appKey, c.name, value), c.ok) << c.name;
        if (std::string_view(c.value) != "*") {
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

TEST_F(WinAppExTest, SettingsMigrationFromA32BitInstallation)
{
    CTestPellixApp& app = MakeApp(m_dir);
    CRegKey old;
    // Creates the 32-bit registry view of the same app key, where the older installation's
    // settings are placed.
    ASSERT_EQ(old.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Morvath Applications\\PellixTest"),
              ERROR_SUCCESS);
    old.SetDWORDValue("SpracheInterface", 10);
    old.SetStringValue("Server", "schule-server");
    old.SetStringValue("PATH", "C:\\Alt");
    old.SetStringValue("ServerPath", "%SERVER%", REG_EXPAND_SZ);
    old.SetBinaryValue("Roh", "\x01\x02", 2);

    // Nothing is copied unless m_bMigrateOptions is set.
    EXPECT_FALSE(app.CheckAndTransferOptions());
    DWORD dword = 0;
    EXPECT_NE(m_appKey.QueryDWORDValue("SpracheInterface", dword), ERROR_SUCCESS);

    app.m_bMigrateOptions = 1;
    EXPECT_TRUE(app.CheckAndTransferOptions());
    ASSERT_EQ(m_appKey.QueryDWORDValue("SpracheInterface", dword), ERROR_SUCCESS);
    EXPECT_EQ(dword, 10u);
    CString text;
    EXPECT_TRUE(app.QueryStringFromReg(m_appKey, "Server", text));
    EXPECT_EQ(text, "schule-server");
    // "Path" stays this installation's own; other types are not copied.
    EXPECT_TRUE(app.QueryStringFromReg(m_appKey, "Path", text));
    EXPECT_EQ(text, CString(m_dir.string()));
    EXPECT_FALSE(app.QueryStringFromReg(m_appKey, "ServerPath", text));
    BYTE raw[4];
    ULONG size = sizeof raw;
    EXPECT_NE(m_appKey.QueryBinaryValue("Roh", raw, &size), ERROR_SUCCESS);

    // Without the old key nothing is to be moved.
    old.Close();
    // Once the old tree is gone, the call returns false even though migration is enabled.
    ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node"), ERROR_SUCCESS);
    EXPECT_FALSE(app.CheckAndTransferOptions());
}

TEST_F(WinAppExTest, CdDrivesAreTheMountedOpticalDrives)
{
    CTestPellixApp& app = MakeApp(m_dir);
    const auto drives = pellix::paths::OpticalDrives();
    // The count matches the optical mounts the platform reports, which may be zero.
    ASSERT_EQ(app.GetCDDriveCount(), static_cast<int>(drives.size()));
    // First and Next walk the drives with a cursor, giving each mount point plus "/". After the
    // last drive, both calls keep returning "".
    CString drive = app.GetFirstCDDrive();
    for (const std::string& mount : drives) {
        EXPECT_EQ(drive, FromUtf8(mount) + "/");
        drive = app.GetNextCDDrive();
    }
    EXPECT_EQ(drive, "");
    EXPECT_EQ(app.GetNextCDDrive(), "");
}

TEST(WinAppExDisplay, SettingsFromTheDisplayMode)
{
    struct Case {
        displayDataType type;
        int refresh, bits;
        DWORD result;
    };
    // DISPLAY_FREQUENCY returns the refresh rate and DISPLAY_BITSPERPIXEL the bit depth. A refresh
    // of 0 or 1, a depth of 0, or an unknown type returns 0xFFFFFFFF.
    const Case cases[] = {
        {DISPLAY_FREQUENCY, 60, 32, 60},           {DISPLAY_FREQUENCY, 1, 32, 0xFFFFFFFFu},
        {DISPLAY_FREQUENCY, 0, 32, 0xFFFFFFFFu},   {DISPLAY_BITSPERPIXEL, 60, 24, 24},
        {DISPLAY_BITSPERPIXEL, 60, 0, 0xFFFFFFFFu}, {static_cast<displayDataType>(2), 60, 32, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pellix::core::DisplaySettingFrom(c.type, c.refresh, c.bits), c.result)
            << c.type << " " << c.refresh << " " << c.bits;
}

} // namespace
