// The real dictionaries, found the way the syllable splitter finds them: a relative path with
// '\' separators, counted from the library's folder.
#include "outside/hunspell/Hunspell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(GermanDictionary, SplitsTheReadersWords) {
    ASSERT_EQ(HunspellInitializeHyphora("DIC\\HyphenationLists\\hyph_de_DE.dic"), 1)
        << "hyphen-de not installed or DIC/HyphenationLists not laid out";
    const struct {
        const char* word;
        const char* marked;
    } cases[] = {
        {"Silben", "Sil=ben"},
        {"SILBEN", "SIL=BEN"},
        {"Ofen", "O=fen"},
        {"Abend", "A=bend"},
        {"Ruine", "Ru=i=ne"},
        {"Stra\xDF" "e", "Stra=\xDF" "e"},
        {"\xDC" "bermut", "\xDC" "ber=mut"}, // the patterns keep Ü with "ber"
        {"Lesen", "Le=sen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::size_t n = std::strlen(c.word);
        std::vector<char> levels(n + 1), out(2 * n + 1);
        EXPECT_EQ(HunspellGetWortSegmentierung(c.word, levels.data(), out.data()), 1);
        EXPECT_STREQ(out.data(), c.marked);
        EXPECT_EQ(std::strlen(levels.data()), n - 1);
    }
    HunspellUnInitialize();
}

// The English dictionary names typesetting minimums (2 and 3) that would keep these whole.
TEST(EnglishDictionary, SplitsCommonTwoSyllableWords) {
    ASSERT_EQ(HunspellInitializeHyphora("DIC\\HyphenationLists\\hyph_en_US.dic"), 1)
        << "hyphen-en-us not installed or DIC/HyphenationLists not laid out";
    const struct {
        const char* word;
        const char* marked;
    } cases[] = {{"mother", "moth=er"}, {"wanted", "want=ed"}, {"later", "lat=er"}, {"happy", "hap=py"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::size_t n = std::strlen(c.word);
        std::vector<char> levels(n + 1), out(2 * n + 1);
        EXPECT_EQ(HunspellGetWortSegmentierung(c.word, levels.data(), out.data()), 1);
        EXPECT_STREQ(out.data(), c.marked);
    }
    HunspellUnInitialize();
}
