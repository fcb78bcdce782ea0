#include "platform/ui/WinApp.h"

#include "platform/base/MessageSink.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/WndPrivate_p.h"

#include <QApplication>

#include <clocale>
#include <string>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace pellix::ui {
namespace {
CWinApp* g_app = nullptr;
} // namespace
} // namespace pellix::ui

using namespace pellix::ui;

// ---------------------------------------------------------------------------------------------
// CWinApp

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    m_bAutoDelete = FALSE;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName.GetString();
    }
    g_app = this;
    m_nThreadID = 1;
    SetUiThreadObject(this);
    pellix::SetWaitCursorHandler([](int delta) {
        if (delta > 0)
            pellix::GetMessageSink().BeginWaitCursor();
        else if (delta < 0)
            pellix::GetMessageSink().EndWaitCursor();
    });
}

CWinApp::~CWinApp()
{
    if (g_app == this) {
        g_app = nullptr;
        SetUiThreadObject(nullptr);
        pellix::SetWaitCursorHandler(nullptr);
    }
}

BOOL CWinApp::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user-interface thread's messages run in its event loop.
    RunOnUiThread([message, wParam, lParam] {
        if (g_app) {
            MSG m{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}};
            if (message == WM_QUIT)
                PostQuitMessage(static_cast<int>(wParam));
            else if (!g_app->PreTranslateMessage(&m))
                g_app->DispatchThreadMessage(&m);
        }
    }, false);
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    if (!QCoreApplication::instance())
        return ExitInstance();
    if (m_pMainWnd || QApplication::topLevelWidgets().size() > 0) {
        StartIdleProcessing();
        StartDeviceNotices();
        QCoreApplication::exec();
        m_pDeviceWatcher.reset(); // its notifier goes before the Qt application does
    }
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::BeginWaitCursor()
{
    DoWaitCursor(1);
}

void CWinApp::EndWaitCursor()
{
    DoWaitCursor(-1);
}

void CWinApp::DoWaitCursor(int nCode)
{
    if (nCode > 0)
        pellix::GetMessageSink().BeginWaitCursor();
    else if (nCode < 0)
        pellix::GetMessageSink().EndWaitCursor();
    else
        pellix::GetMessageSink().RestoreWaitCursor();
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    return pellix::GetMessageSink().MessageBox(nullptr, CString(lpszPrompt ? lpszPrompt : ""), CString(), nType);
}

// ---------------------------------------------------------------------------------------------

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* t = AfxGetThread();
    if (t && t->m_pMainWnd)
        return t->m_pMainWnd;
    return g_app ? g_app->m_pMainWnd : nullptr;
}

LPCSTR AfxGetAppName()
{
    return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : "";
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_app ? g_app->m_hInstance : nullptr;
}

void PostQuitMessage(int nExitCode)
{
    if (CWinThread* t = pellix::CurrentWorkerThread()) {
        t->PostThreadMessage(WM_QUIT, static_cast<WPARAM>(nExitCode), 0);
        return;
    }
    RunOnUiThread([nExitCode] {
        if (QCoreApplication::instance())
            QCoreApplication::exit(nExitCode);
    }, false);
}

int AfxWinMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt sets the locale from the environment; numbers stay in the "C" form.
    std::setlocale(LC_NUMERIC, "C");
    QtMessageSink sink;
    pellix::ScopedMessageSink scoped(&sink);
    CWinApp* a = AfxGetApp();
    if (!a)
        return 1;
    a->m_argc = argc;
    a->m_argv = argv;
    if (!a->m_pszAppName) {
        static std::string name = QCoreApplication::applicationName().toStdString();
        a->m_pszAppName = name.c_str();
    }
    if (!a->InitInstance()) {
        a->ExitInstance();
        return 0;
    }
    return a->Run();
}

CWaitCursor::CWaitCursor()
{
    pellix::GetMessageSink().BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    pellix::GetMessageSink().EndWaitCursor();
}

void CWaitCursor::Restore()
{
    pellix::GetMessageSink().RestoreWaitCursor();
}
