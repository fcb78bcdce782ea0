// Tree view, list view, tab control and status bar.
#include "platform/ui/Controls.h"

#include "platform/base/Codepage.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/WndPrivate_p.h"

#include <QApplication>

#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QListView>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>

using namespace pellix::ui;

using namespace pellix::ui::controls_detail;

namespace {
const int kIdRole = Qt::UserRole + 2;
const int kImageRole = Qt::UserRole + 3;
const int kSelImageRole = Qt::UserRole + 4;
// kStateRole + 10 holds a tree item's text from before a label edit; while it holds a value, that
// item's edit is open.
const int kStateRole = Qt::UserRole + 5;
} // namespace

// =============================================================================================
// CTreeCtrl: item handles are numbers looked up in a table, so a stale handle finds nothing.
// The table lives on the widget, not on the object that made it: a dialog may take the tree over
// (DDX_Control), and the items must go with the window to its new owner.

namespace {

// Per-tree state kept on the widget: the handle table, the next handle number, the flag for
// selection changes made by code, the drop target, the borrowed image list and the label edit.
struct TreeState {
    // Handle number to item. An item that is not in the table is unknown to every call, and Forget
    // removes a whole subtree from it.
    std::unordered_map<uintptr_t, QTreeWidgetItem*> items;
    // Numbers start at 0x100 and only grow, so a handle is never null, and the number of a deleted
    // item is not given out again.
    uintptr_t next = 0x100;
    // Set around changes to the current item made by code, so TVN_SELCHANGED reports TVC_UNKNOWN
    // instead of TVC_BYMOUSE.
    bool programmatic = false;
    // Painted with the highlight brush by SelectDropTarget; cleared when its item is deleted.
    HTREEITEM dropTarget = nullptr;
    CImageList* images = nullptr;
    // The label edit: its control while open, and the last one, kept hidden until the next edit
    // because it goes while its own key or focus event is still running.
    std::unique_ptr<CEdit> edit;
    std::unique_ptr<CEdit> retiredEdit;
    // Handle of the item whose label is being edited; null when no edit is open, which
    // GetEditControl checks.
    HTREEITEM editItem = nullptr;
    // A button went down on an item with the tree's own handling: moving it far enough with the
    // button held begins a drag (TVN_BEGINDRAG, TVN_BEGINRDRAG for the right button).
    HTREEITEM pressItem = nullptr;
    QPoint pressPos; // tree coordinates
    Qt::MouseButton pressButton = Qt::NoButton;

    // Shows the picture at the item's kImageRole index; with no list, or an index the list has no
    // image for, the item gets no icon.
    void ShowImage(QTreeWidgetItem* item) const
    {
        if (!images) {
            item->setIcon(0, QIcon());
            return;
        }
        QImage img = images->Image(item->data(0, kImageRole).toInt());
        item->setIcon(0, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
    }
    // Recurses over the whole subtree, as SetImageList needs when a new list replaces the old one.
    void ShowAll(QTreeWidgetItem* item) const
    {
        ShowImage(item);
        for (int i = 0; i < item->childCount(); ++i)
            ShowAll(item->child(i));
    }

    // A stale or foreign handle finds nothing and gives null.
    QTreeWidgetItem* Find(HTREEITEM h) const
    {
        auto it = items.find(reinterpret_cast<uintptr_t>(h));
        return it == items.end() ? nullptr : it->second;
    }
    // Reads the handle number back from kIdRole; a null item gives a null handle, as for a missing
    // parent or no current item.
    static HTREEITEM Handle(const QTreeWidgetItem* item)
    {
        return item ? reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(item->data(0, kIdRole).toULongLong())) : nullptr;
    }
    // Children first, then the item; the QTreeWidgetItems themselves are not deleted here.
    void Forget(QTreeWidgetItem* item)
    {
        for (int i = 0; i < item->childCount(); ++i)
            Forget(item->child(i));
        items.erase(static_cast<uintptr_t>(item->data(0, kIdRole).toULongLong()));
    }
};

// Mouse events of a scroll area's viewport reach the control's window as its own mouse
// messages, in the control's coordinates; the viewport's own handling is their default.
bool RouteViewportMouse(QAbstractScrollArea* area, QEvent* e, const std::function<bool(QEvent*)>& viewportBase)
{
    // Viewport points are mapped into the area's own coordinates: a press at (5,5) in a viewport
    // set 1 pixel in by a frame reaches the window as (6,6).
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        QMouseEvent mapped(me->type(), area->viewport()->mapTo(area, me->position().toPoint()), me->scenePosition(),
                           me->globalPosition(), me->button(), me->buttons(), me->modifiers());
        // The window's message handling sees the mapped copy; the fallback runs the viewport's own
        // handling on the original, unmapped event.
        return DispatchQtEvent(area, &mapped, [&](QEvent*) { return viewportBase(e); });
    }
    case QEvent::ToolTip:
        // The items have no tips of Qt's; the program's come through the tool-tip relay, and
        // Qt's empty answer would hide them.
        return true;
    default: return viewportBase(e);
    }
}

class TreeWidget final : public Hooked<QTreeWidget> {
public:
    explicit TreeWidget(QWidget* parent) : Hooked<QTreeWidget>(parent)
    {
        viewport()->setMouseTracking(true); // every move is a WM_MOUSEMOVE, as on Windows
    }
    // The handle table and the edit state; they live as long as the widget, whichever CTreeCtrl
    // owns it.
    TreeState state;

protected:
    bool viewportEvent(QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            state.pressButton = Qt::NoButton; // armed again only if the press reaches the tree's own handling
        // A move that begins a drag is consumed and never becomes a WM_MOUSEMOVE.
        if (e->type() == QEvent::MouseMove && BeginDragIfMoved(static_cast<QMouseEvent*>(e)))
            return true;
        // The tip for a cut-off label is shown first; the routing below then swallows the ToolTip
        // event.
        if (e->type() == QEvent::ToolTip)
            ShowCutLabel(static_cast<QHelpEvent*>(e));
        return RouteViewportMouse(this, e, [this](QEvent* ev) { return Hooked<QTreeWidget>::viewportEvent(ev); });
    }
    // A label the tree cannot show whole shows whole in a tip over it, as the tree views of the
    // platform do; a tip the program shows (its own tool-tip control) is left alone.
    void ShowCutLabel(const QHelpEvent* e)
    {
        if (AnyToolTipShown())
            return;
        const QModelIndex index = indexAt(e->pos());
        if (!index.isValid())
            return;
        const QRect cell = visualRect(index);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = cell;
        // The width the delegate wants for the whole text is compared with the part of the cell
        // inside the viewport: a cell from x 10 to 109 in an 80-pixel viewport shows 70, so a text
        // that needs 90 gets the tip.
        const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
        const int shown = std::min(cell.right() + 1, viewport()->width()) - cell.left();
        if (needed <= shown)
            return;
        // The tip stays while the mouse is within the cell's rectangle.
        QToolTip::showText(viewport()->mapToGlobal(cell.topLeft()), index.data(Qt::DisplayRole).toString(), viewport(), cell);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Before the base handling runs, records the pressed item, the button (left or right, and
        // only on an item) and the point in tree coordinates.
        QTreeWidgetItem* item = itemAt(e->position().toPoint());
        state.pressItem = TreeState::Handle(item);
        state.pressButton = item && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) ? e->button() : Qt::NoButton;
        state.pressPos = viewport()->mapTo(this, e->position().toPoint());
        Hooked<QTreeWidget>::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release disarms the drag, so a later move without a press never starts one.
        state.pressButton = Qt::NoButton;
        Hooked<QTreeWidget>::mouseReleaseEvent(e);
    }
    // Esc (or any close without a commit) ends the label edit as cancelled.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // The drag starts once the pressed button moved past the drag distance; the move that
    // started it is the drag's, not the tree's (the parent takes the mouse from here).
    bool BeginDragIfMoved(const QMouseEvent* e)
    {
        // Only a move made with the armed button still held can start a drag.
        if (state.pressButton == Qt::NoButton || !(e->buttons() & state.pressButton))
            return false;
        const QPoint at = viewport()->mapTo(this, e->position().toPoint());
        // Manhattan distance from the press point: with a drag distance of 10, a move of (6,5)
        // starts the drag and a move of (4,5) does not.
        if ((at - state.pressPos).manhattanLength() < QApplication::startDragDistance())
            return false;
        const Qt::MouseButton button = state.pressButton;
        // Disarmed before the parent is told, so moves during the parent's drag never send a
        // second TVN_BEGINDRAG.
        state.pressButton = Qt::NoButton;
        QTreeWidgetItem* item = state.Find(state.pressItem);
        CWnd* self = OwnerOf(this);
        // If the item was deleted since the press, or the widget has no owner, the move goes on as
        // an ordinary move.
        if (!item || !self)
            return false;
        NMTREEVIEW nm{};
        nm.hdr.code = button == Qt::RightButton ? TVN_BEGINRDRAG : TVN_BEGINDRAG;
        nm.action = 0;
        nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        nm.itemNew.hItem = state.pressItem;
        nm.itemNew.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toULongLong());
        nm.itemNew.state = item->isSelected() ? TVIS_SELECTED : 0;
        // ptDrag is the press point, not where the mouse is now.
        nm.ptDrag = POINT{state.pressPos.x(), state.pressPos.y()};
        self->NotifyParentNm(&nm.hdr);
        return true;
    }
};

// A finished label edit (the item's text set by the editor): the parent may refuse the new text.
void OfferTreeLabel(TreeWidget* t, QTreeWidgetItem* item)
{
    // Nothing is offered unless EditLabel stored the old text, so text changes made by code never
    // reach the parent as an edit.
    if (!item->data(0, kStateRole + 10).isValid())
        return;
    QString old = item->data(0, kStateRole + 10).toString();
    // Cleared before the parent is asked, so an itemChanged raised during or after the answer
    // finds no edit to offer.
    item->setData(0, kStateRole + 10, QVariant());
    CString text = FromQt(item->text(0));
    const HTREEITEM h = TreeState::Handle(item);
    NMTVDISPINFOA nm{};
    nm.hdr.code = TVN_ENDLABELEDIT;
    nm.item.hItem = h;
    nm.item.mask = TVIF_TEXT;
    // The text points into the local CString and is valid only during the parent's answer.
    nm.item.pszText = const_cast<LPSTR>(text.GetString());
    nm.item.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toULongLong());
    QPointer<QTreeWidget> alive(t);
    CWnd* self = OwnerOf(t);
    // A nonzero answer accepts the new text; a widget with no owner counts as a refusal.
    const bool accepted = self && self->NotifyParentNm(&nm.hdr);
    // The parent's answer may have deleted the item, or the whole control.
    QTreeWidgetItem* still = alive ? t->state.Find(h) : nullptr;
    if (!still)
        return;
    if (!accepted) {
        Quiet q(t);
        // On refusal, the text from before the edit comes back.
        still->setText(0, old);
    }
    // The item is editable only during an edit, so the next edit must come through EditLabel
    // again.
    still->setFlags(still->flags() & ~Qt::ItemIsEditable);
}

// Sends TVN_ENDLABELEDIT for a label edit that ends without a commit (pszText null).
void CancelTreeLabelEdit(TreeWidget* t)
{
    TreeState& s = t->state;
    QTreeWidgetItem* item = s.Find(s.editItem);
    const HTREEITEM h = s.editItem;
    // Cleared first, so a second close finds no edit to cancel.
    s.editItem = nullptr;
    // An item deleted during the edit gets no notice.
    if (!item || !item->data(0, kStateRole + 10).isValid())
        return;
    {
        Quiet q(t);
        item->setData(0, kStateRole + 10, QVariant());
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    NMTVDISPINFOA nm{};
    nm.hdr.code = TVN_ENDLABELEDIT;
    nm.item.hItem = h;
    nm.item.mask = TVIF_TEXT;
    nm.item.pszText = nullptr;
    nm.item.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toULongLong());
    if (CWnd* self = OwnerOf(t))
        self->NotifyParentNm(&nm.hdr);
}

void TreeWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tells whether the widget still exists after the base close, before it is used again.
    QPointer<TreeWidget> alive(this);
    Hooked<QTreeWidget>::closeEditor(editor, hint);
    if (alive)
        CancelTreeLabelEdit(this); // nothing left to cancel after a commit
}

// The tree's label editor is a CEdit, so GetEditControl works while the label is edited; its
// commit sets the item's text, which the tree's itemChanged handler offers the parent.
class TreeLabelDelegate final : public QStyledItemDelegate {
public:
    explicit TreeLabelDelegate(TreeWidget* t) : QStyledItemDelegate(t), m_tree(t) {}

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TreeWidget* t = m_tree;
        CWnd* self = OwnerOf(t);
        QTreeWidgetItem* item = t->itemFromIndex(index);
        if (!self || !item)
            return nullptr;
        TreeState& s = t->state;
        // The previous edit's editor is deleted only here, when none of its own events can still
        // be running.
        s.retiredEdit.reset();
        auto edit = std::make_unique<CEdit>();
        const QRect r = EditorRect(option, index);
        // A CEdit child of the tree's window, placed over the label; QRect's right and bottom are
        // inclusive and RECT's are not, hence the +1.
        if (!edit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), self, 1))
            return nullptr;
        edit->SetWindowText(FromQt(item->text(0)));
        // All of the text is selected, so typing replaces the label.
        edit->SetSel(0, -1);
        s.edit = std::move(edit);
        s.editItem = TreeState::Handle(item);
        // Qt uses the CEdit's widget as the editor, while the CEdit stays owned by the tree state.
        return s.edit->GetWidget();
    }
    // The text was put in when the editor was made.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex& index) const override
    {
        TreeWidget* t = m_tree;
        TreeState& s = t->state;
        QTreeWidgetItem* item = t->itemFromIndex(index);
        // Only the item that the open edit belongs to takes the text.
        if (!s.edit || !item || TreeState::Handle(item) != s.editItem)
            return;
        CString text;
        s.edit->GetWindowText(text);
        // Cleared before the text is set, so the edit is over (GetEditControl gives null) when the
        // parent is asked.
        s.editItem = nullptr;
        const QString now = ToQt(text.GetString());
        if (item->text(0) == now)
            OfferTreeLabel(t, item); // Qt stays quiet about an unchanged text; the parent is told
        else
            item->setText(0, now);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        editor->setGeometry(EditorRect(option, index));
        editor->raise();
    }
    void destroyEditor(QWidget* editor, const QModelIndex&) const override
    {
        TreeState& s = m_tree->state;
        if (s.edit && s.edit->GetWidget() == editor) {
            // Hidden and kept rather than deleted; createEditor deletes it at the next edit.
            editor->hide();
            s.retiredEdit = std::move(s.edit);
        }
    }

private:
    // Right of the node's picture, where its text starts, as on Windows.
    QRect EditorRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QRect r = option.rect;
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QRect text = m_tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, m_tree);
        // The rectangle moves only when the style puts the text's start inside the cell; the edit
        // then starts 2 pixels left of the text.
        if (text.isValid() && text.left() > r.left() && text.left() < r.right())
            r.setLeft(text.left() - 2);
        // The option's rectangle is in viewport coordinates and is mapped to the tree's, where the
        // editor is placed.
        r.moveTopLeft(m_tree->viewport()->mapTo(m_tree, r.topLeft()));
        return r;
    }
    TreeWidget* m_tree;
};

// Null when the window's widget is not a TreeWidget; every tree call below then fails or gives its
// empty result.
TreeWidget* TreeOf(const CWnd* w)
{
    return dynamic_cast<TreeWidget*>(w->GetWidget());
}

TreeState* StateOf(const CWnd* w)
{
    TreeWidget* t = TreeOf(w);
    return t ? &t->state : nullptr;
}

QTreeWidgetItem* FindItem(const CWnd* w, HTREEITEM h)
{
    const TreeState* s = StateOf(w);
    return s ? s->Find(h) : nullptr;
}

// 0 for a null item, as for a missing old or new selection.
LPARAM ItemParam(const QTreeWidgetItem* item)
{
    return item ? static_cast<LPARAM>(item->data(0, kDataRole).toULongLong()) : 0;
}

} // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CTreeCtrl::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    Private()->plain = false;
    auto* t = new TreeWidget(parent);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    // Qt has one switch for root decoration; either style bit turns it on.
    t->setRootIsDecorated((dwStyle & (TVS_LINESATROOT | TVS_HASBUTTONS)) != 0);
    // Label edits start only through EditLabel.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate makes CEdit editors and passes committed text on to the parent.
    t->setItemDelegate(new TreeLabelDelegate(t));
    return t;
}

void CTreeCtrl::OnWidgetCreated()
{
    // The handlers notify through the widget's present owner: the object that connected them
    // may have been replaced (subclassed) and deleted since.
    TreeWidget* t = TreeOf(this);
    if (!t)
        return;
    // Each handler finds its CWnd through OwnerOf(t) when the signal comes, and does nothing when
    // the widget has no owner.
    QObject::connect(t, &QTreeWidget::currentItemChanged, t, [t](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
        CWnd* self = OwnerOf(t);
        if (!self)
            return;
        NMTREEVIEW nm{};
        nm.hdr.code = TVN_SELCHANGED;
        nm.action = t->state.programmatic ? TVC_UNKNOWN : TVC_BYMOUSE;
        nm.itemOld.hItem = TreeState::Handle(prev);
        nm.itemOld.lParam = ItemParam(prev);
        nm.itemNew.hItem = TreeState::Handle(cur);
        nm.itemNew.lParam = ItemParam(cur);
        nm.itemNew.mask = nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        self->NotifyParentNm(&nm.hdr);
    });
    // TVN_ITEMEXPANDED with TVE_EXPAND or TVE_COLLAPSE as its action, for each expansion change
    // the widget signals.
    auto expanded = [t](QTreeWidgetItem* item, UINT action) {
        CWnd* self = OwnerOf(t);
        if (!self)
            return;
        NMTREEVIEW nm{};
        nm.hdr.code = TVN_ITEMEXPANDED;
        nm.action = action;
        nm.itemNew.hItem = TreeState::Handle(item);
        nm.itemNew.lParam = ItemParam(item);
        self->NotifyParentNm(&nm.hdr);
    };
    QObject::connect(t, &QTreeWidget::itemExpanded, t, [expanded](QTreeWidgetItem* i) { expanded(i, TVE_EXPAND); });
    QObject::connect(t, &QTreeWidget::itemCollapsed, t, [expanded](QTreeWidgetItem* i) { expanded(i, TVE_COLLAPSE); });
    // The click notices carry only their code, without an item.
    auto click = [t](UINT code) {
        NMHDR h{};
        h.code = code;
        if (CWnd* self = OwnerOf(t))
            self->NotifyParentNm(&h);
    };
    QObject::connect(t, &QTreeWidget::itemClicked, t, [click](QTreeWidgetItem*, int) { click(NM_CLICK); });
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [click](QTreeWidgetItem*, int) { click(NM_DBLCLK); });
    // A changed item text is offered to the parent; OfferTreeLabel ignores changes made outside a
    // label edit.
    QObject::connect(t, &QTreeWidget::itemChanged, t, [t](QTreeWidgetItem* item, int) { OfferTreeLabel(t, item); });
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* is)
{
    TreeWidget* t = TreeOf(this);
    if (!t || !is)
        return nullptr;
    TreeState& s = t->state;
    QTreeWidgetItem* parent = nullptr;
    // A null parent or TVI_ROOT inserts at the top level; an unknown parent handle fails.
    if (is->hParent && is->hParent != TVI_ROOT) {
        parent = s.Find(is->hParent);
        if (!parent)
            return nullptr;
    }
    int count = parent ? parent->childCount() : t->topLevelItemCount();
    int at = count;
    CString text = (is->item.mask & TVIF_TEXT) && is->item.pszText ? CString(is->item.pszText) : CString();
    // TVI_FIRST puts the item first; TVI_SORT puts it before the first sibling whose text compares
    // greater without case; an existing sibling puts it right after that sibling; any other value
    // (TVI_LAST, an unknown handle, or an item under another parent) puts it at the end.
    if (is->hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (is->hInsertAfter == TVI_SORT) {
        at = 0;
        // Example: siblings "apple" and "Cherry" and a new "banana": "apple" is not greater and
        // "Cherry" is, so the item goes at 1. An equal text goes after its equals.
        while (at < count) {
            QTreeWidgetItem* c = parent ? parent->child(at) : t->topLevelItem(at);
            if (pellix::Cp1252CompareNoCase(FromQt(c->text(0)).View(), text.View()) > 0)
                break;
            ++at;
        }
    } else if (is->hInsertAfter && is->hInsertAfter != TVI_LAST) {
        QTreeWidgetItem* after = s.Find(is->hInsertAfter);
        if (after && after->parent() == parent)
            at = (parent ? parent->indexOfChild(after) : t->indexOfTopLevelItem(after)) + 1;
    }
    auto* item = new QTreeWidgetItem;
    // The handle is stored on the item and in the table before insertion, so signals raised by the
    // insertion can already find it.
    uintptr_t id = s.next++;
    item->setData(0, kIdRole, QVariant::fromValue<qulonglong>(id));
    item->setText(0, ToQt(text));
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>((is->item.mask & TVIF_PARAM) ? static_cast<qulonglong>(is->item.lParam) : 0));
    item->setData(0, kImageRole, (is->item.mask & TVIF_IMAGE) ? is->item.iImage : 0);
    item->setData(0, kSelImageRole, (is->item.mask & TVIF_SELECTEDIMAGE) ? is->item.iSelectedImage : 0);
    // Shows an expander on an item that has no children yet.
    if ((is->item.mask & TVIF_CHILDREN) && is->item.cChildren)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    s.items[id] = item;
    s.ShowImage(item);
    Quiet q(t);
    if (parent)
        parent->insertChild(at, item);
    else
        t->insertTopLevelItem(at, item);
    // Only the bold bit of the item's state is applied at insertion.
    if ((is->item.mask & TVIF_STATE) && (is->item.stateMask & TVIS_BOLD)) {
        QFont f = item->font(0);
        f.setBold(is->item.state & TVIS_BOLD);
        item->setFont(0, f);
    }
    return reinterpret_cast<HTREEITEM>(id);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    // Builds a TVINSERTSTRUCT with only the text in its mask; the other fields stay zero.
    TVINSERTSTRUCT is{};
    is.hParent = hParent;
    is.hInsertAfter = hInsertAfter;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&is);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    // As the text-only form, with the two image indices added to the mask.
    TVINSERTSTRUCT is{};
    is.hParent = hParent;
    is.hInsertAfter = hInsertAfter;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    is.item.pszText = const_cast<LPSTR>(lpszItem);
    is.item.iImage = nImage;
    is.item.iSelectedImage = nSelectedImage;
    return InsertItem(&is);
}

namespace {
// TVN_DELETEITEM for an item and everything below it, children first, while they still exist
// (the parent frees what the item data points to).
void NotifyItemDeleted(CTreeCtrl* tree, HTREEITEM hItem)
{
    // Children are reported before their parent, depth first: for A with children B and C, the
    // order is B, C, A.
    for (HTREEITEM c = tree->GetChildItem(hItem); c; c = tree->GetNextSiblingItem(c))
        NotifyItemDeleted(tree, c);
    NMTREEVIEW nm{};
    nm.hdr.code = TVN_DELETEITEM;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = hItem;
    // The data is read while the item still exists, so the parent can free what it points to.
    nm.itemOld.lParam = static_cast<LPARAM>(tree->GetItemData(hItem));
    tree->NotifyParentNm(&nm.hdr);
}
} // namespace

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    // A null handle or TVI_ROOT empties the whole tree.
    if (hItem == TVI_ROOT || !hItem)
        return DeleteAllItems();
    // The parent hears of every item that goes while the items are still there to be asked.
    if (IsValidItem(hItem))
        NotifyItemDeleted(this, hItem);
    TreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = t ? t->state.Find(hItem) : nullptr;
    if (!item)
        return FALSE;
    // Removed from the table before deletion, so no handle in the subtree resolves any more.
    t->state.Forget(item);
    if (t->state.dropTarget == hItem)
        t->state.dropTarget = nullptr;
    // The selection may move away from the item: the parent hears of it and may, in its
    // answer, destroy the whole control.
    QPointer<QTreeWidget> alive(t);
    // The selection move caused by the deletion is reported as TVC_UNKNOWN.
    t->state.programmatic = true;
    // Deleting a QTreeWidgetItem takes it and its children out of the tree.
    delete item;
    // The flag is reset only on a widget that still exists.
    if (alive)
        t->state.programmatic = false;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    TreeWidget* t = TreeOf(this);
    if (!t)
        return FALSE;
    QPointer<QTreeWidget> alive(t);
    // Each top-level subtree is reported in turn; the loop stops if an answer destroyed the tree.
    for (HTREEITEM h = GetRootItem(); h && alive; h = GetNextSiblingItem(h))
        NotifyItemDeleted(this, h);
    if (!alive)
        return TRUE;
    // The table is emptied before clear(); next keeps growing, so old handles stay dead.
    t->state.items.clear();
    t->state.dropTarget = nullptr;
    t->state.programmatic = true;
    t->clear();
    if (alive)
        t->state.programmatic = false;
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    const TreeState* s = StateOf(this);
    // Counts every item at every depth, from the handle table.
    return s ? static_cast<UINT>(s->items.size()) : 0;
}

BOOL CTreeCtrl::IsValidItem(HTREEITEM hItem) const
{
    return FindItem(this, hItem) != nullptr;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    return i ? FromQt(i->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCSTR lpszItem)
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i)
        return FALSE;
    Quiet q(W<QTreeWidget>(this));
    i->setText(0, ToQt(lpszItem));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    return i ? static_cast<DWORD_PTR>(i->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i)
        return FALSE;
    Quiet q(W<QTreeWidget>(this));
    i->setData(0, kDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i)
        return FALSE;
    nImage = i->data(0, kImageRole).toInt();
    nSelectedImage = i->data(0, kSelImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i)
        return FALSE;
    Quiet q(W<QTreeWidget>(this));
    i->setData(0, kImageRole, nImage);
    i->setData(0, kSelImageRole, nSelectedImage);
    // The new picture is shown at once.
    StateOf(this)->ShowImage(i);
    return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    TreeWidget* t = TreeOf(this);
    // Only the normal list (type 0) is kept; any other type gives null and changes nothing.
    if (!t || nImageListType != 0 /* TVSIL_NORMAL */)
        return nullptr;
    CImageList* old = t->state.images;
    t->state.images = pImageList;
    // The icon size follows the new list; a null list keeps the old size and clears every icon.
    if (pImageList)
        t->setIconSize(QSize(pImageList->GetIconSize().cx, pImageList->GetIconSize().cy));
    Quiet q(t);
    // Every item at every depth takes its picture from the new list.
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        t->state.ShowAll(t->topLevelItem(i));
    return old;
}

CImageList* CTreeCtrl::GetImageList(UINT nImageList) const
{
    const TreeState* s = StateOf(this);
    return nImageList == 0 && s ? s->images : nullptr;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i)
        return 0;
    UINT s = 0;
    if (i->isSelected())
        s |= TVIS_SELECTED;
    // Bold is read back from the item's font, where InsertItem and SetItemState put it.
    if (i->font(0).bold())
        s |= TVIS_BOLD;
    if (i->isExpanded())
        s |= TVIS_EXPANDED;
    if (StateOf(this)->dropTarget == hItem)
        s |= TVIS_DROPHILITED;
    // Only the bits asked for: GetItemState(h, TVIS_BOLD) on a selected bold item gives TVIS_BOLD
    // alone.
    return s & nStateMask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i)
        return FALSE;
    Quiet q(W<QTreeWidget>(this));
    if (nStateMask & TVIS_BOLD) {
        QFont f = i->font(0);
        f.setBold(nState & TVIS_BOLD);
        i->setFont(0, f);
    }
    // The drop highlight moves here from any other item, or goes when the bit is cleared.
    if (nStateMask & TVIS_DROPHILITED)
        SelectDropTarget((nState & TVIS_DROPHILITED) ? hItem : nullptr);
    // This changes the selection, not the current item that GetSelectedItem returns.
    if (nStateMask & TVIS_SELECTED)
        i->setSelected(nState & TVIS_SELECTED);
    if (nStateMask & TVIS_EXPANDED)
        i->setExpanded(nState & TVIS_EXPANDED);
    return TRUE;
}

BOOL CTreeCtrl::GetItem(TVITEM* p) const
{
    if (!p)
        return FALSE;
    QTreeWidgetItem* i = FindItem(this, p->hItem);
    if (!i)
        return FALSE;
    // Copies at most cchTextMax - 1 bytes and terminates; a cchTextMax of 1 gives an empty string.
    if (p->mask & TVIF_TEXT && p->pszText && p->cchTextMax > 0) {
        CString t = FromQt(i->text(0));
        int n = std::min(t.GetLength(), p->cchTextMax - 1);
        std::memcpy(p->pszText, t.GetString(), static_cast<size_t>(n));
        p->pszText[n] = '\0';
    }
    if (p->mask & TVIF_PARAM)
        p->lParam = static_cast<LPARAM>(i->data(0, kDataRole).toULongLong());
    if (p->mask & TVIF_IMAGE)
        p->iImage = i->data(0, kImageRole).toInt();
    if (p->mask & TVIF_SELECTEDIMAGE)
        p->iSelectedImage = i->data(0, kSelImageRole).toInt();
    if (p->mask & TVIF_STATE)
        p->state = GetItemState(p->hItem, p->stateMask ? p->stateMask : 0xFFFFFFFFu);
    if (p->mask & TVIF_CHILDREN)
        p->cChildren = i->childCount() > 0 || i->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator ? 1 : 0;
    return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* p)
{
    if (!p)
        return FALSE;
    QTreeWidgetItem* i = FindItem(this, p->hItem);
    if (!i)
        return FALSE;
    Quiet q(W<QTreeWidget>(this));
    if (p->mask & TVIF_TEXT)
        i->setText(0, ToQt(p->pszText));
    if (p->mask & TVIF_PARAM)
        i->setData(0, kDataRole, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(p->lParam)));
    if (p->mask & TVIF_IMAGE) {
        i->setData(0, kImageRole, p->iImage);
        // Only the normal picture is shown again; the selected index is just stored.
        StateOf(this)->ShowImage(i);
    }
    if (p->mask & TVIF_SELECTEDIMAGE)
        i->setData(0, kSelImageRole, p->iSelectedImage);
    if (p->mask & TVIF_CHILDREN)
        i->setChildIndicatorPolicy(p->cChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // State goes through SetItemState, so the bold font and the drop target are handled the same
    // way there.
    if (p->mask & TVIF_STATE)
        SetItemState(p->hItem, p->state, p->stateMask);
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    return i && (i->childCount() > 0 || i->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    auto* t = W<QTreeWidget>(this);
    // The first top-level item, or null in an empty tree.
    return t && t->topLevelItemCount() ? TreeState::Handle(t->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    return i ? TreeState::Handle(i->parent()) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    // A null handle or TVI_ROOT asks for the first top-level item.
    if (hItem == TVI_ROOT || !hItem)
        return GetRootItem();
    QTreeWidgetItem* i = FindItem(this, hItem);
    return i && i->childCount() ? TreeState::Handle(i->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    auto* t = W<QTreeWidget>(this);
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i || !t)
        return nullptr;
    QTreeWidgetItem* p = i->parent();
    // Top-level items have no parent item, so their index is asked of the tree.
    int idx = p ? p->indexOfChild(i) : t->indexOfTopLevelItem(i);
    int n = p ? p->childCount() : t->topLevelItemCount();
    if (idx + 1 >= n)
        return nullptr;
    return TreeState::Handle(p ? p->child(idx + 1) : t->topLevelItem(idx + 1));
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    auto* t = W<QTreeWidget>(this);
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i || !t)
        return nullptr;
    QTreeWidgetItem* p = i->parent();
    int idx = p ? p->indexOfChild(i) : t->indexOfTopLevelItem(i);
    if (idx <= 0)
        return nullptr;
    return TreeState::Handle(p ? p->child(idx - 1) : t->topLevelItem(idx - 1));
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    // Only these codes are known; any other gives null.
    switch (nCode) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(hItem);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(hItem);
    case TVGN_PARENT: return GetParentItem(hItem);
    case TVGN_CHILD: return GetChildItem(hItem);
    // The caret is Qt's current item, not the set of selected items.
    case TVGN_CARET: return GetSelectedItem();
    case TVGN_DROPHILITE: return GetDropHilightItem();
    default: return nullptr;
    }
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    auto* t = W<QTreeWidget>(this);
    return t ? TreeState::Handle(t->currentItem()) : nullptr;
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    const TreeState* s = StateOf(this);
    return s ? s->dropTarget : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    TreeWidget* t = TreeOf(this);
    if (!t)
        return FALSE;
    // A null handle clears the current item; an unknown one fails.
    QTreeWidgetItem* i = hItem ? t->state.Find(hItem) : nullptr;
    if (hItem && !i)
        return FALSE;
    // The parent hears of the change and may destroy the control in its answer.
    QPointer<QTreeWidget> alive(t);
    t->state.programmatic = true;
    t->setCurrentItem(i);
    if (alive)
        t->state.programmatic = false;
    return TRUE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    TreeState* s = StateOf(this);
    if (!s)
        return FALSE;
    // The old target loses its highlight; an unknown new handle leaves no target at all.
    if (QTreeWidgetItem* old = s->Find(s->dropTarget))
        old->setBackground(0, QBrush());
    s->dropTarget = s->Find(hItem) ? hItem : nullptr;
    if (QTreeWidgetItem* i = s->Find(s->dropTarget))
        i->setBackground(0, QApplication::palette().highlight());
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!i)
        return FALSE;
    // Bits above the low two are ignored; low bits that match no case fail.
    switch (nCode & 0x3) {
    case TVE_EXPAND: i->setExpanded(true); break;
    case TVE_COLLAPSE: i->setExpanded(false); break;
    case TVE_TOGGLE: i->setExpanded(!i->isExpanded()); break;
    default: return FALSE;
    }
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    auto* t = W<QTreeWidget>(this);
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!t || !i)
        return FALSE;
    // Every ancestor is opened first, so scrollToItem has a visible row to reach.
    for (QTreeWidgetItem* p = i->parent(); p; p = p->parent())
        p->setExpanded(true);
    t->scrollToItem(i);
    return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT r, BOOL) const
{
    auto* t = W<QTreeWidget>(this);
    QTreeWidgetItem* i = FindItem(this, hItem);
    if (!t || !i || !r)
        return FALSE;
    QRect q = t->visualItemRect(i);
    // An item inside a collapsed parent has an empty rectangle, and the call fails.
    if (q.isEmpty())
        return FALSE;
    // Mapped from the viewport to the control, the coordinates HitTest maps back from.
    QPoint o = t->viewport()->mapTo(t, q.topLeft());
    *r = RECT{o.x(), o.y(), o.x() + q.width(), o.y() + q.height()};
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    auto* t = W<QTreeWidget>(this);
    if (!t)
        return nullptr;
    // pt is in control coordinates, while itemAt takes viewport ones.
    QTreeWidgetItem* i = t->itemAt(t->viewport()->mapFrom(t, QPoint(pt.x, pt.y)));
    if (pFlags)
        *pFlags = i ? 0x0004 /* TVHT_ONITEMLABEL */ : 0x0001 /* TVHT_NOWHERE */;
    return TreeState::Handle(i);
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    TreeWidget* t = TreeOf(this);
    if (!t)
        return FALSE;
    // A null handle or TVI_ROOT sorts the top level.
    QTreeWidgetItem* p = (hItem && hItem != TVI_ROOT) ? t->state.Find(hItem) : t->invisibleRootItem();
    if (!p)
        return FALSE;
    // takeChildren removes every child and addChildren puts them back in the new order;
    // stable_sort keeps equal texts in their old order.
    QList<QTreeWidgetItem*> kids = p->takeChildren();
    std::stable_sort(kids.begin(), kids.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return pellix::Cp1252CompareNoCase(FromQt(a->text(0)).View(), FromQt(b->text(0)).View()) < 0;
    });
    p->addChildren(kids);
    return TRUE;
}

BOOL CTreeCtrl::SortChildrenCB(HTREEITEM hParent, int (*pfn)(LPARAM, LPARAM, LPARAM), LPARAM lParamSort)
{
    TreeWidget* t = TreeOf(this);
    if (!t || !pfn)
        return FALSE;
    QTreeWidgetItem* p = (hParent && hParent != TVI_ROOT) ? t->state.Find(hParent) : t->invisibleRootItem();
    if (!p)
        return FALSE;
    // Taking the children out can move the current item, so it is set again after the sort.
    QTreeWidgetItem* cur = t->currentItem();
    QList<QTreeWidgetItem*> kids = p->takeChildren();
    std::stable_sort(kids.begin(), kids.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        // pfn gets the two items' lParams and lParamSort; a negative result puts the first one
        // first.
        return pfn(static_cast<LPARAM>(a->data(0, kDataRole).toULongLong()), static_cast<LPARAM>(b->data(0, kDataRole).toULongLong()),
                   lParamSort) < 0;
    });
    p->addChildren(kids);
    if (cur) {
        Quiet q(t);
        t->setCurrentItem(cur);
    }
    return TRUE;
}

BOOL CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    TreeWidget* t = TreeOf(this);
    QTreeWidgetItem* i = t ? t->state.Find(hItem) : nullptr;
    if (!i)
        return FALSE;
    NMTVDISPINFOA nm{};
    nm.hdr.code = TVN_BEGINLABELEDIT;
    nm.item.hItem = hItem;
    nm.item.lParam = static_cast<LPARAM>(i->data(0, kDataRole).toULongLong());
    QPointer<QTreeWidget> alive(t);
    if (NotifyParentNm(&nm.hdr))
        return FALSE; // the parent refused
    // The parent's answer may have deleted the item, or the control.
    if (!alive || t->state.Find(hItem) != i)
        return FALSE;
    {
        Quiet q(t);
        // The item becomes editable and keeps its old text in kStateRole + 10; together these mark
        // the edit as open for OfferTreeLabel and CancelTreeLabelEdit.
        i->setFlags(i->flags() | Qt::ItemIsEditable);
        i->setData(0, kStateRole + 10, i->text(0));
    }
    // editItem opens the delegate's CEdit even though the tree's edit triggers are off.
    t->editItem(i, 0);
    return TRUE;
}

CEdit* CTreeCtrl::GetEditControl() const
{
    const TreeState* s = StateOf(this);
    // Null outside an edit, even while the retired editor of the last edit still exists.
    return s && s->editItem ? s->edit.get() : nullptr;
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    TreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = t ? t->state.Find(hItem) : nullptr;
    if (!item)
        return nullptr;
    // The item's picture and text as the tree shows them, on a transparent ground.
    const QFontMetrics fm(t->font());
    const QImage icon = t->state.images ? t->state.images->Image(item->data(0, kImageRole).toInt()) : QImage();
    const int gap = icon.isNull() ? 0 : 4;
    // Example: a 16-pixel picture and a text 60 pixels wide give 16 + 4 + 60 + 4 = 84; the height
    // is the larger of picture and line.
    const int w = icon.width() + gap + fm.horizontalAdvance(item->text(0)) + 4;
    const int h = std::max(icon.height(), fm.height());
    // At least 1 by 1, so an empty text without a picture still gives a valid image.
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        if (!icon.isNull())
            p.drawImage(0, (h - icon.height()) / 2, icon);
        p.setFont(t->font());
        p.setPen(t->palette().color(QPalette::Text));
        p.drawText(QRect(icon.width() + gap, 0, w - icon.width() - gap, h), Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
    }
    auto list = std::make_unique<CImageList>();
    if (!list->Create(img.width(), img.height(), ILC_COLOR32 | ILC_MASK, 1, 0) || list->Add(img) < 0)
        return nullptr;
    // The caller owns the returned list.
    return list.release();
}

// =============================================================================================
// CListCtrl

int CHeaderCtrl::GetItemCount() const
{
    // The header has no window of its own; its count is the list's number of columns.
    return m_pList ? m_pList->GetColumnCount() : 0;
}

// The list's own state lives on its widget, like the tree's items: a dialog may take the list
// over (DDX_Control) and the object that made it is deleted then.
namespace {

struct ListState {
    // The LVS_EX_ bits as last set; grid lines and header drag-drop are the ones that act on the
    // list.
    DWORD exStyle = 0;
    // The row a range selection starts from: moved by a click or a key without Shift, and by
    // SetItemState only while there is none.
    int selectionMark = -1;
    // Indexed by row and kept in step by InsertItem, DeleteItem, DeleteAllItems and SortItems, so
    // only real changes get reported.
    std::vector<bool> lastSelection; // what LVN_ITEMCHANGED was last sent for, by row
    // Set while code inserts, removes or sorts rows, so those changes send no LVN_ITEMCHANGED.
    bool quiet = false;
    // Indexed by image list type 0 to 2; the lists are borrowed.
    CImageList* images[3] = {nullptr, nullptr, nullptr};
    // The label edit: its control while open, and the one of the last edit, kept hidden until
    // the next edit because it goes while its own key or focus event is still running.
    std::unique_ptr<CEdit> edit;
    std::unique_ptr<CEdit> retiredEdit;
    // True from the parent's acceptance of LVN_BEGINLABELEDIT until EndLabelEdit, which keeps the
    // end notice to one per edit.
    bool editOpen = false;
    // Row index of the open edit, as LVN_ENDLABELEDIT reports it.
    int editRow = -1;
};

class IconView;

class ListWidget final : public Hooked<QTreeWidget> {
public:
    explicit ListWidget(QWidget* parent);
    ListState state;
    // LVS_ICON: the rows shown as large icons by a view over the same items and selection, laid
    // over the report view, which stays for the item calls.
    IconView* icons = nullptr;
    // The view the user sees: the icon view in LVS_ICON mode, otherwise the report view.
    QAbstractItemView* Shown();
    // The icon view, sized to the list first: a hidden list gets no resize events.
    IconView* Icons();
    void MakeIconView();
    // The view no longer edits (its editor went with its row).
    void ForgetEdit() { setState(NoState); }
    void SendKeyDown(QKeyEvent* e)
    {
        NMLVKEYDOWN nm{};
        nm.hdr.code = LVN_KEYDOWN;
        // VirtualKeyOf turns the Qt key into the key code the parent gets.
        nm.wVKey = static_cast<WORD>(VirtualKeyOf(e));
        if (CWnd* self = OwnerOf(this))
            self->NotifyParentNm(&nm.hdr);
    }
    // A press on a row makes it the mark, unless Shift extends a range from the mark.
    void MarkAfterPress(const QModelIndex& pressed, Qt::KeyboardModifiers mods)
    {
        if (pressed.isValid() && !(mods & Qt::ShiftModifier))
            state.selectionMark = pressed.row();
    }
    // A key that moved the focus row and selected it (no Shift, no Ctrl) moves the mark with it.
    void MarkAfterKey(const QModelIndex& before, Qt::KeyboardModifiers mods, QAbstractItemView* view)
    {
        const QModelIndex now = view->currentIndex();
        if (now.isValid() && now != before && !(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
            state.selectionMark = now.row();
    }

protected:
    // LVN_KEYDOWN goes to the parent before the list acts on the key (the Delete key of a
    // recycle bin is the parent's).
    void keyPressEvent(QKeyEvent* e) override
    {
        QPointer<ListWidget> alive(this);
        SendKeyDown(e);
        // If the parent's answer destroyed the list, the key goes no further.
        if (!alive)
            return;
        // The current row before the key, to see whether the key moved it.
        const QModelIndex before = currentIndex();
        Hooked<QTreeWidget>::keyPressEvent(e);
        if (alive)
            MarkAfterKey(before, e->modifiers(), this);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        QPointer<ListWidget> alive(this);
        const QModelIndex pressed = indexAt(e->position().toPoint());
        Hooked<QTreeWidget>::mousePressEvent(e);
        if (alive)
            MarkAfterPress(pressed, e->modifiers());
    }
    // Esc (or any close without a commit) cancels the label edit.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // F2 renames the label of the focus row, whichever of its cells has the focus.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // F2 on any cell edits column 0; other triggers keep their index, and the delegate refuses
        // every column but 0.
        const QModelIndex label = trigger == EditKeyPressed ? index.siblingAtColumn(0) : index;
        return Hooked<QTreeWidget>::edit(label, trigger, event);
    }
    void resizeEvent(QResizeEvent* e) override;
    bool viewportEvent(QEvent* e) override
    {
        // Mouse messages of the report view reach the window as the tree's do.
        return RouteViewportMouse(this, e, [this](QEvent* ev) { return Hooked<QTreeWidget>::viewportEvent(ev); });
    }
};

void EndLabelEdit(ListWidget* t, bool cancelled);

// Whether editor is still the list's open label edit. The parent's answer to the edit's end may
// have refilled the list: the view then let the editor go with its row, and a close of it would
// be a close of an editor the view no longer knows.
bool EditorStillOpen(const ListWidget* t, const QWidget* editor)
{
    // Compared by widget, since the CEdit may have moved to retiredEdit or been replaced by a new
    // edit's.
    return t->state.edit && t->state.edit->GetWidget() == editor;
}

// What closing an editor the view let go still has to do: the view edits no more, and the keys
// the editor had go to the view again.
template <class View>
void ForgetEditor(View* view, const QPointer<QWidget>& editor)
{
    view->ForgetEdit();
    const QWidget* focus = QApplication::focusWidget();
    // Focus goes back to the view when nothing has it, or when the closing editor or one of its
    // children had it.
    if (!focus || (editor && (focus == editor || editor->isAncestorOf(focus))))
        view->setFocus();
}

class IconView final : public QListView {
public:
    explicit IconView(ListWidget* list) : QListView(list), m_list(list) {}
    void ForgetEdit() { setState(NoState); }
    // Puts an item's top-left corner at a viewport point.
    void PlaceAt(const QPoint& viewportPt, const QModelIndex& index)
    {
        // setPositionForIndex takes contents coordinates, so the scroll offsets are added to the
        // viewport point.
        setPositionForIndex(viewportPt + QPoint(horizontalOffset(), verticalOffset()), index);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        QPointer<IconView> alive(this);
        // LVN_KEYDOWN goes to the parent through the list, before the icon view acts on the key.
        m_list->SendKeyDown(e);
        if (!alive)
            return;
        const QModelIndex before = currentIndex();
        QListView::keyPressEvent(e);
        if (alive)
            m_list->MarkAfterKey(before, e->modifiers(), this);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        QPointer<IconView> alive(this);
        const QModelIndex pressed = indexAt(e->position().toPoint());
        QListView::mousePressEvent(e);
        if (alive)
            m_list->MarkAfterPress(pressed, e->modifiers());
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QPointer<IconView> alive(this);
        const QPointer<QWidget> closing(editor);
        // Any close that gets here counts as cancelled; a commit has already sent its end notice
        // through setModelData, so EndLabelEdit then finds no open edit.
        EndLabelEdit(m_list, true);
        if (!alive)
            return;
        if (EditorStillOpen(m_list, editor))
            QListView::closeEditor(editor, hint);
        else
            ForgetEditor(this, closing);
    }

private:
    ListWidget* m_list;
};

QAbstractItemView* ListWidget::Shown()
{
    // Icons() is called rather than read from the field, so the view is sized before the caller
    // uses it.
    return icons ? static_cast<QAbstractItemView*>(Icons()) : this;
}

IconView* ListWidget::Icons()
{
    // Resized only when its geometry differs from the list's.
    if (icons && icons->geometry() != rect()) {
        const QSize old = icons->size();
        icons->setGeometry(rect());
        // A hidden view gets no resize event from setGeometry, so one is sent by hand; the view's
        // Adjust mode lays the items out again on it.
        if (!icons->isVisible()) {
            QResizeEvent re(icons->size(), old);
            QCoreApplication::sendEvent(icons, &re);
        }
    }
    return icons;
}

void ListWidget::resizeEvent(QResizeEvent* e)
{
    Hooked<QTreeWidget>::resizeEvent(e);
    if (icons)
        icons->setGeometry(rect());
}

// Sends LVN_ENDLABELEDIT for the open label edit: the edit's text, or null when cancelled. A
// nonzero answer takes the text. The answer may delete rows or the list.
void EndLabelEdit(ListWidget* t, bool cancelled)
{
    ListState& s = t->state;
    // One end notice per edit: editOpen goes false before the parent is asked.
    if (!s.editOpen || !s.edit)
        return;
    s.editOpen = false;
    const int row = s.editRow;
    // The row may be gone already; the notice then has iItem -1 and lParam 0.
    QTreeWidgetItem* item = t->topLevelItem(row);
    CString text;
    // The text is read even when cancelled, but sent only when it is not.
    s.edit->GetWindowText(text);
    NMLVDISPINFOA nm{};
    nm.hdr.code = LVN_ENDLABELEDIT;
    nm.item.mask = LVIF_TEXT;
    nm.item.iItem = item ? row : -1;
    nm.item.pszText = cancelled ? nullptr : const_cast<LPSTR>(text.GetString());
    nm.item.lParam = item ? static_cast<LPARAM>(item->data(0, kDataRole).toULongLong()) : 0;
    QPointer<ListWidget> alive(t);
    CWnd* self = OwnerOf(t);
    // A nonzero answer takes the text; a widget with no owner counts as a refusal.
    const bool accepted = self && self->NotifyParentNm(&nm.hdr);
    // After a cancel or a refusal, the item keeps its text and the editor's text is dropped.
    if (!alive || cancelled || !accepted)
        return;
    // The row may have moved or gone in the answer: the text goes to the same item if it is
    // still there.
    if (item && t->indexOfTopLevelItem(item) >= 0)
        item->setText(0, ToQt(text.GetString()));
}

// Makes the list's label edits: the editor is a CEdit, so GetEditControl works during the
// edit, and the parent hears of the edit's start and end.
class LabelDelegate final : public QStyledItemDelegate {
public:
    explicit LabelDelegate(ListWidget* t) : QStyledItemDelegate(t), m_list(t) {}

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ListWidget* t = m_list;
        CWnd* self = OwnerOf(t);
        // Only column 0 of an existing row can be edited; without an editor, Qt opens no edit.
        QTreeWidgetItem* item = t->topLevelItem(index.row());
        if (!self || !item || index.column() != 0)
            return nullptr;
        ListState& s = t->state;
        // The previous edit's editor is deleted only here, when none of its own events can still
        // be running.
        s.retiredEdit.reset();
        auto edit = std::make_unique<CEdit>();
        const QRect r = EditorRect(option, index);
        // QRect's right and bottom are inclusive and RECT's are not, hence the +1.
        if (!edit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), self, 1))
            return nullptr;
        const CString text = FromQt(item->text(0));
        edit->SetWindowText(text);
        // Stored before LVN_BEGINLABELEDIT, so GetEditControl gives the parent the control during
        // its answer.
        s.edit = std::move(edit);
        s.editRow = index.row();
        NMLVDISPINFOA nm{};
        nm.hdr.code = LVN_BEGINLABELEDIT;
        nm.item.mask = LVIF_TEXT;
        nm.item.iItem = index.row();
        nm.item.pszText = const_cast<LPSTR>(text.GetString());
        nm.item.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toULongLong());
        QPointer<ListWidget> alive(t);
        // A nonzero answer refuses the edit.
        const bool refused = self->NotifyParentNm(&nm.hdr) != 0;
        if (!alive)
            return nullptr;
        // The edit is dropped if the parent refused, or if its answer moved another item into this
        // row.
        if (refused || t->topLevelItem(index.row()) != item) {
            s.edit.reset();
            return nullptr;
        }
        // The edit is open only from here on, so a refused edit sends no LVN_ENDLABELEDIT.
        s.editOpen = true;
        s.edit->SetSel(0, -1);
        return s.edit->GetWidget();
    }
    // LVS_EX_GRIDLINES: each cell framed by light grey lines at its right and bottom edge, over
    // the item as the style paints it (selected rows keep their colours).
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // No grid lines in the icon view, nor without the style.
        if (!(m_list->state.exStyle & LVS_EX_GRIDLINES) || option.widget == m_list->icons)
            return;
        painter->save();
        // Lines only at the right and bottom edges, so neighbouring cells share one line each way.
        painter->setPen(QColor(0xd0, 0xd0, 0xd0));
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
    // The text was put in when the edit was made (the parent may have changed it since).
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    // A commit sends LVN_ENDLABELEDIT with the text; the parent's answer decides whether the item
    // takes it.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { EndLabelEdit(m_list, false); }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        editor->setGeometry(EditorRect(option, index));
        editor->raise();
    }
    void destroyEditor(QWidget* editor, const QModelIndex&) const override
    {
        ListState& s = m_list->state;
        if (s.edit && s.edit->GetWidget() == editor) {
            editor->hide();
            // Hidden and kept rather than deleted; createEditor deletes it at the next edit.
            s.retiredEdit = std::move(s.edit);
        }
    }

private:
    // The label's rectangle in the list, from the view that edits (report or icon view); in
    // icon mode the edit covers the text under the picture, in report mode it starts where the
    // text does, right of the row's picture, as the label's rectangle does on Windows.
    QRect EditorRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        QRect r = option.rect;
        if (view == m_list->icons) {
            // The text band at the bottom of the icon's rectangle: one line plus 6 pixels, 21
            // pixels for a 15-pixel line.
            const int h = option.fontMetrics.height() + 6;
            r = QRect(r.left(), r.bottom() - h + 1, r.width(), h);
        } else if (view) {
            QStyleOptionViewItem item = option;
            initStyleOption(&item, index);
            const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
            if (text.isValid() && text.left() > r.left() && text.left() < r.right())
                r.setLeft(text.left() - 2);
        }
        if (view)
            r.moveTopLeft(view->viewport()->mapTo(m_list, r.topLeft()));
        return r;
    }
    ListWidget* m_list;
};

ListWidget::ListWidget(QWidget* parent) : Hooked<QTreeWidget>(parent)
{
    // The icon view shares this delegate, so edits and painting work the same in both views.
    setItemDelegate(new LabelDelegate(this));
    viewport()->setMouseTracking(true); // every move is a WM_MOUSEMOVE, as on Windows
}

void ListWidget::MakeIconView()
{
    icons = new IconView(this);
    // The same model, selection model and delegate as the report view: a row selected in one is
    // selected in the other, and the report view still serves the item calls.
    icons->setModel(model());
    icons->setSelectionModel(selectionModel());
    icons->setItemDelegate(itemDelegate());
    icons->setViewMode(QListView::IconMode);
    // Free: the program places items (SetItemPosition); Arrange lays them out on the grid again.
    icons->setMovement(QListView::Free);
    icons->setResizeMode(QListView::Adjust);
    icons->setWordWrap(true);
    icons->setSpacing(8);
    icons->setSelectionMode(selectionMode());
    icons->setEditTriggers(editTriggers());
    icons->setGeometry(rect());
    // Focus given to the list passes to the icon view, which then gets the keys.
    setFocusProxy(icons);
    icons->show();
}

void ListWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QPointer<ListWidget> alive(this);
    const QPointer<QWidget> closing(editor);
    EndLabelEdit(this, true);
    if (!alive)
        return;
    if (EditorStillOpen(this, editor))
        Hooked<QTreeWidget>::closeEditor(editor, hint);
    else
        ForgetEditor(this, closing);
}

ListWidget* ListOf(const CWnd* w)
{
    return dynamic_cast<ListWidget*>(w->GetWidget());
}

// Icon mode shows the large pictures, the other modes the small ones (either when one is missing).
CImageList* ShownImages(const ListWidget* t)
{
    CImageList* const* il = t->state.images;
    // In icon mode the normal list wins and the small one stands in; in the other modes it is the
    // reverse.
    if (t->icons)
        return il[LVSIL_NORMAL] ? il[LVSIL_NORMAL] : il[LVSIL_SMALL];
    return il[LVSIL_SMALL] ? il[LVSIL_SMALL] : il[LVSIL_NORMAL];
}

void ShowListImages(ListWidget* t)
{
    CImageList* il = ShownImages(t);
    // The icon size follows the shown list; with no list the size stays and every icon is cleared.
    if (il)
        t->Shown()->setIconSize(QSize(il->GetIconSize().cx, il->GetIconSize().cy));
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = t->topLevelItem(i);
        QImage img = il ? il->Image(it->data(0, kImageRole).toInt()) : QImage();
        it->setIcon(0, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
    }
}

// LVN_ITEMCHANGED for every row whose selection differs from what was last reported. The
// parent's answer may add or delete rows, or destroy the list: each row is looked at afresh.
void ReportSelectionChanges(ListWidget* t)
{
    // Code that sets quiet changes the rows itself and brings lastSelection into step.
    if (t->state.quiet)
        return;
    QPointer<ListWidget> alive(t);
    for (int i = 0; alive && i < t->topLevelItemCount(); ++i) {
        std::vector<bool>& last = t->state.lastSelection;
        // Resized each round, since an earlier answer may have added or removed rows; new entries
        // start unselected.
        last.resize(static_cast<size_t>(t->topLevelItemCount()), false);
        QTreeWidgetItem* row = t->topLevelItem(i);
        const bool now = row->isSelected();
        // Example: rows 0 and 2 selected before, 1 and 2 now: row 0 reports a loss, row 1 a gain,
        // and row 2 nothing.
        if (now == last[static_cast<size_t>(i)])
            continue;
        last[static_cast<size_t>(i)] = now;
        NMLISTVIEW nm{};
        nm.hdr.code = LVN_ITEMCHANGED;
        nm.iItem = i;
        nm.uChanged = LVIF_STATE;
        nm.uNewState = now ? LVIS_SELECTED : 0;
        nm.uOldState = now ? 0 : LVIS_SELECTED;
        nm.lParam = static_cast<LPARAM>(row->data(0, kDataRole).toULongLong());
        if (CWnd* self = OwnerOf(t))
            self->NotifyParentNm(&nm.hdr);
    }
}

} // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CListCtrl::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    Private()->plain = false;
    auto* t = new ListWidget(parent);
    t->setRootIsDecorated(false);
    // No columns until InsertColumn or InsertItem adds one.
    t->setColumnCount(0);
    // Only the report view shows the header.
    t->setHeaderHidden((dwStyle & LVS_TYPEMASK) != LVS_REPORT);
    t->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    t->setAllColumnsShowFocus(true);
    // A click on the selected row's label, or F2, starts a label edit.
    t->setEditTriggers((dwStyle & LVS_EDITLABELS) ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                                  : QAbstractItemView::NoEditTriggers);
    // LVS_ICON lays the icon view over the report view; other view types show the report view.
    if ((dwStyle & LVS_TYPEMASK) == LVS_ICON)
        t->MakeIconView();
    return t;
}

void CListCtrl::OnWidgetCreated()
{
    // The handlers notify through the widget's present owner (see the tree).
    ListWidget* t = ListOf(this);
    if (!t)
        return;
    // Selection changes are found by comparing with what was last sent, not from the signal's
    // arguments.
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [t]() { ReportSelectionChanges(t); });
    // iItem is the row index when the signal comes, or -1 without an item.
    auto rowNotify = [t](UINT code, QTreeWidgetItem* item, int col) {
        NMLISTVIEW nm{};
        nm.hdr.code = code;
        nm.iItem = item ? t->indexOfTopLevelItem(item) : -1;
        nm.iSubItem = col;
        if (CWnd* self = OwnerOf(t))
            self->NotifyParentNm(&nm.hdr);
    };
    QObject::connect(t, &QTreeWidget::itemClicked, t, [rowNotify](QTreeWidgetItem* i, int c) { rowNotify(NM_CLICK, i, c); });
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [rowNotify](QTreeWidgetItem* i, int c) { rowNotify(NM_DBLCLK, i, c); });
    // Clicks in the icon view send the same notices, always for column 0.
    if (t->icons) {
        auto iconNotify = [t, rowNotify](UINT code, const QModelIndex& index) { rowNotify(code, t->topLevelItem(index.row()), 0); };
        QObject::connect(t->icons, &QListView::clicked, t, [iconNotify](const QModelIndex& i) { iconNotify(NM_CLICK, i); });
        QObject::connect(t->icons, &QListView::doubleClicked, t, [iconNotify](const QModelIndex& i) { iconNotify(NM_DBLCLK, i); });
    }
    QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [t](int col) {
        NMLISTVIEW nm{};
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = col;
        if (CWnd* self = OwnerOf(t))
            self->NotifyParentNm(&nm.hdr);
    });
}

int CListCtrl::GetColumnCount() const
{
    auto* t = W<QTreeWidget>(this);
    return t && !t->isHeaderHidden() ? t->columnCount() : (t ? t->columnCount() : 0);
}

int CListCtrl::InsertColumn(int nCol, LPCSTR heading, int nFormat, int nWidth, int)
{
    auto* t = W<QTreeWidget>(this);
    if (!t || nCol < 0)
        return -1;
    int n = t->columnCount();
    // An index past the end appends.
    nCol = std::min(nCol, n);
    QStringList labels;
    for (int i = 0; i < n; ++i)
        labels << t->headerItem()->text(i);
    labels.insert(nCol, ToQt(heading));
    // Existing rows move their texts one column to the right of the new one.
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = t->topLevelItem(r);
        for (int c = n; c > nCol; --c)
            it->setText(c, it->text(c - 1));
        // The new column's cell is emptied; at the end it is empty already.
        if (nCol < n)
            it->setText(nCol, QString());
    }
    t->setColumnCount(n + 1);
    t->setHeaderLabels(labels);
    // A negative width keeps Qt's default.
    if (nWidth >= 0)
        t->setColumnWidth(nCol, nWidth);
    // Right wins over centre when both bits are set.
    t->headerItem()->setTextAlignment(nCol, (nFormat & LVCFMT_RIGHT) ? Qt::AlignRight : (nFormat & LVCFMT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    return nCol;
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    auto* t = W<QTreeWidget>(this);
    if (!t || nCol < 0 || nCol >= t->columnCount())
        return FALSE;
    const int n = t->columnCount();
    QStringList labels;
    for (int i = 0; i < n; ++i)
        if (i != nCol)
            labels << t->headerItem()->text(i);
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = t->topLevelItem(r);
        // The row's lParam lives in column 0's data and is set again after the texts move left.
        QVariant data = it->data(0, kDataRole);
        // Texts shift left from the deleted column; the last cell goes with setColumnCount.
        for (int c = nCol; c + 1 < n; ++c)
            it->setText(c, it->text(c + 1));
        it->setData(0, kDataRole, data);
    }
    t->setColumnCount(n - 1);
    t->setHeaderLabels(labels);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    auto* t = W<QTreeWidget>(this);
    return t ? t->columnWidth(nCol) : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    auto* t = W<QTreeWidget>(this);
    if (!t)
        return FALSE;
    // -1 and -2 both fit the column to its contents.
    if (cx == -1 || cx == -2)
        t->resizeColumnToContents(nCol);
    else
        t->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    return InsertItem(nItem, lpszItem, 0);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage)
{
    ListWidget* t = ListOf(this);
    if (!t)
        return -1;
    // A list without columns gets one, so a row has a cell for its label.
    if (t->columnCount() == 0)
        t->setColumnCount(1);
    int n = t->topLevelItemCount();
    // An index out of range appends.
    if (nItem < 0 || nItem > n)
        nItem = n;
    auto* it = new QTreeWidgetItem;
    it->setFlags(it->flags() | Qt::ItemIsEditable); // the edit triggers decide whether the user may
    it->setText(0, ToQt(lpszItem));
    it->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    it->setData(0, kImageRole, nImage);
    ListState& s = t->state;
    // The picture comes from the list of the current view mode.
    if (CImageList* il = ShownImages(t)) {
        QImage img = il->Image(nImage);
        if (!img.isNull())
            it->setIcon(0, QIcon(QPixmap::fromImage(img)));
    }
    // The insertion reports no selection change; lastSelection gets an unselected entry for the
    // row below.
    s.quiet = true;
    t->insertTopLevelItem(nItem, it);
    s.quiet = false;
    // The entry goes in at the same index, clamped to the vector's size.
    s.lastSelection.insert(s.lastSelection.begin() + std::min<size_t>(static_cast<size_t>(nItem), s.lastSelection.size()), false);
    // The mark stays on its row.
    if (s.selectionMark >= nItem)
        ++s.selectionMark;
    // Returns the row actually used: nItem 99 in a 3-row list gives 3.
    return nItem;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    ListWidget* t = ListOf(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    ListState& s = t->state;
    s.quiet = true;
    // takeTopLevelItem removes the row, and the item is deleted here.
    delete t->takeTopLevelItem(nItem);
    s.quiet = false;
    if (static_cast<size_t>(nItem) < s.lastSelection.size())
        s.lastSelection.erase(s.lastSelection.begin() + nItem);
    // The mark stays on its row; on the deleted row it passes to the next (the last at the end).
    if (s.selectionMark > nItem)
        --s.selectionMark;
    // Example: mark 4 in a 5-row list and row 4 deleted: the mark stays 4, then clamps to 3, the
    // new last row; an emptied list gives -1.
    s.selectionMark = std::min(s.selectionMark, t->topLevelItemCount() - 1);
    NMLISTVIEW nm{};
    // LVN_DELETEITEM comes after the row is gone and carries only its index, without an lParam.
    nm.hdr.code = LVN_DELETEITEM;
    nm.iItem = nItem;
    NotifyParentNm(&nm.hdr);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    ListWidget* t = ListOf(this);
    if (!t)
        return FALSE;
    ListState& s = t->state;
    s.quiet = true;
    // No LVN_DELETEITEM is sent for the rows cleared here.
    t->clear();
    s.quiet = false;
    s.lastSelection.clear();
    s.selectionMark = -1;
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    auto* t = W<QTreeWidget>(this);
    return t ? t->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    auto* t = W<QTreeWidget>(this);
    // A list without columns still allows sub-item 0.
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount() || nSubItem < 0 || nSubItem >= std::max(1, t->columnCount()))
        return FALSE;
    t->topLevelItem(nItem)->setText(nSubItem, ToQt(lpszText));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    auto* t = W<QTreeWidget>(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount() || nSubItem < 0)
        return {};
    // A sub-item past the last column gives an empty string.
    return FromQt(t->topLevelItem(nItem)->text(nSubItem));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    auto* t = W<QTreeWidget>(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return 0;
    return static_cast<DWORD_PTR>(t->topLevelItem(nItem)->data(0, kDataRole).toULongLong());
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    auto* t = W<QTreeWidget>(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    t->topLevelItem(nItem)->setData(0, kDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    auto* t = W<QTreeWidget>(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return 0;
    UINT s = 0;
    if (t->topLevelItem(nItem)->isSelected())
        s |= LVIS_SELECTED;
    // LVIS_FOCUSED is the current row.
    if (t->currentItem() == t->topLevelItem(nItem))
        s |= LVIS_FOCUSED;
    return s & nMask;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    ListWidget* t = ListOf(this);
    if (!t)
        return FALSE;
    QPointer<ListWidget> alive(t);
    const bool single = t->selectionMode() == QAbstractItemView::SingleSelection;
    auto apply = [&](int i) {
        QTreeWidgetItem* it = t->topLevelItem(i);
        if (!it)
            return;
        // Focusing moves the current row without changing the selection.
        if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED)) {
            // Focusing a row while nothing had the focus or the mark gives it the mark.
            if (t->state.selectionMark == -1 && !t->currentItem())
                t->state.selectionMark = i;
            QItemSelectionModel::SelectionFlags keep = QItemSelectionModel::NoUpdate;
            t->setCurrentItem(it, 0, keep);
        }
        // The parent hears of the change and may delete rows, or the list.
        if (alive && (nMask & LVIS_SELECTED)) {
            // A single-selection list keeps one selected row: selecting another one moves it,
            // and the parent hears of the row that lost it first.
            if ((nState & LVIS_SELECTED) && single)
                for (int k = 0; alive && k < t->topLevelItemCount(); ++k)
                    if (QTreeWidgetItem* other = t->topLevelItem(k); k != i && other->isSelected())
                        other->setSelected(false);
            // The row is looked up again by index, since answers to the deselections may have
            // changed the rows.
            if (alive && (it = t->topLevelItem(i)))
                it->setSelected((nState & LVIS_SELECTED) != 0);
        }
    };
    // -1 applies the change to every row.
    if (nItem == -1) {
        // Nor can every row be selected at once there.
        if (single && (nMask & nState & LVIS_SELECTED))
            return FALSE;
        // The loop stops if an answer destroyed the list.
        for (int i = 0; alive && i < t->topLevelItemCount(); ++i)
            apply(i);
    } else {
        if (nItem < 0 || nItem >= t->topLevelItemCount())
            return FALSE;
        apply(nItem);
    }
    // A new selection without a mark marks its first row.
    if (alive && (nMask & nState & LVIS_SELECTED) && t->state.selectionMark == -1)
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            if (t->topLevelItem(i)->isSelected()) {
                t->state.selectionMark = i;
                break;
            }
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    auto* t = W<QTreeWidget>(this);
    if (!t)
        return -1;
    // The search starts after nItem, so -1 starts at row 0; when both flags are given, a row must
    // meet both.
    for (int i = nItem + 1; i < t->topLevelItemCount(); ++i) {
        if ((nFlags & LVNI_SELECTED) && !t->topLevelItem(i)->isSelected())
            continue;
        if ((nFlags & LVNI_FOCUSED) && t->currentItem() != t->topLevelItem(i))
            continue;
        return i;
    }
    return -1;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int i = GetNextItem(-1, LVNI_SELECTED);
    // A POSITION is the row plus 1, so row 0 is not a null position.
    return i < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    // Example: pos 3 gives row 2, and pos becomes the next selected row plus 1, or null after the
    // last.
    int i = static_cast<int>(reinterpret_cast<uintptr_t>(pos)) - 1;
    int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(next + 1));
    return i;
}

UINT CListCtrl::GetSelectedCount() const
{
    auto* t = W<QTreeWidget>(this);
    return t ? static_cast<UINT>(t->selectedItems().size()) : 0;
}

int CListCtrl::GetSelectionMark() const
{
    ListWidget* t = ListOf(this);
    return t ? t->state.selectionMark : -1;
}

int CListCtrl::SetSelectionMark(int iIndex)
{
    ListWidget* t = ListOf(this);
    if (!t)
        return -1;
    // Returns the previous mark.
    return std::exchange(t->state.selectionMark, iIndex);
}

int CListCtrl::FindItem(LVFINDINFO* fi, int nStart) const
{
    auto* t = W<QTreeWidget>(this);
    if (!t || !fi)
        return -1;
    // The search starts after nStart, so -1 searches from row 0.
    for (int i = nStart + 1; i < t->topLevelItemCount(); ++i) {
        // LVFI_PARAM wins over the string flags; a string search compares column 0 without case,
        // as Windows-1252 text.
        if (fi->flags & LVFI_PARAM) {
            if (static_cast<LPARAM>(t->topLevelItem(i)->data(0, kDataRole).toULongLong()) == fi->lParam)
                return i;
        } else if (fi->flags & (LVFI_STRING | LVFI_PARTIAL)) {
            CString text = FromQt(t->topLevelItem(i)->text(0));
            std::string_view want = fi->psz ? std::string_view(fi->psz) : std::string_view();
            // LVFI_PARTIAL matches a prefix: "Ap" finds "apple".
            if (fi->flags & LVFI_PARTIAL) {
                if (text.GetLength() >= static_cast<int>(want.size()) &&
                    pellix::Cp1252CompareNoCase(text.View().substr(0, want.size()), want) == 0)
                    return i;
            } else if (pellix::Cp1252CompareNoCase(text.View(), want) == 0) {
                return i;
            }
        }
    }
    return -1;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfn, DWORD_PTR dwData)
{
    ListWidget* t = ListOf(this);
    if (!t || !pfn)
        return FALSE;
    QTreeWidgetItem* cur = t->currentItem();
    QList<QTreeWidgetItem*> rows;
    t->state.quiet = true;
    // The rows are taken out with quiet set, so the removal sends no LVN_ITEMCHANGED.
    while (t->topLevelItemCount())
        rows << t->takeTopLevelItem(0);
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return pfn(static_cast<LPARAM>(a->data(0, kDataRole).toULongLong()), static_cast<LPARAM>(b->data(0, kDataRole).toULongLong()),
                   static_cast<LPARAM>(dwData)) < 0;
    });
    // Each row's selection is recorded in the new order and put back once the rows return.
    std::vector<bool> sel;
    for (QTreeWidgetItem* r : rows)
        sel.push_back(r->isSelected());
    t->addTopLevelItems(rows);
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setSelected(sel[static_cast<size_t>(i)]);
    // The current row is set again without touching the selection.
    if (cur)
        t->setCurrentItem(cur, 0, QItemSelectionModel::NoUpdate);
    // lastSelection takes the recorded selection, so the sort itself reports nothing.
    t->state.lastSelection = sel;
    t->state.quiet = false;
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL)
{
    auto* t = W<QTreeWidget>(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    // In icon mode the icon view scrolls, sized first.
    if (auto* lw = dynamic_cast<ListWidget*>(t); lw && lw->icons)
        lw->Icons()->scrollTo(lw->model()->index(nItem, 0));
    else
        t->scrollToItem(t->topLevelItem(nItem));
    return TRUE;
}

BOOL CListCtrl::Arrange(UINT)
{
    ListWidget* t = ListOf(this);
    if (!t || !t->icons)
        return FALSE;
    // Laying the items out again forgets where they were put: back on the grid, in row order.
    t->Icons()->doItemsLayout();
    return TRUE;
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // LVM_ARRANGE is handled here; other messages go on to the window's default handling.
    if (message == LVM_ARRANGE)
        return Arrange(static_cast<UINT>(wParam));
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CListCtrl::GetItemPosition(int nItem, LPPOINT lpPoint) const
{
    CRect r;
    // The position is the top-left corner of the item's rectangle.
    if (!lpPoint || !GetItemRect(nItem, &r, LVIR_BOUNDS))
        return FALSE;
    *lpPoint = POINT{r.left, r.top};
    return TRUE;
}

BOOL CListCtrl::SetItemPosition(int nItem, POINT pt)
{
    ListWidget* t = ListOf(this);
    // Only the icon view places items; in report mode the call fails.
    if (!t || !t->icons || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    // Positions are the list's client coordinates; the view places items in its contents.
    const QPoint v = t->Icons()->viewport()->mapFrom(t, QPoint(pt.x, pt.y));
    t->icons->PlaceAt(v, t->model()->index(nItem, 0));
    return TRUE;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    ListWidget* t = ListOf(this);
    int row = -1;
    if (t) {
        // The hit test asks the view that is shown, with the list's point mapped into its
        // viewport.
        QAbstractItemView* v = t->Shown();
        const QModelIndex i = v->indexAt(v->viewport()->mapFrom(t, QPoint(pt.x, pt.y)));
        row = i.isValid() ? i.row() : -1;
    }
    if (pFlags)
        *pFlags = row >= 0 ? LVHT_ONITEM : LVHT_NOWHERE;
    return row;
}

int CListCtrl::GetTopIndex() const
{
    auto* t = W<QTreeWidget>(this);
    if (!t)
        return 0;
    // The row at (2,2) of the viewport, or 0 when no row is there.
    QTreeWidgetItem* it = t->itemAt(2, 2);
    return it ? t->indexOfTopLevelItem(it) : 0;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT r, UINT) const
{
    auto* t = W<QTreeWidget>(this);
    if (!t || !r || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    if (auto* lw = dynamic_cast<ListWidget*>(t); lw && lw->icons) {
        // In icon mode, the item's rectangle in the icon view, mapped to list coordinates.
        const QRect q = lw->Icons()->visualRect(lw->model()->index(nItem, 0));
        const QPoint o = lw->icons->viewport()->mapTo(lw, q.topLeft());
        *r = RECT{o.x(), o.y(), o.x() + q.width(), o.y() + q.height()};
        return TRUE;
    }
    QRect q = t->visualItemRect(t->topLevelItem(nItem));
    QPoint o = t->viewport()->mapTo(t, q.topLeft());
    int w = 0;
    // The row is at least as wide as all columns together.
    for (int c = 0; c < t->columnCount(); ++c)
        w += t->columnWidth(c);
    *r = RECT{o.x(), o.y(), o.x() + std::max(w, q.width()), o.y() + q.height()};
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int, CRect& ref) const
{
    auto* t = W<QTreeWidget>(this);
    RECT r;
    if (!t || !GetItemRect(iItem, &r, 0) || iSubItem < 0 || iSubItem >= std::max(1, t->columnCount()))
        return FALSE;
    int x = r.left;
    // x adds the widths of the columns before iSubItem: widths 100 and 80 put sub-item 2 at left +
    // 180.
    for (int c = 0; c < iSubItem; ++c)
        x += t->columnWidth(c);
    ref = CRect(x, r.top, x + t->columnWidth(iSubItem), r.bottom);
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    ListWidget* t = ListOf(this);
    if (!t)
        return 0;
    const DWORD old = std::exchange(t->state.exStyle, dwNewStyle);
    // Header drag-drop follows the style here; grid lines are read from exStyle by the delegate
    // when it paints.
    t->header()->setSectionsMovable((dwNewStyle & LVS_EX_HEADERDRAGDROP) != 0);
    // The grid lines are the label painter's (a style sheet on the items would take the
    // selection's colours with it); the rows show them at the next paint.
    t->viewport()->update();
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    ListWidget* t = ListOf(this);
    return t ? t->state.exStyle : 0;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    ListWidget* t = ListOf(this);
    // Types 0 to 2 only; the new list is shown at once.
    if (!t || nImageListType < 0 || nImageListType > 2)
        return nullptr;
    CImageList* old = std::exchange(t->state.images[nImageListType], pImageList);
    ShowListImages(t);
    return old;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const
{
    ListWidget* t = ListOf(this);
    return t && nImageListType >= 0 && nImageListType <= 2 ? t->state.images[nImageListType] : nullptr;
}

BOOL CListCtrl::SetItemImage(int nItem, int nImage)
{
    ListWidget* t = ListOf(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    t->topLevelItem(nItem)->setData(0, kImageRole, nImage);
    // The icons of every row are set again, not only this one's.
    ShowListImages(t);
    return TRUE;
}

int CListCtrl::GetItemImage(int nItem) const
{
    auto* t = W<QTreeWidget>(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return -1;
    return t->topLevelItem(nItem)->data(0, kImageRole).toInt();
}

CEdit* CListCtrl::EditLabel(int nItem)
{
    ListWidget* t = ListOf(this);
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return nullptr;
    QPointer<ListWidget> alive(t);
    // edit starts the delegate's edit, with its LVN_BEGINLABELEDIT, whatever the edit triggers
    // are; the parent's answer may destroy the list.
    t->Shown()->edit(t->model()->index(nItem, 0));
    return alive ? GetEditControl() : nullptr;
}

CEdit* CListCtrl::GetEditControl() const
{
    ListWidget* t = ListOf(this);
    // Null when no edit is open: a finished edit's CEdit has moved to retiredEdit.
    return t ? t->state.edit.get() : nullptr;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    // Set here rather than when the window is made: a list taken over never made its window.
    m_header.SetOwnerList(this);
    return &m_header;
}

// =============================================================================================
// CTabCtrl

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CTabCtrl::CreateWidget(LPCSTR, DWORD, QWidget* parent)
{
    Private()->plain = false;
    auto* b = new Hooked<QTabBar>(parent);
    // Tabs keep their natural width instead of filling the bar.
    b->setExpanding(false);
    b->setDrawBase(true);
    return b;
}

void CTabCtrl::OnWidgetCreated()
{
    auto* b = W<QTabBar>(this);
    // The object that owns the widget now notifies (a dialog may subclass it).
    QObject::connect(b, &QTabBar::currentChanged, b, [b](int) {
        NMHDR h{};
        h.code = TCN_SELCHANGE;
        if (CWnd* self = OwnerOf(b))
            self->NotifyParentNm(&h);
    });
}

LONG CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    TCITEM ti{};
    ti.mask = TCIF_TEXT;
    ti.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(nItem, &ti);
}

LONG CTabCtrl::InsertItem(int nItem, TCITEM* p)
{
    auto* b = W<QTabBar>(this);
    // A negative index fails; an index past the end appends.
    if (!b || !p || nItem < 0)
        return -1;
    Quiet q(b);
    int at = b->insertTab(std::min(nItem, b->count()), (p->mask & TCIF_TEXT) ? ToQt(p->pszText) : QString());
    // The lParam is stored as a signed 64-bit value and read back the same way.
    b->setTabData(at, QVariant::fromValue<qlonglong>((p->mask & TCIF_PARAM) ? p->lParam : 0));
    b->setTabToolTip(at, QString());
    // The image indices after the new tab move up with their tabs.
    for (int i = b->count() - 1; i > at; --i)
        b->setProperty(TabImageKey(i).constData(), b->property(TabImageKey(i - 1).constData()));
    // -1 when no image is given.
    b->setProperty(TabImageKey(at).constData(), (p->mask & TCIF_IMAGE) ? p->iImage : -1);
    ShowImages();
    return at;
}

BOOL CTabCtrl::GetItem(int nItem, TCITEM* p) const
{
    auto* b = W<QTabBar>(this);
    if (!b || !p || nItem < 0 || nItem >= b->count())
        return FALSE;
    if ((p->mask & TCIF_TEXT) && p->pszText && p->cchTextMax > 0) {
        CString t = FromQt(b->tabText(nItem));
        int n = std::min(t.GetLength(), p->cchTextMax - 1);
        std::memcpy(p->pszText, t.GetString(), static_cast<size_t>(n));
        p->pszText[n] = '\0';
    }
    if (p->mask & TCIF_PARAM)
        p->lParam = static_cast<LPARAM>(b->tabData(nItem).toLongLong());
    // Image indices live in one widget property per tab position, which is why inserts and deletes
    // shift them.
    if (p->mask & TCIF_IMAGE)
        p->iImage = b->property(TabImageKey(nItem).constData()).toInt();
    return TRUE;
}

BOOL CTabCtrl::SetItem(int nItem, TCITEM* p)
{
    auto* b = W<QTabBar>(this);
    if (!b || !p || nItem < 0 || nItem >= b->count())
        return FALSE;
    if (p->mask & TCIF_TEXT)
        b->setTabText(nItem, ToQt(p->pszText));
    if (p->mask & TCIF_PARAM)
        b->setTabData(nItem, QVariant::fromValue<qlonglong>(p->lParam));
    if (p->mask & TCIF_IMAGE) {
        b->setProperty(TabImageKey(nItem).constData(), p->iImage);
        ShowImages();
    }
    return TRUE;
}

BOOL CTabCtrl::DeleteItem(int nItem)
{
    auto* b = W<QTabBar>(this);
    if (!b || nItem < 0 || nItem >= b->count())
        return FALSE;
    Quiet q(b);
    // The image indices after the tab move down with their tabs.
    for (int i = nItem; i + 1 < b->count(); ++i)
        b->setProperty(TabImageKey(i).constData(), b->property(TabImageKey(i + 1).constData()));
    // The properties are shifted while count still includes the tab that goes.
    b->removeTab(nItem);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    auto* b = W<QTabBar>(this);
    if (!b)
        return FALSE;
    Quiet q(b);
    while (b->count())
        b->removeTab(0);
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    auto* b = W<QTabBar>(this);
    return b ? b->count() : 0;
}

int CTabCtrl::GetCurSel() const
{
    auto* b = W<QTabBar>(this);
    return b ? b->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int nItem)
{
    auto* b = W<QTabBar>(this);
    if (!b || nItem < 0 || nItem >= b->count())
        return -1;
    // Returns the tab that was current before.
    int old = b->currentIndex();
    Quiet q(b);
    b->setCurrentIndex(nItem);
    return old;
}

BOOL CTabCtrl::GetItemRect(int nItem, LPRECT r) const
{
    auto* b = W<QTabBar>(this);
    if (!b || !r || nItem < 0 || nItem >= b->count())
        return FALSE;
    QRect q = b->tabRect(nItem);
    *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
    return TRUE;
}

void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT r)
{
    auto* b = W<QTabBar>(this);
    if (!r)
        return;
    // The tab row's height comes from the bar's size hint, or 20 without a widget; the border is a
    // fixed 2 pixels.
    const int tabH = b ? b->sizeHint().height() : 20;
    const int border = 2;
    // Example with a 24-pixel tab row: (0,0,200,100) grows to (-2,-26,202,102) with bLarger, and
    // shrinks to (2,26,198,98) without it.
    if (bLarger) {
        r->left -= border;
        r->right += border;
        r->bottom += border;
        r->top -= tabH + border;
    } else {
        r->left += border;
        r->right -= border;
        r->bottom -= border;
        r->top += tabH + border;
    }
}

// =============================================================================================
// Status bar

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_statusbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CStatusBarCtrl::CreateWidget(LPCSTR, DWORD, QWidget* parent)
{
    Private()->plain = false;
    auto* s = new Hooked<QStatusBar>(parent);
    s->setSizeGripEnabled(false);
    return s;
}

void CStatusBarCtrl::EnsurePanes(int n)
{
    auto* s = W<QStatusBar>(this);
    if (!s)
        return;
    // Panes are direct QLabel children named pane0, pane1 and so on; only missing ones are added.
    auto labels = s->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto i = labels.size(); i < n; ++i) {
        auto* l = new QLabel(s);
        l->setObjectName(QStringLiteral("pane%1").arg(i));
        // Pane 0 stretches, and the others sit permanently at the right.
        if (i == 0)
            s->addWidget(l, 1);
        else
            s->addPermanentWidget(l);
    }
}

BOOL CStatusBarCtrl::SetParts(int nParts, const int* pWidths)
{
    auto* s = W<QStatusBar>(this);
    // Between 1 and 256 parts.
    if (!s || nParts <= 0 || nParts > 256)
        return FALSE;
    EnsurePanes(nParts);
    int left = 0;
    for (int i = 0; i < nParts; ++i) {
        auto* l = s->findChild<QLabel*>(QStringLiteral("pane%1").arg(i));
        if (!l)
            continue;
        // Widths are right edges: edges 100 and 250 make pane 0 100 wide and pane 1 150 wide; -1
        // leaves a pane's width as it is.
        int right = pWidths ? pWidths[i] : -1;
        if (right >= 0) {
            l->setFixedWidth(std::max(0, right - left));
            left = right;
        }
    }
    return TRUE;
}

int CStatusBarCtrl::GetParts(int nParts, int* pParts) const
{
    auto* s = W<QStatusBar>(this);
    if (!s)
        return 0;
    auto labels = s->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // Returns the number of panes; right edges are filled in only for the first nParts, from the
    // labels' actual widths.
    int n = static_cast<int>(labels.size());
    int right = 0;
    for (int i = 0; i < std::min(n, nParts) && pParts; ++i) {
        auto* l = s->findChild<QLabel*>(QStringLiteral("pane%1").arg(i));
        right += l ? l->width() : 0;
        pParts[i] = right;
    }
    return n;
}

BOOL CStatusBarCtrl::SetText(LPCSTR lpszText, int nPane, int)
{
    auto* s = W<QStatusBar>(this);
    // Panes 0 to 255; missing panes up to nPane are made first.
    if (!s || nPane < 0 || nPane > 255)
        return FALSE;
    EnsurePanes(nPane + 1);
    if (auto* l = s->findChild<QLabel*>(QStringLiteral("pane%1").arg(nPane)))
        l->setText(ToQt(lpszText));
    return TRUE;
}

CString CStatusBarCtrl::GetText(int nPane, int* pType) const
{
    auto* s = W<QStatusBar>(this);
    if (pType)
        *pType = 0;
    if (!s)
        return {};
    auto* l = s->findChild<QLabel*>(QStringLiteral("pane%1").arg(nPane));
    return l ? FromQt(l->text()) : CString();
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    CRect rc;
    if (pParentWnd)
        pParentWnd->GetClientRect(&rc);
    // A 22-pixel bar along the bottom of the parent's client area.
    const int h = 22;
    return CStatusBarCtrl::Create(dwStyle | WS_CHILD, CRect(0, rc.bottom - h, rc.right, rc.bottom), pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    // The ids decide the panes' texts and what GetItemID and CommandToIndex answer.
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    // Every width is -1, so SetParts only makes the panes.
    std::vector<int> widths(static_cast<size_t>(nIDCount), -1);
    SetParts(nIDCount, widths.data());
    auto* s = W<QStatusBar>(this);
    for (int i = 0; i < nIDCount; ++i) {
        CString text;
        if (lpIDArray[i] != ID_SEPARATOR) {
            // An indicator pane shows its id's string; an ID_SEPARATOR pane starts empty.
            pellix::FindString(nullptr, lpIDArray[i], text);
            pellix::TranslateText(text); // shown: in the interface language
        }
        SetText(text, i, 0);
        auto* pane = s ? s->findChild<QLabel*>(QStringLiteral("pane%1").arg(i)) : nullptr;
        if (!pane)
            continue;
        // Each pane is a sunken field; an indicator keeps the width of its text while its key
        // is off and the text is gone, as the lock keys' fields stand still beside each other.
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (lpIDArray[i] != ID_SEPARATOR)
            pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(ToQt(text)) + 12);
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL)
{
    return SetText(lpszNewText, nIndex, 0);
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return GetText(nIndex);
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    // The first pane with that id, or -1.
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    // 0 for an index outside the ids.
    return nIndex >= 0 && static_cast<size_t>(nIndex) < m_ids.size() ? m_ids[static_cast<size_t>(nIndex)] : 0;
}
