/*
 * Extends the list control with translated columns, a row lookup from a client y coordinate,
 * guarded image access and a column-aware sort. SortItems notes each row's place and sorted-column
 * text by item data, then runs the platform sort. The platform sort calls the static CompareRows,
 * which needs the list's own address as its sort data and hands over to CompareNoted. CompareNoted
 * reads the note while a sort runs and reads the shown rows at other times. A double-click selects
 * the tree node whose handle is stored in the row's item data.
 */
#include "pellix/controls/ListCtrlEx.h"

#include "pellix/panes/ShellAccess.h"
#include "platform/base/Time.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CListCtrlEx, CListCtrl)

BEGIN_MESSAGE_MAP(CListCtrlEx, CListCtrl)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblclk)
END_MESSAGE_MAP()

CListCtrlEx::CListCtrlEx() : CAbstractExtendedClass(this) {}

CListCtrlEx::~CListCtrlEx()
{
    // The column kinds are owned here, so whoever sets m_pColumnKinds must allocate it with new[].
    delete[] m_pColumnKinds;
}

void CListCtrlEx::PreSubclassWindow()
{
    AdaptSizeToView(1);
    CListCtrl::PreSubclassWindow();
}

int CListCtrlEx::AddColumn(int nPosition, UINT nTitleId, int nWidth)
{
    const CString title = pellix::panes::TranslatedText(nTitleId);
    if (nPosition < 0)
        nPosition = GetColumnCount();
    const int index = InsertColumn(nPosition, title, LVCFMT_LEFT, nWidth);
    if (index >= 0)
        m_mapColumns.SetAt(title, index);
    return index;
}

int CListCtrlEx::GetRowFromY(int y)
{
    const int rows = GetItemCount();
    if (rows <= 0)
        return -1;
    CRect first;
    if (!GetSubItemRect(0, 0, LVIR_BOUNDS, first) || first.Height() <= 0)
        return -1;
    // The minus one takes off one row's height at the top, where the header sits. Example: with a
    // row height of 17 and top index 0, y = 40 gives 40/17 + 0 - 1 = 1. A y of 5 gives -1, which
    // passes the check below unchanged.
    const int row = y / first.Height() + GetTopIndex() - 1;
    return row >= rows ? -1 : row;
}

int CListCtrlEx::GetItemImage(int nRow) const
{
    if (nRow < 0 || nRow >= GetItemCount())
        return -1;
    return CListCtrl::GetItemImage(nRow);
}

BOOL CListCtrlEx::SetItemImage(int nRow, int nImage)
{
    return CListCtrl::SetItemImage(nRow, nImage);
}

CLeftView* CListCtrlEx::GetLeftView()
{
    return pellix::panes::RunningLeftView();
}

BOOL CListCtrlEx::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    m_noted.clear();
    const int rows = GetItemCount();
    for (int row = 0; row < rows; ++row)
        m_noted.emplace(static_cast<LPARAM>(GetItemData(row)), NotedRow{row, GetItemText(row, m_nSortColumn)});
    // While this flag is set, CompareNoted answers from the note. The note is taken before the
    // sort because the sort moves the rows while it compares.
    m_bNoted = true;
    const BOOL sorted = CListCtrl::SortItems(pfnCompare, dwData);
    // The flag is cleared again so that later direct calls to CompareRows look at the rows the
    // list shows.
    m_bNoted = false;
    m_noted.clear();
    return sorted;
}

int CListCtrlEx::CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* list = reinterpret_cast<CListCtrlEx*>(lParamSort);
    // A null list makes every pair compare equal, which leaves the order unchanged.
    return list ? list->CompareNoted(lParam1, lParam2) : 0;
}

int CListCtrlEx::CompareNoted(LPARAM lParam1, LPARAM lParam2) const
{
    // Outside a sort of this list the rows are where the list shows them.
    auto find = [this](LPARAM data, NotedRow& out) {
        if (m_bNoted) {
            auto it = m_noted.find(data);
            if (it == m_noted.end())
                return false;
            out = it->second;
            return true;
        }
        LVFINDINFO info{};
        info.flags = LVFI_PARAM;
        info.lParam = data;
        const int row = FindItem(&info);
        if (row < 0)
            return false;
        out = NotedRow{row, GetItemText(row, m_nSortColumn)};
        return true;
    };
    NotedRow a, b;
    if (!find(lParam1, a) || !find(lParam2, b))
        return 0;
    // A row before m_nFirstSortedRow compares equal with every row. With the default of 1, the
    // first row is held out of the order.
    if (a.nRow < m_nFirstSortedRow || b.nRow < m_nFirstSortedRow)
        return 0;
    // With no kinds array, or a sort column outside the column count, the column is compared as
    // text.
    const int kind = m_pColumnKinds && m_nSortColumn >= 0 && m_nSortColumn < GetColumnCount() ? m_pColumnKinds[m_nSortColumn] : 0;
    int result = 0;
    if (kind == 1) {
        COleDateTime da, db;
        // If either cell is not a date, the pair compares equal, so the stable sort leaves those
        // rows where they are.
        if (!da.ParseDateTime(a.strText) || !db.ParseDateTime(b.strText))
            return 0;
        result = da < db ? -1 : (db < da ? 1 : 0);
    } else if (kind == 2) {
        const double na = std::atof(a.strText);
        const double nb = std::atof(b.strText);
        // atof reads a leading number and yields 0 for text that has none. Numbers compare by
        // value, so "9.5" comes before "10".
        result = na < nb ? -1 : (nb < na ? 1 : 0);
    } else {
        CString la = a.strText, lb = b.strText;
        la.MakeLower();
        lb.MakeLower();
        const int c = la.Compare(lb);
        // Lowercasing both texts makes the order case-blind, so "anton" comes before "Berta".
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // A descending sort negates the result rather than swapping the arguments.
    return m_bAscending ? result : -result;
}

void CListCtrlEx::OnDblclk(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const int row = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iItem;
    if (row < 0 || row >= GetItemCount())
        return;
    if (CTreeCtrl* tree = pellix::panes::RunningTreeCtrl())
        tree->SelectItem(reinterpret_cast<HTREEITEM>(GetItemData(row)));
}
