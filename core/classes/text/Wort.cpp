/*
 * Builds and edits a word held as an owned array of phonemes plus its full text, punctuation,
 * status and timeout. Words come from three sources. GetFromString parses a marked text, in which
 * "|" separates phonemes, "||" or a leading "*" flags a presegment and "_<>~" mark the hot letter.
 * The constructors take phoneme arrays. Boxtree frames store the marked text written by
 * GetWortText(1). Appending a phoneme builds a new word through the long constructor and assigns
 * it back, so m_strText and m_TimeOut grow with the array. The presegment helpers treat a flagged
 * phoneme as joined to the next one, forming blocks. CMapStringToWord owns a heap copy of each
 * word it stores and deletes it on removal.
 */
#include "core/classes/text/Wort.h"

#include "boxtree/BoxtreeFrame.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the word part of a marked text ends: sentence marks, blanks and other punctuation
// (Windows-1252: « » ¡ ¿ – —).
constexpr char kWordEnd[] = ".?!" " \r\n\t,;:\\\"'-(){}[]\xAB\xBB\xA1\xBF\x96\x97";
// Hot-letter markers: "_" mode 0, "<" mode 1, ">" mode 2, "~" mode 3.
constexpr char kHotMarkers[] = "_<>~";
// A single separator divides two phonemes; two or more after a phoneme mark that phoneme as a
// presegment.
constexpr char kSeparator = '|';

constexpr UINT kShortPhonemDuration = 700;
constexpr UINT kLongPhonemDuration = 800;

// The inverse of kHotMarkers; any unknown mode, like 0, gives '_'.
char MarkerForMode(int mode)
{
    switch (mode) {
    case 1: return '<';
    case 2: return '>';
    case 3: return '~';
    default: return '_';
    }
}

// One phoneme token of a marked text, "*" and markers still in it.
CPhonem ParseToken(std::string_view token, int presegmentAfter)
{
    // A leading '*' marks the phoneme as a presegment whatever separator follows it.
    int presegment = presegmentAfter;
    if (!token.empty() && token.front() == '*') {
        presegment = 1;
        token.remove_prefix(1);
    }
    // Without a marker the hot index stays CPhonem::kHotMiddle.
    int hotIndex = CPhonem::kHotMiddle;
    int hotMode = 0;
    const size_t marker = token.find_first_of(kHotMarkers);
    if (marker != std::string_view::npos) {
        // Only the first marker counts. Its position, once '*' is removed, is the index of the
        // letter after it, because all markers are stripped below: in "s_ch" the hot index is 1,
        // pointing at 'c'.
        hotIndex = static_cast<int>(marker);
        // The mode is the marker's position in kHotMarkers, so '>' gives 2.
        hotMode = static_cast<int>(std::strchr(kHotMarkers, token[marker]) - kHotMarkers);
    }
    std::string letters;
    letters.reserve(token.size());
    for (char ch : token)
        if (std::strchr(kHotMarkers, ch) == nullptr || ch == '\0')
            letters += ch;
    // The letters are counted after the markers are stripped, so "s_ch" has three letters and gets
    // 800.
    const UINT duration = letters.size() <= 2 ? kShortPhonemDuration : kLongPhonemDuration;
    return CPhonem(letters.c_str(), hotIndex, hotMode, duration, DBQueryStatusNone, RecogLevelNone, CString(),
                   presegment);
}

} // namespace

CWort::CWort() = default;

CWort::CWort(const CWort& other)
    : CObject()
    , tagWortContextType(other)
    , m_Satzzeichen(other.m_Satzzeichen)
    , m_nSatzzeichenShown(other.m_nSatzzeichenShown)
    , m_nQuoteCountBefore(other.m_nQuoteCountBefore)
    , m_Status(other.m_Status)
    , m_nTextOffset(other.m_nTextOffset)
    , m_nSeparatedTextOffset(other.m_nSeparatedTextOffset)
    , m_TimeOut(other.m_TimeOut)
    , m_nSatz(other.m_nSatz)
    , m_strText(other.m_strText)
    , m_nPhoneme(other.m_nPhoneme)
{
    // A deep copy: each word owns its own phoneme array.
    if (m_nPhoneme) {
        m_pPhonem = std::make_unique<CPhonem[]>(m_nPhoneme);
        std::copy(other.m_pPhonem.get(), other.m_pPhonem.get() + m_nPhoneme, m_pPhonem.get());
    }
}

CWort::CWort(const CString& markedText)
{
    GetFromString(CStringEx(markedText));
}

CWort::CWort(unsigned n, const CPhonem* phonemes)
{
    // An empty count or a null array leaves a default word with no phonemes and empty text.
    if (n == 0 || phonemes == nullptr)
        return;
    m_nPhoneme = n;
    AllocatePhonems();
    for (unsigned i = 0; i < n; ++i) {
        m_pPhonem[i] = phonemes[i];
        // The text is the phonemes' letters joined without separators.
        m_strText += phonemes[i];
    }
}

CWort::CWort(unsigned n, const CPhonem* phonemes, const CPhonem* last, const CString* punctuation,
             tagDBQueryStatusType status, unsigned duration, int contextNumber, tagRecogLevelType level)
{
    // A null array counts as zero phonemes, so only last, if given, ends up in the word.
    if (phonemes == nullptr)
        n = 0;
    // There is one extra slot for last; for example, 3 phonemes plus last give 4.
    m_nPhoneme = n + (last ? 1 : 0);
    AllocatePhonems();
    for (unsigned i = 0; i < n; ++i) {
        m_pPhonem[i] = phonemes[i];
        m_strText += phonemes[i];
    }
    if (last) {
        m_pPhonem[n] = *last;
        m_strText += *last;
    }
    if (punctuation)
        m_Satzzeichen = *punctuation;
    m_Status = status;
    // duration is the timeout of the phonemes before last, and last adds its own m_nTimeOut.
    m_TimeOut = duration + (last ? last->m_nTimeOut : 0);
    m_nContext = contextNumber;
    m_RecogLevel = level;
}

CWort::~CWort() = default;

void CWort::Serialize(CArchive&)
{
    // Words travel in reading-text files and frames, never as archive objects.
}

void CWort::AllocatePhonems()
{
    // Zero phonemes leave the pointer null.
    m_pPhonem.reset(m_nPhoneme ? new CPhonem[m_nPhoneme] : nullptr);
}

void CWort::CleanupDynamicData()
{
    m_pPhonem.reset();
    m_nPhoneme = 0;
}

void CWort::InitValues()
{
    // Resets everything except the phoneme array, which CleanupDynamicData frees separately;
    // GetFromString calls both.
    static_cast<tagWortContextType&>(*this) = tagWortContextType();
    m_Satzzeichen.Empty();
    m_nSatzzeichenShown = -1;
    m_nQuoteCountBefore = 0;
    m_Status = DBQueryStatusNone;
    m_nTextOffset = 0;
    m_nSeparatedTextOffset = 0;
    m_TimeOut = 0;
    m_nSatz = 0;
    m_strText.Empty();
}

const CPhonem* CWort::PhonemAt(int i) const
{
    // Negative and past-the-end indices give nullptr, so the presegment check at index 0 finds no
    // predecessor.
    if (i < 0 || static_cast<UINT>(i) >= m_nPhoneme)
        return nullptr;
    return &m_pPhonem[i];
}

CWort& CWort::operator=(const CWort& other)
{
    if (this == &other)
        return *this;
    // Copy the phonemes first: other may be owned by one of them only in theory, but a copy
    // keeps self-assignment through a temporary safe.
    std::unique_ptr<CPhonem[]> phonemes;
    if (other.m_nPhoneme) {
        phonemes = std::make_unique<CPhonem[]>(other.m_nPhoneme);
        std::copy(other.m_pPhonem.get(), other.m_pPhonem.get() + other.m_nPhoneme, phonemes.get());
    }
    CleanupDynamicData();
    m_nTextOffset = other.m_nTextOffset;
    m_nSeparatedTextOffset = other.m_nSeparatedTextOffset;
    m_Status = other.m_Status;
    m_Satzzeichen = other.m_Satzzeichen;
    m_RecogLevel = other.m_RecogLevel;
    m_TimeOut = other.m_TimeOut;
    m_pPhonem = std::move(phonemes);
    m_nPhoneme = other.m_nPhoneme;
    m_strText = other.m_strText;
    m_nSatz = other.m_nSatz;
    return *this;
}

CWort CWort::operator+(const CPhonem& phonem) const
{
    // Builds a fresh word from this word's phonemes plus one more. Punctuation, context number and
    // recognition level carry over, the status resets to none, and the timeout grows by the new
    // phoneme's m_nTimeOut.
    return CWort(m_nPhoneme, m_pPhonem.get(), &phonem, &m_Satzzeichen, DBQueryStatusNone, m_TimeOut, m_nContext,
                 m_RecogLevel);
}

CWort& CWort::operator+=(const CPhonem& phonem)
{
    // Each append copies the whole array twice, into the temporary and back, so parsing a word of
    // n phonemes copies on the order of n² phonemes.
    return operator=(*this + phonem);
}

BOOL CWort::operator==(const CWort& other) const
{
    // Two words are equal when phoneme count, timeout and the phonemes' letters match in order,
    // compared case-sensitively. Punctuation, status and hot marks are not compared.
    if (m_nPhoneme != other.m_nPhoneme || m_TimeOut != other.m_TimeOut)
        return FALSE;
    for (UINT i = 0; i < m_nPhoneme; ++i)
        if (static_cast<const CString&>(m_pPhonem[i]) != static_cast<const CString&>(other.m_pPhonem[i]))
            return FALSE;
    return TRUE;
}

BOOL CWort::operator!=(const CWort& other) const
{
    return !operator==(other);
}

CPhonem CWort::GetPhonem(UINT i) const
{
    // An index out of range gives a default phoneme instead of failing.
    return i < m_nPhoneme ? m_pPhonem[i] : CPhonem();
}

int CWort::SetPhonem(UINT i, const CPhonem& p)
{
    if (i >= m_nPhoneme)
        return 0;
    m_pPhonem[i] = p;
    // The word's status can only decrease here: a phoneme with a lower status lowers the word's
    // status.
    if (p.m_Status < m_Status)
        m_Status = p.m_Status;
    return 1;
}

CString CWort::GetWortText(int mode, UINT last) const
{
    // Mode 0 over all phonemes is just the stored text. Mode 1 adds hot markers and separators,
    // and any other mode adds separators only.
    if (mode == 0 && last == static_cast<UINT>(-1))
        return m_strText;
    // last is the index of the last phoneme wanted; -1 or any value past the end takes all. For
    // example, last 1 takes phonemes 0 and 1.
    const UINT used = (last == static_cast<UINT>(-1) || last >= m_nPhoneme) ? m_nPhoneme : last + 1;
    CString text;
    for (UINT i = 0; i < used; ++i) {
        const CPhonem& p = m_pPhonem[i];
        if (mode == 1) {
            CString letters(p);
            // The hot index is clamped into the letters, so an index outside them puts the marker
            // at the start or the end.
            const int at = std::clamp(p.m_nHotIndex, 0, letters.GetLength());
            letters.Insert(at, MarkerForMode(p.m_nHotMode));
            text += letters;
        } else {
            text += p;
        }
        // The separator test uses m_nPhoneme rather than used, so a text cut short with last ends
        // in a separator: mode 2 with last 0 on "s|ch" gives "s|".
        if (mode != 0 && i + 1 < m_nPhoneme)
            text += p.m_bPresegment ? "||" : "|";
    }
    return text;
}

void CWort::GetFromString(CStringEx text)
{
    // Starts from an empty word. The phonemes are then appended one by one through operator+=,
    // which also rebuilds m_strText and m_TimeOut.
    CleanupDynamicData();
    InitValues();

    std::string_view part = text.View();
    // Only the part before the first sentence mark, blank or other punctuation is parsed, so
    // "Haus," parses "Haus".
    const size_t end = part.find_first_of(std::string_view(kWordEnd, sizeof(kWordEnd) - 1));
    if (end != std::string_view::npos)
        part = part.substr(0, end);

    size_t pos = 0;
    while (pos < part.size()) {
        const size_t sep = part.find(kSeparator, pos);
        const std::string_view token = part.substr(pos, sep == std::string_view::npos ? sep : sep - pos);
        // An empty token, as from a leading '|' or empty text, ends parsing; the phonemes read so
        // far stay.
        if (token.empty())
            break;
        size_t next = sep;
        // A run of separators is skipped, so "s|||ch" reads like "s||ch".
        if (next != std::string_view::npos)
            while (next < part.size() && part[next] == kSeparator)
                ++next;
        // The writer marks a presegment phoneme with "||" after it; read that back too, so a
        // written word reads back whole.
        const int presegmentAfter = (sep != std::string_view::npos && next - sep >= 2) ? 1 : 0;
        *this += ParseToken(token, presegmentAfter);
        if (sep == std::string_view::npos)
            break;
        pos = next;
    }
}

int CWort::CopyParameters(const CWort& other)
{
    // Copying a word onto itself succeeds without work.
    if (&other == this)
        return 1;
    // Parameters copy only between words with the same letters, ignoring case; otherwise the
    // result is 0 and nothing changes.
    if (m_strText.CompareNoCase(other.m_strText) != 0)
        return 0;
    // The letters are saved before the phonemes are replaced, because the letter case is restored
    // from them.
    const CString letters = m_strText;
    CleanupDynamicData();
    m_nPhoneme = other.m_nPhoneme;
    AllocatePhonems();
    std::copy(other.m_pPhonem.get(), other.m_pPhonem.get() + m_nPhoneme, m_pPhonem.get());
    m_TimeOut = other.m_TimeOut;
    m_Status = other.m_Status;
    // The split comes from the other word, the letter case from this one.
    int at = 0;
    // For example, this "Haus" with other "h|aus" gives phonemes "H" and "aus", with the other
    // word's timeout and status.
    for (UINT i = 0; i < m_nPhoneme; ++i) {
        CPhonem& p = m_pPhonem[i];
        for (int k = 0; k < p.GetLength() && at < letters.GetLength(); ++k, ++at)
            p.SetAt(k, letters.GetAt(at));
    }
    return 1;
}

void CWort::ConvertToSwissmode()
{
    // Replaces the byte 0xDF with "ss" in each phoneme; m_strText is not touched here.
    for (UINT i = 0; i < m_nPhoneme; ++i)
        m_pPhonem[i].Replace("\xDF", "ss");
}

void CWort::MakeLower()
{
    // Only the phonemes are lowercased; m_strText keeps its case.
    for (UINT i = 0; i < m_nPhoneme; ++i)
        m_pPhonem[i].MakeLower();
}

void CWort::UpdateHotMode(int hotIndex)
{
    for (UINT i = 0; i < m_nPhoneme; ++i)
        m_pPhonem[i].UpdateHotMode(hotIndex);
}

void CWort::SetPhonemHotSpot(tagHotSpotType type, int index)
{
    auto apply = [type](CPhonem& p) {
        const int length = p.GetLength();
        switch (type) {
        // A phoneme of 4 letters gets 0, 1, 3 or 2 for first, second, last and second-last. A
        // two-letter phoneme gets 0 for second and 1 for second-last. An empty phoneme keeps its
        // index for second and second-last.
        case HotSpotFirst: p.m_nHotIndex = 0; break;
        case HotSpotSecond:
            if (length > 0)
                p.m_nHotIndex = length <= 2 ? 0 : 1;
            break;
        case HotSpotLast: p.m_nHotIndex = length > 0 ? length - 1 : 0; break;
        case HotSpotSecondLast:
            if (length > 0)
                p.m_nHotIndex = length == 1 ? 0 : (length == 2 ? 1 : length - 2);
            break;
        default: break;
        }
    };
    // A negative index applies the rule to every phoneme; an index past the end applies it to
    // none.
    if (index < 0) {
        for (UINT i = 0; i < m_nPhoneme; ++i)
            apply(m_pPhonem[i]);
    } else if (static_cast<UINT>(index) < m_nPhoneme) {
        apply(m_pPhonem[index]);
    }
}

int CWort::SetPhonemIndexHotInText(UINT start, int withMarks)
{
    // Each phoneme starts after the letters before it, plus 2 per earlier phoneme when withMarks
    // is set. Example: start 10 with "s|ch" and no marks gives phoneme starts 10 and 11, and hot
    // positions at each start plus its hot index.
    m_nStartIndex = start;
    UINT counted = 0;
    for (UINT i = 0; i < m_nPhoneme; ++i) {
        CPhonem& p = m_pPhonem[i];
        p.m_nStartIndex = start + counted;
        p.m_nHotIndexInText = p.m_nStartIndex + static_cast<UINT>(p.m_nHotIndex);
        counted += static_cast<UINT>(p.GetLength()) + (withMarks ? 2 : 0);
    }
    return 0;
}

int CWort::HasPresegments() const
{
    for (UINT i = 0; i < m_nPhoneme; ++i)
        if (m_pPhonem[i].m_bPresegment)
            return 1;
    return 0;
}

int CWort::IsPartOfPresegmentBlock(int i) const
{
    return GetIsMemberOfPresegmentBlock(i);
}

int CWort::GetIsMemberOfPresegmentBlock(int i) const
{
    // Range-checked as well: an index past the word has no block to belong to.
    const CPhonem* p = PhonemAt(i);
    if (p == nullptr)
        return 0;
    // A phoneme belongs to a block if it or its predecessor is flagged, since a flag joins a
    // phoneme to the next one.
    const CPhonem* before = PhonemAt(i - 1);
    return (p->m_bPresegment || (before && before->m_bPresegment)) ? 1 : 0;
}

int CWort::GetPresegmentBlockStartPhonem(int i) const
{
    if (m_nPhoneme == 0)
        return 0;
    // Out-of-range indices are clamped first, then the start walks back while the previous phoneme
    // is flagged. Example: with flags on phonemes 1 and 2 of 5, index 3 starts at 1.
    i = std::clamp(i, 0, static_cast<int>(m_nPhoneme) - 1);
    while (i > 0 && m_pPhonem[i - 1].m_bPresegment)
        --i;
    return i;
}

int CWort::GetPresegmentBlockEndPhonem(int i) const
{
    if (m_nPhoneme == 0)
        return 0;
    const int lastIndex = static_cast<int>(m_nPhoneme) - 1;
    i = std::clamp(i, 0, lastIndex);
    // Walks forward while the current phoneme is flagged, stopping at the last one. With the same
    // flags, index 1 ends at 3.
    while (i < lastIndex && m_pPhonem[i].m_bPresegment)
        ++i;
    return i;
}

CString CWort::GetPhonemBlockText(int i) const
{
    CString text;
    if (m_nPhoneme == 0)
        return text;
    const int last = GetPresegmentBlockEndPhonem(i);
    // The block's letters are joined; with flags on 1 and 2, index 2 gives phonemes 1 to 3.
    for (int k = GetPresegmentBlockStartPhonem(i); k <= last; ++k)
        text += m_pPhonem[k];
    return text;
}

int CWort::GetNPhonemFromTransscription(int pos) const
{
    // A word of zero or one phoneme gives 0 for any position.
    if (m_nPhoneme <= 1)
        return 0;
    int counted = 0;
    for (UINT i = 0; i < m_nPhoneme; ++i) {
        counted += m_pPhonem[i].GetLength();
        // pos is a letter position in the word's text. For "s|ch", position 0 gives 0 and
        // positions 1 and 2 give 1; a position past the end gives the last phoneme.
        if (pos < counted)
            return static_cast<int>(i);
    }
    return static_cast<int>(m_nPhoneme) - 1;
}

int CWort::GetNPhonemFromTransscription(const CString& text, int pos) const
{
    // A negative pos takes the length of text as the position.
    return GetNPhonemFromTransscription(pos < 0 ? text.GetLength() : pos);
}

int CWort::SetToFrame(CBoxtreeFrame& frame) const
{
    // The frame is cleared first, so it holds only this word's entries.
    frame.RemoveAll();
    frame.m_strType = "Wort";
    frame.m_dwVersion = 1;
    frame.AddData(static_cast<const CString&>(m_Satzzeichen), "m_Satzzeichen");
    frame.AddData(m_nPhoneme, "m_nPhoneme");
    frame.AddData(m_TimeOut, "m_TimeOut");
    // Phonemes, hot marks and presegment flags travel in this mode-1 text. Phoneme durations are
    // not written, so reading back gives the parser's 700 or 800.
    frame.AddData(GetWortText(1), "strText");
    frame.AddData(m_nSatz, "m_nSatz");
    return 1;
}

int CWort::GetFromFrame(CBoxtreeFrame& frame)
{
    // A frame of another type gives 0 and leaves the word unchanged.
    if (frame.m_strType != "Wort")
        return 0;
    CString punctuation;
    CString marked;
    frame.GetData(punctuation, "m_Satzzeichen");
    frame.GetData(marked, "strText");
    // GetFromString recomputes m_TimeOut from the parsed phonemes; the stored value read below
    // overwrites it.
    GetFromString(CStringEx(marked));
    // The parser starts from an empty word; the punctuation read from the frame stays.
    m_Satzzeichen = punctuation;
    frame.GetData(m_TimeOut, "m_TimeOut");
    frame.GetData(m_nSatz, "m_nSatz");
    return 1;
}

// --- CMapStringToWord -----------------------------------------------------------------------

CMapStringToWord::CMapStringToWord() : CMapStringToOb(10) {}

CMapStringToWord::~CMapStringToWord()
{
    // The owned words are deleted while the base map still holds their pointers.
    RemoveAll();
}

void CMapStringToWord::SetAt(const char* key, const CWort& word)
{
    CObject* stored = nullptr;
    // An existing key keeps its heap word and copies the new value into it; a new key gets a heap
    // copy that the map owns.
    if (CMapStringToOb::Lookup(key, stored) && stored) {
        *static_cast<CWort*>(stored) = word;
        return;
    }
    CMapStringToOb::SetAt(key, new CWort(word));
}

BOOL CMapStringToWord::Lookup(const char* key, CWort& out) const
{
    CObject* stored = nullptr;
    if (!CMapStringToOb::Lookup(key, stored) || stored == nullptr)
        return FALSE;
    // out receives a copy; the stored word stays in the map.
    out = *static_cast<const CWort*>(stored);
    return TRUE;
}

void CMapStringToWord::GetNextAssoc(POSITION& position, CString& key, CWort& out) const
{
    CObject* stored = nullptr;
    CMapStringToOb::GetNextAssoc(position, key, stored);
    // A null entry leaves out unchanged.
    if (stored)
        out = *static_cast<const CWort*>(stored);
}

BOOL CMapStringToWord::RemoveKey(const char* key)
{
    CObject* stored = nullptr;
    if (!CMapStringToOb::Lookup(key, stored))
        return FALSE;
    // The entry leaves the map before its word is deleted.
    CMapStringToOb::RemoveKey(key);
    delete static_cast<CWort*>(stored);
    return TRUE;
}

void CMapStringToWord::RemoveAll()
{
    POSITION position = GetStartPosition();
    while (position) {
        CString key;
        CObject* stored = nullptr;
        CMapStringToOb::GetNextAssoc(position, key, stored);
        // Each stored word is deleted here because the base map only clears its pointers.
        delete static_cast<CWort*>(stored);
    }
    CMapStringToOb::RemoveAll();
}
