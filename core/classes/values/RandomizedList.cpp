/*
 * Holds a list of indexes that can be reshuffled each round and is walked by a cursor; it is saved
 * to an archive or to a boxtree frame. The constructor and GetFirst call Shuffle, which places
 * each index through DrawFreeSlot into a slot still holding -1. Draw takes its numbers from the
 * replaceable source in g_rand. GetNext moves the cursor and starts a new round through GetFirst
 * at the end. The cycle helpers read the same cursor, counting pairs in pair mode.
 */
#include "core/classes/values/RandomizedList.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/BookArchive_p.h"

#include <atomic>
#include <cstdlib>

namespace {
// Atomic, so a source set on one thread is read whole by a shuffle on another.
std::atomic<CRandomizedListWithPosInt::RandFunction> g_rand{&std::rand};

// count must be above 0. Example: r = -7 and count = 3 give -7 % 3 = -1, which is corrected to 2.
int Draw(int count)
{
    const int r = g_rand.load()();
    // Any value of the source, also a negative or out-of-range one, maps into 0 ... count-1.
    const long long m = static_cast<long long>(r) % count;
    return static_cast<int>(m < 0 ? m + count : m);
}
} // namespace

IMPLEMENT_SERIAL(CRandomizedListWithPosInt, CObject, 1)

void CRandomizedListWithPosInt::SetRandFunction(RandFunction function)
{
    g_rand.store(function ? function : &std::rand);
}

CRandomizedListWithPosInt::CRandomizedListWithPosInt() = default;

CRandomizedListWithPosInt::CRandomizedListWithPosInt(int n, BOOL pairs, BOOL random)
    : m_paerchen(pairs ? 1 : 0), m_anzahl(n > 0 ? n : 0), m_bRandom(random ? 1 : 0)
{
    m_list.resize(static_cast<size_t>(m_anzahl));
    for (int i = 0; i < m_anzahl; ++i)
        m_list[static_cast<size_t>(i)] = i;
    if (m_bRandom)
        Shuffle();
}

CRandomizedListWithPosInt::CRandomizedListWithPosInt(const CRandomizedListWithPosInt& other) = default;
CRandomizedListWithPosInt& CRandomizedListWithPosInt::operator=(const CRandomizedListWithPosInt& other) = default;
CRandomizedListWithPosInt::~CRandomizedListWithPosInt() = default;

// The caller must leave at least one free candidate, or the final probe never ends. Shuffle does,
// since it places no more entries than there are slots.
int CRandomizedListWithPosInt::DrawFreeSlot(int count, int step) const
{
    // Redraw while the slot is taken, as long as that is likely to pay; a source that keeps
    // hitting taken slots then takes the next free one, so a shuffle always ends.
    int slot = Draw(count);
    for (int tries = 0; tries < 64 && m_list[static_cast<size_t>(slot * step)] != -1; ++tries)
        slot = Draw(count);
    while (m_list[static_cast<size_t>(slot * step)] != -1)
        slot = (slot + 1) % count;
    return slot * step;
}

void CRandomizedListWithPosInt::Shuffle()
{
    std::fill(m_list.begin(), m_list.end(), -1);
    const int n = static_cast<int>(m_list.size());
    // In pair mode an odd last slot is left out and keeps -1: n = 5 places the pairs (0,1) and
    // (2,3) on slots 0 and 2 in some order and leaves slot 4 at -1.
    const int m = (m_paerchen && n % 2 == 1) ? n - 1 : n;
    if (m_paerchen) {
        for (int i = 0; i + 1 < m; i += 2) {
            const int slot = DrawFreeSlot(m / 2, 2);
            m_list[static_cast<size_t>(slot)] = i;
            m_list[static_cast<size_t>(slot + 1)] = i + 1;
        }
    } else {
        for (int i = 0; i < m; ++i)
            m_list[static_cast<size_t>(DrawFreeSlot(m, 1))] = i;
    }
}

int CRandomizedListWithPosInt::GetFirst()
{
    if (m_bRandom)
        Shuffle();
    m_zaehler = 0;
    return GetAkt();
}

int CRandomizedListWithPosInt::GetNext()
{
    const int n = static_cast<int>(m_list.size());
    // Pair mode with at least 3 entries stops one entry earlier: with n = 4 the cursor runs 0, 1,
    // 2 and then a new round begins.
    const bool advance = (n < 3 || !m_paerchen) ? m_zaehler + 1 < n : m_zaehler + 2 < n;
    if (!advance || m_zaehler < 0)
        return GetFirst();
    ++m_zaehler;
    return GetAkt();
}

int CRandomizedListWithPosInt::GetAkt() const
{
    if (m_zaehler < 0 || static_cast<size_t>(m_zaehler) >= m_list.size())
        return -1;
    return m_list[static_cast<size_t>(m_zaehler)];
}

void CRandomizedListWithPosInt::EnableRandom(BOOL random) { m_bRandom = random ? 1 : 0; }

void CRandomizedListWithPosInt::SetToBeginOfCyle()
{
    // Example: cursor 3 is the second entry of pair 1 and goes back to 2.
    if (m_paerchen && m_zaehler % 2 == 1)
        --m_zaehler;
}

int CRandomizedListWithPosInt::GetNAktCykle() const { return m_paerchen ? m_zaehler / 2 : m_zaehler; }

int CRandomizedListWithPosInt::GetNFullCykles() const { return m_paerchen ? m_anzahl / 2 : m_anzahl; }

int CRandomizedListWithPosInt::FullCyclesLeft() const
{
    // Counts the pairs after the current one: 6 entries with the cursor on 2 give 3 - 1 - 1 = 1.
    if (m_paerchen)
        return m_anzahl / 2 - (m_zaehler + 1) / 2 - 1;
    return m_anzahl - m_zaehler - 1;
}

BOOL CRandomizedListWithPosInt::IsFinished() const
{
    // In pair mode an unpaired last entry does not count, so 5 entries finish at cursor 4.
    const int end = m_paerchen ? m_anzahl - m_anzahl % 2 : m_anzahl;
    return m_zaehler >= end;
}

void CRandomizedListWithPosInt::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_zaehler << m_paerchen << m_anzahl << m_bRandom;
        // Writes m_anzahl entries, so the list must hold at least that many.
        for (int i = 0; i < m_anzahl; ++i)
            ar << m_list[static_cast<size_t>(i)];
        return;
    }
    int cursor = 0;
    int pairs = 0;
    int random = 0;
    ar >> cursor >> pairs;
    const int n = pellix::core::books::ReadRecordCount(ar, 4);
    ar >> random;
    std::vector<int> list(static_cast<size_t>(n));
    for (int& v : list)
        ar >> v;
    // The members change only after every read, so a read that throws leaves the list as it was.
    m_zaehler = cursor;
    m_paerchen = pairs;
    m_anzahl = n;
    m_bRandom = random;
    m_list = std::move(list);
}

int CRandomizedListWithPosInt::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "RandomizedListWithPosInt")
        return 0;
    frame.GetData(m_zaehler, "m_zaehler");
    frame.GetData(m_paerchen, "m_paerchen");
    int n = m_anzahl;
    frame.GetData(n, "m_anzahl");
    frame.GetData(m_bRandom, "m_bRandom");
    CBoxtreeListDouble values;
    frame.GetData(values, "list");
    // The count comes from a file: the list holds no more entries than the frame has values.
    if (n < 0)
        n = 0;
    if (n > values.m_List.GetCount())
        n = static_cast<int>(values.m_List.GetCount());
    m_list.assign(static_cast<size_t>(n), 0);
    POSITION pos = values.m_List.GetHeadPosition();
    for (int i = 0; i < n && pos; ++i) {
        const double v = values.m_List.GetNext(pos);
        // Values beyond the int range (or not a number) cannot be an index.
        m_list[static_cast<size_t>(i)] = (v > -2147483648.0 && v < 2147483648.0) ? static_cast<int>(v) : -1;
    }
    // Example: a count of 10 with 7 values gives 7 entries, and a value of 3e9 becomes -1.
    m_anzahl = n;
    return 1;
}

int CRandomizedListWithPosInt::SetToFrame(CBoxtreeFrame& frame)
{
    pellix::core::books::BeginFrame(frame, "RandomizedListWithPosInt");
    frame.AddData(m_zaehler, "m_zaehler");
    frame.AddData(m_paerchen, "m_paerchen");
    frame.AddData(m_anzahl, "m_anzahl");
    frame.AddData(m_bRandom, "m_bRandom");
    CBoxtreeListDouble values;
    // Every int is exact as a double, so GetFromFrame reads the same entries back.
    for (int v : m_list)
        values.m_List.AddTail(static_cast<double>(v));
    frame.AddData(values, "list");
    return 1;
}
