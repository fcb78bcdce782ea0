// The book tree's rules without a window: chapter and book icons from the learner's progress,
// the read share, the segmentation key, folder ranks, the offered segmentations of "texts.ini",
// the texts of tips and info boxes, and the icon walk after a reading.
#include "pellix/reading/BookTreeRules.h"
#include "platform/base/MessageSink.h"
#include "platform/base/String.h"

#include <gtest/gtest.h>

using namespace pellix::reading;
using namespace pellix::literals;

namespace {

TEST(BookTreeRules, ChapterIconFollowsTheReadShare)
{
    // The case labels give the order of ChapterProgress's fields: whether the chapter was read,
    // the stored position, the segmentation (0 for none), the word count, and whether it is the
    // last text read.
    struct Case {
        const char* what;
        ChapterProgress progress;
        int icon;
    } cases[] = {
        {"never read", {false, 0, 1, 100, false}, kChapterNew},
        {"never read, though the last text", {false, 0, 1, 100, true}, kChapterNew},
        {"49 of 100: less than half", {true, 49, 1, 100, false}, kChapterShort},
        {"50 of 100: half", {true, 50, 1, 100, false}, kChapterRead},
        {"last text, 49 of 100", {true, 49, 1, 100, true}, kChapterLastShort},
        {"last text, 50 of 100", {true, 50, 1, 100, true}, kChapterLast},
        {"no segmentation counts as read", {true, 0, 0, 0, false}, kChapterRead},
        {"no segmentation, last text", {true, 0, 0, 100, true}, kChapterLast},
        {"a segmentation without words divides by nothing", {true, 0, 1, 0, false}, kChapterRead},
        {"stored past the end", {true, 500, 1, 100, false}, kChapterRead},
    };
    // Half or more is read: 49 of 100 is short and 50 is read. Unread wins over the last-text
    // flag. Where no share can be worked out (no segmentation, or zero words), the icon falls back
    // to read. So does a position past the end, such as 500 of 100.
    for (const Case& c : cases)
        EXPECT_EQ(ChapterIcon(c.progress), c.icon) << c.what;
}

TEST(BookTreeRules, BookIconAndKinds)
{
    // The first argument says whether the book is among those read, and the second whether it is
    // the last one.
    EXPECT_EQ(BookIcon(false, false), kBookNew);
    EXPECT_EQ(BookIcon(false, true), kBookNew); // not among the books read: never the last one
    EXPECT_EQ(BookIcon(true, false), kBookRead);
    EXPECT_EQ(BookIcon(true, true), kBookLast);

    // Each kind is checked against three separate answers. Toggling is not tied to being a book:
    // 258 and 2236 toggle but are not books. No readable chapter kind toggles.
    struct Case {
        int kind;
        bool chapter, book, toggles;
    } cases[] = {
        {261, true, false, false},  {262, true, false, false},  {273, true, false, false},
        {274, true, false, false},  {275, true, false, false},  {256, false, true, true},
        {259, false, true, true},   {260, false, true, true},   {285, false, true, true},
        {286, false, true, true},   {337, false, true, true},   {339, false, false, false},
        {258, false, false, true},  {2236, false, false, true}, {2255, false, false, false},
        {-1, false, false, false},
    };
    for (const Case& c : cases) {
        // Unknown kinds, such as -1, answer false to all three.
        EXPECT_EQ(IsReadableChapter(c.kind), c.chapter) << c.kind;
        EXPECT_EQ(IsBookKind(c.kind), c.book) << c.kind;
        EXPECT_EQ(TogglesOnClick(c.kind), c.toggles) << c.kind;
    }
}

TEST(BookTreeRules, ReadShareAndSegmentationKey)
{
    // The share counts the stored position plus one over the total, with one decimal: 49 of 100
    // gives 50/100, or "50.0", and 0 of 3 gives 1/3, or "33.3". A total of zero gives an empty
    // string, not a division.
    EXPECT_EQ(ReadShare(49, 100), "50.0");
    EXPECT_EQ(ReadShare(0, 3), "33.3");
    EXPECT_EQ(ReadShare(31, 32), "100.0");
    EXPECT_EQ(ReadShare(5, 0), "");

    const std::pair<int, int> keys[] = {{81, 80}, {80, 80}, {82, 82}, {21, 20}, {100, 100}, {101, 100}, {1, 0}, {0, 0}};
    // Odd difficulties go down to the even number below them (81 to 80, 21 to 20, 1 to 0), and
    // even ones stay as they are (82, 100, 0).
    for (auto [difficulty, key] : keys)
        EXPECT_EQ(SegmentationKey(difficulty), key) << difficulty;
}

TEST(BookTreeRules, FolderRanks)
{
    // The rank is the title's leading number, and a title without one gives 0.
    EXPECT_EQ(RankFromTitle("3"), 3);
    EXPECT_EQ(RankFromTitle("12 Lesestart"), 12);
    EXPECT_EQ(RankFromTitle("ohne"), 0);

    // The siblings' ranks are in tree order. The expected value is the index of the sibling to
    // insert after, where -1 means first.
    struct Case {
        std::vector<int> siblings;
        int rank;
        bool hasRank;
        int after;
    } cases[] = {
        {{}, 3, true, -1},
        {{3}, 1, true, -1},      // nothing lower: first
        {{1}, 3, true, 0},
        {{1, 3}, 2, true, 0},
        {{1, 3, 0}, 2, true, 2}, // after the last lower one, a rankless folder (0) included
        {{1, 3}, 0, false, 1},   // without a rank file: last
        {{}, 0, false, -1},
    };
    // Take siblings {1, 3, 0} and rank 2: index 0 (rank 1) and index 2 (rank 0) are lower, so the
    // last lower one is index 2. Without a rank file the result is the last index, and with no
    // siblings it is -1.
    for (const Case& c : cases)
        EXPECT_EQ(RankInsertAfter(c.siblings, c.rank, c.hasRank), c.after) << c.rank;
}

TEST(BookTreeRules, OfferedSegmentationsBySubstring)
{
    // The map gives the display name of each difficulty level. A level missing from it has no
    // name.
    CMap<int, int, CString, const CString&> names;
    names.SetAt(20, "2 Buchstaben");
    names.SetAt(30, "3 Buchstaben");
    names.SetAt(80, "Silbenweise");
    names.SetAt(81, "Silbenweise (Silbenkern)");
    names.SetAt(100, "Wörter ohne Limit"_cp1252);

    // Only the text between the angle-bracket tags is returned. An ini-style bracket section
    // yields an empty string.
    EXPECT_EQ(SegmentationsTag("<Segmentations>80,100</Segmentations>\r\n"), "80,100");
    EXPECT_EQ(SegmentationsTag("[Segmentations]\r\n80"), "");

    struct Case {
        std::vector<int> difficulties;
        const char* tag;
        CString offered;
    } cases[] = {
        {{80, 100}, "80,100", "Silbenweise\r\n"_cp1252 + "Wörter ohne Limit\r\n"_cp1252},
        // d + 1 is offered too: 81 beside 80.
        {{80}, "80,81", "Silbenweise\r\nSilbenweise (Silbenkern)\r\n"},
        // "80" is not a substring of "81".
        {{80}, "81", "Silbenweise (Silbenkern)\r\n"},
        {{20, 30}, "20,30,80", "2 Buchstaben\r\n3 Buchstaben\r\n"},
        // A level without a name offers nothing.
        {{60}, "60", ""},
        // A tag naming none of the chapter's levels, or none at all: the chapter's named levels.
        {{80}, "", "Silbenweise\r\n"},
        {{20, 60, 100}, "80", "2 Buchstaben\r\n"_cp1252 + "Wörter ohne Limit\r\n"_cp1252},
    };
    // A chapter level d is offered when the tag text contains d's digits. The name of d + 1 is
    // offered when the tag contains its digits too. Levels named only in the tag, like 80 beside
    // {20, 30}, are not offered. Each name ends in CRLF. If no level of the chapter matches, the
    // chapter's own named levels are listed instead.
    for (const Case& c : cases)
        EXPECT_EQ(OfferedSegmentations(c.difficulties, c.tag, names), c.offered) << c.tag;
}

// The names are the program's German ones; the note shows them in the interface's language.
TEST(BookTreeRules, OfferedSegmentationsAreNamedInTheInterfacesLanguage)
{
    CMap<int, int, CString, const CString&> names;
    names.SetAt(80, "Silbenweise");
    names.SetAt(100, "Wörter ohne Limit"_cp1252);
    // The translator rewrites a text in place. Here it turns the two German names into English.
    pellix::SetTextTranslator([](CString& text) {
        if (text == "Silbenweise")
            text = "By syllables";
        else if (text == "Wörter ohne Limit"_cp1252)
            text = "Words without limit";
    });
    // Both the matched-tag path and the fallback path for an empty tag go through the translator.
    const CString tagged = OfferedSegmentations({80, 100}, "80,100", names);
    const CString untagged = OfferedSegmentations({80}, "", names);
    // The translator is cleared right after the two calls, so no later test sees English names.
    pellix::SetTextTranslator(nullptr);
    EXPECT_EQ(tagged, "By syllables\r\nWords without limit\r\n");
    EXPECT_EQ(untagged, "By syllables\r\n");
}

TEST(BookTreeRules, TipAndInfoTexts)
{
    // The second and third arguments are chapters with questions and all chapters: none, all or
    // some pick the line after the title's newline.
    EXPECT_EQ(BookToolTip("Kurze Wörter"_cp1252, 0, 3), "Kurze Wörter\nKeine sinnentnehmende Fragen enthalten"_cp1252);
    EXPECT_EQ(BookToolTip("B", 3, 3), "B\nAlle Kapitel enthalten sinnentnehmende Fragen");
    EXPECT_EQ(BookToolTip("B", 1, 3), "B\nEinige Kapitel enthalten sinnentnehmende Fragen");
    EXPECT_EQ(BookInfoText("Erste Schritte", "Kurz"), "Buchtitel: Erste Schritte\r\nKurz");
    EXPECT_EQ(ChapterToolTip(100), "100 Wörter"_cp1252);

    ChapterInfo info;
    info.strBookTitle = "Buch";
    info.strChapterTitle = "Kapitel 1";
    info.strDescription = "Am Meer";
    // The same 49 of 100 as ReadShare, but the info text writes it with a decimal comma and a
    // percent sign: "50,0%".
    info.progress = {true, 49, 1, 100, false};
    info.nQuestions = 2;
    EXPECT_EQ(ChapterInfoText(info), "Buchtitel: Buch\r\nKapitel: Kapitel 1\r\n\r\nAm Meer\r\n\r\n"
                                     "Der Text wurde zu 50,0% gelesen\r\nSinnentnehmende Fragen: 2");
    // Not read, no question map.
    info.progress = {false, 0, 1, 100, false};
    // A question count of -1 gives the same "Keine …" line as a count of zero would.
    info.nQuestions = -1;
    EXPECT_EQ(ChapterInfoText(info), "Buchtitel: Buch\r\nKapitel: Kapitel 1\r\n\r\nAm Meer\r\n\r\n"
                                     "Der Text wurde noch nicht gelesen\r\nKeine sinnentnehmende Fragen enthalten");
    // Read, but without a segmentation there is no share to tell.
    info.progress = {true, 10, 0, 0, false};
    // Even though the chapter was read, segmentation 0 leaves no share, so the unread sentence is
    // shown.
    EXPECT_NE(ChapterInfoText(info).Find("noch nicht gelesen"), -1);
}

TEST(BookTreeRules, IconWalkAfterAReadingTakesOnlyThePreviousMarks)
{
    struct Case {
        int kind;
        MarkStep step;
    } cases[] = {
        {kBookLast, {kBookRead, true, false}},
        {kBookGroupLast, {kBookGroup, true, false}},
        {kBookRead, {kBookRead, true, false}},
        {kBookNew, {kBookNew, true, false}},
        {kFolder, {kFolder, true, false}},
        {kHomework, {kHomework, true, false}},
        {kNoTexts, {kNoTexts, true, false}},
        {kChapterLast, {kChapterRead, false, false}},
        {kChapterLastShort, {kChapterShort, false, false}},
        // Chapters not read in this run keep what the fill gave them.
        {kChapterNew, {kChapterNew, false, false}},
        {kChapterRead, {kChapterRead, false, false}},
        {kChapterShort, {kChapterShort, false, false}},
        {kBookNoTexts, {kBookNoTexts, false, false}},
        // Anything else ends the walk.
        {kBookPlain, {kBookPlain, false, true}},
        {-1, {-1, false, true}},
    };
    for (const Case& c : cases) {
        // Each step gives the icon to set, whether to go down into the node's children, and
        // whether to end the walk. Book and folder marks descend, and last-read marks turn into
        // their plain read or short forms.
        const MarkStep step = MarkLastReadStep(c.kind);
        EXPECT_EQ(step.nNewIcon, c.step.nNewIcon) << c.kind;
        EXPECT_EQ(step.bDescend, c.step.bDescend) << c.kind;
        EXPECT_EQ(step.bStop, c.step.bStop) << c.kind;
    }
}

} // namespace
