/*
 * Holds the window-free rules of the print station as free functions that take all their inputs as
 * arguments; no state lives here. ComposePrintFlags and UpdateOptionStates turn the five checkbox
 * options into painter flags and control states. The line-spacing, segmentation and question-sheet
 * helpers prepare the form's values and texts. LayoutWords assigns each word a page, line and
 * position and reads the breaks that SplitLineBreaks leaves in the punctuation, counted by
 * CountLineBreaks. ComputePageMetrics and ScaleUnits turn reference units into device units.
 */
#include "pellix/print/PrintRules.h"

#include "core/classes/text/Book.h"
#include "core/classes/values/StringEx.h"

#include <algorithm>
#include <cmath>

namespace pellix::print {

PrintFlags ComposePrintFlags(const PrintOptions& options)
{
    PrintFlags f;
    // Arcs set drawing 2 and layout 1 together, and LayoutWords treats arcs as on only when both
    // are present.
    if (options.arcs) {
        f.drawing |= 2;
        if (!options.colouredArcs)
            f.drawing |= 4;
        f.layout = 1;
    }
    // Here extra space is independent of the arcs option.
    if (options.extraSpace)
        f.layout |= 2;
    if (options.colouredSegments)
        f.drawing |= 1;
    if (options.focusFrame)
        f.drawing |= 0x40;
    return f;
}

OptionStates UpdateOptionStates(const PrintOptions& options, const CString& contentDictionary)
{
    OptionStates s;
    s.arcOptionsEnabled = options.arcs;
    s.colourControlsEnabled = options.colouredArcs || options.colouredSegments;
    // CompareNoCase returns 0 on a match in any case, so "EN_us" also shows the focus frame.
    s.focusFrameVisible = contentDictionary.CompareNoCase("en_US") == 0;
    return s;
}

namespace {

double ReadNumber(const CString& text)
{
    CStringEx s(text);
    s.Replace(',', '.');
    return s.atof();
}

} // namespace

LineSpacingText NormalizeLineSpacing(const CString& typed)
{
    const double value = ReadNumber(typed);
    LineSpacingText r;
    r.text = CStringEx::dtoa(value, 1);
    // For example, "0,7" reads 0.7 and becomes "0.7" with selectFirst set, while "1,5" becomes
    // "1.5" with selectFirst clear.
    r.selectFirst = r.text == "0.0" || value < 1;
    return r;
}

double ReadLineSpacing(const CString& stored)
{
    const double value = ReadNumber(stored);
    // Only an exact 0 is replaced, so a stored "0,5" still yields 0.5.
    return value == 0 ? 1.0 : value;
}

bool IsPrintSegmentation(int difficulty)
{
    switch (difficulty) {
    case 30:
    case 40:
    case 50:
    case 60:
    case 80:
        return true;
    default:
        return false;
    }
}

int ProposeSegmentation(const std::vector<int>& offered)
{
    constexpr int kSyllables = 80;
    if (offered.empty())
        return -1;
    // For example, {80, 50} gives 50, {80} gives 80 and {50, 80} gives 50.
    if (offered.size() > 1 && offered.front() == kSyllables)
        return offered[1];
    return offered.front();
}

int CountLineBreaks(const CString& text)
{
    int n = 0;
    const int len = text.GetLength();
    for (int i = 0; i < len; ++i) {
        const char c = text.GetAt(i);
        if (c == '\n') {
            ++n;
        } else if (c == '\r') {
            ++n;
            // A "\r" directly followed by "\n" skips the "\n", so "a\r\nb\rc\n" counts 3.
            if (i + 1 < len && text.GetAt(i + 1) == '\n')
                ++i;
        }
    }
    return n;
}

void SplitLineBreaks(CWortPrint* words, int count)
{
    // The last word is never changed, because there is no next word to take the rest.
    for (int i = 0; i + 1 < count; ++i) {
        CStringEx& punctuation = words[i].m_Satzzeichen;
        const int breaks = CountLineBreaks(punctuation);
        if (breaks == 0)
            continue;
        // cut is always found, because breaks > 0 means a "\r" or "\n" is present.
        const int cut = punctuation.FindOneOf("\r\n");
        CString rest = punctuation.Mid(cut);
        // The line's own text stays; every break character goes, whatever follows is the next
        // line's beginning.
        rest.TrimLeft();
        CString kept = punctuation.Left(cut);
        // For example, ".\r\nXY" keeps ".\r\n\r\n", and "XY" is put before the next word's leading
        // text. Three breaks give three pairs.
        for (int b = 0; b < std::max(breaks, 2); ++b)
            kept += "\r\n";
        punctuation = kept;
        words[i + 1].m_strVorText = rest + words[i + 1].m_strVorText;
    }
}

CString ComposeQuestionSheet(CBook& book, int chapter)
{
    // With no map or an empty one, the result is empty and the heading is not written.
    CTextFragenMap* questions = book.GetFrage(chapter);
    if (!questions || questions->GetCount() == 0)
        return CString();
    CString sheet = "Fragen zum Text:\r\n";
    POSITION pos = questions->GetStartPosition();
    while (pos) {
        CString key;
        CTextFrage q;
        questions->GetNextAssoc(pos, key, q);
        sheet += "\r\n\r\nFrage:\r\n" + q.m_strTextVorher + "\r\n\r\n";
        sheet += "Richtige Antwort:\r\n" + q.m_strAntwortRichtig + "\r\n\r\n";
        // The count covers every entry in antworten. The loop below lists each answer that differs
        // from the right one.
        sheet += q.antworten.GetCount() > 1 ? "Falsche Antworten:\r\n" : "Falsche Antwort:\r\n";
        POSITION a = q.antworten.GetHeadPosition();
        while (a) {
            const CString& answer = q.antworten.GetNext(a);
            if (answer != q.m_strAntwortRichtig)
                sheet += answer + "\r\n";
        }
    }
    return sheet;
}

PageMetrics ComputePageMetrics(const CRect& printable, int orientation)
{
    PageMetrics m;
    // Any value other than landscape is treated as portrait.
    m.orientation = orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const bool landscape = m.orientation == DMORIENT_LANDSCAPE;
    // For example, a portrait printable width of 2336 gives scaleX 0.5, so the 200-unit inset is
    // 100 device units.
    m.scaleX = static_cast<double>(printable.Width()) / (landscape ? kRefLandscapeWidth : kRefPortraitWidth);
    m.scaleY = static_cast<double>(printable.Height()) / (landscape ? kRefLandscapeHeight : kRefPortraitHeight);
    const int dx = ScaleUnits(m.scaleX, 200), dy = ScaleUnits(m.scaleY, 200);
    m.area = CRect(printable.left + dx, printable.top + dy, printable.right - dx, printable.bottom - dy);
    return m;
}

int ScaleUnits(double scale, int units)
{
    return static_cast<int>(scale * units);
}

int LayoutWords(CWortPrint* words, int count, const CRect& rect, CDC* pDC, CWortPrintDevice& device,
                DWORD layoutFlags, double spacing, DWORD drawingFlags)
{
    CWortPrint probe{CWort(CString("Ag"))};
    CRect probeRect(rect.TopLeft(), CSize(1, 1));
    // The height of "Ag" covers both ascender and descender, and that height sets the line pitch.
    const int h = probe.Draw(device, pDC, probeRect, layoutFlags, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0).cy;
    const bool arcs = (layoutFlags & 1) && (drawingFlags & 2);
    const double lineHeight = CWortPrint::LinePitch(h, spacing, arcs);
    // A line taller than the area still gets a page of its own: at least one line a page.
    const int lines = lineHeight > 0 ? std::max(1, static_cast<int>(std::floor(rect.Height() / lineHeight))) : 1;
    const double pitch = static_cast<double>(rect.Height()) / lines;

    int x = rect.left;
    int line = 0;
    int page = 1;
    for (int i = 0; i < count; ++i) {
        CWortPrint& word = words[i];
        // This catches a line pushed past the page by the previous word's breaks. line resets to 0
        // however far it overshot.
        if (line >= lines) {
            ++page;
            line = 0;
        }
        const int top = rect.top + static_cast<int>(std::floor(line * pitch));
        CRect sized(CPoint(x, top), CSize(1, 1));
        const CSize size = word.Draw(device, pDC, sized, layoutFlags, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        CRect extent(CPoint(x, top), CSize(1, 1));
        // The first call's size advances x, and the second call's extent is what the right-edge
        // test reads.
        word.Draw(device, pDC, extent, layoutFlags, 15, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        int breaks = CountLineBreaks(word.m_Satzzeichen);
        // A word starting at the left edge never wraps, so a word wider than the area stays on its
        // own line rather than wrapping endlessly.
        if (extent.right > rect.right && x > rect.left) {
            x = rect.left;
            if (++line >= lines) {
                ++page;
                line = 0;
                // When the wrap opens a page, this word's breaks are dropped and the next word
                // follows it on the same line.
                breaks = 0;
            }
        }
        word.m_nPage = page;
        word.m_nLine = line;
        word.m_ptPos = CPoint(x, rect.top + static_cast<int>(std::floor(line * pitch)));
        x += size.cx;
        // For example, two breaks advance two lines, which leaves one empty line.
        if (breaks > 0) {
            line += breaks;
            x = rect.left;
        }
    }
    // With no words, the loop never runs and the result is 1.
    return page;
}

int FitSamplePoints(int start, int available, const std::function<int(int points)>& widthAt)
{
    // The start is the size the profile stores, which may be anything; the sample grows with the
    // size, so the largest that fits is halved in on rather than walked down to point by point.
    if (start < 1)
        return 0;
    if (widthAt(start) < available)
        return start;
    // fits always fits (0 stands for none) and tooWide never fits, because widthAt(start) failed
    // the test. The search stops when they are adjacent. For example, with start 20 and sizes up
    // to 13 fitting, it tries 10, 15, 12, 13 and 14, then returns 13.
    int fits = 0, tooWide = start;
    while (tooWide - fits > 1) {
        const int middle = fits + (tooWide - fits) / 2;
        if (widthAt(middle) < available)
            fits = middle;
        else
            tooWide = middle;
    }
    return fits;
}

} // namespace pellix::print
