#pragma once
// The navigation tree, left in the main frame: every node stands for something the learner can
// open, and the node's kind (its icon's resource id, TreeNodes.h) picks the right-hand pane
// (UpdateRightView, the rules in ViewSwitch.h). Other parts talk to it through WM_TREECOMMAND
// (a command code in wParam) and WM_TREEREFRESH, and read its nodes through the operations below.
//
// Item data is the id of a record in m_Nodes (path, settings position, book index, untranslated
// name); TVN_DELETEITEM drops the record, so nothing leaks and no id outlives its node.
// Homework documents live in m_HomeworkDocs; views get weak references to them.
#include "core/classes/imaging/ImageListEx.h"
#include "core/classes/values/FileName.h"
#include "core/classes/app/Languages.h"
#include "pellix/tree/HomeworkCache.h"
#include "pellix/tree/TreeNodes.h"
#include "platform/ui/TreeView.h"

#include <memory>

class CBoxtreeDoc;
class CBoxtreeFrame;
class CEditorDoc;
class CPellixDoc;
class CSplitterWnd;

class CLeftView : public CTreeView {
    DECLARE_DYNCREATE(CLeftView)
public:
    // The tree's timer that folds device notices into one search.
    static constexpr UINT_PTR kDeviceTimer = 537;
    static constexpr UINT kDeviceDelayMs = 200;
    static constexpr DWORD kHelpId = 125204;

    CLeftView();
    ~CLeftView() override;

    CPellixDoc* GetDocument() const;

    // --- Nodes ("node" null: the selected node)
    CString GetItemName(HTREEITEM node = nullptr) const;
    BOOL LookupItemName(HTREEITEM node, CString& name) const;
    CString GetItemText(HTREEITEM node = nullptr) const;
    // The node's kind; -1 when it has no image.
    int GetItemIconId(HTREEITEM node = nullptr) const;
    // The kind of the current node when node is null.
    int GetCurrentIconId(HTREEITEM node = nullptr) const;
    // The .bsd path of an own-texts project node or of a book node's project; else empty.
    CFileName GetBsdPath(HTREEITEM node = nullptr) const;
    // Texts from the top-level ancestor down to the node, joined with "\".
    CString GetItemPath(HTREEITEM node = nullptr) const;
    // Depth-first from start: start itself compared exactly (bExact) or without case, every
    // deeper node without case; the first match or null.
    HTREEITEM FindItemByText(HTREEITEM start, const CString& text, BOOL bExact) const;
    HTREEITEM GetTopLevelItem(HTREEITEM node = nullptr) const;
    // The record behind a node; null for none.
    const pellix::tree::NodeRecord* GetNodeRecord(HTREEITEM node) const;
    // The settings position of a settings node (null for any other node).
    POSITION GetItemPosition(HTREEITEM node) const;
    // The index of a book node in its project; -1 for any other node.
    int GetBookIndex(HTREEITEM node) const;
    CWnd* GetRightPane() const;
    CWnd* GetMainFrame() const;
    void SelectHomeworkRoot();
    // The node whose pane is shown (normally the selected one).
    HTREEITEM GetCurrentItem() const;

    // --- Building
    void BuildTree();
    void RestyleChildren(HTREEITEM parent, BOOL bMarkLast);
    // Sort callback over the exercise root's children; lParamSort is the view.
    static int CompareExerciseNodes(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    void BuildOwnTextNodes();
    void RebuildBookNodes(BOOL bCloseCheck);
    // A book node (kind 337) after the project's last child, and a book node's index; LeftViewBooks.cpp.
    HTREEITEM InsertBookNode(HTREEITEM project, const CString& title, int index);
    BOOL SetBookIndex(HTREEITEM node, int index);

    // --- Switching the right-hand pane
    void UpdateRightView();
    BOOL ReplaceRightPane(CRuntimeClass* pViewClass, const CString& title, BOOL bForce);

    // --- Homework (the search and the homework nodes come with the homework files; until then
    // the tree finds none)
    CFileName GetHomeworkPath(HTREEITEM node = nullptr) const;
    CString GetHomeworkFolder() const;
    BOOL OpenHomeworkDocument(const CString& path, std::weak_ptr<CBoxtreeDoc>& doc);
    BOOL GetHomeworkDocument(std::weak_ptr<CBoxtreeDoc>& doc);
    LANGUAGES_TYPE GetHomeworkLanguage(CBoxtreeFrame* task);
    BOOL IsLockedByHomework() const;
    int CheckHomework();
    BOOL AddHomeworkNode(const CString& path, HTREEITEM& last);
    void AddHomeworkTasks(HTREEITEM node, CBoxtreeFrame* root);
    void RemoveHomeworkNodes();
    void CloseHomeworkDocuments();
    BOOL IsHomeworkInTree(const CString& path) const;
    virtual CString BuildSearchFolders(BOOL bIncludeAll);
    virtual BOOL RefreshSearchFolders();
    virtual BOOL SearchHomework(BOOL& bFound);
    void ChooseHomeworkFile();
    pellix::tree::CHomeworkCache& GetHomeworkCache() { return m_HomeworkDocs; }
    const pellix::tree::CTreeNodes& GetNodes() const { return m_Nodes; }

    // --- Members other parts read or set
    CImageListEx m_ImageList;
    CMap<HTREEITEM, HTREEITEM, int, int> m_mapHomeworkFlags{17};
    CString m_strSearchFolders;
    CString m_strChosenHomework;
    int m_bRecreateDiagView = 0;
    int m_bDevicePending = 0;
    int m_nHomeworkOverride = 0;
    // The mode the last switch gave a reading or word-list exercise pane: 2 for a homework task,
    // else 0 (-1: the pane is neither). The exercise panes read it when they are made.
    int m_nRightViewMode = -1;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // The folder whose "*.bsd" files are the own-texts projects.
    virtual CFileName GetOwnBooksFolder() const;
    // The pane class of that name; null while no part of the program brings it.
    virtual CRuntimeClass* FindPaneClass(const char* name) const;

    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnTreeCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTreeRefresh(WPARAM wParam, LPARAM lParam);
    // Print, direct print and preview; FALSE lets the command go on to the frame.
    afx_msg BOOL OnFilePrint(UINT nID);
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM Insert(const CString& text, int kind, HTREEITEM parent, pellix::tree::NodeRecord record = {},
                     HTREEITEM after = TVI_LAST);
    void SetKind(HTREEITEM node, int kind);
    HTREEITEM Slot(pellix::tree::TreeSlot slot) const;
    void SetSlot(pellix::tree::TreeSlot slot, HTREEITEM node);
    void DeleteChildren(HTREEITEM node);
    // Inserts the books of the project file under its node; FALSE when the file does not open.
    BOOL InsertBooks(HTREEITEM project, const CString& bsdPath);
    BOOL ForwardPrint(UINT command);
    void UpdateTrashIcon();

    pellix::tree::CTreeNodes m_Nodes;
    pellix::tree::CHomeworkCache m_HomeworkDocs;
};
