#pragma once
// The pane of an own-texts project node: its books, a new book, deleting one and renaming one in
// place. Nothing keeps the project open: every change takes the texts lock, opens the project
// from the tree node's path, changes it, saves it and lets it go; the compiled book files follow
// where they are touched.
#include "core/classes/controls/FormViewEx.h"
#include "core/classes/imaging/ImageListEx.h"
#include "craftbay/AbstractTextCreator.h"
#include "pellix/controls/ListCtrlEx.h"
#include "pellix/dialogs/RenameTarget.h"
#include "pellix/panes/AbstractRightView.h"

#include <vector>

class CEditorDoc;

class CTexteEditView : public CFormViewEx, public CAbstractTextCreator, public CAbstractRightView, public CRenameTarget {
    DECLARE_DYNCREATE(CTexteEditView)
public:
    enum { IDD = 31316 };
    static constexpr UINT kBookList = 21303, kNewBook = 21304, kDeleteBook = 21305, kHeading = 21441;
    static constexpr DWORD kHelpId = 0x40000 + IDD;

    ~CTexteEditView() override;
    CWnd* GetView() override { return this; }

    void NewBook();
    void DeleteBook();
    // Renames the book of that row; FALSE when nothing was renamed.
    BOOL RenameBook(int index, const CString& name) override;
    // Refuses, with its message, a name the book of that row cannot take among the rows shown.
    BOOL MayRenameBook(int index, const CString& name) override;
    CListCtrl* GetRenameList() override { return &m_BookList; }
    // The project file of the current tree node.
    CString GetProjectPath();

    CListCtrlEx m_BookList;
    CImageListEx m_ImageList;

protected:
    CTexteEditView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    afx_msg void OnNewBook();
    afx_msg void OnDeleteBook();
    afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    // The message a refused name gets (an empty one gets none); TRUE when refused. titles are the
    // books' titles, index the renamed one's place among them.
    BOOL NameRefused(const CString& name, int index, const std::vector<CString>& titles);
    std::vector<CString> RowTitles();
    void SetUpBookList();
    // Opens the current node's project; FALSE when it does not open.
    BOOL OpenProject(CEditorDoc& project);
    void FitList();

    CBrush m_brushWhite;
    CFont m_fontHeading;
};
