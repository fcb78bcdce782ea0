// The text map, the shuffled index list with its cycle counting, 2D geometry and pen points.
#include "core/classes/values/RandomizedList.h"
#include "core/classes/values/TableauPoint.h"
#include "core/classes/text/TextMap.h"
#include "core/classes/values/Vector2D.h"

#include "boxtree/BoxtreeFrame.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include "core/tests/DocTestArchive.h"
#include "core/tests/TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace pellix::doctest;

// Walks the map with PGetFirstAssoc/PGetNextAssoc into a std::map, so comparisons do not depend on
// the map's iteration order.
std::map<std::string, DWORD> Contents(const CTextMap& map)
{
    std::map<std::string, DWORD> out;
    for (const auto* p = map.PGetFirstAssoc(); p; p = map.PGetNextAssoc(p))
        out[p->key.GetString()] = p->value;
    return out;
}

// Restores the C runtime's rand after a test replaced the random source.
struct RandGuard {
    // Declared at the start of a test, it also runs when an ASSERT leaves the test early.
    ~RandGuard() { CRandomizedListWithPosInt::SetRandFunction(nullptr); }
};

// Reading must end in an archive exception (which is deleted here).
void ExpectArchiveError(Bytes bytes, CObject& target)
{
    try {
        Load(std::move(bytes), [&](CArchive& ar) { target.Serialize(ar); });
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        // Archive exceptions are thrown as pointers and must be released with Delete; any other
        // exception type propagates and fails the test.
        e->Delete();
    }
}

// Sorts its own copy and compares with 0..n-1, so a duplicate, a missing entry or a -1 makes it
// false.
bool IsPermutation(std::vector<int> v, int n)
{
    std::sort(v.begin(), v.end());
    std::vector<int> expected(static_cast<size_t>(n));
    std::iota(expected.begin(), expected.end(), 0);
    return v == expected;
}

} // namespace

TEST(TextMapTest, ArchiveFormAndFileRoundTrip)
{
    CTextMap map;
    map.SetAt("Hund", 3);
    map.SetAt("Katze", 0xFFFFFFFFu);
    const Bytes bytes = Store([&](CArchive& ar) { map.Serialize(ar); });
    // Count, then key string and 4-byte value per entry.
    const Bytes hund = Cat({Bytes{4, 'H', 'u', 'n', 'd'}, I32(3)});
    const Bytes katze = Cat({Bytes{5, 'K', 'a', 't', 'z', 'e'}, I32(-1)});
    // Two count bytes (2, then 0) plus 9 bytes for Hund and 10 for Katze make 21 bytes.
    ASSERT_EQ(bytes.size(), 2 + hund.size() + katze.size());
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    // Entry order follows the map's iteration; compare as a set.
    const Bytes body(bytes.begin() + 2, bytes.end());
    EXPECT_TRUE(body == Cat({hund, katze}) || body == Cat({katze, hund}));

    const fs::path dir = UniqueTestDir("textmap");
    // Clearing first keeps leftovers of an earlier run from affecting the test.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "words.map").string();
    ASSERT_TRUE(map.OnSaveDocument(path.c_str(), FALSE));
    CTextMap read;
    read.SetAt("Hund", 99); // reading adds and replaces
    read.SetAt("Maus", 1);
    ASSERT_TRUE(read.OnOpenDocument(path.c_str(), FALSE));
    // Hund is replaced by the file's 3, Katze is added and Maus, absent from the file, stays.
    EXPECT_EQ(Contents(read), (std::map<std::string, DWORD>{{"Hund", 3}, {"Katze", 0xFFFFFFFFu}, {"Maus", 1}}));
    fs::remove_all(dir);

    CTextMap copy;
    copy.SetAt("alt", 1);
    // Assignment drops the earlier "alt" entry instead of merging.
    copy = map;
    EXPECT_EQ(Contents(copy), Contents(map));
    CTextMap constructed(map);
    EXPECT_EQ(Contents(constructed), Contents(map));

    // A count the file cannot hold is refused before anything is allocated.
    CTextMap broken;
    ExpectArchiveError(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'a'}, broken);
}

TEST(RandomizedListTest, EachRoundDrawsEveryEntryOnce)
{
    // A fixed seed keeps the shuffled order, and so any failure, reproducible.
    std::srand(7);
    // Five entries, pair mode off, shuffling on.
    CRandomizedListWithPosInt list(5, FALSE, TRUE);
    for (int round = 0; round < 20; ++round) {
        std::vector<int> drawn{list.GetFirst()};
        for (int i = 0; i < 4; ++i)
            drawn.push_back(list.GetNext());
        EXPECT_TRUE(IsPermutation(drawn, 5)) << round;
        // GetAkt answers the entry drawn last.
        EXPECT_EQ(list.GetAkt(), drawn.back());
        // The sixth draw starts a new round at the cursor's start.
        list.GetNext();
        EXPECT_EQ(list.m_zaehler, 0);
    }
}

TEST(RandomizedListTest, WithoutRandomTheOrderStays)
{
    CRandomizedListWithPosInt list(4, FALSE, FALSE);
    std::vector<int> drawn{list.GetFirst()};
    for (int i = 0; i < 9; ++i)
        drawn.push_back(list.GetNext());
    // Without shuffling the list keeps 0..3 and each round repeats it.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));

    CRandomizedListWithPosInt two(2, FALSE, FALSE);
    // The cursor starts on slot 0, so a GetNext without GetFirst moves to slot 1 and the next one
    // wraps to 0.
    EXPECT_EQ(two.GetNext(), 1);
    EXPECT_EQ(two.GetNext(), 0);
    CRandomizedListWithPosInt empty(0, FALSE, TRUE);
    // An empty list answers -1 to both calls.
    EXPECT_EQ(empty.GetFirst(), -1);
    EXPECT_EQ(empty.GetNext(), -1);
}

TEST(RandomizedListTest, PairsStayTogetherOnEvenSlots)
{
    std::srand(11);
    for (int round = 0; round < 20; ++round) {
        // Five entries in pair mode: slots 0-1 and 2-3 each hold an even number and its successor,
        // and the odd slot 4 holds -1.
        CRandomizedListWithPosInt list(5, TRUE, TRUE);
        const std::vector<int>& v = list.GetList();
        ASSERT_EQ(v.size(), 5u);
        EXPECT_EQ(v[4], -1);
        for (int slot = 0; slot < 4; slot += 2) {
            EXPECT_EQ(v[slot] % 2, 0);
            EXPECT_EQ(v[slot + 1], v[slot] + 1);
        }
        EXPECT_NE(v[0], v[2]);
    }
}

TEST(RandomizedListTest, AnyRandomSourceGivesSlotsInRange)
{
    RandGuard guard;
    // Static so the lambda can read it without a capture.
    static int s_value;
    // Values at and beyond RAND_MAX, and negatives, must still give every slot in range.
    const int values[] = {0, 1, RAND_MAX, RAND_MAX - 1, INT_MAX, -1, INT_MIN};
    for (int value : values) {
        s_value = value;
        CRandomizedListWithPosInt::SetRandFunction([] { return s_value; });
        for (int n : {1, 2, 3, 7, 16}) {
            CRandomizedListWithPosInt list(n, FALSE, TRUE);
            EXPECT_TRUE(IsPermutation(list.GetList(), n)) << value << " " << n;
            CRandomizedListWithPosInt pairs(n, TRUE, TRUE);
            std::vector<int> v = pairs.GetList();
            // An odd count in pair mode leaves -1 in the last slot; the remaining slots must still
            // be a permutation.
            if (n % 2 == 1) {
                EXPECT_EQ(v.back(), -1);
                v.pop_back();
            }
            EXPECT_TRUE(IsPermutation(v, static_cast<int>(v.size()))) << value << " " << n;
        }
    }
}

TEST(RandomizedListTest, CycleCounting)
{
    struct Case {
        int n;
        BOOL pairs;
        int cursor;
        int aktCycle;
        int fullCycles;
        int left;
        BOOL finished;
    };
    // For example, with five single entries cursor 4 is in cycle 4 of 5 with none left, and cursor
    // 5 is finished with -1 left; six entries in pairs make 3 cycles, so cursor 3 is in cycle 1;
    // five in pairs make 2 cycles, and cursor 4, the lone -1 slot, already counts as finished.
    const Case cases[] = {
        {5, FALSE, 0, 0, 5, 4, FALSE}, {5, FALSE, 4, 4, 5, 0, FALSE}, {5, FALSE, 5, 5, 5, -1, TRUE},
        {6, TRUE, 0, 0, 3, 2, FALSE},  {6, TRUE, 3, 1, 3, 0, FALSE},  {6, TRUE, 6, 3, 3, -1, TRUE},
        {5, TRUE, 4, 2, 2, -1, TRUE},  {5, TRUE, 3, 1, 2, -1, FALSE},
    };
    for (const Case& c : cases) {
        CRandomizedListWithPosInt list(c.n, c.pairs, FALSE);
        // The cursor is set directly to reach each position without drawing.
        list.m_zaehler = c.cursor;
        EXPECT_EQ(list.GetNAktCykle(), c.aktCycle) << c.n << c.pairs << c.cursor;
        EXPECT_EQ(list.GetNFullCykles(), c.fullCycles) << c.n << c.pairs << c.cursor;
        EXPECT_EQ(list.FullCyclesLeft(), c.left) << c.n << c.pairs << c.cursor;
        EXPECT_EQ(list.IsFinished(), c.finished) << c.n << c.pairs << c.cursor;
    }

    CRandomizedListWithPosInt pairs(6, TRUE, FALSE);
    pairs.m_zaehler = 3;
    // In pair mode an odd cursor moves back to the first slot of its pair, 3 to 2, and a second
    // call leaves it there; in single mode the cursor stays.
    pairs.SetToBeginOfCyle();
    EXPECT_EQ(pairs.m_zaehler, 2);
    pairs.SetToBeginOfCyle();
    EXPECT_EQ(pairs.m_zaehler, 2);
    CRandomizedListWithPosInt single(6, FALSE, FALSE);
    single.m_zaehler = 3;
    single.SetToBeginOfCyle();
    EXPECT_EQ(single.m_zaehler, 3);

    // In pair mode the cursor stops one short of the last slot before a new round.
    std::vector<int> drawn{pairs.GetFirst()};
    for (int i = 0; i < 5; ++i)
        drawn.push_back(pairs.GetNext());
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4, 0}));
}

TEST(RandomizedListTest, ArchiveAndFrameRoundTrip)
{
    // Fixed seed; the test compares against the list's own slots, not fixed values.
    std::srand(3);
    CRandomizedListWithPosInt list(7, TRUE, TRUE);
    // Two draws leave the cursor on 2.
    list.GetNext();
    list.GetNext();
    const Bytes bytes = Store([&](CArchive& ar) { list.Serialize(ar); });
    // Four 32-bit header values (cursor 2, the two flags as 1, count 7), then each slot as a
    // 32-bit value.
    Bytes expected = Cat({I32(2), I32(1), I32(7), I32(1)});
    for (int v : list.GetList())
        expected = Cat({expected, I32(v)});
    EXPECT_EQ(bytes, expected);

    CRandomizedListWithPosInt read;
    Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetList(), list.GetList());
    EXPECT_EQ(read.GetAkt(), list.GetAkt());
    EXPECT_EQ(read.m_paerchen, 1);
    EXPECT_EQ(read.m_bRandom, 1);

    CBoxtreeFrame frame;
    // SetToFrame answers 1 and names the frame type.
    EXPECT_EQ(list.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "RandomizedListWithPosInt");
    CRandomizedListWithPosInt fromFrame;
    EXPECT_EQ(fromFrame.GetFromFrame(frame), 1);
    EXPECT_EQ(fromFrame.GetList(), list.GetList());
    EXPECT_EQ(fromFrame.m_zaehler, 2);
    EXPECT_EQ(fromFrame.m_anzahl, 7);

    // A count beyond the stored values keeps the values there are; another type is not read.
    frame.SetAt(1000000, "m_anzahl");
    EXPECT_EQ(fromFrame.GetFromFrame(frame), 1);
    EXPECT_EQ(fromFrame.m_anzahl, 7);
    frame.m_strType = "TableauPoint";
    EXPECT_EQ(fromFrame.GetFromFrame(frame), 0);

    // Counts the file cannot hold, and a cursor off the list.
    CRandomizedListWithPosInt broken;
    // A huge count and a negative count must both make reading throw.
    ExpectArchiveError(Cat({I32(0), I32(0), I32(0x7FFFFFFF), I32(0)}), broken);
    ExpectArchiveError(Cat({I32(0), I32(0), I32(-5), I32(0)}), broken);
    // Cursor 99 on a one-entry list: GetAkt answers -1 and GetNext starts over at slot 0.
    Load(Cat({I32(99), I32(0), I32(1), I32(0), I32(0)}), [&](CArchive& ar) { broken.Serialize(ar); });
    EXPECT_EQ(broken.GetAkt(), -1);
    EXPECT_EQ(broken.GetNext(), 0);
}

TEST(Vector2DTest, Geometry)
{
    // Pi taken from acos(-1) to full double precision.
    const double pi = std::acos(-1.0);
    struct PhiCase {
        CVector2D p;
        CVector2D o;
        double phi;
    };
    // VektorPhi measures the angle of p about o counter-clockwise in [0, 2pi): (0, -1) gives
    // 3pi/2, not -pi/2, and a point on the origin gives 0.
    const PhiCase phis[] = {
        {{1, 0}, {0, 0}, 0},        {{0, 1}, {0, 0}, pi / 2}, {{-1, 0}, {0, 0}, pi},
        {{0, -1}, {0, 0}, 3 * pi / 2}, {{3, 3}, {2, 2}, pi / 4}, {{5, 5}, {5, 5}, 0},
    };
    for (const PhiCase& c : phis)
        EXPECT_NEAR(c.p.VektorPhi(c.o), c.phi, 1e-12) << c.p.x << "," << c.p.y;

    // Drehung rotates about the given centre: (1, 0) by pi/2 about the origin ends at (0, 1); (3,
    // 2) by pi about (2, 2) ends at (1, 2).
    const CVector2D turned = CVector2D(1, 0).Drehung(CVector2D(0, 0), pi / 2);
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);
    const CVector2D about = CVector2D(3, 2).Drehung(CVector2D(2, 2), pi);
    EXPECT_NEAR(about.x, 1, 1e-12);
    EXPECT_NEAR(about.y, 2, 1e-12);

    EXPECT_DOUBLE_EQ(CVector2D(3, 4).VektorBetrag(), 5);
    const CVector2D unit = CVector2D(3, 4).Einheitsvektor();
    EXPECT_DOUBLE_EQ(unit.x, 0.6);
    EXPECT_DOUBLE_EQ(unit.y, 0.8);
    EXPECT_DOUBLE_EQ(CVector2D::Skalarprodukt({1, 2}, {3, -4}), -5);

    // The signed angle from the first vector to the second: x-axis to y-axis is +pi/2 and the
    // reverse -pi/2; parallel vectors give 0 wherever they start.
    EXPECT_NEAR(CVector2D::InterVektorPhi({0, 0}, {1, 0}, {0, 0}, {0, 1}), pi / 2, 1e-12);
    EXPECT_NEAR(CVector2D::InterVektorPhi({0, 0}, {0, 1}, {0, 0}, {1, 0}), -pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(CVector2D::InterVektorPhi({0, 0}, {1, 1}, {5, 5}, {7, 7}), 0);

    // The line y = 1 through (0, 1) and (4, 1).
    EXPECT_NEAR(CVector2D(2, 4).AbstandPktGerade({0, 1}, {4, 1}), 3, 1e-12);
    // Above the line is positive and below it negative; (7, 1) lies beyond the two points but on
    // the line, so it gives 0.
    EXPECT_NEAR(CVector2D(2, 4).SignedAbstandPktGerade({0, 1}, {4, 1}), 3, 1e-12);
    EXPECT_NEAR(CVector2D(2, -1).SignedAbstandPktGerade({0, 1}, {4, 1}), -2, 1e-12);
    EXPECT_DOUBLE_EQ(CVector2D(7, 1).SignedAbstandPktGerade({0, 1}, {4, 1}), 0);

    // Centre (1, 1), point (3, 2), factor 2: (1 + 2*2, 1 + 2*1) = (5, 3).
    const CVector2D scaled = CVector2D::ZentrischeStreckung({1, 1}, {3, 2}, 2);
    EXPECT_DOUBLE_EQ(scaled.x, 5);
    EXPECT_DOUBLE_EQ(scaled.y, 3);

    // Converting to POINT truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    const POINT p = CVector2D(2.9, -2.9);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, -2);
    CVector2D v;
    // Assignment from a CPoint answers the assigned vector.
    const CVector2D result = (v = CPoint(4, 5));
    EXPECT_EQ(result.x, 4);
    EXPECT_EQ(v.y, 5);
    // (1+3-1, 2+4-1) = (3, 5); doubled, y is 10.
    const CVector2D sum = CVector2D(1, 2) + CVector2D(3, 4) - CVector2D(1, 1);
    EXPECT_EQ(sum.x, 3);
    EXPECT_EQ((sum * 2).y, 10);
}

TEST(TableauPointTest, ArchiveFrameAndComparison)
{
    CTableauPoint p;
    p.m_x = 100;
    // 0xFFFFFFFF is written as the 32-bit value -1.
    p.m_y = 0xFFFFFFFFu;
    p.m_Pressure = 512;
    p.m_Time = -3;
    const Bytes bytes = Store([&](CArchive& ar) { p.Serialize(ar); });
    EXPECT_EQ(bytes, Cat({I32(100), I32(-1), I32(512), I32(-3)}));
    CTableauPoint read;
    // A default point differs from the filled one.
    EXPECT_TRUE(read != p);
    Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_TRUE(read == p);

    CBoxtreeFrame frame;
    EXPECT_EQ(p.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "TableauPoint");
    CTableauPoint fromFrame;
    EXPECT_EQ(fromFrame.GetFromFrame(frame), 1);
    EXPECT_TRUE(fromFrame == p);
    // A frame of another type is refused with 0.
    frame.m_strType = "Book";
    EXPECT_EQ(CTableauPoint().GetFromFrame(frame), 0);

    CTableauPoint copy(p);
    // The copy is independent: changing its pressure leaves p as it was.
    copy.m_Pressure = 1;
    EXPECT_TRUE(copy != p);
    EXPECT_EQ(p.GetPoint().x, 100);
}
