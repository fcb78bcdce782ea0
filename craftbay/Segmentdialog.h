#pragma once
// The segmentation dialog: the words of a project or a text that still need a division, with
// the library's proposals, taking words over as one segment by length, and storing the user's
// divisions in the user map on OK. The rules are CSegmentRows'; the dialog shows them.
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/DialogBases.h"
#include "craftbay/SegmentRows.h"

#include "core/classes/imaging/ImageListEx.h"

#include <memory>

class CEditorDoc;

class CSegmentWoerterList : public CListCtrl, public CAbstractExtendedClass {
public:
    CSegmentWoerterList() : CAbstractExtendedClass(this) {}
    int GetItemImage(int row) const;
    int SetItemImage(int row, int image);
    // The row whose rectangle holds the client y coordinate; -1 below the last row.
    int GetNItemFormPos(int y) const;
};

class CSegmentdialog : public CDialogEx, public CAbstractTextCreator {
public:
    // A project of its own: one book "tmp" with one chapter "tmp2" holding the text.
    CSegmentdialog(const CString& text, CStatusBar* statusBar, CMapStringToString* userMap, CWnd* parent);
    CSegmentdialog(CEditorDoc* project, CStatusBar* statusBar, CMapStringToString* userMap, CWnd* parent);
    ~CSegmentdialog() override;

    int m_bOwnsProject = 0;
    int m_nMode = 0;
    CSegmentWoerterList m_WoerterList;
    std::unique_ptr<CImageListEx> m_pImages;
    CString m_strSegment;
    CComboBox m_AutoUebernahme;
    CButton m_MakeSegment;
    CButton m_DelSegment;
    CString m_strCurrentWord;
    CEditorDoc* m_pProject = nullptr;
    CSegmentRows m_rows;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnChangeSegmentEdit();
    afx_msg void OnClickListeWoerter(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGetSegWord();
    afx_msg void OnMakeSegment();
    afx_msg void OnDelSegment();
    afx_msg void OnSelchangeAutoUebernahme();
    afx_msg void OnHelp();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void ShowRows();
    void SelectRow(int row);
    CSegmentRows::Splitter Splitter();
    CRect m_rectFirst;
};
