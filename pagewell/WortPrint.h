#pragma once
// One word as it is painted: the word with its segments, where the layout put it, the text
// carried in front of it (an opening quote moved over from the word before), and the
// rectangles of its last measuring or painting. Draw measures or paints it; the flag words
// select what is drawn:
//
//   layoutFlags  1 segment display (room below for arcs and marks, blanks of the punctuation
//                  doubled), 2 with 1: a blank between segments
//   mode         4 measure only, 8 trailing blanks of the punctuation left out,
//                0x10 centred in rect and shifted by the word's position (1 and 2 mean nothing)
//   drawingFlags 1 colours A/B alternating per segment, 2 syllable arcs instead of marks,
//                4 grey cursor, 8 the cursor word, 0x10/0x20 three-part style, 0x40 presegment
//                frames
//
// The page of a laid-out word is kept in m_nPage (-1 before paging).
#include "core/classes/text/Wort.h"
#include "pagewell/WortPrintDevice.h"

#include <memory>

class CWortPrint : public CWort {
public:
    CWortPrint();
    explicit CWortPrint(const CWort& word);
    // Copies word, position, line, leading text and the two word rectangles; the segment
    // rectangles are rebuilt at the next painting.
    CWortPrint(const CWortPrint& other);
    CWortPrint& operator=(const CWortPrint& other);
    ~CWortPrint() override;

    CSize Draw(CDC* pDC, CRect& rect, DWORD layoutFlags, DWORD mode, DWORD drawingFlags, DWORD* colourA,
               DWORD* colourB, int* alternate, DWORD* cursorColours, int active, int frames);
    // The same through a replaceable device (fixed metrics, recording).
    CSize Draw(CWortPrintDevice& device, CDC* pDC, CRect& rect, DWORD layoutFlags, DWORD mode, DWORD drawingFlags,
               DWORD* colourA, DWORD* colourB, int* alternate, DWORD* cursorColours, int active, int frames);

    void SetPhonemDrawFlags(DWORD segment, DWORD flags);
    DWORD GetPhonemDrawFlags(DWORD segment) const;

    // The segment's rectangle as painted; the word rectangle for segment < 0, for a segment the
    // word does not have and before the first painting (m_rectPhoneme with phonemePart once
    // painted, else m_rectDraw).
    CRect GetRectDraw(int segment, int phonemePart) const;
    CRect GetWordFrame() const;
    CRect GetPresegmentFrame(int segment) const;
    CRect GetRectFixationDraw(int segment) const;
    int GetFullPhonem(int start) const;
    int GetIsActivePrePhonem(int segment, int active) const;

    void SetShowSatzzeichenMode(int mode);

    // The syllable arcs under a line of text e high whose top is at top: the lower half of an
    // ellipse from top to bottom, its ends at middle. They hang below the font's descent with a
    // gap, so descenders do not cross them.
    struct ArcBand {
        int top, middle, bottom;
    };
    static ArcBand ArcsBelow(int top, int e);
    // The pitch of lines of text e high at the spacing (below 1 counts as 1). With arcs the line
    // the spacing widens is its text and its arcs with a gap below, so the next line's ascenders
    // and umlaut dots stay clear of them at every spacing.
    static double LinePitch(int e, double spacing, bool arcs);
    void SetTextColor(CDC* pDC, COLORREF color);

    CPoint m_ptPos;
    int m_nLine = 0;
    CStringEx m_strVorText;
    CRect m_rectDraw;
    CRect m_rectPhoneme;
    std::unique_ptr<CRect[]> m_pRectSegment;
    std::unique_ptr<CRect[]> m_pRectSegmentText;
    std::unique_ptr<CRect[]> m_pRectFixation;

private:
    bool HasPainted() const { return m_bPainted; }
    void FreeRects();
    void MakeRects();
    bool CarriesPresegment(int i) const;
    // Segment count the rectangle arrays were made for.
    UINT m_nRects = 0;
    bool m_bPainted = false;
};
