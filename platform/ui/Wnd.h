#pragma once
// CWnd: a window. Each CWnd owns one Qt widget; its HWND is a handle to it that stays valid (and
// unique) until the window is destroyed, and may be passed to any thread.
//
// Writing a window: derive from CWnd (or CDialog, a control class ...), declare handlers with
// the names the message-map entries expect, and list them in a message map:
//
//   class CReadingWnd : public CWnd {
//   protected:
//       afx_msg int OnCreate(LPCREATESTRUCT lpcs);
//       afx_msg void OnPaint();
//       afx_msg void OnTimer(UINT_PTR nIDEvent);
//       afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
//       afx_msg LRESULT OnMyTrigger(WPARAM wParam, LPARAM lParam);
//       DECLARE_MESSAGE_MAP()
//   };
//
//   BEGIN_MESSAGE_MAP(CReadingWnd, CWnd)
//       ON_WM_CREATE()
//       ON_WM_PAINT()
//       ON_WM_TIMER()
//       ON_WM_KEYDOWN()
//       ON_MESSAGE(WM_USER + 3, OnMyTrigger)
//   END_MESSAGE_MAP()
//
//   void CReadingWnd::OnPaint() { CPaintDC dc(this); dc.FillSolidRect(...); }
//
// Dispatch: every message, whether sent, posted, produced by a timer or translated from a Qt
// event, goes through WindowProc -> OnWndMsg (map lookup; WM_COMMAND and WM_NOTIFY through
// OnCommand/OnNotify and OnCmdMsg routing) -> DefWindowProc when no entry handles it. A handler
// that calls the base class's handler (CWnd::OnKeyDown ...) gets the default processing at that
// point; for messages translated from Qt events the default is Qt's own handling of the event.
// Exceptions escaping a handler are caught and logged by the dispatcher. A handler may destroy
// its window and delete its object (DestroyWindow, PostNcDestroy): nothing reaches the object
// after that, neither the rest of the event being translated nor messages still queued for it.
//
// Threads: PostMessage, IsWindow and SetTimer/KillTimer may be called from any thread (the
// window may be gone: the post then fails and returns FALSE). SendMessage from another thread is
// carried out on the user-interface thread while the caller waits; a poll on that thread waits
// through pellix::WaitUntil (platform/base/Clock.h), which keeps answering such calls.
#include "platform/base/String.h"
#include "platform/base/Time.h" // GetTickCount, for message times
#include "platform/ui/UiTypes.h"

#include <memory>

class QWidget;
class QEvent;
class CDC;
class CFont;
class CScrollBar;
class CDataExchange;
class CMenu;
struct TTTOOLINFOA;
typedef TTTOOLINFOA TOOLINFO;

namespace pellix::ui {
class WndPrivate;
struct Payload {
    virtual ~Payload() = default;
};
template <typename T>
struct PayloadOf final : Payload {
    explicit PayloadOf(std::unique_ptr<T> p) : value(std::move(p)) {}
    std::unique_ptr<T> value;
};
// Posts a message whose lParam points to an object the queue owns: it is destroyed after the
// handler ran, or when the message is dropped (window destroyed, PeekMessage PM_REMOVE).
BOOL PostMessageOwnedImpl(HWND hWnd, UINT message, WPARAM wParam, std::unique_ptr<Payload> payload, void* lParam);
template <typename T>
BOOL PostMessageOwned(HWND hWnd, UINT message, WPARAM wParam, std::unique_ptr<T> object)
{
    T* raw = object.get();
    return PostMessageOwnedImpl(hWnd, message, wParam, std::make_unique<PayloadOf<T>>(std::move(object)), raw);
}
// Runs everything posted so far for the calling thread (messages, deferred deletes); tests and
// the virtual clock use it in place of an event loop.
void PumpMessages();
} // namespace pellix::ui

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // --- Creation. lpszClassName picks the widget: "BUTTON", "STATIC", "EDIT", "COMBOBOX",
    // "LISTBOX", "msctls_progress32", "msctls_trackbar32", "SysTreeView32", "SysListView32",
    // "SysTabControl32", "msctls_statusbar32"; anything else (null, registered classes) is a
    // plain window painted through WM_PAINT. The rectangle is in the parent's client
    // coordinates (screen coordinates for a top-level window).
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    // WM_DESTROY to this window, then its children are destroyed, then the widget goes and
    // PostNcDestroy runs (where self-deleting classes delete themselves).
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PostNcDestroy();
    virtual void PreSubclassWindow();
    // Takes over an existing window (a dialog's control): this object receives its messages
    // from now on. The window's previous wrapper object lets go of it.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The object of a live window, or null.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    // The window object owning a widget (or the nearest one above it).
    static CWnd* FromWidget(const QWidget* widget);
    // The desktop window (see ::GetDesktopWindow).
    static CWnd* GetDesktopWindow();

    // --- Messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled.
    LRESULT Default();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A control's chance to handle its own notification before its parent (reflection).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Key and mouse messages pass here first, from the target window up to its top-level
    // parent; TRUE eats the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Sends WM_COMMAND(id, code) to the parent, as controls do.
    void NotifyParent(UINT nCode);
    // Sends WM_NOTIFY with the given header (hwndFrom, idFrom filled in) to the parent.
    LRESULT NotifyParentNm(NMHDR* pHdr);

    // --- Timers (per window and id, repeating; re-arming an id replaces it)
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // --- Placement
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL BringWindowToTop();

    // --- State
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    CWnd* GetLastActivePopup() const;
    CWnd* SetCapture();
    static CWnd* GetCapture();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetWindowContextHelpId(DWORD dwContextHelpId) { m_dwContextHelpId = dwContextHelpId; }
    DWORD GetWindowContextHelpId() const { return m_dwContextHelpId; }

    // --- Family
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetTopLevelParent() const;
    CWnd* GetOwner() const { return m_pOwner ? m_pOwner : GetParent(); }
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const { return static_cast<int>(m_nID); }
    int SetDlgCtrlID(int nID);
    // GW_CHILD, GW_HWNDNEXT, GW_HWNDPREV, GW_HWNDFIRST, GW_HWNDLAST, GW_OWNER, in creation order.
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return GetWindow(nFlag); }
    BOOL IsChild(const CWnd* pWnd) const;

    // --- Text (Windows-1252 here, Unicode in the widget)
    virtual void SetWindowText(LPCSTR lpszString);
    virtual void GetWindowText(CString& rString) const;
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // --- Painting
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    // Takes the rectangle (the whole client area when null) out of what the next WM_PAINT
    // paints; invalidating it again puts it back. Windows backed by a Qt control repaint
    // whatever Qt repaints.
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL bRedraw = TRUE);
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();
    CDC* GetDC();
    CDC* GetWindowDC() { return GetDC(); }
    int ReleaseDC(CDC* pDC);
    void HideCaret() {}
    void ShowCaret() {}
    int GetScrollPos(int nBar) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);

    // --- Dialog data, boxes, tooltips, drops
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);
    // With tool tips on, every mouse move over this window or a child asks OnToolHitTest which
    // tool the point is on; a tip shows after the initial delay (ToolTipCtrl.h), its text asked
    // from the tool's window through TTN_NEEDTEXTA when the hit gives LPSTR_TEXTCALLBACK.
    BOOL EnableToolTips(BOOL bEnable = TRUE);
    // The tool under a point of the client area: its id (-1: none) with pTI filled (hwnd, uId,
    // rect in hwnd's client coordinates, uFlags, lpszText). The default answers for the child
    // window under the point: TTF_IDISHWND, its handle as uId, its control id, text by callback.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;
    void DragAcceptFiles(BOOL bAccept = TRUE);
    // Shows the menu as a bar above the client area (null removes it); its items post
    // WM_COMMAND with their ids to this window. The client area keeps its size: a top-level
    // window grows by the bar. The menu is borrowed.
    BOOL SetMenu(CMenu* pMenu);
    CMenu* GetMenu() const { return m_pMenu; }

    // --- Qt side
    QWidget* GetWidget() const;
    // Wraps a widget made elsewhere (a view inside a splitter, a Qt dialog) as this window.
    BOOL AttachWidget(QWidget* widget, CWnd* pParent, UINT nID, DWORD dwStyle);

    // --- Handlers with default processing (call them from an override to get it).
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnClose();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnCancelMode();
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg void OnEnable(BOOL bEnable);

    // Window text kept for windows whose widget has none (plain windows, dialogs show it as
    // the title).
    const CString& CachedText() const { return m_strText; }

    pellix::ui::WndPrivate* Private() const { return d.get(); }

protected:
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    DWORD m_dwContextHelpId = 0;
    CWnd* m_pOwner = nullptr;
    CMenu* m_pMenu = nullptr;
    CFont* m_pFont = nullptr;
    CString m_strText;
    // Set by classes that delete themselves in PostNcDestroy (frames, views).
    BOOL m_bAutoDeleteWnd = FALSE;

    // Creates the widget of a class (see Create); overridden by windows that bring their own.
    virtual QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent);
    // Called once the widget exists and the handle is registered, before WM_CREATE.
    virtual void OnWidgetCreated() {}
    // Hooks for classes that translate Qt events themselves: return TRUE when consumed.
    virtual BOOL OnQtEvent(QEvent* event);

    DECLARE_MESSAGE_MAP()

private:
    friend class pellix::ui::WndPrivate;
    std::unique_ptr<pellix::ui::WndPrivate> d;
};

// The layer's free functions over handles.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The first queued message of hWnd in [min, max] (all when both 0); PM_REMOVE takes it out of
// the queue (its owned payload is dropped). hWnd null: no window matches (thread messages are
// not peeked).
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
HWND GetParent(HWND hWnd);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
// The desktop window: its rectangle is the virtual screen's (every monitor together); its
// device context answers for the screen (GetDeviceCaps, compatible bitmaps) and draws nowhere.
HWND GetDesktopWindow();
BOOL DestroyWindow(HWND hWnd);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
// Windows found by window text (class names are matched against the registered class a
// window was created with).
HWND FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName);
// Window classes. Every window here is a CWnd whose own procedure dispatches its messages, so
// a class only names windows (FindWindow, GetClassName): the procedure, icon, cursor and
// background of a registration are kept but not used to paint. Registering a name twice fails
// (AfxRegisterClass accepts a name already registered).
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_CLASSDC 0x0040u
#define CS_PARENTDC 0x0080u
#define CS_NOCLOSE 0x0200u
#define CS_SAVEBITS 0x0800u
typedef WORD ATOM;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA WNDCLASS;
ATOM RegisterClass(const WNDCLASSA* lpWndClass);
BOOL AfxRegisterClass(WNDCLASSA* lpWndClass);
BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASSA* lpWndClass);
// The default processing of a window's message (its class's own, for controls).
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The program's own top-level windows, in creation order, until the callback returns FALSE.
typedef BOOL (*WNDENUMPROC)(HWND hwnd, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// The innermost visible, enabled window of this program under a screen point (a disabled
// control gives its parent), or null.
HWND WindowFromPoint(POINT Point);
// The direct child of a window whose rectangle holds a point in the window's client
// coordinates, hidden and disabled children included; the window itself when no child does,
// null when the point lies outside its client area.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
// Synthetic key presses are not injected on Linux (a window manager decides about focus and
// keeping windows in front, which is what the one synthetic Alt press was for): dropped.
#define KEYEVENTF_EXTENDEDKEY 0x0001u
#define KEYEVENTF_KEYUP 0x0002u
void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo);
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
BOOL GetCursorPos(LPPOINT lpPoint);
int ShowCursor(BOOL bShow);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
DWORD GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);
int GetSystemMetrics(int nIndex);
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// ---------------------------------------------------------------------------------------------
// Message-map entries of windows. Handler signatures are those of CWnd's afx_msg members.

#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, PELLIX_THUNK(c.lResult = p->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, PELLIX_THUNK(p->OnDestroy())},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, PELLIX_THUNK(p->OnNcDestroy())},
#define ON_WM_SIZE() \
    {WM_SIZE, 0, 0, 0, PELLIX_THUNK(p->OnSize(static_cast<UINT>(c.wParam), static_cast<SHORT>(LOWORD(c.lParam)), \
                                               static_cast<SHORT>(HIWORD(c.lParam))))},
#define ON_WM_MOVE() {WM_MOVE, 0, 0, 0, PELLIX_THUNK(p->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)))},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, PELLIX_THUNK(p->OnPaint())},
#define ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, 0, 0, 0, PELLIX_THUNK(c.lResult = p->OnEraseBkgnd(::pellix::ui::DCFromHandle(reinterpret_cast<HDC>(c.wParam))))},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, PELLIX_THUNK(p->OnTimer(static_cast<UINT_PTR>(c.wParam)))},
#define PELLIX_KEY_ENTRY(msg, fn) \
    {msg, 0, 0, 0, PELLIX_THUNK(p->fn(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))},
#define ON_WM_KEYDOWN() PELLIX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() PELLIX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() PELLIX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() PELLIX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define PELLIX_MOUSE_ENTRY(msg, fn) \
    {msg, 0, 0, 0, PELLIX_THUNK(p->fn(static_cast<UINT>(c.wParam), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))},
#define ON_WM_LBUTTONDOWN() PELLIX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() PELLIX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() PELLIX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() PELLIX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() PELLIX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() PELLIX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() PELLIX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() PELLIX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() PELLIX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEWHEEL() \
    {WM_MOUSEWHEEL, 0, 0, 0, PELLIX_THUNK(c.lResult = p->OnMouseWheel(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), \
                                                                      CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))},
#define ON_WM_CTLCOLOR() \
    {WM_CTLCOLOR, 0, 0, 0, PELLIX_THUNK(AFX_CTLCOLOR* cc_ = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam); \
                                        c.lResult = reinterpret_cast<LRESULT>(p->OnCtlColor(::pellix::ui::DCFromHandle(cc_->hDC), \
                                                                                            CWnd::FromHandle(cc_->hWnd), cc_->nCtlType)))},
// In a control's own map: HBRUSH CtlColor(CDC*, UINT); a non-null brush wins over the parent's.
#define ON_WM_CTLCOLOR_REFLECT() \
    {WM_CTLCOLOR + 0xBC00u, 0, 0, 0, PELLIX_THUNK(AFX_CTLCOLOR* cc_ = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam); \
                                                  c.lResult = reinterpret_cast<LRESULT>(p->CtlColor(::pellix::ui::DCFromHandle(cc_->hDC), cc_->nCtlType)))},
#define ON_WM_DRAWITEM() \
    {WM_DRAWITEM, 0, 0, 0, PELLIX_THUNK(p->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)))},
#define ON_WM_HELPINFO() {WM_HELP, 0, 0, 0, PELLIX_THUNK(c.lResult = p->OnHelpInfo(reinterpret_cast<HELPINFO*>(c.lParam)))},
#define ON_WM_HSCROLL() \
    {WM_HSCROLL, 0, 0, 0, PELLIX_THUNK(p->OnHScroll(LOWORD(c.wParam), static_cast<SHORT>(HIWORD(c.wParam)), \
                                                     reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))))},
#define ON_WM_VSCROLL() \
    {WM_VSCROLL, 0, 0, 0, PELLIX_THUNK(p->OnVScroll(LOWORD(c.wParam), static_cast<SHORT>(HIWORD(c.wParam)), \
                                                     reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))))},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, PELLIX_THUNK(p->OnClose())},
#define ON_WM_ACTIVATE() \
    {WM_ACTIVATE, 0, 0, 0, PELLIX_THUNK(p->OnActivate(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), HIWORD(c.wParam)))},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, PELLIX_THUNK(p->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, PELLIX_THUNK(p->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))},
#define ON_WM_SETCURSOR() \
    {WM_SETCURSOR, 0, 0, 0, PELLIX_THUNK(c.lResult = p->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam)))},
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, PELLIX_THUNK(p->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)))},
#define ON_WM_CANCELMODE() {WM_CANCELMODE, 0, 0, 0, PELLIX_THUNK(p->OnCancelMode())},
#define ON_WM_DEVICECHANGE() \
    {WM_DEVICECHANGE, 0, 0, 0, PELLIX_THUNK(c.lResult = p->OnDeviceChange(static_cast<UINT>(c.wParam), static_cast<DWORD_PTR>(c.lParam)))},
#define ON_WM_CONTEXTMENU() \
    {WM_CONTEXTMENU, 0, 0, 0, PELLIX_THUNK(p->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))},
#define ON_WM_DROPFILES() {WM_DROPFILES, 0, 0, 0, PELLIX_THUNK(p->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)))},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, PELLIX_THUNK(p->OnEnable(static_cast<BOOL>(c.wParam)))},

// Control notifications to the parent (void fn()).
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// Reflected into the control's own map. WM_COMMAND codes: void fn(); WM_NOTIFY codes:
// void fn(NMHDR*, LRESULT*). The _EX forms return BOOL: FALSE lets the parent see it too.
#define PELLIX_REFLECT_BASE 0xBC00u
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    {WM_COMMAND + PELLIX_REFLECT_BASE, static_cast<UINT>(wNotifyCode), 0, 0, PELLIX_THUNK(p->memberFxn())},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_COMMAND + PELLIX_REFLECT_BASE, static_cast<UINT>(wNotifyCode), 0, 0, PELLIX_THUNK(c.bHandled = p->memberFxn())},
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    {WM_NOTIFY + PELLIX_REFLECT_BASE, static_cast<UINT>(wNotifyCode) & 0xFFFFu, 0, 0, \
     PELLIX_THUNK(p->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), reinterpret_cast<LRESULT*>(c.pExtra)))},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_NOTIFY + PELLIX_REFLECT_BASE, static_cast<UINT>(wNotifyCode) & 0xFFFFu, 0, 0, \
     PELLIX_THUNK(c.bHandled = p->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), reinterpret_cast<LRESULT*>(c.pExtra)))},

namespace pellix::ui {
// The CDC object behind an HDC handed out with a message (WM_ERASEBKGND, WM_CTLCOLOR, ...).
CDC* DCFromHandle(HDC hDC);
} // namespace pellix::ui
