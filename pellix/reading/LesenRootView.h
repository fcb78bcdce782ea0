#pragma once
// The reading root's pane: the learner's reward stories, the chosen story's pictures (collected
// ones in full, the others as an empty frame), the points as up to seven icons, the choice of
// the story to collect next, and printing the selected collected pictures one per page.
#include "core/classes/controls/FormViewEx.h"
#include "core/classes/imaging/ImageListEx.h"
#include "pellix/controls/PictureList.h"
#include "pellix/panes/AbstractRightView.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/ui.h"

#include <memory>
#include <vector>

class CPellixDoc;

class CLesenRootView : public CFormViewEx, public CAbstractRightView {
    DECLARE_DYNCREATE(CLesenRootView)
public:
    enum { IDD = 31319 };
    static constexpr UINT kStoryCombo = 1009, kPictures = 1006, kCollect = 1056, kStoryTitle = 1022,
                          kSlogan = 21441, kExplanation = 21355;
    // The seven point statics, in order.
    static constexpr UINT kPointStatics[7] = {1016, 1017, 1018, 1019, 1020, 1021, 1023};
    static constexpr int kPictureSize = 180;
    static constexpr DWORD kHelpId = 293463;

    ~CLesenRootView() override;
    CWnd* GetView() override { return this; }
    CPellixDoc* GetDocument() const;

    void FillPictureList();
    void BuildPictureImages(int nSize);
    // The untranslated story name of the selected combo item; empty when none.
    CString GetSelectedStory() const;
    // The picture numbers that printing puts on the pages, one per page.
    std::vector<int> GetPrintedPictures();

    CComboBoxEx m_comboStory;
    CButton m_btnCollect;
    CPictureList m_listPictures;
    CString m_strStoryTitle;
    CStatic m_staticPoints[7];
    CBitmap m_bmpPoint;
    CFont m_fontSlogan;
    CImageListEx m_imagesStory;
    std::unique_ptr<CImageListEx> m_pImagesPictures;
    int m_nPictureSize = kPictureSize;
    CBrush m_brushWhite;

protected:
    CLesenRootView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnStoryChanged();
    afx_msg void OnCollectStory();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDeleteStoryItem(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnPrintRequest(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The collect button follows the chosen story: a complete story cannot be chosen again.
    void OnStoryChangedButton();
    void AdaptList(BOOL bArrange);
    CString m_printStory;
    std::vector<int> m_printPictures;
};
