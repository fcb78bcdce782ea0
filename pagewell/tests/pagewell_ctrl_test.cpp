// The reading-text control: reading colours, background, hints, repainting on cursor moves and
// clicks turned into triggers.
#include "pagewell/PagewellCtrl2.h"
#include "pagewell/tests/PagewellTestSupport.h"
#include "pagewell/tests/SampleText.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// White marks painted hints; cream is the page background, so the two can be told apart pixel by
// pixel.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kCream = RGB(250, 240, 200);

// Records the areas the control asks to repaint instead of painting them.
class RecordingCtrl : public CPagewellCtrl2 {
public:
    // One request: whole is true when the control asked for its full area (null rectangle), and
    // erase is passed through.
    struct Repainted {
        bool whole;
        CRect area;
        BOOL erase;
    };
    std::vector<Repainted> repaints;

protected:
    // Replaces the real invalidation, so tests see exactly which areas a call would repaint.
    void Repaint(const CRect* area, BOOL erase) override
    {
        repaints.push_back({area == nullptr, area ? *area : CRect(), erase});
    }
};

// Starts from the plain test properties and sets only window background, text colour, contrast and
// text display mode.
CTextProp Props(COLORREF back, COLORREF text, BYTE contrast, int darstellung)
{
    CTextProp props = pagewell_test::PlainProps();
    props.nHintergrundfarbeLesefenster = back;
    props.nTextFarbeLesefenster = text;
    props.bKontrast = contrast;
    props.nTextdarstellung = darstellung;
    return props;
}

// Converts a Qt pixel to a COLORREF so it compares directly with RGB constants.
COLORREF Pixel(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Black text on white with contrast 50 moves each channel halfway to white, 127.5 truncated to
// 127. Display modes 0–4 choose which side of the cursor gets the grey and which black; mode 5
// keeps both colours set before.
TEST(PagewellColours, BlendingByContrastAndTextDisplayMode)
{
    struct Case {
        int darstellung;
        COLORREF before, after;
    } cases[] = {
        {0, RGB(127, 127, 127), RGB(127, 127, 127)}, // 255 - 127.5, truncated
        {1, 0, RGB(127, 127, 127)},
        {2, 0, RGB(127, 127, 127)},
        {3, RGB(127, 127, 127), 0},
        {4, RGB(127, 127, 127), 0},
        {5, 0xABCDEF, 0x123456}, // left as they were
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.darstellung);
        RecordingCtrl ctrl;
        ctrl.m_crBeforeCursor = 0xABCDEF;
        ctrl.m_crAfterCursor = 0x123456;
        CTextProp props = Props(kWhite, 0, 50, c.darstellung);
        // Cursor colour: red with cursor contrast 40 moves green and blue 60 % of the way to the
        // white background, 255 × 0.6 = 153, giving RGB(255, 153, 153).
        props.nHintergrundfarbe[0] = RGB(255, 0, 0);
        props.SetCursorKontrast(40);
        // The print colour passes through SetTextProp unchanged.
        props.m_crPrint1 = 0x010203;
        ctrl.SetTextProp(props);
        EXPECT_EQ(ctrl.m_crBeforeCursor, c.before);
        EXPECT_EQ(ctrl.m_crAfterCursor, c.after);
        EXPECT_EQ(ctrl.m_crCursor[0], RGB(255, 153, 153));
        EXPECT_EQ(ctrl.m_crPrint1, 0x010203u);
        // Each SetTextProp asks for exactly one full, erased repaint.
        ASSERT_EQ(ctrl.repaints.size(), 1u);
        EXPECT_TRUE(ctrl.repaints[0].whole);
        EXPECT_TRUE(ctrl.repaints[0].erase);
    }
}

TEST(PagewellControl, GettersAndPropertyComparison)
{
    CPagewellCtrl2 ctrl;
    CTextProp props = Props(kWhite, 0, 100, 0);
    EXPECT_EQ(ctrl.SetText("Ein kleiner Test", props), 0);
    ASSERT_EQ(ctrl.m_nWortPrint, 3);
    // Before any painting there are no pages, so the first word of page 1 is -1. Out-of-range
    // queries give 0 or an empty rectangle instead of failing.
    EXPECT_EQ(ctrl.GetFirstWordFromPage(1), -1); // not paged yet
    EXPECT_EQ(ctrl.GetPrintPageFromWord(-1), 0);
    EXPECT_EQ(ctrl.GetLineFromWord(99), 0);
    EXPECT_EQ(ctrl.GetPhonemFrame(99, 0), CRect());
    EXPECT_EQ(ctrl.GetHinweisText(), 0);

    // The comparison accepts both the raw record and a whole CTextProp. A flipped flag or another
    // name counts as a change; an identical copy does not.
    tagTextPropStruct record = ctrl.m_TextProp.GetStruct();
    EXPECT_EQ(ctrl.TestTextPropChanged(record), 0);
    record.bDelayedBeep ^= 1;
    EXPECT_EQ(ctrl.TestTextPropChanged(record), 1);
    CTextProp same = ctrl.m_TextProp;
    EXPECT_EQ(ctrl.TestTextPropChanged(same), 0);
    same.m_Name = "Andere";
    EXPECT_EQ(ctrl.TestTextPropChanged(same), 1);
}

// A 400×300 image as the paint target with 20-pt Arial. The German sample text is loaded through a
// frame with cream properties, then white properties are set, so the tests can check which
// background wins.
struct PaintedControl : ::testing::Test {
    RecordingCtrl ctrl;
    QImage image{400, 300, QImage::Format_RGB32};
    CDC dc;
    CFont font;
    void SetUp() override
    {
        image.fill(Qt::black);
        dc.AttachImage(&image);
        font.CreatePointFont(200, "Arial", &dc);
        ctrl.SetFont(&font, FALSE);
        // The control holds the text's properties (cream background) before the first colours.
        ctrl.m_TextProp.nHintergrundfarbeLesefenster = kCream;
        CLesenbase text;
        pagewell_sample::FillGermanText(text, pagewell_sample::kGermanText);
        CBoxtreeFrame frame;
        text.SetToFrame(frame);
        CTextProp props = Props(kCream, 0, 100, 0);
        ASSERT_EQ(ctrl.GetFromFrame(frame, &props), 1);
        CTextProp white = Props(kWhite, 0, 100, 0);
        ctrl.SetTextProp(white);
    }
    void TearDown() override { dc.ReleaseTarget(); }
    // Paints by calling DrawItem directly on the image's DC over the full 400×300 area; the first
    // call also pages the text.
    void Paint()
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = RECT{0, 0, 400, 300};
        ctrl.DrawItem(&dis);
    }
    // The first word of the first page whose first segment lies in the lower third.
    int LowWord() const
    {
        // "Lower third" means y ≥ 200 of the 300-pixel image. Returns -1 when page 1 has no such
        // word, which the hint test guards against.
        for (int i = 0; i < ctrl.m_nWortPrint; ++i)
            if (ctrl.m_pWortPrint[i].m_nPage == 1 && ctrl.m_pWortPrint[i].m_ptPos.y >= 200)
                return i;
        return -1;
    }
};

// The first painting takes cream from the text's properties. A later blue SetTextProp does not
// change the background, in either corner.
TEST_F(PaintedControl, BackgroundIsTakenOnceFromTheTextsProperties)
{
    Paint();
    EXPECT_EQ(Pixel(image, 2, 2), kCream);
    CTextProp blue = Props(RGB(0, 0, 255), 0, 100, 0);
    ctrl.SetTextProp(blue);
    Paint();
    EXPECT_EQ(Pixel(image, 2, 2), kCream);
    EXPECT_EQ(Pixel(image, 397, 297), kCream);
}

// The rows a painted hint fills (white down the left margin, where no text stands): its band.
std::pair<int, int> WhiteBand(const QImage& image)
{
    // Scans column 2, left of the text, for white rows; the first and last give the band's edges,
    // or (-1, -1) if no hint was painted.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (Pixel(image, 2, y) == kWhite) {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}

// The hints never cut a line of the page: a band's edges lie between lines or beyond them, over a
// blank part where the page has one. The contrast hint keeps to the half the cursor leaves free.
TEST_F(PaintedControl, HintsCutNoLine)
{
    // LowWord and the page numbers exist only after this first painting.
    Paint(); // pages the text
    const int low = LowWord();
    // low > 0 keeps the two contrast cases apart, with the cursor on word 0 and on a lower word.
    ASSERT_GT(low, 0);
    const int last = ctrl.m_nWortPrint - 1;
    struct Case {
        int hint, cursor;
        const char* what;
    } cases[] = {
        {1, 0, "contrast, cursor high"},
        {1, low, "contrast, cursor low"},
        {2, 0, "end on a full page"},
        {2, last, "end on the last page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctrl.m_nCursorWort = c.cursor;
        ctrl.ShowHinweisText(c.hint, FALSE);
        Paint();
        const auto [top, bottom] = WhiteBand(image);
        ASSERT_GE(top, 0) << "no hint painted";
        const int page = ctrl.GetPrintPageFromWord(c.cursor);
        for (int i = 0; i < ctrl.m_nWortPrint; ++i) {
            if (ctrl.m_pWortPrint[i].m_nPage != page)
                continue;
            // A band edge may touch a word's top or bottom but not fall strictly inside it. The
            // bottom row is inclusive, hence bottom + 1.
            const CRect word = ctrl.GetPrintRect(i, -1);
            EXPECT_FALSE(word.top < top && top < word.bottom) << "the band's top cuts word " << i;
            EXPECT_FALSE(word.top <= bottom && bottom + 1 < word.bottom) << "the band's bottom cuts word " << i;
        }
        // The hint's text is drawn inside the band.
        bool dark = false;
        // Any pixel with grey below 100 inside the band shows the hint's text was drawn there.
        for (int y = top; y <= bottom && !dark; ++y)
            for (int x = 0; x < 400 && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 100;
        EXPECT_TRUE(dark);
        if (c.hint == 1) {
            const CRect cursor = ctrl.GetPrintRect(c.cursor, -1);
            EXPECT_TRUE(cursor.bottom <= top || cursor.top > bottom) << "the contrast hint covers the cursor word";
            // A cursor high on the page puts the contrast hint's middle below row 150, and a low
            // cursor puts it above.
            EXPECT_EQ((top + bottom) / 2 > 150, c.cursor != low);
        }
    }
    // The control still reports the last hint shown, the end hint.
    EXPECT_EQ(ctrl.GetHinweisText(), 2);

    // A page with one short line: the end hint stands over its blank part, clear of the line.
    RecordingCtrl shortText;
    CTextProp white = Props(kWhite, 0, 100, 0);
    shortText.m_TextProp.nHintergrundfarbeLesefenster = kCream;
    shortText.SetFont(&font, FALSE);
    shortText.SetText("Ende gut alles gut", white);
    shortText.ShowHinweisText(2, FALSE);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = RECT{0, 0, 400, 300};
    shortText.DrawItem(&dis);
    const auto [top, bottom] = WhiteBand(image);
    ASSERT_GE(top, 0);
    for (int i = 0; i < shortText.m_nWortPrint; ++i) {
        const CRect word = shortText.GetPrintRect(i, -1);
        EXPECT_TRUE(word.bottom <= top || word.top > bottom) << "the band covers word " << i;
    }
}

TEST_F(PaintedControl, CursorMovesRepaintWhatTheyMust)
{
    Paint();
    const int lastOnPage = ctrl.GetStopIndexFromPage(1);
    // The area a single word is expected to repaint: its print rectangle grown by 2 pixels on
    // every side.
    auto grown = [&](int word) {
        CRect r = ctrl.GetPrintRect(word, -1);
        r.InflateRect(2, 2);
        return r;
    };
    // Places the cursor first and clears the record, so the checks below index the repaints from
    // 0.
    ctrl.SetLeseCursor(3, 0, 0);
    ctrl.repaints.clear();

    ctrl.SetLeseCursor(3, 1, 0); // within the word
    ASSERT_EQ(ctrl.repaints.size(), 1u);
    EXPECT_FALSE(ctrl.repaints[0].whole);
    EXPECT_EQ(ctrl.repaints[0].area, grown(3));
    EXPECT_FALSE(ctrl.repaints[0].erase);

    // Moving to another word on the same page repaints the union of the old and new word areas,
    // without erasing.
    ctrl.SetLeseCursor(5, 0, 0); // another word of the page: both words
    CRect both;
    const CRect a = grown(3), b = grown(5);
    both.UnionRect(&a, &b);
    EXPECT_EQ(ctrl.repaints[1].area, both);
    EXPECT_FALSE(ctrl.repaints[1].erase);

    // Crossing to page 2 repaints everything without erasing. With the third argument set, the
    // next move repaints everything and erases.
    ctrl.SetLeseCursor(lastOnPage + 1, 0, 0); // the next page: everything, not erased
    EXPECT_TRUE(ctrl.repaints[2].whole);
    EXPECT_FALSE(ctrl.repaints[2].erase);
    ctrl.SetLeseCursor(lastOnPage + 2, 0, 1); // forced: everything, erased
    EXPECT_TRUE(ctrl.repaints[3].whole);
    EXPECT_TRUE(ctrl.repaints[3].erase);
    EXPECT_EQ(ctrl.m_nPrevCursorWort, lastOnPage + 2);
    EXPECT_EQ(ctrl.GetPrintPageFromWord(lastOnPage + 1), 2);
    EXPECT_EQ(ctrl.GetFirstWordFromPage(2), lastOnPage + 1);
    // A word index past the end maps to the page of the last word.
    EXPECT_EQ(ctrl.GetPrintPageFromWord(100000), ctrl.m_pWortPrint[ctrl.m_nWortPrint - 1].m_nPage);
}

TEST_F(PaintedControl, RepaintingTwoWordsPaintsTheSameAsAWholePage)
{
    Paint();
    ctrl.SetLeseCursor(3, 0, 0);
    Paint();
    ctrl.SetLeseCursor(4, 0, 0);
    CRect area = ctrl.repaints.back().area;
    // Only the area, through a clipped DC, over the last painting...
    dc.IntersectClipRect(&area);
    Paint();
    dc.SelectClipRgn(nullptr);
    const QImage partial = image.copy();
    // ...equals a fresh painting of everything.
    Paint();
    // The partly repainted image must match a full fresh painting pixel for pixel.
    EXPECT_EQ(partial, image);
}

// Parents that record the triggers they get; the reading window keeps the click point.
class TriggerParent : public CWnd {
public:
    // Records each trigger's wParam and lParam, then lets the message go on to the normal
    // handling.
    std::vector<std::pair<WPARAM, LPARAM>> triggers;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CPagewellCtrl2::kTriggerMessage)
            triggers.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Adding CAbstractLastClick makes this parent a reading window that receives the click point; the
// preview parent lacks it.
class ReadingParent : public TriggerParent, public CAbstractLastClick {};

TEST(PagewellClicks, ClicksBecomeTriggersForTheParent)
{
    ReadingParent reader;
    TriggerParent preview;
    for (TriggerParent* parent : {static_cast<TriggerParent*>(&reader), &preview}) {
        ASSERT_TRUE(parent->CreateEx(0, nullptr, "parent", WS_POPUP, CRect(100, 50, 500, 350), nullptr, 0));
        CPagewellCtrl2 ctrl;
        // The control sits at (10, 20) inside the parent, so its client points differ from screen
        // points.
        ASSERT_TRUE(ctrl.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 20, 210, 120), parent, 6025));
        ctrl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
        ctrl.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8));
        pellix::ui::PumpMessages();
        // Each button press yields one trigger with the same wParam. Left and right clicks differ
        // only in lParam, and they keep their order.
        const std::vector<std::pair<WPARAM, LPARAM>> want = {{1000, 4}, {1000, 6}};
        EXPECT_EQ(parent->triggers, want);
        EXPECT_EQ(ctrl.m_nCursorWort, 0); // the control does not move the cursor
        // Only the reading parent gets the point: the last click, (7, 8), turned into screen
        // coordinates.
        if (parent == &reader) {
            CPoint expected(7, 8);
            ctrl.ClientToScreen(&expected);
            EXPECT_EQ(reader.m_ptLastClick, expected);
        }
        // The control is destroyed before its parent window.
        ctrl.DestroyWindow();
        parent->DestroyWindow();
    }
}

} // namespace
