/*
 * Checks the pellix Windows-1252 helpers: the mapping between bytes and code points, conversions
 * among Windows-1252, UTF-8, UTF-16 and UTF-32, how unmappable or malformed input is replaced, the
 * character classes, and the MultiByteToWideChar and WideCharToMultiByte calls. Every test calls
 * free functions and shares no state with the others.
 */
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>

#include <string>

using namespace pellix;

TEST(CodepageTest, EveryByteRoundTripsThroughUtf8AndUtf16)
{
    // All 256 byte values must round-trip, so each byte, including those Windows-1252 leaves
    // undefined, maps to a code point of its own.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
    EXPECT_EQ(Utf32ToCp1252(Cp1252ToUtf32(all)), all);
}

TEST(CodepageTest, KnownCharacters)
{
    struct Case {
        unsigned char byte;
        char32_t cp;
    } cases[] = {
        {0x80, 0x20AC}, {0x84, 0x201E}, {0x8A, 0x0160}, {0x93, 0x201C}, {0x94, 0x201D}, {0x96, 0x2013},
        {0x9F, 0x0178}, {0xAB, 0x00AB}, {0xC4, 0x00C4}, {0xDF, 0x00DF}, {0xFC, 0x00FC}, {0x41, 0x41},
    };
    for (const Case& c : cases) {
        // Each pair is checked in both directions.
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.cp);
        EXPECT_EQ(UnicodeToCp1252(c.cp), c.byte);
    }
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "€");
    EXPECT_EQ(Cp1252ToUtf8("Gr\xFC\xDF"), "Grüß");
}

TEST(CodepageTest, UnmappableAndMalformedBecomeReplacement)
{
    struct Case {
        std::string utf8;
        std::string cp1252;
    } cases[] = {
        {"a中b", "a?b"},                 // outside Windows-1252
        {"😀", "?"},                     // 4-byte sequence: one character, one '?'
        {"a\xC3", "a?"},                 // truncated sequence
        {"\xC0\xAF", "??"},              // overlong form
        {"\xED\xA0\x80", "?"},           // encoded surrogate
        {"\xFF" "x", "?x"},              // never valid in UTF-8
        {"\xE2\x82" "x", "?x"},          // sequence cut short by an ASCII byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    // The second argument replaces the default '?' as the replacement character.
    EXPECT_EQ(Utf8ToCp1252("中", '#'), "#");
    // Lone surrogates in UTF-16; a pair is one character.
    EXPECT_EQ(Utf16ToCp1252(u"a\xD800" "b"), "a?b");
    EXPECT_EQ(Utf16ToCp1252(std::u16string(u"\xDC00")), "?");
    EXPECT_EQ(Utf16ToCp1252(u"\U0001F600"), "?");
    // Conversion between Unicode forms replaces malformed input with U+FFFD instead of '?'.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"), u"a\uFFFD");
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600\u00E4"), "😀ä");
}

TEST(CodepageTest, CharacterClasses)
{
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        // Every upper-case letter lowers to a lower-case letter and back.
        if (Cp1252IsUpper(b)) {
            EXPECT_TRUE(Cp1252IsLower(Cp1252ToLower(b))) << c;
            EXPECT_EQ(Cp1252ToUpper(Cp1252ToLower(b)), b) << c;
        }
        EXPECT_EQ(Cp1252IsAlnum(b), Cp1252IsAlpha(b) || Cp1252IsDigit(b)) << c;
    }
    for (unsigned char c : {0xC4, 0xD6, 0xDC, 0x8A, 0x8C, 0x8E, 0x9F, 0xC0, 0xDE})
        EXPECT_TRUE(Cp1252IsUpper(c) && Cp1252IsAlpha(c)) << int(c);
    for (unsigned char c : {0xE4, 0xF6, 0xFC, 0xDF, 0x9A, 0x9C, 0x9E, 0xFF, 0xE0, 0xFE})
        EXPECT_TRUE(Cp1252IsLower(c) && Cp1252IsAlpha(c)) << int(c);
    // ß has no single upper-case letter; × and ÷ are not letters.
    EXPECT_EQ(Cp1252ToUpper(static_cast<unsigned char>(0xDF)), 0xDF);
    for (unsigned char c : {0xD7, 0xF7, 0xAB, 0xBB, 0x80, 0xA0, 0x96})
        EXPECT_FALSE(Cp1252IsAlpha(c)) << int(c);
    EXPECT_EQ(Cp1252ToLower(static_cast<unsigned char>(0xD7)), 0xD7);
    EXPECT_FALSE(Cp1252IsDigit(static_cast<unsigned char>(0xB2))); // superscript two
    EXPECT_TRUE(Cp1252IsSpace('\t'));
    EXPECT_FALSE(Cp1252IsSpace(static_cast<unsigned char>(0xA0)));
}

TEST(CodepageTest, WindowsConversionCalls)
{
    // Size query, then conversion; -1 counts the terminator.
    const char* text = "\xC4\x80";
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 3);
    WCHAR wide[3] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, wide, 3), 3);
    EXPECT_EQ(wide[0], 0x00C4);
    EXPECT_EQ(wide[1], 0x20AC);
    EXPECT_EQ(wide[2], 0);
    // Too small a buffer: 0, nothing written.
    WCHAR small[2] = {'x', 'x'};
    // The text needs three slots including the terminator, but only two are given.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], 'x');
    // An explicit length of 2 turns two UTF-8 bytes into one character, and no terminator is
    // counted.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA4", 2, wide, 3), 1);
    EXPECT_EQ(wide[0], 0x00E4);
    // Code page 437 is not supported: the call returns 0 and sets ERROR_INVALID_PARAMETER.
    EXPECT_EQ(MultiByteToWideChar(437, 0, text, -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    char out[8] = {};
    BOOL usedDefault = FALSE;
    const WCHAR in[] = {0x00C4, 0x4E2D, 0};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, in, -1, nullptr, 0, nullptr, nullptr), 3);
    // U+4E2D has no Windows-1252 byte, so the default character "*" is written and usedDefault is
    // set.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, in, -1, out, 8, "*", &usedDefault), 3);
    EXPECT_STREQ(out, "\xC4*");
    EXPECT_TRUE(usedDefault);
    // Ä takes two UTF-8 bytes and 中 three, 5 in all; with an explicit length no terminator is
    // counted.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, in, 2, out, 8, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(out, 5), "Ä中");
    // As in the Windows API, CP_UTF8 takes no default character; passing one makes the call return
    // 0.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, in, 2, out, 8, "?", nullptr), 0);
}
