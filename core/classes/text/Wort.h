#pragma once
// One word of a reading text: its phonemes, the punctuation that follows it, its duration and
// sentence number, and where it stands in the display text. Words are parsed from and written
// to a compact marked text ("Sch_ul|<e"), and stored as "Wort" frames of the tagged tree.
#include "core/classes/text/Phonem.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Collections.h"
#include "platform/base/Object.h"

#include <memory>

class CBoxtreeFrame;

// Where a word stands: kept apart from the word's own data because operator= leaves it alone.
struct tagWortContextType {
    // Page on which the word is laid out; 0 until a layout sets it.
    int m_nPage = 0;
    // Carried in the reading-text record; -1 when unset.
    int m_nContext = -1;
    // Index of the word's first character in the display text.
    UINT m_nStartIndex = 0;
    tagRecogLevelType m_RecogLevel = RecogLevelNone;
};

// Which letter of a phoneme the hot-spot rule picks.
enum tagHotSpotType : int32_t {
    HotSpotNone = 0,
    HotSpotFirst = 1,
    HotSpotSecond = 2,
    HotSpotLast = 3,
    HotSpotSecondLast = 4,
};

class CWort : public CObject, public tagWortContextType {
public:
    CWort();
    CWort(const CWort& other);
    // Parsed with GetFromString.
    explicit CWort(const CString& markedText);
    // n copies of the phonemes; the letters are their concatenation.
    CWort(unsigned n, const CPhonem* phonemes);
    // The n phonemes followed by last; the duration is duration + last's duration.
    CWort(unsigned n, const CPhonem* phonemes, const CPhonem* last, const CString* punctuation,
          tagDBQueryStatusType status, unsigned duration, int contextNumber, tagRecogLevelType level);
    ~CWort() override;

    void Serialize(CArchive& ar) override;

    // Mode 0 the plain letters; mode 1 with hot markers and "|" between phonemes ("||" after a
    // presegment phoneme); mode 2 and above the separators without markers. last: the last
    // phoneme written, (UINT)-1 for all.
    virtual CString GetWortText(int mode, UINT last = static_cast<UINT>(-1)) const;
    // A copy of phoneme i; an empty phoneme when i is not below the count.
    virtual CPhonem GetPhonem(UINT i) const;
    // Takes phonemes, letters, punctuation, duration, status, offsets, level and sentence;
    // page, context number, start index, shown punctuation length and quote count stay.
    virtual CWort& operator=(const CWort& other);
    virtual CWort operator+(const CPhonem& phonem) const;
    // Appends the phoneme; the duration grows by its duration.
    virtual CWort& operator+=(const CPhonem& phonem);
    // Equal phoneme counts, durations and phoneme letters (case-sensitive).
    virtual BOOL operator==(const CWort& other) const;
    virtual BOOL operator!=(const CWort& other) const;

    UINT GetNPhoneme() const { return m_nPhoneme; }
    // 0 when i is not below the count; else phoneme i becomes a copy of p and the word's status
    // drops to p's when that is lower.
    int SetPhonem(UINT i, const CPhonem& p);

    // Replaces the word by the one parsed from the marked text.
    void GetFromString(CStringEx text);
    // When both words have the same letters ignoring case: takes the other's phoneme split,
    // duration and status with this word's letter case; 1. Otherwise 0 and nothing changes.
    int CopyParameters(const CWort& other);
    void ConvertToSwissmode();
    void MakeLower();
    void UpdateHotMode(int hotIndex);
    // index < 0: every phoneme.
    void SetPhonemHotSpot(tagHotSpotType type, int index);
    int SetPhonemIndexHotInText(UINT start, int withMarks);
    UINT GetStartIndexInText() const { return m_nStartIndex; }

    // Presegment blocks: a flagged phoneme is joined with the next one.
    int HasPresegments() const;
    int IsPartOfPresegmentBlock(int i) const;
    int GetIsMemberOfPresegmentBlock(int i) const;
    int GetPresegmentBlockStartPhonem(int i) const;
    int GetPresegmentBlockEndPhonem(int i) const;
    CString GetPhonemBlockText(int i) const;

    // Index of the phoneme holding letter position pos of the word (at most the last one).
    int GetNPhonemFromTransscription(int pos) const;
    // pos -1: the text's length.
    int GetNPhonemFromTransscription(const CString& text, int pos = -1) const;

    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame) const;

    // The plain letters.
    const CString& GetLetters() const { return m_strText; }

    // The punctuation and blanks after the word.
    CStringEx m_Satzzeichen;
    // Characters of m_Satzzeichen the display text shows when it ends at this word; -1 all.
    int m_nSatzzeichenShown = -1;
    // Double quotes in the punctuation of all earlier words (set by loading a text).
    int m_nQuoteCountBefore = 0;
    tagDBQueryStatusType m_Status = DBQueryStatusNone;
    // Start in the plain text of words and punctuation, and in the same text with one
    // separator between phonemes (set by loading a text).
    int m_nTextOffset = 0;
    int m_nSeparatedTextOffset = 0;
    UINT m_TimeOut = 0;
    UINT m_nSatz = 0;
    CString m_strText;
    std::unique_ptr<CPhonem[]> m_pPhonem;
    UINT m_nPhoneme = 0;

protected:
    virtual void AllocatePhonems();
    virtual void CleanupDynamicData();
    void InitValues();
    // Phoneme i as a pointer; null when out of range.
    const CPhonem* PhonemAt(int i) const;
};

// Text -> owned word.
class CMapStringToWord : public CMapStringToOb {
public:
    CMapStringToWord();
    ~CMapStringToWord() override;
    CMapStringToWord(const CMapStringToWord&) = delete;
    CMapStringToWord& operator=(const CMapStringToWord&) = delete;

    // An existing entry is assigned through CWort::operator= (keeping its layout fields).
    void SetAt(const char* key, const CWort& word);
    // 1 with out assigned from the stored word; 0 with out unchanged.
    BOOL Lookup(const char* key, CWort& out) const;
    void GetNextAssoc(POSITION& position, CString& key, CWort& out) const;
    BOOL RemoveKey(const char* key);
    void RemoveAll();
};
