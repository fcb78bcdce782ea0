/*
 * Splits a word into syllables by rules. RuleSplit picks the method by language: for pt_BR and
 * es_ANY an Automaton moves one shared position through Onset, Nucleus and Coda per syllable, and
 * SplitSyllableAutomaton cuts the word at the recorded starts. Every other language goes through
 * SplitPrefixCluster, with a wider cluster table for en_US. Also swaps bytes between two
 * seven-entry letter tables and pulls a word's text out of an HTML page.
 */
#include "hyphora/RuleSplitter.h"

#include "core/classes/values/StringEx.h"
#include "platform/base/Codepage.h"

#include <cstring>
#include <string>
#include <vector>

namespace hyphora {

namespace {

// ---- Syllable automaton -------------------------------------------------------------------

using uchar = unsigned char;

// The c != 0 test matters because strchr also finds the terminator: without it the 0 that At
// returns past the end would match every set.
bool IsIn(uchar c, const char* set) { return c != 0 && std::strchr(set, static_cast<char>(c)) != nullptr; }

const char kVowels[] = "aeiouAEIOU\xE0\xE1\xE8\xE9\xEC\xED\xF2\xF3\xF9\xFA\xFC\xC0\xC1\xC8\xC9\xCC\xCD\xD2\xD3\xD9\xDA\xDC";
const char kStrong[] = "aeoAEO\xE0\xE1\xE8\xE9\xF2\xF3\xC0\xC1\xC8\xC9\xD2\xD3";
const char kWeak[] = "iuIU";
const char kAccentedWeak[] = "\xEC\xED\xF9\xFA\xCC\xCD\xD9\xDA";
const uchar kUUml = 0xFC, kUUmlUpper = 0xDC;

bool IsVowel(uchar c) { return IsIn(c, kVowels); }
bool IsStrong(uchar c) { return IsIn(c, kStrong); }
bool IsUUmlaut(uchar c) { return c == kUUml || c == kUUmlUpper; }
// Only A to Z: the accented capitals stay as they are in these comparisons.
uchar Lower(uchar c) { return (c >= 'A' && c <= 'Z') ? static_cast<uchar>(c + ('a' - 'A')) : c; }

class Automaton {
public:
    explicit Automaton(std::string_view word) : m_w(word), m_n(word.size()) {}

    // Each pass records where a syllable starts, then moves m_pos over its onset, nucleus and
    // coda. For "casa": onset c, nucleus a, and the coda stops before s because a vowel follows,
    // so the starts are 0 and 2.
    std::vector<size_t> Starts()
    {
        std::vector<size_t> starts;
        while (m_pos < m_n) {
            const size_t start = m_pos;
            starts.push_back(start);
            Onset();
            Nucleus();
            Coda();
            // Every syllable takes at least one letter, whatever the word.
            if (m_pos <= start)
                m_pos = start + 1;
        }
        return starts;
    }

private:
    uchar At(size_t i) const { return i < m_n ? static_cast<uchar>(m_w[i]) : 0; }
    uchar LowerAt(size_t i) const { return Lower(At(i)); }

    void Onset()
    {
        uchar last = 0;
        // Consonants run into the onset until a vowel or a y, which begins the nucleus; last keeps
        // the final consonant for the u test below.
        while (m_pos < m_n && !IsVowel(At(m_pos)) && LowerAt(m_pos) != 'y') {
            last = LowerAt(m_pos);
            ++m_pos;
        }
        if (m_pos + 1 < m_n) {
            const uchar c = LowerAt(m_pos);
            const uchar next = LowerAt(m_pos + 1);
            // A u after q, or after g before e, i or the two letters listed with them, stays in
            // the onset: in "queso" the nucleus starts at the e.
            if (c == 'u' && (last == 'q' || (last == 'g' && IsIn(next, "ei\xE9\xED"))))
                ++m_pos;
            else if (IsUUmlaut(At(m_pos)) && last == 'g')
                ++m_pos;
        }
    }

    void ThirdVowel()
    {
        if (m_pos < m_n && (LowerAt(m_pos) == 'i' || LowerAt(m_pos) == 'u'))
            ++m_pos;
    }

    // A weak vowel then a strong one make one nucleus that may take a third i or u; two strong
    // vowels stay apart, and an h between them is handed back to open the next syllable, so
    // "ahora" gives a-ho-ra.
    void Nucleus()
    {
        if (m_pos >= m_n)
            return;
        if (LowerAt(m_pos) == 'y')
            ++m_pos;
        // A nucleus that starts with y and no vowel behind it counts its first vowel as strong.
        enum class Kind { Strong, Weak } first = Kind::Strong;
        if (m_pos < m_n) {
            const uchar c = At(m_pos);
            if (IsStrong(c)) {
                ++m_pos;
            } else if (IsIn(c, kAccentedWeak) || IsUUmlaut(c)) {
                ++m_pos;
                return;
            } else if (IsIn(c, kWeak)) {
                ++m_pos;
                first = Kind::Weak;
            }
        }
        bool h = false;
        if (m_pos < m_n && LowerAt(m_pos) == 'h') {
            ++m_pos;
            h = true;
        }
        if (m_pos >= m_n)
            return;
        const uchar c = At(m_pos);
        if (IsStrong(c)) {
            if (first == Kind::Weak) {
                ++m_pos;
                ThirdVowel();
            } else if (h) {
                --m_pos;
            }
            return;
        }
        if (IsIn(c, kAccentedWeak)) {
            if (first == Kind::Weak)
                ++m_pos;
            else if (h)
                --m_pos;
            return;
        }
        if (IsIn(c, kWeak) || IsUUmlaut(c)) {
            // A weak vowel with another vowel behind it is left for the next syllable, a preceding
            // h going along; otherwise it closes the nucleus unless it repeats the letter before
            // it, so "chiita" gives chi-i-ta.
            if (IsVowel(At(m_pos + 1))) {
                if (m_pos > 0 && LowerAt(m_pos - 1) == 'h')
                    --m_pos;
                return;
            }
            if (m_pos == 0 || At(m_pos - 1) != c)
                ++m_pos;
            return;
        }
        ThirdVowel();
    }

    void Coda()
    {
        if (m_pos >= m_n || IsVowel(At(m_pos)))
            return;
        if (m_pos + 1 == m_n) {
            ++m_pos;
            return;
        }
        if (IsVowel(At(m_pos + 1)))
            return;
        const uchar c1 = LowerAt(m_pos), c2 = LowerAt(m_pos + 1);
        if (m_pos + 2 == m_n) {
            if (c2 != 'y')
                m_pos += 2;
            return;
        }
        const uchar c3 = LowerAt(m_pos + 2);
        if (IsVowel(At(m_pos + 2))) {
            // Two consonants before a vowel: ll, rr, an h not after s or r, and a listed consonant
            // before l or r stay together in the next onset; otherwise the first closes this
            // syllable, so "libro" gives li-bro and "perla" per-la.
            if ((c1 == 'l' && c2 == 'l') || (c1 == 'r' && c2 == 'r') || (c2 == 'h' && c1 != 's' && c1 != 'r'))
                return;
            if (c2 == 'y') {
                if (!IsIn(c1, "clnrs"))
                    ++m_pos;
                return;
            }
            if ((c2 == 'l' && IsIn(c1, "bcfgkptv")) || (c2 == 'r' && IsIn(c1, "bcdfgkptv")))
                return;
            ++m_pos;
            return;
        }
        if (m_pos + 3 == m_n) {
            if (c2 == 'y' && IsIn(c1, "clnrs"))
                return;
            m_pos += (c3 == 'y') ? 1 : 3;
            return;
        }
        if (c2 == 'y') {
            if (!IsIn(c1, "clnrs"))
                ++m_pos;
            return;
        }
        // Three consonants before a vowel: when the last two form one of these pairs, or end the
        // way the next test lists, only the first stays here, as in "hombre" giving hom-bre;
        // otherwise two stay, so "instante" gives ins-tan-te.
        static const char* const kSplitPairs[] = {"pt", "ps", "pn", "ct", "cn", "cz", "mn", "gn", "ft", "ts"};
        for (const char* pair : kSplitPairs) {
            if (c2 == static_cast<uchar>(pair[0]) && c3 == static_cast<uchar>(pair[1])) {
                ++m_pos;
                return;
            }
        }
        if (c3 == 'l' || c3 == 'r' || (c2 == 'c' && c3 == 'h') || c3 == 'y') {
            ++m_pos;
            return;
        }
        m_pos += 2;
    }

    std::string_view m_w;
    size_t m_n;
    size_t m_pos = 0;
};

// ---- Prefix-and-cluster rules -----------------------------------------------------------

const char kClusterVowels[] = "aeiou\xE4\xFC\xF6";
const char kClusters[] = "sch,ch,ph,ck,pf,br,pl,tr,st,gr,qu,";
const char kClustersEnglish[] = "sch,ch,ph,ck,pf,br,pl,tr,st,gr,ou,out,th,";
const char kPrefixes[] = "be,an,auf,aus,ab,um,ent,in,auf,ein,er,ge,";

// A table is searched as plain text, so "r" + "," also finds the end of "br,".
bool InTable(const char* table, std::string_view letters)
{
    std::string key(letters);
    key += ',';
    return std::string_view(table).find(key) != std::string_view::npos;
}

bool IsClusterVowel(char c) { return IsIn(static_cast<uchar>(c), kClusterVowels); }

void TrimTrailing(CString& s, char separator)
{
    while (!s.IsEmpty() && s[s.GetLength() - 1] == separator)
        s.Truncate(s.GetLength() - 1);
}

} // namespace

// Each piece runs from one start to the next, the last to the word's end; starts begin at 0 and
// strictly rise, so the pieces rebuild the whole word.
CString SplitSyllableAutomaton(const CString& word, char separator)
{
    const std::string_view w = word.View();
    const std::vector<size_t> starts = Automaton(w).Starts();
    CString out;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : w.size();
        if (i > 0)
            out += separator;
        out.Append(w.data() + starts[i], static_cast<int>(end - starts[i]));
    }
    TrimTrailing(out, separator);
    return out;
}

// Words under three letters come back unchanged. Words of four or more first lose a two- or
// three-letter prefix found in kPrefixes, so "Ablauf" gives Ab|lauf. Tables are matched against a
// lowered copy, but pieces are cut from word, which keeps its case.
CString SplitPrefixCluster(const CString& word, char separator, bool english)
{
    const int n = word.GetLength();
    if (n < 3)
        return word;
    std::string lower(word.View());
    for (char& c : lower)
        c = pellix::Cp1252ToLower(c);
    const char* clusters = english ? kClustersEnglish : kClusters;

    CString out;
    int start = 0;
    if (n >= 4) {
        for (int len : {2, 3}) {
            if (InTable(kPrefixes, std::string_view(lower).substr(0, len))) {
                out = word.Left(len);
                out += separator;
                start = len;
                break;
            }
        }
    }
    bool vowelSeen = false;
    for (int p = start; p <= n - 2; ++p) {
        // h is the letter before p (at p 0 the letter itself); no cut happens before the first
        // vowel has been seen.
        const char h = lower[p == 0 ? 0 : p - 1];
        const char g = lower[p];
        const char f = lower[p + 1];
        if (!vowelSeen) {
            if (!IsClusterVowel(h))
                continue;
            vowelSeen = true;
        }
        std::string e{h, g};
        if (e == "ch" && p >= 3 && lower[p - 2] == 's')
            e = "sch";
        if (!IsClusterVowel(f) || IsClusterVowel(g))
            continue;
        // The cut lands before g, or before the listed cluster that g ends; a cut that would leave
        // a one-letter piece is skipped. In "Kirche" at p 4, e is "ch", found in the table, so cut
        // is 3 and the result is Kir|che.
        const int cut = InTable(clusters, e) ? p - static_cast<int>(e.size()) + 1 : p;
        if (cut - start > 1) {
            out += word.Mid(start, cut - start);
            out += separator;
            start = cut;
        }
    }
    out += word.Mid(start);
    return out;
}

// Language names are compared without case; the answer is always 0, the split going only to out.
int RuleSplit(CString& out, const CString& word, char separator, const CString& language)
{
    if (language.CompareNoCase("pt_BR") == 0 || language.CompareNoCase("es_ANY") == 0)
        out = SplitSyllableAutomaton(word, separator);
    else
        out = SplitPrefixCluster(word, separator, language.CompareNoCase("en_US") == 0);
    return 0;
}

namespace {
const uchar kDosLetters[] = {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1};
const uchar kWindowsLetters[] = {0xFC, 0xE4, 0xC4, 0xF6, 0xD6, 0xDC, 0xDF};

// Replaces in place each byte equal to from[i] with to[i] up to the terminating NUL; the break
// stops a replaced byte from being looked up again. A null text does nothing.
void Translate(char* text, const uchar* from, const uchar* to)
{
    if (!text)
        return;
    for (; *text; ++text) {
        for (size_t i = 0; i < sizeof kDosLetters; ++i) {
            if (static_cast<uchar>(*text) == from[i]) {
                *text = static_cast<char>(to[i]);
                break;
            }
        }
    }
}
} // namespace

void DosToWindows(char* text) { Translate(text, kDosLetters, kWindowsLetters); }
// The same pairs as DosToWindows, with the tables swapped.
void WindowsToDos(char* text) { Translate(text, kWindowsLetters, kDosLetters); }

// Reads baseDir/HTML/word.html, adding the slash only when baseDir lacks one. Answers 0, with out
// untouched, when the file cannot be read; otherwise 1, with out set to the text GetTagToken
// returns for "</font>" after the marker and two '>', minus any strong tags.
int ReadHtmlWord(CString& out, const CString& word, const CString& baseDir)
{
    CStringEx page;
    CString path = baseDir;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/' && path[path.GetLength() - 1] != '\\')
        path += '/';
    path += "HTML/";
    path += word;
    path += ".html";
    if (!page.ReadFromFile(path, FALSE))
        return 0;
    page.GetTagToken("<!-- lalala:");
    page.GetToken(">");
    page.GetToken(">");
    CString text = page.GetTagToken("</font>");
    text.Replace("<strong>", "");
    text.Replace("</strong>", "");
    out = text;
    return 1;
}

} // namespace hyphora
