#pragma once
// The application object: the user-interface thread's CWinThread.
//
// A program declares one global application object and starts it from main:
//
//   class CMyApp : public CWinApp { public: BOOL InitInstance() override; };
//   CMyApp theApp;
//   int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
//
// AfxWinMain creates the Qt application (keeping the numeric locale "C"), installs the Qt
// message sink, starts listening for the session's end (SessionEnd.h), then runs InitInstance, Run (Qt's event loop until the main window is destroyed
// or PostQuitMessage) and ExitInstance.
//
// Worker threads (CWinThread / AfxBeginThread) are in platform/base/Thread.h.
#include "platform/base/String.h"
#include "platform/base/Thread.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/DeviceWatcher.h"
#include "platform/ui/Wnd.h"

#include <memory>
#include <vector>

class QProcess;
class CCommandLineInfo;
class CDocTemplate;
class CDocument;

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
    // The status the program ends with when InitInstance returns FALSE: a start that did not
    // come up failed. A program that ends there on purpose (it printed what its command line
    // named, or handed it to the copy already running) sets 0.
    int m_nInitExitCode = 1;

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;

    // Every document's SaveModified, in turn; FALSE when one of them says to stay. The session
    // manager's request to save ends here (SessionEnd.h).
    virtual BOOL SaveAllModified();
    // The display is gone and the program ends once this returns (SessionEnd.h): saves what
    // needs no window. TRUE when all of it was saved; nothing to save here.
    virtual BOOL SaveWithoutWindows();

    void BeginWaitCursor();
    void EndWaitCursor();
    // +1 begin, -1 end, 0 restore.
    void DoWaitCursor(int nCode);
    // Shows a box through the message sink (AfxMessageBox ends here).
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // --- Idle time and help (WinAppIdle.cpp)
    // Run calls OnIdle(0, 1, ...) whenever its loop (or a nested modal one) is about to wait,
    // until it returns FALSE (at most a few times a wait). lCount 0 sends WM_IDLEUPDATECMDUI to
    // the main window and its descendants: the bars follow their update handlers.
    // Help for an id (HELP_CONTEXT) or the contents (HELP_FINDER): the program's application
    // object shows it; here there is no help to show.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // The help finder command (ID_HELP_FINDER, ID_DEFAULT_HELP): WinHelp(0, HELP_FINDER).
    afx_msg void OnHelpFinder();

    // The program's arguments (UTF-8 as given).
    int m_argc = 0;
    char** m_argv = nullptr;

    // --- Documents, command line, registry key (DocTemplate.h, CommandLineInfo.h)
    // The application owns its templates; the first one serves new documents, an opened file
    // goes to the template whose filter extension it has (else the first).
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& rPos) const;
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    // m_argv through pellix::ui::ParseArguments.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // FileNew: ID_FILE_NEW through the command map, else OnFileNew; FALSE without a main window.
    // FileOpen: OpenDocumentFile. FilePrint/FilePrintTo: opens the file hidden, sends
    // ID_FILE_PRINT_DIRECT to the main window (m_pCmdInfo names the printer meanwhile) and
    // returns FALSE, so the program ends. FileNothing: TRUE.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // The command being carried out by ProcessShellCommand, else null.
    CCommandLineInfo* m_pCmdInfo = nullptr;
    // The pages its print put on paper (a view's direct print adds them): 0 when it printed
    // nothing, which the program then says.
    int m_nCmdLinePrintedPages = 0;
    // Handlers a program lists in its message map (57600, 57601, 57606).
    afx_msg void OnFileNew();
    // Asks for a file (CFileDialog, through the dialog sink) and opens it.
    afx_msg void OnFileOpen();
    // The printer setup; the choice stays for the prints of this run.
    afx_msg void OnFilePrintSetup();
    // The company key: profile settings live under HKEY_CURRENT_USER
    // "SOFTWARE\<key>\<m_pszProfileName>" (the application name unless set).
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    // "SOFTWARE\<key>\<profile name>"; empty before SetRegistryKey.
    CString GetAppRegistryKeyPath() const;
    // Only the length of the recent-file list is kept: no list is shown or stored.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // Files opened from the file manager reach the program through its desktop entry (a second
    // start hands them to the running one); nothing else to enable.
    void EnableShellOpen() {}
    // The installed package declares the program's file types and desktop entry. A program run
    // from a build tree finds them in <program folder>/desktop and, while the system does not
    // know its types yet, registers them for the user under a name of its own; an installed
    // program's entry replaces that registration (ShellFileTypes.h). The user's MIME database is
    // rebuilt in the background; ExitInstance and the destructor wait for the tool, so it never
    // outlives the program. bCompat has no meaning here.
    void RegisterShellFileTypes(BOOL bCompat = FALSE);
    UINT m_nMaxMRU = 0;

private:
    void StartIdleProcessing();
    // WM_DEVICECHANGE to the main window while Run runs (DeviceWatcher.h).
    void StartDeviceNotices();
    // Waits for the registration's tools; one that hangs is ended.
    void FinishShellRegistration();
    std::unique_ptr<pellix::ui::DeviceWatcher> m_pDeviceWatcher;
    std::vector<std::unique_ptr<QProcess>> m_shellRegistration;
    CString m_strAppName;
    CString m_strRegistryKey, m_strProfileName;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

// Nothing to enable here: no control needs a container.
inline void AfxEnableControlContainer() {}
// Rich edit controls are always there (platform/ui/RichEdit.h).
inline BOOL AfxInitRichEdit2() { return TRUE; }

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
void PostQuitMessage(int nExitCode);

// Runs the application object: see the top of this header.
int AfxWinMain(int argc, char** argv);

// The toolkit's own options on a command line ("-session <id>", "-platform <name>", "-reverse",
// "-style=fusion", also with "--"): how many arguments the one at argv[i] spans, 2 with its value,
// 1 alone, 0 when argv[i] is none of them. Qt takes out those it acts on; AfxWinMain leaves the
// rest out of m_argv, so the program never reads one's value as its file.
int ToolkitOptionSpan(int argc, const char* const* argv, int i);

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
