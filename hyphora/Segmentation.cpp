#include "hyphora/Segmentation.h"

#include "core/classes/values/StringEx.h"
#include "hyphora/RuleSplitter.h"
#include "platform/base/Collections.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace hyphora {

namespace {

const char kAcuteAccent = '\xB4';

// Copies into the string's own room: assigning a C string builds a new string each time, and
// this runs for every word.
void AssignInPlace(CString& s, const char* text)
{
    const size_t n = std::strlen(text);
    char* buffer = s.GetBufferSetLength(static_cast<int>(n));
    std::memcpy(buffer, text, n);
}

int AskWord(const CString& word, DictionaryFn dictionary, CString& marked, CString* levels)
{
    const size_t n = static_cast<size_t>(word.GetLength());
    if (!dictionary) {
        marked = word;
        if (levels)
            *levels = CString('0', static_cast<int>(n > 0 ? n - 1 : 0));
        return 0;
    }
    // Room beyond what the entry point promises to fill, and always terminated. Words of
    // ordinary length use the stack: this runs once per word of every text.
    constexpr size_t kStackWord = 120;
    char stackOut[2 * kStackWord + 2];
    char stackLevels[kStackWord + 2];
    std::string heapOut, heapLevels;
    char* out = stackOut;
    char* lev = stackLevels;
    if (n > kStackWord) {
        heapOut.assign(2 * n + 2, '\0');
        heapLevels.assign(n + 2, '\0');
        out = heapOut.data();
        lev = heapLevels.data();
    } else {
        out[0] = '\0';
        lev[0] = '\0';
    }
    out[2 * n + 1] = '\0';
    lev[n + 1] = '\0';
    const int result = dictionary(word.GetString(), lev, out);
    out[2 * n + 1] = '\0';
    lev[n + 1] = '\0';
    AssignInPlace(marked, out);
    if (levels)
        AssignInPlace(*levels, lev);
    return result;
}

int CountTokens(const CString& marked)
{
    static const CString separators("=-_,'\"");
    return CStringEx(marked).GetNToken(separators);
}

char MarkOfLevel(int level)
{
    switch (level) {
    case 1: return '\'';
    case 3: return ',';
    case 5: return '_';
    case 7: return '-';
    case 9: return '=';
    default: return level > 0 && level % 2 == 0 ? '"' : 0;
    }
}

void TrimTrailingBars(CString& s)
{
    while (!s.IsEmpty() && s[s.GetLength() - 1] == '|')
        s.Truncate(s.GetLength() - 1);
}

bool IsBreakMark(char c)
{
    return c == '=' || c == '-' || c == '\'';
}

// Whether a stored correction can stand for the word: its parts, in order, spell the word, and
// none is empty. The correction files come from outside (the user's folder, the installation)
// and may be damaged; a correction that changed the word's letters would put other letters into
// the text than it holds. A mark the word has itself ("E-Mail", "Tor'te") is one of its letters.
bool SpellsWord(const CString& correction, const CString& word)
{
    const int n = correction.GetLength();
    int matched = 0;
    for (int i = 0; i < n; ++i) {
        const char c = correction[i];
        if (matched < word.GetLength() && c == word[matched]) {
            ++matched;
            continue;
        }
        // A break of the correction's own: between two letters, never at an end or beside a mark.
        if (!IsBreakMark(c) || i == 0 || i == n - 1 || IsBreakMark(correction[i - 1]) || IsBreakMark(correction[i + 1]))
            return false;
    }
    return matched == word.GetLength();
}

} // namespace

namespace {

bool HasVowel(const CString& stem)
{
    for (const char c : stem.View())
        if (c != '\0' && std::strchr("aeiouyAEIOUY", c) != nullptr)
            return true;
    return false;
}

// As AskDictionary; the levels only when asked for (the syllable forms need none).
int Ask(const CString& word, const SegmentationSource& source, CString& marked, CString* levels, int& lyMark)
{
    lyMark = -1;
    const int n = word.GetLength();
    const std::string_view language = source.language.View();
    if (n < 3 || language.size() != 5 || (language[0] != 'e' && language[0] != 'E') ||
        source.language.CompareNoCase("en_us") != 0)
        return AskWord(word, source.dictionary, marked, levels);

    enum class Suffix { None, Ly, S } suffix = Suffix::None;
    if (word.Right(2).CompareNoCase("ly") == 0)
        suffix = Suffix::Ly;
    else if ((word[n - 1] == 's' || word[n - 1] == 'S') && !(word[n - 2] == kAcuteAccent))
        suffix = Suffix::S;

    int result = AskWord(word, source.dictionary, marked, levels);
    const int suffixLength = suffix == Suffix::Ly ? 2 : 1;
    // A stem without a vowel is no syllable: "fly" and "sly" are one, not f|ly and s|ly.
    if (suffix == Suffix::None || (suffix == Suffix::Ly && !HasVowel(word.Left(n - suffixLength))))
        return result;
    CString stemMarked, stemLevels;
    result = AskWord(word.Left(n - suffixLength), source.dictionary, stemMarked, levels ? &stemLevels : nullptr);
    if (CountTokens(stemMarked) < CountTokens(marked))
        return result;
    if (suffix == Suffix::S) {
        marked = stemMarked + word.Right(1);
        if (levels)
            *levels = stemLevels + "0";
    } else {
        lyMark = stemMarked.GetLength();
        marked = stemMarked + "-" + word.Right(2);
        if (levels)
            *levels = stemLevels + "9" + "00";
    }
    return result;
}

} // namespace

int AskDictionary(const CString& word, const SegmentationSource& source, CString& marked, CString& levels, int& lyMark)
{
    return Ask(word, source, marked, &levels, lyMark);
}

int Segment(CString& out, const CString& word, int type, const SegmentationSource& source)
{
    CString levels;
    bool corrected = false;
    int lyMark = -1;
    int result = 0;
    CString stored;
    if (source.corrections && !source.corrections->IsEmpty() && source.corrections->Lookup(word, stored)
        && SpellsWord(stored, word)) {
        out = stored;
        corrected = true;
        result = 1;
    } else if (type != -3) {
        result = Ask(word, source, out, type > 0 ? &levels : nullptr, lyMark);
    }

    if (type == 0)
        return result;

    if (type > 0) {
        if (corrected) {
            if (type == 1 || type == 3) {
                out.Remove('\'');
            } else if (type == 5 || type == 7) {
                out.Remove('-');
            } else {
                out.Replace('-', '=');
                out.Replace('\'', '=');
            }
            return result;
        }
        CString marked;
        for (int i = 0; i < word.GetLength(); ++i) {
            marked += word[i];
            const char digit = i < levels.GetLength() ? levels[i] : '0';
            const int level = digit >= '0' && digit <= '9' ? digit - '0' : 0;
            if (level >= type) {
                if (const char mark = MarkOfLevel(level))
                    marked += mark;
            }
        }
        out = marked;
        return result;
    }

    if (corrected) {
        out.Replace('=', '|');
        out.Replace('-', '|');
        out.Replace('\'', '|');
        TrimTrailingBars(out);
        return 1;
    }
    if (type == -3) {
        RuleSplit(out, word, '|', source.language);
        TrimTrailingBars(out);
        return 0;
    }

    // The '-' of the English "ly" rule is a break between stem and ending, not a letter.
    if (lyMark >= 0 && lyMark < out.GetLength() && out[lyMark] == '-')
        out.SetAt(lyMark, '=');
    // Joined in place: every '=' becomes '|' or goes, so the text only shrinks. A one-letter
    // syllable (not the first) loses the '|' before it unless the form is the strict one.
    const int length = out.GetLength();
    char* text = out.GetBuffer();
    int write = 0;
    int segmentStart = 0;    // where the current syllable starts in the result
    int pendingBar = -1;     // index of the '|' before the current syllable
    int shortest = -1;
    auto endSyllable = [&] {
        const int size = write - segmentStart;
        if (shortest < 0 || size < shortest)
            shortest = size;
        if (pendingBar >= 0 && type != -1 && size == 1) {
            text[pendingBar] = text[pendingBar + 1];
            --write;
        }
    };
    for (int read = 0; read < length; ++read) {
        if (text[read] != '=') {
            text[write++] = text[read];
            continue;
        }
        endSyllable();
        pendingBar = write;
        text[write++] = '|';
        segmentStart = write;
    }
    endSyllable();
    out.ReleaseBuffer(write);
    TrimTrailingBars(out);
    return type == -1 && shortest == 1 ? 0 : 1;
}

} // namespace hyphora
