#pragma once
// The navigation tree, left in the main frame: every node stands for something the learner can
// open, and the node's kind (its icon's resource id, TreeNodes.h) picks the right-hand pane
// (UpdateRightView, the rules in ViewSwitch.h). Other parts talk to it through WM_TREECOMMAND
// (a command code in wParam) and WM_TREEREFRESH, and read its nodes through the operations below.
//
// Item data is the id of a record in m_Nodes (path, settings position, book index, untranslated
// name); TVN_DELETEITEM drops the record, so nothing leaks and no id outlives its node.
// Homework documents live in m_HomeworkDocs (keyed by the exact path); views get weak references
// to them.
#include "core/classes/imaging/ImageListEx.h"
#include "core/classes/values/FileName.h"
#include "core/classes/app/Languages.h"
#include "pellix/tree/HomeworkCache.h"
#include "pellix/tree/TreeNodes.h"
#include "platform/base/Paths.h"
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
    // A search refused while an exercise or a dialog ran (a hand-over, a stick coming or going)
    // is done once it is over; the timer looks until then.
    static constexpr UINT_PTR kOwedSearchTimer = 538;
    static constexpr UINT kOwedSearchCheckMs = 200;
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

    // The pane width that shows every name of the open levels whole (rows folded away do not
    // count), from minWidth on; maxWidth when they need more and are cut there (LeftViewColumn.cpp).
    int GetWidthShowingNames(int minWidth, int maxWidth) const;
    // The narrowest pane width from minWidth on at which no two names of one level of the tree
    // look the same once cut to the column; maxWidth when none up to it (LeftViewColumn.cpp).
    int GetWidthTellingNamesApart(int minWidth, int maxWidth) const;
    // The frame fits its column to the names now in the tree.
    void FitFrameColumn();

    // --- Switching the right-hand pane
    void UpdateRightView();
    BOOL ReplaceRightPane(CRuntimeClass* pViewClass, const CString& title, BOOL bForce);

    // --- Homework (LeftViewHomework.cpp; the file's layout and the helpers that read and write
    // a task are in pellix/homework/HomeworkFile.h)
    // A homework file node's own path, a task node's parent's; else empty. Null: the current node.
    CFileName GetHomeworkPath(HTREEITEM node = nullptr) const;
    // The file of a homework file node or of a task node's homework as the homework pane names it:
    // its file name, with its medium where another homework in the tree has the same name
    // (TellHomeworkApart). Null: the current node.
    CString GetHomeworkFileLabel(HTREEITEM node = nullptr) const;
    // GetHomeworkPath up to its last separator.
    CString GetHomeworkFolder() const;
    // The cached document of that exact path (see CHomeworkCache); FALSE when it is gone or does
    // not open.
    BOOL OpenHomeworkDocument(const CString& path, std::weak_ptr<CBoxtreeDoc>& doc);
    // The current node's homework, with "VERSION_PELLIX" stamped (stored with the next save).
    BOOL GetHomeworkDocument(std::weak_ptr<CBoxtreeDoc>& doc);
    // The content language of a task frame's "Sprache"; with null, of the current node's task
    // frame (its document fetched as GetHomeworkDocument does). German (7) when anything is
    // missing.
    LANGUAGES_TYPE GetHomeworkLanguage(CBoxtreeFrame* task);
    // TRUE when a homework in the tree allows only its own tasks and the current node is not
    // one of a homework.
    BOOL IsLockedByHomework() const;
    // For the selected node: 2 a homework file, -2 another kind of file, -4 its file is gone;
    // a homework root without a file: -5 homework files wait on a volume, -6 none.
    int CheckHomework();
    // A ".hal" file that opens becomes a node: the homework root when last is null, else a new
    // top-level node after last; last := the node. FALSE when it is no homework or fails to open.
    BOOL AddHomeworkNode(const CString& path, HTREEITEM& last);
    // The task nodes of a homework file node, one per frame of the root, in file order; each
    // keeps its frame's name as the node's name.
    void AddHomeworkTasks(HTREEITEM node, CBoxtreeFrame* root);
    // The marks of a homework file node's tasks from the tasks themselves: practised once the
    // homework holds their results (the profile's practice marks are no homework's).
    void RestyleHomeworkTasks(HTREEITEM node);
    // Every homework file node goes: the homework root stays as 137 "Hausaufgabe" (or, while the
    // start-up placeholder is there, that placeholder stays the root); the cache is emptied.
    void RemoveHomeworkNodes();
    void CloseHomeworkDocuments();
    // Whether a top-level homework node has exactly this path.
    BOOL IsHomeworkInTree(const CString& path) const;
    // The top-level homework node of exactly this path; null for none.
    HTREEITEM FindHomeworkNode(const CString& path) const;
    // A homework the learner opened (on the command line, by a second start or by the file
    // chooser): it becomes the chosen homework, and the search that follows selects its node
    // and shows its pane, whatever else the volumes hold or the tree showed.
    void OpenHomework(const CString& path);
    // The removable volumes, each "<mount point>/" and ";": with bIncludeAll every one, else
    // those that hold a "*.hal" file.
    virtual CString BuildSearchFolders(BOOL bIncludeAll);
    // m_strSearchFolders := BuildSearchFolders(FALSE); TRUE when it changed.
    virtual BOOL RefreshSearchFolders();
    // Nothing while an exercise runs (FALSE). Else the homework nodes are built anew from the
    // search folders and the chosen file; bFound tells whether any homework file was there.
    // A search whose every file failed to open sets m_nHomeworkOverride to 1.
    virtual BOOL SearchHomework(BOOL& bFound);
    // The file dialog for a homework the learner picks; a chosen file is searched at once.
    void ChooseHomeworkFile();
    pellix::tree::CHomeworkCache& GetHomeworkCache() { return m_HomeworkDocs; }
    const pellix::tree::CTreeNodes& GetNodes() const { return m_Nodes; }

    // --- Members other parts read or set
    CImageListEx m_ImageList;
    CMap<HTREEITEM, HTREEITEM, int, int> m_mapHomeworkFlags{17};
    CString m_strSearchFolders;
    CString m_strChosenHomework;
    // Set by OpenHomework until a search has selected the chosen homework: other searches
    // (volumes coming and going) leave the learner's selection alone.
    int m_bShowChosenHomework = 0;
    int m_bRecreateDiagView = 0;
    int m_bDevicePending = 0;
    int m_bSearchOwed = 0;
    int m_nHomeworkOverride = 0;
    // The homework whose node the pane showed when a search found it gone (its medium pulled),
    // while the node the search selected instead stays the current one; else empty.
    CString GetGoneHomework() const;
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
    // Where the search reads the removable volumes from (tests point it at a fixture table).
    pellix::paths::MountSources m_MountSources;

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
    // An empty own-texts project, "Eigene Lesetexte.bsd", in that folder (made when missing); never
    // over a file of that name (another station may have made one meanwhile). TRUE when made
    // (LeftViewBooks.cpp).
    BOOL MakeOwnTextsProject(const CFileName& folder);
    // Inserts the books of the project file under its node; FALSE when the file does not open.
    BOOL InsertBooks(HTREEITEM project, const CString& bsdPath);
    BOOL ForwardPrint(UINT command);
    void UpdateTrashIcon();
    // An exercise writes into a document of the cache, or a dialog runs from the pane a search
    // would replace: the search waits until it is over.
    bool SearchMustWait() const;
    // The homework file nodes' texts and file labels, told apart where their names collide.
    void NameHomeworkNodes();
    // What the current node shows of a homework (its path, and its task's name for a task node),
    // and showing it again once a search has made the homework nodes anew.
    struct ShownHomework {
        CString path;
        CString task;
    };
    ShownHomework GetShownHomework() const;
    // The path of the shown homework when it went with its medium and another homework, now
    // selected in its place, is what the pane will show; else empty.
    CString ShowHomeworkAgain(const ShownHomework& shown);
    void ForgetGoneHomework();
    // Selects a node the search shows; the search's own switch follows.
    void SelectForSearch(HTREEITEM node);

    pellix::tree::CTreeNodes m_Nodes;
    pellix::tree::CHomeworkCache m_HomeworkDocs;
    // GetGoneHomework's path and the node it holds for.
    CString m_strGoneHomework;
    HTREEITEM m_hGoneHomeworkNode = nullptr;
    bool m_bSearchSelects = false;
};
