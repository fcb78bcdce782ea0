// CWnd: creation, destruction, subclassing and the default tool hit test.
#include "platform/ui/Wnd.h"

#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <memory>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

using namespace pellix::ui;

namespace {
// A framed window placed over the whole screen is the program's full-screen window: on Windows
// its frame lies at the screen's edges, but a window manager puts its frame outside the given
// rectangle (the caption above the screen) and covers its own panels. Maximised, the window
// manager fits it into the work area it leaves free.
bool FramedAndCoversScreen(DWORD style, const CREATESTRUCT& cs)
{
    if ((style & WS_CAPTION) != WS_CAPTION && !(style & WS_THICKFRAME))
        return false;
    QScreen* s = QGuiApplication::primaryScreen();
    return s && QRect(cs.x, cs.y, cs.cx, cs.cy).contains(s->geometry());
}
} // namespace

CWnd::CWnd() : d(std::make_unique<WndPrivate>(this)) {}

CWnd::~CWnd()
{
    // Already being deleted: PostNcDestroy must not delete it again.
    m_bAutoDeleteWnd = FALSE;
    if (m_hWnd)
        DestroyWindow();
    else if (d->widget) {
        d->DetachFromWidget();
        delete d->widget.data();
    }
}

QWidget* CWnd::GetWidget() const
{
    return d->widget.data();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return hWnd ? FindWindowObject(hWnd) : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return FromHandle(hWnd);
}

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = g_widgetOwners.find(w);
        if (it != g_widgetOwners.end())
            return it->second;
    }
    return nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

void CWnd::PostNcDestroy()
{
    if (m_bAutoDeleteWnd)
        delete this;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::OnQtEvent(QEvent*)
{
    return FALSE;
}

QWidget* CWnd::CreateWidget(LPCSTR, DWORD, QWidget* parent)
{
    return new PlainWidget(parent);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    if (m_hWnd || !QApplication::instance())
        return FALSE;
    CREATESTRUCT cs{};
    cs.lpCreateParams = lpParam;
    cs.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = static_cast<LONG>(dwStyle);
    cs.dwExStyle = dwExStyle;
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID));
    if (!PreCreateWindow(cs))
        return FALSE;

    m_dwStyle = static_cast<DWORD>(cs.style);
    m_dwExStyle = cs.dwExStyle;
    m_nID = (m_dwStyle & WS_CHILD) ? static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu)) : 0;
    m_strText = cs.lpszName ? cs.lpszName : "";
    CWnd* parent = FromHandle(cs.hwndParent);
    QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
    const bool child = (m_dwStyle & WS_CHILD) && parentWidget;
    QString cls = cs.lpszClass && reinterpret_cast<uintptr_t>(cs.lpszClass) > 0xFFFF ? QString::fromLatin1(cs.lpszClass).toUpper() : QString();
    d->className = cls;

    QWidget* w = CreateWidget(cs.lpszClass && reinterpret_cast<uintptr_t>(cs.lpszClass) > 0xFFFF ? cs.lpszClass : nullptr,
                              m_dwStyle, child ? parentWidget : nullptr);
    if (!w)
        return FALSE;
    if (!child && parentWidget) {
        // A popup owned by another window: a separate top-level widget that stays above it.
        w->setParent(parentWidget, w->windowFlags() | Qt::Window);
        m_pOwner = parent;
    }
    if (!child) {
        Qt::WindowFlags f = w->windowFlags() | Qt::Window;
        // WS_CAPTION is two bits; a popup with only a border (WS_BORDER) or a dialog frame has
        // no title bar, and a window manager's frame would give it one.
        if ((m_dwStyle & WS_CAPTION) != WS_CAPTION && (m_dwStyle & WS_POPUP))
            f |= Qt::FramelessWindowHint;
        // The title bar has the buttons the style asks for; a window manager would give every
        // framed window minimise and maximise buttons, a fixed dialog's as well.
        if ((m_dwStyle & WS_CAPTION) == WS_CAPTION) {
            f &= ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (m_dwStyle & WS_SYSMENU)
                f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (m_dwStyle & WS_MINIMIZEBOX)
                f |= Qt::WindowMinimizeButtonHint;
            if (m_dwStyle & WS_MAXIMIZEBOX)
                f |= Qt::WindowMaximizeButtonHint;
        }
        if (m_dwExStyle & WS_EX_TOPMOST)
            f |= Qt::WindowStaysOnTopHint;
        w->setWindowFlags(f);
    }
    d->widget = w;
    g_widgetOwners[w] = this;
    if (d->plain)
        w->setMouseTracking(true); // plain windows hear every mouse move, as Windows sends them
    m_hWnd = RegisterWindow(this, d->port);
    w->setGeometry(cs.x, cs.y + (child ? ClientTopOf(parentWidget) : 0), std::max(cs.cx, 0), std::max(cs.cy, 0));
    if (!child && FramedAndCoversScreen(m_dwStyle, cs))
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    w->setEnabled(!(m_dwStyle & WS_DISABLED));
    if (!m_strText.IsEmpty())
        SetWindowText(m_strText);
    else if (!child)
        SetTitleOf(w, m_strText);
    OnWidgetCreated();

    auto alive = d->Alive();
    LRESULT r = DeliverMessage(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (alive.expired())
        return FALSE;
    if (r == -1) {
        DestroyWindow();
        return FALSE;
    }
    d->SendSizeIfChanged();
    if (alive.expired())
        return FALSE;
    if (child)
        w->setVisible((m_dwStyle & WS_VISIBLE) != 0);
    else if (m_dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

BOOL CWnd::AttachWidget(QWidget* widget, CWnd* pParent, UINT nID, DWORD dwStyle)
{
    if (m_hWnd || !widget)
        return FALSE;
    d->widget = widget;
    d->plain = false;
    g_widgetOwners[widget] = this;
    m_nID = nID;
    m_dwStyle = dwStyle;
    if (pParent && pParent->GetWidget() && widget->parentWidget() != pParent->GetWidget())
        widget->setParent(pParent->GetWidget());
    m_hWnd = RegisterWindow(this, d->port);
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    auto alive = d->Alive();
    DeliverMessage(this, WM_DESTROY, 0, 0);
    if (alive.expired() || m_hWnd != h)
        return TRUE;
    // Children first go away with their own WM_DESTROY.
    if (d->widget) {
        // With their tokens: one child's handlers may delete another.
        std::vector<std::pair<CWnd*, std::weak_ptr<const bool>>> kids;
        for (QObject* o : d->widget->children())
            if (auto* cw = qobject_cast<QWidget*>(o)) {
                auto it = g_widgetOwners.find(cw);
                if (it != g_widgetOwners.end())
                    kids.emplace_back(it->second, it->second->d->Alive());
            }
        for (auto& [k, kidAlive] : kids)
            if (!kidAlive.expired() && k->m_hWnd && FindWindowObject(k->m_hWnd) == k)
                k->DestroyWindow();
        if (alive.expired())
            return TRUE;
    }
    UnregisterWindow(h);
    m_hWnd = nullptr;
    QWidget* w = d->widget.data();
    d->DetachFromWidget();
    d->widget = nullptr;
    d->backing = QImage();
    d->lastSize = QSize(-1, -1);
    if (w) {
        w->hide();
        bool busy = std::any_of(g_inEvent.begin(), g_inEvent.end(),
                                [w](QWidget* x) { return x == w || w->isAncestorOf(x); });
        if (busy)
            w->deleteLater();
        else
            delete w;
    }
    std::vector<std::unique_ptr<CWnd>> owned;
    owned.swap(d->ownedChildren);
    owned.clear();
    DeliverMessage(this, WM_NCDESTROY, 0, 0);
    // The application ends when its main window goes.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    if (!alive.expired())
        PostNcDestroy();
    return TRUE;
}

namespace {
// What describes the window rather than the object wrapping it moves with the window when
// another object takes it over: its class, how it paints, what it asks its parent for its
// colours and the colours applied to its widget, the notices it sends on focus changes.
void MoveWindowState(const WndPrivate& from, WndPrivate& to)
{
    to.plain = from.plain;
    to.className = from.className;
    to.ctlColorMessage = from.ctlColorMessage;
    to.colored = from.colored;
    to.appliedText = from.appliedText;
    to.appliedBack = from.appliedBack;
    to.appliedFill = from.appliedFill;
    to.notifySetFocus = from.notifySetFocus;
    to.notifyKillFocus = from.notifyKillFocus;
}
} // namespace

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    CWnd* prev = FromHandle(hWnd);
    if (!prev || m_hWnd || prev == this)
        return FALSE;
    // Move the window over: handle, widget, port and state.
    m_hWnd = hWnd;
    m_nID = prev->m_nID;
    m_dwStyle = prev->m_dwStyle;
    m_dwExStyle = prev->m_dwExStyle;
    m_strText = prev->m_strText;
    m_pFont = prev->m_pFont;
    std::swap(d->widget, prev->d->widget);
    std::swap(d->port, prev->d->port);
    MoveWindowState(*prev->d, *d);
    if (d->widget)
        g_widgetOwners[d->widget.data()] = this;
    RebindWindow(hWnd, this);
    prev->m_hWnd = nullptr;
    // The previous wrapper was a temporary owned by the parent: drop it now.
    if (prev->d->ownedByParent) {
        if (CWnd* parent = GetParent()) {
            auto& v = parent->d->ownedChildren;
            auto it = std::find_if(v.begin(), v.end(), [prev](const auto& p) { return p.get() == prev; });
            if (it != v.end())
                v.erase(it);
        }
    }
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    CWnd* item = pParent->GetDlgItem(static_cast<int>(nID));
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // A plain wrapper takes the window back, owned by the parent.
    if (!m_hWnd)
        return nullptr;
    CWnd* parent = GetParent();
    auto wrapper = std::make_unique<CWnd>();
    HWND h = m_hWnd;
    wrapper->m_hWnd = h;
    wrapper->m_nID = m_nID;
    wrapper->m_dwStyle = m_dwStyle;
    wrapper->m_strText = m_strText;
    std::swap(wrapper->d->widget, d->widget);
    std::swap(wrapper->d->port, d->port);
    MoveWindowState(*d, *wrapper->d);
    wrapper->d->ownedByParent = true;
    if (wrapper->d->widget)
        g_widgetOwners[wrapper->d->widget.data()] = wrapper.get();
    RebindWindow(h, wrapper.get());
    m_hWnd = nullptr;
    if (parent)
        parent->d->ownedChildren.push_back(std::move(wrapper));
    else
        wrapper.release()->m_bAutoDeleteWnd = TRUE;
    return h;
}

// The default hit test: the child window under the point is the tool.
INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    HWND child = ::ChildWindowFromPoint(m_hWnd, point);
    CWnd* c = CWnd::FromHandle(child);
    if (!c || c == this || !c->IsWindowVisible() || c->IsKindOf(RUNTIME_CLASS(CToolTipCtrl)))
        return -1;
    if (pTI) {
        pTI->uFlags |= TTF_IDISHWND;
        pTI->hwnd = m_hWnd;
        pTI->uId = reinterpret_cast<UINT_PTR>(child);
        pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return c->GetDlgCtrlID();
}
