#pragma once
// Static splitter windows on QSplitter: a row or a column of panes with bars the user drags.
// A grid is made by nesting: a splitter created in another splitter's pane (its id from the
// parent's IdFromRowCol) is that pane.
//
// Panes are child windows with the ids IdFromRowCol(row, col) = AFX_IDW_PANE_FIRST + 16 * row
// + col; they sit in the splitter in row/column order whatever order they were made in. Views
// are created by runtime class (CreateView) and delete themselves when destroyed (DeleteView).
// A view made in a frame without an active view becomes the active view; destroying the active
// view leaves the frame without one, so replacing a pane (DeleteView, then CreateView) keeps the
// active view where it was, or moves it to the new view when the old one had it.
//
// Sizes: each column (row) has an ideal and a minimum size. CreateView takes sizeInit as the
// ideal size of its row and column; RecalcLayout gives every column (row) its ideal size but
// the last, which takes what is left. It runs whenever the splitter is resized, so the last
// pane takes the growth; a bar the user drags makes the sizes it leaves the ideal ones. Commands and
// notifications from the panes go on to the splitter's parent, as if the panes were its own.
//
// Limits: at most 16 rows or columns, and either one row or one column.
#include "platform/ui/FrameWnd.h"

#include <vector>

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // FALSE for more than one row and one column, for none, or for more than 16.
    virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                              UINT nID = AFX_IDW_PANE_FIRST);
    // A view of pViewClass (any window class that can be created) in an empty pane. Without a
    // context the new view shows the document of the frame's active view (without one, that of
    // another view in the frame). FALSE when the pane
    // is outside the splitter or taken, or the view could not be created.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    // Destroys the pane's window.
    virtual void DeleteView(int row, int col);
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    // Whether pWnd is one of this splitter's panes, and which.
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }

    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    // The current width of the column and its minimum.
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    // Lays the panes out by their sizes (see the top).
    virtual void RecalcLayout();

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    struct Size {
        int ideal = -1; // -1: not set (the pane keeps what the splitter gives it)
        int min = 0;
    };
    bool Horizontal() const { return m_nRows == 1; }
    // Puts the pane widgets in id order (a pane made later than its right neighbour).
    void ArrangePanes();
    int PaneIndex(int row, int col) const { return Horizontal() ? col : row; }

    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<Size> m_rowInfo, m_colInfo;
};
