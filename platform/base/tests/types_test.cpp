/*
 * Checks at compile time that the Windows-style types keep the sizes and field offsets other files
 * depend on. At run time it checks the word, colour and HRESULT macros, CRect's half-open geometry
 * and GUID comparison and byte order.
 */
#include "platform/base/WinTypes.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(WinTypesTest, SizesFilesDependOn)
{
    static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WORD) == 2 && sizeof(BYTE) == 1);
    static_assert(sizeof(BOOL) == 4 && sizeof(UINT) == 4 && sizeof(COLORREF) == 4);
    static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
    static_assert(sizeof(__int64) == 8 && sizeof(unsigned __int64) == 8 && sizeof(LARGE_INTEGER) == 8);
    static_assert(sizeof(WCHAR) == 2);
    // With the face name at offset 28, the 60-byte LOGFONTA leaves 32 bytes for it.
    static_assert(sizeof(GUID) == 16 && sizeof(SYSTEMTIME) == 16 && sizeof(LOGFONTA) == 60);
    static_assert(offsetof(LOGFONTA, lfPitchAndFamily) == 27 && offsetof(LOGFONTA, lfFaceName) == 28);
    static_assert(offsetof(GUID, Data2) == 4 && offsetof(GUID, Data3) == 6 && offsetof(GUID, Data4) == 8);
    // Every check above is a static_assert, so this test only records that the file compiled.
    SUCCEED();
}

TEST(WinTypesTest, WordAndColourMacros)
{
    // RGB puts red in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x00563412, which the
    // three Get macros take apart again.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(GetRValue(0x00563412u), 0x12);
    EXPECT_EQ(GetGValue(0x00563412u), 0x34);
    EXPECT_EQ(GetBValue(0x00563412u), 0x56);
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678);
    // The -1 is cut to 0xFFFF in the low word, with 2 in the high word.
    EXPECT_EQ(MAKELPARAM(-1, 2), 0x0002FFFF);
    EXPECT_EQ(LOBYTE(0x1234), 0x34);
    EXPECT_EQ(HIBYTE(0x1234), 0x12);
    // GET_X_LPARAM and CPoint's LPARAM constructor read the words back as signed, so -5 survives
    // the round trip.
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
    EXPECT_EQ(CPoint(MAKELPARAM(-5, 7)), CPoint(-5, 7));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_TRUE(FAILED(E_FAIL));
    // S_FALSE still counts as success.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(WinTypesTest, RectanglesExcludeRightAndBottom)
{
    const CRect r(10, 20, 30, 40);
    // Each point is tried against the half-open rectangle, x in [10,30) and y in [20,40). The
    // right edge 30 and bottom 40 fall outside, while the left 10 and top 20 fall inside.
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {10, 20, true}, {29, 39, true}, {30, 25, false}, {15, 40, false}, {9, 25, false}, {15, 19, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.PtInRect(CPoint(c.x, c.y)) != 0, c.inside) << c.x << "," << c.y;

    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 30));
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    // A bottom above the top also makes a rectangle empty, not only a zero width.
    EXPECT_TRUE(CRect(5, 9, 8, 2).IsRectEmpty());
    EXPECT_FALSE(r.IsRectEmpty());
    // A null rectangle contains no point.
    EXPECT_FALSE(::PtInRect(nullptr, POINT{0, 0}));

    CRect c = r;
    c.InflateRect(2, 3);
    // Each side moves out by 2 horizontally and 3 vertically: 10→8, 30→32, 20→17, 40→43.
    EXPECT_EQ(c, CRect(8, 17, 32, 43));
    c.DeflateRect(2, 3);
    EXPECT_EQ(c, r);
    c.OffsetRect(-10, 5);
    EXPECT_EQ(c, CRect(0, 25, 20, 45));
    EXPECT_EQ(r + CPoint(1, 1), CRect(11, 21, 31, 41));

    CRect n(30, 40, 10, 20);
    n.NormalizeRect();
    EXPECT_EQ(n, r);
}

TEST(WinTypesTest, UnionAndIntersection)
{
    CRect out;
    EXPECT_TRUE(out.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(out, CRect(5, 5, 10, 10));
    // Touching edges do not overlap.
    EXPECT_FALSE(out.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
    // A failed intersection leaves the output all zero.
    EXPECT_TRUE(out.IsRectNull());

    EXPECT_TRUE(out.UnionRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(out, CRect(0, 0, 20, 20));
    // An empty rectangle does not widen a union.
    EXPECT_TRUE(out.UnionRect(CRect(100, 100, 100, 100), CRect(5, 5, 20, 20)));
    EXPECT_EQ(out, CRect(5, 5, 20, 20));
    // With both inputs empty the union fails.
    EXPECT_FALSE(out.UnionRect(CRect(), CRect(3, 3, 3, 8)));

    CRect a(0, 0, 10, 10);
    a &= CRect(2, 2, 20, 20);
    EXPECT_EQ(a, CRect(2, 2, 10, 10));
    a |= CRect(0, 0, 1, 1);
    EXPECT_EQ(a, CRect(0, 0, 10, 10));
}

TEST(WinTypesTest, Guids)
{
    GUID a{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    GUID b = a;
    EXPECT_TRUE(IsEqualGUID(a, b));
    // Changing a single byte of Data4 is enough to break equality.
    b.Data4[7] = 9;
    EXPECT_NE(a, b);
    EXPECT_FALSE(a == GUID_NULL);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&a);
    EXPECT_EQ(bytes[0], 0x78); // Data1 little-endian
    // Data2 (0x9ABC) begins at byte 4, low byte first.
    EXPECT_EQ(bytes[4], 0xBC);
}
