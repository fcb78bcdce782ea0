/*
 * Gives control bars their default layout size, which is the widget's size hint or 0 by 0 without
 * a widget, and their visibility from WS_VISIBLE. It finds the docking frame as the first frame
 * met when walking up from the owner through its parents.
 */
#include "platform/ui/ControlBar.h"

#include "platform/ui/FrameWnd.h"

#include <QWidget>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    QWidget* w = GetWidget();
    return w ? CSize(w->sizeHint().width(), w->sizeHint().height()) : CSize(0, 0);
}

BOOL CControlBar::IsVisible() const
{
    return (GetStyle() & WS_VISIBLE) ? TRUE : FALSE;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    for (CWnd* p = GetOwner(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            return f;
    return nullptr;
}
