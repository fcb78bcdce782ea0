#pragma once
// Tool tips: a control that knows tools (a window, or a rectangle of one) and shows a tip over
// the tool the mouse rests on. It learns where the mouse is from the messages relayed to it
// (RelayEvent / TTM_RELAYEVENT): a mouse move onto a tool starts the initial delay, a move to
// another tool or off every tool hides the tip, a button press hides it until the mouse moves
// onto another tool. Delays run on the windows' clock (a virtual clock in tests).
//
// The text is the program's (Windows-1252): given with the tool, or asked for when the tip is
// about to show (LPSTR_TEXTCALLBACK) by WM_NOTIFY TTN_NEEDTEXTA to the tool's window, idFrom
// the tool's id (its window handle with TTF_IDISHWND); an answer below 0x10000 is a string id.
// The tip shows on QToolTip, converted there.
#include "platform/ui/Wnd.h"

#include <cstdint>
#include <memory>

#define TTS_ALWAYSTIP 0x01u
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))

struct TTTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd; // the window the tool belongs to (and that is asked for its text)
    UINT_PTR uId; // the tool's id; with TTF_IDISHWND the tool window's handle
    RECT rect; // in hwnd's client coordinates (unused with TTF_IDISHWND)
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
typedef TTTOOLINFOA TOOLINFO;
typedef TTTOOLINFOA* LPTOOLINFO;

class CToolTipCtrl;

namespace pellix::ui {
class ToolTipState;
// The framework's side of EnableToolTips: called for every mouse message of a window before
// it is handled. The nearest window from there up that enabled tool tips is asked
// OnToolHitTest; its hits go to one tool-tip control of that window.
void RelayMouseToToolTips(CWnd* pTarget, UINT message, WPARAM wParam, LPARAM lParam);
// Asks a tool's window for its text (TTN_NEEDTEXTA); a string id answer is loaded.
CString AskToolTipText(HWND hwndFrom, const TOOLINFO& tool);
// The tool-tip control EnableToolTips gave a window (made at its first mouse message; null
// before). It goes with the window.
CToolTipCtrl* ToolTipsOf(const CWnd* pWnd);
} // namespace pellix::ui

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    // A hidden window owned by pParentWnd; it goes with it.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    using CWnd::Create;

    // Without a rectangle the tool is the whole window pWnd (TTF_IDISHWND); with one it is
    // that rectangle of pWnd's client area, known by nIDTool. The text is copied (or
    // LPSTR_TEXTCALLBACK). Adding a tool again replaces it.
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    BOOL AddTool(const TOOLINFO* pToolInfo);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    int GetToolCount() const;
    void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);

    // A mouse message of any window (point in that window's client coordinates).
    void RelayEvent(LPMSG lpMsg);
    void Activate(BOOL bActivate);
    // 0 or less: no limit; the tip wraps its lines at this width otherwise. Returns the old one.
    int SetMaxTipWidth(int iWidth);
    int GetMaxTipWidth() const;
    // TTDT_AUTOMATIC sets the initial delay and derives the others from it (shown ten times as
    // long, the next tip after a fifth); iTime < 0 restores the defaults (500 ms initial).
    void SetDelayTime(DWORD dwDuration, int iTime);
    void SetDelayTime(UINT nDelay) { SetDelayTime(TTDT_AUTOMATIC, static_cast<int>(nDelay)); }
    int GetDelayTime(DWORD dwDuration) const;
    // Hides the tip now.
    void Pop();

    // What shows (for tests and the owners' bookkeeping): the tip's text, empty when none.
    BOOL IsTipShown() const;
    CString GetShownText() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    friend class pellix::ui::ToolTipState;
    friend void pellix::ui::RelayMouseToToolTips(CWnd*, UINT, WPARAM, LPARAM);
    std::unique_ptr<pellix::ui::ToolTipState> m_state;
};
