#pragma once
// Translation tables: "<code>.csv" files of German texts and their translations, one pair per
// line, read as Windows-1252 bytes. Only the parsing lives here; the maps and the lookups are
// the application object's (CWinAppEx).
#include "core/classes/app/Languages.h"
#include "platform/base/String.h"

#include <functional>
#include <string_view>

namespace pellix::core {

// The markers a table may hold instead of a translation.
inline constexpr const char* kTranslationKeepGerman = "[#]"; // the German text stays
inline constexpr const char* kTranslationSilent = "[*]";     // seen, not translated yet

// Splits one table line (no CR or LF in it) into the German text and its translation. Either
// side may be quoted; a quoted side writes a quote twice. A line without a separator gives an
// empty translation. Escapes ("\r", "\n") are left for UnescapeTranslationText.
void SplitTranslationLine(std::string_view line, CString& german, CString& translation);

// "\r\n", "\n" and "\r" written with backslashes become real line breaks, and every doubled
// quote becomes one.
CString UnescapeTranslationText(const CString& text);

// Hands every pair of a table's text to `add` in file order. Lines end at any run of CR and LF;
// empty lines are skipped. Malformed lines never fail: they give a pair by the same rules.
void ParseTranslationTable(std::string_view text,
                           const std::function<void(const CString& german, const CString& translation)>& add);

// Swiss German is written without "ß": every one becomes "ss".
void ApplySwissSpelling(CString& text);

// A number made with a decimal point ("100.0"), written as the interface language writes it: a
// decimal comma in every language but English (and the numbers shown in English).
CString DecimalText(const CString& number, LANGUAGES_TYPE interfaceLanguage);

} // namespace pellix::core
