#pragma once
// The indexes 0 ... n-1 in shuffled order with a cursor: answers and reward pictures are shown
// in random order, drawing without end. In pair mode entries i, i + 1 stay together on an
// even slot and the cursor counts cycles of pairs.
#include "platform/base/base.h"

#include <vector>

class CBoxtreeFrame;

class CRandomizedListWithPosInt : public CObject {
    DECLARE_SERIAL(CRandomizedListWithPosInt)
public:
    CRandomizedListWithPosInt();
    // n entries 0 ... n-1, cursor 0; shuffled at once when random is set.
    CRandomizedListWithPosInt(int n, BOOL pairs, BOOL random);
    CRandomizedListWithPosInt(const CRandomizedListWithPosInt& other);
    CRandomizedListWithPosInt& operator=(const CRandomizedListWithPosInt& other);
    ~CRandomizedListWithPosInt() override;

    // Shuffles (when random is on), puts the cursor on the first entry and returns it.
    int GetFirst();
    // The next entry; after the last one a new round begins as with GetFirst.
    int GetNext();
    // The entry at the cursor; -1 when the cursor is not on an entry (an empty list).
    int GetAkt() const;
    void EnableRandom(BOOL random);
    // Pair mode: back to the first entry of the current pair.
    void SetToBeginOfCyle();
    int GetNAktCykle() const;
    int GetNFullCykles() const;
    int FullCyclesLeft() const;
    BOOL IsFinished() const;

    // m_zaehler, m_paerchen, m_anzahl, m_bRandom, then the entries (int32 each).
    void Serialize(CArchive& ar) override;
    // Frame "RandomizedListWithPosInt".
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame);

    // The random source of the shuffles: the C runtime's rand unless a test replaces it
    // (null restores rand).
    using RandFunction = int (*)();
    static void SetRandFunction(RandFunction function);

    const std::vector<int>& GetList() const { return m_list; }

    int m_zaehler = 0;
    int m_paerchen = 0;
    int m_anzahl = 0;
    int m_bRandom = 0;

private:
    void Shuffle();
    // A free slot (-1) among count candidate slots spaced step apart from slot 0.
    int DrawFreeSlot(int count, int step) const;

    std::vector<int> m_list;
};
