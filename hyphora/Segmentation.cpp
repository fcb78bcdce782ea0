#include "hyphora/Segmentation.h"

#include "core/classes/StringEx.h"
#include "hyphora/RuleSplitter.h"
#include "platform/base/Collections.h"

#include <algorithm>
#include <string>
#include <vector>

namespace hyphora {

namespace {

const char kAcuteAccent = '\xB4';

int AskWord(const CString& word, DictionaryFn dictionary, CString& marked, CString& levels)
{
    const size_t n = static_cast<size_t>(word.GetLength());
    if (!dictionary) {
        marked = word;
        levels = CString('0', static_cast<int>(n > 0 ? n - 1 : 0));
        return 0;
    }
    // Room beyond what the entry point promises to fill, and always terminated.
    std::string out(2 * n + 2, '\0');
    std::string lev(n + 2, '\0');
    const int result = dictionary(word.GetString(), lev.data(), out.data());
    out.resize(std::min(out.find('\0'), 2 * n + 1));
    lev.resize(std::min(lev.find('\0'), n + 1));
    marked = CString(std::move(out));
    levels = CString(std::move(lev));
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

} // namespace

int AskDictionary(const CString& word, const SegmentationSource& source, CString& marked, CString& levels, int& lyMark)
{
    lyMark = -1;
    const int n = word.GetLength();
    if (source.language.CompareNoCase("en_us") != 0 || n < 3)
        return AskWord(word, source.dictionary, marked, levels);

    enum class Suffix { None, Ly, S } suffix = Suffix::None;
    if (word.Right(2).CompareNoCase("ly") == 0)
        suffix = Suffix::Ly;
    else if ((word[n - 1] == 's' || word[n - 1] == 'S') && !(word[n - 2] == kAcuteAccent))
        suffix = Suffix::S;

    int result = AskWord(word, source.dictionary, marked, levels);
    if (suffix == Suffix::None)
        return result;
    const int suffixLength = suffix == Suffix::Ly ? 2 : 1;
    CString stemMarked, stemLevels;
    result = AskWord(word.Left(n - suffixLength), source.dictionary, stemMarked, stemLevels);
    if (CountTokens(stemMarked) < CountTokens(marked))
        return result;
    if (suffix == Suffix::S) {
        marked = stemMarked + word.Right(1);
        levels = stemLevels + "0";
    } else {
        lyMark = stemMarked.GetLength();
        marked = stemMarked + "-" + word.Right(2);
        levels = stemLevels + "9" + "00";
    }
    return result;
}

int Segment(CString& out, const CString& word, int type, const SegmentationSource& source)
{
    CString levels;
    bool corrected = false;
    int lyMark = -1;
    int result = 0;
    CString stored;
    if (source.corrections && source.corrections->Lookup(word, stored)) {
        out = stored;
        corrected = true;
        result = 1;
    } else if (type != -3) {
        result = AskDictionary(word, source, out, levels, lyMark);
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
    std::vector<CString> syllables;
    int begin = 0;
    for (;;) {
        const int end = out.Find('=', begin);
        syllables.push_back(out.Mid(begin, (end < 0 ? out.GetLength() : end) - begin));
        if (end < 0)
            break;
        begin = end + 1;
    }
    CString joined;
    int shortest = -1;
    for (size_t i = 0; i < syllables.size(); ++i) {
        const CString& s = syllables[i];
        if (shortest < 0 || s.GetLength() < shortest)
            shortest = s.GetLength();
        if (i > 0 && !(type != -1 && s.GetLength() == 1))
            joined += '|';
        joined += s;
    }
    out = joined;
    TrimTrailingBars(out);
    return type == -1 && shortest == 1 ? 0 : 1;
}

} // namespace hyphora
