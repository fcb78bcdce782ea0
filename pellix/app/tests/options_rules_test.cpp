// The options' window-free rules: numbers in entry texts, seconds as decimal digits, refused
// answer keys and the reading-font size.
#include "pellix/app/OptionRules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(OptionRules, SecondsReadAsDecimalDigits)
{
    struct Case {
        const char* entry;
        bool ok;
        int ms;
    };
    const Case cases[] = {
        {"1.15", true, 1150},   // 1.15 * 1000 in floating point truncates to 1149
        {"1.15 s", true, 1150},
        {"0.29 Sekunden", true, 290},
        {"4.35", true, 4350},
        {"2", true, 2000},
        {"2 s", true, 2000},
        {"0.5 s", true, 500},
        {".5", true, 500},
        {"1,25 s", true, 1250}, // a comma marks the decimals too
        {"1.2345", true, 1234}, // beyond the millisecond is cut, as the stored value is
        {"  3.1", true, 3100},
        {"0", true, 0},
        {"s", false, 0},
        {"", false, 0},
        {".", false, 0},
        {"-1", false, 0},
        {"99999999999", false, 0}, // would overflow the milliseconds
    };
    for (const Case& c : cases) {
        int ms = -7;
        EXPECT_EQ(pellix::ParseSecondsAsMs(c.entry, ms), c.ok) << c.entry;
        if (c.ok) {
            EXPECT_EQ(ms, c.ms) << c.entry;
        } else {
            EXPECT_EQ(ms, -7) << c.entry; // untouched
        }
    }
}

TEST(OptionRules, MillisecondsWrittenAsSecondsAndReadBack)
{
    const std::pair<int, const char*> cases[] = {
        {1150, "1.15"}, {2000, "2"}, {50, "0.05"}, {1, "0.001"}, {0, "0"}, {4350, "4.35"}, {12500, "12.5"}};
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(std::string(pellix::FormatMsAsSeconds(ms).GetString()), text) << ms;
        int back = -1;
        ASSERT_TRUE(pellix::ParseSecondsAsMs(pellix::FormatMsAsSeconds(ms), back));
        EXPECT_EQ(back, ms);
    }
    // Every millisecond value of the range the boxes use survives the round trip.
    for (int ms = 0; ms <= 10000; ++ms) {
        int back = -1;
        ASSERT_TRUE(pellix::ParseSecondsAsMs(pellix::FormatMsAsSeconds(ms), back));
        ASSERT_EQ(back, ms);
    }
}

TEST(OptionRules, PassesEntryFoundByItsNumber)
{
    const std::vector<CString> entries = {"10", "20", "30", "40"};
    EXPECT_EQ(pellix::FindPassesEntry(entries, 30), 2);
    EXPECT_EQ(pellix::FindPassesEntry(entries, 10), 0);
    // A profile's own value is missing: the dialog adds it as a new entry.
    EXPECT_EQ(pellix::FindPassesEntry(entries, 37), -1);
    EXPECT_EQ(pellix::FindPassesEntry({}, 30), -1);
    EXPECT_EQ(pellix::FindPassesEntry({"3 Durchgänge", "30"}, 3), 0); // the leading number counts

    int value = 0;
    EXPECT_TRUE(pellix::ParseLeadingNumber("37", value));
    EXPECT_EQ(value, 37);
    EXPECT_FALSE(pellix::ParseLeadingNumber("viele", value));
    EXPECT_FALSE(pellix::ParseLeadingNumber("99999999999", value));
}

TEST(OptionRules, SecondsEntryFallsBackToTheSecondEntry)
{
    const std::vector<CString> entries = {"0 s", "0.5 s", "1 s", "1.15 s", "2 s"};
    EXPECT_EQ(pellix::FindSecondsEntry(entries, 1150), 3);
    EXPECT_EQ(pellix::FindSecondsEntry(entries, 0), 0);
    EXPECT_EQ(pellix::FindSecondsEntry(entries, 2000), 4);
    EXPECT_EQ(pellix::FindSecondsEntry(entries, 1234), 1); // not in the list
    EXPECT_EQ(pellix::FindSecondsEntry(entries, 1149), 1);
}

TEST(OptionRules, AnswerKeys)
{
    struct Case {
        UINT virtualKey;
        UINT scan;
        UINT other;
        pellix::AnswerKeyCheck expected;
    };
    using pellix::AnswerKeyCheck;
    const Case cases[] = {
        {27, 1, 0x30, AnswerKeyCheck::Refused},   // Escape
        {144, 0x45, 0x30, AnswerKeyCheck::Refused}, // Num Lock
        {98, 0x50, 0x30, AnswerKeyCheck::Refused},
        {100, 0x4B, 0x30, AnswerKeyCheck::Refused},
        {102, 0x4D, 0x30, AnswerKeyCheck::Refused},
        {104, 0x48, 0x30, AnswerKeyCheck::Refused},
        {32, 0x39, 0x30, AnswerKeyCheck::Refused},
        {87, 0x11, 0x30, AnswerKeyCheck::Refused},
        {119, 0x42, 0x30, AnswerKeyCheck::Refused},
        {'J', 0x24, 0x24, AnswerKeyCheck::AlreadyUsed}, // the other answer's key
        {'J', 0x24, 0x31, AnswerKeyCheck::Accepted},
        {'N', 0x31, 0x24, AnswerKeyCheck::Accepted},
        {13, 0x1C, 0x24, AnswerKeyCheck::Accepted},
        {27, 0x24, 0x24, AnswerKeyCheck::Refused}, // a refused key says so first
    };
    for (const Case& c : cases)
        EXPECT_EQ(pellix::CheckAnswerKey(c.virtualKey, c.scan, c.other), c.expected) << c.virtualKey;
}

TEST(OptionRules, FontSizeInTenthsOfAPoint)
{
    EXPECT_EQ(pellix::FontSizeFromPoints(13), 130);
    EXPECT_EQ(pellix::FontPointsFromSize(200), 20);
    EXPECT_EQ(pellix::FontPointsFromSize(135), 13);
    // The font dialog's heights at 96 dpi stand for the points chosen in it.
    for (int points = 6; points <= 42; ++points) {
        const LONG height = -((points * 96 + 36) / 72); // as a point font is made
        EXPECT_EQ(pellix::PointsFromFontHeight(height, 96), points) << points;
    }
    EXPECT_EQ(pellix::PointsFromFontHeight(-17, 0), 0);
    EXPECT_EQ(std::string(pellix::FontText("Arial", 13, "Punkte").GetString()), "Arial 13 Punkte");
}

} // namespace
