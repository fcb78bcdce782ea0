// The book nodes the own-book panes add and renumber as they change a project.
#include "pellix/tree/LeftView.h"

using pellix::tree::kBook;
using pellix::tree::NodeRecord;

HTREEITEM CLeftView::InsertBookNode(HTREEITEM project, const CString& title, int index)
{
    if (!project || !GetTreeCtrl().IsValidItem(project))
        return nullptr;
    NodeRecord record;
    record.bookIndex = index;
    return Insert(title, kBook, project, std::move(record));
}

BOOL CLeftView::SetBookIndex(HTREEITEM node, int index)
{
    if (!node || !GetTreeCtrl().IsValidItem(node))
        return FALSE;
    NodeRecord* record = m_Nodes.Find(static_cast<pellix::tree::CTreeNodes::Id>(GetTreeCtrl().GetItemData(node)));
    if (!record || record->kind != kBook)
        return FALSE;
    record->bookIndex = index;
    return TRUE;
}
