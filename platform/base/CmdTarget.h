#pragma once
// CCmdTarget: the base of everything that receives commands and messages (windows, documents,
// the application, threads), and the message maps that bind them to handler functions.
//
// A class lists its handlers in a message map:
//
//   // header
//   class CMyView : public CView {
//       ...
//   protected:
//       afx_msg void OnTimer(UINT_PTR nIDEvent);
//       afx_msg void OnFileOpen();
//       afx_msg void OnUpdateFileOpen(CCmdUI* pCmdUI);
//       afx_msg LRESULT OnMyTrigger(WPARAM wParam, LPARAM lParam);
//       DECLARE_MESSAGE_MAP()
//   };
//
//   // source
//   BEGIN_MESSAGE_MAP(CMyView, CView)
//       ON_WM_TIMER()
//       ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
//       ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileOpen)
//       ON_MESSAGE(WM_USER + 3, OnMyTrigger)
//   END_MESSAGE_MAP()
//
// Handlers are named bare (OnFileOpen, not &CMyView::OnFileOpen); each entry expands to a small
// thunk that calls the handler on the object with the arguments unpacked from the message, so a
// wrong signature fails to compile. Lookups walk the class's map and then its base classes' maps.
// The window entries (ON_WM_*, ON_BN_CLICKED, ON_NOTIFY_REFLECT ...) live in platform/ui/Wnd.h;
// this header has the ones that need no window.
//
// Command routing: OnCmdMsg looks in the object's own map. Windows, frames and views override it
// to pass a command on (frame -> active view -> its document -> the frame itself -> the
// application); a document or any other target overrides it the same way to route further.
#include "platform/base/Object.h"

#include <string>

#ifndef afx_msg
#define afx_msg
#endif

#ifndef WM_NOTIFY
#define WM_NOTIFY 0x004E
#endif
#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif

// Command notification codes of OnCmdMsg.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))

// Header of every WM_NOTIFY payload.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// The extra argument of OnCmdMsg for WM_NOTIFY: nCode is MAKELONG(notify code, WM_NOTIFY).
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

class CCmdTarget;
class CCmdUI;

// One call of a handler: the message and its unpacked parts. A thunk sets lResult, and clears
// bHandled when the handler declined (the _EX forms returning FALSE, CCmdUI::ContinueRouting).
struct AFX_MSGCALL {
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;
    UINT nCode;
    void* pExtra;
    LRESULT lResult;
    BOOL bHandled;
};

typedef void (*AFX_MSGTHUNK)(CCmdTarget* pTarget, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_ message; WM_COMMAND / WM_NOTIFY for command and notify entries
    UINT nCode; // control notification or CN_ code (notify codes in their low 16 bits)
    UINT nID; // first control / command id
    UINT nLastID; // last id of a range (== nID for one id)
    AFX_MSGTHUNK pfn; // null ends the map
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Looks the command up in this object's map and calls its handler. nCode: CN_COMMAND, a
    // control notification, CN_UPDATE_COMMAND_UI (pExtra = CCmdUI*) or MAKELONG(code, WM_NOTIFY)
    // (pExtra = AFX_NOTIFY*). With pHandlerInfo only tells who would handle it. TRUE = handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The wait cursor of the application, counted (nested Begin/End pairs).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // The entry for (message, code, id) in a map chain, or null.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    // Runs one entry's thunk; exceptions escaping a handler are caught and logged here.
    static BOOL CallEntry(CCmdTarget* pTarget, const AFX_MSGMAP_ENTRY* pEntry, AFX_MSGCALL& call);
};

namespace pellix {
// Where BeginWaitCursor/EndWaitCursor go: the window layer installs its wait cursor here (null
// restores "no cursor"). The argument is +1 (begin), -1 (end) or 0 (restore).
void SetWaitCursorHandler(void (*handler)(int delta));
// Logs an exception that escaped a handler (the dispatchers catch them all).
void LogHandlerException(const char* where, const char* what);
} // namespace pellix

// State of one command's user interface (menu item, toolbar button) while it is updated.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    void* m_pOther = nullptr; // the control, if any
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE) { m_bEnabled = bOn; m_bEnableChanged = TRUE; }
    virtual void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }
    virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
    virtual void SetText(LPCSTR lpszText) { m_strText = lpszText ? lpszText : ""; m_bTextChanged = TRUE; }
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's routing for an update handler; without one, the command is disabled when
    // bDisableIfNoHandler and nobody handles the command itself. TRUE when a handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    // What the handlers set (read by the owner of the item).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bTextChanged = FALSE;
    const char* GetText() const { return m_strText.c_str(); }

private:
    std::string m_strText;
};

// ---------------------------------------------------------------------------------------------
// Map macros

#define DECLARE_MESSAGE_MAP() \
public: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override; \
\
protected:

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
    {0, 0, 0, 0, nullptr} \
    } \
    ; \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    (void)sizeof(ThisClass*); \
    return &messageMap; \
    }

// A thunk: `body` sees `p` (the object as ThisClass*) and `c` (the AFX_MSGCALL).
#define PELLIX_THUNK(body) \
    [](CCmdTarget* pTarget_, AFX_MSGCALL& c) { \
        ThisClass* p = static_cast<ThisClass*>(pTarget_); \
        (void)c; \
        body; \
    }

// Commands: void fn()
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), PELLIX_THUNK(p->memberFxn())},
// BOOL fn(UINT nID): FALSE passes the command on
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), PELLIX_THUNK(c.bHandled = p->memberFxn(c.nID))},
// void fn(UINT nID)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), PELLIX_THUNK(p->memberFxn(c.nID))},
// void fn(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(id), \
     PELLIX_THUNK(CCmdUI* pCmdUI_ = static_cast<CCmdUI*>(c.pExtra); p->memberFxn(pCmdUI_); \
                  c.bHandled = !pCmdUI_->m_bContinueRouting)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(idLast), \
     PELLIX_THUNK(CCmdUI* pCmdUI_ = static_cast<CCmdUI*>(c.pExtra); p->memberFxn(pCmdUI_); \
                  c.bHandled = !pCmdUI_->m_bContinueRouting)},
// Control notification through WM_COMMAND: void fn()
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), PELLIX_THUNK(p->memberFxn())},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), \
     PELLIX_THUNK(p->memberFxn(c.nID))},
// WM_NOTIFY from a child: void fn(NMHDR*, LRESULT*)
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode) & 0xFFFFu, static_cast<UINT>(id), static_cast<UINT>(id), \
     PELLIX_THUNK(AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(c.pExtra); p->memberFxn(n_->pNMHDR, n_->pResult))},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode) & 0xFFFFu, static_cast<UINT>(id), static_cast<UINT>(idLast), \
     PELLIX_THUNK(AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(c.pExtra); p->memberFxn(c.nID, n_->pNMHDR, n_->pResult))},
// BOOL fn(UINT id, NMHDR*, LRESULT*): FALSE passes the notification on
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode) & 0xFFFFu, static_cast<UINT>(id), static_cast<UINT>(id), \
     PELLIX_THUNK(AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(c.pExtra); \
                  c.bHandled = p->memberFxn(c.nID, n_->pNMHDR, n_->pResult))},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode) & 0xFFFFu, static_cast<UINT>(id), static_cast<UINT>(idLast), \
     PELLIX_THUNK(AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(c.pExtra); \
                  c.bHandled = p->memberFxn(c.nID, n_->pNMHDR, n_->pResult))},
// Any message: LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) \
    {static_cast<UINT>(message), 0, 0, 0, PELLIX_THUNK(c.lResult = p->memberFxn(c.wParam, c.lParam))},
// A thread's message: void fn(WPARAM, LPARAM)
#define ON_THREAD_MESSAGE(message, memberFxn) \
    {static_cast<UINT>(message), 0, 0, 0, PELLIX_THUNK(p->memberFxn(c.wParam, c.lParam))},
