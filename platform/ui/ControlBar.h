#pragma once
// Control bars: the strips a frame lays out around its views (tool bar, rebar). A bar updates
// its items from the frame's command routing when the program is idle, and the frame stacks
// the visible ones along its top (CFrameWnd::RecalcLayout); ShowControlBar shows or hides one.
// The status bar is the frame's bottom strip (Controls.h) and is updated by the frame itself.
#include "platform/ui/Wnd.h"

class CFrameWnd;

#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_REBAR 0xE81C

#define CBRS_TOOLTIPS 0x0010u
#define CBRS_FLYBY 0x0020u
#define CBRS_SIZE_DYNAMIC 0x0040u
#define CBRS_BORDER_BOTTOM 0x0800u
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_GRIPPER 0x00400000u
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
// The bar bits of a creation style: kept by the bar, not given to the window.
#define CBRS_ALL 0x0040FFFFu

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    // Asks pTarget's routing about every item (CCmdUI); see CmdUI.h.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    // The bar's size along the frame's edge (the width is the frame's).
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwBarStyle = dwStyle; }
    // Visible as a bar: shown itself (a hidden parent band or frame aside).
    BOOL IsVisible() const;
    // The frame whose commands the bar's items send and whose routing updates them.
    CFrameWnd* GetDockingFrame() const;

protected:
    DWORD m_dwBarStyle = 0;
};
