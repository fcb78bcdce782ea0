// The compiled cache of the hyphenation state machine: a second load of an unchanged dictionary
// comes from the cache and answers exactly as a load from the patterns; anything stale or broken
// about the cache gives a load from the patterns and a new cache.
#include "outside/hunspell/HyphenCache.h"
#include "outside/hunspell/HyphenDictionary.h"
#include "platform/base/Codepage.h"

#include <hyphen.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using hunspell::HyphenDictionary;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A scratch folder holding the dictionary under test and, as $XDG_CACHE_HOME, the cache.
class ScratchCache {
public:
    ScratchCache() {
        std::string pattern = (fs::temp_directory_path() / "hunspell-cache-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        fs::create_directories(m_root / "dic");
        if (const char* saved = std::getenv("XDG_CACHE_HOME"))
            m_saved = saved;
        m_hadSaved = std::getenv("XDG_CACHE_HOME") != nullptr;
        setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
    }
    ~ScratchCache() {
        if (m_hadSaved)
            setenv("XDG_CACHE_HOME", m_saved.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        fs::remove_all(m_root);
    }
    fs::path root() const { return m_root; }
    // The fixture copied in as hyph_xx_XX.dic, so that tests may change it.
    fs::path copy(const fs::path& from) const {
        const fs::path to = m_root / "dic" / "hyph_xx_XX.dic";
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // The one cache file there is, or an empty path.
    fs::path cacheFile() const {
        const fs::path dir = m_root / "cache" / "pellix" / "hyphenation";
        if (!fs::is_directory(dir))
            return {};
        fs::path found;
        for (const auto& e : fs::directory_iterator(dir))
            found = e.path();
        return found;
    }

private:
    fs::path m_root;
    std::string m_saved;
    bool m_hadSaved = false;
};

// Words that touch every pattern of the fixtures, the replacement one among them.
const char* const kFixtureWords[] = {"Silben", "SILBEN", "Ofen", "Abend", ("\xDC" "bermut"), "Zucker", "Haus",
                                     "x", "Lieb-lingsk'uchen", "cucker"};

std::vector<hunspell::Segmentation> answers(const HyphenDictionary& dict) {
    std::vector<hunspell::Segmentation> all;
    for (const char* w : kFixtureWords)
        all.push_back(dict.hyphenate(w));
    return all;
}

bool same(const std::vector<hunspell::Segmentation>& a, const std::vector<hunspell::Segmentation>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].marked != b[i].marked || a[i].levels != b[i].levels)
            return false;
    return true;
}

timespec mtimeOf(const fs::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mtim;
}

void setMtime(const fs::path& file, timespec when) {
    const timespec times[2] = {when, when};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

std::uint32_t get32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

void set32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Where one level's parts lie in a cache file (the layout HyphenCache.cpp writes).
struct Level {
    std::size_t counts;      // state count, transition count, string bytes
    std::size_t records;     // 14 bytes per state
    std::size_t transitions; // 5 bytes each
    std::size_t strings;
    std::uint32_t states;
};

std::vector<Level> levelsOf(const std::string& b) {
    std::vector<Level> levels;
    std::size_t at = 80;
    const std::uint32_t count = get32(b, at);
    at += 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        at += 33 + get32(b, at + 29); // fixed fields, then the nohyphen texts
        Level l{};
        l.counts = at;
        l.states = get32(b, at);
        l.records = at + 12;
        l.transitions = l.records + 14 * std::size_t(l.states);
        l.strings = l.transitions + 5 * std::size_t(get32(b, at + 4));
        levels.push_back(l);
        at = l.strings + get32(b, at + 8);
    }
    return levels;
}

class CompiledCache : public ::testing::TestWithParam<const char*> {
protected:
    fs::path fixture() const { return fs::path(HUNSPELL_TEST_DATA) / GetParam(); }
};

} // namespace

TEST_P(CompiledCache, SecondLoadComesFromTheCacheWithTheSameAnswers) {
    ScratchCache scratch;
    const fs::path dic = scratch.copy(fixture());
    const auto cold = HyphenDictionary::load(dic.string());
    ASSERT_TRUE(cold);
    EXPECT_FALSE(cold->loadedFromCache());
    const fs::path cache = scratch.cacheFile();
    ASSERT_FALSE(cache.empty());
    EXPECT_EQ(cache.filename().string().substr(0, 6), "xx_XX-"); // the language code, then the path's hash
    const auto cached = HyphenDictionary::load(dic.string());
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->loadedFromCache());
    EXPECT_EQ(cached->isUtf8(), cold->isUtf8());
    EXPECT_TRUE(same(answers(*cold), answers(*cached)));
    // Nothing is written beside the dictionary.
    EXPECT_EQ(std::distance(fs::directory_iterator(dic.parent_path()), fs::directory_iterator()), 1);
}

// Each change to what the cache was made from gives a load from the patterns and a new cache.
TEST_P(CompiledCache, StaleKeysGiveAFreshLoadAndANewCache) {
    const struct {
        const char* name;
        std::string (*change)(std::string text); // nullptr: the content stays
        long shiftSeconds;
        const char* silbenLevels; // afterwards
    } cases[] = {
        {"other content, same size and time",
         [](std::string t) { t.replace(t.find("l3b"), 3, "l5b"); return t; }, 0, "00500"},
        {"time alone", nullptr, 1, "00300"},
        {"charset", [](std::string t) { t[t.find('\n') - 1] ^= 1; return t; }, 0, "00300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchCache scratch;
        const fs::path dic = scratch.copy(fixture());
        ASSERT_TRUE(HyphenDictionary::load(dic.string()));
        const std::string before = readAll(scratch.cacheFile());
        const timespec when = mtimeOf(dic);
        if (c.change)
            writeAll(dic, c.change(readAll(dic)));
        setMtime(dic, {when.tv_sec + c.shiftSeconds, when.tv_nsec});

        const auto fresh = HyphenDictionary::load(dic.string());
        ASSERT_TRUE(fresh);
        EXPECT_FALSE(fresh->loadedFromCache());
        EXPECT_EQ(fresh->hyphenate("silben").levels, c.silbenLevels);
        EXPECT_NE(readAll(scratch.cacheFile()), before);
        const auto again = HyphenDictionary::load(dic.string());
        EXPECT_TRUE(again->loadedFromCache());
        EXPECT_TRUE(same(answers(*fresh), answers(*again)));
    }
}

// A broken cache is read as no cache: the patterns are loaded, answer as ever, and the cache is
// written anew. "sealed" rows recompute the cache's own hash of its body, so that the damage has
// to be found by the checks of the structure behind it.
TEST_P(CompiledCache, BrokenCachesFallBackToTheSameAnswers) {
    ScratchCache scratch;
    const fs::path dic = scratch.copy(fixture());
    const auto reference = HyphenDictionary::load(dic.string());
    ASSERT_TRUE(reference);
    const fs::path cache = scratch.cacheFile();
    const std::string good = readAll(cache);
    const std::vector<Level> levels = levelsOf(good);
    ASSERT_EQ(levels.size(), 2u);
    const Level& words = levels[1]; // the file's own patterns (the other level is libhyphen's default)
    // State 0's first transition leads to the state of "l", whose only transition leads on to "lb".
    auto transitionFrom = [&](const std::string& b, std::uint32_t state) {
        std::size_t first = 0;
        for (std::uint32_t i = 0; i < state; ++i)
            first += get32(b, words.records + 14 * i + 4);
        return words.transitions + 5 * first;
    };
    auto stateOf = [&](const std::string& b, char ch) {
        for (std::size_t at = transitionFrom(b, 0);; at += 5)
            if (b[at] == ch)
                return get32(b, at + 1);
    };

    struct Case {
        std::string name;
        std::string bytes;
        bool reseal;
    };
    std::vector<Case> cases;
    for (int tenth = 0; tenth < 10; ++tenth) {
        cases.push_back({"truncated to " + std::to_string(tenth) + "/10", good.substr(0, good.size() * tenth / 10), false});
        cases.push_back({"truncated to " + std::to_string(tenth) + "/10, sealed", good.substr(0, good.size() * tenth / 10), true});
    }
    auto changed = [&](const char* name, auto change) {
        std::string b = good;
        change(b);
        cases.push_back({name, b, true});
    };
    changed("state count raised", [&](std::string& b) { set32(b, words.counts, words.states + 1); });
    changed("transition count raised", [&](std::string& b) { set32(b, words.counts + 4, get32(b, words.counts + 4) + 1); });
    changed("a state's transitions raised", [&](std::string& b) { set32(b, words.records + 4, get32(b, words.records + 4) + 1); });
    changed("string bytes raised", [&](std::string& b) { set32(b, words.counts + 8, get32(b, words.counts + 8) + 1); });
    changed("state index out of range", [&](std::string& b) { set32(b, transitionFrom(b, 0) + 1, words.states); });
    changed("transition to itself", [&](std::string& b) {
        const std::uint32_t l = stateOf(b, 'l');
        set32(b, transitionFrom(b, l) + 1, l);
    });
    changed("fallback to a longer string", [&](std::string& b) {
        const std::uint32_t l = stateOf(b, 'l');
        set32(b, words.records + 14 * l, get32(b, transitionFrom(b, l) + 1));
    });
    changed("match without terminator", [&](std::string& b) {
        const std::size_t end = b.find('\0', words.strings);
        b[end] = '1';
    });
    changed("level count raised", [&](std::string& b) { set32(b, 80, 3); });
    changed("bytes after the end", [&](std::string& b) { b += '\0'; });
    {
        std::string b = good;
        b[words.strings] ^= 1;
        cases.push_back({"a digit changed, not sealed", b, false});
        b = good;
        b[8] ^= 1;
        cases.push_back({"other format version", b, true});
    }

    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reseal)
            hunspell::cache::seal(c.bytes);
        writeAll(cache, c.bytes);
        const auto dict = HyphenDictionary::load(dic.string());
        ASSERT_TRUE(dict);
        EXPECT_FALSE(dict->loadedFromCache());
        EXPECT_TRUE(same(answers(*dict), answers(*reference)));
        EXPECT_EQ(readAll(cache), good);
    }
}

// A cache folder that cannot be made changes nothing but the speed.
TEST_P(CompiledCache, WithoutACacheFolderLoadsFromThePatterns) {
    ScratchCache scratch;
    const fs::path dic = scratch.copy(fixture());
    writeAll(scratch.root() / "cache", "a file where the folder would be");
    const auto reference = HyphenDictionary::load(dic.string());
    ASSERT_TRUE(reference);
    const auto again = HyphenDictionary::load(dic.string());
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->loadedFromCache());
    EXPECT_TRUE(same(answers(*again), answers(*reference)));
}

// A dictionary's typesetting minimums (here 3 and 4) would keep every fixture word whole. The
// splitter's own hold on a load from the patterns, from the cache it wrote, and from a cache an
// earlier version wrote with the dictionary's minimums in it.
TEST_P(CompiledCache, TheSplittersMinimumsHoldOverTheDictionarys) {
    ScratchCache scratch;
    const fs::path dic = scratch.copy(fixture());
    const std::string plain = readAll(dic);
    const std::size_t charsetEnd = plain.find('\n') + 1;
    writeAll(dic, plain.substr(0, charsetEnd) +
                      "LEFTHYPHENMIN 3\nRIGHTHYPHENMIN 4\nCOMPOUNDLEFTHYPHENMIN 3\nCOMPOUNDRIGHTHYPHENMIN 4\n" +
                      plain.substr(charsetEnd));
    const struct {
        const char* word;
        const char* marked;
    } words[] = {{"Ofen", "O=fen"}, {"Abend", "A=bend"}, {"Silben", "Sil=ben"}};
    auto splitsAll = [&](const HyphenDictionary& dict) {
        for (const auto& w : words)
            EXPECT_EQ(dict.hyphenate(w.word).marked, w.marked) << w.word;
    };

    const auto cold = HyphenDictionary::load(dic.string());
    ASSERT_TRUE(cold);
    splitsAll(*cold);
    const auto cached = HyphenDictionary::load(dic.string());
    ASSERT_TRUE(cached);
    ASSERT_TRUE(cached->loadedFromCache());
    splitsAll(*cached);

    // The cache as the version before wrote it: libhyphen's machine, minimums and all.
    const std::string text = readAll(dic);
    struct stat st {};
    ASSERT_EQ(::stat(dic.c_str(), &st), 0);
    const auto key = hunspell::cache::keyOf(text, static_cast<std::uint64_t>(st.st_size),
                                            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, 1);
    const std::unique_ptr<HyphenDict, void (*)(HyphenDict*)> raw(hnj_hyphen_load(dic.c_str()), &hnj_hyphen_free);
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->lhmin, 3);
    writeAll(scratch.cacheFile(), hunspell::cache::serialize(raw.get(), key));
    const auto upgraded = HyphenDictionary::load(dic.string());
    ASSERT_TRUE(upgraded);
    splitsAll(*upgraded);
}

INSTANTIATE_TEST_SUITE_P(Charsets, CompiledCache, ::testing::Values("tiny_latin1.dic", "tiny_utf8.dic"),
                         [](const auto& info) { return std::string(info.param).substr(5, 5) == "latin" ? "Latin1" : "Utf8"; });

// The installed dictionaries, each loaded once from its patterns and once from the cache: the
// cache holds the very state machine the patterns build, and both split alike the words that
// reach each of its patterns and a sample of made-up words.
class InstalledDictionary : public ::testing::TestWithParam<const char*> {};

namespace {

// Word-like Windows-1252 text from a fixed seed: letters of the five languages, vowels more often,
// capitals, and now and then a hyphen, an apostrophe or a digit.
class Words {
public:
    explicit Words(std::uint64_t seed) : m_state(seed) {}
    std::string next() {
        static constexpr char kLetters[] = "aaeeeiioouubcdfghjklmnnprrssttvwxyz"
                                           "\xE4\xF6\xFC\xDF\xE9\xE8\xE0\xE7\xF1\xED\xF3\xFA\xE3\xF5\xE2\xEA\xF4";
        static constexpr char kOthers[] = "-'0";
        const std::uint64_t r = step();
        std::string word(1 + r % 20, ' ');
        for (char& c : word) {
            const std::uint64_t x = step();
            c = (x & 0xFF) < 3 ? kOthers[(x >> 8) % 3] : kLetters[(x >> 8) % (sizeof kLetters - 1)];
        }
        if ((r >> 32) % 4 == 0)
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        return word;
    }

private:
    std::uint64_t step() { // splitmix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t m_state;
};

// One word per pattern of a dictionary file: the pattern's letters, without its digits and word
// boundaries, in Windows-1252. libhyphen reads the word with a boundary on either side, so it
// walks the machine through the pattern's states and ends on its match.
std::vector<std::string> patternWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line); // the charset
    const bool utf8 = line.rfind("UTF-8", 0) == 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '%' || std::isupper(static_cast<unsigned char>(line[0])))
            continue; // comments and keywords (NEXTLEVEL, NOHYPHEN, LEFTHYPHENMIN ...)
        std::string word;
        for (const char c : line.substr(0, line.find('/'))) { // a replacement after '/' is no letter
            if (static_cast<unsigned char>(c) <= ' ')
                break;
            if (c != '.' && (c < '0' || c > '9'))
                word += c;
        }
        if (utf8)
            word = pellix::Utf8ToCp1252(word);
        if (!word.empty())
            words.push_back(std::move(word));
    }
    return words;
}

// How many made-up words each dictionary is asked: a million in the long run
// (scripts/hyphen-cache-long.sh), which is too slow for every build.
std::size_t sampleSize() {
    const char* n = std::getenv("PELLIX_HYPHEN_WORDS");
    return n ? std::strtoull(n, nullptr, 10) : 20000;
}

} // namespace

TEST_P(InstalledDictionary, CacheHoldsTheMachineOfThePatternsAndSplitsAlike) {
    const fs::path file = fs::path(HUNSPELL_SYSTEM_DICTIONARIES) / GetParam();
    ASSERT_TRUE(fs::exists(file)) << file << " is not installed";
    ScratchCache scratch;
    const auto cold = HyphenDictionary::load(file.string());
    ASSERT_TRUE(cold);
    ASSERT_FALSE(cold->loadedFromCache());
    const auto cached = HyphenDictionary::load(file.string());
    ASSERT_TRUE(cached);
    ASSERT_TRUE(cached->loadedFromCache());

    // The cache is the machine built from the patterns, written down field by field; the machine
    // read back from it writes the same bytes again, so it equals that one state for state.
    const std::string bytes = readAll(scratch.cacheFile());
    const auto key = hunspell::cache::storedKey(bytes);
    ASSERT_TRUE(key);
    const std::unique_ptr<HyphenDict, void (*)(HyphenDict*)> machine(hunspell::cache::deserialize(bytes, *key),
                                                                     &hnj_hyphen_free);
    ASSERT_TRUE(machine);
    EXPECT_TRUE(hunspell::cache::serialize(machine.get(), *key) == bytes);

    // The words show what the machine's header fields do with it, on every pattern at least once.
    std::vector<std::string> words = patternWords(readAll(file));
    const std::size_t patterns = words.size();
    ASSERT_GT(patterns, 100u);
    Words madeUp(20261214);
    for (std::size_t i = sampleSize(); i > 0; --i)
        words.push_back(madeUp.next());
    std::vector<char> levelsA, levelsB, outA, outB;
    std::size_t differences = 0;
    std::size_t split = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        for (auto* b : {&levelsA, &levelsB})
            b->resize(word.size() + 1);
        for (auto* b : {&outA, &outB})
            b->resize(2 * word.size() + 1);
        cold->hyphenateInto(word, levelsA.data(), outA.data());
        cached->hyphenateInto(word, levelsB.data(), outB.data());
        split += i >= patterns && std::strlen(outA.data()) > word.size();
        if (std::strcmp(levelsA.data(), levelsB.data()) != 0 || std::strcmp(outA.data(), outB.data()) != 0) {
            if (++differences <= 5)
                ADD_FAILURE() << word << ": " << outA.data() << " from the patterns, " << outB.data() << " from the cache";
        }
    }
    EXPECT_EQ(differences, 0u);
    if (words.size() > patterns) {
        EXPECT_GT(split, (words.size() - patterns) / 10) << "too few of the made-up words have a break to show anything";
    }
}

INSTANTIATE_TEST_SUITE_P(System, InstalledDictionary,
                         ::testing::Values("hyph_de_DE.dic", "hyph_en_US.dic", "hyph_es_ES.dic", "hyph_it_IT.dic",
                                           "hyph_pt_BR.dic"),
                         [](const auto& info) { return std::string(info.param).substr(5, 5); });
