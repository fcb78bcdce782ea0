#pragma once
// The tree of books and chapters in the reading view and the print station. It lists the books
// of a templates folder (".book" files and ".book" sub-folders ranked by their ".rng" file), of
// a homework folder or of a homework task, marks each chapter by how far the learner read it,
// shows tool tips and info boxes, and hosts one reading (StartReading), whose reading window it
// keeps while the reading runs.
//
// A node's kind is the resource id of its icon (BookTreeRules.h). Item data: a folder's rank, a
// chapter's index in its book, a homework book's "BuchKomplett" frame (in the homework document,
// which the tree holds from the fill until it is cleared: the navigation tree's cache may drop
// the document meanwhile), 0 otherwise.
// The owning view sets the mode, the profile, the patient and the reading font before it fills.
#include "core/classes/controls/AbstractExtendedClass.h"
#include "core/classes/imaging/ImageListEx.h"
#include "core/classes/values/Guid.h"
#include "platform/base/Collections.h"
#include "platform/ui/ui.h"

#include <functional>
#include <memory>

class CBook;
class CBoxtreeDoc;
class CBoxtreeFrame;
class CLeftView;
class CLesenReadOnly2;
class CPellixDoc;
class CStatistik;
class CTextContents;
class CTextProp;
class CToolTipCtrl;

class CTreeBookCtrl : public CTreeCtrl, public CAbstractExtendedClass {
    DECLARE_DYNAMIC(CTreeBookCtrl)
public:
    CTreeBookCtrl();
    ~CTreeBookCtrl() override;

    // --- Filling (the owning view)
    // The books (".book" files) and ranked folders of a folder under parent. With bHomework a
    // "Hausaufgabe" node holds them (or says that there are none). A book file that does not
    // open is reported by the book and left out; the fill goes on with the next file.
    void FillFromFolder(const CString& folder, HTREEITEM parent, BOOL bHomework);
    // The books of a homework task ("Lesetexte", or "<language>.Lesetexte" by its "Sprache").
    // The task and root lie in document, which the tree holds until it is cleared.
    void FillFromHomework(CBoxtreeFrame* pTask, HTREEITEM parent, BOOL bHomework, CBoxtreeFrame* pHomeworkRoot,
                          std::shared_ptr<CBoxtreeDoc> document = {});
    // The homework document the last fill took its frames from; null when none.
    const std::shared_ptr<CBoxtreeDoc>& GetHomeworkDocument() const { return m_pHomeworkDoc; }
    // Deletes every node and empties the maps; TRUE when every deletion succeeded.
    BOOL ClearTree();
    // A book and its chapters under parent, icons from the profile; null for a book without
    // chapters.
    HTREEITEM InsertBook(HTREEITEM parent, CBook& book);
    HTREEITEM InsertBookWithData(HTREEITEM parent, CBook& book, DWORD_PTR data);
    HTREEITEM InsertBookWithPath(HTREEITEM parent, CBook& book, const CString& path);
    // Selects m_hSelectItem, else m_hSelectItemAlt; FALSE when both are null.
    BOOL SelectInitialItem();
    void SetImageLists();

    // --- Lookup
    // The ".book" path of a book node filled from a folder (null: the selected node's parent);
    // empty when none.
    CString GetBookPath(HTREEITEM hBook = nullptr) const;
    // The selected chapter's reading-text file for a difficulty; empty (after a box naming the
    // offered segmentations when the chapter lacks that one) when there is none.
    CString GetTextFilePath(int nDifficulty);
    // The names of the segmentations the chapter offers (null: the selected node), each
    // followed by "\r\n"; empty when its book does not open.
    CString GetOfferedSegmentations(HTREEITEM hChapter = nullptr);
    // The node's image index; -1 when it has none.
    int GetItemIconIndex(HTREEITEM hItem) const;
    // The node's kind (its icon's resource id); -1 when it has none.
    int GetItemIconId(HTREEITEM hItem) const;
    CLeftView* GetLeftView() const;
    // TRUE when a text can be practised with these settings; else the message (61230: neither
    // keyboard nor timer, 61280: text contrast 100 with an invisible cursor).
    BOOL CheckTextProp(CTextProp* pProp, CString& message);

    // For the run and the print station:
    // TRUE when the book node lies under the homework node (its book is in the homework).
    BOOL IsHomeworkBook(HTREEITEM hBook) const;
    // A homework book node's "BuchKomplett" frame; null for any other node.
    CBoxtreeFrame* GetBookFrame(HTREEITEM hBook) const;
    // The book of a book node: its file (with reports and questions as asked) or its homework
    // frame ("Buch", no questions); FALSE when it does not open.
    BOOL LoadBook(HTREEITEM hBook, CBook& book, BOOL bReport, BOOL bQuestions) const;
    // The folder a book node's reading texts lie under: the homework folder + "\" for a
    // homework book, else the texts folder of the content language.
    CString GetTextFolder(HTREEITEM hBook) const;

    // --- The reading (one run: see ReadingRun.cpp)
    BOOL StartReading(CTextProp* pProp);
    // The program ends inside a run (its display is gone): a reading still on screen ends as
    // the learner's early end does, and the steps after it are taken without windows.
    void EndRunWithoutWindows();
    // Icon update after a reading, from parent down: the chapter just read becomes the last
    // one read (273) and its book the last book (259); the previous marks go; chapters not read
    // in this run keep their icons.
    void MarkLastRead(HTREEITEM parent);

    // --- Members the owning views and the run set or read
    CImageListEx m_ImageList;
    CWnd* m_pLayoutNeighbour = nullptr; // set before the control is subclassed
    int m_nMode = 0;                    // 0 normal, 1 homework folder, 2 homework task
    CString m_strTextPropPath;          // the ".prp" found in a homework folder (mode 1)
    HTREEITEM m_hSelectItem = nullptr;
    HTREEITEM m_hHomeworkItem = nullptr;
    LOGFONTA m_lfReadingFont{};
    CString m_strPrintPicture;          // the reward picture the last run left for printing
    CPellixDoc* m_pDoc = nullptr;       // not owned
    CGUID m_guidPatient;                // null outside homework
    CMap<HTREEITEM, HTREEITEM, CString, const CString&> m_mapToolTips;
    CMap<HTREEITEM, HTREEITEM, CString, const CString&> m_mapBookInfo;
    CMap<HTREEITEM, HTREEITEM, CString, const CString&> m_mapBookPath;
    HTREEITEM m_hSelectItemAlt = nullptr;
    CLesenReadOnly2* m_pReadingWindow = nullptr; // owned; null between runs
    CBoxtreeFrame* m_pTaskFrame = nullptr;       // in m_pHomeworkDoc (or the caller's)
    CBoxtreeFrame* m_pHomeworkRoot = nullptr;    // in m_pHomeworkDoc (or the caller's)
    CToolTipCtrl* m_pToolTip = nullptr;          // owned
    HTREEITEM m_hHoverItem = nullptr;

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    std::function<void()> m_endRunWithoutWindows; // set while StartReading runs

    HTREEITEM InsertNode(const CString& text, int kind, HTREEITEM parent, HTREEITEM after = TVI_LAST);
    void SetKind(HTREEITEM hItem, int kind);
    HTREEITEM InsertHomeworkNode(HTREEITEM parent);
    void InsertNoTextsNode(const CString& text, const CString& toolTip);
    void InsertFolder(const CString& path, const CString& title, HTREEITEM parent, BOOL bHomework);
    // FALSE when the walk met a node it does not know and ended.
    bool MarkChildren(HTREEITEM parent);
    void ShowChapterInfo(HTREEITEM hChapter);
    // The reading view's start, when the tree sits in one.
    void StartPracticeOfParent();
    void DeleteToolTip();

    // The steps of one reading, in the order StartReading takes them (ReadingRun.cpp).
    // The run's fixed settings and their check; FALSE after a box saying what is wrong.
    BOOL PrepareRunSettings(CTextProp& prop);
    // A profile run carries no homework id; a homework task's root takes the start time.
    void StampHomeworkStart(CTextProp& prop);
    // The selected chapter, kept for the pane's refresh after the run; null after a box when a
    // book or nothing readable is selected.
    HTREEITEM ChapterToRead();
    // The chapter's book; FALSE when it does not open or lacks the chapter.
    BOOL LoadChapterBook(HTREEITEM hBook, int index, CBook& book) const;
    // The chapter's reading-text file for the settings' difficulty, looked for on the CDs when
    // it is missing; FALSE after a box (no such segmentation, no homework text, no CD).
    BOOL FindTextFile(HTREEITEM hChapter, CBook& book, int index, const CTextProp& prop, CString& file);
    // The text into the reading window: a homework book's from its frame, any other's from file.
    BOOL LoadText(CLesenReadOnly2& window, HTREEITEM hBook, const CTextContents& chapter, const CString& file,
                  CTextProp* pProp);
    // The reading itself, from the word the learner chooses to resume at.
    void ReadText(CLesenReadOnly2& window, const CBook& book, const CTextContents& chapter);
    // What the learner changed on the reading window's tool bar; the point for reading to the end.
    void TakeRunOutcome(CStatistik* stat, CTextProp& prop, DWORD words);
    // The chapter's questions, then the reward dialog.
    void AskQuestions(CBook& book, int index);
    // The reward picture when the points buy one; m_strPrintPicture when the learner prints it.
    void OfferRewardPicture();
    // The profile's record of what was read and where.
    void StoreProgress(CStatistik* stat, const CString& textKey);
    // A homework task's settings and every start's results go into the task (the pane saves).
    void StoreHomeworkResults(CLesenReadOnly2& window, const CTextProp& prop);

    std::shared_ptr<CBoxtreeDoc> m_pHomeworkDoc;
};
