// The segmentation forms: corrections, marks by level, syllables joined by '|', the English
// endings, against the hunspell library with a hand-made pattern file and a scripted dictionary.
#include "hyphora/MapExtraSegData.h"
#include "hyphora/Segmentation.h"
#include "outside/hunspell/Hunspell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// The patterns l3b, u1i, i1n, a9b, o1f, ü1b, r7m.
const char kFixture[] = HYPHORA_TEST_DATA "/hyph_fixture.dic";

class WithFixtureDictionary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(HunspellInitializeHyphora(kFixture), 1);
        source.dictionary = &HunspellGetWortSegmentierung;
        source.language = "de_DE";
    }
    void TearDown() override { HunspellUnInitialize(); }

    CString Form(const char* word, int type, int* result = nullptr)
    {
        CString out("stale");
        const int r = hyphora::Segment(out, word, type, source);
        if (result)
            *result = r;
        return out;
    }

    hyphora::SegmentationSource source;
};

struct FormCase {
    const char* word;
    int type;
    const char* out;
    int result;
};

TEST_F(WithFixtureDictionary, DictionaryForms)
{
    const FormCase cases[] = {
        {"Silben", 0, "Sil=ben", 1},
        {"Silben", -2, "Sil|ben", 1},
        {"Silben", 1, "Sil,ben", 1},
        {"Silben", 2, "Sil,ben", 1},
        {"Silben", 3, "Sil,ben", 1},
        {"Silben", 5, "Silben", 1},
        {"Ruine", 0, "Ru=i=ne", 1},
        {"Ruine", -2, "Rui|ne", 1},   // a one-letter syllable joins the one before it
        {"Ruine", -1, "Ru|i|ne", 0},  // ... except in the strict form, which then answers 0
        {"Abend", -2, "A|bend", 1},   // a first syllable of one letter stays alone
        {"Abend", -1, "A|bend", 0},
        {"Abend", 9, "A=bend", 1},
        {"Ofen", -2, "O|fen", 1},
        {"\xDC" "bermut", -2, "\xDC|ber|mut", 1},
        {"\xDC" "bermut", 7, "\xDC" "ber-mut", 1},
        {"Haus", -2, "Haus", 1},      // no break: the word itself, and 1
        {"Haus", 0, "Haus", 1},
        {"", -2, "", 1},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " type " + std::to_string(c.type));
        int result = -7;
        EXPECT_EQ(Form(c.word, c.type, &result), CString(c.out));
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(WithFixtureDictionary, CorrectionComesFirst)
{
    CMapExtraSegData corrections;
    corrections.SetAt("Silben", "Sil-ben");
    corrections.SetAt("Tor'te", "Tor'te");
    source.corrections = &corrections;
    const FormCase cases[] = {
        {"Silben", 0, "Sil-ben", 1},
        {"Silben", -2, "Sil|ben", 1},
        {"Silben", -1, "Sil|ben", 1},
        {"Silben", -3, "Sil|ben", 1},
        {"Silben", 9, "Sil=ben", 1},
        {"Silben", 7, "Silben", 1},
        {"Silben", 5, "Silben", 1},
        {"Silben", 1, "Sil-ben", 1},
        {"Tor'te", 1, "Torte", 1},
        {"Tor'te", 3, "Torte", 1},
        {"Tor'te", 2, "Tor=te", 1},
        {"Tor'te", -2, "Tor|te", 1},
        {"silben", 0, "sil=ben", 1},  // keys are case-sensitive: the dictionary answers
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " type " + std::to_string(c.type));
        int result = -7;
        EXPECT_EQ(Form(c.word, c.type, &result), CString(c.out));
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(WithFixtureDictionary, ACorrectionThatDoesNotSpellTheWordIsPassedOver)
{
    // Corrections come from files on disk: one whose parts do not make up the word is not used,
    // and the dictionary answers as if there were none.
    const char* const broken[] = {"Sal-ben", "Silbe", "Silbens", "Sil-be", "", "-Silben", "Silben-", "Sil--ben",
                                  "Sil-=ben", "S\xCDlben"};
    for (const char* stored : broken) {
        SCOPED_TRACE(stored);
        CMapExtraSegData corrections;
        corrections.SetAt("Silben", stored);
        source.corrections = &corrections;
        int result = -7;
        EXPECT_EQ(Form("Silben", 0, &result), CString("Sil=ben"));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Form("Silben", -2), CString("Sil|ben"));
    }

    // The word's own marks are letters of it: a correction may keep them and add breaks.
    CMapExtraSegData corrections;
    corrections.SetAt("E-Mail", "E-Ma-il");
    source.corrections = &corrections;
    EXPECT_EQ(Form("E-Mail", 0), CString("E-Ma-il"));
}

TEST_F(WithFixtureDictionary, RuleBasedTypeUsesTheRulesOfTheLanguage)
{
    int result = -7;
    EXPECT_EQ(Form("Fenster", -3, &result), CString("Fen|ster"));
    EXPECT_EQ(result, 0);
    source.language = "es_ANY";
    EXPECT_EQ(Form("guerra", -3, &result), CString("gue|rra"));
    EXPECT_EQ(result, 0);
}

TEST_F(WithFixtureDictionary, EnglishEndings)
{
    source.language = "en_US";
    CString marked, levels;
    int lyMark = 0;
    // "cats": the stem has as many pieces as the word, so the stem's form gets the "s" back.
    hyphora::AskDictionary("cats", source, marked, levels, lyMark);
    EXPECT_EQ(marked, CString("cats"));
    EXPECT_EQ(levels, CString("000"));
    // "gently": stem, '-' and the ending; the ending's break is at level 9.
    hyphora::AskDictionary("gently", source, marked, levels, lyMark);
    EXPECT_EQ(marked, CString("gent-ly"));
    EXPECT_EQ(levels, CString("000900"));
    EXPECT_EQ(Form("gently", 0), CString("gent-ly"));
    EXPECT_EQ(Form("gently", 9), CString("gent=ly"));
    EXPECT_EQ(Form("gently", -2), CString("gent|ly")); // the '-' separates, it is no letter
    EXPECT_EQ(Form("GENTLY", -2), CString("GENT|LY"));
    // The ending is a syllable of its own only behind a stem that has a vowel.
    const FormCase lyCases[] = {
        {"fly", -2, "fly", 1},      {"sly", 0, "sly", 1},         {"PLY", -2, "PLY", 1},
        {"shyly", -2, "shy|ly", 1}, {"family", -2, "fami|ly", 1}, {"only", 0, "on-ly", 1},
    };
    for (const FormCase& c : lyCases) {
        int result = -7;
        EXPECT_EQ(Form(c.word, c.type, &result), CString(c.out)) << c.word;
        EXPECT_EQ(result, c.result) << c.word;
    }
    // A stem with fewer pieces than the word leaves the word's own form.
    EXPECT_EQ(Form("abs", 0), CString("a=bs")); // "ab" alone has too few letters to break
    // "dog´s" has no ending to take off.
    EXPECT_EQ(Form("dog\xB4s", 0), CString("dog\xB4s"));
    // A German dictionary never takes endings off.
    source.language = "de_DE";
    EXPECT_EQ(Form("gently", 0), CString("gently"));
    EXPECT_EQ(Form("gently", -2), CString("gently"));
}

// A dictionary that answers with given levels, to see every mark.
std::map<std::string, std::string> g_levels;
int ScriptedDictionary(const char* word, char* levels, char* out)
{
    std::strcpy(out, word);
    std::strcpy(levels, g_levels[word].c_str());
    return 1;
}

TEST(SegmentationMarks, EveryLevelHasItsMark)
{
    g_levels["abcdefghij"] = "123456789";
    g_levels["abc"] = "x9";      // no digit counts 0
    g_levels["abcd"] = "0";      // missing positions count 0
    hyphora::SegmentationSource source;
    source.dictionary = &ScriptedDictionary;
    const FormCase cases[] = {
        {"abcdefghij", 1, "a'b\"c,d\"e_f\"g-h\"i=j", 1},
        {"abcdefghij", 4, "abcd\"e_f\"g-h\"i=j", 1},
        {"abcdefghij", 8, "abcdefgh\"i=j", 1},
        {"abcdefghij", 9, "abcdefghi=j", 1},
        {"abcdefghij", 10, "abcdefghij", 1},
        {"abc", 1, "ab=c", 1},
        {"abcd", 1, "abcd", 1},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " type " + std::to_string(c.type));
        CString out;
        EXPECT_EQ(hyphora::Segment(out, c.word, c.type, source), c.result);
        EXPECT_EQ(out, CString(c.out));
    }
}

TEST(SegmentationMarks, NoDictionaryGivesTheWord)
{
    hyphora::SegmentationSource none;
    CString out;
    EXPECT_EQ(hyphora::Segment(out, "Silben", 0, none), 0);
    EXPECT_EQ(out, CString("Silben"));
    EXPECT_EQ(hyphora::Segment(out, "Silben", -2, none), 1);
    EXPECT_EQ(out, CString("Silben"));
}

} // namespace
