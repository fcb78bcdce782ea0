/*
 * Tests CString as a byte string that carries its own length, so NULs inside it are kept. Indexes
 * and counts out of range are clamped, except for element access, which throws. Wide text and case
 * rules follow Windows-1252 tables. Format is checked to be locale-free and to take a format
 * literally when its placeholders do not fit the arguments. Strings can also be loaded by id from
 * resource modules registered in a chain.
 */
#include "platform/base/Exception.h"
#include "platform/base/Resources.h"
#include "platform/base/String.h"
#include "platform/base/tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace pellix::literals;

namespace {

using basetest::ThrowsInvalidArg;

// Takes exactly n bytes, so a literal keeps what follows an inner NUL, where the one-argument
// constructor stops at the first NUL.
CString Bytes(const char* p, int n) { return CString(p, n); }

// Classes built on CString are formatted as strings too.
class DerivedText : public CString {
public:
    using CString::CString;
};

} // namespace

TEST(CStringTest, ConstructionForms)
{
    // A null pointer, a negative length and a zero repeat count each give an empty string rather
    // than failing.
    EXPECT_EQ(CString(static_cast<LPCSTR>(nullptr)), "");
    EXPECT_EQ(CString("abc", 2), "ab");
    EXPECT_EQ(CString("abc", -3), "");
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_EQ(CString('x', 0), "");
    // Wide text is converted to Windows-1252; what it cannot hold becomes '?'.
    EXPECT_EQ(CString(u"Gr\u00FC\u00DFe \u20AC \u4E2D"), CString("Gr\xFC\xDF" "e \x80 ?"));
    EXPECT_EQ(CString(L"\u00C4"), CString("\xC4"));
    // The _cp1252 literal turns each character of the source text into one byte: the 16 characters
    // give a length of 16.
    EXPECT_EQ("Prüfsummenfehler"_cp1252, CString("Pr\xFC" "fsummenfehler"));
    EXPECT_EQ("Prüfsummenfehler"_cp1252.GetLength(), 16);
}

TEST(CStringTest, EmbeddedNulsAreKept)
{
    CString s = Bytes("a\0b\0c", 5);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s.Find('b'), 2);
    // The search runs over the stored length, so the last NUL, at index 3, is found.
    EXPECT_EQ(s.ReverseFind('\0'), 3);
    EXPECT_EQ(s.Mid(2), Bytes("b\0c", 3));
    // Character Replace returns how many bytes it changed: the two NULs.
    EXPECT_EQ(s.Replace('\0', '-'), 2);
    EXPECT_EQ(s, "a-b-c");
    // Comparison covers the bytes after a NUL.
    EXPECT_NE(Bytes("a\0b", 3), Bytes("a\0c", 3));
    EXPECT_LT(Bytes("a\0b", 3).Compare(Bytes("a\0c", 3)), 0);
    EXPECT_NE(Bytes("a\0", 2), CString("a"));
}

TEST(CStringTest, Pieces)
{
    const CString s("Hello");
    // Mid, Left and Right clamp instead of failing. Mid(-2, 2) starts at 0 but keeps the count of
    // 2, giving "He". A start past the end or a negative count gives "". Counts past the end stop
    // at the end, so Mid(4, 99) gives "o".
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        {s.Mid(1, 3), "ell"}, {s.Mid(3), "lo"},     {s.Mid(-2, 2), "He"}, {s.Mid(5), ""},
        {s.Mid(9, 2), ""},    {s.Mid(2, -1), ""},   {s.Mid(4, 99), "o"},  {s.Left(2), "He"},
        {s.Left(-1), ""},     {s.Left(99), "Hello"}, {s.Right(3), "llo"}, {s.Right(-1), ""},
        {s.Right(99), "Hello"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CStringTest, Find)
{
    const CString s("abcabc");
    EXPECT_EQ(s.Find('c'), 2);
    EXPECT_EQ(s.Find('c', 3), 5);
    EXPECT_EQ(s.Find('c', 6), -1);
    // A negative start counts as 0, so the first 'c' at 2 is found.
    EXPECT_EQ(s.Find('c', -4), 2);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find("bc"), 1);
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("bc", 5), -1);
    EXPECT_EQ(s.Find("bc", 100), -1);
    // An empty needle matches at 0, while a null needle finds nothing.
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find(static_cast<LPCSTR>(nullptr)), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.FindOneOf("xc"), 2);
    EXPECT_EQ(s.FindOneOf(""), -1);
    EXPECT_EQ(CString().Find('a'), -1);
    EXPECT_EQ(CString().ReverseFind('a'), -1);
}

TEST(CStringTest, ReplaceRemoveInsertDelete)
{
    CString s("a.b.c");
    // Returns the number of matches replaced: "a.b.c" becomes 7 bytes long.
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_EQ(s, "a::b::c");
    EXPECT_EQ(s.Replace("::", ""), 2);
    EXPECT_EQ(s, "abc");
    // An empty search text replaces nothing and returns 0.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace("zz", "x"), 0);
    // Replacement text that contains the searched text is not searched again.
    s = "aa";
    EXPECT_EQ(s.Replace("a", "aa"), 2);
    EXPECT_EQ(s, "aaaa");
    // Source taken from the string itself.
    s = "xyx";
    // The replacement points into s, which Replace is changing. The result shows the old text
    // "xyx" stood in for each x: xyx + y + xyx.
    EXPECT_EQ(s.Replace("x", s.GetString()), 2);
    EXPECT_EQ(s, "xyxyxyx");

    s = "banana";
    EXPECT_EQ(s.Remove('a'), 3);
    EXPECT_EQ(s, "bnn");
    // Insert clamps the index to the string and returns the new length: bnn, then bXnn (4), then
    // <bXnn (5), then <bXnn> (6).
    EXPECT_EQ(s.Insert(1, 'X'), 4);
    EXPECT_EQ(s.Insert(-5, "<"), 5);
    EXPECT_EQ(s.Insert(99, ">"), 6);
    EXPECT_EQ(s, "<bXnn>");
    // Delete(1, 2) removes "bX". Delete(2, 99) cuts at the end, leaving "<n". A start past the end
    // and a negative count change nothing, and each call returns the length.
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_EQ(s, "<nn>");
    EXPECT_EQ(s.Delete(2, 99), 2);
    EXPECT_EQ(s.Delete(9), 2);
    EXPECT_EQ(s.Delete(0, -1), 2);
    EXPECT_EQ(s, "<n");
}

TEST(CStringTest, Trim)
{
    struct Case {
        const char* in;
        const char* trim;
        const char* left;
        const char* right;
    } cases[] = {
        {"  a b \t\r\n", "a b", "a b \t\r\n", "  a b"},
        {"", "", "", ""},
        {" \t ", "", "", ""},
        // Non-breaking space (0xA0) is a character, not white space.
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.in).Trim(), c.trim) << c.in;
        EXPECT_EQ(CString(c.in).TrimLeft(), c.left) << c.in;
        EXPECT_EQ(CString(c.in).TrimRight(), c.right) << c.in;
    }
    // Given a character or a set, Trim strips those characters from both ends instead of white
    // space.
    EXPECT_EQ(CString("xxaxx").Trim('x'), "a");
    EXPECT_EQ(CString("-=a=-").Trim("=-"), "a");
    EXPECT_EQ(CString("-=a=-").TrimLeft("-"), "=a=-");
    EXPECT_EQ(CString("-=a=-").TrimRight("-"), "-=a=");
}

TEST(CStringTest, Tokenize)
{
    struct Case {
        const char* text;
        const char* delims;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a,b;;c", ",;", {"a", "b", "c"}},
        {",,a,,", ",", {"a"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"one", ",", {"one"}},
        {"a b", "", {"a b"}},
    };
    for (const Case& c : cases) {
        const CString s(c.text);
        std::vector<std::string> got;
        int pos = 0;
        // Tokenize returns the next run between delimiters and advances pos. After the last token
        // it sets pos to -1, so the loop tests pos before keeping t. With an empty delimiter set,
        // the whole text is one token.
        for (CString t = s.Tokenize(c.delims, pos); pos != -1; t = s.Tokenize(c.delims, pos))
            got.emplace_back(t.GetString());
        EXPECT_EQ(got, c.tokens) << c.text;
        EXPECT_EQ(pos, -1);
    }
    // A negative start gives an empty token and sets pos to -1.
    int bad = -3;
    EXPECT_EQ(CString("abc").Tokenize(",", bad), "");
    EXPECT_EQ(bad, -1);
}

TEST(CStringTest, Spans)
{
    // SpanIncluding keeps the leading run of characters that are in the set. SpanExcluding keeps
    // everything up to the first character of the set, or the whole string if none occurs.
    EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");
    EXPECT_EQ(CString("abc").SpanIncluding("0123456789"), "");
    EXPECT_EQ(CString("key=value").SpanExcluding("=;"), "key");
    EXPECT_EQ(CString("key").SpanExcluding("="), "key");
}

TEST(CStringTest, CaseMappingUsesWindows1252Tables)
{
    // ÄÖÜäöüß, Š/š, Œ/œ, Ž/ž, Ÿ/ÿ; ß has no single upper-case letter; × and ÷ are not letters.
    CString lower("\xE4\xF6\xFC\xDF\x9A\x9C\x9E\xFF\xE9\xF7 abc");
    CString upper("\xC4\xD6\xDC\xDF\x8A\x8C\x8E\x9F\xC9\xF7 ABC");
    // Case mapping uses the 1252 table in both directions. ß and ÷ map to themselves, while Š, Œ,
    // Ž and Ÿ map between their two byte positions.
    EXPECT_EQ(CString(lower).MakeUpper(), upper);
    EXPECT_EQ(CString(upper).MakeLower(), CString("\xE4\xF6\xFC\xDF\x9A\x9C\x9E\xFF\xE9\xF7 abc"));
    EXPECT_EQ(CString("\xD7").MakeLower(), CString("\xD7"));
    EXPECT_EQ(CString("abc").MakeReverse(), "cba");
}

TEST(CStringTest, CompareNoCaseFoldsAccentedLetters)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"\xC4rger", "\xE4RGER", 0},         // Ärger / äRGER
        {"\xD6L", "\xF6l", 0},               // ÖL / öl
        {"\xDC" "ber", "\xFC" "BER", 0},     // Über / üBER
        {"Stra\xDF" "e", "STRA\xDF" "E", 0}, // ß stays ß
        {"Stra\xDF" "e", "STRASSE", 1},      // ... and is not "SS"
        {"\xC9t\xE9", "\xE9T\xC9", 0},       // Été
        {"\x8A", "\x9A", 0},                 // Š / š
        {"\x9F", "\xFF", 0},                 // Ÿ / ÿ
        {"abc", "ABD", -1},
        {"ab", "AB\xE4", -1},
        {"\xE4", "z", 1}, // byte order after folding: ä (E4) after z
    };
    for (const Case& c : cases) {
        // Each pair is compared both ways, so the order must reverse when the sides swap. Only the
        // sign of the result is checked.
        const int r = CString(c.a).CompareNoCase(c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        const int back = CString(c.b).CompareNoCase(CString(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
    }
    // Case-sensitive comparison is by unsigned bytes.
    EXPECT_LT(CString("z").Compare("\xE4"), 0);
    // 'a' is 0x61 and 'A' is 0x41, so case-sensitive comparison puts lower case after upper case.
    EXPECT_GT(CString("a").Compare("A"), 0);
    EXPECT_TRUE(CString("b") > "a");
    EXPECT_TRUE("a" < CString("b"));
}

TEST(CStringTest, CollateSortsUmlautsWithTheirBaseLetter)
{
    std::vector<CString> words = {CString("Zebra"), CString("\xC4pfel"), CString("apfel"), CString("Affe"),
                                  CString("\xD6l"), CString("Ofen")};
    // Collate places Ä with A and Ö with O, so Äpfel sorts right after apfel. By byte order it
    // would sort after Zebra.
    std::sort(words.begin(), words.end(), [](const CString& a, const CString& b) { return a.Collate(b) < 0; });
    std::vector<CString> want = {CString("Affe"), CString("apfel"), CString("\xC4pfel"), CString("Ofen"),
                                 CString("\xD6l"), CString("Zebra")};
    EXPECT_EQ(words, want);
    EXPECT_EQ(CString("stra\xDF" "e").CollateNoCase("STRASSE") > 0, true); // ties broken by the accent
    EXPECT_EQ(CString("\xC4").CollateNoCase("\xE4"), 0);
}

TEST(CStringTest, FormatIsLocaleFree)
{
    CString s;
    // A CString, and a class derived from it, can be passed straight to %s.
    s.Format("%d|%5.2f|%s|%c|%X|%s|%s", -42, 1.5, "x", 'y', 255u, CString("cs"), DerivedText("dt"));
    EXPECT_EQ(s, "-42| 1.50|x|y|FF|cs|dt");
    s.AppendFormat("+%03d", 7);
    EXPECT_EQ(s, "-42| 1.50|x|y|FF|cs|dt+007");
    // Longer than any small buffer.
    s.Format("%s%s", std::string(300, 'a').c_str(), std::string(300, 'b').c_str());
    EXPECT_EQ(s.GetLength(), 600);
    EXPECT_EQ(s.Right(1), "b");

    // A locale with a decimal comma must not reach the numbers.
    const std::string old = setlocale(LC_NUMERIC, nullptr);
    const char* german = nullptr;
    // Installed locale names differ between systems, so several names with a decimal comma are
    // tried. If all fail, the locale is left unchanged and the test is skipped.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro", "fr_FR.UTF-8"})
        if (setlocale(LC_NUMERIC, name)) {
            german = name;
            break;
        }
    if (!german)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    s.Format("%.2f", 1.5);
    // The locale is restored before the check, so a failed expectation does not leave the comma
    // locale in force.
    setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(s, "1.50");
}

TEST(CStringTest, FormatThatDoesNotFitItsArgumentsIsTakenLiterally)
{
    // Formats can come from translation files people edit: a wrong placeholder must not make
    // the formatting read arguments that are not there.
    struct Case {
        const char* format;
        const char* want;
    } cases[] = {
        {"%s und %d", "abc und 7"},
        {"%d und %s", "%d und %s"},        // kinds swapped
        {"%s %s %s", "%s %s %s"},          // more placeholders than arguments
        {"%s", "abc"},                     // fewer is fine
        {"%n", "%n"},
        {"%ls", "%ls"},
        {"%S", "%S"},
        {"%1$s", "%1$s"},
        {"%99999999d", "%99999999d"},      // field too wide to be meant
        {"100%", "100%"},
        {"%5.1f%%", "%5.1f%%"},            // a float for an int
        {"%-5s|", "abc  |"},
    };
    for (const Case& c : cases) {
        CString s;
        // Every format gets the same arguments, "abc" and 7. A format whose placeholders match
        // them is formatted. Any mismatch, unsafe form or absurd width returns the format text
        // unchanged, with no argument read.
        s.Format(c.format, "abc", 7);
        EXPECT_EQ(s, c.want) << c.format;
    }
    CString s;
    // The I64 size prefix is accepted along with ll for 64-bit values.
    s.Format("%I64d/%I64u/%lld", static_cast<__int64>(-5000000000), static_cast<ULONGLONG>(6000000000), 1LL);
    EXPECT_EQ(s, "-5000000000/6000000000/1");
    s.Format("%5.1f%%", 12.25);
    EXPECT_EQ(s, " 12.2%");
    // Star width and precision take their values from the arguments: width 4 pads 7, and precision
    // 2 cuts "abc" to "ab".
    s.Format("%*d|%.*s", 4, 7, 2, "abc");
    EXPECT_EQ(s, "   7|ab");
    s.Format("%p", static_cast<void*>(nullptr));
    EXPECT_FALSE(s.IsEmpty());
    s = "x";
    // One argument for two placeholders appends the format literally after the existing "x".
    s.AppendFormat("%s%d", "only one");
    EXPECT_EQ(s, "x%s%d");
}

TEST(CStringTest, Buffers)
{
    CString s("abc");
    // ReleaseBuffer without a length takes the length up to the first NUL, here 5.
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);

    // GetBufferSetLength(3) makes the text "hel". ReleaseBuffer(2) then cuts it to two bytes, and
    // 'X' replaced the 'h'.
    p = s.GetBufferSetLength(3);
    p[0] = 'X';
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "Xe");

    p = s.GetBuffer(0); // no room asked: the current text
    EXPECT_EQ(std::string(p), "Xe");
    // -1 means measure up to the NUL again.
    s.ReleaseBuffer(-1);
    EXPECT_EQ(s, "Xe");
}

TEST(CStringTest, IndexOutOfRangeThrows)
{
    CString s("ab");
    EXPECT_EQ(s[1], 'b');
    EXPECT_EQ(s[size_t{0}], 'a');
    s.SetAt(0, 'x');
    EXPECT_EQ(s, "xb");
    // GetAt, operator[] and SetAt throw an invalid-argument exception for an index outside the
    // text instead of reading or writing past it.
    EXPECT_TRUE(ThrowsInvalidArg([&] { (void)s.GetAt(2); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { (void)s[-1]; }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { s.SetAt(5, 'x'); }));
}

TEST(CStringTest, OperatorsAndAssignment)
{
    CString a("ab");
    a += 'c';
    a += "de";
    a += CString("f");
    EXPECT_EQ(a, "abcdef");
    EXPECT_EQ("<" + a + '>', "<abcdef>");
    EXPECT_EQ('[' + CString("x") + "]", "[x]");
    a = a.Mid(2); // assigning a piece of itself
    EXPECT_EQ(a, "cdef");
    // Assigns from a pointer into a's own text, one byte in.
    a = a.GetString() + 1;
    EXPECT_EQ(a, "def");
    LPCSTR raw = a;
    EXPECT_STREQ(raw, "def");
}

TEST(CStringTest, LoadStringFromTheChain)
{
    // mod registers a module under a name, and AddStrings gives it string 61001. LoadString finds
    // the string through the module chain and stores it as 1252 bytes.
    pellix::ResourceModuleRegistration mod("strings-test-module");
    pellix::AddStrings(mod, {{61001, "Größe %d"}});
    CString s;
    EXPECT_TRUE(s.LoadString(61001));
    EXPECT_EQ(s, CString("Gr\xF6\xDF" "e %d"));
    // Format given a UINT id loads that string and uses it as the format.
    s.Format(61001u, 3);
    EXPECT_EQ(s, CString("Gr\xF6\xDF" "e 3"));
    EXPECT_EQ(CString(MAKEINTRESOURCE(61001)), CString("Gr\xF6\xDF" "e %d"));
    s = "old";
    // A missing id returns FALSE and leaves the string empty, not "old".
    EXPECT_FALSE(s.LoadString(61999));
    EXPECT_TRUE(s.IsEmpty());
}
