// The print station's window-free rules: the painter's flags, which options are live, the
// line-spacing text, the segmentation proposal, line breaks carried into the next word, the
// question sheet, the reference page, and the page layout on fixed metrics.
#include "core/classes/text/Book.h"
#include "pellix/print/PrintRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace pellix::print;

namespace {

// Every character 10 wide, every line 20 high; painting does nothing.
class FixedDevice : public CWortPrintDevice {
public:
    int height = 20;
    CSize MeasureText(CDC*, const CString& text) override { return CSize(10 * text.GetLength(), height); }
    void PaintText(CDC*, int, int, const CString&) override {}
    COLORREF SetTextColor(CDC*, COLORREF) override { return 0; }
    COLORREF SetBkColor(CDC*, COLORREF) override { return 0; }
    int SetBkMode(CDC*, int) override { return 0; }
    CPen* SelectPen(CDC*, CPen*) override { return nullptr; }
    void Line(CDC*, int, int, int, int) override {}
    void Arc(CDC*, const CRect&, CPoint, CPoint) override {}
    void Frame(CDC*, const CRect&, COLORREF) override {}
};

// Words from (letters, punctuation) pairs.
std::vector<CWortPrint> Words(const std::vector<std::pair<const char*, const char*>>& pairs)
{
    std::vector<CWortPrint> words;
    for (const auto& [letters, punctuation] : pairs) {
        CWortPrint w{CWort(CString(letters))};
        w.m_Satzzeichen = punctuation;
        words.push_back(w);
    }
    return words;
}

} // namespace

TEST(PrintRules, FlagsForThePainter)
{
    const struct {
        PrintOptions options;
        DWORD drawing, layout;
    } cases[] = {
        {{}, 0, 0},
        {{.arcs = true}, 6, 1},
        {{.arcs = true, .colouredArcs = true}, 2, 1},
        {{.arcs = true, .extraSpace = true, .colouredArcs = true, .colouredSegments = true, .focusFrame = true}, 0x43, 3},
        // Extra space counts without arcs too; coloured arcs alone change nothing.
        {{.extraSpace = true}, 0, 2},
        {{.colouredArcs = true}, 0, 0},
        {{.colouredSegments = true}, 1, 0},
        {{.focusFrame = true}, 0x40, 0},
    };
    for (const auto& c : cases) {
        const PrintFlags f = ComposePrintFlags(c.options);
        EXPECT_EQ(f.drawing, c.drawing);
        EXPECT_EQ(f.layout, c.layout);
    }
}

TEST(PrintRules, OptionStates)
{
    const struct {
        PrintOptions options;
        const char* dictionary;
        bool arcOptions, colours, focus;
    } cases[] = {
        {{}, "de_DE", false, false, false},
        {{.arcs = true}, "de_DE", true, false, false},
        {{.colouredArcs = true}, "de_DE", false, true, false},
        {{.colouredSegments = true}, "en_US", false, true, true},
        {{}, "EN_us", false, false, true},
        {{}, "en_GB", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dictionary);
        const OptionStates s = UpdateOptionStates(c.options, c.dictionary);
        EXPECT_EQ(s.arcOptionsEnabled, c.arcOptions);
        EXPECT_EQ(s.colourControlsEnabled, c.colours);
        EXPECT_EQ(s.focusFrameVisible, c.focus);
    }
}

TEST(PrintRules, LineSpacingText)
{
    const struct {
        const char* typed;
        const char* text;
        bool selectFirst;
        double job;
    } cases[] = {
        {"1,5", "1.5", false, 1.5},
        {"2", "2.0", false, 2.0},
        {"1.26", "1.3", false, 1.26},
        {"0,5", "0.5", true, 0.5},
        {"0", "0.0", true, 1.0},
        {"", "0.0", true, 1.0},
        {"weit", "0.0", true, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const LineSpacingText t = NormalizeLineSpacing(c.typed);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.selectFirst, c.selectFirst);
        EXPECT_DOUBLE_EQ(ReadLineSpacing(c.typed), c.job);
    }
}

TEST(PrintRules, SegmentationsAndProposal)
{
    for (int d : {30, 40, 50, 60, 80})
        EXPECT_TRUE(IsPrintSegmentation(d)) << d;
    for (int d : {0, 20, 81, 100})
        EXPECT_FALSE(IsPrintSegmentation(d)) << d;

    const struct {
        std::vector<int> offered;
        int proposal;
    } cases[] = {
        {{}, -1},
        {{80}, 80},
        {{80, 30}, 30},
        {{40, 80}, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposeSegmentation(c.offered), c.proposal);
}

TEST(PrintRules, LineBreaksGoToTheNextWord)
{
    const struct {
        const char* punctuation;
        const char* kept;
        const char* next;
    } cases[] = {
        {" ", " ", ""},
        // One break still leaves an empty line.
        {".\r\n", ".\r\n\r\n", ""},
        {".\n", ".\r\n\r\n", ""},
        {".\r\n\r\n\r\n", ".\r\n\r\n\r\n", ""},
        {"\r\r", "\r\n\r\n", ""},
        // What follows the breaks opens the next line.
        {"!\r\n  \"", "!\r\n\r\n", "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.punctuation);
        auto words = Words({{"Haus", c.punctuation}, {"Maus", ".\r\n"}});
        words[1].m_strVorText = "(";
        SplitLineBreaks(words.data(), static_cast<int>(words.size()));
        EXPECT_EQ(words[0].m_Satzzeichen, c.kept);
        EXPECT_EQ(words[1].m_strVorText, CString(c.next) + "(");
        // The last word keeps its punctuation as it is.
        EXPECT_EQ(words[1].m_Satzzeichen, ".\r\n");
    }
    EXPECT_EQ(CountLineBreaks("a\r\nb\rc\nd\n\r"), 5);
}

TEST(PrintRules, QuestionSheet)
{
    CBook book;
    book.AllocateTexts(2);
    book.m_pTexte[0].m_IDText.CoCreateGuid();
    book.m_pTexte[1].m_IDText.CoCreateGuid();
    CTextFragenMap* questions = book.NewFrage(0);
    ASSERT_NE(questions, nullptr);
    CTextFrage q;
    q.m_strTextVorher = "Wer bellt?";
    q.m_strAntwortRichtig = "Der Hund";
    q.antworten.AddTail("Die Katze");
    q.antworten.AddTail("Der Hund");
    q.antworten.AddTail("Das Pferd");
    questions->SetAt("1", q);
    CTextFrage single;
    single.m_strTextVorher = "Wo?";
    single.m_strAntwortRichtig = "Hier";
    single.antworten.AddTail("Dort");
    questions->SetAt("2", single);

    EXPECT_EQ(ComposeQuestionSheet(book, 0),
              "Fragen zum Text:\r\n"
              "\r\n\r\nFrage:\r\nWer bellt?\r\n\r\nRichtige Antwort:\r\nDer Hund\r\n\r\n"
              "Falsche Antworten:\r\nDie Katze\r\nDas Pferd\r\n"
              "\r\n\r\nFrage:\r\nWo?\r\n\r\nRichtige Antwort:\r\nHier\r\n\r\n"
              "Falsche Antwort:\r\nDort\r\n");
    EXPECT_EQ(ComposeQuestionSheet(book, 1), "");
    EXPECT_EQ(ComposeQuestionSheet(book, 7), "");
}

TEST(PrintRules, ReferencePage)
{
    const struct {
        CRect printable;
        int orientation;
        double sx, sy;
        CRect area;
    } cases[] = {
        // 9344 wide: twice the portrait reference; the area starts 400 device units inside.
        {CRect(0, 0, 9344, 13504), DMORIENT_PORTRAIT, 2.0, 2.0, CRect(400, 400, 8944, 13104)},
        {CRect(0, 0, 6768, 4752), DMORIENT_LANDSCAPE, 1.0, 1.0, CRect(200, 200, 6568, 4552)},
        {CRect(10, 20, 2346, 3396), DMORIENT_PORTRAIT, 0.5, 0.5, CRect(110, 120, 2246, 3296)},
    };
    for (const auto& c : cases) {
        const PageMetrics m = ComputePageMetrics(c.printable, c.orientation);
        EXPECT_DOUBLE_EQ(m.scaleX, c.sx);
        EXPECT_DOUBLE_EQ(m.scaleY, c.sy);
        EXPECT_EQ(m.area, c.area);
        EXPECT_EQ(m.orientation, c.orientation);
    }
    EXPECT_EQ(ScaleUnits(1.99, 100), 199);
}

TEST(PrintRules, LayoutOnPages)
{
    FixedDevice device;
    // 100 wide: ten characters a line; 100 high: five lines of 20 at spacing 1.
    const CRect area(0, 0, 100, 100);
    auto words = Words({{"Das", " "}, {"ist", " "}, {"ein", " "}, {"Haus", ".\r\n\r\n"}, {"Es", " "},
                        {"steht", " "}, {"da", " "}});
    const int pages = LayoutWords(words.data(), static_cast<int>(words.size()), area, nullptr, device, 0, 1.0);
    struct Place {
        int page, line, x, y;
        bool operator==(const Place&) const = default;
    };
    std::vector<Place> got;
    for (const auto& w : words)
        got.push_back({w.m_nPage, w.m_nLine, w.m_ptPos.x, w.m_ptPos.y});
    // "Das ist " fills 80; "ein" passes the edge; the breaks after "Haus" skip a line.
    const std::vector<Place> expected = {{1, 0, 0, 0},  {1, 0, 40, 0}, {1, 1, 0, 20}, {1, 1, 40, 20},
                                         {1, 3, 0, 60}, {1, 3, 30, 60}, {1, 4, 0, 80}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(pages, 1);

    // Spacing 2 gives two lines a page, the pitch spreading them over the height; breaks past
    // the last line start the next page at its top.
    EXPECT_EQ(LayoutWords(words.data(), static_cast<int>(words.size()), area, nullptr, device, 0, 2.0), 2);
    EXPECT_EQ(words[2].m_ptPos, CPoint(0, 50));
    EXPECT_EQ(words[4].m_nPage, 2);
    EXPECT_EQ(words[4].m_ptPos, CPoint(0, 0));

    // One line a page: a page break made by a wrap drops the word's own line break, so "cc"
    // follows "bbbb." on its line instead of opening a third page.
    auto wrapped = Words({{"aaaaaaaa", " "}, {"bbbb", ".\r\n"}, {"cc", " "}});
    EXPECT_EQ(LayoutWords(wrapped.data(), 3, area, nullptr, device, 0, 4.0), 2);
    EXPECT_EQ(wrapped[1].m_nPage, 2);
    EXPECT_EQ(wrapped[2].m_nPage, 2);
    EXPECT_EQ(wrapped[2].m_ptPos, CPoint(70, 0));
}

TEST(PrintRules, LayoutEdges)
{
    FixedDevice device;
    const CRect area(0, 0, 100, 100);
    // No words: one page for header and footer, and the array is never looked at.
    EXPECT_EQ(LayoutWords(nullptr, 0, area, nullptr, device, 0, 1.0), 1);

    // A line taller than the area (big font, spacing 2): one line a page, no division by zero.
    device.height = 80;
    auto words = Words({{"Kannen", " "}, {"Tassen", " "}, {"Teller", " "}});
    EXPECT_EQ(LayoutWords(words.data(), 3, area, nullptr, device, 0, 2.0), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(words[i].m_nPage, i + 1);
        EXPECT_EQ(words[i].m_ptPos, CPoint(0, 0));
    }

    // A word wider than a line stays on its line instead of leaving an empty one before it.
    device.height = 20;
    auto wide = Words({{"Donaudampfschifffahrt", " "}, {"ja", " "}});
    EXPECT_EQ(LayoutWords(wide.data(), 2, area, nullptr, device, 0, 1.0), 1);
    EXPECT_EQ(wide[0].m_nLine, 0);
    EXPECT_EQ(wide[1].m_nLine, 1);

    // Segment display doubles the blanks of the punctuation.
    auto spaced = Words({{"ab", " "}, {"cd", " "}});
    LayoutWords(spaced.data(), 2, area, nullptr, device, 1, 1.0);
    EXPECT_EQ(spaced[1].m_ptPos.x, 40);
}

TEST(PrintRules, SampleFit)
{
    // Width grows 10 a point.
    const auto width = [](int points) { return points * 10; };
    EXPECT_EQ(FitSamplePoints(20, 500, width), 20);
    EXPECT_EQ(FitSamplePoints(20, 200, width), 19); // strictly less than the width
    EXPECT_EQ(FitSamplePoints(20, 10, width), 0);

    // The start is the size the profile stores, which a damaged or hand-made file may make
    // anything; each size tried is a font and a layout of the sample, so a few are tried, not
    // every one down from the start (the preview froze the program).
    int tried = 0;
    const auto counted = [&](int points) { return ++tried > 64 ? 0 : width(points); };
    EXPECT_EQ(FitSamplePoints(INT_MAX / 10, 453, counted), 45);
    EXPECT_LE(tried, 64);
}
