/*
 * Cuts a text into words at the separator characters and fills the inherited word array with one
 * single-segment word per token, then counts distinct words and segments without regard to case.
 * GetText must run first: both counters read m_nWort and m_pWort as it leaves them, and each call
 * replaces the previous words.
 */
#include "craftbay/LesenEdit.h"

#include <set>
#include <string>
#include <vector>

CLesenEdit::CLesenEdit() : CLesenbase(nullptr) {}

CLesenEdit::~CLesenEdit() = default;

CString CLesenEdit::Separators() { return CString(CStringEx(27027)) + CString(CStringEx(27026)); }

int CLesenEdit::GetText(CStringEx text)
{
    const std::string separators(Separators().View());
    const std::string_view all = text.View();
    struct Token {
        std::string_view word, after;
    };
    std::vector<Token> tokens;
    // Everything before the first non-separator is the leading text; when the text holds only
    // separators, start is npos and the min keeps the whole text as leading text.
    size_t start = all.find_first_not_of(separators);
    m_LeaderSatzzeichen = CString(all.substr(0, std::min(start, all.size())));
    while (start != std::string_view::npos) {
        // A word runs to the next separator or the end, and its tail is the separator run up to
        // the next word. If space were a separator, "ab  cd" would give "ab" with two spaces and
        // "cd" with an empty tail.
        const size_t end = std::min(all.find_first_of(separators, start), all.size());
        const size_t next = all.find_first_not_of(separators, end);
        const size_t afterEnd = next == std::string_view::npos ? all.size() : next;
        tokens.push_back({all.substr(start, end - start), all.substr(end, afterEnd - end)});
        start = next;
    }
    m_nWort = static_cast<UINT>(tokens.size());
    // An empty text leaves no array at all rather than a zero-length one.
    m_pWort.reset(m_nWort ? new CWort[m_nWort] : nullptr);
    for (UINT i = 0; i < m_nWort; ++i) {
        const CString letters(tokens[i].word);
        // Each word becomes one segment holding all its letters, so right after GetText every word
        // has exactly one segment.
        const CPhonem segment(letters, -1, 0, 0, DBQueryStatusNone, RecogLevelNone, CString(), 0);
        m_pWort[i] = CWort(1, &segment);
        m_pWort[i].m_Satzzeichen = CString(tokens[i].after);
    }
    return static_cast<int>(m_nWort);
}

int CLesenEdit::GetNDiffWords() const
{
    std::set<std::string> words;
    for (UINT i = 0; i < m_nWort; ++i) {
        // Lower-casing makes "Der" and "der" count once.
        CString word = m_pWort[i].GetWortText(0);
        word.MakeLower();
        words.emplace(word.View());
    }
    return static_cast<int>(words.size());
}

int CLesenEdit::GetNDiffSegmente() const
{
    std::set<std::string> segments;
    for (UINT i = 0; i < m_nWort; ++i) {
        for (UINT k = 0; k < m_pWort[i].GetNPhoneme(); ++k) {
            CString segment = m_pWort[i].m_pPhonem[k].GetText();
            segment.MakeLower();
            segments.emplace(segment.View());
        }
    }
    return static_cast<int>(segments.size());
}
