#pragma once
// A one-line preview of how the reading window marks its text: the text before the cursor, the
// segment under the cursor with its fixation letter, and the text after it, in the colours of
// the previewed properties. Either four coloured edits laid over a host window's area (the
// whole line, then the segment, the fixation letter and the rest on top, each narrowed to its
// part with its text lined up with the line below), or a reading-text control.
#include "core/classes/controls/EditColour.h"
#include "core/classes/text/TextProp.h"
#include "platform/ui/ui.h"

#include <array>
#include <memory>

class CPagewellCtrl2;

class CAbstractReadOnlyPreview {
public:
    static constexpr UINT kFirstEditId = 42;
    static constexpr DWORD kEditHelpContext = 125249;
    static constexpr int kEditMargin = 5;
    static constexpr int kLargestSize = 150; // tenths of a point

    CAbstractReadOnlyPreview();
    // The flag, the host, the properties and the colours; never the controls or the font.
    CAbstractReadOnlyPreview(const CAbstractReadOnlyPreview& other);
    CAbstractReadOnlyPreview& operator=(const CAbstractReadOnlyPreview& other);
    virtual ~CAbstractReadOnlyPreview();

    // The string's first blank-separated word before the cursor, the second under it, the rest
    // after it.
    void AnzeigeInitialisieren(CWnd* window, int stringId, LOGFONTA* font);
    void AnzeigeInitialisieren(CWnd* window, CString before, CString segment, CString after, LOGFONTA* font);
    // The string in a reading-text control, in a fitted preview font, cursor on word 1.
    void AnzeigeInitialisieren(CPagewellCtrl2& control, int stringId, LOGFONTA* font);
    void AnzeigeLoeschen();

    // From size (tenths) downwards, the first size at which the text in the font's face (else
    // "Arial") is narrower than the window; 0 when even a tenth is too wide.
    static int GetFontPointsVorschau(CDC* pDC, CWnd* window, CString text, LOGFONTA* font, int size);
    // The fixation letter inside a segment of that length by the reading type: 0 to 3 the
    // middle letter, 4 the second, 5 the last but one, 7 the last, else the first; always a
    // letter of the segment.
    static int FixationIndex(int type, int length);
    void SetColorsLeftRightOfCursor();

    // The four edits (null before the first preview): 0 the whole line, 1 the segment, 2 the
    // fixation letter, 3 the text after the segment.
    CEditColour* GetPreviewEdit(int index) const { return m_edits[static_cast<size_t>(index)].get(); }

    int m_bCursorKontrast = 1;
    CWnd* m_pParent = nullptr;
    CTextProp m_TextProp;
    COLORREF m_crLeft = 0;
    COLORREF m_crRight = 0;
    COLORREF m_crFixation = 0;
    COLORREF m_crMarkierung = 0;

protected:
    std::array<std::unique_ptr<CEditColour>, 4> m_edits;
    std::unique_ptr<CFont> m_pFont;
};
