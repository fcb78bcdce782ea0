// The book nodes the own-book panes add and renumber as they change a project, and the empty
// project a content language starts with.
#include "pellix/tree/LeftView.h"

#include "craftbay/EditorDoc.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileRights.h"
#include "platform/base/FileSystem.h"

#include <unistd.h>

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

BOOL CLeftView::MakeOwnTextsProject(const CFileName& folder)
{
    constexpr UINT kIdsDefaultProject = 61250; // "Eigene Lesetexte.bsd"
    const CString name = pellix::LoadText(kIdsDefaultProject);
    if (name.IsEmpty() || pellix::MakeFolders(pellix::ToNativePath(folder)) != 0)
        return FALSE;
    const CString target = folder ^ name;
    // Written whole beside the target under a name of its own, then moved into place only while
    // nothing has that name.
    std::string temporary;
    const int fd = pellix::CreateFileBeside(pellix::ToNativePath(target), temporary);
    if (fd < 0)
        return FALSE;
    ::close(fd);
    const CString made = pellix::FromNativePath(temporary);
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    // The platform's save: the project lock guards changes to a project, and this one replaces
    // nobody's.
    const BOOL saved = project.OnNewDocument() && project.CDocument::OnSaveDocument(made);
    if (saved && ::MoveFileEx(made, target, 0))
        return TRUE;
    ::DeleteFile(made);
    return FALSE;
}
