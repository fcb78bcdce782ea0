/*
 * Tests the GUID helpers. pellix::GuidToString and GuidFromString convert between a GUID and its
 * braced, hyphenated hex text. StringFromGUID2 and CLSIDFromString do the same through UTF-16
 * buffers, and CoCreateGuid makes random version-4 values. One fixed sample and its upper-case
 * text anchor the round trips. A table of near-miss strings checks that every parser rejects each
 * of them and leaves the output GUID as it was.
 */
#include "platform/base/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The field values here and the text on the next line must stay in step, because every round trip
// below compares one against the other.
const GUID kSample = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
const char kSampleText[] = "{6B29FC40-CA47-1067-B31D-00DD010662DA}";

TEST(Guid, TextFormRoundTrips)
{
    EXPECT_STREQ(pellix::GuidToString(kSample), kSampleText);
    EXPECT_EQ(pellix::GuidFromString(kSampleText), kSample);
    // Parsing accepts lower-case hex digits, while printing gives upper case, as the first check
    // shows.
    EXPECT_EQ(pellix::GuidFromString("{6b29fc40-ca47-1067-b31d-00dd010662da}"), kSample);

    WCHAR wide[39];
    EXPECT_EQ(StringFromGUID2(kSample, wide, 38), 0); // no room for the terminator
    // The braced form is 38 characters, so 39 slots are needed. On success the call returns the
    // count written with the terminator included: 38 plus 1 is 39.
    ASSERT_EQ(StringFromGUID2(kSample, wide, 39), 39);
    EXPECT_EQ(std::u16string(wide), u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    CLSID back{};
    ASSERT_EQ(CLSIDFromString(wide, &back), S_OK);
    EXPECT_EQ(back, kSample);
}

TEST(Guid, MalformedTextIsRejected)
{
    const char* bad[] = {
        "",
        "6B29FC40-CA47-1067-B31D-00DD010662DA",      // no braces
        "{6B29FC40-CA47-1067-B31D-00DD010662D}",     // short
        "{6B29FC40-CA47-1067-B31D-00DD010662DAA}",   // long
        "{6B29FC40-CA47-1067-B31D-00DD010662DG}",    // not hex
        "{6B29FC40+CA47-1067-B31D-00DD010662DA}",    // wrong separator
        "{6B29FC4-0CA47-1067-B31D-00DD010662DA}",    // separator moved
        "{ 6B29FC4-CA47-1067-B31D-00DD010662DA}",    // blank
        "(6B29FC40-CA47-1067-B31D-00DD010662DA)",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(pellix::GuidFromString(text).has_value()) << text;
        // Widens byte by byte, so the wide parsers see exactly the text the narrow parser
        // rejected.
        std::u16string wide(text, text + std::char_traits<char>::length(text));
        GUID out = kSample;
        // CLSIDFromString and IIDFromString report bad text with different codes. Both must leave
        // out untouched, which the kSample check below proves.
        EXPECT_EQ(CLSIDFromString(wide.c_str(), &out), CO_E_CLASSSTRING) << text;
        EXPECT_EQ(IIDFromString(wide.c_str(), &out), E_INVALIDARG) << text;
        EXPECT_EQ(out, kSample) << text;
    }
    // A non-ASCII character that would narrow to a valid digit.
    std::u16string tricky = u"{6B29FC40-CA47-1067-B31D-00DD010662DA}";
    tricky[1] = static_cast<char16_t>(0x0136); // low byte '6'
    GUID out{};
    // A null string is refused with the same code as bad text.
    EXPECT_EQ(CLSIDFromString(tricky.c_str(), &out), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(nullptr, &out), CO_E_CLASSSTRING);
}

TEST(Guid, CreatedGuidsAreRandomVersion4)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        GUID g{};
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The top four bits of Data3 hold the version, which must be 4. The top two bits of
        // Data4[0] must be binary 10, the RFC 4122 variant.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        seen.insert(pellix::GuidToString(g).GetString());
    }
    // A duplicate among the 200 GUIDs would shrink the set, so 200 entries means all were
    // distinct.
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

} // namespace
