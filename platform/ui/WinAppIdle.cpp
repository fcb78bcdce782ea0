// CWinApp's idle time (OnIdle and what calls it) and its help entry points.
#include "platform/ui/CmdUI.h"
#include "platform/ui/WinApp.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
        return TRUE;
    }
    return FALSE;
}

void CWinApp::StartIdleProcessing()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    static bool started = false;
    if (started)
        return;
    started = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        static bool inside = false;
        CWinApp* app = AfxGetApp();
        if (inside || !app)
            return;
        inside = true;
        // A program's OnIdle that always wants more would keep the loop from ever waiting.
        for (LONG n = 0; n < 8 && app->OnIdle(n); ++n) {
        }
        inside = false;
    });
}

void CWinApp::WinHelp(DWORD_PTR, UINT) {}

void CWinApp::OnHelpFinder()
{
    WinHelp(0, HELP_FINDER);
}
