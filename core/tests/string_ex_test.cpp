/*
 * Exercises CStringEx with GoogleTest: tokenizers that consume the text from the front, counters
 * that leave it unchanged, tag-delimited data written and read back, reverse and case-insensitive
 * search, locale-independent number texts, construction from resource IDs with a translate hook,
 * and whole-file reading and writing. Most tests are tables whose input text is streamed into each
 * failure message, so a failing row names itself. The resource test installs a hook and a module
 * and removes both before returning, so later tests get the default string loading.
 */
#include "core/classes/values/StringEx.h"

#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"

#include "core/tests/TestDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One GetToken row: the input, the token expected back, what the object holds afterwards, and the
// separator run written to the out parameter.
struct TokenCase {
    const char* text;
    const char* token;
    const char* rest;
    const char* run; // separators removed with the token
};

TEST(CStringExTokens, GetTokenTakesTheTokenAndTheWholeSeparatorRun)
{
    // Worked row: ";;a, b" starts with separators, so the token is empty, the whole ";;" run goes
    // to the out parameter and "a, b" remains.
    const TokenCase cases[] = {
        {";;a, b", "", "a, b", ";;"},
        {"a, b", "a", "b", ", "},
        {"b", "b", "", ""},
        {"", "", "", ""},
        {"abc;", "abc", "", ";"},
    };
    for (const auto& c : cases) {
        CStringEx text(c.text);
        // Starts non-empty, so the rows with no trailing separator prove the out parameter is
        // overwritten with an empty run and not left alone.
        CString run("stale");
        EXPECT_EQ(text.GetToken("; ,", &run), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
        EXPECT_EQ(run, c.run) << c.text;
    }
}

TEST(CStringExTokens, SingleAndTagTokensRemoveExactlyOneSeparator)
{
    // Each call removes one ';', so "a;;b" becomes ";b", then "b", yielding the empty token
    // between the two separators.
    CStringEx text("a;;b");
    EXPECT_EQ(text.GetSingleToken(';'), "a");
    EXPECT_EQ(text.GetSingleToken(';'), "");
    EXPECT_EQ(text.GetSingleToken(';'), "b");
    EXPECT_TRUE(text.IsEmpty());

    // A lone separator gives one empty token and consumes the text.
    CStringEx lone(";");
    EXPECT_EQ(lone.GetSingleToken(';'), "");
    EXPECT_TRUE(lone.IsEmpty());

    CStringEx tagged("a</TextProp>b");
    EXPECT_EQ(tagged.GetTagToken("</TextProp>"), "a");
    EXPECT_EQ(tagged, "b");
    // Without the separator string the whole text is the token and the object is emptied.
    CStringEx plain("abc");
    EXPECT_EQ(plain.GetTagToken("</TextProp>"), "abc");
    EXPECT_TRUE(plain.IsEmpty());
    // An empty separator cannot be found, so counting loops end.
    CStringEx any("abc");
    EXPECT_EQ(any.GetTagToken(""), "abc");
}

TEST(CStringExTokens, CountsLeaveTheTextAlone)
{
    // Expected results of each counter for one input, in the separator order given by the comment
    // below.
    struct Case {
        const char* text;
        int nTokenSet, nTokenChar, single, tagTokens, tagOccurrences;
    };
    // separators: the set ",;" / the character ',' / ';' / the string "<>"
    const Case cases[] = {
        {"a,b,c", 3, 2, 1, 1, 0},
        {"a,b,c,", 3, 3, 1, 1, 0},
        {",,a;;b", 2, 0, 3, 1, 0},
        {"a;;b", 2, 0, 3, 1, 0},
        {"a;", 1, 0, 1, 1, 0},
        {"", 0, 0, 0, 0, 0},
        {"x<>y<><>", 1, 0, 1, 3, 3},
    };
    for (const auto& c : cases) {
        const CStringEx text(c.text);
        // The set and single-character overloads count differently: "a,b,c" gives 3 for the set
        // ",;" but 2 for ','.
        EXPECT_EQ(text.GetNToken(",;"), c.nTokenSet) << c.text;
        EXPECT_EQ(text.GetNToken(','), c.nTokenChar) << c.text;
        EXPECT_EQ(text.GetSingleTokenCount(';'), c.single) << c.text;
        // GetTagTokenCount counts pieces, so text without the separator is one piece; GetNTagToken
        // counts separator occurrences, giving 1 and 0 for "a,b,c".
        EXPECT_EQ(text.GetTagTokenCount("<>"), c.tagTokens) << c.text;
        EXPECT_EQ(text.GetNTagToken("<>"), c.tagOccurrences) << c.text;
        EXPECT_EQ(text, c.text);
    }
    // Occurrences do not overlap: "aaaa" holds "aa" twice, not three times.
    EXPECT_EQ(CStringEx("aaaa").GetNTagToken("aa"), 2);
}

TEST(CStringExTokens, LeftTokensKeepTheSeparatorsBetween)
{
    const CStringEx text("one, two;three four");
    // The index picks the last token kept (0 is the first), TRUE also keeps the separator run
    // after it, and an index past the last token returns the whole text.
    EXPECT_EQ(text.GetLeftTokens(", ;", 0, FALSE), "one");
    EXPECT_EQ(text.GetLeftTokens(", ;", 0, TRUE), "one, ");
    EXPECT_EQ(text.GetLeftTokens(", ;", 1, FALSE), "one, two");
    // Worked: index 2 with TRUE keeps "one", "two", "three" and the space after "three".
    EXPECT_EQ(text.GetLeftTokens(", ;", 2, TRUE), "one, two;three ");
    EXPECT_EQ(text.GetLeftTokens(", ;", 9, FALSE), "one, two;three four");
    EXPECT_EQ(text, "one, two;three four");
}

TEST(CStringExTags, AddAndReadTagData)
{
    CStringEx text;
    // With an empty closing argument the closing tag is built from the opening one, "<TextProp>"
    // giving "</TextProp>"; the element is appended and 1 is returned.
    EXPECT_EQ(text.AddTagData(20, "<TextProp>", ""), 1);
    EXPECT_EQ(text, "<TextProp>20</TextProp>");
    EXPECT_EQ(text.GetTagData("<TextProp>", ""), "20");
    int value = 0;
    // Found data is converted into the referenced variable, the call returns 1 and the text is
    // left unchanged.
    EXPECT_EQ(text.GetTagDataEx(value, "<TextProp>", ""), 1);
    EXPECT_EQ(value, 20);
    EXPECT_EQ(text, "<TextProp>20</TextProp>");

    // An explicit closing string is used as given instead of a derived one.
    text.AddTagData(CString("x"), "<A>", "<END>");
    EXPECT_EQ(text, "<TextProp>20</TextProp><A>x<END>");
    EXPECT_EQ(text.GetTagData("<A>", "<END>"), "x");
    // An absent tag reads as empty; an opening tag with no closing one reads to the end of the
    // text.
    EXPECT_EQ(text.GetTagData("<Missing>", ""), "");
    EXPECT_EQ(CStringEx("<A>open").GetTagData("<A>", ""), "open");
}

TEST(CStringExTags, TagDataConvertsToEachType)
{
    const CStringEx text("<d>0.75</d><n>-12x</n><b>300</b><u>-1</u><s> a b </s><e></e>");
    double d = 1;
    text.GetTagDataEx(d, "<d>", "");
    EXPECT_DOUBLE_EQ(d, 0.75); // the fraction is kept
    int n = 0;
    // Only the leading number is taken: "-12x" reads as -12.
    text.GetTagDataEx(n, "<n>", "");
    EXPECT_EQ(n, -12);
    BYTE b = 0;
    // 300 does not fit a BYTE and arrives wrapped to 44.
    text.GetTagDataEx(b, "<b>", "");
    EXPECT_EQ(b, 300 % 256);
    UINT u = 0;
    // "-1" wraps to the largest UINT.
    text.GetTagDataEx(u, "<u>", "");
    EXPECT_EQ(u, 0xFFFFFFFFu);
    CString s;
    text.GetTagDataEx(s, "<s>", "");
    EXPECT_EQ(s, " a b ");
    // The empty element overwrites the 5 with 0 instead of leaving the old value.
    d = 5;
    text.GetTagDataEx(d, "<e>", "");
    EXPECT_EQ(d, 0.0);
}

TEST(CStringExTags, EnumerateTagsWalksAdjacentPairs)
{
    const CStringEx text("<a>1</a>junk<b>2</b>");
    int position = 0;
    CString tag, value;
    // The position is where the search starts and is moved past each pair read; "<a>1</a>" is 8
    // characters, so it becomes 8.
    ASSERT_EQ(text.EnumerateTags(position, tag, value), 1);
    EXPECT_EQ(tag, "a");
    EXPECT_EQ(value, "1");
    EXPECT_EQ(position, 8);
    // Text between pairs ("junk") is skipped; the second pair ends at 20, the text's length.
    ASSERT_EQ(text.EnumerateTags(position, tag, value), 1);
    EXPECT_EQ(tag, "b");
    EXPECT_EQ(value, "2");
    EXPECT_EQ(position, 20);
    EXPECT_EQ(text.EnumerateTags(position, tag, value), 0);

    for (const char* broken : {"<a>1", "<a", "plain"}) {
        int p = 0;
        EXPECT_EQ(CStringEx(broken).EnumerateTags(p, tag, value), 0) << broken;
    }
    // A negative or too large start yields 0.
    int negative = -1;
    EXPECT_EQ(text.EnumerateTags(negative, tag, value), 0);
    int beyond = 999;
    EXPECT_EQ(text.EnumerateTags(beyond, tag, value), 0);
}

TEST(CStringExSearch, FindsFromTheEndAndWithoutCase)
{
    const CStringEx text("abab");
    // Returns the start index of the last match; an absent pattern or one longer than the text
    // gives -1.
    EXPECT_EQ(text.ReverseFind("ab"), 2);
    EXPECT_EQ(text.ReverseFind("abababab"), -1);
    EXPECT_EQ(text.ReverseFind("x"), -1);
    EXPECT_EQ(text.ReverseFind('a'), 2);
    const CStringEx list("a,b;c");
    // -1 searches from the end and finds ';' at 3; a start of 2 searches leftwards from there and
    // finds ',' at 1.
    EXPECT_EQ(list.ReverseFindOneOf(",;", -1), 3);
    EXPECT_EQ(list.ReverseFindOneOf(",;", 2), 1);
    EXPECT_EQ(list.ReverseFindOneOf("xyz", -1), -1);
    // CountChar returns an unsigned count, GetCount an int; "a;b;;" holds three ';'.
    EXPECT_EQ(list.CountChar(','), 1u);
    EXPECT_EQ(CStringEx("a;b;;").GetCount(';'), 3);

    using namespace pellix::literals;
    const CStringEx german("Größe ÄPFEL"_cp1252);
    // In single-byte cp1252 "Ä" sits at index 6, and case folding covers the umlaut; a negative
    // start still finds it.
    EXPECT_EQ(german.FindNoCase("äpfel"_cp1252, -3), 6);
    // The only match is at 0, before start 1, so none is found.
    EXPECT_EQ(german.FindNoCase("GRÖ"_cp1252, 1), -1);
    // Right clamps a count larger than the length.
    EXPECT_EQ(CStringEx("abc").Right(5), "abc");
    EXPECT_EQ(CStringEx("abc").Right(2), "bc");
}

TEST(CStringExNumbers, TextsAreLocaleFreeAndBounded)
{
    EXPECT_EQ(CStringEx::ltoa(-42), "-42");
    EXPECT_EQ(CStringEx::lltoa(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(CStringEx::dtoa(2.5, 1), "2.5");
    EXPECT_EQ(CStringEx::dtoa(1.0, 2), "1.00");
    EXPECT_EQ(CStringEx::dtoa(0.5, 15), "0.500000000000000");
    // atof skips leading spaces, reads sign and exponent and stops at the first other character;
    // text not starting with a number gives 0.
    EXPECT_EQ(CStringEx("  -1.5e2xyz").atof(), -150.0);
    EXPECT_EQ(CStringEx("x1").atof(), 0.0);
    // Values beyond int range saturate to 2147483647.
    EXPECT_EQ(CStringEx("99999999999").atoi(), 2147483647);

    // The free dtoa returns a pointer into one shared buffer: the second call returns the same
    // pointer, so a result must be copied before the next call.
    char* first = dtoa(3.14159, 2);
    EXPECT_STREQ(first, "3.14");
    char* second = dtoa(1e300, 15); // far too long for the buffer in fixed point
    EXPECT_EQ(first, second);
    // The oversize value comes back under 100 characters and still parses to 1e300.
    EXPECT_LT(std::strlen(second), 100u);
    EXPECT_DOUBLE_EQ(CStringEx(second).atof(), 1e300);
    EXPECT_STREQ(ltoa(-9223372036854775807LL - 1), "-9223372036854775808");
}

TEST(CStringExResources, IdConstructorsLoadCoreStrings)
{
    // Known IDs load their strings; an unknown ID gives an empty text.
    EXPECT_EQ(CStringEx(27040u), "Pat ID V1.0");
    EXPECT_EQ(CStringEx(27999u), "");
    using namespace pellix::literals;
    EXPECT_EQ(CStringEx(27007u), "Ungültiges Dateiformat"_cp1252);
    EXPECT_EQ(CStringEx(pellix::IDS_BOX_BUTTON_BASE + IDNO), "Nein"); // the platform's box buttons

    const HINSTANCE module = pellix::RegisterResourceModule("core-test-strings");
    // A module registered at run time supplies ID 64000; its format text takes the one argument in
    // both %s places.
    pellix::AddStrings(module, {{64000, "%s und %s"}});
    EXPECT_EQ(CStringEx(64000u, CString("X")), "X und X");

    // Static, so the lambda can count its calls without capturing anything.
    static int calls = 0;
    CStringEx::SetTranslateHook([](CString& text) { ++calls; text += "!"; });
    // The hook edits each loaded string, here appending "!", until LockTranslate(TRUE) suspends
    // it.
    EXPECT_EQ(CStringEx(27020u), "Fehler!");
    CStringEx::LockTranslate(TRUE);
    EXPECT_EQ(CStringEx(27020u), "Fehler");
    CStringEx::LockTranslate(FALSE);
    CStringEx::SetTranslateHook(nullptr);
    // One call only: the load under the lock skipped the hook.
    EXPECT_EQ(calls, 1);
    pellix::UnregisterResourceModule(module);
}

TEST(CStringExFiles, WholeFileRoundTrip)
{
    const auto dir = UniqueTestDir("stringex");
    std::filesystem::create_directories(dir);
    const CString path((dir / "a.txt").string().c_str());

    // 15 bytes with an embedded NUL; the explicit length keeps the part after it.
    CStringEx text(CString(std::string_view("line\r\nzwei\0rest", 15)));
    ASSERT_TRUE(text.WriteToFile(path, FALSE));
    // Writing stores all 15 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir / "a.txt"), 15u);
    CStringEx read("old");
    ASSERT_TRUE(read.ReadFromFile(path, FALSE));
    EXPECT_EQ(read, "line\r\nzwei"); // up to the first NUL

    CStringEx missing("old");
    // A failed read returns FALSE and empties the object.
    EXPECT_FALSE(missing.ReadFromFile(CString((dir / "none.txt").string().c_str()), FALSE));
    EXPECT_TRUE(missing.IsEmpty());
    // Writing into a missing directory fails.
    EXPECT_FALSE(CStringEx("x").WriteToFile(CString((dir / "no" / "such.txt").string().c_str()), FALSE));
    // Only the written file is left: no temporary files beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

} // namespace

#include "core/classes/text/Wort.h"

namespace {

TEST(CStringExWords, AssigningAWordTakesItsPlainText)
{
    CStringEx text("alt");
    // Assigning a CWort takes its text without the '|' mark: "Son|ne" becomes "Sonne".
    text = CWort(CString("Son|ne"));
    EXPECT_EQ(text, "Sonne");
}

} // namespace
