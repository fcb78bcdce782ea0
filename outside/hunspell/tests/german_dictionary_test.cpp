// The real dictionaries, found the way the syllable splitter finds them: a relative path with
// '\' separators, counted from the library's folder.
#include "outside/hunspell/Hunspell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

struct Split {
    const char* word;
    const char* marked;
};

// Each word split through the entry point the syllable library calls.
void ExpectSplits(const char* dictionary, const char* package, std::initializer_list<Split> cases)
{
    ASSERT_EQ(HunspellInitializeHyphora(dictionary), 1) << package << " not installed or DIC/HyphenationLists not laid out";
    for (const Split& c : cases) {
        SCOPED_TRACE(c.word);
        const std::size_t n = std::strlen(c.word);
        std::vector<char> levels(n + 1), out(2 * n + 1);
        EXPECT_EQ(HunspellGetWortSegmentierung(c.word, levels.data(), out.data()), 1);
        EXPECT_STREQ(out.data(), c.marked);
        EXPECT_EQ(std::strlen(levels.data()), n - 1);
    }
    HunspellUnInitialize();
}

} // namespace

TEST(GermanDictionary, SplitsTheReadersWords) {
    ExpectSplits("DIC\\HyphenationLists\\hyph_de_DE.dic", "hyphen-de",
                 {
                     {"Silben", "Sil=ben"},
                     {"SILBEN", "SIL=BEN"},
                     {"Ofen", "O=fen"},
                     {"Abend", "A=bend"},
                     {"Ruine", "Ru=i=ne"},
                     {"Stra\xDF" "e", "Stra=\xDF" "e"},
                     {"\xDC" "bermut", "\xDC" "ber=mut"}, // the patterns keep Ü with "ber"
                     {"Lesen", "Le=sen"},
                 });
}

// The English dictionary names typesetting minimums (2 and 3) that would keep the first words
// whole. Its patterns, made for those minimums, would break after a first consonant: a first
// syllable of one letter is only ever a vowel.
TEST(EnglishDictionary, SplitsCommonTwoSyllableWords) {
    ExpectSplits("DIC\\HyphenationLists\\hyph_en_US.dic", "hyphen-en-us",
                 {{"mother", "moth=er"},
                  {"wanted", "want=ed"},
                  {"later", "lat=er"},
                  {"happy", "hap=py"},
                  {"again", "a=gain"},
                  {"small", "small"},
                  {"Snow", "Snow"},
                  {"young", "young"},
                  {"Mrs", "Mrs"}});
}
