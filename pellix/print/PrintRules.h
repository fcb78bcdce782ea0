#pragma once
// The print station's window-free rules: the flags handed to the word painter, which options
// are live, the line-spacing text, the segmentations a worksheet may use, how a chapter's line
// breaks are carried into the laid-out words, the reference page and its scales, and the page
// layout of the words.
//
// Reference page: every length on a printed page is given in reference units, 4672 x 6752 in
// portrait and 6768 x 4752 in landscape; the scale is the printable rectangle over that size.
#include "pagewell/WortPrint.h"
#include "platform/ui/ui.h"

#include <functional>
#include <vector>

class CBook;

namespace pellix::print {

struct PrintOptions {
    bool arcs = false;
    bool extraSpace = false;
    bool colouredArcs = false;
    bool colouredSegments = false;
    bool focusFrame = false;
};

struct PrintFlags {
    DWORD drawing = 0;
    DWORD layout = 0;
};

// Drawing flags 2 arcs (|4 black ones unless coloured), 1 coloured segments, 0x40 focus frame;
// layout 1 with arcs, |2 extra space between segments.
PrintFlags ComposePrintFlags(const PrintOptions& options);

struct OptionStates {
    bool arcOptionsEnabled = false; // extra space, coloured arcs
    bool colourControlsEnabled = false; // both colour buttons and both recommendations
    bool focusFrameVisible = false;
};
// The focus frame only exists for English texts (dictionary code "en_US", any case).
OptionStates UpdateOptionStates(const PrintOptions& options, const CString& contentDictionary);

// The line-spacing text as typed: "," read as ".", rewritten with one decimal. selectFirst when
// it reads 0 or less than 1 (the combo then falls back to its first entry).
struct LineSpacingText {
    CString text;
    bool selectFirst = false;
};
LineSpacingText NormalizeLineSpacing(const CString& typed);
// The spacing a job uses: "," as ".", 1 when it reads 0.
double ReadLineSpacing(const CString& stored);

// Difficulties a worksheet can be printed in: 30, 40, 50, 60, 80.
bool IsPrintSegmentation(int difficulty);
// The first offered difficulty, or the second when the first is the syllable one (80); -1 when
// none is offered.
int ProposeSegmentation(const std::vector<int>& offered);

// Carries line breaks of the punctuation over: for every word but the last whose punctuation
// holds line breaks, the punctuation keeps its first line followed by max(breaks, 2) times
// "\r\n" and the rest, left-trimmed, becomes the next word's leading text.
void SplitLineBreaks(CWortPrint* words, int count);
// "\r\n", "\r" and "\n" each count as one.
int CountLineBreaks(const CString& text);

// The comprehension questions of a chapter as a sheet; empty when it has none.
CString ComposeQuestionSheet(CBook& book, int chapter);

struct PageMetrics {
    int orientation = DMORIENT_PORTRAIT;
    double scaleX = 0;
    double scaleY = 0;
    // The printable rectangle inset by 200 reference units on every side.
    CRect area;
};
inline constexpr int kRefPortraitWidth = 4672, kRefPortraitHeight = 6752;
inline constexpr int kRefLandscapeWidth = 6768, kRefLandscapeHeight = 4752;
PageMetrics ComputePageMetrics(const CRect& printable, int orientation);
// Reference units to device units, truncated.
int ScaleUnits(double scale, int units);

// Lays the words out on pages of rect: each word gets m_nPage, m_nLine and m_ptPos. Lines per
// page from the height of "Ag" times the spacing, with syllable arcs (drawingFlags 2) at least
// the text and its arcs (at least one line a page). Returns the page
// count; 1 for no words (a page with header and footer only).
int LayoutWords(CWortPrint* words, int count, const CRect& rect, CDC* pDC, CWortPrintDevice& device,
                DWORD layoutFlags, double spacing, DWORD drawingFlags = 0);

// The largest point size from start down to 1 at which widthAt(points) < available; 0 when even
// 1 point does not fit. The width grows with the size.
int FitSamplePoints(int start, int available, const std::function<int(int points)>& widthAt);

} // namespace pellix::print
