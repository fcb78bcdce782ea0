#pragma once
// One phoneme of a word: its letters (the CString base), the highlighted ("hot") letter or
// letter group, the time the reading cursor rests on it and the presegment flag that joins it
// with the next phoneme into one block.
#include "platform/base/String.h"

#include <cstdint>

// Query status of a word or phoneme; the parsers give 0.
enum tagDBQueryStatusType : int32_t {
    DBQueryStatusNone = 0,
};

// Speech-recognition level, carried in the reading-text file.
enum tagRecogLevelType : int32_t {
    RecogLevelNone = 0,
};

class CPhonem : public CString {
public:
    // Hot-index arguments of UpdateHotMode besides a letter index.
    static constexpr int kHotMiddle = -1;
    static constexpr int kHotFirstVowel = -2;

    CPhonem() = default;
    CPhonem(const CPhonem& other) = default;
    // hotIndex is resolved through UpdateHotMode (-1 middle letter, -2 first-vowel rule).
    CPhonem(const char* letters, int hotIndex, int hotMode, UINT duration, tagDBQueryStatusType status,
            tagRecogLevelType level, const CString& substitute, int presegment);
    CPhonem(char* letters, int hotIndex, int hotMode, UINT duration, tagDBQueryStatusType status,
            tagRecogLevelType level, const CString& substitute, int presegment)
        : CPhonem(static_cast<const char*>(letters), hotIndex, hotMode, duration, status, level, substitute,
                  presegment)
    {
    }
    virtual ~CPhonem();

    CPhonem& operator=(const CPhonem& other);

    // Sets the hot index: a letter index (clamped to the last letter), -2 the first vowel
    // (which also picks the hot mode), any other negative value the middle letter.
    void UpdateHotMode(int hotIndex);

    CString GetText() const { return *this; }
    // The hot letter; empty for an empty phoneme.
    CString GetHotChar() const;
    // The hot group after the hot mode, and the letters before and after it.
    CString GetHotCharGroup() const;
    CString GetTextBeforeHotCharGroup() const;
    CString GetTextAfterHotCharGroup() const;

    // Sets the fields as the full constructor does and puts the letters in front of the
    // current ones.
    void InitValues(const char* letters, int hotIndex, int hotMode, UINT duration, tagDBQueryStatusType status,
                    tagRecogLevelType level);

    tagDBQueryStatusType m_Status = DBQueryStatusNone;
    // Milliseconds the cursor rests on the phoneme in timed reading.
    UINT m_nTimeOut = 0;
    // Index of the first letter in the display text.
    UINT m_nStartIndex = 0;
    // 0 one letter, 1 the letter before and the hot letter, 2 the hot letter and the one after,
    // 3 one before, the hot letter and one after.
    int m_nHotMode = 0;
    tagRecogLevelType m_RecogLevel = RecogLevelNone;
    // Shown in place of the word (first phoneme only) when the display text asks for it.
    CString m_strSubstitute;
    int m_nHotIndex = 0;
    UINT m_nHotIndexInText = 0;
    // Nonzero: this phoneme and the next one form a presegment block.
    int m_bPresegment = 0;
    // Marks the printed text layout paints on the phoneme; 0 when created, never stored.
    DWORD m_dwDrawFlags = 0;

private:
    // Start and length of the hot group within the letters; false when there is none.
    bool HotGroup(int& first, int& count) const;
};
