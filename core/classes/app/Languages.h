#pragma once
// The languages of the system: their numbers, codes, display names and stepping order.
// The numbers are the primary language identifiers of the platform; 255 means "not set":
// the caller then takes the current or default language.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

enum LANGUAGES_TYPE : int {
    LANGUAGE_GERMAN_NEUTRAL = 0, // German, treated like LANGUAGE_GERMAN
    LANGUAGE_GERMAN = 7,
    LANGUAGE_ENGLISH = 9,
    LANGUAGE_SPANISH = 10,
    LANGUAGE_ITALIAN = 16,
    LANGUAGE_PORTUGUESE = 22,
    LANGUAGE_SWISS_GERMAN = 23,
    LANGUAGE_ALL = 255,
};

// Steps 7 -> 10 -> 9 -> 16 -> 22 -> 23 -> 255; any other value steps to 255. Returns the value
// before the step, so `for (l = LANGUAGE_GERMAN; l < LANGUAGE_ALL; l++)` visits every language.
LANGUAGES_TYPE operator++(LANGUAGES_TYPE& lang, int);

namespace pellix::core {

// The code of a language that is not 255: "de_DE", "de_CH" (swiss form only), "es_ANY",
// "it_IT", "pt_BR", and "en_US" for English and every unlisted number.
CString LanguageCode(LANGUAGES_TYPE lang, BOOL swiss);
// The display name of a language that is not 255; "<Unbekannte Sprache>" for unlisted numbers.
CString LanguageDisplayName(LANGUAGES_TYPE lang);
// A code or a display name (German or the language's own), compared without regard to case;
// anything unknown is German.
LANGUAGES_TYPE LanguageFromText(const CString& text);
// Whether the words of a language are split into presegments: English and unlisted numbers.
BOOL LanguageUsesPresegment(LANGUAGES_TYPE lang);
// The language of a platform language identifier (primary language in the low 8 bits):
// German of Switzerland (2055) and Liechtenstein (5127) is Swiss German.
LANGUAGES_TYPE LanguageFromLangId(WORD langId);
// The system's default language identifier, from the locale environment (LC_ALL, LC_MESSAGES,
// LANG, in that order): "de_CH" gives 2055, "de" 1031, "es" 3082, ...; English (1033) when
// the locale names no language or is "C"/"POSIX".
WORD SystemDefaultLangId();

} // namespace pellix::core
