/*
 * Tests how a default dictionary language is chosen. hunspell::defaultLanguage takes a locale
 * string and a predicate naming the installed codes, and HunspellGetDefaultLanguage reads the
 * locale from the environment. Per the cases, a locale falls back to another region of its
 * language, else to de_DE when installed, else to some other installed code.
 */
#include "outside/hunspell/DefaultLanguage.h"
#include "outside/hunspell/Hunspell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// The lambda owns its moved set, so the predicate outlives the table row it came from.
auto installedOf(std::set<std::string> codes) {
    return [codes = std::move(codes)](const char* code) { return codes.count(code) > 0; };
}

} // namespace

TEST(DefaultLanguage, LocaleChoosesAmongInstalledDictionaries) {
    const std::set<std::string> all = {"de_DE", "de_CH", "en_US", "es_ANY", "it_IT", "pt_BR"};
    const struct {
        const char* locale;
        std::set<std::string> installed;
        const char* expected;
    } cases[] = {
        {"de_DE.UTF-8", all, "de_DE"},
        {"de_AT.UTF-8", all, "de_DE"},
        {"de_CH.UTF-8", all, "de_CH"},
        {"de_CH.UTF-8", {"de_DE", "en_US"}, "de_DE"},
        {"en_GB.UTF-8", all, "en_US"},
        {"es_MX.UTF-8", all, "es_ANY"},
        {"it_IT@euro", all, "it_IT"},
        {"pt_PT.UTF-8", all, "pt_BR"},
        {"EN_us", all, "en_US"},
        {"fr_FR.UTF-8", all, "de_DE"},
        {"C", all, "de_DE"},
        {"", {"it_IT", "en_US"}, "en_US"},
        {"en_US.UTF-8", {"it_IT"}, "it_IT"},
        {"en_US.UTF-8", {}, "de_DE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_STREQ(hunspell::defaultLanguage(c.locale, installedOf(c.installed)), c.expected);
    }
}

// The build lays out every dictionary beside the library, so the locale decides.
TEST(DefaultLanguage, EntryPointReadsTheUsersLocale) {
    // The value is copied into keep before setenv runs, because setenv may invalidate the pointer
    // getenv returned.
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "es_AR.UTF-8", 1);
    EXPECT_STREQ(HunspellGetDefaultLanguage(), "es_ANY");
    setenv("LC_ALL", "de_CH.UTF-8", 1);
    EXPECT_STREQ(HunspellGetDefaultLanguage(), "de_CH");
    // Restoring or unsetting LC_ALL keeps this test's locale from reaching later tests.
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
