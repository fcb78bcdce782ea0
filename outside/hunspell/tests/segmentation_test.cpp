// Words against a hand-made pattern file, once as ISO8859-1 and once as UTF-8.
#include "outside/hunspell/Hunspell.h"
#include "outside/hunspell/HyphenDictionary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

struct Expected {
    const char* word; // Windows-1252
    const char* marked;
    const char* levels;
};

// The patterns: l3b, 1n., o1f, a9b, ü1b, e2r, r7m and the replacement c1k/k=k,1,1.
const Expected kWords[] = {
    {"Silben", "Sil=ben", "00300"},         // level passed through; "1n." falls under the right minimum
    {"SILBEN", "SIL=BEN", "00300"},         // patterns are lower case
    {"Ofen", "O=fen", "100"},               // one-letter first syllable
    {"Abend", "A=bend", "9000"},
    {"\xDC" "bermut", "\xDC=ber=mut", "100700"}, // Ü, and the even level after "e" is no break
    {"\xFC" "bermut", "\xFC=ber=mut", "100700"},
    {"Zucker", "Zuc=ker", "00100"},         // the replacement is ignored, the break stays plain
    {"Haus", "Haus", "000"},
    {"x", "x", ""},
};

class TinyDictionary : public ::testing::TestWithParam<const char*> {
protected:
    std::string path() const { return std::string(HUNSPELL_TEST_DATA) + "/" + GetParam(); }
};

TEST_P(TinyDictionary, SplitsWordsInTheirOwnLetters) {
    auto dict = hunspell::HyphenDictionary::load(path());
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->isUtf8(), std::string(GetParam()).find("utf8") != std::string::npos);
    for (const auto& e : kWords) {
        SCOPED_TRACE(e.word);
        const auto s = dict->hyphenate(e.word);
        EXPECT_EQ(s.marked, e.marked);
        EXPECT_EQ(s.levels, e.levels);
    }
}

// The caller sizes its buffers from the word: levels n+1, out 2n+1. Nothing may go past them.
TEST_P(TinyDictionary, EntryPointStaysInsideTheCallersBuffers) {
    ASSERT_EQ(HunspellInitializeHyphora(path().c_str()), 1);
    for (const auto& e : kWords) {
        SCOPED_TRACE(e.word);
        const std::size_t n = std::strlen(e.word);
        std::vector<char> levels(n + 1 + 8, '#');
        std::vector<char> out(2 * n + 1 + 8, '#');
        EXPECT_EQ(HunspellGetWortSegmentierung(e.word, levels.data(), out.data()), 1);
        EXPECT_STREQ(levels.data(), e.levels);
        EXPECT_STREQ(out.data(), e.marked);
        for (std::size_t i = n + 1; i < levels.size(); ++i)
            ASSERT_EQ(levels[i], '#');
        for (std::size_t i = 2 * n + 1; i < out.size(); ++i)
            ASSERT_EQ(out[i], '#');
    }
    HunspellUnInitialize();
}

TEST_P(TinyDictionary, LongWordsSplitLikeShortOnes) {
    auto dict = hunspell::HyphenDictionary::load(path());
    ASSERT_TRUE(dict);
    std::string word, marked, levels;
    for (int i = 0; i < 60; ++i) {
        word += "Silben";
        marked += "Sil=ben";
        levels += i ? "000300" : "00300";
    }
    const auto s = dict->hyphenate(word);
    EXPECT_EQ(s.marked, marked);
    EXPECT_EQ(s.levels, levels);
}

// Every thread splits in scratch space of its own, and a word may be split into its own buffer.
TEST_P(TinyDictionary, ThreadsAndSharedBuffersGetTheirOwnAnswers) {
    ASSERT_EQ(HunspellInitializeHyphora(path().c_str()), 1);
    const auto dict = hunspell::HyphenDictionary::load(path()); // asked without the entry point's lock
    ASSERT_TRUE(dict);
    std::string longWord, longMarked;
    for (int i = 0; i < 40; ++i) {
        longWord += "Silben";
        longMarked += "Sil=ben";
    }
    std::atomic<int> wrong{0};
    auto splitMany = [&] {
        for (int round = 0; round < 50; ++round) {
            for (const auto& e : kWords) {
                // The word's own buffer receives the marked word.
                char buffer[64];
                char levels[64];
                std::strcpy(buffer, e.word);
                HunspellGetWortSegmentierung(buffer, levels, buffer);
                if (std::strcmp(buffer, e.marked) != 0 || std::strcmp(levels, e.levels) != 0)
                    ++wrong;
            }
            std::vector<char> out(2 * longWord.size() + 1), levels(longWord.size() + 1);
            HunspellGetWortSegmentierung(longWord.c_str(), levels.data(), out.data());
            if (out.data() != longMarked)
                ++wrong;
            for (const auto& e : kWords)
                if (dict->hyphenate(e.word).marked != e.marked)
                    ++wrong;
            if (dict->hyphenate(longWord).marked != longMarked)
                ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(splitMany);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    HunspellUnInitialize();
}

INSTANTIATE_TEST_SUITE_P(Charsets, TinyDictionary, ::testing::Values("tiny_latin1.dic", "tiny_utf8.dic"),
                         [](const auto& info) { return std::string(info.param).substr(5, 5) == "latin" ? "Latin1" : "Utf8"; });

} // namespace

// Dictionaries may name the same letters twice (the German one does). The later line counts, as
// libhyphen has it, and loading must not leak the earlier one.
TEST(RepeatedPatterns, TheLastLineCountsPerLevel) {
    const struct {
        const char* name;
        const char* text;
        const char* levels; // for "silben"
    } cases[] = {
        {"later wins", "ISO8859-1\nl1b\nl3b\n", "00300"},
        {"later removes", "ISO8859-1\nl3b\nl0b\n", "00000"},
        {"blank and comment lines", "ISO8859-1\n\n\nl3b\n% c\n% c\n\n", "00300"},
        {"each level keeps its own", "ISO8859-1\nl3b\nNOHYPHEN -\nNOHYPHEN -\nNEXTLEVEL\nl1b\nl1b\n", "00300"},
        {"line without end", "ISO8859-1\nl1b\nl3b", "00300"},
    };
    // A file of this process: another build's run of this test uses the same temporary folder.
    const auto file =
        std::filesystem::temp_directory_path() / ("hunspell-repeated-test-" + std::to_string(::getpid()) + ".dic");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary) << c.text;
        auto dict = hunspell::HyphenDictionary::load(file.string());
        ASSERT_TRUE(dict);
        EXPECT_EQ(dict->hyphenate("silben").levels, c.levels);
    }
    std::filesystem::remove(file);
}
