#pragma once
// The reading-text control: an owner-drawn button that paints the cursor word's page of its
// layout in the reading colours, with the contrast or the end-of-chapter hint on top, repaints
// only the words the cursor leaves and enters, and turns clicks into cursor triggers for its
// parent (command 1000, source 4 left / 6 right).
#include "pagewell/AbstractTextPrint.h"
#include "platform/ui/Controls.h"

#include <utility>
#include <vector>

// A window that keeps where the text was last clicked (the reading window); the control
// stores the click there only when its parent is one.
class CAbstractLastClick {
public:
    virtual ~CAbstractLastClick() = default;
    CPoint m_ptLastClick; // screen coordinates
};

class CPagewellCtrl2 : public CButton, public CAbstractTextPrint {
    DECLARE_DYNAMIC(CPagewellCtrl2)
public:
    static constexpr UINT kTriggerMessage = WM_USER + 3;
    static constexpr WPARAM kTriggerCommand = 1000;
    static constexpr LPARAM kSourceLeftClick = 4;
    static constexpr LPARAM kSourceRightClick = 6;

    CPagewellCtrl2();
    ~CPagewellCtrl2() override;

    // Reading colours from the properties; the whole control is repainted.
    void SetTextProp(CTextProp& props);
    // A preview text of plain words separated by blanks. 0.
    int SetText(CString text, CTextProp& props);
    // The layout's painting font.
    void SetFont(CFont* pFont, int redraw);
    void SetLeseCursor(int word, int segment, int forceFull);
    void ShowHinweisText(int hint, int repaint);
    int GetHinweisText() const { return m_nHinweis; }
    int GetFirstWordFromPage(int page) const;
    int GetPrintPageFromWord(int word) const;
    int GetLineFromWord(int word) const;
    CRect GetPhonemFrame(int word, int segment) const;
    int TestTextPropChanged(tagTextPropStruct& record) const;
    int TestTextPropChanged(CTextProp& props) const;
    void HideSelection(int, int) {}
    int LineFromChar(int) const { return 0; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void PostProcessText(const CTextProp* props) override;

    CBrush m_brushBack;
    int m_nHinweis = 0;

protected:
    // Repaints the area (null: the whole control) at once, when there is a window.
    virtual void Repaint(const CRect* area, BOOL erase);

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void Trigger(CPoint point, LPARAM source);
    void DrawHint(CDC* pDC, const CRect& client);
    // The rows the lines of the cursor word's page take (top, bottom), top to bottom.
    std::vector<std::pair<int, int>> LinesOfCursorPage() const;
};
