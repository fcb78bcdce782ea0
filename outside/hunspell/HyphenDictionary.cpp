#include "outside/hunspell/HyphenDictionary.h"

#include "outside/hunspell/HyphenCache.h"
#include "platform/base/Codepage.h"

#include <hyphen.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        if (!rep && !pos && !cut) // the usual case: no call per word
            return;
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
// Raise kCleanupVersion whenever the clean-up below changes what libhyphen is given: compiled
// caches made under another version are then rebuilt.
// 2: the splitter's own minimums replace the dictionary's in the machine (and so in its cache).
constexpr std::uint32_t kCleanupVersion = 2;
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

// A dictionary's LEFTHYPHENMIN and the like are a typesetter's: they keep "mother" and "happy"
// whole on a line's end. libhyphen takes the larger of them and the caller's, so every level
// gets the splitter's own.
HyphenDict* withOwnMinimums(HyphenDict* dict) {
    for (HyphenDict* level = dict; level; level = level->nextlevel) {
        level->lhmin = HyphenDictionary::kLeftMin;
        level->rhmin = HyphenDictionary::kRightMin;
        level->clhmin = level->crhmin = HyphenDictionary::kCompoundMin;
    }
    return dict;
}

HyphenDict* loadText(std::string& text) {
    if (text.empty())
        text.push_back('\n');
    FILE* f = fmemopen(text.data(), text.size(), "r");
    if (!f)
        return nullptr;
    HyphenDict* dict = hnj_hyphen_load_file(f);
    std::fclose(f);
    return dict;
}

// Scratch space for one word at a time, per thread: segmentation runs for every word of every
// text and may run on several threads. The buffers only grow, so a thread allocates while its
// words get longer and then no more; one that grew past kKeepScratch for a freak word is let go.
struct Scratch {
    std::vector<char> input;   // the word as libhyphen takes it: lower case, in its charset
    std::vector<char> hyphens; // libhyphen's answer, one digit per letter
    std::vector<char> marked;
    std::vector<char> levels;
};
constexpr std::size_t kKeepScratch = 16 * 1024;

thread_local Scratch t_scratch;

// Out of line so that a word costs one look-up of the thread's copy: inlined, the compiler looks
// it up again at every use.
[[gnu::noinline]] Scratch& scratch() {
    return t_scratch;
}

char* atLeast(std::vector<char>& buffer, std::size_t size) {
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

// Only a word of more than kKeepScratch / 8 letters can have grown a buffer past kKeepScratch.
void letGoOfLargeBuffers(Scratch& s, std::size_t wordSize) {
    if (wordSize <= kKeepScratch / 8)
        return;
    for (std::vector<char>* b : {&s.input, &s.hyphens, &s.marked, &s.levels})
        if (b->capacity() > kKeepScratch)
            std::vector<char>().swap(*b);
}

// Windows-1252 byte -> lower-case byte, and -> its UTF-8 form (at most three bytes).
struct CharTables {
    unsigned char lower[256];
    char utf8[256][4];
    unsigned char utf8Size[256];
};

const CharTables& charTables() {
    static const CharTables tables = [] {
        CharTables t{};
        for (int c = 0; c < 256; ++c) {
            t.lower[c] = pellix::Cp1252ToLower(static_cast<unsigned char>(c));
            const char byte = static_cast<char>(c);
            const std::string utf8 = pellix::Cp1252ToUtf8(std::string_view(&byte, 1));
            t.utf8Size[c] = static_cast<unsigned char>(std::min<std::size_t>(utf8.size(), 4));
            std::memcpy(t.utf8[c], utf8.data(), t.utf8Size[c]);
        }
        return t;
    }();
    return tables;
}

// Patterns are lower case only: a capital would match nothing (SILBEN, Ofen). A UTF-8 dictionary
// gets one character per Windows-1252 byte and answers per character, so the digits line up with
// the word either way. The other dictionaries (ISO8859-1) take the bytes as they are: Latin-1 and
// Windows-1252 agree on every letter they share. Returns the size, not counting the NUL.
std::size_t prepareInput(std::string_view word, bool utf8, std::vector<char>& buffer) {
    const CharTables& t = charTables();
    if (!utf8) {
        char* in = atLeast(buffer, word.size() + 1);
        for (std::size_t i = 0; i < word.size(); ++i)
            in[i] = static_cast<char>(t.lower[static_cast<unsigned char>(word[i])]);
        in[word.size()] = '\0';
        return word.size();
    }
    char* in = atLeast(buffer, 4 * word.size() + 1);
    std::size_t size = 0;
    for (const char c : word) {
        const unsigned char lower = t.lower[static_cast<unsigned char>(c)];
        std::memcpy(in + size, t.utf8[lower], 4);
        size += t.utf8Size[lower];
    }
    in[size] = '\0';
    return size;
}

// A first syllable of one letter is a vowel (O|fen, a|gain). Patterns made for typesetting never
// break after a word's first letter, and answer there with breaks no reader makes: s|mall, y|ou.
bool mayStandAlone(unsigned char lower) {
    static constexpr std::string_view kVowels = "aeiou\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                                                "\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\x9C";
    return kVowels.find(static_cast<char>(lower)) != std::string_view::npos;
}

// levels before out, as the entry point always wrote them; the text comes from scratch space,
// never from the word, so buffers that share memory with the word get what they would have.
void copyOut(const char* marked, std::size_t markedSize, const char* digits, std::size_t digitCount, char* levels,
             char* out) {
    if (levels)
        std::memcpy(levels, digits, digitCount + 1);
    if (out)
        std::memcpy(out, marked, markedSize + 1);
}

} // namespace

Segmentation unbroken(std::string_view word) {
    return {std::string(word), std::string(word.empty() ? 0 : word.size() - 1, '0')};
}

void writeUnbroken(std::string_view word, char* levels, char* out) {
    Scratch& s = scratch();
    const std::size_t n = word.size();
    const std::size_t digits = n == 0 ? 0 : n - 1;
    char* marked = atLeast(s.marked, n + 1);
    std::memcpy(marked, word.data(), n);
    marked[n] = '\0';
    char* lev = atLeast(s.levels, digits + 1);
    std::memset(lev, '0', digits);
    lev[digits] = '\0';
    copyOut(marked, n, lev, digits, levels, out);
    letGoOfLargeBuffers(s, n);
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

    // Building the state machine from the patterns takes seconds for a large dictionary; the
    // compiled cache of an unchanged file takes milliseconds. A file that changed while it was
    // read is loaded but not cached.
    const cache::Key key = cache::keyOf(text, static_cast<std::uint64_t>(st.st_size),
                                        std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                        kCleanupVersion);
    const std::string cacheFile = text.size() == std::size_t(st.st_size) ? cache::fileFor(path) : std::string();
    if (!cacheFile.empty()) {
        if (HyphenDict* cached = cache::readFile(cacheFile, key))
            return std::unique_ptr<HyphenDictionary>(new HyphenDictionary(withOwnMinimums(cached), true));
    }

    if (auto cleaned = withoutRepeatedPatterns(text))
        text = std::move(*cleaned);
    HyphenDict* dict = withOwnMinimums(loadText(text));
    if (!dict)
        return nullptr;
    if (!cacheFile.empty()) {
        if (const std::string bytes = cache::serialize(dict, key); !bytes.empty())
            cache::writeFile(cacheFile, bytes);
    }
    return std::unique_ptr<HyphenDictionary>(new HyphenDictionary(dict, false));
}

HyphenDictionary::~HyphenDictionary() {
    hnj_hyphen_free(m_dict);
}

bool HyphenDictionary::loadedFromCache() const {
    return m_fromCache;
}

bool HyphenDictionary::isUtf8() const {
    return m_dict->utf8 != 0;
}

Segmentation HyphenDictionary::hyphenate(std::string_view word) const {
    if (word.empty())
        return unbroken(word);
    std::string marked(2 * word.size() + 1, '\0');
    std::string levels(word.size(), '\0');
    hyphenateInto(word, levels.data(), marked.data());
    marked.resize(std::strlen(marked.c_str()));
    levels.resize(word.size() - 1);
    return {std::move(marked), std::move(levels)};
}

void HyphenDictionary::hyphenateInto(std::string_view word, char* levels, char* out) const {
    const std::size_t n = word.size();
    if (n == 0) {
        writeUnbroken(word, levels, out);
        return;
    }
    Scratch& s = scratch();
    const std::size_t inputSize = prepareInput(word, m_dict->utf8 != 0, s.input);
    char* hyphens = atLeast(s.hyphens, inputSize + 5);
    std::memset(hyphens, '0', inputSize + 5);
    Replacements r;
    r.count = inputSize;
    const int rc = hnj_hyphen_hyphenate3(m_dict, s.input.data(), static_cast<int>(inputSize), hyphens, nullptr,
                                         &r.rep, &r.pos, &r.cut, kLeftMin, kRightMin, kCompoundMin, kCompoundMin);
    if (rc != 0) {
        writeUnbroken(word, levels, out);
        return;
    }

    char* marked = atLeast(s.marked, 2 * n);
    char* lev = atLeast(s.levels, n);
    std::size_t size = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        marked[size++] = word[i];
        const char d = hyphens[i];
        // Even levels forbid a break; only odd ones are breaks.
        const bool breaks = d >= '1' && d <= '9' && (d - '0') % 2 == 1 &&
                            (i > 0 || mayStandAlone(charTables().lower[static_cast<unsigned char>(word[0])]));
        lev[i] = breaks ? d : '0';
        if (breaks)
            marked[size++] = '=';
    }
    marked[size++] = word[n - 1];
    marked[size] = '\0';
    lev[n - 1] = '\0';
    copyOut(marked, size, lev, n - 1, levels, out);
    letGoOfLargeBuffers(s, n);
}

} // namespace hunspell
