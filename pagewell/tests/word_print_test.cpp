// Word painting: what is drawn in which colour, measured with fixed metrics and recorded; the
// real-font geometry and the few raster checks (frames, arcs).
#include "pagewell/WortPrint.h"
#include "pagewell/tests/PagewellTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

using pagewell_test::FixedDevice;

namespace {

constexpr DWORD kA = 0x0000AA;
constexpr DWORD kB = 0x00BB00;

// A word of the given segments; segment hot groups are one letter at hotIndex.
CWortPrint MakeWord(std::initializer_list<const char*> segments, const char* punctuation = "", int hotIndex = 0)
{
    CString marked;
    for (const char* s : segments) {
        if (!marked.IsEmpty())
            marked += "|";
        marked += s;
    }
    CWortPrint word{CWort(marked)};
    for (UINT i = 0; i < word.GetNPhoneme(); ++i) {
        word.m_pPhonem[i].m_nHotIndex = std::min(hotIndex, word.m_pPhonem[i].GetLength() - 1);
        word.m_pPhonem[i].m_nHotMode = 0;
    }
    word.m_Satzzeichen = punctuation;
    return word;
}

std::vector<std::string> Texts(const std::vector<FixedDevice::Op>& ops)
{
    std::vector<std::string> out;
    for (const auto& op : ops)
        out.push_back(op.text);
    return out;
}

TEST(WortPrintDraw, AlternatingColoursAndThePunctuationFollowTheFlag)
{
    FixedDevice dev;
    CWortPrint word = MakeWord({"Ha", "se", "n"}, ", ");
    DWORD a = kA, b = kB;
    int alternate = 0;
    CRect rect(100, 50, 400, 90);
    word.Draw(dev, nullptr, rect, 0, 3, 1, &a, &b, &alternate, nullptr, 0, 0);
    const auto texts = dev.Of("text");
    ASSERT_EQ(Texts(texts), (std::vector<std::string>{"Ha", "se", "n", ", "}));
    EXPECT_EQ(texts[0].textColour, kA);
    EXPECT_EQ(texts[1].textColour, kB);
    EXPECT_EQ(texts[2].textColour, kA);
    EXPECT_EQ(alternate, 1); // toggled three times
    EXPECT_EQ(texts[3].textColour, kB);
    EXPECT_EQ(texts[3].rect.left, 150); // after the last segment
    EXPECT_EQ(rect.left, 150);
    for (const auto& t : texts)
        EXPECT_FALSE(t.opaque);
}

TEST(WortPrintDraw, CursorWordColoursInNormalAndGreyMode)
{
    const DWORD cursor[3] = {0x111111, 0x222222, 0x333333};
    struct Case {
        DWORD flags;
        COLORREF around, under;
    } cases[] = {{8, 0x111111, 0x333333}, {12, 0xDCDCDC, 0xC8C8C8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        FixedDevice dev;
        CWortPrint word = MakeWord({"Ha", "sel", "n"}, ".", 1);
        DWORD a = kA, b = kB;
        DWORD colours[3] = {cursor[0], cursor[1], cursor[2]};
        CRect rect(0, 0, 300, 40);
        word.Draw(dev, nullptr, rect, 0, 3, c.flags, &a, &b, nullptr, colours, 1, 0);
        const auto t = dev.Of("text");
        ASSERT_EQ(Texts(t), (std::vector<std::string>{"Ha", "s", "e", "l", "n", "."}));
        EXPECT_EQ(t[0].textColour, kA);
        EXPECT_FALSE(t[0].opaque);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(t[k].textColour, 0u); // the cursor segment is black
            EXPECT_TRUE(t[k].opaque);
        }
        EXPECT_EQ(t[1].bkColour, c.around);
        EXPECT_EQ(t[2].bkColour, c.under);
        EXPECT_EQ(t[3].bkColour, c.around);
        EXPECT_EQ(t[2].rect.left, 30); // after "Ha" and "s"
        EXPECT_EQ(t[4].textColour, kB);
        EXPECT_FALSE(t[4].opaque);
        EXPECT_EQ(t[5].textColour, kB);
    }
}

TEST(WortPrintDraw, ThreePartStyleDrawsOnlyTheFirstThreeSegments)
{
    const DWORD cursor[3] = {0x111111, 0x222222, 0x333333};
    struct Case {
        DWORD flags;
        std::vector<std::string> texts;
        std::vector<COLORREF> backs;
    } cases[] = {
        {0x20, {"H", "a", "se", "n"}, {0x222222, 0x111111, 0x333333, 0x111111}},
        {0x10, {"H"}, {0x222222}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        FixedDevice dev;
        CWortPrint word = MakeWord({"Ha", "se", "n", "chen"});
        DWORD a = kA, b = kB;
        DWORD colours[3] = {cursor[0], cursor[1], cursor[2]};
        CRect rect(0, 0, 300, 40);
        word.Draw(dev, nullptr, rect, 0, 3, c.flags, &a, &b, nullptr, colours, -1, 0);
        const auto t = dev.Of("text");
        EXPECT_EQ(Texts(t), c.texts);
        for (size_t k = 0; k < t.size() && k < c.backs.size(); ++k) {
            EXPECT_EQ(t[k].bkColour, c.backs[k]) << k;
            EXPECT_TRUE(t[k].opaque);
            EXPECT_EQ(t[k].textColour, kA);
        }
    }
}

TEST(WortPrintDraw, ReadingMarksAtTheBandsMiddle)
{
    // e = 20: band 12..24 below the word's top, middle 18.
    struct Case {
        DWORD flags;
        std::vector<CRect> lines; // (x1, y1, x2, y2)
    } cases[] = {
        {0x10, {CRect(0, 18, 20, 18)}},
        {0x80, {CRect(20, 18, 20, 26)}},
        {0x90, {CRect(0, 18, 20, 18), CRect(20, 18, 20, 26)}},
        {0x20, {CRect(0, 21, 20, 21)}},
        {0x40, {CRect(0, 26, 40, 26)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        FixedDevice dev;
        CWortPrint word = MakeWord({"Ha", "se"});
        word.SetPhonemDrawFlags(0, c.flags);
        CRect rect(0, 0, 300, 40);
        word.Draw(dev, nullptr, rect, 1, 3, 0, nullptr, nullptr, nullptr, nullptr, -1, 0);
        std::vector<CRect> lines;
        for (const auto& op : dev.Of("line"))
            lines.push_back(op.rect);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(WortPrintDraw, ArcsAreTheLowerHalfUnderEachSegmentWithAlternatingPens)
{
    FixedDevice dev;
    CWortPrint word = MakeWord({"Ha", "se", "n"});
    DWORD a = kA, b = kB;
    int alternate = 0;
    CRect rect(10, 100, 300, 140);
    word.Draw(dev, nullptr, rect, 1, 3, 3, &a, &b, &alternate, nullptr, 0, 0);
    const auto arcs = dev.Of("arc");
    ASSERT_EQ(arcs.size(), 3u);
    const int lefts[] = {10, 30, 50}, rights[] = {30, 50, 60};
    // Hung two pixels (a tenth of e) below the text's 20, as deep as the mark band.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(arcs[i].rect, CRect(lefts[i], 116, rights[i], 128));
        EXPECT_EQ(arcs[i].start, CPoint(lefts[i], 122));
        EXPECT_EQ(arcs[i].end, CPoint(rights[i], 122));
    }
    EXPECT_EQ(arcs[0].pen, arcs[2].pen);
    EXPECT_NE(arcs[0].pen, arcs[1].pen);
    EXPECT_EQ(dev.m_pen, nullptr); // the caller's pen is back
}

// Every spacing the print station offers pitches the lines apart by its own factor, arcs or
// not; with arcs the line it widens holds the arcs (e = 20: text to 20, arcs' ink to about 29).
TEST(WortPrintLines, EachSpacingHasItsOwnPitch)
{
    const struct {
        double spacing;
        double plain, arcs;
    } cases[] = {{0.5, 20, 30}, {1.0, 20, 30}, {1.5, 30, 45}, {2.0, 40, 60}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CWortPrint::LinePitch(20, c.spacing, false), c.plain) << c.spacing;
        EXPECT_DOUBLE_EQ(CWortPrint::LinePitch(20, c.spacing, true), c.arcs) << c.spacing;
    }
}

TEST(WortPrintDraw, SegmentSpaceAndDoubledBlanksInTheMeasuredWidth)
{
    struct Case {
        DWORD layout, mode;
        const char* punctuation;
        int width, height;
    } cases[] = {
        {0, 7, ". ", 70, 20},    // "Hasen. "
        {1, 7, ". ", 80, 20},    // blanks doubled
        {3, 7, ". ", 100, 20},   // and a blank between the segments
        {0, 15, ".  ", 60, 20},  // trailing blanks left out
        {0, 7, "\r\n", 70, 20},  // one line, whatever the punctuation holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout * 100 + c.mode);
        FixedDevice dev;
        CWortPrint word = MakeWord({"Ha", "se", "n"}, c.punctuation);
        CRect rect(5, 5, 6, 6);
        const CSize size = word.Draw(dev, nullptr, rect, c.layout, c.mode, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        EXPECT_EQ(size, CSize(c.width, c.height));
        EXPECT_EQ(rect.Width(), c.width);
        // Segment display leaves e / 5 below for arcs and marks.
        EXPECT_EQ(rect.Height(), c.height + ((c.layout & 1) ? 4 : 0));
        EXPECT_TRUE(dev.Of("text").empty()); // measuring draws nothing
    }
}

TEST(WortPrintDraw, FixationRectanglesFromMeasuring)
{
    FixedDevice dev;
    CWortPrint word = MakeWord({"Ha", "sen"}, "", 1);
    EXPECT_EQ(word.GetRectFixationDraw(0), CRect());
    CRect rect(100, 10, 101, 11);
    word.Draw(dev, nullptr, rect, 0, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
    // Each group measured from the word's left edge as if its segment stood there.
    EXPECT_EQ(word.GetRectFixationDraw(0), CRect(110, 10, 120, 30));
    EXPECT_EQ(word.GetRectFixationDraw(1), CRect(110, 10, 120, 30));
    EXPECT_EQ(word.GetRectFixationDraw(2), CRect());
}

TEST(WortPrintRects, SegmentRectanglesAndASegmentBeyondTheWord)
{
    FixedDevice dev;
    CWortPrint word = MakeWord({"Ha", "se"}, ".");
    CRect rect(0, 0, 300, 40);
    EXPECT_EQ(word.GetRectDraw(0, 0), CRect()); // before painting: the word rectangle
    word.Draw(dev, nullptr, rect, 1, 3, 0, nullptr, nullptr, nullptr, nullptr, -1, 0);
    const CRect whole(0, 0, 50, 24);
    EXPECT_EQ(word.GetRectDraw(-1, 0), whole);
    EXPECT_EQ(word.GetRectDraw(-1, 1), CRect(0, 0, 40, 20));
    EXPECT_EQ(word.GetRectDraw(1, 0), CRect(20, 0, 52, 24)); // right edge + the band's height
    EXPECT_EQ(word.GetRectDraw(2, 0), whole);
    EXPECT_EQ(word.GetRectDraw(99, 1), CRect(0, 0, 40, 20));
    EXPECT_EQ(word.GetWordFrame(), CRect(0, 0, 40, 20));
    EXPECT_EQ(word.GetPhonemDrawFlags(7), 0u);
    word.SetPhonemDrawFlags(7, 0x10); // ignored
    EXPECT_EQ(word.GetPhonemDrawFlags(1), 0u);

    // A copy keeps the word rectangles and rebuilds the segment ones at its next painting.
    CWortPrint copy(word);
    EXPECT_EQ(copy.GetRectDraw(-1, 0), whole);
    EXPECT_EQ(copy.GetRectDraw(1, 0), whole);
}

TEST(WortPrintPresegments, BlocksFullSegmentsAndFrames)
{
    FixedDevice dev;
    // "ver" joins "kau" into one block; "fen" stands alone.
    CWortPrint word = MakeWord({"ver", "kau", "fen"});
    word.m_pPhonem[0].m_bPresegment = 1;
    EXPECT_EQ(word.GetFullPhonem(0), 1);
    EXPECT_EQ(word.GetFullPhonem(2), 2);
    EXPECT_EQ(word.GetFullPhonem(9), 9);
    EXPECT_EQ(word.GetIsActivePrePhonem(0, 1), 1);
    EXPECT_EQ(word.GetIsActivePrePhonem(0, 2), 0);
    EXPECT_EQ(word.GetIsActivePrePhonem(1, 1), 0);

    CRect rect(10, 10, 300, 40);
    word.Draw(dev, nullptr, rect, 0, 3, 0x40, nullptr, nullptr, nullptr, nullptr, -1, 1);
    const auto frames = dev.Of("frame");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, CRect(8, 8, 72, 32));
    EXPECT_EQ(word.GetPresegmentFrame(0), CRect(10, 10, 70, 30));

    // The cursor on the block with a silent frame: the frame hugs the block.
    FixedDevice dev2;
    const DWORD cursor[3] = {1, 2, 3};
    DWORD colours[3] = {cursor[0], cursor[1], cursor[2]};
    DWORD a = kA, b = kB;
    CRect again(10, 10, 300, 40);
    word.Draw(dev2, nullptr, again, 0, 3, 8 | 0x40, &a, &b, nullptr, colours, 1, 1);
    const auto cursorFrames = dev2.Of("frame");
    ASSERT_EQ(cursorFrames.size(), 1u);
    EXPECT_EQ(cursorFrames[0].rect, CRect(8, 8, 72, 31));
    // The block's first segment is highlighted in the presegment colour.
    EXPECT_EQ(dev2.Of("text")[0].textColour, 2u);
}

TEST(WortPrintPunctuationMode, MarksAndQuotesMoveIntoTheSegments)
{
    struct Case {
        int mode;
        const char* lead;
        const char* punctuation;
        const char* first;
        const char* last;
        const char* leadAfter;
        const char* punctuationAfter;
    } cases[] = {
        {0, "", ". ", "Ha", "se", "", ". "},
        {1, "", ". ", "Ha", "se.", "", " "},
        {1, "", "\". ", "Ha", "se", "", "\". "},
        {2, "", ".\" ", "Ha", "se.\"", "", " "},
        {2, "\"", ", ", "\"Ha", "se,", "", " "},
        {2, "(\"", "", "(Ha", "se", "(", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " [" << c.lead << "] [" << c.punctuation << "]");
        CWortPrint word = MakeWord({"Ha", "se"}, c.punctuation);
        word.m_strVorText = c.lead;
        word.SetShowSatzzeichenMode(c.mode);
        EXPECT_STREQ(word.m_pPhonem[0].GetString(), c.first);
        EXPECT_STREQ(word.m_pPhonem[1].GetString(), c.last);
        EXPECT_STREQ(word.m_strVorText.GetString(), c.leadAfter);
        EXPECT_STREQ(word.m_Satzzeichen.GetString(), c.punctuationAfter);
    }
}

// --- Real fonts and a real device context

struct RealFont : ::testing::Test {
    QImage image{600, 200, QImage::Format_RGB32};
    CDC dc;
    CFont font;
    CFont* old = nullptr;
    void SetUp() override
    {
        image.fill(Qt::white);
        dc.AttachImage(&image);
        font.CreatePointFont(200, "Arial", &dc);
        old = dc.SelectObject(&font);
    }
    void TearDown() override
    {
        dc.SelectObject(old);
        dc.ReleaseTarget();
    }
    bool Dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }
};

TEST_F(RealFont, MeasuringEqualsPaintingAndLinesStayOne)
{
    CWortPrint word = MakeWord({"Schmet", "ter", "ling"}, "! &\r\n");
    for (DWORD layout : {0u, 1u, 3u}) {
        SCOPED_TRACE(layout);
        CRect measured(20, 30, 21, 31);
        const CSize m = word.Draw(&dc, measured, layout, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        const CRect measuredDraw = word.m_rectDraw;
        CRect painted(20, 30, 500, 100);
        const CSize p = word.Draw(&dc, painted, layout, 3, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        EXPECT_EQ(m, p);
        EXPECT_EQ(measuredDraw, word.m_rectDraw);
    }
    // One line high, and the ampersand is a character, not a mnemonic marker.
    const CSize one = CWortPrintDevice::Direct().MeasureText(&dc, "ling");
    EXPECT_EQ(CWortPrintDevice::Direct().MeasureText(&dc, "ling!\r\n").cy, one.cy);
    EXPECT_GT(CWortPrintDevice::Direct().MeasureText(&dc, "a&b").cx, CWortPrintDevice::Direct().MeasureText(&dc, "ab").cx);
}

TEST_F(RealFont, KeptSizesEqualFreshOnesAndGoWithTheFont)
{
    CCachingWortPrintDevice kept;
    CWortPrintDevice& fresh = CWortPrintDevice::Direct();
    kept.Bind(&dc);
    const CSize small = kept.MeasureText(&dc, "Haus");
    EXPECT_EQ(small, fresh.MeasureText(&dc, "Haus"));
    EXPECT_EQ(kept.MeasureText(&dc, "Haus"), small);
    CFont larger;
    larger.CreatePointFont(300, "Arial", &dc);
    dc.SelectObject(&larger);
    kept.Bind(&dc);
    EXPECT_EQ(kept.MeasureText(&dc, "Haus"), fresh.MeasureText(&dc, "Haus"));
    EXPECT_GT(kept.MeasureText(&dc, "Haus").cx, small.cx);
    dc.SelectObject(&font);
}

TEST_F(RealFont, SegmentSpaceIsTwoBlanksWiderForThreeSegments)
{
    CWortPrint word = MakeWord({"Schmet", "ter", "ling"});
    CRect r1(0, 0, 1, 1), r3(0, 0, 1, 1);
    const CSize one = word.Draw(&dc, r1, 1, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
    const CSize three = word.Draw(&dc, r3, 3, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
    // Qt's advances are fractional, so the two blanks may round to one pixel less.
    EXPECT_EQ(three.cx - one.cx, dc.GetTextExtent("Schmet ter ling").cx - dc.GetTextExtent("Schmetterling").cx);
    EXPECT_NEAR(three.cx - one.cx, 2 * dc.GetTextExtent(" ").cx, 1);
}

TEST_F(RealFont, PresegmentFrameAndArcOnTheRaster)
{
    // Text in white on white: only frames and arcs show.
    dc.SetTextColor(RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    const int e = dc.GetTextExtent("a").cy;

    CWortPrint word = MakeWord({"ver", "kau", "fen"});
    word.m_pPhonem[0].m_bPresegment = 1;
    CRect rect(40, 20, 600, 200);
    word.Draw(&dc, rect, 0, 3, 0x40, nullptr, nullptr, nullptr, nullptr, -1, 1);
    // The frame lies just outside the block's text: its four corners are black.
    const CRect block = word.GetPresegmentFrame(0);
    const CRect frame(block.left - 2, block.top - 2, block.left + dc.GetTextExtent("verkau").cx + 2, 20 + e + 2);
    EXPECT_TRUE(Dark(frame.left, frame.top));
    EXPECT_TRUE(Dark(frame.right - 1, frame.top));
    EXPECT_TRUE(Dark(frame.left, frame.bottom - 1));
    EXPECT_TRUE(Dark(frame.right - 1, frame.bottom - 1));
    EXPECT_FALSE(Dark(frame.left + 3, frame.top + 3));
    EXPECT_FALSE(Dark(frame.right + 1, frame.top + 3));

    // An arc under a segment: both ends at the band's middle, the lowest point at its bottom.
    CWortPrint moon = MakeWord({"Mond"});
    CRect below(100, 100, 600, 200);
    moon.Draw(&dc, below, 1, 3, 2 | 4, nullptr, nullptr, nullptr, nullptr, -1, 0);
    dc.SelectObject(oldPen);
    const int left = 100, right = 100 + dc.GetTextExtent("Mond").cx;
    const CWortPrint::ArcBand band = CWortPrint::ArcsBelow(100, e);
    const int yT = band.top, yB = band.bottom, middle = band.middle;
    auto darkNear = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Dark(x + dx, y + dy))
                    return true;
        return false;
    };
    EXPECT_TRUE(darkNear(left, middle));
    EXPECT_TRUE(darkNear(right - 1, middle));
    EXPECT_TRUE(darkNear((left + right) / 2, yB - 1));
    EXPECT_FALSE(darkNear((left + right) / 2, yT + 1)); // the upper half is not drawn
    EXPECT_FALSE(darkNear((left + right) / 2, yB + 2));
}

} // namespace
