#pragma once
// The read-only, multi-line text control of the reading window: its own colours and font, wide
// side margins, the number of fully visible lines and paging by them, text updates that redraw
// as little as possible, and every key and left click handed to the reading window (a
// CLesenbase parent) instead of the edit.
//
// Font, margins, line height and visible lines are fixed when the window is created; the owner
// fills the placement rectangle and the style and creates the window with them.
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"

class CEditColour : public CEdit {
    DECLARE_DYNAMIC(CEditColour)
public:
    // Point size in tenths; black on white.
    explicit CEditColour(int pointSize = 200);
    CEditColour(COLORREF textColour, COLORREF backgroundColour, int pointSize);
    ~CEditColour() override;

    // Face and size for the next window creation (other fields of the description are ignored).
    void SetFontParams(const LOGFONT* logFont, int pointSize);
    // New colour and brush; no repaint.
    void SetTextBackgroundColor(COLORREF colour);
    // Replaces the text; a text that only extends or only shortens the old one changes just the
    // tail. The selection is removed afterwards.
    void UpdateWindowText(const CString& text);

    int GetNVisibleLines() const { return m_nVisibleLines; }
    int GetNPages();
    int GetPage();
    // The string's extent scaled to the control's font height.
    CSize GetZeichenSize(const CString& text);
    // The width of `count` characters from `first` on, and the scaled font height.
    CSize GetZeichenSize(UINT first, UINT count);

    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);

    // Filled by the owner before creation.
    CRect m_rcPlacement;
    DWORD m_dwWindowStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN;
    // 1: the control shows the reading cursor (resource 31404).
    int m_bCustomCursor = 0;
    // Side margins in pixels: 15 mm on a 20-inch reference diagonal; set at window creation.
    int m_nRightMargin;
    int m_nLeftMargin;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSwallowMouse(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // The y position of a character (EM_POSFROMCHAR, signed 16-bit).
    CPoint CharPos(UINT index);
    int ScaledFontHeight() const;

    CFont m_Font;
    CRect m_rcInitial;
    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crBackground = RGB(255, 255, 255);
    LOGFONT m_LogFont{};
    int m_nPointSize;
    int m_nLineHeight = 0;
    int m_nVisibleLines = 1;
    std::unique_ptr<CBrush> m_pBrush;
    int m_bFontGiven = 0;
    TEXTMETRIC m_tm{};
};
