#pragma once
// The frame's splitter: the platform splitter that can swap the view of one pane for a view of
// another class on the same document, and that can be locked so its bars stay where they are.
#include "platform/ui/SplitterWnd.h"

#include <functional>

class CSplitter : public CSplitterWnd {
    DECLARE_DYNAMIC(CSplitter)
public:
    CSplitter();
    ~CSplitter() override;

    // Replaces the view in (row, col) by a new view of pViewClass on the old view's document
    // when the old view is of another class or bForce is set; the new view becomes the active
    // view when the old one was (or there was none). The document's title becomes strTitle, or
    // the application name when that is empty. TRUE when a new view was made. The new view gets
    // no initial update: the views fill themselves on the document update that follows.
    BOOL ReplacePane(int row, int col, CRuntimeClass* pViewClass, SIZE size, const CString& strTitle, BOOL bForce);

    // Set: the bars cannot be dragged. Nothing in the program sets it.
    int m_bLock = 0;
    // Called after the user dragged a bar (the panes have their new sizes); not when the
    // program lays the panes out.
    std::function<void()> m_onBarDragged;

protected:
    void OnWidgetCreated() override;
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
