// CFrameWnd's share of command updates, accelerators, control bars, the status text and
// context help (see CmdUI.h, ControlBar.h, ContextHelp.h).
#include "platform/ui/Accelerators.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/KeyLocks.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PlatformStrings.h"
#include "platform/ui/WinApp.h"

using namespace pellix::ui;

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName)
{
    if (m_hAccelTable)
        return FALSE; // one table per frame
    m_hAccelTable = LoadAccelerators(AfxGetInstanceHandle(), lpszResourceName);
    return m_hAccelTable != nullptr;
}

void CFrameWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (!pBar)
        return;
    pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    // A bar inside a rebar takes its band with it.
    if (auto* holder = dynamic_cast<CControlBar*>(pBar->GetParent())) {
        holder->OnUpdateCmdUI(this, FALSE);
        holder->CalcFixedLayout(TRUE, TRUE);
    }
    RecalcLayout();
}

CWnd* CFrameWnd::GetMessageBar()
{
    return GetDlgItem(AFX_IDW_STATUS_BAR);
}

void CFrameWnd::SetMessageText(LPCSTR lpszText)
{
    if (auto* bar = dynamic_cast<CStatusBar*>(GetMessageBar()))
        bar->SetPaneText(0, lpszText ? lpszText : "");
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SetMessageText(PlatformString(nID).GetString());
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    if (wParam)
        SetMessageText(static_cast<UINT>(wParam));
    else
        SetMessageText(reinterpret_cast<LPCSTR>(lParam));
    return 0;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && m_hAccelTable && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN || pMsg->message == WM_CHAR)
        && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (!bSysMenu)
        UpdateMenuItems(pPopupMenu, this, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // The frame's own bars, found wherever they sit (a tool bar inside a rebar is the rebar's).
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (auto* bar = dynamic_cast<CControlBar*>(c); bar && bar->IsVisible())
            bar->OnUpdateCmdUI(this, TRUE);
        else if (auto* status = dynamic_cast<CStatusBar*>(c); status && (status->GetStyle() & WS_VISIBLE))
            UpdateStatusBarPanes(status, this, TRUE);
    }
    return 0;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    const int vk = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
    pCmdUI->Enable(KeyLockOn(vk));
}

BOOL CFrameWnd::InContextHelpMode() const
{
    return m_pHelpMode && m_pHelpMode->Active();
}

void CFrameWnd::OnContextHelp()
{
    if (InContextHelpMode())
        return;
    m_pHelpMode = std::make_unique<ContextHelpMode>(this);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // In Shift+F1 mode a chosen command asks for its help instead of running.
    if (InContextHelpMode() && lParam == 0) {
        const UINT nID = LOWORD(wParam);
        m_pHelpMode->Finish(HelpIdForCommand(nID));
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::OnHelpInfo(HELPINFO* pHelpInfo)
{
    if (OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, nullptr))
        return TRUE;
    // Nobody maps the help command: the help of the window F1 was pressed in.
    CWnd* from = pHelpInfo ? CWnd::FromHandle(static_cast<HWND>(pHelpInfo->hItemHandle)) : nullptr;
    const DWORD id = pHelpInfo && pHelpInfo->dwContextId ? static_cast<DWORD>(pHelpInfo->dwContextId) : HelpIdOfWindow(from ? from : this);
    CWinApp* app = AfxGetApp();
    if (id && app)
        app->WinHelp(id, HELP_CONTEXT);
    return TRUE;
}
