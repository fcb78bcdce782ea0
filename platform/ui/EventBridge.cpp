// The bridge from Qt events to window messages.
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/Timers_p.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QGroupBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QWheelEvent>

#include <memory>

namespace pellix::ui {

namespace {

// The dropped local files as Windows-1252 paths; empty when anything else is in the drop.
std::vector<CString> LocalFiles(const QMimeData* data)
{
    std::vector<CString> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files.push_back(FromNativePath(url.toLocalFile().toStdString()));
    }
    return files;
}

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

// A key the window with the focus leaves untaken travels on to its parent widgets as the same
// event object. The first window's pass through PreTranslateMessage already went up the whole
// parent chain, so the parents must not run it again (a toggle would toggle back, a step would
// be taken twice). While it travels on to a window of ours the event carries a time stamp of
// ours, so that a new key, even one built at the same address, is never taken for it; each
// window's handlers see the sender's stamp.
struct KeyInFlight {
    const QEvent* event = nullptr;
    quint64 stamp = 0;
    quint64 original = 0;
    QPointer<QWidget> origin;
};
KeyInFlight g_keyInFlight; // UI thread only
quint64 g_keyStamps = 0;
// Far above any real time stamp (milliseconds).
constexpr quint64 kKeyStampBase = quint64(0xF1) << 56;

bool IsPropagatedKey(const QKeyEvent* e, QWidget* widget)
{
    const KeyInFlight& k = g_keyInFlight;
    return k.event == e && k.stamp != 0 && e->timestamp() == k.stamp && k.origin && widget && widget->isAncestorOf(k.origin);
}

// Whether Qt hands the key on to a parent widget of one of our windows.
bool GoesOnToOurWindow(QWidget* widget, const QKeyEvent* e, bool result)
{
    if (result && e->isAccepted())
        return false;
    for (QWidget* w = widget; w && !w->isWindow();) {
        w = w->parentWidget();
        if (w && g_widgetOwners.find(w) != g_widgetOwners.end())
            return true;
    }
    return false;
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
    QRegion toPaint = region - blitOnly - validated;
    blitOnly = QRegion();
    validated = QRegion();
    if (toPaint.isEmpty() || redrawLocked)
        return;
    auto alive = Alive();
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
    // A disabled control keeps its grey text, whatever colour its parent gives.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(group, role, QtColor(text));
    if (fill)
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, QtColor(back));
    widget->setPalette(pal);
    // A group box's brush is for its title; its inside stays the parent's.
    widget->setAutoFillBackground(fill && !qobject_cast<QGroupBox*>(widget.data()));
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
    auto alive = Alive();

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
            // A popup's thin border, which no window manager draws on a window without a title
            // bar: without it a grey box such as the reward's floats on the grey window below.
            const DWORD style = q->GetStyle();
            if (widget->isWindow() && (style & WS_POPUP) && (style & WS_CAPTION) == WS_BORDER) {
                const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
                p.setPen(QColor(GetRValue(frame), GetGValue(frame), GetBValue(frame)));
                p.setBrush(Qt::NoBrush);
                p.drawRect(widget->rect().adjusted(0, 0, -1, -1));
            }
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
        const bool propagated = IsPropagatedKey(ke, widget);
        QPointer<QWidget> origin = widget;
        if (propagated) {
            origin = g_keyInFlight.origin;
            ke->setTimestamp(g_keyInFlight.original);
        }
        g_keyInFlight = {};
        if (!propagated && pretranslate(msg, vk, l))
            return true;
        bool r = translate(msg, vk, l);
        if (alive.expired())
            return true;
        // Help already travelled up from the first window that heard F1.
        if (!propagated && down && vk == VK_F1 && msg == WM_KEYDOWN) {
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
        if (!alive.expired() && GoesOnToOurWindow(widget, ke, r)) {
            g_keyInFlight = {e, kKeyStampBase | ++g_keyStamps, ke->timestamp(), origin};
            ke->setTimestamp(g_keyInFlight.stamp);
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
        // The tool tips of the window (or a parent) that enabled them hear every mouse message.
        RelayMouseToToolTips(q, msg, flags, l);
        if (alive.expired())
            return true;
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
        // A window that hears every mouse move gets its tips through the relay above.
        if (widget->hasMouseTracking())
            return true;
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
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only local files are taken; anything else is refused.
        auto* de = static_cast<QDropEvent*>(e);
        if (!LocalFiles(de->mimeData()).empty())
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        const std::vector<CString> files = LocalFiles(de->mimeData());
        if (files.empty()) {
            de->ignore();
            return true;
        }
        de->acceptProposedAction();
        const QPoint at = de->position().toPoint();
        HDROP drop = MakeDrop(files, POINT{at.x(), at.y()});
        DeliverMessage(q, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        // A window that did not finish the drop leaves it to us.
        DragFinish(drop);
        return true;
    }
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(e);
        return translate(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(q->m_hWnd), PackPoint(ce->globalPos().x(), ce->globalPos().y()));
    }
    default:
        return base(e);
    }
}

} // namespace pellix::ui
