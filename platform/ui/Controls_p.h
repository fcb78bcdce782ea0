#pragma once
// Helpers the control sources share: the Qt widget behind a control, item-data roles and a
// guard that keeps programmatic changes from sending notifications.
#include "platform/ui/Wnd.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QWidget>

#include <functional>

class CDC;

namespace pellix::ui::controls_detail {

// Item data (SetItemData / GetItemData) lives under this role in every Qt item model.
inline constexpr int kDataRole = Qt::UserRole + 1;

// The control's widget as its Qt class, or null.
template <class T>
T* W(const CWnd* w)
{
    return qobject_cast<T*>(w->GetWidget());
}

// The window object that owns a control's widget now, or null. A dialog may take a control over
// (DDX_Control) after it was made, which deletes the object that made it: signal handlers look
// the owner up each time instead of keeping the object that connected them.
inline CWnd* OwnerOf(const QWidget* w)
{
    CWnd* owner = CWnd::FromWidget(w);
    return owner && owner->GetWidget() == w ? owner : nullptr;
}

// The tab bar property that keeps a tab's image index, by position: it follows the widget when
// the control is subclassed. Inserting and deleting tabs move the indices after them.
inline QByteArray TabImageKey(int tab)
{
    return QByteArrayLiteral("img") + QByteArray::number(tab);
}

// Guards notifications while code (not the user) changes a control.
struct Quiet {
    explicit Quiet(QObject* o) : obj(o), was(o ? o->blockSignals(true) : false) {}
    ~Quiet()
    {
        if (obj)
            obj->blockSignals(was);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
    QObject* obj;
    bool was;
};

// The style option a slider paints with (Qt's own is protected).
inline QStyleOptionSlider SliderOption(const QSlider* s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    opt.tickPosition = s->tickPosition();
    opt.tickInterval = s->tickInterval();
    opt.upsideDown = s->invertedAppearance() != (s->orientation() == Qt::Horizontal && s->layoutDirection() == Qt::RightToLeft);
    return opt;
}

// Paints a control through a DC: `draw` gets a DC on an image of the widget's size, filled with
// `background`, which is then shown on the widget. Owner drawing and custom drawing paint so.
void PaintThroughDC(QWidget* w, const QColor& background, const std::function<void(CDC&)>& draw);

// Offers an owner-drawn item to the control's parent (WM_DRAWITEM, which comes back to the
// control's DrawItem unless the parent draws it); without a parent the control draws it.
template <class Control>
void SendDrawItem(Control* c, DRAWITEMSTRUCT& dis)
{
    if (CWnd* p = c->GetParent())
        p->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    else
        c->DrawItem(&dis);
}

// The reflected WM_DRAWITEM of an owner-drawn control: its DrawItem paints the item.
template <class Control>
bool ReflectDrawItem(Control* c, UINT message, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return false;
    c->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return true;
}

// Whether some tool-tip control shows its tip now (ToolTipCtrl.cpp): a control's own tips, which
// share Qt's one tip window, yield to it.
bool AnyToolTipShown();

} // namespace pellix::ui::controls_detail
