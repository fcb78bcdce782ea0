// CWnd: parents, children, siblings and dialog items.
#include "platform/base/Codepage.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/Timers_p.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QApplication>

#include <algorithm>
#include <vector>

using namespace pellix::ui;

// --- Family

CWnd* CWnd::GetParent() const
{
    QWidget* w = GetWidget();
    if (!w)
        return nullptr;
    // A top-level widget has no Qt parent to report, so its owner is returned as the parent.
    if (w->isWindow())
        return m_pOwner;
    return FromWidget(w->parentWidget());
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    // Read before reparenting so the previous parent can be returned.
    CWnd* old = GetParent();
    QWidget* w = GetWidget();
    if (w && pWndNewParent && pWndNewParent->GetWidget()) {
        // Visibility is read first because Qt's setParent hides the widget.
        bool vis = !w->isHidden();
        // With WS_CHILD the widget is embedded in the new parent; without it, the widget keeps its
        // own flags plus Qt::Window and stays a separate window.
        w->setParent(pWndNewParent->GetWidget(), (m_dwStyle & WS_CHILD) ? Qt::Widget : (w->windowFlags() | Qt::Window));
        // A dialog's fixed frame size belongs to top-level windows; a child is sized by its parent.
        if (m_dwStyle & WS_CHILD) {
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        else
            SetTitleOf(w, m_strText);
        // A hidden window stays hidden as a child (Qt would show it with its new parent).
        if (vis)
            w->show();
        else
            w->hide();
    }
    return old;
}

CWnd* CWnd::GetTopLevelParent() const
{
    QWidget* w = GetWidget();
    return w ? FromWidget(w->window()) : nullptr;
}

namespace {
// Lists the direct child widgets in Qt's child order, skipping separate windows and widgets with
// no window object or a null handle. This order is the sibling order used by GetWindow.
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
    // Only direct children are searched; if two share an id, the earlier one in Qt's child order
    // wins.
    for (CWnd* c : ChildWindows(this))
        if (c->GetDlgCtrlID() == nID)
            return c;
    return nullptr;
}

int CWnd::SetDlgCtrlID(int nID)
{
    int old = static_cast<int>(m_nID);
    // The id is only stored, and nothing checks it against the siblings' ids.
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
    // Top-level windows have no siblings here, so the sibling commands give null for them.
    if (!parent || (GetWidget() && GetWidget()->isWindow()))
        return nullptr;
    // The sibling list is built again on each call, so walking n siblings with GW_HWNDNEXT lists
    // the children n times.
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
    // isAncestorOf looks through every level of parents, not only the direct one, but stops at
    // window boundaries, so a widget in a separate top-level window is not counted as a child.
    return w && pWnd && pWnd->GetWidget() && w->isAncestorOf(pWnd->GetWidget());
}
