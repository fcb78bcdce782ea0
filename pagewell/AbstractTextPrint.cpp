/*
 * Prepares a loaded text for drawing and printing practice pages. Words come from a CLesenbase,
 * filled from a file or a box-tree frame, and are copied into a CWortPrint array; post-processing
 * then either breaks lines after sentences or moves opening quotes, and sets each word's hot spot.
 * Paging measures every word on the target DC, gives it a position, line and page, and records in
 * m_mapPageStart the first word of each page; drawing one page and the page and sentence lookups
 * all rely on that map. The usual order is Load or GetFromFrame, then PrintUebung, which pages
 * before it draws.
 */
#include "pagewell/AbstractTextPrint.h"
#include "pagewell/OpeningQuotes.h"

#include "core/classes/recording/WaveTag.h"
#include "core/classes/values/FileName.h"
#include "platform/ui/Print.h"

#include <algorithm>
#include <iterator>

namespace {

// "\r\n", a single "\r" and a single "\n" each count as one line break.
int CountLineBreaks(const CString& text)
{
    // E.g. "a\r\nb\rc\n" counts 3.
    int n = 0;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\r') {
            ++n;
            if (i + 1 < length && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            ++n;
        }
    }
    return n;
}

// Counts only "\r\n" pairs, so lone "\r" or "\n" are ignored here.
int CountCrLf(const CString& text)
{
    int n = 0;
    for (int at = text.Find("\r\n"); at >= 0; at = text.Find("\r\n", at + 2))
        ++n;
    return n;
}

// Appends a line break after every occurrence of pattern.
void BreakAfter(CString& text, const CString& pattern)
{
    // The next search starts past the inserted pair, so no occurrence is broken twice; in "a.b."
    // with "." the first insert gives "a.\r\nb.", and the search resumes at 4, finding the dot at
    // 5.
    for (int at = text.Find(pattern); at >= 0; at = text.Find(pattern, at + pattern.GetLength() + 2))
        text.Insert(at + pattern.GetLength(), "\r\n");
}

} // namespace

// Starts with an empty base so m_pLesenbase is never null for the lookups below.
CAbstractTextPrint::CAbstractTextPrint() : m_pLesenbase(std::make_unique<CLesenbase>()) {}

CAbstractTextPrint::~CAbstractTextPrint() = default;

void CAbstractTextPrint::SetWortPrintDevice(CWortPrintDevice* device)
{
    m_device.SetDevice(device);
}

// A missing file keeps the current text; post-processing runs only when the base's Load returns 0,
// and this method returns 0 in each case.
int CAbstractTextPrint::Load(const CFileName& file, const CTextProp* props)
{
    if (!file.Exist())
        return 0;
    m_pLesenbase = std::make_unique<CLesenbase>();
    if (props)
        _SetTextProp(*props);
    if (m_pLesenbase->Load(file.GetString(), m_TextProp.m_LoadSwissMode, FALSE) == 0)
        PostProcessText(&m_TextProp);
    return 0;
}

int CAbstractTextPrint::GetFromFrame(CBoxtreeFrame& textFrame, CTextProp* props)
{
    m_pLesenbase = std::make_unique<CLesenbase>();
    if (props)
        _SetTextProp(*props);
    if (!m_pLesenbase->GetFromFrame(textFrame))
        return 0;
    PostProcessText(&m_TextProp);
    return 1;
}

void CAbstractTextPrint::_SetTextProp(const CTextProp& props)
{
    m_TextProp = props;
    // Extra data 1 switches to print mode; 2 adds to the current drawing and layout flags and
    // leaves the mode; any other value restores screen mode with every layout and marking option
    // cleared.
    switch (m_TextProp.bExtraData) {
    case 1:
        m_bScreen = 0;
        break;
    case 2:
        m_nPrintDrawingFlags |= 0x30;
        m_nLayoutFlags |= 1;
        break;
    default:
        m_nLayoutFlags = 0;
        m_bSegmentMarks = m_bSegmentSpace = m_bBogen = m_bAlternate = 0;
        m_bScreen = 1;
        break;
    }
}

void CAbstractTextPrint::PostProcessText(const CTextProp* props)
{
    const CTextProp& tp = props ? *props : m_TextProp;
    m_pLesenbase->GetLesbarkeitsIndex();
    // The old words and page map are dropped first, so an empty text leaves no words and no pages.
    m_pWortPrint.reset();
    m_nWortPrint = 0;
    m_mapPageStart.clear();
    const UINT n = m_pLesenbase->m_nWort;
    if (n == 0)
        return;
    m_pWortPrint = std::make_unique<CWortPrint[]>(n);
    for (UINT i = 0; i < n; ++i) {
        const CWort& source = m_pLesenbase->m_pWort[i];
        CWortPrint& word = m_pWortPrint[i];
        // The base parts are assigned one by one, and the two counters are copied separately.
        static_cast<CWort&>(word) = source;
        static_cast<tagWortContextType&>(word) = source;
        word.m_nQuoteCountBefore = source.m_nQuoteCountBefore;
        word.m_nSatzzeichenShown = source.m_nSatzzeichenShown;
    }
    m_nWortPrint = static_cast<int>(n);
    // Punctuation that leads the whole text is drawn in front of the first word.
    m_pWortPrint[0].m_strVorText = m_pLesenbase->m_LeaderSatzzeichen;

    if (m_bSatzProZeile)
        BreakSentences();
    else
        RedistributeQuotes();

    for (int i = 0; i < m_nWortPrint; ++i) {
        CWortPrint& word = m_pWortPrint[i];
        word.SetShowSatzzeichenMode(tp.bShowSatzzeichen);
        word.SetPhonemHotSpot(static_cast<tagHotSpotType>(tp.nHotSpot), -1);
        // A difficulty not a multiple of 10 makes the first vowel the hot spot.
        if (tp.nSchwierigkeit % 10)
            word.UpdateHotMode(CPhonem::kHotFirstVowel);
    }
    m_pWortPrint[0].m_nPage = -1;
}

void CAbstractTextPrint::RedistributeQuotes()
{
    pagewell::MoveOpeningQuotes(m_pWortPrint.get(), m_nWortPrint);
}

// Sentence per line: a line break after the sentence's end (its closing quotes and the like
// included); what followed the break goes in front of the next word.
void CAbstractTextPrint::BreakSentences()
{
    // Tails are tried in order after each of '.', '?' and '!', and the first match decides; breaks
    // false marks a match that ends the search without a break, as a comma after the closing quote
    // does.
    struct Pattern {
        const char* tail;
        bool breaks;
    };
    static const Pattern patterns[] = {
        {" '", true}, {"'\";", true}, {"'\".", true}, {"'\",", false}, {"'\"", true},
        {"'", true},  {"\",", false}, {"\";", true},  {"\"", true},    {"", true},
    };
    for (int u = 1; u < m_nWortPrint; ++u) {
        CString& text = m_pWortPrint[u - 1].m_Satzzeichen;
        bool found = false;
        for (const Pattern& p : patterns) {
            for (const char mark : {'.', '?', '!'}) {
                const CString pattern = CString(mark) + p.tail;
                if (text.Find(pattern) >= 0) {
                    if (p.breaks)
                        BreakAfter(text, pattern);
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        // A colon breaks the line only when no sentence end was found.
        if (!found && text.Find(':') >= 0)
            BreakAfter(text, ":");
        const int k = CountCrLf(text);
        if (k < 1)
            continue;
        // E.g. "!\"" becomes "!\"\r\n" above; the text keeps everything before its first break and
        // gets at least two breaks, while what followed, with its breaks removed and leading
        // blanks trimmed, goes in front of the next word.
        const int at = text.Find("\r\n");
        CString rest = text.Mid(at + 2);
        rest.Replace("\r\n", "");
        rest.TrimLeft();
        text = text.Left(at);
        for (int i = 0; i < std::max(k, 2); ++i)
            text += "\r\n";
        m_pWortPrint[u].m_strVorText = rest;
    }
}

int CAbstractTextPrint::InitPrintUebungPaging(CRect area, CDC* pDC)
{
    CWortPrintDevice& dev = m_device;
    m_device.Bind(pDC);
    CWortPrint probe{CWort(CString("Ag"))};
    CRect probeRect(area.TopLeft(), CSize(1, 1));
    // The height of "Ag" in drawing mode 7 gives the text height for the line pitch, which counts
    // arcs only in print mode with arc drawing on.
    const int text = probe.Draw(dev, pDC, probeRect, m_nLayoutFlags, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0).cy;
    const bool arcs = !m_bScreen && (m_nLayoutFlags & 1) && (m_nPrintDrawingFlags & 2);
    const int h = std::max(static_cast<int>(CWortPrint::LinePitch(text, m_nLineSpacing, arcs)), 1);
    // E.g. area height 1000 and pitch 90 give 11 lines, spread evenly at about 90.9 pixels.
    const int lines = std::max(1, area.Height() / h);
    const double pitch = static_cast<double>(area.Height()) / lines;

    if (m_nWortPrint == 0)
        return 0;
    // A first word that already has a position means this text was paged before; its page count is
    // then the last word's page.
    if (m_pWortPrint[0].m_ptPos.x != 0 || m_pWortPrint[0].m_ptPos.y != 0)
        return m_pWortPrint[m_nWortPrint - 1].m_nPage;

    m_nVisibleLines = lines;
    m_mapPageStart.clear();
    int x = area.left;
    int line = 0;
    int page = 1;
    int lastStepBack = -1;
    auto lineTop = [&](int l) { return area.top + static_cast<int>(l * pitch); };
    for (int i = 0; i < m_nWortPrint; ++i) {
        CWortPrint& word = m_pWortPrint[i];
        // Each word is drawn twice: size.cx from mode 7 is its advance, and the right edge of
        // trimmed from mode 15 decides whether it wraps.
        CRect full(CPoint(x, lineTop(line)), CSize(1, 1));
        const CSize size = word.Draw(dev, pDC, full, m_nLayoutFlags, 7, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        CRect trimmed(CPoint(x, lineTop(line)), CSize(1, 1));
        word.Draw(dev, pDC, trimmed, m_nLayoutFlags, 15, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        // Breaks after the previous word may have pushed the line past the last one, which opens a
        // new page.
        if (line >= lines) {
            ++page;
            line = 0;
        }
        int breaks = CountLineBreaks(word.m_Satzzeichen);
        // A word past the right edge moves to the start of the next line; if that opens a page,
        // the word's own breaks are dropped.
        if (trimmed.right > area.right) {
            x = area.left;
            if (++line >= lines) {
                ++page;
                line = 0;
                breaks = 0;
                if (m_bSatzProZeile) {
                    // The sentence starts again at the top of the new page (once per sentence).
                    int first = i;
                    while (first > 0 && m_pWortPrint[first - 1].m_nSatz == word.m_nSatz)
                        --first;
                    if (first >= 2 && first != lastStepBack) {
                        lastStepBack = first;
                        i = first - 1;
                        continue;
                    }
                }
            }
        }
        word.m_ptPos = CPoint(x, lineTop(line));
        word.m_nLine = line;
        word.m_nPage = page;
        // Only the first word placed on a page enters the map, so a sentence moved back keeps the
        // earlier page's start.
        m_mapPageStart.try_emplace(page, i);
        // After a word with breaks the next starts at the left edge on a later line.
        x = breaks > 0 ? area.left : x + size.cx;
        line += breaks;
    }
    return page;
}

int CAbstractTextPrint::PrintUebung(CRect rect, CDC* pDC, CPrintInfo* printInfo)
{
    if (m_nWortPrint == 0)
        return 0;
    CWortPrintDevice& dev = m_device;
    // The stored font is selected only when one was set, and restored at the end.
    CFont* oldFont = m_pFont ? pDC->SelectObject(m_pFont) : nullptr;
    m_device.Bind(pDC);
    const int hA = dev.MeasureText(pDC, "A").cy;
    std::unique_ptr<CPen> arcPen(MakeBogenPen(pDC));
    CPen* oldPen = dev.SelectPen(pDC, arcPen.get());

    CRect area = rect;
    // Margins of a tenth of the width on each side, one "A" height at the top and two at the
    // bottom.
    area.left += rect.Width() / 10;
    area.right -= rect.Width() / 10;
    area.top += hA;
    area.bottom -= 2 * hA;
    m_nPages = InitPrintUebungPaging(area, pDC);

    // On screen the cursor word's page is drawn; when printing, the print job's current page
    // replaces it.
    const int cursor = std::clamp(m_nCursorWort, 0, m_nWortPrint - 1);
    int page = m_pWortPrint[cursor].m_nPage;
    if (printInfo) {
        printInfo->SetMaxPage(static_cast<UINT>(m_nPages));
        page = static_cast<int>(printInfo->m_nCurPage);
    }
    // A page that is not in the map draws nothing, but the pen and font are still restored.
    const auto start = m_mapPageStart.find(page);
    if (start != m_mapPageStart.end()) {
        const auto next = std::next(start);
        const int stop = next == m_mapPageStart.end() ? m_nWortPrint : next->second;
        int alternate = 0;
        // Words far from the area being repainted are left out (a cursor move repaints two
        // words); their place is known from the paging, which measured them where they stand.
        CRect clip;
        const bool clipped = pDC && pDC->GetClipBox(&clip) != 0;
        for (int i = start->second; i < stop; ++i) {
            CWortPrint& word = m_pWortPrint[i];
            CRect reach = word.m_rectDraw;
            reach.InflateRect(hA, hA);
            CRect common;
            if (clipped && !common.IntersectRect(&reach, &clip)) {
                // A skipped word still advances the alternation by the parity of its segment
                // count, so later words keep their colours; the cursor word on screen is drawn
                // without alternation and does not advance it.
                if (i != m_nCursorWort || !m_bScreen)
                    alternate ^= static_cast<int>(word.GetNPhoneme() & 1);
                continue;
            }
            // From the word's place to the right and bottom of the whole rectangle.
            CRect wordRect(word.m_ptPos.x, word.m_ptPos.y, rect.right, rect.bottom);
            if (!m_bScreen) {
                DWORD a = m_crPrint1, b = m_crPrint2;
                word.Draw(dev, pDC, wordRect, m_nLayoutFlags, 3, m_nPrintDrawingFlags, &a, &b, &alternate, nullptr,
                          -1, 1);
            } else if (i != m_nCursorWort) {
                // Words before the cursor take one colour and words after it another, for both
                // colours.
                DWORD a = i < m_nCursorWort ? m_crBeforeCursor : m_crAfterCursor, b = a;
                word.Draw(dev, pDC, wordRect, m_nLayoutFlags, 3, 1, &a, &b, &alternate, nullptr, 0, 1);
            } else {
                // The cursor word always gets flag 8, plus 4 for a grey cursor and 0x40 for a
                // silent frame.
                const DWORD flags = 8 | (m_bGreyCursor ? 4 : 0) | (m_bSilentFrame ? 0x40 : 0);
                DWORD a = m_crBeforeCursor, b = m_crAfterCursor;
                DWORD cursorColours[3] = {m_crCursor[0], m_crCursor[1], m_crCursor[2]};
                word.Draw(dev, pDC, wordRect, m_nLayoutFlags, 3, flags, &a, &b, nullptr, cursorColours,
                          m_nCursorPhonem, 1);
            }
        }
    }

    dev.SelectPen(pDC, oldPen);
    if (oldFont)
        pDC->SelectObject(oldFont);
    // Printing stops after the last page.
    if (printInfo && static_cast<int>(printInfo->m_nCurPage) >= m_nPages)
        printInfo->m_bContinuePrinting = FALSE;
    return 0;
}

CPen* CAbstractTextPrint::MakeBogenPen(CDC* pDC)
{
    // The caller owns the pen; its width is a twelfth of the "A" height, e.g. 36 gives 3.
    LOGBRUSH brush{BS_SOLID, 0, 0};
    return new CPen(PS_GEOMETRIC | PS_SOLID, m_device.Inner().MeasureText(pDC, "A").cy / 12, &brush);
}

void CAbstractTextPrint::MakePrintFlags()
{
    m_nPrintDrawingFlags = 0;
    // The layout flags change only in print mode with segment marks; otherwise they keep their
    // value.
    if (!m_bScreen && m_bSegmentMarks) {
        m_nLayoutFlags = m_bSegmentSpace ? 3 : 1;
        if (m_bBogen)
            m_nPrintDrawingFlags = 2;
    }
    if (m_bAlternate)
        m_nPrintDrawingFlags |= 1;
}

void CAbstractTextPrint::SetMargins(UINT first, UINT second)
{
    m_nMarginFirst = first;
    m_nMarginSecond = second;
}

// Stores the pointer without taking ownership; the second argument is ignored.
void CAbstractTextPrint::_SetFont(CFont* pFont, int)
{
    m_pFont = pFont;
}

int CAbstractTextPrint::SetPhonemDrawFlags(CWaveTag* tag, int read, int wrong, int early, int corrected)
{
    if (!tag || tag->m_nWord >= static_cast<UINT>(m_nWortPrint))
        return 0;
    CWortPrint& word = m_pWortPrint[tag->m_nWord];
    // A statistic made on another version of the text may name a segment the word lacks.
    if (tag->m_nSegment >= word.GetNPhoneme())
        return 0;
    DWORD flags = 0;
    if (tag->GetFlagWrongMark() && wrong)
        flags = 0x10;
    if (read)
        flags |= 0x40;
    // E.g. a delayed beep of 3 gives 300, and 0 gives 200.
    const int limit = m_TextProp.bDelayedBeep ? m_TextProp.bDelayedBeep * 100 : 200;
    if (tag->GetDelayValid() && early && tag->GetDelay() < limit)
        flags |= 0x20;
    // 0x90 includes the wrong-mark bit 0x10.
    if (corrected && wrong)
        flags |= 0x90;
    word.SetPhonemDrawFlags(tag->m_nSegment, flags);
    return 1;
}

const CWortPrint* CAbstractTextPrint::WordAt(int word) const
{
    return word >= 0 && word < m_nWortPrint ? &m_pWortPrint[word] : nullptr;
}

int CAbstractTextPrint::GetNSaetze() const
{
    // The last word's sentence number serves as the count.
    return m_nWortPrint ? static_cast<int>(m_pWortPrint[m_nWortPrint - 1].m_nSatz) : 0;
}

int CAbstractTextPrint::GetSatznummer(DWORD word) const
{
    const CWortPrint* w = word < static_cast<DWORD>(m_nWortPrint) ? &m_pWortPrint[word] : nullptr;
    return w ? static_cast<int>(w->m_nSatz) : 0;
}

int CAbstractTextPrint::GetStartindexFromSatz(DWORD sentence) const
{
    int first = 0;
    // A sentence missing from the map gives word 0.
    return m_pLesenbase->m_mapSatz.Lookup(static_cast<int>(sentence), first) ? first : 0;
}

int CAbstractTextPrint::GetStartIndexFromPage(int page) const
{
    const auto it = m_mapPageStart.find(page);
    return it == m_mapPageStart.end() ? 0 : it->second;
}

int CAbstractTextPrint::GetStopIndexFromPage(int page) const
{
    const auto next = m_mapPageStart.find(page + 1);
    // One before the next page's first word; the last page runs to the last word.
    if (next != m_mapPageStart.end())
        return next->second - 1;
    return m_nWortPrint - 1;
}

int CAbstractTextPrint::GetErsterSatzInPage(int page) const
{
    const int last = GetNSaetze();
    // The first sentence whose first word lies on the page; 0 when none does.
    for (int sentence = 0; sentence < last; ++sentence) {
        const CWortPrint* first = WordAt(GetStartindexFromSatz(static_cast<DWORD>(sentence)));
        if (first && first->m_nPage == page)
            return sentence;
    }
    return 0;
}

CRect CAbstractTextPrint::GetPrintRect(int word, int segment) const
{
    const CWortPrint* w = WordAt(word);
    if (!w)
        return CRect();
    CRect r = w->GetRectDraw(segment, 0);
    // Words with presegments get a rectangle one pixel wider and taller.
    if (w->HasPresegments()) {
        r.right += 1;
        r.bottom += 1;
    }
    return r;
}
