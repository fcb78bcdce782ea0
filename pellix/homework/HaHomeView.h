#pragma once
// The overview of a loaded homework: its title, instructions, font, the tasks with what they hold
// and how often they were worked, and the buttons to close it and to mail it back. The homework
// document is the navigation tree's; the pane only borrows it while it is shown.
#include "boxtree/BoxtreeViewTree.h"
#include "pellix/controls/ListCtrlEx.h"
#include "pellix/panes/AbstractRightView.h"
#include "platform/ui/ui.h"

#include <memory>

class CBoxtreeDoc;
class CLeftView;

class CHaHomeView : public CFormView, public CAbstractRightView {
    DECLARE_DYNCREATE(CHaHomeView)
public:
    enum { IDD = 31322 };
    static constexpr UINT kTitle = 1047, kTasks = 1048, kInstructions = 1049, kPrompt = 1050, kClose = 1051,
                          kSendBack = 1052, kFontLine = 1061, kFile = 1062, kTaskLabel = 1066, kViewer = 1090;

    ~CHaHomeView() override;
    CWnd* GetView() override { return this; }

    // Mails the homework file to the homework's "AntwortMail"; nothing without one. The subject
    // carries the date of today (tests give one).
    void SendHomeworkBack();
    void SendHomeworkBack(const COleDateTime& today);

    CBoxtreeViewTree m_treeViewer;
    CButton m_btnSendBack;
    CButton m_btnClose;
    CEdit m_editInstructions;
    CStatic m_staticTitle;
    CListCtrlEx m_listTasks;
    CString m_strPrompt;
    CString m_strFontLine;
    CFont m_fontTitle;
    CBrush m_brushWhite;
    // The tree's document; empty until the first update and once the tree let it go.
    std::weak_ptr<CBoxtreeDoc> m_pHomework;

protected:
    CHaHomeView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnCloseHomework();
    afx_msg void OnSendBack();
    DECLARE_MESSAGE_MAP()

private:
    void FillTasks(CLeftView* tree, HTREEITEM homeworkNode, CBoxtreeDoc& homework);
    void AdaptList();
    // After a mail no mail program took: says so and offers to save a copy of the file.
    void OfferToSaveInstead(const CString& path, bool noMailProgram);
};
