#pragma once
// What a right-hand pane that offers renaming gives the rename dialog: the word-list editor its
// tree of lists and folders, the own-books pane its list of books. The panes derive from it.
#include "platform/ui/ui.h"

class CRenameTarget {
public:
    virtual ~CRenameTarget() = default;
    // The word-list tree, or null.
    virtual CTreeCtrl* GetRenameTree() { return nullptr; }
    // Whether the tree node is a folder (folders have no length limit).
    virtual BOOL IsRenameFolder(HTREEITEM) { return FALSE; }
    virtual BOOL RenameTreeItem(HTREEITEM, const CString&) { return FALSE; }
    // Whether another folder of the tree has the name, asked while it is typed.
    virtual BOOL IsRenameFolderTaken(const CString&) { return FALSE; }
    // Whether the node may be renamed at all, asked before the dialog shows; a refusal has shown
    // its message.
    virtual BOOL MayRenameTreeItem(HTREEITEM) { return TRUE; }
    // The book list, or null.
    virtual CListCtrl* GetRenameList() { return nullptr; }
    virtual BOOL RenameBook(int, const CString&) { return FALSE; }
    // Whether the book of that row may take the name, asked before the rename's question; a
    // refusal has shown its message.
    virtual BOOL MayRenameBook(int, const CString&) { return TRUE; }
};
