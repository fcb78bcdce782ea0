#pragma once
// A list control that sorts its rows by the text, number or date of one column and that selects
// the tree node named by a row's item data on double-click. It follows its parent's size.
//
// The platform's sort takes every row out of the list while it compares, so the comparison
// cannot look rows up in the list: SortItems notes each row's place and the sorted column's
// text by item data first, and CompareRows answers from that note.
#include "core/classes/controls/AbstractExtendedClass.h"
#include "platform/base/Collections.h"
#include "platform/ui/ui.h"

#include <map>

class CLeftView;

class CListCtrlEx : public CListCtrl, public CAbstractExtendedClass {
    DECLARE_DYNAMIC(CListCtrlEx)
public:
    CListCtrlEx();
    ~CListCtrlEx() override;

    // A left-aligned column titled with the translated string; position < 0 appends. The index,
    // -1 on failure.
    int AddColumn(int nPosition, UINT nTitleId, int nWidth);
    // The row under a client y coordinate, -1 when the list is empty or past the last row.
    int GetRowFromY(int y);
    int GetItemImage(int nRow) const;
    BOOL SetItemImage(int nRow, int nImage);
    CLeftView* GetLeftView();

    // Notes the rows, then the platform's stable sort.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    // The sort callback: lParamSort is the list.
    static int CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

    void PreSubclassWindow() override;

    CMap<CString, LPCSTR, int, int> m_mapColumns;
    CString m_strSort;
    int* m_pColumnKinds = nullptr; // 0 text, 1 date, 2 number per column; owned (new[])
    int m_nSortColumn = 0;
    int m_bAscending = 1;
    int m_nFirstSortedRow = 1;

protected:
    afx_msg void OnDblclk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    struct NotedRow {
        int nRow;
        CString strText;
    };
    std::map<LPARAM, NotedRow> m_noted;
    bool m_bNoted = false;
    int CompareNoted(LPARAM lParam1, LPARAM lParam2) const;
};
