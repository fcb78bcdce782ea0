/*
 * Builds the reading preview from a string resource and tears it down. The string is loaded and
 * translated, split at its first two blanks, and then either laid out as four coloured edits over
 * a window's area or put into a reading-text control with a fitted font. For the edits, one font
 * size fitted to the whole line is used by all four, and the three overlays are cut to the
 * segment, the fixation letter and the rest by character positions measured in edit 1.
 * AnzeigeLoeschen destroys the edits and releases the font; each build calls it first, and the
 * destructor calls it last.
 */
#include "pagewell/AbstractReadOnlyPreview.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/Phonem.h"
#include "pagewell/PagewellCtrl2.h"
#include "pagewell/ReadingColours.h"

#include <algorithm>
#include <cstring>

namespace {

// A null font or an empty face name gives "Arial"; the buffer is one byte longer than the face
// field, so a name filling all LF_FACESIZE bytes still ends.
CString FaceOf(const LOGFONTA* font)
{
    if (!font || !font->lfFaceName[0])
        return "Arial";
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font->lfFaceName, LF_FACESIZE);
    return face;
}

// The string's first word, second word and the rest, split at blanks.
void SplitPreviewText(const CString& text, CString& before, CString& segment, CString& after)
{
    // E.g. "Der Hund bellt laut" gives "Der", "Hund" and "bellt laut"; a single word leaves
    // segment and after empty, and a leading blank leaves before empty.
    const int first = text.Find(' ');
    before = first < 0 ? text : text.Left(first);
    const CString rest = first < 0 ? CString() : text.Mid(first + 1);
    const int second = rest.Find(' ');
    segment = second < 0 ? rest : rest.Left(second);
    after = second < 0 ? CString() : rest.Mid(second + 1);
}

// X position of the character at index, in the edit's client coordinates.
int CharX(CEdit& edit, int index)
{
    return edit.PosFromChar(static_cast<UINT>(index)).x;
}

// The sample in the interface language: the parts are cut from the text the learner sees, so a
// later translation of the window finds nothing left to change under the marks.
CString SampleText(int stringId)
{
    // Untranslated when there is no application object.
    CString text;
    text.LoadString(static_cast<UINT>(stringId));
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(text);
    return text;
}

} // namespace

CAbstractReadOnlyPreview::CAbstractReadOnlyPreview() = default;

// The unique_ptr members cannot be copied, so a copy starts with no preview of its own.
CAbstractReadOnlyPreview::CAbstractReadOnlyPreview(const CAbstractReadOnlyPreview& other)
    : m_bCursorKontrast(other.m_bCursorKontrast), m_pParent(other.m_pParent), m_TextProp(other.m_TextProp),
      m_crLeft(other.m_crLeft), m_crRight(other.m_crRight), m_crFixation(other.m_crFixation),
      m_crMarkierung(other.m_crMarkierung)
{
}

CAbstractReadOnlyPreview& CAbstractReadOnlyPreview::operator=(const CAbstractReadOnlyPreview& other)
{
    if (this == &other)
        return *this;
    m_bCursorKontrast = other.m_bCursorKontrast;
    m_pParent = other.m_pParent;
    m_TextProp = other.m_TextProp;
    m_crLeft = other.m_crLeft;
    m_crRight = other.m_crRight;
    m_crFixation = other.m_crFixation;
    m_crMarkierung = other.m_crMarkierung;
    return *this;
}

CAbstractReadOnlyPreview::~CAbstractReadOnlyPreview()
{
    AnzeigeLoeschen();
}

void CAbstractReadOnlyPreview::AnzeigeLoeschen()
{
    // The top overlays go first.
    for (auto it = m_edits.rbegin(); it != m_edits.rend(); ++it) {
        // Null entries and ones whose window was never created are only reset.
        if (*it && (*it)->GetSafeHwnd())
            (*it)->DestroyWindow();
        it->reset();
    }
    // The font is released after the edits that may still draw with it.
    m_pFont.reset();
}

int CAbstractReadOnlyPreview::GetFontPointsVorschau(CDC* pDC, CWnd* window, CString text, LOGFONTA* font, int size)
{
    if (!pDC || !window)
        return 0;
    CRect client;
    window->GetClientRect(&client);
    const CString face = FaceOf(font);
    // Tries the size in tenths of a point downward, e.g. 150 then 149, skipping sizes whose font
    // cannot be created; the width must be strictly less than the client width.
    for (int points = size; points >= 1; --points) {
        CFont candidate;
        if (!candidate.CreatePointFont(points, face, pDC))
            continue;
        CFont* old = pDC->SelectObject(&candidate);
        const int width = pDC->GetTextExtent(text).cx;
        pDC->SelectObject(old);
        if (width < client.Width())
            return points;
    }
    return 0;
}

int CAbstractReadOnlyPreview::FixationIndex(int type, int length)
{
    if (length <= 0)
        return 0;
    int index = 0;
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3: {
        CPhonem middle;
        // The middle letter is taken from a CPhonem built over that many 'x' letters with the
        // middle hot spot.
        middle = CPhonem(CString('x', length), CPhonem::kHotMiddle, 0, 0, DBQueryStatusNone, RecogLevelNone, CString(), 0);
        index = middle.m_nHotIndex;
        break;
    }
    case 4: index = 1; break;
    // E.g. length 5 gives 3 here and 4 for type 7; length 1 gives -1, which the clamp raises to 0.
    case 5: index = length - 2; break;
    case 7: index = length - 1; break;
    default: index = 0; break;
    }
    // A short segment has no second or last-but-one letter: the mark stays on one of its own.
    return std::clamp(index, 0, length - 1);
}

void CAbstractReadOnlyPreview::SetColorsLeftRightOfCursor()
{
    pagewell::TextColoursAroundCursor(m_TextProp, m_crLeft, m_crRight);
    // With contrast on, the fixation and marking backgrounds (slots 2 and 0) are blended toward
    // the reading window's background by the cursor contrast; otherwise the slots are used as they
    // are.
    if (m_bCursorKontrast) {
        const COLORREF back = m_TextProp.nHintergrundfarbeLesefenster;
        const int contrast = m_TextProp.GetCursorKontrast();
        m_crFixation = pagewell::BlendColour(m_TextProp.nHintergrundfarbe[2], back, contrast);
        m_crMarkierung = pagewell::BlendColour(m_TextProp.nHintergrundfarbe[0], back, contrast);
    } else {
        m_crFixation = m_TextProp.nHintergrundfarbe[2];
        m_crMarkierung = m_TextProp.nHintergrundfarbe[0];
    }
}

void CAbstractReadOnlyPreview::AnzeigeInitialisieren(CWnd* window, int stringId, LOGFONTA* font)
{
    CString before, segment, after;
    SplitPreviewText(SampleText(stringId), before, segment, after);
    AnzeigeInitialisieren(window, before, segment, after, font);
}

void CAbstractReadOnlyPreview::AnzeigeInitialisieren(CWnd* window, CString before, CString segment, CString after,
                                                     LOGFONTA* font)
{
    // The old preview goes even when this call returns early and builds nothing.
    AnzeigeLoeschen();
    // The edits are children of the host, placed over the window's rectangle, so the window itself
    // only supplies the area.
    CWnd* host = m_pParent ? m_pParent : (window ? window->GetParent() : nullptr);
    if (!window || !host || !window->GetSafeHwnd())
        return;
    // Every edit holds the whole line; the overlays differ only in placement and colours.
    const CString line = before + " " + segment + " " + after;
    int size = 0;
    if (CDC* dc = window->GetDC()) {
        size = GetFontPointsVorschau(dc, window, line, font, kLargestSize);
        window->ReleaseDC(dc);
    }
    // At least 1 tenth even when nothing fits or no DC was obtained.
    size = std::max(size, 1);
    const int fixation = FixationIndex(m_TextProp.bType, segment.GetLength());
    CRect area;
    window->GetWindowRect(&area);
    host->ScreenToClient(&area);
    // Must run before the colour table below reads the four colour members.
    SetColorsLeftRightOfCursor();

    const COLORREF back = m_TextProp.nHintergrundfarbeLesefenster;
    // Text and background colour per edit index: left text, segment on the marking colour,
    // fixation letter on the fixation colour, right text.
    const std::array<std::pair<COLORREF, COLORREF>, 4> colours = {{
        {m_crLeft, back},
        {m_TextProp.nTextFarbe[0], m_crMarkierung},
        {m_TextProp.nTextFarbe[2], m_crFixation},
        {m_crRight, back},
    }};
    for (size_t i = 0; i < m_edits.size(); ++i) {
        auto edit = std::make_unique<CEditColour>(colours[i].first, colours[i].second, size);
        if (font)
            edit->SetFontParams(font, size);
        edit->m_nLeftMargin = edit->m_nRightMargin = kEditMargin;
        edit->m_rcPlacement = area;
        // On a failed Create the loop returns, keeping the edits already made and leaving the rest
        // null.
        if (!edit->Create(edit->m_dwWindowStyle, area, host, kFirstEditId + static_cast<UINT>(i)))
            return;
        edit->SetWindowContextHelpId(kEditHelpContext);
        edit->SetWindowText(line);
        m_edits[i] = std::move(edit);
    }
    CEditColour& whole = *m_edits[0];

    // The line centred in edit 1, by the height of "hg" in its font.
    int lineHeight = 0;
    if (CDC* dc = whole.GetDC()) {
        CFont* old = dc->SelectObject(whole.GetFont());
        lineHeight = dc->GetTextExtent("hg").cy;
        dc->SelectObject(old);
        whole.ReleaseDC(dc);
    }
    // E.g. area height 40 and line height 16 give 12; a line taller than the area gives 0.
    const int offset = std::max(0, (area.Height() - lineHeight) / 2);
    CRect format;
    whole.GetRect(&format);
    // The formatting rectangle moves down by the offset, so the text sits at the centre.
    format.OffsetRect(0, offset);
    whole.SetRect(&format);

    // The overlays, narrowed to their parts by the character positions of edit 2's text.
    CEditColour& segmentEdit = *m_edits[1];
    // Index of the segment's first character in the line, past before and one blank; for "Der Hund
    // bellt" it is 4, and the segment ends at 8.
    const int start = before.GetLength() + 1;
    const int segmentLeft = CharX(segmentEdit, start);
    const int segmentRight = CharX(segmentEdit, start + segment.GetLength());
    const int fixLeft = CharX(segmentEdit, start + fixation);
    // An empty segment gives the fixation overlay zero width.
    const int fixRight = segment.IsEmpty() ? fixLeft : CharX(segmentEdit, start + fixation + 1);
    const int top = area.top + offset;
    // Keeps bottom from rising above top when the offset is large.
    const int bottom = std::max(top, area.bottom - offset);
    const std::array<CRect, 3> parts = {{
        CRect(area.left + segmentLeft, top, area.left + segmentRight, bottom),
        CRect(area.left + fixLeft, top, area.left + fixRight, bottom),
        CRect(area.left + segmentRight, top, area.right, bottom),
    }};
    for (size_t i = 0; i < parts.size(); ++i) {
        CEditColour& overlay = *m_edits[i + 1];
        overlay.MoveWindow(&parts[i], FALSE);
        // Its text where edit 1 has it.
        CRect shifted = format;
        // Shifting by the area's position minus the overlay's, e.g. 30 pixels left for an overlay
        // starting 30 pixels in, puts each character where edit 0 draws it.
        shifted.OffsetRect(area.left - parts[i].left, area.top - parts[i].top);
        overlay.SetRect(&shifted);
    }
    if (CWinAppEx* app = AfxGetAppEx())
        for (size_t i = 0; i < 3; ++i)
            app->SetWndNoTranslation(m_edits[i].get());
    for (auto& edit : m_edits)
        edit->Invalidate(TRUE);
}

void CAbstractReadOnlyPreview::AnzeigeInitialisieren(CPagewellCtrl2& control, int stringId, LOGFONTA* font)
{
    // The whole string, unsplit, goes into the control.
    const CString text = SampleText(stringId);
    int size = 0;
    if (CDC* dc = control.GetDC()) {
        size = GetFontPointsVorschau(dc, &control, text, font, kLargestSize);
        control.ReleaseDC(dc);
    }
    auto previewFont = std::make_unique<CFont>();
    // No DC is passed, so the point size is converted for the screen.
    previewFont->CreatePointFont(std::max(size, 1), FaceOf(font));
    // The control holds the new font before the old one goes.
    control.SetFont(previewFont.get(), TRUE);
    // Releases the previous preview font only now that the control has switched to the new one.
    AnzeigeLoeschen();
    m_pFont = std::move(previewFont);
    control.SetText(text, m_TextProp);
    control.SetLeseCursor(1, 0, 1);
}
