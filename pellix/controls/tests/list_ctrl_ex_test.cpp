// Sorting the rows of the shared list control on the platform's stable sort, and the row under
// a point.
#include "pellix/controls/ListCtrlEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ListCtrlExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &m_parent, 50));
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        m_list.InsertColumn(1, "Wert", LVCFMT_LEFT, 100);
    }
    // Rows of (name, value); item data is the row's first index + 100, so it names the row.
    void Fill(const std::vector<std::pair<const char*, const char*>>& rows)
    {
        for (const auto& [name, value] : rows) {
            const int row = m_list.InsertItem(m_list.GetItemCount(), name);
            m_list.SetItemText(row, 1, value);
            m_list.SetItemData(row, static_cast<DWORD_PTR>(100 + row));
        }
    }
    std::string Names()
    {
        std::string out;
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            out += std::string(out.empty() ? "" : " ") + m_list.GetItemText(row, 0).GetString();
        return out;
    }
    void Sort(int column, int kind, bool ascending, int firstSorted)
    {
        delete[] m_list.m_pColumnKinds;
        m_list.m_pColumnKinds = new int[2]{kind, kind};
        m_list.m_nSortColumn = column;
        m_list.m_bAscending = ascending ? 1 : 0;
        m_list.m_nFirstSortedRow = firstSorted;
        ASSERT_TRUE(m_list.SortItems(CListCtrlEx::CompareRows, reinterpret_cast<DWORD_PTR>(&m_list)));
    }

    CWnd m_parent;
    CListCtrlEx m_list;
};

TEST_F(ListCtrlExTest, SortsByKindAndDirection)
{
    struct Case {
        const char* title;
        int column, kind;
        bool ascending;
        int firstSorted;
        const char* expected;
    } cases[] = {
        // Text compares case-blind; the default first row stays where it is.
        {"text", 0, 0, true, 1, "Kopf anton Berta caesar Dora"},
        {"text descending", 0, 0, false, 1, "Kopf Dora caesar Berta anton"},
        {"text, every row", 0, 0, true, 0, "anton Berta caesar Dora Kopf"},
        // Numbers by value, not by text ("10" after "9").
        {"number", 1, 2, true, 0, "anton caesar Dora Berta Kopf"},
        {"number descending", 1, 2, false, 0, "Kopf Berta Dora caesar anton"},
    };
    for (const Case& c : cases) {
        m_list.DeleteAllItems();
        Fill({{"Kopf", "100"}, {"caesar", "9"}, {"anton", "-1.5"}, {"Dora", "9.5"}, {"Berta", "10"}});
        Sort(c.column, c.kind, c.ascending, c.firstSorted);
        EXPECT_EQ(Names(), c.expected) << c.title;
    }
}

TEST_F(ListCtrlExTest, DatesSortAndUnparsableCellsKeepTheirPlace)
{
    Fill({{"a", "24.12.2025"}, {"b", "01.03.2024"}, {"c", "15.06.2025"}});
    Sort(1, 1, true, 0);
    EXPECT_EQ(Names(), "b c a");
    Sort(1, 1, false, 0);
    EXPECT_EQ(Names(), "a c b");

    // A cell that is no date compares equal with every other: with the stable sort it stays.
    m_list.DeleteAllItems();
    Fill({{"x", "kein Datum"}, {"y", "kein Datum"}});
    Sort(1, 1, false, 0);
    EXPECT_EQ(Names(), "x y");
    EXPECT_EQ(CListCtrlEx::CompareRows(100, 101, reinterpret_cast<LPARAM>(&m_list)), 0);
}

TEST_F(ListCtrlExTest, CompareRowsOutsideASortLooksAtTheShownRows)
{
    Fill({{"Kopf", "1"}, {"b", "2"}, {"a", "3"}});
    const auto list = reinterpret_cast<LPARAM>(&m_list);
    m_list.m_nSortColumn = 0;
    EXPECT_EQ(CListCtrlEx::CompareRows(101, 102, list), 1);
    EXPECT_EQ(CListCtrlEx::CompareRows(102, 101, list), -1);
    // The first row is pinned by default; unknown item data compares equal.
    EXPECT_EQ(CListCtrlEx::CompareRows(100, 102, list), 0);
    EXPECT_EQ(CListCtrlEx::CompareRows(101, 999, list), 0);
    m_list.m_bAscending = 0;
    EXPECT_EQ(CListCtrlEx::CompareRows(101, 102, list), -1);
}

TEST_F(ListCtrlExTest, RowFromY)
{
    EXPECT_EQ(m_list.GetRowFromY(10), -1); // empty
    Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    CRect first;
    ASSERT_TRUE(m_list.GetSubItemRect(0, 0, LVIR_BOUNDS, first));
    const int h = first.Height();
    ASSERT_GT(h, 0);
    // The y of a row counts from the top of the list's client area, header included.
    EXPECT_EQ(m_list.GetRowFromY(h + 1), 0);
    EXPECT_EQ(m_list.GetRowFromY(3 * h + 1), 2);
    EXPECT_EQ(m_list.GetRowFromY(4 * h + 1), -1);
}

TEST_F(ListCtrlExTest, ItemImageOfAMissingRow)
{
    EXPECT_EQ(m_list.GetItemImage(0), -1);
    Fill({{"a", "1"}});
    EXPECT_EQ(m_list.GetItemImage(5), -1);
}

} // namespace
