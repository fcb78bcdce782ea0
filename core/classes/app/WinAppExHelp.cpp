// The application's help window: WinHelpA, CloseWinHelp, IsWinHelpOpen, SetHelpCallingWindow.
#include "core/classes/app/WinAppEx.h"

#include "core/classes/controls/MyHelpDlg.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

// One trace line per call, naming the operation, this file and line, and the object.
#define APP_TRACE(text) WriteToLogfile((text), __FILE__, __LINE__, this)

void CWinAppEx::WinHelpA(DWORD data, UINT cmd)
{
    APP_TRACE("WinHelpA");
    CWnd* active = CWnd::GetActiveWindow();
    if (!m_pHelpDlg) {
        auto dlg = std::make_unique<CMyHelpDlg>();
        if (!dlg->Create(CMyHelpDlg::IDD))
            return;
        m_pHelpDlg = dlg.release();
    }
    CMyHelpDlg* dlg = m_pHelpDlg;
    dlg->SetCallerWindow(active);
    if (dlg->ShowTopic(static_cast<int>(data), cmd)) {
        dlg->ShowWindow(SW_SHOW);
        return;
    }
    // A window that cannot show its page has closed itself through CloseWinHelp already.
    if (m_pHelpDlg == dlg) {
        m_pHelpDlg = nullptr;
        ScheduleHelpWindowDelete(dlg);
    }
}

void CWinAppEx::CloseWinHelp()
{
    APP_TRACE("CloseWinHelp");
    CMyHelpDlg* dlg = m_pHelpDlg;
    if (!dlg)
        return;
    // Nobody reaches the window through the application from here on.
    m_pHelpDlg = nullptr;
    if (dlg->m_hWnd) {
        if (CWnd* caller = dlg->GetCallerWindow())
            caller->SetActiveWindow();
        if (CWnd* notify = dlg->GetNotifyWindow())
            notify->PostMessage(WM_MYHELP, 2, 0);
        dlg->ShowWindow(SW_HIDE);
    }
    // The close button's handler is still running on the window: delete it afterwards.
    ScheduleHelpWindowDelete(dlg);
}

void CWinAppEx::ScheduleHelpWindowDelete(CMyHelpDlg* dlg)
{
    QWidget* widget = dlg->GetWidget();
    if (!widget || !QCoreApplication::instance()) {
        delete dlg; // no window, so no handler of it is running
        return;
    }
    // Deleted from the event loop, once the handler that closed it has returned. The call is
    // tied to the window's widget: when the application object goes first, DestroyHelpWindows
    // destroys the widget and the call is dropped.
    m_closedHelpDlgs.push_back(dlg);
    QMetaObject::invokeMethod(
        widget,
        [this, dlg] {
            auto it = std::find(m_closedHelpDlgs.begin(), m_closedHelpDlgs.end(), dlg);
            if (it == m_closedHelpDlgs.end())
                return;
            m_closedHelpDlgs.erase(it);
            dlg->DestroyWindow();
            delete dlg;
        },
        Qt::QueuedConnection);
}

void CWinAppEx::DestroyHelpWindows()
{
    std::vector<CMyHelpDlg*> closed;
    closed.swap(m_closedHelpDlgs);
    if (m_pHelpDlg)
        closed.push_back(std::exchange(m_pHelpDlg, nullptr));
    for (CMyHelpDlg* dlg : closed) {
        dlg->DestroyWindow();
        delete dlg;
    }
}

BOOL CWinAppEx::IsWinHelpOpen()
{
    return m_pHelpDlg != nullptr;
}

void CWinAppEx::SetHelpCallingWindow(CWnd* wnd)
{
    if (!m_pHelpDlg || !wnd || !wnd->m_hWnd)
        return;
    m_pHelpDlg->SetNotifyWindow(wnd);
    wnd->PostMessage(WM_MYHELP, 1, 0);
}
