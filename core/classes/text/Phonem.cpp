/*
 * Keeps a phoneme as a string of its letters plus one hot index, a hot mode, timing, status and
 * recognition level. InitValues stores the letters and calls UpdateHotMode, which keeps a given
 * index (clamped to the last letter), finds the first vowel for kHotFirstVowel, or falls back to
 * the middle letter. HotGroup turns index and mode into a run of letters, and the three text
 * getters cut the letters before, inside and after that run.
 */
#include "core/classes/text/Phonem.h"

#include <cstring>

namespace {

// Windows-1252: A E I O U a e i o u Ä Ö Ü ä ö ü
constexpr char kVowels[] = "AEIOUaeiou\xC4\xD6\xDC\xE4\xF6\xFC";
// A later e, i or u anywhere after the first vowel turns the hot mode to 2.
constexpr char kFollowVowels[] = "eiuEIU";

bool IsOneOf(char ch, const char* set)
{
    // The '\0' test is needed because strchr also finds the set's terminating zero.
    return ch != '\0' && std::strchr(set, ch) != nullptr;
}

int MiddleIndex(int length)
{
    // Odd lengths get the true middle, even lengths the left one of the two: 5 gives 2, 4 gives 1.
    return (length % 2) ? length / 2 : length / 2 - 1;
}

} // namespace

CPhonem::CPhonem(const char* letters, int hotIndex, int hotMode, UINT duration, tagDBQueryStatusType status,
                 tagRecogLevelType level, const CString& substitute, int presegment)
    : m_strSubstitute(substitute)
    , m_bPresegment(presegment)
{
    InitValues(letters, hotIndex, hotMode, duration, status, level);
}

CPhonem::~CPhonem() = default;

CPhonem& CPhonem::operator=(const CPhonem& other)
{
    // The self check keeps self-assignment a no-op; the base string and every field are copied.
    if (this != &other) {
        CString::operator=(other);
        m_Status = other.m_Status;
        m_nTimeOut = other.m_nTimeOut;
        m_nStartIndex = other.m_nStartIndex;
        m_nHotMode = other.m_nHotMode;
        m_RecogLevel = other.m_RecogLevel;
        m_strSubstitute = other.m_strSubstitute;
        m_nHotIndex = other.m_nHotIndex;
        m_nHotIndexInText = other.m_nHotIndexInText;
        m_bPresegment = other.m_bPresegment;
        m_dwDrawFlags = other.m_dwDrawFlags;
    }
    return *this;
}

void CPhonem::InitValues(const char* letters, int hotIndex, int hotMode, UINT duration, tagDBQueryStatusType status,
                         tagRecogLevelType level)
{
    // Inserting at 0 puts the letters before any the object already holds; a null pointer counts
    // as no letters.
    Insert(0, letters ? letters : "");
    m_nHotMode = hotMode;
    m_nTimeOut = duration;
    m_Status = status;
    m_RecogLevel = level;
    m_nStartIndex = 0;
    m_nHotIndexInText = 0;
    // Runs after the letters are in because it needs their length; it may overwrite the hot mode
    // set above.
    UpdateHotMode(hotIndex);
}

void CPhonem::UpdateHotMode(int hotIndex)
{
    const int length = GetLength();
    if (length == 0) {
        // No letter to point at: index 0 keeps every later lookup inside the (empty) text.
        m_nHotIndex = 0;
        return;
    }
    if (hotIndex >= 0) {
        // Example: "sch" with index 5 is clamped to 2.
        m_nHotIndex = hotIndex < length ? hotIndex : length - 1;
        return;
    }
    // Example: "Haus" gets index 1 ('a') and mode 2 because a 'u' follows; "Hand" gets index 1,
    // mode 0. A word without a vowel, and any other negative index, falls to the middle letter.
    if (hotIndex == kHotFirstVowel) {
        const std::string_view letters = View();
        for (int i = 0; i < length; ++i) {
            if (!IsOneOf(letters[i], kVowels))
                continue;
            m_nHotIndex = i;
            m_nHotMode = 0;
            for (int j = i + 1; j < length; ++j)
                if (IsOneOf(letters[j], kFollowVowels))
                    m_nHotMode = 2;
            return;
        }
    }
    m_nHotIndex = MiddleIndex(length);
}

CString CPhonem::GetHotChar() const
{
    const int length = GetLength();
    if (length == 0 || m_nHotIndex < 0 || m_nHotIndex >= length)
        return CString();
    return Mid(m_nHotIndex, 1);
}

bool CPhonem::HotGroup(int& first, int& count) const
{
    const int length = GetLength();
    const int i = m_nHotIndex;
    if (length == 0 || i < 0 || i >= length)
        return false;
    switch (m_nHotMode) {
    // Mode 1 adds the letter before, 2 the letter after, 3 both; at index 0 nothing is added in
    // front. Example: "Haus", index 1, mode 3 gives first 0, count 3, "Hau". Any other mode yields
    // false and empty texts.
    case 0: first = i; count = 1; break;
    case 1: first = i == 0 ? 0 : i - 1; count = i == 0 ? 1 : 2; break;
    case 2: first = i; count = 2; break;
    case 3: first = i == 0 ? 0 : i - 1; count = i == 0 ? 2 : 3; break;
    default: return false;
    }
    // A group past the end is cut: "ja", index 1, mode 2 gives count 1.
    if (first + count > length)
        count = length - first;
    return true;
}

CString CPhonem::GetHotCharGroup() const
{
    int first = 0, count = 0;
    return HotGroup(first, count) ? Mid(first, count) : CString();
}

CString CPhonem::GetTextBeforeHotCharGroup() const
{
    int first = 0, count = 0;
    return HotGroup(first, count) ? Left(first) : CString();
}

CString CPhonem::GetTextAfterHotCharGroup() const
{
    int first = 0, count = 0;
    if (!HotGroup(first, count))
        return CString();
    // The group ends at i + 1 for modes 0 and 1, at i + 2 for modes 2 and 3.
    const int after = m_nHotIndex + ((m_nHotMode >= 2) ? 2 : 1);
    return Mid(after);
}
