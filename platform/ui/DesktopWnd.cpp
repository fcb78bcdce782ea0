// The desktop window: it stands for the virtual screen (every monitor together). Its rectangle
// is the virtual screen's; its device context answers for the screen (resolution, colour depth,
// compatible bitmaps) and draws nowhere. It lives until the process ends.
#include "platform/ui/WndPrivate_p.h"

#include <QGuiApplication>
#include <QScreen>

namespace pellix::ui {

QRect VirtualScreenRect()
{
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->virtualGeometry() : QRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

} // namespace pellix::ui

using namespace pellix::ui;

HWND GetDesktopWindow()
{
    static CWnd* const desktop = [] {
        auto* w = new CWnd;
        WndPrivate* d = w->Private();
        d->desktop = true;
        d->plain = false;
        d->backing = QImage(1, 1, QImage::Format_RGB32);
        d->backing.fill(Qt::white);
        w->m_hWnd = RegisterWindow(w, d->port);
        return w;
    }();
    return desktop->m_hWnd;
}

CWnd* CWnd::GetDesktopWindow()
{
    return FromHandle(::GetDesktopWindow());
}
