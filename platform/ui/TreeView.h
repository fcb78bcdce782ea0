#pragma once
// A view that is a tree control: GetTreeCtrl gives the tree, which fills the view. The tree's
// style is the view's style (a derived view adds TVS_* bits in PreCreateWindow); it exists once
// OnCreate of this class has run.
//
// The tree's notifications (selection, expand, clicks, label edits, TVN_DELETEITEM) reach the
// view's own message map through ON_NOTIFY_REFLECT, as if the view were the tree. What the view
// does not handle goes on to its parent (the splitter or frame) as a notification from the view.
// When the view goes, its items go first, each with TVN_DELETEITEM, so their data can be freed.
#include "platform/ui/Controls.h"
#include "platform/ui/FrameWnd.h"

#include <memory>

class CTreeView : public CView {
    DECLARE_DYNCREATE(CTreeView)
public:
    CTreeView();
    ~CTreeView() override;

    CTreeCtrl& GetTreeCtrl() const { return *m_pTree; }

protected:
    void OnDraw(CDC* pDC) override; // the tree paints itself
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CTreeCtrl> m_pTree; // its window is a child of the view's
    bool m_bForwarding = false;         // a notification of ours is on its way up
};
