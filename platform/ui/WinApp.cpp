#include "platform/ui/WinApp.h"

#include "platform/base/MessageSink.h"
#include "platform/ui/CommandLineInfo.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Print.h"
#include "platform/ui/PrintSetup.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/TypedWork.h"
#include "platform/ui/WndPrivate_p.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
    FinishShellRegistration();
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

BOOL CWinApp::SaveAllModified()
{
    for (const auto& t : m_templates)
        for (POSITION pos = t->GetFirstDocPosition(); pos;)
            if (CDocument* doc = t->GetNextDoc(pos); doc && !doc->SaveModified())
                return FALSE;
    return TRUE;
}

BOOL CWinApp::SaveWithoutWindows()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    FinishShellRegistration();
    return 0;
}

void CWinApp::FinishShellRegistration()
{
    for (const std::unique_ptr<QProcess>& tool : m_shellRegistration) {
        if (!tool->waitForFinished(60'000)) {
            tool->kill();
            tool->waitForFinished(-1);
        }
    }
    m_shellRegistration.clear();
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
// Documents, command line, registry key

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        m_templates.emplace_back(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& rPos) const
{
    const auto i = reinterpret_cast<UINT_PTR>(rPos);
    if (i == 0 || i > m_templates.size()) {
        rPos = nullptr;
        return nullptr;
    }
    rPos = i < m_templates.size() ? reinterpret_cast<POSITION>(i + 1) : nullptr;
    return m_templates[i - 1].get();
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    if (m_templates.empty())
        return nullptr;
    CDocTemplate* chosen = m_templates.front().get();
    const CString path(lpszFileName ? lpszFileName : "");
    const int dot = path.ReverseFind('.');
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    if (dot > slash) {
        const CString ext = path.Mid(dot);
        for (const auto& t : m_templates) {
            CString filterExt;
            if (t->GetDocString(filterExt, CDocTemplate::filterExt) && filterExt.CompareNoCase(ext) == 0) {
                chosen = t.get();
                break;
            }
        }
    }
    return chosen->OpenDocumentFile(lpszFileName);
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    // "<name>|*<ext>" of each template that has a filter, then every file.
    CString filter;
    for (const auto& t : m_templates) {
        CString name, ext;
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt))
            filter += name + "|*" + ext + "|";
    }
    filter += "Alle Dateien (*.*)|*.*||";
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, m_pMainWnd);
    if (dlg.DoModal() != IDOK)
        return;
    OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog dlg(TRUE, PD_PRINTSETUP, m_pMainWnd);
    if (dlg.DoModal() == IDOK && dlg.Printer())
        pellix::ui::RememberPrinterSetup(*dlg.Printer());
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    pellix::ui::ParseArguments(m_argc, m_argv, rCmdInfo);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        m_nCmdShow = SW_HIDE;
        m_nCmdLinePrintedPages = 0;
        if (OpenDocumentFile(rCmdInfo.m_strFileName) && m_pMainWnd) {
            m_pCmdInfo = &rCmdInfo;
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
            m_pCmdInfo = nullptr;
        }
        return FALSE; // printed (or not): the program has nothing more to do
    case CCommandLineInfo::FileNothing:
    default:
        return TRUE;
    }
}

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey.GetString();
    if (!m_pszProfileName) {
        m_strProfileName = AfxGetAppName();
        m_pszProfileName = m_strProfileName.GetString();
    }
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

CString CWinApp::GetAppRegistryKeyPath() const
{
    if (!m_pszRegistryKey || !*m_pszRegistryKey)
        return CString();
    return CString("SOFTWARE\\") + m_pszRegistryKey + "\\" + (m_pszProfileName ? m_pszProfileName : "");
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_nMaxMRU = nMaxMRU;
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

int ToolkitOptionSpan(int argc, const char* const* argv, int i)
{
    if (i <= 0 || i >= argc || !argv[i] || argv[i][0] != '-')
        return 0;
    std::string_view option(argv[i] + 1);
    if (!option.empty() && option.front() == '-') // Qt reads "--style" as "-style"
        option.remove_prefix(1);
    // Qt's options, its X11 platform's and QApplication's.
    static constexpr std::string_view kWithValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry", "qwindowtitle",
        "title", "qwindowicon", "icon", "session", "display", "name", "style", "stylesheet"};
    static constexpr std::string_view kAlone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    static constexpr std::string_view kJoined[] = {"style=", "stylesheet=", "qmljsdebugger=", "dialogs=",
                                                   "fontengine="};
    for (const std::string_view name : kAlone)
        if (option == name)
            return 1;
    for (const std::string_view prefix : kJoined)
        if (option.substr(0, prefix.size()) == prefix)
            return 1;
    for (const std::string_view name : kWithValue)
        if (option == name)
            return i + 1 < argc ? 2 : 1;
    return 0;
}

namespace {

// Qt ends the process (abort, status 134) when its platform cannot start, mostly for want of a
// display: while the application is made, that is said plainly and the program ends with 1.
// Qt's own words before it (the display it could not reach, the plugin it could not load) read
// like a broken installation: they are held until the application stands, and dropped then.
QtMessageHandler g_qtHandler = nullptr;
std::string g_programName; // as the program was called, for the message
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage> g_heldMessages;

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_qtHandler)
        g_qtHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        g_heldMessages.push_back({type, context.category ? context.category : "", text});
        return;
    }
    std::fprintf(stderr, "%s: no display was found: the program needs a graphical session (DISPLAY or "
                         "WAYLAND_DISPLAY)\n", g_programName.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// The application stands: what Qt said while it was made is said now.
void ReleaseHeldMessages()
{
    std::vector<HeldMessage> held;
    held.swap(g_heldMessages);
    for (const HeldMessage& m : held) {
        QMessageLogContext context(nullptr, 0, nullptr, m.category.empty() ? nullptr : m.category.c_str());
        PassOn(m.type, context, m.text);
    }
}

} // namespace

int AfxWinMain(int argc, char** argv)
{
    // Qt reads its options anywhere on the command line, also after "--": it gets only what
    // stands before that, and everything after it is the program's as it stands. Qt keeps the
    // count and the array for the application's life.
    int end = 0;
    while (end < argc && std::string_view(argv[end] ? argv[end] : "") != "--")
        ++end;
    static std::vector<char*> toolkitArgs;
    toolkitArgs.assign(argv, argv + end);
    toolkitArgs.push_back(nullptr);
    static int toolkitArgc;
    toolkitArgc = end;
    g_programName = argc > 0 && argv[0] ? argv[0] : "";
    g_programName = g_programName.substr(g_programName.rfind('/') + 1);
    g_qtHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication app(toolkitArgc, toolkitArgs.data());
    qInstallMessageHandler(g_qtHandler);
    ReleaseHeldMessages();
    pellix::ui::WatchForLostDisplay();
    // Qt sets the locale from the environment; numbers stay in the "C" form.
    std::setlocale(LC_NUMERIC, "C");
    QtMessageSink sink;
    pellix::ScopedMessageSink scoped(&sink);
    // A logout or shutdown from here on ends the program as a close does.
    pellix::ui::SessionEndNotices sessionEnd;
    CWinApp* a = AfxGetApp();
    if (!a)
        return 1;
    // What Qt left of its own options (an X11 one on another platform) is not the program's.
    static std::vector<char*> args;
    args.clear();
    for (int i = 0; i < toolkitArgc; ++i) {
        const int span = ToolkitOptionSpan(toolkitArgc, toolkitArgs.data(), i);
        if (span == 0)
            args.push_back(toolkitArgs[i]);
        else
            i += span - 1;
    }
    args.insert(args.end(), argv + end, argv + argc);
    a->m_argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    a->m_argv = args.data();
    if (!a->m_pszAppName) {
        static std::string name = QCoreApplication::applicationName().toStdString();
        a->m_pszAppName = name.c_str();
    }
    if (!a->InitInstance()) {
        a->ExitInstance();
        return a->m_nInitExitCode;
    }
    // Typed work an earlier end kept in a file is named once, now that someone is there.
    pellix::ui::NameKeptTypedWork();
    const int code = a->Run();
    // Typed work the end could keep nowhere: the end's status says so.
    return pellix::ui::SayIfTypedWorkLost() && code == 0 ? 1 : code;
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
