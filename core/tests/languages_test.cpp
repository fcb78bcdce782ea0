/*
 * Tests language handling in two layers. Free functions step through LANGUAGES_TYPE in a fixed
 * order, map numbers to codes, names and presegment flags, parse texts and locale ids, and read
 * the system language from LC_ALL and LANG. The application layer uses WinAppExFixture and MakeApp
 * over a fixture folder. There, chosen languages are written to the registry store and read back
 * by a freshly built app. Installed languages come from tables in the folder, from DWORD values
 * under a DIC key, or from hyphenation dictionaries. The environment test copies LC_ALL,
 * LC_MESSAGES and LANG before changing them and restores them at the end.
 */
#include "core/classes/app/Languages.h"
#include "core/tests/WinAppExTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using pellix::FromUtf8;

// Post-increment follows a fixed order rather than numeric order: 7, 10, 9, 16, 22, 23, then
// LANGUAGE_ALL. It returns the old value. Any start outside that list (0, 5, 24, 255) steps
// straight to LANGUAGE_ALL.
TEST(Languages, SteppingOrder)
{
    std::vector<int> order;
    for (LANGUAGES_TYPE lang = LANGUAGE_GERMAN; lang < LANGUAGE_ALL; lang++)
        order.push_back(lang);
    EXPECT_EQ(order, (std::vector<int>{7, 10, 9, 16, 22, 23}));

    for (int start : {0, 5, 24, 255}) {
        LANGUAGES_TYPE lang = static_cast<LANGUAGES_TYPE>(start);
        EXPECT_EQ(lang++, start);
        EXPECT_EQ(lang, LANGUAGE_ALL) << start;
    }
}

TEST(Languages, CodesNamesAndPresegments)
{
    struct Case {
        int lang;
        const char* swissCode;
        const char* plainCode;
        const char* name;
        BOOL presegment;
    };
    // Both 0 and 7 are German. Unknown values such as 5 and 24 fall back to the English code and
    // presegment flag but get their own "unknown" name. For 23, the swiss flag alone decides
    // between de_CH and de_DE.
    const Case cases[] = {
        {0, "de_DE", "de_DE", "Deutsch", FALSE},
        {7, "de_DE", "de_DE", "Deutsch", FALSE},
        {9, "en_US", "en_US", "English", TRUE},
        {10, "es_ANY", "es_ANY", "Español", FALSE},
        {16, "it_IT", "it_IT", "Italiana", FALSE},
        {22, "pt_BR", "pt_BR", "Português", FALSE},
        {23, "de_CH", "de_DE", "Deutsch (CH)", FALSE},
        {5, "en_US", "en_US", "<Unbekannte Sprache>", TRUE},
        {24, "en_US", "en_US", "<Unbekannte Sprache>", TRUE},
    };
    for (const Case& c : cases) {
        const auto lang = static_cast<LANGUAGES_TYPE>(c.lang);
        EXPECT_EQ(pellix::core::LanguageCode(lang, TRUE), c.swissCode) << c.lang;
        EXPECT_EQ(pellix::core::LanguageCode(lang, FALSE), c.plainCode) << c.lang;
        EXPECT_EQ(pellix::core::LanguageDisplayName(lang), FromUtf8(c.name)) << c.lang;
        EXPECT_EQ(pellix::core::LanguageUsesPresegment(lang), c.presegment) << c.lang;
    }
}

TEST(Languages, NumbersFromTexts)
{
    struct Case {
        const char* text;
        int lang;
    };
    // Codes and names match without regard to case, and German as well as native names are
    // accepted. pt_PT maps to Portuguese like pt_BR. The text must match whole: "Deutsch " with a
    // trailing blank, fr_FR and the empty text all fall back to German (7).
    const Case cases[] = {
        {"de_DE", 7},        {"DEUTSCH", 7},      {"de_ch", 23},      {"Deutsch (CH)", 23},
        {"es_ANY", 10},      {"ESPAÑOL", 10},     {"spanisch", 10},   {"en_US", 9},
        {"English", 9},      {"Englisch", 9},     {"it_IT", 16},      {"Italiana", 16},
        {"Italienisch", 16}, {"português", 22},   {"Portugiesisch", 22}, {"pt_BR", 22},
        {"pt_PT", 22},       {"fr_FR", 7},        {"", 7},            {"Deutsch ", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pellix::core::LanguageFromText(FromUtf8(c.text)), c.lang) << c.text;
}

TEST(Languages, SystemLanguage)
{
    struct IdCase {
        WORD id;
        int lang;
    };
    // Several ids map to each supported language. 0 maps to 7, while unlisted ids such as 1036 and
    // 0x0417 map to 9.
    const IdCase ids[] = {{1031, 7}, {2055, 23}, {5127, 23}, {3079, 7}, {0, 7},   {3082, 10},
                          {1040, 16}, {1046, 22}, {2070, 22}, {1033, 9}, {1036, 9}, {0x0417, 9}};
    for (const IdCase& c : ids)
        EXPECT_EQ(pellix::core::LanguageFromLangId(c.id), c.lang) << c.id;

    struct EnvCase {
        const char* lcAll;
        const char* lang;
        WORD id;
    };
    // A non-empty LC_ALL is final even when it names no known language: "C" with LANG de_DE still
    // gives 1033, and so does "deu". An empty LC_ALL falls through to LANG. Encoding and modifier
    // suffixes such as .UTF-8 and @euro are ignored.
    const EnvCase envs[] = {
        {"de_CH.UTF-8", "en_US.UTF-8", 2055}, {"", "de_DE.UTF-8", 1031},   {"", "de_LI", 5127},
        {"es_ES.UTF-8@euro", "", 3082},       {"pt_BR", "", 1046},         {"C", "de_DE", 1033},
        {"", "", 1033},                       {"deu", "", 1033},
    };
    // The strings are copied into optionals at once, because a later setenv may overwrite the
    // storage getenv points into.
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedMessages = std::getenv("LC_MESSAGES");
    const char* savedLang = std::getenv("LANG");
    const std::optional<std::string> keepAll = savedAll ? std::optional<std::string>(savedAll) : std::nullopt;
    const std::optional<std::string> keepMessages =
        savedMessages ? std::optional<std::string>(savedMessages) : std::nullopt;
    const std::optional<std::string> keepLang = savedLang ? std::optional<std::string>(savedLang) : std::nullopt;
    ::unsetenv("LC_MESSAGES");
    for (const EnvCase& c : envs) {
        ::setenv("LC_ALL", c.lcAll, 1);
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(pellix::core::SystemDefaultLangId(), c.id) << c.lcAll << " / " << c.lang;
    }
    // A variable that was absent before the test is removed again rather than left set to an empty
    // string.
    auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    restore("LC_ALL", keepAll);
    restore("LC_MESSAGES", keepMessages);
    restore("LANG", keepLang);
}

class AppLanguagesTest : public WinAppExFixture {};

// Passing LANGUAGE_ALL means "the application's content language". While that is unset after
// construction it yields en_US. Once the content language is Swiss German it yields de_CH. The
// argument-less GetLanguageName names the content language, but GetLanguageName(LANGUAGE_ALL)
// names ALL itself.
TEST_F(AppLanguagesTest, CodesAndNamesFollowTheApplication)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    EXPECT_EQ(app.GetLanguageKontentDIC(LANGUAGE_SWISS_GERMAN, TRUE), "de_CH");
    EXPECT_EQ(app.GetLanguageKontentDIC(LANGUAGE_SWISS_GERMAN, FALSE), "de_DE");
    EXPECT_EQ(app.GetLanguageKontentDIC(static_cast<LANGUAGES_TYPE>(5), FALSE), "en_US");
    // 255 is the content language, which is still unset after construction.
    EXPECT_EQ(app.GetLanguageKontentDIC(LANGUAGE_ALL, FALSE), "en_US");
    app.m_nLanguageKontent = LANGUAGE_SWISS_GERMAN;
    EXPECT_EQ(app.GetLanguageKontentDIC(LANGUAGE_ALL, TRUE), "de_CH");
    EXPECT_EQ(app.GetLanguageName(), "Deutsch (CH)");
    EXPECT_FALSE(app.GetLanguageUsesPresegment(LANGUAGE_ALL));
    app.m_nLanguageKontent = LANGUAGE_ENGLISH;
    EXPECT_TRUE(app.GetLanguageUsesPresegment(LANGUAGE_ALL));
    EXPECT_EQ(app.GetLanguageName(LANGUAGE_ALL), "<alles>");

    struct Hex {
        const char* text;
        const char* name;
    };
    // The text is read as hexadecimal, with an optional 0x or 0X prefix: "17" is 23, "A" 10,
    // "0x10" 16, "0X16" 22 and "FF" 255. Reading stops at the first non-hex character, so "9z" is
    // 9, and the empty text is 0.
    const Hex hex[] = {{"17", "Deutsch (CH)"}, {"A", "Español"},   {"0x10", "Italiana"},
                       {"0X16", "Português"},  {"9z", "English"}, {"", "Deutsch"},
                       {"FF", "<alles>"},      {"5", "<Unbekannte Sprache>"}};
    for (const Hex& h : hex)
        EXPECT_EQ(app.GetLanguageName(CString(h.text)), FromUtf8(h.name)) << h.text;

    app.m_nLanguageInterface = LANGUAGE_SPANISH;
    // An empty text gives the current interface language.
    EXPECT_EQ(app.GetLanguageID(""), LANGUAGE_SPANISH);
    EXPECT_EQ(app.GetLanguageID("pt_PT"), LANGUAGE_PORTUGUESE);
}

// Table files are matched without regard to case (EN_us.CSV counts). The list follows the stepping
// order and skips languages with no table, which is why Italian and Portuguese are missing.
TEST_F(AppLanguagesTest, InstalledLanguagesByTableAndDictionary)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    // es_ANY.csv, EN_us.CSV and de_DE.csv are there; German needs none.
    EXPECT_EQ(app.GetInstalledLanguages(FALSE), FromUtf8("Deutsch;Español;English;Deutsch (CH);"));
    EXPECT_TRUE(app.IsLanguageInstalled(LANGUAGE_GERMAN_NEUTRAL, FALSE));
    EXPECT_FALSE(app.IsLanguageInstalled(LANGUAGE_ITALIAN, FALSE));

    // Without any DIC values, no content language counts as installed.
    EXPECT_EQ(app.GetInstalledLanguages(TRUE), "");
    CRegKey dic;
    ASSERT_EQ(dic.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\PellixTest\\Hyphora\\DIC"),
              ERROR_SUCCESS);
    // The name matches regardless of case, and a DWORD of 0 still counts. Swiss German appears
    // once German does.
    dic.SetDWORDValue("DE_de", 0);
    dic.SetStringValue("es_ANY", "1");   // only DWORD values count
    dic.SetDWORDValue("it_IT_old", 1);   // names compare whole
    EXPECT_EQ(app.GetInstalledLanguages(TRUE), "Deutsch;Deutsch (CH);");
    EXPECT_TRUE(app.IsLanguageInstalled(LANGUAGE_GERMAN_NEUTRAL, TRUE));
    EXPECT_FALSE(app.IsLanguageInstalled(LANGUAGE_SPANISH, TRUE));
    // A name too long for the walk's buffer is passed over, not the end of the list.
    ASSERT_EQ(dic.SetDWORDValue(std::string(1500, 'x').c_str(), 1), ERROR_SUCCESS);
    dic.SetDWORDValue("pt_BR", 1);
    EXPECT_TRUE(app.IsLanguageInstalled(LANGUAGE_PORTUGUESE, TRUE));

    // The test application's override reports Portuguese as installed, while the base class
    // reports it as not installed but reports Swiss German as installed.
    EXPECT_TRUE(app.GetLanguageInstalled(LANGUAGE_PORTUGUESE));
    EXPECT_FALSE(app.CWinAppEx::GetLanguageInstalled(LANGUAGE_PORTUGUESE));
    EXPECT_TRUE(app.CWinAppEx::GetLanguageInstalled(LANGUAGE_SWISS_GERMAN));
}

// After construction the content language is LANGUAGE_ALL and the interface language is the system
// default. Passing LANGUAGE_ALL to a setter with nothing stored picks the default.
TEST_F(AppLanguagesTest, LanguagesAreStoredAndReadBack)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    EXPECT_EQ(app.GetLanguageKontent(), LANGUAGE_ALL);
    EXPECT_EQ(app.GetLanguageInterface(), app.GetSystemDefaultLanguageID());

    // Nothing stored: the system default and the application's default content language.
    EXPECT_TRUE(app.SetLanguageKontent(LANGUAGE_ALL));
    EXPECT_EQ(app.GetLanguageKontent(), LANGUAGE_GERMAN);
    app.SetLanguageInterface(LANGUAGE_ALL);
    EXPECT_EQ(app.GetLanguageInterface(), app.GetSystemDefaultLanguageID());

    const int waits = m_messages.WaitCursorCount();
    EXPECT_TRUE(app.SetLanguage(LANGUAGE_SPANISH, LANGUAGE_PORTUGUESE));
    // SetLanguage shows a wait cursor at least once and takes it down again, leaving the depth at
    // 0.
    EXPECT_GT(m_messages.WaitCursorCount(), waits);
    EXPECT_EQ(m_messages.WaitCursorDepth(), 0);
    DWORD stored = 0;
    ASSERT_EQ(m_appKey.QueryDWORDValue("SpracheInterface", stored), ERROR_SUCCESS);
    // The interface language is stored as DWORD 10 (Spanish) under SpracheInterface, and the
    // content language as 22 under SpracheKontent.
    EXPECT_EQ(stored, 10u);
    ASSERT_EQ(m_appKey.QueryDWORDValue("SpracheKontent", stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, 22u);

    // Dropping the app and building a new one proves the languages come back from storage, not
    // from memory. Loading Spanish also loads translations.
    m_app.reset();
    CTestPellixApp& next = MakeApp(LanguageFixtureDir());
    EXPECT_TRUE(next.SetLanguageInterface(LANGUAGE_ALL));
    EXPECT_EQ(next.GetLanguageInterface(), LANGUAGE_SPANISH);
    EXPECT_GT(next.GetNTranslations(), 0);
    next.SetLanguageKontent(LANGUAGE_ALL);
    EXPECT_EQ(next.GetLanguageKontent(), LANGUAGE_PORTUGUESE);

    // A value of another type is not a language.
    m_appKey.SetStringValue("SpracheKontent", "9");
    next.SetLanguageKontent(LANGUAGE_ALL);
    // A string value under SpracheKontent is ignored, so the default German is chosen.
    EXPECT_EQ(next.GetLanguageKontent(), LANGUAGE_GERMAN);
}

TEST_F(AppLanguagesTest, ChosenLanguagesAreFoundAgainOnAFreshInstallation)
{
    // A fresh installation: the machine hive has no application key yet. A normal user's choice
    // goes to the per-user overlay, an administrator's into the machine file.
    for (int machineWritable : {0, 1}) {
        SCOPED_TRACE(machineWritable);
        m_app.reset();
        m_appKey.Close();
        const std::filesystem::path hives = m_dir / ("fresh" + std::to_string(machineWritable));
        // Each pass installs a fresh store whose hive files live in their own folder.
        // machineWritable decides whether the machine hive may be written.
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(
            pellix::registry::HiveFiles::InFolder(hives.string(), machineWritable)));
        m_app = std::make_unique<CTestPellixApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->SetLanguage(LANGUAGE_SPANISH, LANGUAGE_PORTUGUESE);
        // The machine hive file exists afterwards only when it was writable.
        EXPECT_EQ(std::filesystem::exists(hives / "machine.reg"), machineWritable == 1);

        // A second, fresh app must find both choices in either setup.
        m_app = std::make_unique<CTestPellixApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->SetLanguageInterface(LANGUAGE_ALL);
        m_app->SetLanguageKontent(LANGUAGE_ALL);
        EXPECT_EQ(m_app->GetLanguageInterface(), LANGUAGE_SPANISH);
        EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_PORTUGUESE);
    }
}

// Content languages are those the application offers that also have a dictionary file named
// hyph_<code>.dic under DIC/HyphenationLists. English has no file, so it is absent, and Swiss
// German follows from the German one.
TEST_F(AppLanguagesTest, ContentLanguagesAreTheOfferedOnesWhoseDictionaryIsInstalled)
{
    const std::filesystem::path base = m_dir / "base";
    const std::filesystem::path dictionaries = base / "DIC/HyphenationLists";
    std::filesystem::create_directories(dictionaries);
    // Italian has a dictionary, but the application offers no Italian content.
    for (const char* code : {"de_DE", "es_ANY", "it_IT"})
        std::ofstream(dictionaries / (std::string("hyph_") + code + ".dic")) << "UTF-8\n";
    CTestPellixApp& app = MakeApp(base);
    EXPECT_EQ(app.GetInstalledLanguages(TRUE), FromUtf8("Deutsch;Español;Deutsch (CH);"));
    EXPECT_FALSE(app.IsLanguageInstalled(LANGUAGE_ENGLISH, TRUE));
    EXPECT_FALSE(app.IsLanguageInstalled(LANGUAGE_ITALIAN, TRUE));
}

// The values are written through the fixture's key, which is then closed before the store is
// switched with UseRegistry(0). A new app must still read Swiss German (23) for both languages.
TEST_F(AppLanguagesTest, ContentLanguageReadFromAMachineKeyTheUserMayNotWrite)
{
    m_appKey.SetDWORDValue("SpracheKontent", 23);
    m_appKey.SetDWORDValue("SpracheInterface", 23);
    m_appKey.Close();
    UseRegistry(0);

    m_app = std::make_unique<CTestPellixApp>();
    m_app->m_pszAppName = "PellixTest";
    m_app->SetLanguageKontent(LANGUAGE_ALL);
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_SWISS_GERMAN);
    m_app->SetLanguageInterface(LANGUAGE_ALL);
    EXPECT_EQ(m_app->GetLanguageInterface(), LANGUAGE_SWISS_GERMAN);
}

} // namespace
