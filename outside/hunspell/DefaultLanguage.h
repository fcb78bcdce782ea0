#pragma once
// Which of the system's dictionary languages suits a user.
#include <functional>
#include <string>
#include <string_view>

namespace hunspell {

// The language codes of the system, in the order they are offered when the locale names none.
inline constexpr const char* kLanguageCodes[] = {"de_DE", "de_CH", "en_US", "es_ANY", "it_IT", "pt_BR"};

// The code for a POSIX locale name ("de_CH.UTF-8", "pt_PT@euro", "en"), or nullptr when its
// language has no dictionary of ours.
const char* languageForLocale(std::string_view locale);

// The locale's language when its dictionary is installed; a German-speaking Swiss user without
// de_CH gets de_DE. Else the first installed code; "de_DE" when none is.
const char* defaultLanguage(std::string_view locale, const std::function<bool(const char* code)>& installed);

// The user's locale for messages: LC_ALL, LC_MESSAGES, then LANG (the first one set).
std::string userLocale();

// This library's folder, found from its own file (never the current folder).
std::string libraryFolder();
// Where the dictionaries lie: the installation's data folder for an installed library, else the
// library's own folder.
std::string dataFolder();

// The dictionary file of a code beside this library: DIC/HyphenationLists/hyph_<code>.dic.
std::string dictionaryPath(const std::string& folder, std::string_view code);

} // namespace hunspell
