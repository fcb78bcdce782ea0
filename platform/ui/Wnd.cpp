#include "platform/ui/Wnd.h"

#include "platform/base/Codepage.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/Timers_p.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace pellix::ui {

// ---------------------------------------------------------------------------------------------
// Text

QString ToQt(const char* cp1252)
{
    if (!cp1252)
        return {};
    std::u16string u = pellix::Cp1252ToUtf16(cp1252);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

QString ToQt(const CString& s)
{
    std::u16string u = pellix::Cp1252ToUtf16(s.View());
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

CString FromQt(const QString& s)
{
    return CString(pellix::Utf16ToCp1252(s.toStdU16String()));
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

struct Record {
    CWnd* wnd;
    std::shared_ptr<Port> port;
    uint64_t order;
};

std::mutex g_regMutex;
std::unordered_map<HWND, Record> g_windows;
uintptr_t g_nextHandle = 0x10000;
uint64_t g_order = 0;
std::unordered_map<const QWidget*, CWnd*> g_widgetOwners; // UI thread only
std::vector<QWidget*> g_inEvent; // widgets whose event() is running (UI thread)

class WakeEvent final : public QEvent {
public:
    static QEvent::Type Kind()
    {
        static const int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    explicit WakeEvent(std::shared_ptr<Port> p) : QEvent(Kind()), port(std::move(p)) {}
    std::shared_ptr<Port> port;
};

class Dispatcher final : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == WakeEvent::Kind()) {
            auto port = static_cast<WakeEvent*>(e)->port;
            QueuedMessage m;
            {
                std::lock_guard lock(port->mutex);
                if (!port->alive || port->queue.empty())
                    return true;
                m = std::move(port->queue.front());
                port->queue.pop_front();
            }
            if (CWnd* w = FindWindowObject(port->hwnd))
                DeliverMessage(w, m.message, m.wParam, m.lParam);
            return true;
        }
        return QObject::event(e);
    }
};

std::mutex g_dispatcherMutex;
QPointer<Dispatcher> g_dispatcher;

Dispatcher* GetDispatcher()
{
    std::lock_guard lock(g_dispatcherMutex);
    if (!g_dispatcher && QCoreApplication::instance()) {
        auto* d = new Dispatcher;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            d->moveToThread(QCoreApplication::instance()->thread());
        else
            d->setParent(QCoreApplication::instance());
        g_dispatcher = d;
    }
    return g_dispatcher.data();
}

} // namespace

HWND RegisterWindow(CWnd* wnd, std::shared_ptr<Port>& portOut)
{
    GetDispatcher();
    std::lock_guard lock(g_regMutex);
    HWND h = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    auto port = std::make_shared<Port>();
    port->hwnd = h;
    g_windows[h] = Record{wnd, port, ++g_order};
    portOut = port;
    return h;
}

void UnregisterWindow(HWND hwnd)
{
    std::shared_ptr<Port> port;
    {
        std::lock_guard lock(g_regMutex);
        auto it = g_windows.find(hwnd);
        if (it == g_windows.end())
            return;
        port = it->second.port;
        g_windows.erase(it);
    }
    std::deque<QueuedMessage> dropped;
    {
        std::lock_guard lock(port->mutex);
        port->alive = false;
        dropped.swap(port->queue);
    }
    TimerService::Instance().KillAll(hwnd);
}

std::shared_ptr<Port> FindPort(HWND hwnd)
{
    std::lock_guard lock(g_regMutex);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.port;
}

CWnd* FindWindowObject(HWND hwnd)
{
    std::lock_guard lock(g_regMutex);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.wnd;
}

std::vector<CWnd*> AllWindows()
{
    std::vector<std::pair<uint64_t, CWnd*>> v;
    {
        std::lock_guard lock(g_regMutex);
        for (auto& [h, r] : g_windows)
            v.emplace_back(r.order, r.wnd);
    }
    std::sort(v.begin(), v.end());
    std::vector<CWnd*> out;
    for (auto& [o, w] : v)
        out.push_back(w);
    return out;
}

void RebindWindow(HWND hwnd, CWnd* wnd)
{
    std::lock_guard lock(g_regMutex);
    auto it = g_windows.find(hwnd);
    if (it != g_windows.end())
        it->second.wnd = wnd;
}

bool IsUiThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunOnUiThreadBlocking(const std::function<void()>& fn)
{
    if (IsUiThread()) {
        fn();
        return;
    }
    if (Dispatcher* d = GetDispatcher())
        QMetaObject::invokeMethod(d, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void RunOnUiThread(std::function<void()> fn, bool nowIfUi)
{
    if (nowIfUi && IsUiThread()) {
        fn();
        return;
    }
    if (Dispatcher* d = GetDispatcher())
        QMetaObject::invokeMethod(d, std::move(fn), Qt::QueuedConnection);
}

LRESULT DeliverMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return wnd->WindowProc(message, wParam, lParam);
    } catch (const std::exception& e) {
        pellix::LogHandlerException(wnd->GetRuntimeClass()->m_lpszClassName, e.what());
    } catch (...) {
        pellix::LogHandlerException(wnd->GetRuntimeClass()->m_lpszClassName, nullptr);
    }
    return 0;
}

BOOL PostMessageOwnedImpl(HWND hWnd, UINT message, WPARAM wParam, std::unique_ptr<Payload> payload, void* lParam)
{
    auto port = FindPort(hWnd);
    Dispatcher* d = GetDispatcher();
    if (!port || !d)
        return FALSE;
    std::lock_guard lock(port->mutex);
    if (!port->alive)
        return FALSE;
    QueuedMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = reinterpret_cast<LPARAM>(lParam);
    m.payload = std::move(payload);
    m.time = GetTickCount();
    port->queue.push_back(std::move(m));
    QCoreApplication::postEvent(d, new WakeEvent(port));
    return TRUE;
}

void PumpMessages()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---------------------------------------------------------------------------------------------
// Keys

namespace {

UINT VirtualKeyOf(const QKeyEvent* e)
{
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9)
        return VK_NUMPAD0 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0xBB;
    case Qt::Key_Plus: return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : 0xBC;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 0xBE;
    default: return 0;
    }
}

bool g_keyDown[256];

UINT MouseFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m)
{
    UINT f = 0;
    if (b & Qt::LeftButton) f |= MK_LBUTTON;
    if (b & Qt::RightButton) f |= MK_RBUTTON;
    if (b & Qt::MiddleButton) f |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) f |= MK_SHIFT;
    if (m & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

LPARAM PackPoint(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Qt event bridge

bool DispatchQtEvent(QWidget* widget, QEvent* event, const std::function<bool(QEvent*)>& base)
{
    auto it = g_widgetOwners.find(widget);
    if (it == g_widgetOwners.end())
        return base(event);
    CWnd* wnd = it->second;
    g_inEvent.push_back(widget);
    bool r;
    try {
        r = wnd->Private()->HandleQtEvent(event, base);
    } catch (...) {
        g_inEvent.pop_back();
        throw;
    }
    g_inEvent.pop_back();
    return r;
}

void WidgetDestroyed(QWidget* widget)
{
    auto it = g_widgetOwners.find(widget);
    if (it == g_widgetOwners.end())
        return;
    CWnd* wnd = it->second;
    g_widgetOwners.erase(it);
    // The widget goes away under us (its parent widget was deleted): the window ends here.
    WndPrivate* d = wnd->Private();
    d->widget = nullptr;
    if (wnd->m_hWnd) {
        HWND h = wnd->m_hWnd;
        UnregisterWindow(h);
        wnd->m_hWnd = nullptr;
        wnd->PostNcDestroy();
    }
}

void WndPrivate::DetachFromWidget()
{
    if (widget)
        g_widgetOwners.erase(widget.data());
}

void WndPrivate::EnsureBacking()
{
    if (!widget)
        return;
    QSize size = widget->size().expandedTo(QSize(1, 1));
    if (backing.size() == size)
        return;
    QImage n(size, QImage::Format_RGB32);
    n.fill(widget->palette().color(widget->backgroundRole()));
    if (!backing.isNull()) {
        QPainter p(&n);
        p.drawImage(0, 0, backing);
    }
    backing = n;
}

void WndPrivate::PaintPlain(const QRegion& region)
{
    EnsureBacking();
    QRegion toPaint = region - blitOnly;
    blitOnly = QRegion();
    if (toPaint.isEmpty() || redrawLocked)
        return;
    auto alive = std::weak_ptr<Port>(port);
    paintRect = toPaint.boundingRect();
    inPaint = true;
    if (eraseRequested) {
        CDC dc;
        dc.AttachImage(&backing);
        dc.IntersectClipRect(paintRect.left(), paintRect.top(), paintRect.right() + 1, paintRect.bottom() + 1);
        DeliverMessage(q, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    }
    if (alive.expired())
        return;
    DeliverMessage(q, WM_PAINT, 0, 0);
    if (alive.expired())
        return;
    inPaint = false;
    eraseRequested = false;
}

void WndPrivate::ApplyCtlColor()
{
    CWnd* parent = q->GetParent();
    if (!ctlColorMessage || !parent || !widget)
        return;
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&scratch);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    LRESULT r = parent->SendMessage(ctlColorMessage, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(q->m_hWnd));
    auto brush = r ? FindGdiData(reinterpret_cast<HGDIOBJ>(r)) : nullptr;
    if (!brush || brush->kind != GdiKind::Brush) {
        if (colored) {
            colored = false;
            widget->setPalette(QPalette());
            widget->setAutoFillBackground(false);
        }
        return;
    }
    const bool fill = brush->brushStyle != BS_NULL && dc.GetBkMode() != TRANSPARENT;
    const COLORREF text = dc.GetTextColor(), back = brush->brushColor;
    if (colored && text == appliedText && back == appliedBack && fill == appliedFill)
        return;
    colored = true;
    appliedText = text;
    appliedBack = back;
    appliedFill = fill;
    QPalette pal = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, QtColor(text));
    if (fill)
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, QtColor(back));
    widget->setPalette(pal);
    widget->setAutoFillBackground(fill);
}

void WndPrivate::SendSizeIfChanged()
{
    if (!widget || !q->m_hWnd)
        return;
    QSize s = widget->size();
    if (s == lastSize)
        return;
    lastSize = s;
    UINT type = widget->isMaximized() ? SIZE_MAXIMIZED : widget->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
    DeliverMessage(q, WM_SIZE, type, PackPoint(s.width(), s.height()));
}

bool WndPrivate::HandleQtEvent(QEvent* e, const std::function<bool(QEvent*)>& base)
{
    if (q->OnQtEvent(e))
        return true;
    std::weak_ptr<Port> alive(port);

    auto translate = [&](UINT msg, WPARAM w, LPARAM l) -> bool {
        QtCall call{e, &base, msg, false, false};
        QtCall* saved = current;
        current = &call;
        DeliverMessage(q, msg, w, l);
        if (alive.expired())
            return true;
        current = saved;
        return call.baseRan ? call.baseResult : true;
    };
    auto pretranslate = [&](UINT msg, WPARAM w, LPARAM l) -> bool {
        MSG m{q->m_hWnd, msg, w, l, GetTickCount(), {0, 0}};
        QPoint gp = QCursor::pos();
        m.pt = {gp.x(), gp.y()};
        for (CWnd* p = q; p && p->m_hWnd; p = p->GetParent()) {
            if (p->PreTranslateMessage(&m))
                return true;
            if (alive.expired())
                return true;
        }
        return false;
    };

    switch (e->type()) {
    case QEvent::Paint:
        if (plain) {
            PaintPlain(static_cast<QPaintEvent*>(e)->region());
            if (alive.expired() || !widget)
                return true;
            QPainter p(widget);
            p.setClipRegion(static_cast<QPaintEvent*>(e)->region());
            p.drawImage(0, 0, backing);
            return true;
        }
        ApplyCtlColor();
        return base(e);
    case QEvent::Resize: {
        bool r = base(e);
        eraseRequested = true;
        SendSizeIfChanged();
        return r;
    }
    case QEvent::Move: {
        bool r = base(e);
        if (widget && widget->pos() != lastPos) {
            lastPos = widget->pos();
            DeliverMessage(q, WM_MOVE, 0, PackPoint(lastPos.x(), lastPos.y()));
        }
        return r;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        UINT vk = VirtualKeyOf(ke);
        bool down = e->type() == QEvent::KeyPress;
        if (vk < 256)
            g_keyDown[vk] = down;
        if (vk == 0)
            return base(e);
        UINT scan = ke->nativeScanCode() > 8 ? (ke->nativeScanCode() - 8) & 0xFF : 0;
        UINT flags = scan;
        if (ke->isAutoRepeat() || !down)
            flags |= 0x4000;
        if (!down)
            flags |= 0x8000;
        const bool alt = ke->modifiers() & Qt::AltModifier;
        if (alt)
            flags |= 0x2000;
        UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        LPARAM l = MAKELPARAM(1, flags);
        if (pretranslate(msg, vk, l))
            return true;
        bool r = translate(msg, vk, l);
        if (alive.expired())
            return true;
        if (down && vk == VK_F1 && msg == WM_KEYDOWN) {
            // F1 asks for help on the window with the focus; unanswered, it travels up.
            HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, q->GetDlgCtrlID(), q->m_hWnd, q->GetWindowContextHelpId(), {0, 0}};
            QPoint gp = QCursor::pos();
            hi.MousePos = {gp.x(), gp.y()};
            DeliverMessage(q, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
            if (alive.expired())
                return true;
        }
        if (down && !ke->text().isEmpty()) {
            CString text = FromQt(ke->text());
            for (int i = 0; i < text.GetLength() && !alive.expired(); ++i) {
                UINT ch = static_cast<unsigned char>(text.GetAt(i));
                if (ch >= 0x20 || ch == '\r' || ch == '\b' || ch == 0x1B || ch == '\t')
                    DeliverMessage(q, WM_CHAR, ch, l);
            }
        }
        return r;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint pt = me->position().toPoint();
        UINT flags = MouseFlags(me->buttons(), me->modifiers());
        UINT msg = WM_MOUSEMOVE;
        const bool press = e->type() == QEvent::MouseButtonPress;
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        if (e->type() != QEvent::MouseMove) {
            switch (me->button()) {
            case Qt::LeftButton: msg = dbl ? WM_LBUTTONDBLCLK : press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
            case Qt::RightButton: msg = dbl ? WM_RBUTTONDBLCLK : press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
            case Qt::MiddleButton: msg = dbl ? WM_MBUTTONDBLCLK : press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
            default: return base(e);
            }
        }
        LPARAM l = PackPoint(pt.x(), pt.y());
        if (msg == WM_MOUSEMOVE) {
            // The window chooses its cursor first.
            DeliverMessage(q, WM_SETCURSOR, reinterpret_cast<WPARAM>(q->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            if (alive.expired())
                return true;
        }
        if (pretranslate(msg, flags, l))
            return true;
        return translate(msg, flags, l);
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        QPoint gp = we->globalPosition().toPoint();
        int delta = we->angleDelta().y();
        UINT flags = MouseFlags(we->buttons(), we->modifiers());
        return translate(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(static_cast<SHORT>(delta))), PackPoint(gp.x(), gp.y()));
    }
    case QEvent::Close:
        e->ignore();
        DeliverMessage(q, WM_CLOSE, 0, 0);
        return true;
    case QEvent::FocusIn: {
        bool r = base(e);
        DeliverMessage(q, WM_SETFOCUS, 0, 0);
        if (notifySetFocus && !alive.expired())
            q->NotifyParent(notifySetFocus);
        return r;
    }
    case QEvent::FocusOut: {
        bool r = base(e);
        DeliverMessage(q, WM_KILLFOCUS, 0, 0);
        if (notifyKillFocus && !alive.expired())
            q->NotifyParent(notifyKillFocus);
        return r;
    }
    case QEvent::ToolTip: {
        CString tip = ToolTipTextFor(q);
        if (tip.IsEmpty())
            return base(e);
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), ToQt(tip), widget);
        return true;
    }
    case QEvent::Show:
    case QEvent::Hide: {
        bool r = base(e);
        if (!e->spontaneous())
            DeliverMessage(q, WM_SHOWWINDOW, e->type() == QEvent::Show ? TRUE : FALSE, 0);
        return r;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        bool r = base(e);
        DeliverMessage(q, WM_ACTIVATE, e->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        return r;
    }
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(e);
        return translate(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(q->m_hWnd), PackPoint(ce->globalPos().x(), ce->globalPos().y()));
    }
    default:
        return base(e);
    }
}

// Plain windows: a widget painted from the backing image.
using PlainWidget = Hooked<QWidget>;

} // namespace pellix::ui

using namespace pellix::ui;

// ---------------------------------------------------------------------------------------------
// CWnd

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
        if (!(m_dwStyle & WS_CAPTION) && (m_dwStyle & WS_POPUP))
            f |= Qt::FramelessWindowHint;
        if (m_dwExStyle & WS_EX_TOPMOST)
            f |= Qt::WindowStaysOnTopHint;
        w->setWindowFlags(f);
    }
    d->widget = w;
    g_widgetOwners[w] = this;
    if (d->plain)
        w->setMouseTracking(true); // plain windows hear every mouse move, as Windows sends them
    m_hWnd = RegisterWindow(this, d->port);
    w->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
    w->setEnabled(!(m_dwStyle & WS_DISABLED));
    if (!m_strText.IsEmpty())
        SetWindowText(m_strText);
    OnWidgetCreated();

    auto alive = std::weak_ptr<Port>(d->port);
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
    auto alive = std::weak_ptr<Port>(d->port);
    DeliverMessage(this, WM_DESTROY, 0, 0);
    if (alive.expired() || m_hWnd != h)
        return TRUE;
    // Children first go away with their own WM_DESTROY.
    if (d->widget) {
        std::vector<CWnd*> kids;
        for (QObject* o : d->widget->children())
            if (auto* cw = qobject_cast<QWidget*>(o)) {
                auto it = g_widgetOwners.find(cw);
                if (it != g_widgetOwners.end())
                    kids.push_back(it->second);
            }
        for (CWnd* k : kids)
            if (k->m_hWnd && FindWindowObject(k->m_hWnd) == k)
                k->DestroyWindow();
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
    PostNcDestroy();
    return TRUE;
}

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
    d->plain = prev->d->plain;
    d->className = prev->d->className;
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
    wrapper->d->plain = d->plain;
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

// --- Messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        HWND h = c->m_hWnd;
        CWnd* next = c->GetWindow(GW_HWNDNEXT);
        DeliverMessage(c, message, wParam, lParam);
        if (bDeep && FindWindowObject(h) == c)
            c->SendMessageToDescendants(message, wParam, lParam, TRUE);
        if (FindWindowObject(h) != c) {
            c = next;
            if (!c)
                break;
        }
    }
}

namespace {
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local std::vector<std::pair<const CWnd*, CurrentMessage>> t_current;
} // namespace

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    t_current.push_back({this, {message, wParam, lParam}});
    struct Pop {
        ~Pop() { t_current.pop_back(); }
    } pop;
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r))
        r = DefWindowProc(message, wParam, lParam);
    return r;
}

LRESULT CWnd::Default()
{
    for (auto it = t_current.rbegin(); it != t_current.rend(); ++it)
        if (it->first == this)
            return DefWindowProc(it->second.message, it->second.wParam, it->second.lParam);
    return 0;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    if (!pResult)
        pResult = &dummy;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        AFX_CTLCOLOR cc{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        return OnWndMsg(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&cc), pResult);
    }
    if (message == WM_CTLCOLOR) {
        auto* cc = reinterpret_cast<AFX_CTLCOLOR*>(lParam);
        CWnd* child = FromHandle(cc->hWnd);
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0);
        LRESULT brush = 0;
        if (e) {
            AFX_MSGCALL call{message, wParam, lParam, 0, 0, nullptr, 0, TRUE};
            CallEntry(this, e, call);
            brush = call.lResult;
        }
        // The control's own colouring (reflected) wins when it gives a brush.
        if (child && child != this) {
            LRESULT r = 0;
            if (child->OnChildNotify(WM_CTLCOLOR, wParam, lParam, &r) && r)
                brush = r;
        }
        *pResult = brush;
        return e != nullptr || brush != 0;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    AFX_MSGCALL call{message, wParam, lParam, 0, 0, nullptr, 0, TRUE};
    CallEntry(this, e, call);
    *pResult = call.lResult;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (WndPrivate::QtCall* call = d->current; call && !call->baseRan && call->message == message) {
        // The message was translated from a Qt event: its default is Qt's handling.
        call->baseRan = true;
        call->baseResult = (*call->base)(call->event);
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_ERASEBKGND: {
        CDC* pDC = DCFromHandle(reinterpret_cast<HDC>(wParam));
        if (!pDC || !d->widget)
            return 0;
        CRect rc;
        GetClientRect(&rc);
        QColor c = d->widget->palette().color(d->widget->backgroundRole());
        pDC->FillSolidRect(&rc, RGB(c.red(), c.green(), c.blue()));
        return 1;
    }
    case WM_SETCURSOR:
        // The parent may decide for its children.
        if (CWnd* p = GetParent(); p && !(GetWidget() && GetWidget()->isWindow()))
            return p->SendMessage(message, wParam, lParam);
        return FALSE;
    case WM_HELP:
    case WM_MOUSEWHEEL:
        // Unhandled help and wheel requests travel up to the parent.
        if (CWnd* p = GetParent())
            return p->SendMessage(message, wParam, lParam);
        return 0;
    case WM_SETTEXT:
        SetWindowText(reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return GetWindowText(reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength();
    case WM_SETREDRAW:
        SetRedraw(static_cast<BOOL>(wParam));
        return 0;
    case WM_DRAWITEM: {
        // Owner-drawn controls draw themselves unless the parent handled it.
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        LRESULT r = 0;
        if (CWnd* child = dis ? FromHandle(dis->hwndItem) : nullptr; child && child != this)
            child->OnChildNotify(message, wParam, lParam, &r);
        return r;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        LRESULT r = 0;
        if (CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this)
            child->OnChildNotify(message, wParam, lParam, &r);
        return r;
    }
    default:
        return 0;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    if (hCtl) {
        if (CWnd* ctl = FromHandle(hCtl); ctl && ctl != this && ctl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    } else {
        nCode = CN_COMMAND; // menus and accelerators
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (CWnd* ctl = FromHandle(hdr->hwndFrom); ctl && ctl != this && ctl->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    AFX_NOTIFY n{pResult, hdr};
    // The id is the sender's control id (0 for senders without a window, such as tooltips).
    CWnd* from = FromHandle(hdr->hwndFrom);
    UINT nID = from ? static_cast<UINT>(from->GetDlgCtrlID()) : (hdr->idFrom <= 0xFFFF ? static_cast<UINT>(hdr->idFrom) : 0);
    return OnCmdMsg(nID, MAKELONG(hdr->code & 0xFFFF, WM_NOTIFY), &n, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    if (!pResult)
        pResult = &dummy;
    const AFX_MSGMAP_ENTRY* e = nullptr;
    AFX_MSGCALL call{message, wParam, lParam, static_cast<UINT>(m_nID), 0, pResult, 0, TRUE};
    switch (message) {
    case WM_COMMAND:
        call.nCode = HIWORD(wParam);
        e = FindMessageEntry(GetMessageMap(), WM_COMMAND + PELLIX_REFLECT_BASE, call.nCode, 0);
        break;
    case WM_NOTIFY:
        call.nCode = reinterpret_cast<NMHDR*>(lParam)->code & 0xFFFF;
        e = FindMessageEntry(GetMessageMap(), WM_NOTIFY + PELLIX_REFLECT_BASE, call.nCode, 0);
        break;
    case WM_CTLCOLOR:
        e = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR + PELLIX_REFLECT_BASE, 0, 0);
        if (e) {
            CallEntry(this, e, call);
            *pResult = call.lResult;
            return call.lResult != 0;
        }
        return FALSE;
    default:
        return FALSE;
    }
    if (!e)
        return FALSE;
    return CallEntry(this, e, call);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::NotifyParent(UINT nCode)
{
    if (CWnd* p = GetParent())
        p->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CWnd::NotifyParentNm(NMHDR* pHdr)
{
    pHdr->hwndFrom = m_hWnd;
    pHdr->idFrom = m_nID;
    if (CWnd* p = GetParent())
        return p->SendMessage(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(pHdr));
    return 0;
}

// --- Timers

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

// --- Placement

namespace {
// A dialog's fixed size keeps the user from resizing it, not the program.
void ResizeTopLevel(QWidget* w, int cx, int cy)
{
    const QSize size(std::max(cx, 0), std::max(cy, 0));
    if (w->isWindow() && w->minimumSize() == w->maximumSize())
        w->setFixedSize(size);
    else
        w->resize(size);
}
} // namespace

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL)
{
    if (QWidget* w = GetWidget()) {
        if (w->isWindow())
            w->move(x, y), ResizeTopLevel(w, nWidth, nHeight);
        else
            w->setGeometry(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
        d->SendSizeIfChanged();
    }
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    if (!(nFlags & SWP_NOMOVE))
        w->move(x, y);
    if (!(nFlags & SWP_NOSIZE))
        ResizeTopLevel(w, cx, cy);
    HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr;
    if (!(nFlags & SWP_NOZORDER) && w->isWindow()) {
        if (pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST) || after == HWND_TOPMOST)
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        else if (pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST) || after == HWND_NOTOPMOST)
            w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        w->raise();
    } else if (!(nFlags & SWP_NOZORDER)) {
        w->raise();
    }
    if (nFlags & SWP_SHOWWINDOW)
        w->show();
    if (nFlags & SWP_HIDEWINDOW)
        w->hide();
    if (!(nFlags & SWP_NOACTIVATE) && w->isVisible() && w->isWindow())
        w->activateWindow();
    d->SendSizeIfChanged();
    return TRUE;
}

void CWnd::GetWindowRect(LPRECT r) const
{
    *r = RECT{0, 0, 0, 0};
    if (QWidget* w = GetWidget()) {
        QRect g = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        *r = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
}

void CWnd::GetClientRect(LPRECT r) const
{
    *r = RECT{0, 0, 0, 0};
    if (QWidget* w = GetWidget())
        *r = RECT{0, 0, w->width(), w->height()};
}

void CWnd::ClientToScreen(LPPOINT p) const
{
    if (QWidget* w = GetWidget()) {
        QPoint g = w->mapToGlobal(QPoint(p->x, p->y));
        *p = POINT{g.x(), g.y()};
    }
}

void CWnd::ClientToScreen(LPRECT r) const
{
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT p) const
{
    if (QWidget* w = GetWidget()) {
        QPoint l = w->mapFromGlobal(QPoint(p->x, p->y));
        *p = POINT{l.x(), l.y()};
    }
}

void CWnd::ScreenToClient(LPRECT r) const
{
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT r) const
{
    ClientToScreen(r);
    if (pwndTo)
        pwndTo->ScreenToClient(r);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetOwner();
    QRect area;
    if (owner && owner->GetWidget() && owner->GetWidget()->isVisible())
        area = QRect(owner->GetWidget()->mapToGlobal(QPoint(0, 0)), owner->GetWidget()->size());
    else if (QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isEmpty())
        return;
    QPoint tl = area.center() - QPoint(w->width() / 2, w->height() / 2);
    if (!w->isWindow())
        tl = w->parentWidget()->mapFromGlobal(tl);
    w->move(tl);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    BOOL was = w->isVisible();
    switch (nCmdShow) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: w->showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: w->showNormal(); break;
    default: w->show(); break;
    }
    d->SendSizeIfChanged();
    return was;
}

BOOL CWnd::IsWindowVisible() const
{
    QWidget* w = GetWidget();
    return w && w->isVisible();
}

BOOL CWnd::IsIconic() const
{
    QWidget* w = GetWidget();
    return w && w->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    QWidget* w = GetWidget();
    return w && w->isMaximized();
}

BOOL CWnd::BringWindowToTop()
{
    if (QWidget* w = GetWidget()) {
        w->raise();
        return TRUE;
    }
    return FALSE;
}

// --- State

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    BOOL wasDisabled = !w->isEnabled();
    w->setEnabled(bEnable != FALSE);
    if (bEnable)
        m_dwStyle &= ~WS_DISABLED;
    else
        m_dwStyle |= WS_DISABLED;
    if (wasDisabled != !bEnable)
        DeliverMessage(this, WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget* w = GetWidget();
    return w && w->isEnabled();
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (QWidget* w = GetWidget())
        w->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus()
{
    return FromWidget(QApplication::focusWidget());
}

CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = GetActiveWindow();
    if (QWidget* w = GetWidget())
        w->window()->activateWindow();
    return old;
}

CWnd* CWnd::GetActiveWindow()
{
    return FromWidget(QApplication::activeWindow());
}

BOOL CWnd::SetForegroundWindow()
{
    if (QWidget* w = GetWidget()) {
        w->window()->raise();
        w->window()->activateWindow();
        return TRUE;
    }
    return FALSE;
}

CWnd* CWnd::GetForegroundWindow()
{
    return GetActiveWindow();
}

CWnd* CWnd::GetLastActivePopup() const
{
    if (QWidget* m = QApplication::activeModalWidget())
        if (CWnd* w = FromWidget(m))
            return w;
    return const_cast<CWnd*>(this);
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = GetCapture();
    if (QWidget* w = GetWidget())
        w->grabMouse();
    return old;
}

CWnd* CWnd::GetCapture()
{
    return FromWidget(QWidget::mouseGrabber());
}

DWORD CWnd::GetStyle() const
{
    DWORD s = m_dwStyle & ~(WS_VISIBLE | WS_DISABLED);
    if (QWidget* w = GetWidget()) {
        if (w->isVisible() || (!w->isHidden() && !w->isWindow()))
            s |= WS_VISIBLE;
        if (!w->isEnabled())
            s |= WS_DISABLED;
    }
    return s;
}

DWORD CWnd::GetExStyle() const
{
    return m_dwExStyle;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD old = m_dwStyle;
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    if ((dwRemove | dwAdd) & WS_VISIBLE)
        ShowWindow((m_dwStyle & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
    if ((dwRemove | dwAdd) & WS_DISABLED)
        EnableWindow(!(m_dwStyle & WS_DISABLED));
    if (QWidget* w = GetWidget())
        w->update();
    return old != m_dwStyle;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD old = m_dwExStyle;
    m_dwExStyle = (m_dwExStyle & ~dwRemove) | dwAdd;
    if (QWidget* w = GetWidget(); w && w->isWindow() && ((dwRemove | dwAdd) & WS_EX_TOPMOST)) {
        bool vis = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, (m_dwExStyle & WS_EX_TOPMOST) != 0);
        if (vis)
            w->show();
    }
    return old != m_dwExStyle;
}

// --- Family

CWnd* CWnd::GetParent() const
{
    QWidget* w = GetWidget();
    if (!w)
        return nullptr;
    if (w->isWindow())
        return m_pOwner;
    return FromWidget(w->parentWidget());
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    CWnd* old = GetParent();
    QWidget* w = GetWidget();
    if (w && pWndNewParent && pWndNewParent->GetWidget()) {
        bool vis = !w->isHidden();
        w->setParent(pWndNewParent->GetWidget(), (m_dwStyle & WS_CHILD) ? Qt::Widget : (w->windowFlags() | Qt::Window));
        if (vis)
            w->show();
    }
    return old;
}

CWnd* CWnd::GetTopLevelParent() const
{
    QWidget* w = GetWidget();
    return w ? FromWidget(w->window()) : nullptr;
}

namespace {
std::vector<CWnd*> ChildWindows(const CWnd* parent)
{
    std::vector<CWnd*> out;
    QWidget* w = parent->GetWidget();
    if (!w)
        return out;
    for (QObject* o : w->children()) {
        auto* cw = qobject_cast<QWidget*>(o);
        if (!cw || cw->isWindow())
            continue;
        auto it = g_widgetOwners.find(cw);
        if (it != g_widgetOwners.end() && it->second->m_hWnd)
            out.push_back(it->second);
    }
    return out;
}
} // namespace

CWnd* CWnd::GetDlgItem(int nID) const
{
    for (CWnd* c : ChildWindows(this))
        if (c->GetDlgCtrlID() == nID)
            return c;
    return nullptr;
}

int CWnd::SetDlgCtrlID(int nID)
{
    int old = static_cast<int>(m_nID);
    m_nID = static_cast<UINT>(nID);
    return old;
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    if (nCmd == GW_CHILD) {
        auto kids = ChildWindows(this);
        return kids.empty() ? nullptr : kids.front();
    }
    if (nCmd == GW_OWNER)
        return m_pOwner;
    CWnd* parent = GetParent();
    if (!parent || (GetWidget() && GetWidget()->isWindow()))
        return nullptr;
    auto sibs = ChildWindows(parent);
    auto it = std::find(sibs.begin(), sibs.end(), this);
    if (it == sibs.end())
        return nullptr;
    switch (nCmd) {
    case GW_HWNDNEXT: return (it + 1) != sibs.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it != sibs.begin() ? *(it - 1) : nullptr;
    case GW_HWNDFIRST: return sibs.front();
    case GW_HWNDLAST: return sibs.back();
    default: return nullptr;
    }
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    QWidget* w = GetWidget();
    return w && pWnd && pWnd->GetWidget() && w->isAncestorOf(pWnd->GetWidget());
}

// --- Text

void CWnd::SetWindowText(LPCSTR lpszString)
{
    m_strText = lpszString ? lpszString : "";
    QWidget* w = GetWidget();
    if (!w)
        return;
    if (w->isWindow())
        w->setWindowTitle(ToQt(m_strText));
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(ToQt(m_strText));
}

void CWnd::GetWindowText(CString& rString) const
{
    rString = m_strText;
}

int CWnd::GetWindowText(LPSTR buf, int nMaxCount) const
{
    if (!buf || nMaxCount <= 0)
        return 0;
    CString s;
    GetWindowText(s);
    int n = std::min(s.GetLength(), nMaxCount - 1);
    std::memcpy(buf, s.GetString(), static_cast<size_t>(n));
    buf[n] = '\0';
    return n;
}

int CWnd::GetWindowTextLength() const
{
    CString s;
    GetWindowText(s);
    return s.GetLength();
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString)
{
    if (CWnd* c = GetDlgItem(nID))
        c->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    if (CWnd* c = GetDlgItem(nID))
        c->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    char buf[32];
    if (bSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(nValue));
    else
        std::snprintf(buf, sizeof buf, "%u", nValue);
    SetDlgItemText(nID, buf);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    const char* p = s.GetString();
    while (*p == ' ')
        ++p;
    bool neg = false;
    if (bSigned && *p == '-') {
        neg = true;
        ++p;
    }
    long long v = 0;
    bool any = false;
    while (*p >= '0' && *p <= '9' && v <= 0xFFFFFFFFLL) {
        v = v * 10 + (*p - '0');
        ++p;
        any = true;
    }
    while (*p == ' ')
        ++p;
    bool ok = any && *p == '\0' && (bSigned ? v <= (neg ? 2147483648LL : 2147483647LL) : v <= 0xFFFFFFFFLL);
    if (lpTrans)
        *lpTrans = ok;
    if (!ok)
        return 0;
    return neg ? static_cast<UINT>(-v) : static_cast<UINT>(v);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (CWnd* c = GetDlgItem(nIDButton))
        if (auto* b = qobject_cast<QAbstractButton*>(c->GetWidget()))
            b->setChecked(nCheck == BST_CHECKED);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    if (CWnd* c = GetDlgItem(nIDButton))
        if (auto* b = qobject_cast<QAbstractButton*>(c->GetWidget()))
            return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    m_pFont = pFont;
    if (QWidget* w = GetWidget(); w && pFont && pFont->m_hObject) {
        w->setFont(pellix::ui::QtFontOf(pFont));
        if (bRedraw)
            w->update();
    }
}

CFont* CWnd::GetFont() const
{
    return m_pFont;
}

// --- Painting

void CWnd::Invalidate(BOOL bErase)
{
    if (bErase)
        d->eraseRequested = true;
    if (QWidget* w = GetWidget())
        w->update();
}

void CWnd::InvalidateRect(LPCRECT r, BOOL bErase)
{
    if (!r) {
        Invalidate(bErase);
        return;
    }
    if (bErase)
        d->eraseRequested = true;
    if (QWidget* w = GetWidget())
        w->update(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
}

void CWnd::ValidateRect(LPCRECT) {}

void CWnd::UpdateWindow()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    if (w->isVisible())
        w->repaint();
    else if (d->plain)
        d->PaintPlain(QRegion(w->rect()));
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    if (flags & RDW_INVALIDATE)
        InvalidateRect(lpRectUpdate, (flags & RDW_ERASE) != 0);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    d->redrawLocked = !bRedraw;
    if (QWidget* w = GetWidget())
        w->setUpdatesEnabled(bRedraw != FALSE);
}

BOOL CWnd::LockWindowUpdate()
{
    SetRedraw(FALSE);
    return TRUE;
}

void CWnd::UnlockWindowUpdate()
{
    SetRedraw(TRUE);
    Invalidate();
}

CDC* CWnd::GetDC()
{
    return new CClientDC(this);
}

int CWnd::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}

int CWnd::GetScrollPos(int nBar) const
{
    return (nBar == SB_HORZ || nBar == SB_VERT) ? d->scrollPos[nBar] : 0;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL)
{
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return 0;
    int old = d->scrollPos[nBar];
    d->scrollPos[nBar] = nPos;
    return old;
}

// --- Data, boxes

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const pellix::ui::DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    pellix::ui::EnableToolTipsFor(this, bEnable);
    return TRUE;
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (QWidget* w = GetWidget())
        w->setAcceptDrops(bAccept != FALSE);
}

// --- Default handlers

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnCancelMode() { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }

// ---------------------------------------------------------------------------------------------
// Free functions

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto port = FindPort(hWnd);
    if (!port)
        return FALSE;
    return pellix::ui::PostMessageOwnedImpl(hWnd, message, wParam, nullptr, reinterpret_cast<void*>(lParam));
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return 0;
    if (IsUiThread()) {
        CWnd* w = FindWindowObject(hWnd);
        return w ? DeliverMessage(w, message, wParam, lParam) : 0;
    }
    LRESULT r = 0;
    RunOnUiThreadBlocking([&] {
        if (CWnd* w = FindWindowObject(hWnd))
            r = DeliverMessage(w, message, wParam, lParam);
    });
    return r;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    auto port = FindPort(hWnd);
    if (!port)
        return FALSE;
    std::unique_ptr<Payload> dropped;
    std::lock_guard lock(port->mutex);
    for (auto it = port->queue.begin(); it != port->queue.end(); ++it) {
        bool all = wMsgFilterMin == 0 && wMsgFilterMax == 0;
        if (!all && (it->message < wMsgFilterMin || it->message > wMsgFilterMax))
            continue;
        if (lpMsg)
            *lpMsg = MSG{hWnd, it->message, it->wParam, it->lParam, it->time, {0, 0}};
        if (wRemoveMsg & PM_REMOVE) {
            dropped = std::move(it->payload);
            port->queue.erase(it);
        }
        return TRUE;
    }
    return FALSE;
}

BOOL IsWindow(HWND hWnd)
{
    return hWnd && FindPort(hWnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->IsWindowVisible() : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->IsWindowEnabled() : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->EnableWindow(bEnable) : FALSE;
}

HWND GetParent(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    CWnd* p = w ? w->GetParent() : nullptr;
    return p ? p->m_hWnd : nullptr;
}

HWND GetFocus()
{
    CWnd* w = CWnd::GetFocus();
    return w ? w->m_hWnd : nullptr;
}

HWND SetFocus(HWND hWnd)
{
    HWND old = GetFocus();
    if (CWnd* w = CWnd::FromHandle(hWnd))
        w->SetFocus();
    return old;
}

HWND GetActiveWindow()
{
    CWnd* w = CWnd::GetActiveWindow();
    return w ? w->m_hWnd : nullptr;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->SetForegroundWindow() : FALSE;
}

HWND GetDesktopWindow()
{
    // No window stands for the desktop; callers only use it as "no owner" / for its size.
    return nullptr;
}

BOOL DestroyWindow(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->DestroyWindow() : FALSE;
}

HWND FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName)
{
    for (CWnd* w : AllWindows()) {
        if (!w->m_hWnd || !w->GetWidget() || !w->GetWidget()->isWindow())
            continue;
        if (lpszClassName && w->Private()->className != QString::fromLatin1(lpszClassName).toUpper())
            continue;
        if (lpszWindowName && std::strcmp(w->CachedText().GetString(), lpszWindowName) != 0)
            continue;
        return w->m_hWnd;
    }
    return nullptr;
}

namespace {
struct RegisteredClass {
    WNDCLASSA wc;
    std::string name; // upper case; wc.lpszClassName points here
    ATOM atom;
};
std::mutex g_classMutex;
std::vector<std::unique_ptr<RegisteredClass>> g_classes;
ATOM g_nextAtom = 0xC000;

std::string ClassKey(LPCSTR name)
{
    return QString::fromLatin1(name).toUpper().toStdString();
}

bool IsClassName(LPCSTR name)
{
    return name && reinterpret_cast<uintptr_t>(name) > 0xFFFF && *name;
}
} // namespace

ATOM RegisterClass(const WNDCLASSA* lpWndClass)
{
    if (!lpWndClass || !IsClassName(lpWndClass->lpszClassName))
        return 0;
    std::lock_guard lock(g_classMutex);
    const std::string key = ClassKey(lpWndClass->lpszClassName);
    for (const auto& c : g_classes)
        if (c->name == key)
            return 0;
    auto c = std::make_unique<RegisteredClass>();
    c->wc = *lpWndClass;
    c->name = key;
    c->wc.lpszClassName = c->name.c_str();
    c->wc.lpszMenuName = nullptr; // not kept: the caller's text may not outlive the class
    c->atom = g_nextAtom++;
    ATOM atom = c->atom;
    g_classes.push_back(std::move(c));
    return atom;
}

BOOL AfxRegisterClass(WNDCLASSA* lpWndClass)
{
    if (!lpWndClass)
        return FALSE;
    WNDCLASSA existing{};
    if (GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return RegisterClass(lpWndClass) != 0;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE)
{
    if (!IsClassName(lpClassName))
        return FALSE;
    std::lock_guard lock(g_classMutex);
    const std::string key = ClassKey(lpClassName);
    return std::erase_if(g_classes, [&](const auto& c) { return c->name == key; }) > 0;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, WNDCLASSA* lpWndClass)
{
    if (!IsClassName(lpClassName) || !lpWndClass)
        return FALSE;
    std::lock_guard lock(g_classMutex);
    const std::string key = ClassKey(lpClassName);
    for (const auto& c : g_classes)
        if (c->name == key) {
            *lpWndClass = c->wc;
            lpWndClass->lpszClassName = lpClassName; // the caller's text, as it outlives this call
            return TRUE;
        }
    return FALSE;
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->DefWindowProc(Msg, wParam, lParam) : 0;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return FALSE;
    std::vector<HWND> tops;
    for (CWnd* w : AllWindows())
        if (w->m_hWnd && w->GetWidget() && w->GetWidget()->isWindow())
            tops.push_back(w->m_hWnd);
    // Handles, not objects: a callback may destroy windows.
    for (HWND h : tops)
        if (IsWindow(h) && !lpEnumFunc(h, lParam))
            break;
    return TRUE;
}

HWND WindowFromPoint(POINT Point)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* w = QApplication::widgetAt(Point.x, Point.y); w; w = w->parentWidget()) {
        CWnd* wnd = CWnd::FromWidget(w);
        if (!wnd)
            return nullptr;
        if (wnd->GetWidget()->isVisible() && wnd->GetWidget()->isEnabled())
            return wnd->m_hWnd;
        w = wnd->GetWidget(); // continue above this window's widget
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    CWnd* parent = CWnd::FromHandle(hWndParent);
    if (!parent)
        return nullptr;
    CRect client;
    parent->GetClientRect(&client);
    if (!client.PtInRect(Point))
        return nullptr;
    for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        c->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        if (r.PtInRect(Point))
            return c->m_hWnd;
    }
    return hWndParent;
}

void keybd_event(BYTE, BYTE, DWORD, ULONG_PTR) {}

SHORT GetKeyState(int nVirtKey)
{
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (nVirtKey) {
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = m & Qt::ControlModifier; break;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = m & Qt::ShiftModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = m & Qt::AltModifier; break;
    case VK_LBUTTON: down = QGuiApplication::mouseButtons() & Qt::LeftButton; break;
    case VK_RBUTTON: down = QGuiApplication::mouseButtons() & Qt::RightButton; break;
    default: down = nVirtKey >= 0 && nVirtKey < 256 && g_keyDown[nVirtKey]; break;
    }
    return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vKey)
{
    return GetKeyState(vKey);
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    QPoint p = QCursor::pos();
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

int ShowCursor(BOOL bShow)
{
    static int counter = 0;
    int before = counter;
    counter += bShow ? 1 : -1;
    if (before >= 0 && counter < 0)
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    else if (before < 0 && counter >= 0)
        QGuiApplication::restoreOverrideCursor();
    return counter;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return FALSE;
    w->ClientToScreen(lpPoint);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return FALSE;
    w->ScreenToClient(lpPoint);
    return TRUE;
}

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    long long num = static_cast<long long>(nNumber) * nNumerator;
    long long den = nDenominator;
    const bool negative = (num < 0) != (den < 0);
    num = num < 0 ? -num : num;
    den = den < 0 ? -den : den;
    // Rounded half away from zero.
    long long q = (num + den / 2) / den;
    if (negative)
        q = -q;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}
