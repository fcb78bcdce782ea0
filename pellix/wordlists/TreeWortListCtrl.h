#pragma once
// The word-list tree: the learner's lists grouped in folders of their own, and, in the word-list
// exercise view, the lists of a homework task and of the learner's card box. Folders exist only
// here: the folder map (list name -> folder name, a file of the outside library in the word-list
// folder) says where each list is shown; a name without entry sits at the root.
//
// An item's kind is its icon's resource id (WordListRules.h); its item data is its own handle.
// The tree borrows the image list and the profile document; it owns its tool-tip control and
// the drag image. Homework frames lie in the homework document the exercise view hands over
// (HoldHomework); the tree holds it until Clear.
//
// Used by the word-list editor (CListEditorView, all lists may be dragged) and the word-list
// exercise view (CDiagnoseView: only card-box lists may be dragged, practised marks shown).
#include "core/classes/controls/AbstractExtendedClass.h"
#include "core/classes/imaging/ImageListEx.h"
#include "core/classes/values/FileName.h"
#include "outside/diagnose/WortListMap.h"
#include "platform/base/Collections.h"
#include "platform/ui/ui.h"

#include <functional>
#include <memory>

class CBoxtreeDoc;
class CBoxtreeFrame;
class CPellixDoc;
class CToolTipCtrl;
class CWortListeDlg;

class CTreeWortListCtrl : public CTreeCtrl, public CAbstractExtendedClass {
    DECLARE_DYNAMIC(CTreeWortListCtrl)
public:
    // The kinds InsertList takes.
    enum ListKind : int {
        kProfileList = 0,     // a list of the profile's index, shown in its folder
        kHomeworkFile = 1,    // a list file in the homework folder
        kCardBoxList = 2,     // a list of the learner's card box
        kHomeworkFrame = 4,   // a list inside a homework task's frame
        kPlaceholder = 5,     // "no lists" under the homework folder
    };
    // Drag scrolling: timer 1 every 150 ms on the windows' clock.
    static constexpr UINT_PTR kScrollTimer = 1;
    static constexpr UINT kScrollMs = 150;
    // The program's no-drop cursor.
    static constexpr UINT kNoDropCursor = 106;

    CTreeWortListCtrl();
    ~CTreeWortListCtrl() override;

    // --- Set-up
    // Borrows the image list and the document; noMarks 1 shows no practised marks. The list
    // becomes the tree's normal and state image list.
    void Attach(CImageListEx* pImages, CPellixDoc* pDoc, int bNoMarks);
    // The word-list folder, its folder map, and the card-box folder of the exercise type
    // (<user data>/<type>.wrdlst; -1: none).
    void LoadFolders(const CFileName& listFolder, int nTestType);
    // Changes the folder map the stations share as it is on disk now, under the word-lists lock
    // and only over the map as read (the shared-write rule), and shows that map from then on.
    // change returns false to write nothing. FALSE when nothing was written (a refusal is told).
    BOOL ChangeFolderMap(const std::function<bool(CWortListMap&)>& change);
    // A deleted list's entry leaves the folder map.
    BOOL ForgetFolderOf(const CString& name);
    // Every item and every map of items, and the held homework document.
    void Clear();
    // Keeps the homework document the kHomeworkFrame lists point into alive until Clear.
    void HoldHomework(std::shared_ptr<CBoxtreeDoc> document) { m_pHomeworkDoc = std::move(document); }
    const std::shared_ptr<CBoxtreeDoc>& GetHomeworkDocument() const { return m_pHomeworkDoc; }

    // --- Items
    // A list appended under the parent of its kind: a profile list in its folder, homework
    // lists and the placeholder under the homework folder, card-box lists under the card-box
    // folder (both folders made on demand). pos is a profile list's index entry, frame the
    // task's list frame of kind 4.
    HTREEITEM InsertList(const CString& name, POSITION pos, int nKind, CBoxtreeFrame* pFrame = nullptr);
    // The folder item of that name, made at the root when missing; an empty name is the root.
    HTREEITEM FindOrInsertFolder(const CString& name);
    // The root level and every root item's children.
    void Sort();
    // The card-box folder anew from the card-box files.
    void Refresh();
    // Reads the item's list again and renews its tool tip.
    void RefreshItem(HTREEITEM hItem);
    // Selects the homework folder, else the last-practised list, else expands the folder named
    // by "<default>" in the folder's "Wortliste.ini", else the first root item.
    void ApplyDefaults();
    // The former last-practised item becomes practised, this one last-practised.
    void MarkLastList(HTREEITEM hItem);
    // The folder the item's list file lies in.
    CFileName GetItemFolder(HTREEITEM hItem);
    // The folder item's text, else its parent's; empty at the root.
    CString GetFolderName(HTREEITEM hItem) const;
    // The item's list file: GetItemFolder + name + list extension.
    CFileName GetListPath(HTREEITEM hItem);
    void EnableTips(BOOL bEnable) { m_bShowTips = bEnable ? 1 : 0; }
    BOOL IsFolderItem(HTREEITEM hItem) const;
    // Whether a folder of the tree has the name as typed (trimmed and made plain as a rename would).
    BOOL HasFolder(const CString& typed) const;
    // Neither a folder nor the placeholder.
    BOOL IsListItem(HTREEITEM hItem) const;
    // The item's icon resource id; 0 for none.
    int GetItemIcon(HTREEITEM hItem) const;
    // Depth-first below parent (TVI_ROOT or null: the whole tree): the first item of exactly
    // that text.
    HTREEITEM FindItem(HTREEITEM hParent, const CString& text) const;
    // Drops the item with its entries (folder map, tool tip, position, frame); the profile
    // index position it had, or null.
    POSITION RemoveItem(HTREEITEM hItem);
    // RemoveItem for every child, then the folder item itself.
    void RemoveFolder(HTREEITEM hItem);
    // Label edit and the rename dialog: FALSE when nothing was renamed.
    BOOL RenameItem(HTREEITEM hItem, const CString& name);
    // FALSE, after saying why, for one of the maker's own lists: they keep their names as they
    // keep their words.
    BOOL MayRename(HTREEITEM hItem);
    // Asks for a folder name and adds the folder (it is written to the map, and lasts, once it
    // holds lists).
    void NewFolder();
    // The item's list in the details dialog (screen point where it opens).
    void ShowDetails(HTREEITEM hItem, CPoint point);
    // Writes every list as text (WordListRules.h ExportText); FALSE when the file failed.
    BOOL DumpLists(const CString& path);

    // --- What the views read
    POSITION GetItemPosition(HTREEITEM hItem) const;
    CBoxtreeFrame* GetHomeworkFrame(HTREEITEM hItem) const;
    CString GetToolTipText(HTREEITEM hItem) const;
    HTREEITEM GetHomeworkRoot() const { return m_hHomeworkRoot; }
    HTREEITEM GetCardBoxRoot() const { return m_hCardBoxRoot; }
    HTREEITEM GetLastList() const { return m_hLastList; }
    const CFileName& GetListFolder() const { return m_fileListFolder; }
    const CFileName& GetCardBoxFolder() const { return m_fileCardBoxFolder; }
    const CWortListMap& GetFolderMap() const { return m_mapListFolder; }
    BOOL IsDragging() const { return m_hDragItem != nullptr; }
    // The tool-tip control shown now (null when none).
    CToolTipCtrl* GetTip() const { return m_pTip.get(); }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // 0 in the exercise view (card-box lists only), 1 in the editor.
    int m_bAllowAllDrags = 0;

protected:
    afx_msg BOOL OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg BOOL OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // The homework folder of the navigation tree, and the learner's data folder that holds the
    // card boxes (the running program's; virtual for tests).
    virtual CFileName GetHomeworkFolder();
    virtual CFileName GetUserDataFolder();

private:
    int ImageOf(int icon) const;
    void SetIcon(HTREEITEM hItem, int icon);
    HTREEITEM HomeworkRoot();
    HTREEITEM CardBoxRoot();
    CString ListTip(HTREEITEM hItem, const CWortListeDlg& list, bool cardBox) const;
    void ForgetItem(HTREEITEM hItem);
    void SortChildrenOf(HTREEITEM hParent);
    // Drag steps.
    void DragMoveTo(CPoint screen);
    void DropAt(CPoint screen);
    void EndDrag();
    CTreeCtrl* NavigationTreeAt(CPoint screen, HTREEITEM& item) const;
    void ClearNavigationHighlight();

    CImageListEx* m_pImages = nullptr;
    CPellixDoc* m_pDoc = nullptr;
    int m_bNoMarks = 0;

    CMapStringToPtr m_mapFolderItems{17};
    CWortListMap m_mapListFolder;
    CMap<HTREEITEM, HTREEITEM, POSITION, POSITION> m_mapItemPositions;
    CMap<HTREEITEM, HTREEITEM, CString, const CString&> m_mapTipsProfile;
    CMap<HTREEITEM, HTREEITEM, CString, const CString&> m_mapTipsHomework;
    CMap<HTREEITEM, HTREEITEM, CString, const CString&> m_mapTipsCardBox;
    CMap<HTREEITEM, HTREEITEM, CBoxtreeFrame*, CBoxtreeFrame*> m_mapHomeworkFrames; // in m_pHomeworkDoc
    std::shared_ptr<CBoxtreeDoc> m_pHomeworkDoc;

    CFileName m_fileListFolder;
    CFileName m_fileCardBoxFolder;
    int m_nTestType = -1;

    HTREEITEM m_hHomeworkRoot = nullptr;
    HTREEITEM m_hCardBoxRoot = nullptr;
    HTREEITEM m_hLastList = nullptr;

    int m_bShowTips = 1;
    HTREEITEM m_hTipItem = nullptr;
    std::unique_ptr<CToolTipCtrl> m_pTip;

    // Drag state.
    HTREEITEM m_hDragItem = nullptr;
    HTREEITEM m_hDragCaret = nullptr;
    HTREEITEM m_hDropTarget = nullptr;
    CTreeCtrl* m_pNavigationTarget = nullptr;
    HTREEITEM m_hNavigationItem = nullptr;
    std::unique_ptr<CImageList> m_pDragImage;
    CPoint m_ptCursor;     // screen
    CRect m_rectDragTree;  // the tree on the screen when the drag began: its scroll bands
};
