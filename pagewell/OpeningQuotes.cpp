/*
 * Moves an opening quotation mark, and whatever follows it, from one word's trailing punctuation
 * to the front of the next word's leading text, using running counts of double and single quotes
 * to tell opening marks from closing ones.
 */
#include "pagewell/OpeningQuotes.h"

namespace pagewell {

namespace {

int Count(const CString& text, char c)
{
    int n = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        n += text[i] == c;
    return n;
}

} // namespace

void MoveOpeningQuotes(CWortPrint* words, int count)
{
    // An even count means the next mark opens.
    int quotes = 0;
    int apostrophes = 0;
    for (int u = 1; u < count; ++u) {
        CString& text = words[u - 1].m_Satzzeichen;
        CStringEx& lead = words[u].m_strVorText;
        const CString before = text;
        const int dq = Count(text, '"');
        // For example, trailing `: "` with an even count keeps `: ` and puts `"` before the next
        // word.
        if (dq == 1 && quotes % 2 == 0) {
            const int at = text.Find('"');
            lead = text.Mid(at) + lead;
            text = text.Left(at);
        } else if (dq == 1) {
            // A lone closing double quote restarts the single-quote count.
            apostrophes = 0;
        } else if (dq == 2 && quotes % 2 == 1) {
            // With an odd count, the first of two marks closes and the second opens.
            apostrophes = 0;
            const int second = text.Find('"', text.Find('"') + 1);
            lead = text.Mid(second) + lead;
            text = text.Left(second);
        }
        const int sq = Count(text, '\'');
        if (sq == 1 && apostrophes % 2 == 0) {
            const int at = text.Find('\'');
            lead = text.Mid(at) + lead;
            text = text.Left(at);
        } else if (sq == 2 && apostrophes % 2 == 1) {
            const int second = text.Find('\'', text.Find('\'') + 1);
            lead = text.Mid(second) + lead;
            text = text.Left(second);
        }
        // Counted from the text before the move, so a moved opening mark still counts.
        quotes += Count(before, '"');
        apostrophes += sq;
    }
}

} // namespace pagewell
