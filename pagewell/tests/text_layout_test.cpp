// Layout and paging: exact arithmetic with fixed metrics (10 pixels a character, 20 a line),
// then geometry with a real font over several pages of a German text.
#include "pagewell/AbstractTextPrint.h"
#include "pagewell/tests/PagewellTestSupport.h"
#include "pagewell/tests/SampleText.h"

#include "core/classes/recording/WaveTag.h"
#include "core/classes/values/FileName.h"
#include "platform/ui/Print.h"

#include <cstdio>

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pagewell_test::FixedDevice;
using pagewell_test::GiveText;
using pagewell_test::PlainProps;
using pagewell_test::Words;

namespace {

// Gives each test one FixedDevice and a layout bound to it in SetUp. W reads a laid-out word, and
// Page pages the text into an area and returns the page count.
struct FixedLayout : ::testing::Test {
    FixedDevice dev;
    CAbstractTextPrint layout;
    void SetUp() override { layout.SetWortPrintDevice(&dev); }
    const CWortPrint& W(int i) const { return layout.m_pWortPrint[i]; }
    int Page(CRect area) { return layout.InitPrintUebungPaging(area, nullptr); }
};

TEST_F(FixedLayout, SevenLinesInRoomForSevenAndAHalfAreSpreadOverTheHeight)
{
    Words words;
    // Eight words, each ending in a line break, so each word takes a line of its own.
    for (int i = 0; i < 8; ++i)
        words.push_back({"Zeile", "\r\n"});
    ASSERT_EQ(GiveText(layout, words, PlainProps()), 1);
    EXPECT_EQ(W(0).m_nPage, -1); // laid out, not yet paged
    // The area is 150 high, and 150 / 20 = 7.5, so page 1 holds 7 whole lines and the eighth word
    // goes to page 2.
    EXPECT_EQ(Page(CRect(10, 10, 210, 160)), 2);
    EXPECT_EQ(layout.GetNVisibleLines(), 7);
    const int tops[] = {10, 31, 52, 74, 95, 117, 138}; // 10 + int(line x 150 / 7)
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(W(i).m_ptPos, CPoint(10, tops[i])) << i;
        EXPECT_EQ(W(i).m_nLine, i);
        EXPECT_EQ(W(i).m_nPage, 1);
    }
    // The eighth word opens page 2 at the area's top-left corner.
    EXPECT_EQ(W(7).m_ptPos, CPoint(10, 10));
    EXPECT_EQ(W(7).m_nPage, 2);
}

TEST_F(FixedLayout, LineBreaksInThePunctuation)
{
    // One break starts the next line; two leave an empty line between.
    ASSERT_EQ(GiveText(layout, {{"Ein", ".\r\n"}, {"Hund", " "}, {"bellt", "\r\n\r\n"}, {"laut", ""}}, PlainProps()), 1);
    Page(CRect(10, 10, 510, 210)); // 10 lines of 20
    EXPECT_EQ(W(0).m_ptPos, CPoint(10, 10));
    EXPECT_EQ(W(1).m_ptPos, CPoint(10, 30));
    EXPECT_EQ(W(2).m_ptPos, CPoint(60, 30));
    EXPECT_EQ(W(3).m_ptPos, CPoint(10, 70));
    EXPECT_EQ(W(3).m_nLine, 3);
}

TEST_F(FixedLayout, TheBreakIsMeasuredWithoutTrailingBlanks)
{
    // The line is 100 wide; "Das" and two blanks take 50.
    struct Case {
        const char* second;
        const char* punctuation;
        int line;
    } cases[] = {
        {"Haus", ".   ", 0}, // letters end exactly at the right edge: stays
        {"Hause", ".", 1},   // one letter more: next line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        CAbstractTextPrint local;
        local.SetWortPrintDevice(&dev);
        ASSERT_EQ(GiveText(local, {{"Das", "  "}, {c.second, c.punctuation}, {"X", ""}}, PlainProps()), 1);
        local.InitPrintUebungPaging(CRect(10, 10, 110, 210), nullptr);
        EXPECT_EQ(local.m_pWortPrint[1].m_nLine, c.line);
        EXPECT_EQ(local.m_pWortPrint[1].m_ptPos.x, c.line == 0 ? 60 : 10);
        EXPECT_EQ(local.m_pWortPrint[2].m_nLine, 1);
    }
}

TEST_F(FixedLayout, PageMapAndGetters)
{
    ASSERT_EQ(GiveText(layout, {{"a", "\r\n"}, {"b", "\r\n"}, {"c", "\r\n"}, {"d", "\r\n"}, {"e", ""}}, PlainProps()), 1);
    // A 40-pixel area holds two lines of 20, so five one-word lines need three pages, starting at
    // words 0, 2 and 4.
    EXPECT_EQ(Page(CRect(10, 10, 110, 50)), 3); // two lines a page
    EXPECT_EQ(layout.m_mapPageStart, (std::map<int, int>{{1, 0}, {2, 2}, {3, 4}}));
    EXPECT_EQ(layout.GetStartIndexFromPage(2), 2);
    // An unknown page gives start index 0.
    EXPECT_EQ(layout.GetStartIndexFromPage(9), 0);
    EXPECT_EQ(layout.GetStopIndexFromPage(1), 1);
    EXPECT_EQ(layout.GetStopIndexFromPage(3), 4); // the last page ends with the last word
    // The paging stays when the area changes later.
    EXPECT_EQ(Page(CRect(10, 10, 510, 510)), 3);
    EXPECT_EQ(W(4).m_nPage, 3);
    // A new layout pages again.
    layout.PostProcessText(nullptr);
    EXPECT_EQ(Page(CRect(10, 10, 510, 510)), 1);
}

TEST_F(FixedLayout, QuotesMoveToTheNextWordAndThePunctuationModeApplies)
{
    // Er sagte: "Komm 'mit' her." "Dann" er.
    const Words words = {{"Er", " "},  {"sagte", ": \""}, {"Komm", " '"}, {"mit", "' "},
                         {"her", ".\" \""}, {"Dann", "\" "}, {"er", "."}};
    // Each row gives the expected letters, lead and punctuation of one word in one mode. Mode 0
    // moves an opening quote to the next word's lead, so word 4 keeps ".\" " and word 5 gets "\"".
    // Mode 1 joins the sentence marks to the letters ("her.") but keeps the quotes as punctuation.
    // Mode 2 takes quotes and marks into the letters ("\"Dann\""), leaving only the blank.
    struct Row {
        int mode, word;
        const char *letters, *lead, *punctuation;
    } rows[] = {
        {0, 1, "sagte", "", ": "},  {0, 2, "Komm", "\"", " "},  {0, 3, "mit", "'", "' "},
        {0, 4, "her", "", ".\" "},  {0, 5, "Dann", "\"", "\" "}, {0, 6, "er", "", "."},
        {1, 1, "sagte:", "", " "},  {1, 4, "her.", "", "\" "},   {1, 6, "er.", "", ""},
        {2, 2, "\"Komm", "", " "},  {2, 3, "'mit'", "", " "},    {2, 4, "her.\"", "", " "},
        {2, 5, "\"Dann\"", "", " "}, {2, 6, "er.", "", ""},
    };
    for (int mode = 0; mode <= 2; ++mode) {
        CAbstractTextPrint local;
        CTextProp props = PlainProps();
        // The mode is the bShowSatzzeichen byte of the properties that GiveText lays out with.
        props.bShowSatzzeichen = static_cast<BYTE>(mode);
        ASSERT_EQ(GiveText(local, words, props), 1);
        for (const Row& r : rows) {
            if (r.mode != mode)
                continue;
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " word " << r.word);
            const CWortPrint& w = local.m_pWortPrint[r.word];
            EXPECT_STREQ(w.m_pPhonem[0].GetString(), r.letters);
            EXPECT_STREQ(w.m_strVorText.GetString(), r.lead);
            EXPECT_STREQ(w.m_Satzzeichen.GetString(), r.punctuation);
        }
    }
}

TEST_F(FixedLayout, HotSpotsForEveryWordIncludingTheLast)
{
    struct Case {
        UINT difficulty;
        int hotSpot;
        int hotIndex; // of the last word "Strand"
    } cases[] = {{1, HotSpotFirst, 3}, {10, HotSpotLast, 5}, {10, HotSpotSecond, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty * 10 + c.hotSpot);
        CAbstractTextPrint local;
        CTextProp props = PlainProps();
        props.nSchwierigkeit = c.difficulty;
        props.nHotSpot = c.hotSpot;
        ASSERT_EQ(GiveText(local, {{"Am", " "}, {"Strand", "."}}, props), 1);
        EXPECT_EQ(local.m_pWortPrint[1].m_pPhonem[0].m_nHotIndex, c.hotIndex);
    }
}

// Printed syllable arcs hang below the text (e = 20: to 28, the pen's ink a little lower), so
// a line with arcs takes 30 at single spacing and double that at double spacing; the review's
// marks and the screen's lines keep the text's 20.
TEST_F(FixedLayout, PrintedArcsGetTheirRoomBelowEachLine)
{
    struct Case {
        const char* what;
        int screen, marks, bogen, spacing;
        int pitch;
    } cases[] = {{"print with arcs", 0, 1, 1, 1, 30}, {"print with marks", 0, 1, 0, 1, 20},
                 {"screen", 1, 0, 0, 1, 20},          {"arcs at double spacing", 0, 1, 1, 2, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedDevice dev;
        CAbstractTextPrint local;
        local.SetWortPrintDevice(&dev);
        Words words(6, {"Zei|le", "\r\n"});
        ASSERT_EQ(GiveText(local, words, PlainProps()), 1);
        // Screen, marks, arcs and spacing are set after GiveText and turned into flags by
        // MakePrintFlags before paging.
        local.m_bScreen = c.screen;
        local.m_bSegmentMarks = c.marks;
        local.m_bBogen = c.bogen;
        local.m_nLineSpacing = c.spacing;
        local.MakePrintFlags();
        // The area is exactly four pitches high, so four lines fit and the fifth word starts page
        // 2. With arcs at single spacing, the lines start at 10, 40, 70 and 100.
        local.InitPrintUebungPaging(CRect(10, 10, 210, 10 + 4 * c.pitch), nullptr);
        EXPECT_EQ(local.GetNVisibleLines(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(local.m_pWortPrint[i].m_ptPos, CPoint(10, 10 + i * c.pitch)) << i;
        EXPECT_EQ(local.m_pWortPrint[4].m_nPage, 2);
    }
}

TEST_F(FixedLayout, DisplayStyleByteAndMarginsKeepTheirOwnStorage)
{
    struct Case {
        BYTE style;
        int screen;
        DWORD layoutFlags, printFlags;
    } cases[] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {2, 1, 1, 0x30}, {7, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CAbstractTextPrint local; // screen painting from the start, also for the review display
        CTextProp props;
        props.bExtraData = c.style;
        local._SetTextProp(props);
        EXPECT_EQ(local.m_bScreen, c.screen);
        EXPECT_EQ(local.m_nLayoutFlags, c.layoutFlags);
        EXPECT_EQ(local.m_nPrintDrawingFlags, c.printFlags);
        EXPECT_EQ(local.m_bAlternate, c.style == 1 || c.style == 2 ? 1 : 0);
    }
    // SetMargins must leave the cursor colours alone, so a value placed in m_crCursor[2] is
    // checked afterwards.
    layout.m_crCursor[2] = 0x123456;
    layout.SetMargins(40, 50);
    EXPECT_EQ(layout.m_crCursor[2], 0x123456u);
}

TEST_F(FixedLayout, MakePrintFlags)
{
    struct Case {
        int screen, marks, space, bogen, alternate;
        DWORD layoutFlags, printFlags;
    } cases[] = {
        {1, 1, 1, 1, 1, 0, 1}, {0, 1, 0, 0, 0, 1, 0}, {0, 1, 1, 1, 1, 3, 3}, {0, 0, 1, 1, 0, 0, 0},
    };
    // The screen case gives print flags 1 and no layout flags, even with every switch on. Print
    // painting without marks gives no flags, marks alone give layout 1, and all switches on give 3
    // and 3.
    for (const Case& c : cases) {
        CAbstractTextPrint local;
        local.m_bScreen = c.screen;
        local.m_bSegmentMarks = c.marks;
        local.m_bSegmentSpace = c.space;
        local.m_bBogen = c.bogen;
        local.m_bAlternate = c.alternate;
        local.MakePrintFlags();
        EXPECT_EQ(local.m_nLayoutFlags, c.layoutFlags);
        EXPECT_EQ(local.m_nPrintDrawingFlags, c.printFlags);
    }
}

TEST_F(FixedLayout, SentencePerLine)
{
    struct Case {
        const char* punctuation;
        const char* after;
        const char* nextLead;
    } cases[] = {
        {". ", ".\r\n\r\n", ""},
        {".\" ", ".\"\r\n\r\n", ""},
        {".\", ", ".\", ", ""}, // no break for this group
        {": ", ":\r\n\r\n", ""},
        {", ", ", ", ""},
        {"! (", "!\r\n\r\n", "("},
        {"?' \"", "?'\r\n\r\n", "\""},
    };
    // With m_bSatzProZeile, a sentence end gets two line breaks after its marks and any closing
    // quote. Text after the blank, "(" or "\"", moves to the next word's lead. ".\", " and ", "
    // get no break.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.punctuation);
        CAbstractTextPrint local;
        local.m_bSatzProZeile = 1;
        ASSERT_EQ(GiveText(local, {{"Er", c.punctuation}, {"ging", ""}}, PlainProps()), 1);
        EXPECT_STREQ(local.m_pWortPrint[0].m_Satzzeichen.GetString(), c.after);
        EXPECT_STREQ(local.m_pWortPrint[1].m_strVorText.GetString(), c.nextLead);
    }
}

TEST_F(FixedLayout, SentencesAndPages)
{
    ASSERT_EQ(GiveText(layout, {{"Eins", ".\r\n"}, {"Zwei", " "}, {"Drei", ".\r\n"}, {"Vier", ".\r\n"},
                                {"Fuenf", ".\r\n"}, {"Sechs", "."}},
                       PlainProps()),
              1);
    Page(CRect(10, 10, 210, 50)); // two lines a page
    EXPECT_EQ(layout.GetNSaetze(), 4);
    // Word 2, "Drei", is in sentence 1, and sentence 2 starts at word 3, "Vier". Out-of-range
    // numbers give 0.
    EXPECT_EQ(layout.GetSatznummer(2), 1);
    EXPECT_EQ(layout.GetSatznummer(99), 0);
    EXPECT_EQ(layout.GetStartindexFromSatz(2), 3);
    EXPECT_EQ(layout.GetStartindexFromSatz(99), 0);
    struct Case {
        int page, sentence;
    } cases[] = {{1, 0}, {2, 2}, {3, 0}, {9, 0}}; // the last sentence is not looked at
    for (const Case& c : cases)
        EXPECT_EQ(layout.GetErsterSatzInPage(c.page), c.sentence) << c.page;
}

TEST_F(FixedLayout, DrawFlagsFromReviewTags)
{
    ASSERT_EQ(GiveText(layout, {{"Ha|se", " "}, {"rennt", "."}}, PlainProps()), 1);
    // Read gives 0x40. Wrong gives 0x10, but only when the tag carries its wrong mark. Corrected
    // with wrong gives 0x90, and all four give 0xF0. Early gives 0x20 at delay 150; at 250 it does
    // so only when bDelayedBeep is 3.
    struct Case {
        int read, wrong, early, corrected;
        bool wrongMark;
        int delay; // -1: none
        BYTE delayedBeep;
        DWORD flags;
    } cases[] = {
        {0, 1, 0, 0, true, -1, 0, 0x10},  {0, 1, 0, 0, false, -1, 0, 0},   {1, 0, 0, 0, false, -1, 0, 0x40},
        {0, 0, 1, 0, false, 150, 0, 0x20}, {0, 0, 1, 0, false, 250, 0, 0}, {0, 0, 1, 0, false, 250, 3, 0x20},
        {0, 1, 0, 1, true, -1, 0, 0x90},  {1, 1, 1, 1, true, 10, 0, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.read << c.wrong << c.early << c.corrected << " " << c.delay);
        // The layout's bDelayedBeep is set for each case before the tag is applied.
        layout.m_TextProp.bDelayedBeep = c.delayedBeep;
        CWaveTag tag;
        tag.m_nWord = 0;
        tag.m_nSegment = 1;
        tag.SetFlagWrongMark(c.wrongMark);
        if (c.delay >= 0)
            tag.SetDelay(c.delay);
        EXPECT_EQ(layout.SetPhonemDrawFlags(&tag, c.read, c.wrong, c.early, c.corrected), 1);
        // The flags of word 0 segment 1 are replaced rather than added to: case 2 reads 0 right
        // after case 1 set 0x10.
        EXPECT_EQ(W(0).GetPhonemDrawFlags(1), c.flags);
    }
    // A tag beyond the text, or naming a segment its word lacks (a statistic of another
    // version of the text), changes nothing.
    CWaveTag beyond;
    beyond.m_nWord = 2;
    // The text has two words, so a tag on word 2 is refused with 0. Segment 5 of "rennt" is
    // refused too, and word 1's flags stay 0.
    EXPECT_EQ(layout.SetPhonemDrawFlags(&beyond, 1, 1, 1, 1), 0);
    CWaveTag foreign;
    foreign.m_nWord = 1;
    foreign.m_nSegment = 5;
    EXPECT_EQ(layout.SetPhonemDrawFlags(&foreign, 1, 1, 1, 1), 0);
    EXPECT_EQ(W(1).GetPhonemDrawFlags(0), 0u);
    // A missing segment gives the same rectangle as segment -1, and a word beyond the text gives
    // an empty rectangle.
    EXPECT_EQ(layout.GetPrintRect(1, 5), layout.GetPrintRect(1, -1));
    EXPECT_EQ(layout.GetPrintRect(7, 0), CRect());
}

TEST_F(FixedLayout, ScreenPaintingShowsTheCursorWordsPage)
{
    ASSERT_EQ(GiveText(layout, {{"a", "\r\n"}, {"b", "\r\n"}, {"c", "\r\n"}, {"d", "\r\n"}, {"e", ""}}, PlainProps()), 1);
    layout.m_crBeforeCursor = 0x111111;
    layout.m_crAfterCursor = 0x222222;
    layout.m_nCursorWort = 2;
    // Text area: a tenth off left and right, 20 at the top and 40 at the bottom: two lines.
    layout.PrintUebung(CRect(0, 0, 200, 100), nullptr, nullptr);
    // Word 2, "c", has the cursor, so page 2 with "c" and "d" is painted. The line breaks are
    // painted as text too and left out of the comparison.
    EXPECT_EQ(layout.GetNPages(), 3);
    const auto texts = dev.Of("text");
    std::vector<std::string> painted;
    for (const auto& t : texts)
        if (t.text != "\r\n")
            painted.push_back(t.text);
    EXPECT_EQ(painted, (std::vector<std::string>{"c", "d"}));
    // The cursor segment is painted in colour 0 at (20, 20); the last painted word, after the
    // cursor, is painted in m_crAfterCursor.
    EXPECT_EQ(texts[0].textColour, 0u); // the cursor segment
    EXPECT_EQ(texts[0].rect.TopLeft(), CPoint(20, 20));
    EXPECT_EQ(dev.Of("text").back().textColour, 0x222222u);

    // Print painting of a requested page, in the print colours.
    layout.m_bScreen = 0;
    dev.ops.clear();
    CPrintInfo info;
    // Requests page 3, which holds only "e". It is the last page, so printing stops.
    info.m_nCurPage = 3;
    layout.PrintUebung(CRect(0, 0, 200, 100), nullptr, &info);
    ASSERT_EQ(dev.Of("text").size(), 1u);
    EXPECT_EQ(dev.Of("text")[0].text, "e");
    EXPECT_FALSE(info.m_bContinuePrinting);
}

TEST_F(FixedLayout, LoadingKeepsThePreviousTextWhenNothingIsRead)
{
    CLesenbase file;
    pagewell_test::FillText(file, {{"Ein", " "}, {"Text", "."}});
    const QTemporaryDir dir; // of this test's own: another build's run of it saves the same name
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/pagewell_layout.qby";
    ASSERT_EQ(file.Save(path.c_str()), 0);
    CTextProp props = PlainProps();
    // Mode 1 joins the period to the letters, so "Text." shows the properties were used.
    props.bShowSatzzeichen = 1;
    EXPECT_EQ(layout.Load(CFileName(path.c_str()), &props), 0);
    ASSERT_EQ(layout.m_nWortPrint, 2);
    EXPECT_STREQ(W(1).m_pPhonem[0].GetString(), "Text."); // laid out with the properties
    EXPECT_EQ(W(0).m_nPage, -1);

    // A missing file, or a frame of another type, leaves the painted words as they were.
    EXPECT_EQ(layout.Load(CFileName((path + ".fehlt").c_str()), &props), 0);
    EXPECT_EQ(layout.m_nWortPrint, 2);
    CBoxtreeFrame other;
    other.m_strType = "TextProp";
    EXPECT_EQ(layout.GetFromFrame(other, &props), 0);
    EXPECT_EQ(layout.m_nWortPrint, 2);
    EXPECT_EQ(layout.GetLesenbase()->m_nWort, 0u);
    // Removes the saved file before the temporary directory goes with dir.
    std::remove(path.c_str());
}

// --- Real font: several pages of a German text

TEST(RealFontLayout, LinesPagesAndAdvancesOverSeveralPages)
{
    QImage image(400, 300, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    CFont font;
    // 200 tenths of a point is a 20-point font, giving real glyph metrics on the 400 x 300 image.
    font.CreatePointFont(200, "Arial", &dc);
    CFont* old = dc.SelectObject(&font);

    CLesenbase text;
    pagewell_sample::FillGermanText(text, pagewell_sample::kGermanText);
    CBoxtreeFrame frame;
    text.SetToFrame(frame);
    CAbstractTextPrint layout;
    CTextProp props = PlainProps();
    ASSERT_EQ(layout.GetFromFrame(frame, &props), 1);

    const CRect area(30, 25, 370, 240);
    // The area is 340 x 215, and the German sample must take at least 3 pages of it.
    const int pages = layout.InitPrintUebungPaging(area, &dc);
    EXPECT_GE(pages, 3);
    CWortPrint probe{CWort(CString("Ag"))};
    CRect probeRect(0, 0, 1, 1);
    // The height of "Ag" drawn with 7 serves as the line height, so the page holds 215 / h whole
    // lines.
    const int h = probe.Draw(&dc, probeRect, 0, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0).cy;
    const int lines = area.Height() / h;
    EXPECT_EQ(layout.GetNVisibleLines(), lines);

    for (int i = 0; i < layout.m_nWortPrint; ++i) {
        CWortPrint& w = layout.m_pWortPrint[i];
        SCOPED_TRACE(i);
        // Lines are spread as in the fixed case: line n sits at top + int(n x 215 / lines).
        EXPECT_EQ(w.m_ptPos.y, area.top + static_cast<int>(w.m_nLine * (static_cast<double>(area.Height()) / lines)));
        CRect letters(w.m_ptPos, CSize(1, 1));
        w.Draw(&dc, letters, 0, 15, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        const bool firstOnLine = i == 0 || layout.m_pWortPrint[i - 1].m_nLine != w.m_nLine ||
                                 layout.m_pWortPrint[i - 1].m_nPage != w.m_nPage;
        // A word is first on its line when it starts the text, or when its line or page differs
        // from the word before. Such a word must start at the area's left.
        if (firstOnLine) {
            EXPECT_EQ(w.m_ptPos.x, area.left);
        } else {
            const CWortPrint& before = layout.m_pWortPrint[i - 1];
            CRect full(before.m_ptPos, CSize(1, 1));
            // Any other word starts where the previous word's advance, drawn with 7, ends. Its
            // letters rectangle from the draw with 15 must end inside the area.
            const CSize advance = layout.m_pWortPrint[i - 1].Draw(&dc, full, 0, 7, 0, nullptr, nullptr, nullptr,
                                                                   nullptr, 0, 0);
            EXPECT_EQ(w.m_ptPos.x, before.m_ptPos.x + advance.cx);
            EXPECT_LE(letters.right, area.right);
        }
    }
    // Restores the old font and detaches the image before they go out of scope.
    dc.SelectObject(old);
    dc.ReleaseTarget();
}

} // namespace
