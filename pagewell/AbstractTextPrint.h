#pragma once
// A reading text laid out for painting: its own copy of the text and the text properties, the
// words as painted words, their distribution over lines and pages of an area, and the
// painting of one page (the cursor word's page on screen, a requested page on a printer).
//
// Lifecycle: a text is read (Load, GetFromFrame) and laid out (PostProcessText: leading
// quotes, punctuation mode, hot spots; no positions yet). The first painting pages it for the
// area it gets; later paintings keep that paging until a new text or layout resets it.
// Measuring goes through a CWortPrintDevice, which a test may replace with fixed metrics.
#include "core/classes/text/Lesenbase.h"
#include "core/classes/text/TextProp.h"
#include "pagewell/WortPrint.h"

#include <map>
#include <memory>

class CBoxtreeFrame;
class CFileName;
class CWaveTag;
struct CPrintInfo;

class CAbstractTextPrint {
public:
    CAbstractTextPrint();
    virtual ~CAbstractTextPrint();
    CAbstractTextPrint(const CAbstractTextPrint&) = delete;
    CAbstractTextPrint& operator=(const CAbstractTextPrint&) = delete;

    // Reads and lays out the file when it exists; the previous text stays otherwise. Always 0.
    int Load(const CFileName& file, const CTextProp* props);
    // From a "Lesetext" frame: 1 when read and laid out, else 0.
    int GetFromFrame(CBoxtreeFrame& textFrame, CTextProp* props);
    // Copies the properties; the display-style byte picks print painting (1), the review
    // display (2) or screen painting (anything else).
    void _SetTextProp(const CTextProp& props);
    virtual void PostProcessText(const CTextProp* props);

    // Distributes the words over pages of the area at the first call after a layout; returns
    // the number of pages.
    int InitPrintUebungPaging(CRect area, CDC* pDC);
    // Paints one page (printInfo's current page, else the cursor word's page). 0.
    int PrintUebung(CRect rect, CDC* pDC, CPrintInfo* printInfo);
    // Geometric solid black pen, as wide as the height of "A" / 12; the caller deletes it.
    CPen* MakeBogenPen(CDC* pDC);
    void MakePrintFlags();

    void SetMargins(UINT first, UINT second);
    void ShowAktWordGreyCursor(int on) { m_bGreyCursor = on; }
    void ShowAktWordSilentFrame(int on) { m_bSilentFrame = on; }
    void _SetFont(CFont* pFont, int redraw);
    int SetPhonemDrawFlags(CWaveTag* tag, int read, int wrong, int early, int corrected);

    int GetNPages() const { return m_nPages; }
    int GetNVisibleLines() const { return m_nVisibleLines; }
    int GetNSaetze() const;
    int GetSatznummer(DWORD word) const;
    int GetStartindexFromSatz(DWORD sentence) const;
    int GetStartIndexFromPage(int page) const;
    int GetStopIndexFromPage(int page) const;
    int GetErsterSatzInPage(int page) const;
    CRect GetPrintRect(int word, int segment) const;

    // The measuring and painting device (not owned); the CDC itself by default.
    void SetWortPrintDevice(CWortPrintDevice* device);
    const CLesenbase* GetLesenbase() const { return m_pLesenbase.get(); }

    std::map<int, int> m_mapPageStart;
    CTextProp m_TextProp;
    DWORD m_nPrintDrawingFlags = 0;
    DWORD m_nLayoutFlags = 0;
    int m_bSegmentMarks = 0;
    int m_bSegmentSpace = 0;
    int m_bBogen = 0;
    int m_bAlternate = 1;
    int m_bSatzProZeile = 0;
    // Screen painting with the cursor colours from the start: the review display keeps it.
    int m_bScreen = 1;
    int m_bSilentFrame = 0;
    int m_bGreyCursor = 0;
    std::unique_ptr<CWortPrint[]> m_pWortPrint;
    CFont* m_pFont = nullptr;
    int m_nPages = 0;
    int m_nWortPrint = 0;
    int m_nLineSpacing = 1;
    int m_nVisibleLines = 0;
    std::unique_ptr<CLesenbase> m_pLesenbase;
    COLORREF m_crPrint1 = 0;
    COLORREF m_crPrint2 = 0x5A5A5A;
    COLORREF m_crBeforeCursor = 0;
    COLORREF m_crAfterCursor = 0;
    COLORREF m_crCursor[3] = {0, 0, 0};
    // Page margins of their own (they once shared storage with the highlighted-letter colour).
    UINT m_nMarginFirst = 0;
    UINT m_nMarginSecond = 0;
    int m_nPrevCursorPhonem = 0;
    int m_nPrevCursorWort = 0;
    int m_nCursorPhonem = 0;
    int m_nCursorWort = 0;

protected:
    const CWortPrint* WordAt(int word) const;

private:
    void RedistributeQuotes();
    void BreakSentences();
    // Every measuring and painting goes through here (sizes kept while the font stays).
    CCachingWortPrintDevice m_device;
};
