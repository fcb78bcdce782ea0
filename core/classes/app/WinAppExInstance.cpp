// Single instance and the splash window. A second start of the program finds the first one's
// window through the per-user endpoint named after the unique window class; what it posts there
// reaches the first process, which acts only on the raise request and the hand-over message.
#include "core/classes/app/WinAppEx.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/InstanceEndpoint.h"
#include "platform/ui/Wnd.h"

#define INSTANCE_TRACE(text) WriteToLogfile((text), __FILE__, __LINE__, this)

namespace {

// The hand-over of a second start: WM_USER+12 with code 0 ("HaToOpen" waits in the user hive).
constexpr UINT kHandOverMessage = WM_USER + 12;

// Restores the window when minimised and brings its last active popup to the front.
CWnd* RaiseWindow(CWnd* wnd)
{
    if (wnd->IsIconic())
        wnd->ShowWindow(SW_RESTORE);
    CWnd* popup = wnd->GetLastActivePopup();
    if (!popup)
        popup = wnd;
    popup->SetForegroundWindow();
    return popup;
}

struct FindByTitle {
    const CString* title;
    HWND exclude;
    HWND found;
};

BOOL FindByTitleProc(HWND hwnd, LPARAM lParam)
{
    auto* find = reinterpret_cast<FindByTitle*>(lParam);
    if (hwnd == find->exclude)
        return TRUE;
    CWnd* wnd = CWnd::FromHandle(hwnd);
    CString text;
    if (wnd)
        wnd->GetWindowText(text);
    if (wnd && text == *find->title) {
        find->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL CWinAppEx::FirstInstance(const CString& className, CWnd** found)
{
    INSTANCE_TRACE("FirstInstance");
    if (HWND own = ::FindWindow(className, nullptr)) {
        CWnd* popup = RaiseWindow(CWnd::FromHandle(own));
        if (found)
            *found = popup;
        return FALSE;
    }
    auto connection = pellix::ui::ConnectToInstance(className);
    if (!connection)
        return TRUE; // nobody holds the endpoint, or its holder is gone
    connection->Send(pellix::ui::InstanceFrame::Raise, 0, 0, 0);
    auto standIn = std::make_unique<pellix::ui::RemoteInstanceWnd>(std::move(connection));
    if (!standIn->CreateStandIn())
        return FALSE;
    m_pOtherInstance = std::move(standIn);
    if (found)
        *found = m_pOtherInstance.get();
    return FALSE;
}

BOOL CWinAppEx::FirstInstance2(const CString& title, CWnd* exclude)
{
    INSTANCE_TRACE("FirstInstance2");
    FindByTitle find{&title, exclude ? exclude->GetSafeHwnd() : nullptr, nullptr};
    ::EnumWindows(&FindByTitleProc, reinterpret_cast<LPARAM>(&find));
    if (!find.found)
        return TRUE;
    CWnd* wnd = CWnd::FromHandle(find.found);
    CWnd* popup = wnd->GetLastActivePopup();
    if (!popup)
        popup = wnd;
    if (popup->IsIconic())
        popup->ShowWindow(SW_RESTORE);
    popup->SetForegroundWindow();
    return FALSE;
}

BOOL CWinAppEx::RegisterUniqueWindowClass(const CString& className, UINT iconId)
{
    INSTANCE_TRACE("RegisterUniqueWindowClass");
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hInstance = m_hInstance;
    wc.hIcon = ::LoadIcon(nullptr, MAKEINTRESOURCE(iconId));
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = className;
    if (!AfxRegisterClass(&wc))
        return FALSE;
    m_bClassRegistered = TRUE;
    // The endpoint lets a second start find this one; without it (a live holder elsewhere, no
    // private folder) the class still serves this process.
    m_pInstanceEndpoint = std::make_unique<pellix::ui::InstanceEndpoint>();
    const CString name = className;
    m_pInstanceEndpoint->Claim(className, [this, name](pellix::ui::InstanceFrame kind, UINT message, WPARAM wParam,
                                                       LPARAM) {
        OnInstanceFrame(name, static_cast<int>(kind), message, wParam);
    });
    return TRUE;
}

void CWinAppEx::OnInstanceFrame(const CString& className, int kind, UINT message, WPARAM wParam)
{
    HWND target = ::FindWindow(className, nullptr);
    if (!target)
        return;
    if (kind == static_cast<int>(pellix::ui::InstanceFrame::Raise)) {
        RaiseWindow(CWnd::FromHandle(target));
        return;
    }
    // Another process's message is outside input: only the hand-over goes through.
    if (message == kHandOverMessage && wParam == 0)
        ::PostMessage(target, kHandOverMessage, 0, 0);
}

void CWinAppEx::UnregisterUniqueWindowClass(const CString& className)
{
    INSTANCE_TRACE("UnregisterUniqueWindowClass");
    if (!m_bClassRegistered)
        return;
    ::UnregisterClass(className, m_hInstance);
    m_pInstanceEndpoint.reset();
}

BOOL CWinAppEx::CloseSpashScreen(const CString& title)
{
    INSTANCE_TRACE("CloseSpashScreen");
    if (title.IsEmpty())
        return FALSE;
    HWND splash = ::FindWindow(nullptr, title);
    if (!splash)
        return TRUE;
    return ::PostMessage(splash, WM_CLOSE, 0, 0);
}
