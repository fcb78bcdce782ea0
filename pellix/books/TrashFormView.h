#pragma once
// The recycle-bin pane: the deleted books, chapters and word lists of the content language, to
// restore into their files or to delete for good.
#include "core/classes/controls/FormViewEx.h"
#include "core/classes/imaging/ImageListEx.h"
#include "craftbay/AbstractTextCreator.h"
#include "pellix/controls/ListCtrlEx.h"
#include "pellix/panes/AbstractRightView.h"

class CTrashList;

class CTrashFormView : public CFormViewEx, public CAbstractTextCreator, public CAbstractRightView {
    DECLARE_DYNCREATE(CTrashFormView)
public:
    enum { IDD = 101 };
    static constexpr UINT kList = 21128, kDelete = 21129, kRestore = 21130, kEmpty = 21131, kHeading = 21441;
    static constexpr DWORD kHelpId = 262245;
    static constexpr UINT kIconBook = 256, kIconChapter = 262, kIconWordList = 255;

    ~CTrashFormView() override;
    CWnd* GetView() override { return this; }

    void DeleteSelected();
    void RestoreSelected();
    void EmptyRecycleBin();

    CListCtrlEx m_List;
    CImageListEx m_ImageList;
    CTrashList* m_pTrash = nullptr;

protected:
    CTrashFormView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    afx_msg void OnDeleteSelected();
    afx_msg void OnRestore();
    afx_msg void OnEmpty();
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    void SetUpColumns();
    void FitList();
    void FitNameColumn();
    // The views refill after every change of the bin. The kept files of the entries that left it
    // go once the profile is stored without them (pellix/BinFolder.h).
    void BinChanged();

    CBrush m_brushWhite;
    CFont m_fontHeading;
};
