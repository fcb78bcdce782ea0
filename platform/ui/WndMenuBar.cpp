// CWnd::SetMenu and DrawMenuBar: a window's menu as a bar above its client area.
#include "platform/ui/Menu.h"
#include "platform/ui/Menu_p.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>

namespace {

constexpr const char* kBarName = "pellix-menubar";

// Keeps the bar as wide as its window.
class BarWidthFollower : public QObject {
public:
    explicit BarWidthFollower(QMenuBar* bar) : QObject(bar), m_bar(bar) { bar->parentWidget()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && watched == m_bar->parentWidget())
            m_bar->resize(m_bar->parentWidget()->width(), m_bar->height());
        return false;
    }

private:
    QMenuBar* m_bar;
};

} // namespace

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    m_pMenu = pMenu;
    QWidget* w = GetWidget();
    if (!w)
        return TRUE;
    const int oldTop = pellix::ui::ClientTopOf(w);
    delete w->findChild<QMenuBar*>(kBarName, Qt::FindDirectChildrenOnly);
    int top = 0;
    if (pMenu && pMenu->Data()) {
        auto* bar = new QMenuBar(w);
        bar->setObjectName(kBarName);
        const HWND hwnd = m_hWnd;
        pellix::ui::FillMenuBar(bar, *pMenu->Data(), {hwnd, [hwnd]() -> CMenu* {
                                    CWnd* wnd = pellix::ui::FindWindowObject(hwnd);
                                    return wnd ? wnd->GetMenu() : nullptr;
                                }});
        QObject::connect(bar, &QMenuBar::triggered, bar, [hwnd](QAction* action) {
            if (const UINT id = action->data().toUInt())
                ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        });
        top = bar->sizeHint().height();
        bar->setGeometry(0, 0, w->width(), top);
        new BarWidthFollower(bar);
        bar->show();
        bar->raise();
    }
    w->setProperty("pellixClientTop", top);
    const int delta = top - oldTop;
    if (!delta)
        return TRUE;
    // The children keep their client positions; the client area keeps its size.
    for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->objectName() != QLatin1String(kBarName) && !child->isWindow())
            child->move(child->x(), child->y() + delta);
    if (w->isWindow())
        pellix::ui::ResizeTopLevel(w, w->width(), w->height() + delta);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd)
{
    CWnd* wnd = pellix::ui::FindWindowObject(hWnd);
    if (!wnd)
        return FALSE;
    // The bar is made again from the items; the client area keeps its place when the bar's
    // height stays.
    return wnd->SetMenu(wnd->GetMenu());
}
