/*
 * Parses translation tables line by line. ParseTranslationTable cuts the text into lines and hands
 * each one to SplitTranslationLine, which picks one of four cases by whether the line starts or
 * ends with a quote. Quoted sides lose their outer quotes and have doubled quotes reduced through
 * ReplaceAll; escapes stay for UnescapeTranslationText. ApplySwissSpelling and DecimalText adjust
 * finished texts for display.
 */
#include "core/classes/app/Translation.h"

#include <string>

namespace pellix::core {
namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty pattern would match at every position without advancing, so the text is returned
    // unchanged.
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    // Matches are replaced left to right without overlap, and the replacement is not searched
    // again: four quotes under "\"\"" -> "\"" give two.
    for (size_t pos; (pos = text.find(from, start)) != std::string_view::npos; start = pos + from.size()) {
        out.append(text.substr(start, pos - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

CString SingleQuotes(std::string_view text)
{
    return CString(ReplaceAll(std::string(text), "\"\"", "\""));
}

// Drops the first (front) or the last (back) character when there is one.
std::string_view DropFront(std::string_view s) { return s.empty() ? s : s.substr(1); }
std::string_view DropBack(std::string_view s) { return s.empty() ? s : s.substr(0, s.size() - 1); }

} // namespace

void SplitTranslationLine(std::string_view line, CString& german, CString& translation)
{
    german.Empty();
    translation.Empty();
    if (line.empty())
        return;
    const bool quotedFront = line.front() == '"';
    // A line of one quote is quoted at both ends; it splits like a quoted pair.
    const bool quotedBack = line.back() == '"';

    if (!quotedFront && !quotedBack) {
        // Unquoted: the first semicolon splits and a whole run of them is skipped, so
        // "Haus;;house" gives "Haus" and "house", and "Haus;" gives an empty translation.
        const size_t sep = line.find(';');
        if (sep == std::string_view::npos) {
            german = CString(line);
            return;
        }
        german = CString(line.substr(0, sep));
        const size_t rest = line.find_first_not_of(';', sep);
        if (rest != std::string_view::npos)
            translation = CString(line.substr(rest));
        return;
    }
    if (quotedFront && quotedBack) {
        // Splitting at quote-semicolon-quote lets a quoted German text hold semicolons:
        // "\"a;b\";\"c\"" splits at index 4 into "a;b" and "c".
        const size_t sep = line.find("\";\"");
        if (sep == std::string_view::npos) {
            german = SingleQuotes(DropFront(line));
            return;
        }
        german = SingleQuotes(DropFront(line.substr(0, sep)));
        translation = SingleQuotes(DropBack(line.substr(sep + 3)));
        return;
    }
    if (quotedFront) {
        // Only the front is quoted: "\"Ja\";yes" gives "Ja" and the unquoted "yes", whose quotes
        // are kept as written.
        const size_t sep = line.find("\";");
        if (sep == std::string_view::npos) {
            german = SingleQuotes(DropFront(line));
            return;
        }
        german = SingleQuotes(DropFront(line.substr(0, sep)));
        translation = CString(line.substr(sep + 2));
        return;
    }
    // Only the back is quoted: "Ja;\"Yes\"" splits at index 2 into "Ja" and "Yes".
    const size_t sep = line.find(";\"");
    if (sep == std::string_view::npos) {
        german = CString(line);
        return;
    }
    german = CString(line.substr(0, sep));
    translation = SingleQuotes(DropBack(line.substr(sep + 2)));
}

CString UnescapeTranslationText(const CString& text)
{
    std::string s(text.View());
    s = ReplaceAll(std::move(s), "\\r\\n", "\r\n");
    s = ReplaceAll(std::move(s), "\\n", "\n");
    s = ReplaceAll(std::move(s), "\\r", "\r");
    s = ReplaceAll(std::move(s), "\"\"", "\"");
    return CString(std::move(s));
}

void ParseTranslationTable(std::string_view text,
                           const std::function<void(const CString& german, const CString& translation)>& add)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // The next line starts after the whole run of CR and LF, so CRLF endings and blank lines
        // give no empty line; only a text that begins with a break reaches the empty check.
        pos = text.find_first_not_of("\r\n", end);
        if (pos == std::string_view::npos)
            pos = text.size();
        if (line.empty())
            continue;
        CString german, translation;
        SplitTranslationLine(line, german, translation);
        add(german, translation);
    }
}

void ApplySwissSpelling(CString& text)
{
    // 0xDF is "ß" in Windows-1252.
    if (text.View().find('\xDF') == std::string_view::npos)
        return;
    text = CString(ReplaceAll(std::string(text.View()), "\xDF", "ss"));
}

CString DecimalText(const CString& number, LANGUAGES_TYPE interfaceLanguage)
{
    // Every number without a table of its own is shown in English (see LanguageCode).
    if (LanguageCode(interfaceLanguage, FALSE) == "en_US")
        return number;
    // Every point becomes a comma: "100.0" gives "100,0" for a German interface.
    CString text = number;
    text.Replace('.', ',');
    return text;
}

} // namespace pellix::core
