/*
 * Static splitters on QSplitter with panes in a single row or a single column. CreateStatic
 * records the counts and a Size per column and row, then creates the window, whose widget
 * CreateWidget makes a horizontal or vertical QSplitter. CreateView makes each pane a child window
 * whose id comes from IdFromRowCol; ArrangePanes keeps the pane widgets in id order, and
 * RecalcLayout, run on every WM_SIZE, applies the stored ideal and minimum sizes. The
 * splitterMoved handler writes the sizes the user's drag leaves back as ideal sizes, and commands
 * and notifications the splitter does not handle go on to its parent.
 */
#include "platform/ui/SplitterWnd.h"

#include "platform/ui/WndPrivate_p.h"

#include <QSplitter>

#include <algorithm>
#include <utility>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
// With IdFromRowCol's stride of 16, a limit of 16 keeps one row's column ids below the next row's
// first id.
constexpr int kMaxPanes = 16;

// The document some view inside the window shows, depth first.
CDocument* AnyViewDocument(CWnd* parent)
{
    // Depth first: a child's own subtree is searched before its next sibling, and the first view
    // that has a document wins; nullptr when none does.
    for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (auto* v = dynamic_cast<CView*>(c); v && v->GetDocument())
            return v->GetDocument();
        if (CDocument* d = AnyViewDocument(c))
            return d;
    }
    return nullptr;
}
} // namespace

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // The last test refuses grids: (1, 3) is accepted, (2, 3) is not. A splitter whose window
    // already exists cannot be created again.
    if (m_hWnd || !pParentWnd || nRows < 1 || nCols < 1 || nRows > kMaxPanes || nCols > kMaxPanes
        || (nRows > 1 && nCols > 1))
        return FALSE;
    m_nRows = nRows;
    m_nCols = nCols;
    // Sized to the counts, so later indexing by a row or column that passed the range checks stays
    // inside the vectors; Size{} leaves the ideal unset.
    m_rowInfo.assign(static_cast<size_t>(nRows), Size{});
    m_colInfo.assign(static_cast<size_t>(nCols), Size{});
    CRect rc;
    pParentWnd->GetClientRect(&rc);
    // The splitter starts out covering its parent's whole client area, and WS_CHILD is added
    // whatever style the caller passed.
    if (!Create(nullptr, nullptr, dwStyle | WS_CHILD, rc, pParentWnd, nID))
        return FALSE;
    // Nested: this splitter is a pane of the parent splitter, in the place its id names.
    if (auto* outer = dynamic_cast<CSplitterWnd*>(pParentWnd))
        outer->ArrangePanes();
    return TRUE;
}

QWidget* CSplitterWnd::CreateWidget(LPCSTR, DWORD, QWidget* parent)
{
    Private()->plain = false;
    // One row lays the panes side by side; non-collapsible children keep a drag from shrinking a
    // pane to nothing.
    auto* s = new pellix::ui::Hooked<QSplitter>(Horizontal() ? Qt::Horizontal : Qt::Vertical, parent);
    s->setChildrenCollapsible(false);
    return s;
}

void CSplitterWnd::OnWidgetCreated()
{
    auto* s = qobject_cast<QSplitter*>(GetWidget());
    // The user's bar: the sizes it leaves are the ideal ones from now on.
    QObject::connect(s, &QSplitter::splitterMoved, s, [s](int, int) {
        // The lambda holds only the widget, so on every move it looks the window up again and does
        // nothing once that window no longer owns this widget.
        auto* self = dynamic_cast<CSplitterWnd*>(CWnd::FromWidget(s));
        if (!self || self->GetWidget() != s)
            return;
        std::vector<Size>& info = self->Horizontal() ? self->m_colInfo : self->m_rowInfo;
        // The last pane is skipped because RecalcLayout gives it whatever is left; with three
        // columns only the widths of columns 0 and 1 are stored.
        for (size_t i = 0; i + 1 < info.size(); ++i) {
            CWnd* pane = self->Horizontal() ? self->GetPane(0, static_cast<int>(i)) : self->GetPane(static_cast<int>(i), 0);
            if (pane && pane->GetWidget())
                info[i].ideal = self->Horizontal() ? pane->GetWidget()->width() : pane->GetWidget()->height();
        }
    });
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Relaid out after every resize, so the last pane takes the growth or the shrinkage.
    RecalcLayout();
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return nullptr;
    // A pane is simply the child window carrying that id.
    return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const
{
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (pWnd && GetPane(r, c) == pWnd) {
                if (pRow)
                    *pRow = r;
                if (pCol)
                    *pCol = c;
                return TRUE;
            }
    return FALSE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    // Refuses a pane that is taken, a missing window, and classes that are not windows.
    if (!m_hWnd || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || GetPane(row, col) || !pViewClass
        || !pViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
        return FALSE;
    CFrameWnd* frame = nullptr;
    // The nearest frame ancestor, reached through any nested splitters in between.
    for (CWnd* p = GetParent(); p && !frame; p = p->GetParent())
        frame = dynamic_cast<CFrameWnd*>(p);
    CCreateContext fromFrame;
    if (!pContext) {
        fromFrame.m_pCurrentFrame = frame;
        fromFrame.m_pCurrentDoc = frame ? frame->GetActiveDocument() : nullptr;
        if (!fromFrame.m_pCurrentDoc && frame) // the active view was the one this pane lost
            fromFrame.m_pCurrentDoc = AnyViewDocument(frame);
        pContext = &fromFrame;
    }
    auto* wnd = static_cast<CWnd*>(pViewClass->CreateObject());
    if (!wnd)
        return FALSE;
    // sizeInit becomes the ideal of both its column and its row; RecalcLayout reads only the one
    // matching the splitter's direction.
    m_colInfo[static_cast<size_t>(col)].ideal = sizeInit.cx;
    m_rowInfo[static_cast<size_t>(row)].ideal = sizeInit.cy;
    // Taken before Create, so a failed Create can tell whether the window has already deleted
    // itself.
    const auto alive = wnd->Private()->Alive();
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                     static_cast<UINT>(IdFromRowCol(row, col)), pContext)) {
        if (!alive.expired()) // windows that delete themselves are gone already
            delete wnd;
        return FALSE;
    }
    // Reorders by id, so a pane created after its right (or lower) neighbour still ends up before
    // it.
    ArrangePanes();
    // The new view becomes the frame's active view only when the frame has none.
    if (auto* view = dynamic_cast<CView*>(wnd); view && frame && !frame->GetActiveView())
        frame->SetActiveView(view, FALSE);
    return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col)
{
    if (CWnd* pane = GetPane(row, col))
        pane->DestroyWindow();
}

void CSplitterWnd::ArrangePanes()
{
    auto* s = qobject_cast<QSplitter*>(GetWidget());
    if (!s)
        return;
    std::vector<std::pair<int, QWidget*>> panes;
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if (c->GetWidget() && IsChildPane(c, nullptr, nullptr))
            panes.emplace_back(c->GetDlgCtrlID(), c->GetWidget());
    // Sorting by id gives row/column order: in a row the ids run PANE_FIRST, +1, +2; in a column
    // PANE_FIRST, +16, +32.
    std::sort(panes.begin(), panes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only widgets not already at their index are moved, so an ordered splitter is left untouched.
    for (size_t i = 0; i < panes.size(); ++i)
        if (s->indexOf(panes[i].second) != static_cast<int>(i))
            s->insertWidget(static_cast<int>(i), panes[i].second);
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (col >= 0 && col < m_nCols)
        m_colInfo[static_cast<size_t>(col)] = Size{cxIdeal, std::max(cxMin, 0)};
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (row >= 0 && row < m_nRows)
        m_rowInfo[static_cast<size_t>(row)] = Size{cyIdeal, std::max(cyMin, 0)};
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = cxMin = 0;
    if (col < 0 || col >= m_nCols)
        return;
    cxMin = m_colInfo[static_cast<size_t>(col)].min;
    // The column's current width is measured on its pane in row 0; 0 when there is no such pane.
    if (CWnd* pane = GetPane(0, col)) {
        CRect rc;
        pane->GetWindowRect(&rc);
        cxCur = rc.Width();
    }
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = cyMin = 0;
    if (row < 0 || row >= m_nRows)
        return;
    cyMin = m_rowInfo[static_cast<size_t>(row)].min;
    if (CWnd* pane = GetPane(row, 0)) {
        CRect rc;
        pane->GetWindowRect(&rc);
        cyCur = rc.Height();
    }
}

void CSplitterWnd::RecalcLayout()
{
    auto* s = qobject_cast<QSplitter*>(GetWidget());
    if (!s)
        return;
    ArrangePanes();
    const std::vector<Size>& info = Horizontal() ? m_colInfo : m_rowInfo;
    const int count = static_cast<int>(info.size());
    QList<int> sizes;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        CWnd* pane = Horizontal() ? GetPane(0, i) : GetPane(i, 0);
        if (!pane || !pane->GetWidget())
            continue;
        QWidget* w = pane->GetWidget();
        const Size& sz = info[static_cast<size_t>(i)];
        if (Horizontal())
            w->setMinimumWidth(sz.min);
        else
            w->setMinimumHeight(sz.min);
        // Only the last pane stretches when the splitter's size changes.
        s->setStretchFactor(s->indexOf(w), i == count - 1 ? 1 : 0);
        const int current = Horizontal() ? w->width() : w->height();
        // The ideal when set, otherwise the pane's current size, never below the minimum; the last
        // pane gets a 0 placeholder that is replaced below.
        const int size = i == count - 1 ? 0 : std::max(sz.ideal >= 0 ? sz.ideal : current, sz.min);
        sizes.push_back(size);
        used += size;
    }
    if (sizes.isEmpty())
        return;
    // The last pane takes what is left between the bars.
    const int total = (Horizontal() ? s->width() : s->height()) - s->handleWidth() * (static_cast<int>(sizes.size()) - 1);
    // With a 500-pixel splitter, 5-pixel bars and three panes sized 100 and 150, total is 490 and
    // the last gets 240; never negative.
    sizes.back() = std::max(total - used, 0);
    s->setSizes(sizes);
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Anything the splitter does not handle itself is sent on to its parent and counted as
    // handled.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (CWnd* parent = GetParent()) {
        parent->SendMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    if (CWnd* parent = GetParent()) {
        // The parent's result is handed back to whoever sent the notification to the splitter.
        const LRESULT r = parent->SendMessage(WM_NOTIFY, wParam, lParam);
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    return FALSE;
}
