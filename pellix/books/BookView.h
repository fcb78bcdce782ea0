#pragma once
// The pane of a book node: the book's title and description and its chapters, with adding,
// editing, deleting and moving chapters. Every change takes the texts lock, then opens the
// project afresh from the tree node's path and finds the book and chapter again by their ids;
// the compiled book file follows where a move or a description touches it.
#include "core/classes/controls/ButtonWithIcon.h"
#include "core/classes/controls/FormViewEx.h"
#include "core/classes/imaging/ImageListEx.h"
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "pellix/books/TextListeCltl.h"
#include "pellix/panes/AbstractRightView.h"
#include "platform/ui/TypedWork.h"

#include <functional>

class CBookView : public CFormViewEx, public CAbstractTextCreator, public CAbstractRightView,
                  public pellix::ui::TypedWorkHolder {
    DECLARE_DYNCREATE(CBookView)
public:
    enum { IDD = 248 };
    static constexpr UINT kDown = 1031, kUp = 1030, kDeleteChapter = 21307, kEditChapter = 21308,
                          kAddChapter = 21306, kChapterList = 21117, kTitle = 5069, kDescription = 5070,
                          kHeading = 21441, kTitleLabel = 1088, kDescriptionLabel = 1089;
    static constexpr UINT kIconUp = 144, kIconDown = 2232;
    static constexpr DWORD kHelpId = 0x40000 + IDD;

    ~CBookView() override;
    CWnd* GetView() override { return this; }

    void AddChapter();
    void EditChapter();
    void DeleteChapter();
    void MoveChapter(BOOL up);
    void SaveDescription();
    void UpdateButtons();
    CString GetProjectPath();

    CButtonWithIcon m_btnDown;
    CButtonWithIcon m_btnUp;
    CButton m_btnDelete;
    CButton m_btnEdit;
    CTextListeCltl m_TextList;
    CString m_strTitel;
    CString m_strBeschreibung;
    CImageListEx m_ImageList;
    int m_nChapterPos = -1;
    // The description as the project held it when the pane was filled or last saved it.
    CString m_strShownDescription;

    // A description typed here and not saved.
    bool TypedChanges() const override;
    CString TypedWorkText() const override;

protected:
    CBookView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    afx_msg void OnAddChapter();
    afx_msg void OnEditChapter();
    afx_msg void OnDeleteChapter();
    afx_msg void OnUp();
    afx_msg void OnDown();
    afx_msg void OnKillFocusDescription();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    // Opens the current node's project afresh and makes the shown book active.
    BOOL OpenBook(CEditorDoc& project);
    // After an operation on the project as it was read (read: its stamp then): when the pane
    // showed an older state of it, saved by another station, the views show it again; else the
    // pane takes the project's present stamp as its own.
    void FollowProject(const CEditorDoc::FileStamp& read, const CEditorDoc& project);
    // The active book's compiled file, read, changed (change returns false to leave it) and
    // written back over the file as read, under the texts lock the caller holds.
    void ChangeCompiledBook(CEditorDoc& project, BOOL report, const std::function<bool(CBook&)>& change);
    void FitList();
    // A refused save of the description: what was typed stays in the pane and is offered to be
    // kept, once for one text.
    void KeepDescription();
    CString m_strOffered;

    CBrush m_brushWhite;
    CFont m_fontHeading;
    CFont m_fontLabel;
};
