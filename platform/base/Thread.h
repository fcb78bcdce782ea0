#pragma once
// Threads with message queues (standard library only, so libraries without windows use them).
//
// A worker thread is a CWinThread: AfxBeginThread with a function, or with a class derived from
// CWinThread whose InitInstance/Run/ExitInstance do the work. Each thread object has its own
// queue: PostThreadMessage from any thread, handled through ON_THREAD_MESSAGE entries of the
// thread class's map. The application object (platform/ui's CWinApp) is the thread object of
// the user-interface thread, thread id 1.
#include "platform/base/CmdTarget.h"
#include "platform/base/WinTypes.h"

#include <memory>

#define WM_QUIT 0x0012
// Private message ranges (thread and window messages).
#define WM_USER 0x0400
#define WM_APP 0x8000
#define CREATE_SUSPENDED 0x00000004u
#define THREAD_PRIORITY_NORMAL 0
#define STILL_ACTIVE 259u

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef UINT (*AFX_THREADPROC)(LPVOID);

// A queued message (window or thread).
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

class CWnd;

namespace pellix {
struct ThreadState;
}

class CWinThread : public CCmdTarget {
    DECLARE_DYNCREATE(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    CWnd* m_pMainWnd = nullptr;
    // The object deletes itself when its thread ends (not for the application object).
    BOOL m_bAutoDelete = TRUE;
    DWORD m_nThreadID = 0;

    // Starts the thread (CREATE_SUSPENDED: it waits for ResumeThread).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    virtual BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Waits until the thread has ended (objects without m_bAutoDelete); TRUE when it has.
    BOOL WaitForExit(DWORD dwMilliseconds = 0xFFFFFFFFu);
    // The thread's exit code, STILL_ACTIVE while it runs.
    DWORD GetExitCode() const;

    virtual BOOL InitInstance();
    // Takes messages until WM_QUIT; returns ExitInstance's code.
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    // Dispatches one thread message through the map (ON_THREAD_MESSAGE).
    BOOL DispatchThreadMessage(MSG* pMsg);

protected:
    // The application object registers itself as the user-interface thread's object (id 1);
    // nullptr withdraws it.
    static void SetUiThreadObject(CWinThread* pThread);

    std::unique_ptr<pellix::ThreadState> m_state;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    DECLARE_MESSAGE_MAP()
};

// The thread object of the calling thread: the worker's own, or the user-interface thread's.
CWinThread* AfxGetThread();
BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// 1 on the user-interface thread (and any thread not started as a CWinThread).
DWORD GetCurrentThreadId();

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling worker thread (unwinding it) with the exit code.
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

namespace pellix {
// The CWinThread running the calling thread; null on threads it did not start.
CWinThread* CurrentWorkerThread();
} // namespace pellix
