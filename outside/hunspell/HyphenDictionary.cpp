#include "outside/hunspell/HyphenDictionary.h"

#include "platform/base/Codepage.h"

#include <hyphen.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace hunspell {

namespace {

// Frees what libhyphen allocates for non-standard breaks (Schiff-fahrt style replacements);
// we use only the plain break levels, which keeps every break a single '=' between two letters.
struct Replacements {
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    std::size_t count = 0;
    ~Replacements() {
        if (rep)
            for (std::size_t i = 0; i < count; ++i)
                std::free(rep[i]);
        std::free(rep);
        std::free(pos);
        std::free(cut);
    }
};

// libhyphen reads a dictionary in pieces of at most 99 bytes (the first line: 19) and, when two
// pattern lines share their letters, overwrites the first one's strings without freeing them.
// Keeping only the last of such lines gives the same dictionary without the leak. Dictionaries
// whose lines do not fit those pieces are left as they are.
constexpr std::size_t kCharsetPiece = 19;
constexpr std::size_t kLinePiece = 99;
// Real dictionaries are about a megabyte.
constexpr off_t kMaxFileSize = 64 * 1024 * 1024;

std::string_view nextPiece(std::string_view text, std::size_t& at, std::size_t limit) {
    const std::size_t start = at;
    while (at < text.size() && at - start < limit) {
        if (text[at++] == '\n')
            break;
    }
    return text.substr(start, at - start);
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// What libhyphen files a line under; empty when the line never replaces an earlier one.
std::string repeatKey(std::string_view line) {
    if (startsWith(line, "NEXTLEVEL") || startsWith(line, "%") || startsWith(line, "LEFTHYPHENMIN") ||
        startsWith(line, "RIGHTHYPHENMIN") || startsWith(line, "COMPOUNDLEFTHYPHENMIN") ||
        startsWith(line, "COMPOUNDRIGHTHYPHENMIN"))
        return {};
    if (startsWith(line, "NOHYPHEN"))
        return "\x01NOHYPHEN";
    std::string key = "\x02"; // an empty pattern still counts
    for (const char c : line.substr(0, line.find('/'))) {
        if (static_cast<unsigned char>(c) <= ' ')
            break;
        if (c < '0' || c > '9')
            key += c;
    }
    return key;
}

std::optional<std::string> withoutRepeatedPatterns(std::string_view text) {
    std::size_t at = 0;
    const std::string_view charset = nextPiece(text, at, kCharsetPiece);
    struct Line {
        std::string_view text;
        std::string key;
        int level;
    };
    std::vector<Line> lines;
    int level = 0;
    while (at < text.size()) {
        const std::string_view line = nextPiece(text, at, kLinePiece);
        if (line.size() == kLinePiece && line.back() != '\n' && at < text.size())
            return std::nullopt;
        if (startsWith(line, "NEXTLEVEL"))
            ++level;
        lines.push_back({line, repeatKey(line), level});
    }
    std::string out(charset);
    out.reserve(text.size());
    std::set<std::pair<int, std::string>> seen;
    std::vector<bool> keep(lines.size(), true);
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (!lines[i].key.empty() && !seen.emplace(lines[i].level, lines[i].key).second)
            keep[i] = false;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (keep[i]) {
            out += lines[i].text;
            if (out.back() != '\n')
                out += '\n';
        }
    }
    return out;
}

HyphenDict* loadText(std::string& text) {
    if (text.empty())
        text = "\n";
    FILE* f = fmemopen(text.data(), text.size(), "r");
    if (!f)
        return nullptr;
    HyphenDict* dict = hnj_hyphen_load_file(f);
    std::fclose(f);
    return dict;
}

} // namespace

Segmentation unbroken(std::string_view word) {
    return {std::string(word), std::string(word.empty() ? 0 : word.size() - 1, '0')};
}

std::unique_ptr<HyphenDictionary> HyphenDictionary::load(const std::string& path) {
    // libhyphen would happily read a folder or a device as an empty dictionary.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return nullptr;
    if (auto cleaned = withoutRepeatedPatterns(text))
        text = std::move(*cleaned);
    HyphenDict* dict = loadText(text);
    if (!dict)
        return nullptr;
    return std::unique_ptr<HyphenDictionary>(new HyphenDictionary(dict));
}

HyphenDictionary::~HyphenDictionary() {
    hnj_hyphen_free(m_dict);
}

bool HyphenDictionary::isUtf8() const {
    return m_dict->utf8 != 0;
}

Segmentation HyphenDictionary::hyphenate(std::string_view word) const {
    // Patterns are lower case only: a capital would match nothing (SILBEN, Ofen).
    std::string lower(word);
    pellix::Cp1252MakeLower(lower);
    // A UTF-8 dictionary gets one character per Windows-1252 byte and answers per character, so
    // the digits line up with the word either way. The other dictionaries (ISO8859-1) take the
    // bytes as they are: Latin-1 and Windows-1252 agree on every letter they share.
    const std::string input = isUtf8() ? pellix::Cp1252ToUtf8(lower) : lower;

    std::vector<char> hyphens(input.size() + 5, '0');
    Replacements r;
    r.count = input.size();
    const int rc = hnj_hyphen_hyphenate3(m_dict, input.data(), static_cast<int>(input.size()), hyphens.data(),
                                         nullptr, &r.rep, &r.pos, &r.cut, kLeftMin, kRightMin, kCompoundMin,
                                         kCompoundMin);
    Segmentation s = unbroken(word);
    if (rc != 0)
        return s;

    s.marked.clear();
    s.marked.reserve(2 * word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        s.marked += word[i];
        if (i + 1 == word.size())
            break;
        const char d = hyphens[i];
        // Even levels forbid a break; only odd ones are breaks.
        if (d >= '1' && d <= '9' && (d - '0') % 2 == 1) {
            s.levels[i] = d;
            s.marked += '=';
        }
    }
    return s;
}

} // namespace hunspell
