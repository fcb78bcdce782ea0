// The rule-based splitter: both rule sets against worked examples, and the small text helpers.
#include "hyphora/RuleSplitter.h"

#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Case {
    const char* language;
    const char* word; // UTF-8 here, Windows-1252 in the call
    const char* split;
};

CString Cp(const char* utf8) { return CString(pellix::Utf8ToCp1252(utf8)); }

const Case kCases[] = {
    // The syllable automaton (Spanish, Brazilian Portuguese).
    {"es_ANY", "casa", "ca|sa"},
    {"es_ANY", "perro", "pe|rro"},
    {"es_ANY", "cantar", "can|tar"},
    {"es_ANY", "hablar", "ha|blar"},
    {"es_ANY", "queso", "que|so"},
    {"es_ANY", "guerra", "gue|rra"},
    {"es_ANY", "pingüino", "pin|güi|no"},
    {"es_ANY", "construir", "cons|truir"},
    {"es_ANY", "instante", "ins|tan|te"},
    {"es_ANY", "país", "pa|ís"},
    {"es_ANY", "ahí", "a|hí"},
    {"es_ANY", "lluvia", "llu|via"},
    {"es_ANY", "rey", "rey"},
    {"ES_any", "Casa", "Ca|sa"},          // the language is compared ignoring case
    {"pt_BR", "coração", "co|raç|ão"},    // ç and ã are consonants to the automaton
    {"pt_BR", "sé", "sé"},
    {"pt_BR", "", ""},
    // The prefix-and-cluster rules (every other language).
    {"de_DE", "Fenster", "Fen|ster"},
    {"de_DE", "Tische", "Ti|sche"},
    {"de_DE", "bekommen", "be|kom|men"},
    {"de_DE", "Silbentrennung", "Sil|ben|tren|nung"},
    {"de_DE", "Apfel", "Apfel"},          // the cut before "pf" would leave one letter
    {"de_DE", "Ente", "Ent|e"},           // the prefix rule
    {"de_DE", "aufessen", "auf|es|sen"},
    {"de_DE", "Haus", "Haus"},
    {"de_DE", "mother", "mot|her"},
    {"en_US", "mother", "mo|ther"},       // "th" is a cluster in English
    {"de_DE", "ab", "ab"},
    {"de_DE", "", ""},
    {"", "Fenster", "Fen|ster"},          // no dictionary loaded: the same rules
};

TEST(RuleSplitter, WorkedExamples)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.word);
        CString out("stale");
        EXPECT_EQ(hyphora::RuleSplit(out, Cp(c.word), '|', c.language), 0);
        EXPECT_EQ(out, Cp(c.split));
    }
}

TEST(RuleSplitter, TwoLetterWordsAndOtherSeparators)
{
    EXPECT_EQ(hyphora::SplitSyllableAutomaton("ab", '|'), CString("ab"));
    EXPECT_EQ(hyphora::SplitSyllableAutomaton("casa", '-'), CString("ca-sa"));
    EXPECT_EQ(hyphora::SplitPrefixCluster("Fenster", '=', false), CString("Fen=ster"));
}

TEST(RuleSplitter, LongAndOddWordsStayWhole)
{
    // Far beyond any fixed copy: every letter comes back, in order.
    std::string longWord;
    for (int i = 0; i < 40; ++i)
        longWord += "ca";
    for (const char* language : {"es_ANY", "de_DE"}) {
        CString out;
        hyphora::RuleSplit(out, CString(longWord), '|', language);
        CString joined(out);
        joined.Remove('|');
        EXPECT_EQ(joined, CString(longWord)) << language;
    }
    // Consonants only, y at odd places, an h between vowels: no letter lost, no endless loop.
    for (const char* word : {"xyz", "yhia", "yxhe", "hhh", "y", "aaaaaaaaaaaaaaaaaaaaaaaa"}) {
        CString out;
        hyphora::RuleSplit(out, word, '|', "es_ANY");
        CString joined(out);
        joined.Remove('|');
        EXPECT_EQ(joined, CString(word)) << word;
    }
}

TEST(RuleSplitter, DosLettersConvertBothWays)
{
    char text[] = "\x81\x84\x8E\x94\x99\x9A\xE1-x";
    hyphora::DosToWindows(text);
    EXPECT_STREQ(text, "\xFC\xE4\xC4\xF6\xD6\xDC\xDF-x");
    hyphora::WindowsToDos(text);
    EXPECT_STREQ(text, "\x81\x84\x8E\x94\x99\x9A\xE1-x");
    hyphora::DosToWindows(nullptr);
}

TEST(RuleSplitter, HtmlWordIsTakenFromItsPage)
{
    // A folder of this process: another build's run of this test uses the same temporary folder.
    const auto base = std::filesystem::temp_directory_path() / ("hyphora-html-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "HTML");
    {
        std::ofstream page(base / "HTML" / "Haus.html", std::ios::binary);
        page << "<html><!-- lalala: x --><font a=1>Ha<strong>u</strong>s</font> rest";
    }
    CString out;
    EXPECT_EQ(hyphora::ReadHtmlWord(out, "Haus", CString(base.string())), 1);
    EXPECT_EQ(out, CString("Haus"));
    EXPECT_EQ(hyphora::ReadHtmlWord(out, "Fehlt", CString(base.string())), 0);
    std::filesystem::remove_all(base);
}

} // namespace
