#pragma once
// The word-list editor pane: the learner's lists in their folders, with buttons to edit a list,
// make a new one, delete one into the recycle bin, make a folder and export every list as text.
// Lists are dragged between folders with the mouse; a list dropped on the navigation tree's
// recycle bin is deleted. Every change first asks the profile for the learner's rights.
#include "core/classes/controls/FormViewEx.h"
#include "core/classes/imaging/ImageListEx.h"
#include "pellix/dialogs/RenameTarget.h"
#include "pellix/panes/AbstractRightView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"

class CPellixDoc;

class CListEditorView : public CFormViewEx, public CAbstractRightView, public CRenameTarget {
    DECLARE_DYNCREATE(CListEditorView)
public:
    enum { IDD = 249 };
    static constexpr UINT kTree = 1017;
    static constexpr UINT kHeading = 21441;
    static constexpr UINT kEditButton = 21123;
    static constexpr UINT kNewButton = 21124;
    static constexpr UINT kDeleteButton = 21125;
    static constexpr UINT kNewFolderButton = 1019;
    static constexpr UINT kExportButton = 1103;
    static constexpr DWORD kHelpId = 0x400F9;

    ~CListEditorView() override;

    CWnd* GetView() override { return this; }
    CPellixDoc* GetDocument() const;
    CTreeWortListCtrl& GetTree() { return m_Tree; }

    // Edits the item's list, or makes a new one (null); TRUE when a list was saved or added.
    BOOL EditList(HTREEITEM hItem);
    // Moves the item's list into the recycle bin after asking.
    void DeleteList(HTREEITEM hItem);
    void DeleteSelectedList();
    // Every list as text, to a file the learner picks.
    void ExportLists();

    // --- The rename dialog's questions
    CTreeCtrl* GetRenameTree() override { return &m_Tree; }
    BOOL IsRenameFolder(HTREEITEM hItem) override { return m_Tree.IsFolderItem(hItem); }
    BOOL IsRenameFolderTaken(const CString& name) override { return m_Tree.HasFolder(name); }
    BOOL RenameTreeItem(HTREEITEM hItem, const CString& name) override { return m_Tree.RenameItem(hItem, name); }
    BOOL MayRenameTreeItem(HTREEITEM hItem) override { return m_Tree.MayRename(hItem); }

protected:
    CListEditorView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    afx_msg void OnEditList();
    afx_msg void OnNewList();
    afx_msg void OnDeleteList();
    afx_msg void OnNewFolder();
    afx_msg void OnExport();
    afx_msg void OnDblClkTree(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    // The word-list folder of the content language.
    CFileName ListFolder() const;
    void FollowSize();

    CTreeWortListCtrl m_Tree;
    CImageListEx m_Images;
    CBrush m_brushWhite;
    CFont m_fontHeading;
};
