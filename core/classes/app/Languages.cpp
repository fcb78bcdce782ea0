/*
 * Maps language numbers to codes, display names, presegment use and stepping order, and reads them
 * back from texts, platform language identifiers and the locale environment. Texts here are UTF-8
 * source and go through FromUtf8 before they meet a CString, so comparisons and results use the
 * CString encoding. Unknown input falls back in two ways: text gives German, while identifiers and
 * locales give English.
 */
#include "core/classes/app/Languages.h"

#include "platform/base/Codepage.h"

#include <cstdlib>
#include <string_view>

// Only the postfix form exists, so loops must write l++. Stepping past Swiss German, or from an
// unlisted value such as 0, lands on LANGUAGE_ALL and ends loops bounded by it.
LANGUAGES_TYPE operator++(LANGUAGES_TYPE& lang, int)
{
    const LANGUAGES_TYPE before = lang;
    switch (lang) {
    case LANGUAGE_GERMAN: lang = LANGUAGE_SPANISH; break;
    case LANGUAGE_SPANISH: lang = LANGUAGE_ENGLISH; break;
    case LANGUAGE_ENGLISH: lang = LANGUAGE_ITALIAN; break;
    case LANGUAGE_ITALIAN: lang = LANGUAGE_PORTUGUESE; break;
    case LANGUAGE_PORTUGUESE: lang = LANGUAGE_SWISS_GERMAN; break;
    default: lang = LANGUAGE_ALL; break;
    }
    return before;
}

namespace pellix::core {

CString LanguageCode(LANGUAGES_TYPE lang, BOOL swiss)
{
    switch (lang) {
    case LANGUAGE_GERMAN_NEUTRAL:
    case LANGUAGE_GERMAN: return "de_DE";
    // Swiss German gets the plain German code unless the swiss form is asked for.
    case LANGUAGE_SWISS_GERMAN: return swiss ? "de_CH" : "de_DE";
    case LANGUAGE_SPANISH: return "es_ANY";
    case LANGUAGE_ITALIAN: return "it_IT";
    case LANGUAGE_PORTUGUESE: return "pt_BR";
    default: return "en_US";
    }
}

CString LanguageDisplayName(LANGUAGES_TYPE lang)
{
    switch (lang) {
    case LANGUAGE_GERMAN_NEUTRAL:
    case LANGUAGE_GERMAN: return "Deutsch";
    case LANGUAGE_SWISS_GERMAN: return "Deutsch (CH)";
    case LANGUAGE_ENGLISH: return "English";
    // Non-ASCII names go through FromUtf8, so the returned CString holds the program's encoding
    // rather than the source's UTF-8 bytes.
    case LANGUAGE_SPANISH: return FromUtf8("Español");
    case LANGUAGE_ITALIAN: return "Italiana";
    case LANGUAGE_PORTUGUESE: return FromUtf8("Português");
    default: return "<Unbekannte Sprache>";
    }
}

LANGUAGES_TYPE LanguageFromText(const CString& text)
{
    struct Name {
        const char* utf8;
        LANGUAGES_TYPE lang;
    };
    static const Name names[] = {
        {"de_DE", LANGUAGE_GERMAN},         {"Deutsch", LANGUAGE_GERMAN},
        {"de_CH", LANGUAGE_SWISS_GERMAN},   {"Deutsch (CH)", LANGUAGE_SWISS_GERMAN},
        {"es_ANY", LANGUAGE_SPANISH},       {"Español", LANGUAGE_SPANISH},
        {"Spanisch", LANGUAGE_SPANISH},     {"en_US", LANGUAGE_ENGLISH},
        {"English", LANGUAGE_ENGLISH},      {"Englisch", LANGUAGE_ENGLISH},
        {"it_IT", LANGUAGE_ITALIAN},        {"Italiana", LANGUAGE_ITALIAN},
        {"Italienisch", LANGUAGE_ITALIAN},  {"Português", LANGUAGE_PORTUGUESE},
        {"Portugiesisch", LANGUAGE_PORTUGUESE}, {"pt_BR", LANGUAGE_PORTUGUESE},
        {"pt_PT", LANGUAGE_PORTUGUESE},
    };
    // The first match wins. Each entry is converted once per call, and both "pt_PT" and "pt_BR"
    // give Portuguese.
    for (const Name& name : names)
        if (Cp1252CompareNoCase(text.View(), FromUtf8(name.utf8).View()) == 0)
            return name.lang;
    return LANGUAGE_GERMAN;
}

BOOL LanguageUsesPresegment(LANGUAGES_TYPE lang)
{
    switch (lang) {
    case LANGUAGE_GERMAN_NEUTRAL:
    case LANGUAGE_GERMAN:
    case LANGUAGE_SPANISH:
    case LANGUAGE_ITALIAN:
    case LANGUAGE_PORTUGUESE:
    case LANGUAGE_SWISS_GERMAN: return FALSE;
    default: return TRUE;
    }
}

LANGUAGES_TYPE LanguageFromLangId(WORD langId)
{
    // For example, 2055 & 0xFF = 7 and 2055 is listed, so it is Swiss German. 1031 & 0xFF = 7
    // gives German, 3082 & 0xFF = 10 gives Spanish, and 1033 & 0xFF = 9 falls to English.
    switch (langId & 0xFF) {
    case 0:
    case LANGUAGE_GERMAN:
        return langId == 2055 || langId == 5127 ? LANGUAGE_SWISS_GERMAN : LANGUAGE_GERMAN;
    case LANGUAGE_SPANISH: return LANGUAGE_SPANISH;
    case LANGUAGE_ITALIAN: return LANGUAGE_ITALIAN;
    case LANGUAGE_PORTUGUESE: return LANGUAGE_PORTUGUESE;
    default: return LANGUAGE_ENGLISH;
    }
}

WORD SystemDefaultLangId()
{
    std::string_view locale;
    // The first variable that is set and non-empty decides, even when it names a language the
    // table lacks.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // "de_CH.UTF-8@euro": language, then the territory after '_'.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    std::string_view territory;
    if (const size_t underscore = locale.find('_'); underscore != std::string_view::npos && underscore == language.size())
        territory = locale.substr(underscore + 1, 2);

    struct Entry {
        std::string_view language, territory;
        WORD id;
    };
    // Territory-specific entries first; an empty territory matches any.
    static const Entry table[] = {
        {"de", "CH", 2055}, {"de", "LI", 5127}, {"de", "AT", 3079}, {"de", "", 1031},
        {"es", "", 3082},   {"it", "", 1040},   {"pt", "BR", 1046}, {"pt", "", 2070},
        {"fr", "", 1036},   {"nl", "", 1043},   {"en", "", 1033},
    };
    for (const Entry& e : table)
        if (language == e.language && (e.territory.empty() || territory == e.territory))
            return e.id;
    // This is reached for an empty locale, for "C" or "POSIX", and for any unlisted language. An
    // unlisted territory of a listed language, such as "pt_PT", matches that language's general
    // entry instead.
    return 1033;
}

} // namespace pellix::core
