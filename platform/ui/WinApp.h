#pragma once
// The application object and threads.
//
// A program declares one global application object and starts it from main:
//
//   class CMyApp : public CWinApp { public: BOOL InitInstance() override; };
//   CMyApp theApp;
//   int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
//
// AfxWinMain creates the Qt application (keeping the numeric locale "C"), installs the Qt
// message sink, then runs InitInstance, Run (Qt's event loop until the main window is destroyed
// or PostQuitMessage) and ExitInstance.
//
// Worker threads (CWinThread / AfxBeginThread) have their own message queue: PostThreadMessage
// from any thread, handled through ON_THREAD_MESSAGE entries of the thread class's map.
#include "platform/base/String.h"
#include "platform/ui/Wnd.h"

#include <memory>

#define CREATE_SUSPENDED 0x00000004u
#define THREAD_PRIORITY_NORMAL 0
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef UINT (*AFX_THREADPROC)(LPVOID);

namespace pellix::ui {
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
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Waits until the thread has ended (objects without m_bAutoDelete); TRUE when it has.
    BOOL WaitForExit(DWORD dwMilliseconds = 0xFFFFFFFFu);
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

    pellix::ui::ThreadState* State() const { return m_state.get(); }

protected:
    std::unique_ptr<pellix::ui::ThreadState> m_state;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    DECLARE_MESSAGE_MAP()

    friend struct pellix::ui::ThreadState;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;

    void BeginWaitCursor();
    void EndWaitCursor();
    // +1 begin, -1 end, 0 restore.
    void DoWaitCursor(int nCode);
    // Shows a box through the message sink (AfxMessageBox ends here).
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // The program's arguments (UTF-8 as given).
    int m_argc = 0;
    char** m_argv = nullptr;

private:
    CString m_strAppName;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
CWinThread* AfxGetThread();
LPCSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
void PostQuitMessage(int nExitCode);
BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling worker thread (unwinding it) with the exit code.
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// Runs the application object: see the top of this header.
int AfxWinMain(int argc, char** argv);

// The wait cursor for one scope.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again after something (a box, another window) changed it.
    void Restore();
};
