// How wide the tree's column must be to show the names of the levels open now whole, and so that
// names of one level never look the same once the tree cuts them ("Halbseitenblindheit links"
// and "... rechts" both shown "Halbseitenblindheit…").
#include "pellix/tree/LeftView.h"

#include <QAbstractItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// The names of one level of the tree and what of a row is not theirs.
struct Level {
    int taken = 0;
    std::vector<QString> names;
};

// The part of a row that is not the text's, as the style lays the row out: the level's
// indentation, the icon with its spacing, and the margins the text is cut inside. The style
// gives a text its own width when there is room, so the probe's text never fits.
int TakenFromRow(const QTreeView& view, int indent)
{
    constexpr int kProbeWidth = 1000;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = QFontMetrics(view.font());
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = view.iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view.textElideMode();
    option.text = QString(kProbeWidth, QLatin1Char('W'));
    option.rect = QRect(indent, 0, kProbeWidth, option.fontMetrics.height());
    QStyle* style = view.style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return indent + kProbeWidth - textRect.width() + 2 * margin;
}

// Every row of the model, shown or folded away: a folded level is read when it is opened.
void CollectNames(const QTreeView& view, const QModelIndex& parent, int depth, std::map<int, Level>& levels)
{
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        levels[depth].names.push_back(index.data(Qt::DisplayRole).toString());
        CollectNames(view, index, depth + 1, levels);
    }
}

// The row's font as the tree shows it selected, in bold: any row may become the selected one, and
// its name must not be cut then (the label that tells two sticks' homework apart is at its end).
QFont SelectedFont(const QTreeView& view, const QModelIndex& index)
{
    const QVariant own = index.data(Qt::FontRole);
    QFont font = own.isValid() ? own.value<QFont>() : view.font();
    font.setBold(true);
    return font;
}

// The widest row shown under parent (the open levels): the row's own part and the whole name in
// the row's font, selected.
int WidestShownRow(const QTreeView& view, const QModelIndex& parent, int depth, std::map<int, int>& taken)
{
    const QAbstractItemModel* model = view.model();
    int widest = 0;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        auto [it, added] = taken.try_emplace(depth, 0);
        if (added)
            it->second = TakenFromRow(view, (depth + (view.rootIsDecorated() ? 1 : 0)) * view.indentation());
        const QFontMetrics metrics(SelectedFont(view, index));
        widest = std::max(widest, it->second + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()));
        if (view.isExpanded(index))
            widest = std::max(widest, WidestShownRow(view, index, depth + 1, taken));
    }
    return widest;
}

// Whether the names of every level, cut to a viewport of this width, stay different (names
// that are the same in full cannot be told apart at any width and are left out).
bool NamesApart(const std::map<int, Level>& levels, const QFontMetrics& metrics, Qt::TextElideMode mode, int viewport)
{
    for (const auto& [depth, level] : levels) {
        std::set<QString> full, shown;
        const int room = std::max(viewport - level.taken, 0);
        for (const QString& name : level.names)
            if (full.insert(name).second && !shown.insert(metrics.elidedText(name, mode, room)).second)
                return false;
    }
    return true;
}

// The pane holds the tree's frame and, once the tree is long, its scroll bar beside the names.
int PaneChrome(const QTreeView& view)
{
    return 2 * view.frameWidth() + view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
}

} // namespace

int CLeftView::GetWidthShowingNames(int minWidth, int maxWidth) const
{
    const auto* view = qobject_cast<const QTreeView*>(GetTreeCtrl().GetWidget());
    if (!view || !view->model() || maxWidth <= minWidth)
        return minWidth;
    std::map<int, int> taken;
    return std::clamp(WidestShownRow(*view, QModelIndex(), 0, taken) + PaneChrome(*view), minWidth, maxWidth);
}

int CLeftView::GetWidthTellingNamesApart(int minWidth, int maxWidth) const
{
    const auto* view = qobject_cast<const QTreeView*>(GetTreeCtrl().GetWidget());
    if (!view || !view->model() || maxWidth <= minWidth)
        return minWidth;
    std::map<int, Level> levels;
    CollectNames(*view, QModelIndex(), 0, levels);
    for (auto& [depth, level] : levels)
        level.taken = TakenFromRow(*view, (depth + (view->rootIsDecorated() ? 1 : 0)) * view->indentation());
    const int chrome = PaneChrome(*view);
    QFont bold = view->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (int width = minWidth; width < maxWidth; width += 2)
        if (NamesApart(levels, metrics, view->textElideMode(), width - chrome))
            return width;
    return maxWidth;
}
