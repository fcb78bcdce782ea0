#pragma once
// The tab controls' painting framework: three drawing modes (0 the system's, 1 owner-drawn tabs,
// 2 the whole control painted here), tabs painted from the last to the first with the selected
// one on top, the strip around the tabs, and hooks that derived looks fill in.
#include "platform/ui/ui.h"

class CBaseTabCtrl : public CTabCtrl {
    DECLARE_DYNAMIC(CBaseTabCtrl)
public:
    explicit CBaseTabCtrl(int nType = 0);
    ~CBaseTabCtrl() override;

    // FALSE for a mode outside 0..2.
    BOOL EnableDraw(int nType);
    int GetDrawMode() const { return m_nDrawType; }
    void SetBkgndColor(COLORREF crTab, COLORREF crStrip);
    CImageList* SetSelItemImageList(CImageList* pImageList);
    DWORD SetTextDrawingFlags(DWORD dwFlags);
    DWORD GetTextDrawingFlags() const { return m_dwTextFlags; }

    void DrawItem(LPDRAWITEMSTRUCT lpdis) override;
    virtual void OnDrawCostumBkgnd(CDC* pDC);
    virtual void DrawMainBorder(LPDRAWITEMSTRUCT lpdis);
    virtual void DrawItemBorder(LPDRAWITEMSTRUCT lpdis);
    virtual COLORREF GetTabColor(BOOL bSelected = FALSE);
    virtual COLORREF GetTabTextColor(BOOL bSelected = FALSE);
    void PreSubclassWindow() override;

protected:
    DWORD m_dwTextFlags = DT_CENTER | DT_NOPREFIX;
    COLORREF m_crTab = static_cast<COLORREF>(-1);
    COLORREF m_crStrip = static_cast<COLORREF>(-1);
    int m_nDrawType = 0;
    CImageList* m_pSelImageList = nullptr;
    int m_bCostumBkgnd = 0;

    void OnWidgetCreated() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void ApplyDrawMode();
};
