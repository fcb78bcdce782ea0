/*
 * CWortPrint is a word that lays itself out and paints itself on a device. Draw builds the text
 * from a prefix, the segments and the punctuation, places it, and then either only records
 * fixation rectangles (mode bit 4) or paints each segment with its colours, highlights, presegment
 * frames, arcs or lines. While painting it stores a drawing rectangle and a text rectangle for
 * every segment. The rectangle getters read those arrays and check HasPainted and the array size,
 * falling back to whole-word or empty rectangles. Every device call goes through CWortPrintDevice,
 * and the overload without one uses CWortPrintDevice::Direct().
 */
#include "pagewell/WortPrint.h"

#include <cstring>

namespace {

constexpr COLORREF kGreyAround = 0xDCDCDC;
constexpr COLORREF kGreyUnder = 0xC8C8C8;
constexpr COLORREF kBlack = 0;

// A null colour pointer reads as 0.
DWORD Value(const DWORD* colour)
{
    return colour ? *colour : 0;
}

bool StartsWithOneOf(const CString& text, const char* set)
{
    // The leading-NUL test is needed because strchr also finds the set's terminator when asked for
    // '\0'.
    return !text.IsEmpty() && text[0] != '\0' && std::strchr(set, text[0]) != nullptr;
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

} // namespace

CWortPrint::CWortPrint() = default;

CWortPrint::CWortPrint(const CWort& word) : CWort(word) {}

CWortPrint::CWortPrint(const CWortPrint& other)
    : CWort(other)
    , m_ptPos(other.m_ptPos)
    , m_nLine(other.m_nLine)
    , m_strVorText(other.m_strVorText)
    , m_rectDraw(other.m_rectDraw)
    , m_rectPhoneme(other.m_rectPhoneme)
{
}

CWortPrint& CWortPrint::operator=(const CWortPrint& other)
{
    if (this == &other)
        return *this;
    // The assigned word drops its rectangle arrays and its painted mark, so its rectangle getters
    // fall back until the next Draw.
    FreeRects();
    CWort::operator=(other);
    m_strVorText = other.m_strVorText;
    return *this;
}

CWortPrint::~CWortPrint() = default;

void CWortPrint::FreeRects()
{
    m_pRectSegment.reset();
    m_pRectSegmentText.reset();
    m_pRectFixation.reset();
    m_nRects = 0;
    m_bPainted = false;
}

void CWortPrint::MakeRects()
{
    // Arrays that already match the segment count are kept, so repainting does not reallocate.
    // With zero segments they stay null and m_nRects stays 0, which the getters bound-check
    // against.
    if (m_pRectSegment && m_nRects == m_nPhoneme)
        return;
    FreeRects();
    if (m_nPhoneme == 0)
        return;
    m_pRectSegment = std::make_unique<CRect[]>(m_nPhoneme);
    m_pRectSegmentText = std::make_unique<CRect[]>(m_nPhoneme);
    m_pRectFixation = std::make_unique<CRect[]>(m_nPhoneme);
    m_nRects = m_nPhoneme;
}

bool CWortPrint::CarriesPresegment(int i) const
{
    return i >= 0 && i < static_cast<int>(m_nPhoneme) && m_pPhonem[i].m_bPresegment;
}

CSize CWortPrint::Draw(CDC* pDC, CRect& rect, DWORD layoutFlags, DWORD mode, DWORD drawingFlags, DWORD* colourA,
                       DWORD* colourB, int* alternate, DWORD* cursorColours, int active, int frames)
{
    return Draw(CWortPrintDevice::Direct(), pDC, rect, layoutFlags, mode, drawingFlags, colourA, colourB, alternate,
                cursorColours, active, frames);
}

CSize CWortPrint::Draw(CWortPrintDevice& dev, CDC* pDC, CRect& rect, DWORD layoutFlags, DWORD mode,
                       DWORD drawingFlags, DWORD* colourA, DWORD* colourB, int* alternate, DWORD* cursorColours,
                       int active, int frames)
{
    // Layout bit 1 turns on segment display, and bits 1 and 2 together put a blank between
    // segments. For example, segments "Ba", "na", "ne" become "Ba na ne".
    const bool segmentDisplay = (layoutFlags & 1) != 0;
    const bool segmentSpace = (layoutFlags & 3) == 3;
    const int nSegments = static_cast<int>(m_nPhoneme);
    // The height of "a" is the unit for every vertical offset below.
    const int e = dev.MeasureText(pDC, "a").cy;

    CString segments;
    for (int i = 0; i < nSegments; ++i) {
        if (segmentSpace && i > 0)
            segments += ' ';
        segments += m_pPhonem[i];
    }
    // Mode bit 8 trims trailing blanks from the punctuation. Segment display then doubles each
    // remaining blank so it matches the wider spacing.
    CString punctuation = m_Satzzeichen;
    if (mode & 8)
        punctuation.TrimRight();
    if (segmentDisplay)
        punctuation.Replace(" ", "  ");
    const CString whole = m_strVorText + segments + punctuation;

    const CPoint origin = rect.TopLeft();
    const CSize wholeSize = dev.MeasureText(pDC, whole);
    const int leadWidth = m_strVorText.IsEmpty() ? 0 : dev.MeasureText(pDC, m_strVorText).cx;
    const CSize segmentsSize = dev.MeasureText(pDC, segments);
    CRect r(origin, wholeSize);
    m_rectPhoneme = CRect(CPoint(origin.x + leadWidth, origin.y), segmentsSize);
    // The result is taken before the bottom grows by e/5, so callers get the text size while
    // m_rectDraw keeps the room for arcs.
    const CSize result(r.Width(), r.Height());
    if (segmentDisplay)
        r.bottom += e / 5;
    // Mode 0x10 centres the word on rect's centre and then shifts it by m_ptPos.
    if (mode & 0x10) {
        const CPoint centre = rect.CenterPoint();
        const CPoint own = r.CenterPoint();
        r.OffsetRect(centre.x - own.x + m_ptPos.x, centre.y - own.y + m_ptPos.y);
    }
    m_rectDraw = r;

    // Measure-only pass: rect becomes the word's rectangle and only the fixation rectangles are
    // filled. Nothing is painted, and the segment rectangles are not written.
    if (mode & 4) {
        rect = r;
        MakeRects();
        for (int i = 0; i < nSegments; ++i) {
            const CPhonem& ph = m_pPhonem[i];
            const CString before = ph.GetTextBeforeHotCharGroup();
            const CString group = ph.GetHotCharGroup();
            const int bx = before.IsEmpty() ? 0 : dev.MeasureText(pDC, before).cx;
            const CSize g = dev.MeasureText(pDC, group);
            m_pRectFixation[i] = CRect(origin.x + bx, origin.y, origin.x + bx + (group.IsEmpty() ? 0 : g.cx),
                                       origin.y + g.cy);
        }
        return result;
    }

    MakeRects();
    m_bPainted = true;
    // The caller's background mode is restored before returning.
    const int oldBkMode = dev.SetBkMode(pDC, TRANSPARENT);

    // Pens for arcs and marks: the caller's pen itself in grey mode, else pens of its style and
    // width in the mark colours.
    CPen* current = pDC ? pDC->GetCurrentPen() : nullptr;
    CPen made[3];
    CPen* pens[3] = {nullptr, nullptr, nullptr};
    if (drawingFlags & 4) {
        pens[0] = pens[1] = pens[2] = current;
    } else if ((drawingFlags & 2) || segmentDisplay) {
        const COLORREF colours[3] = {(drawingFlags & 2) ? Value(colourA) : 0x0000FFu,
                                     (drawingFlags & 2) ? Value(colourB) : 0x00FF00u,
                                     (drawingFlags & 2) ? 0xFAFAFAu : 0x006400u};
        EXTLOGPEN style{};
        const bool known = current && current->GetExtLogPen(&style);
        for (int k = 0; k < 3; ++k) {
            // Geometric pens need a brush to carry their colour. Otherwise a cosmetic pen of the
            // same style and width is made, and an unreadable current pen gives a solid 1-wide
            // pen.
            if (known && (style.elpPenStyle & PS_GEOMETRIC)) {
                LOGBRUSH brush{BS_SOLID, colours[k], 0};
                made[k].CreatePen(static_cast<int>(style.elpPenStyle), static_cast<int>(style.elpWidth), &brush);
            } else {
                made[k].CreatePen(known ? static_cast<int>(style.elpPenStyle) : PS_SOLID,
                                  known ? static_cast<int>(style.elpWidth) : 1, colours[k]);
            }
            pens[k] = &made[k];
        }
    }
    bool penChanged = false;
    CPen* oldPen = nullptr;
    // Only the first pen this call replaced is remembered, so the end restores the caller's pen
    // however often the pen changes.
    auto usePen = [&](CPen* pen) {
        if (!pen)
            return false;
        CPen* previous = dev.SelectPen(pDC, pen);
        if (!penChanged) {
            oldPen = previous;
            penChanged = true;
        }
        return true;
    };
    auto colour = [&](COLORREF c) { dev.SetTextColor(pDC, c); };
    auto alternating = [&]() { return (alternate && *alternate) ? Value(colourB) : Value(colourA); };

    const int top = origin.y;
    int x = origin.x;
    if (!m_strVorText.IsEmpty()) {
        if (drawingFlags & 1)
            colour(alternating());
        else if (drawingFlags & 8)
            colour(Value(colourA));
        dev.PaintText(pDC, x, top, m_strVorText);
        x += leadWidth;
    }

    // With e = 20: yT = top + 12, yB = top + 24 and middle = top + 18. The lines are drawn at
    // middle, and yB - yT = 12 widens each segment's rectangle.
    const int yT = top + e / 2 + e / 10;
    const int yB = top + e + e / 5;
    const int middle = yT + (yB - yT) / 2;
    const ArcBand arcs = ArcsBelow(top, e);
    const int blank = segmentSpace ? dev.MeasureText(pDC, " ").cx : 0;
    auto cursorColour = [&](int k, COLORREF grey) {
        return (drawingFlags & 4) ? grey : (cursorColours ? cursorColours[k] : 0);
    };
    // Paints the letters before the highlighted group, the group and the rest, each on its own
    // background (a part whose background is CLR_INVALID is left out but keeps its room).
    auto paintParts = [&](const CPhonem& ph, int at, COLORREF bkBefore, COLORREF bkGroup, COLORREF bkAfter) {
        const CString parts[3] = {ph.GetTextBeforeHotCharGroup(), ph.GetHotCharGroup(), ph.GetTextAfterHotCharGroup()};
        const COLORREF backs[3] = {bkBefore, bkGroup, bkAfter};
        for (int k = 0; k < 3; ++k) {
            if (parts[k].IsEmpty())
                continue;
            if (backs[k] != CLR_INVALID) {
                dev.SetBkColor(pDC, backs[k]);
                dev.PaintText(pDC, at, top, parts[k]);
            }
            at += dev.MeasureText(pDC, parts[k]).cx;
        }
    };

    bool frameActive = false;
    int lastRight = x;
    // With drawing bit 8, segments before active take colourA (or cursor colour 1 for an active
    // presegment under 0x40), segments after active take colourB, and the active segment is black.
    // Without bit 8 only the alternating colour applies.
    for (int i = 0; i < nSegments; ++i) {
        const CPhonem& ph = m_pPhonem[i];
        const CSize textSize = dev.MeasureText(pDC, ph);
        const int w = textSize.cx;
        const int xr = x + w;
        bool highlight = false;
        if (!(drawingFlags & 8)) {
            if (drawingFlags & 1)
                colour(alternating());
        } else if (i < active) {
            const bool pre = GetIsActivePrePhonem(i, active) != 0;
            if (pre && (drawingFlags & 0x40)) {
                colour(cursorColours ? cursorColours[1] : 0);
                highlight = true;
            } else {
                colour(Value(colourA));
                highlight = pre && (drawingFlags & 4);
            }
        } else {
            colour(i > active ? Value(colourB) : kBlack);
        }

        // Bits 0x30 paint a sample on opaque backgrounds. Segment 0 is painted by its parts,
        // segments 1 and 2 only with 0x20, and later segments are not painted, though their
        // rectangles are still stored.
        if (drawingFlags & 0x30) {
            const bool full = (drawingFlags & 0x20) != 0;
            dev.SetBkMode(pDC, OPAQUE);
            colour(Value(colourA));
            const COLORREF c0 = cursorColours ? cursorColours[0] : 0;
            const COLORREF c1 = cursorColours ? cursorColours[1] : 0;
            const COLORREF c2 = cursorColours ? cursorColours[2] : 0;
            if (i == 0) {
                paintParts(ph, x, full ? c0 : CLR_INVALID, c1, full ? c0 : CLR_INVALID);
            } else if (full && i <= 2) {
                dev.SetBkColor(pDC, i == 1 ? c2 : c0);
                dev.PaintText(pDC, x, top, ph);
            }
            dev.SetBkMode(pDC, TRANSPARENT);
        } else if ((drawingFlags & 8) && i == active) {
            dev.SetBkMode(pDC, OPAQUE);
            const COLORREF around = cursorColour(0, kGreyAround);
            paintParts(ph, x, around, cursorColour(2, kGreyUnder), around);
            dev.SetBkMode(pDC, TRANSPARENT);
            // Framed once every segment of the block has its rectangle of this painting.
            frameActive = (drawingFlags & 0x40) && GetIsMemberOfPresegmentBlock(i);
        } else if (highlight) {
            if (drawingFlags & 4) {
                dev.SetBkMode(pDC, OPAQUE);
                dev.SetBkColor(pDC, kGreyAround);
            }
            dev.PaintText(pDC, x, top, ph);
            dev.SetBkMode(pDC, TRANSPARENT);
        } else {
            dev.PaintText(pDC, x, top, ph);
            // A block is framed at its first segment that is not a presegment, and the frame's
            // width is measured from the block's whole text.
            if ((drawingFlags & 0x40) && frames && GetIsMemberOfPresegmentBlock(i) && !ph.m_bPresegment) {
                // The block ends here: frame it, its width measured from the block's text.
                const int start = GetPresegmentBlockStartPhonem(i);
                CRect frame = GetPresegmentFrame(i);
                const CSize blockSize = dev.MeasureText(pDC, GetPhonemBlockText(i));
                frame.right = frame.left + blockSize.cx;
                frame.bottom = frame.top + blockSize.cy;
                // Against a neighbouring block the frame grows by 1 instead of 2, so two adjacent
                // frames do not overlap.
                frame.left -= GetIsMemberOfPresegmentBlock(start - 1) ? 1 : 2;
                frame.top -= 2;
                frame.right += GetIsMemberOfPresegmentBlock(i + 1) ? 1 : 2;
                frame.bottom = ((drawingFlags & 2) ? arcs.bottom : frame.bottom) + 2;
                dev.Frame(pDC, frame, kBlack);
            }
        }

        if (segmentDisplay) {
            if (drawingFlags & 2) {
                int bottom = arcs.bottom;
                if ((drawingFlags & 0x40) && GetIsMemberOfPresegmentBlock(i))
                    bottom -= (arcs.bottom - arcs.top) / 5;
                if (usePen((alternate && *alternate) ? pens[1] : pens[0]))
                    dev.Arc(pDC, CRect(x, arcs.top, xr, bottom), CPoint(x, arcs.middle), CPoint(xr, arcs.middle));
            } else {
                const DWORD flags = ph.m_dwDrawFlags;
                if ((flags & 0x10) && usePen(pens[0]))
                    dev.Line(pDC, x, middle, xr, middle);
                if ((flags & 0x80) && usePen(pens[0]))
                    dev.Line(pDC, xr, middle, xr, middle + 8);
                if ((flags & 0x20) && usePen(pens[1]))
                    dev.Line(pDC, x, middle + 3, xr, middle + 3);
                if ((flags & 0x40) && usePen(pens[2]))
                    dev.Line(pDC, m_rectPhoneme.left, middle + 8, m_rectPhoneme.right, middle + 8);
            }
        }
        // The shared flag flips after each segment, so alternating colours run on across words.
        if (alternate)
            *alternate = !*alternate;

        // The hit rectangle reaches yB - yT past the text and down to the drawn bottom. The text
        // rectangle covers only the letters.
        m_pRectSegment[i] = CRect(x, top, xr + (yB - yT), m_rectDraw.bottom);
        m_pRectSegmentText[i] = CRect(x, top, xr, top + textSize.cy);
        lastRight = xr;
        x += w + blank;
    }

    // The active block's frame is drawn after the loop because it needs every segment's text
    // rectangle from this painting.
    if (frameActive) {
        CRect frame = GetPresegmentFrame(active);
        frame.InflateRect(2, 2, 2, 1);
        dev.Frame(pDC, frame, kBlack);
    }

    // rect.left ends at the last segment's right edge (or after the prefix when there are no
    // segments), and the punctuation is painted from there.
    rect.left = lastRight;
    if (drawingFlags & 1)
        colour((!alternate || *alternate) ? Value(colourB) : Value(colourA));
    else if (drawingFlags & 8)
        colour(Value(colourB));
    if (!punctuation.IsEmpty())
        dev.PaintText(pDC, rect.left, top, punctuation);

    if (penChanged)
        dev.SelectPen(pDC, oldPen);
    dev.SetBkMode(pDC, oldBkMode);
    return result;
}

// With e = 20: depth = 24 - 12 = 12 and middle = top + 22, so the band runs from top + 16 to top +
// 28.
CWortPrint::ArcBand CWortPrint::ArcsBelow(int top, int e)
{
    // As deep as ever, but hung a tenth of the text's height below its descent: the pen (a
    // twelfth of it wide) then stays clear of the descenders.
    const int depth = (e + e / 5) - (e / 2 + e / 10);
    const int middle = top + e + e / 10;
    return ArcBand{middle - depth / 2, middle, middle - depth / 2 + depth};
}

double CWortPrint::LinePitch(int e, double spacing, bool arcs)
{
    // The lowest ink of an arc lies half a pen below its band; the same gap again keeps the next
    // line's umlaut dots, which reach up to the font's ascent, off it. A line with arcs is that
    // tall, and the spacing widens it as it widens a line without.
    const int line = arcs ? ArcsBelow(0, e).bottom + e / 10 : e;
    return line * (spacing > 1 ? spacing : 1.0);
}

void CWortPrint::SetPhonemDrawFlags(DWORD segment, DWORD flags)
{
    if (segment < m_nPhoneme)
        m_pPhonem[segment].m_dwDrawFlags = flags;
}

DWORD CWortPrint::GetPhonemDrawFlags(DWORD segment) const
{
    return segment < m_nPhoneme ? m_pPhonem[segment].m_dwDrawFlags : 0;
}

CRect CWortPrint::GetRectDraw(int segment, int phonemePart) const
{
    // An out-of-range segment, or a word not yet painted, gets the segments' rectangle (only when
    // phonemePart is set and the word has been painted) or the whole drawn rectangle.
    if (segment < 0 || !HasPainted() || segment >= static_cast<int>(m_nRects))
        return (phonemePart && HasPainted()) ? m_rectPhoneme : m_rectDraw;
    return m_pRectSegment[segment];
}

CRect CWortPrint::GetWordFrame() const
{
    if (!HasPainted() || m_nRects == 0)
        return CRect();
    const CRect& first = m_pRectSegmentText[0];
    return CRect(first.left, first.top, m_pRectSegmentText[m_nRects - 1].right, first.bottom);
}

// The frame runs from the block's first text rectangle to the first segment at or after `segment`
// that is not a presegment. If there is none, its right edge is segment 0's right edge.
CRect CWortPrint::GetPresegmentFrame(int segment) const
{
    if (!HasPainted() || segment < 0 || segment >= static_cast<int>(m_nRects))
        return CRect();
    CRect frame = m_pRectSegmentText[GetPresegmentBlockStartPhonem(segment)];
    frame.right = m_pRectSegmentText[0].right;
    for (int j = segment; j < static_cast<int>(m_nRects); ++j) {
        if (!m_pPhonem[j].m_bPresegment) {
            frame.right = m_pRectSegmentText[j].right;
            break;
        }
    }
    return frame;
}

CRect CWortPrint::GetRectFixationDraw(int segment) const
{
    if (!m_pRectFixation || segment < 0 || segment >= static_cast<int>(m_nRects))
        return CRect();
    return m_pRectFixation[segment];
}

// Returns the first segment at or after start that is not a presegment. For flags [pre, pre,
// full], start 0 gives 2. Out-of-range input, or no such segment, returns start unchanged.
int CWortPrint::GetFullPhonem(int start) const
{
    if (start < 0 || start >= static_cast<int>(m_nPhoneme))
        return start;
    for (int j = start; j < static_cast<int>(m_nPhoneme); ++j)
        if (!m_pPhonem[j].m_bPresegment)
            return j;
    return start;
}

// A presegment counts as active when it resolves to the same full segment as active. For example,
// segments 0 and 1 with active = 2 both count.
int CWortPrint::GetIsActivePrePhonem(int segment, int active) const
{
    return CarriesPresegment(segment) && GetFullPhonem(segment) == GetFullPhonem(active) ? 1 : 0;
}

void CWortPrint::SetShowSatzzeichenMode(int mode)
{
    // Only modes 1 and 2 on a word with segments change anything.
    if (m_nPhoneme == 0 || (mode != 1 && mode != 2))
        return;
    CPhonem& last = m_pPhonem[m_nPhoneme - 1];
    auto moveFirstMark = [&](const char* marks) {
        if (StartsWithOneOf(m_Satzzeichen, marks)) {
            last += m_Satzzeichen[0];
            m_Satzzeichen.Delete(0);
        }
    };
    // Mode 1 moves at most one leading end mark from the punctuation onto the last segment. For
    // example, ".," leaves "," behind.
    if (mode == 1) {
        moveFirstMark(".!?:,;");
        return;
    }
    // Mode 2 runs two passes that also accept quotes, so a closing ".\"" ends up fully on the last
    // segment.
    for (int pass = 0; pass < 2; ++pass) {
        moveFirstMark(".!?:,;\"'");
        const int n = m_strVorText.GetLength();
        if (n > 0 && IsQuote(m_strVorText[n - 1])) {
            m_pPhonem[0].Insert(0, m_strVorText[0]);
            m_strVorText.Delete(n - 1);
        }
    }
}

// The colour is mapped to the nearest one the device can show. pDC must not be null.
void CWortPrint::SetTextColor(CDC* pDC, COLORREF color)
{
    pDC->SetTextColor(pDC->GetNearestColor(color));
}
