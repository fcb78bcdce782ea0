#pragma once
// A tab control hosting one child dialog per tab: the page of the selected tab fills the page
// area, and private messages are relayed between the control's parent and its pages:
// WM_USER+12 to the parent (3: a page is left, 20: a page is shown) and to the pages (0: laid
// out, 2: shown, hints of OnUpdate); WM_USER+16 selects a tab; WM_USER+15 goes to every page;
// WM_USER+17 is sent to a page just before it is deleted.
#include "core/classes/controls/AbstractExtendedClass.h"
#include "core/classes/controls/EnTabCtrl.h"
#include "platform/base/Collections.h"

class CFrameTabCtrl : public CEnTabCtrl, public CAbstractExtendedClass {
    DECLARE_DYNAMIC(CFrameTabCtrl)
public:
    CFrameTabCtrl();
    ~CFrameTabCtrl() override;

    // Null (and nothing inserted) when the class cannot make a dialog or its window fails.
    CDialog* InsertItem(int nIndex, CString strText, UINT nIDTemplate, CRuntimeClass* pPageClass, int nImage = -1);
    void RemoveAt(int nIndex);
    void RemoveAll();
    int SetCurSel(int nItem);
    CDialog* GetItemDlg(int nItem) const;
    CDialog* GetAktClientWnd() const { return m_pAktPage; }
    int FindItem(CString strText) const;
    void UpdateData(BOOL bSaveAndValidate = TRUE);
    void CloseAllPopups();
    void DrawHinweis(const CString& strText);
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    using CAbstractExtendedClass::AdaptSizeToView;
    // Lays out the control in its parent, then the current page.
    void AdaptSizeToView();
    void AdaptSizeToWnd(CWnd* pRefWnd) override;
    int GetPageCount() const { return static_cast<int>(m_listPages.GetCount()); }

protected:
    afx_msg void OnSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnRelayToParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelectPage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBroadcast(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ChangePage();
    void LayoutPage();
    void DeletePage(CDialog* pPage);

    CObList m_listPages{10};
    CDialog* m_pAktPage = nullptr;
};
