/*
 * Builds and edits the rows of the segmentation dialog. Collect gathers each distinct word of
 * every chapter and takes its division from the user map, else from the library splitter, else
 * marks it red. Accept, MakeProposals, UndoProposals and SetTakeOver then move rows between the
 * icon states, and StoredEntries turns the rows in stored states into user-map entries.
 * m_nTakeOver, set by SetTakeOver, chooses the splitter mode MakeProposals uses.
 */
#include "craftbay/SegmentRows.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/LesenEdit.h"

#include "core/classes/values/StringEx.h"
#include "platform/base/Codepage.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

CString Lower(CString text)
{
    text.MakeLower();
    return text;
}

CString WithHyphens(CString division)
{
    division.Replace('|', '-');
    return division;
}

bool IsStored(int icon)
{
    return icon == CSegmentRows::kIconChanged || icon == CSegmentRows::kIconByUser ||
           icon == CSegmentRows::kIconTakenOver || icon == CSegmentRows::kIconProposal;
}

} // namespace

void CSegmentRows::Collect(CEditorDoc* project, const CMapStringToString* userMap, const Splitter& split, int mode,
                           const Progress& progress)
{
    // Every counter is reset so Collect can run again.
    m_rows.clear();
    m_nNotSegmented = 0;
    m_nShortest = 0;
    m_nLongest = 0;
    // Cut as the compiler cuts, separators 27027 then 27026.
    const CString separators = CLesenEdit::Separators();
    std::map<std::string, CString> words;
    for (POSITION p = project->m_Books.GetHeadPosition(); p;) {
        const CBook* book = project->m_Books.GetNext(p);
        for (int i = 0; i < book->m_nText; ++i) {
            CStringEx text(book->m_pTexte[i].m_Text);
            while (!text.IsEmpty()) {
                const CString token = text.GetToken(separators);
                if (token.IsEmpty())
                    continue;
                const int length = token.GetLength();
                // m_nShortest 0 means no token yet, so the first token sets it; tokens of lengths
                // 4, 2 and 7 give shortest 2 and longest 7.
                m_nShortest = m_nShortest ? std::min(m_nShortest, length) : length;
                m_nLongest = std::max(m_nLongest, length);
                // Tokens starting with a digit count towards the lengths but get no row. The key
                // is lower-cased, so "Haus" and "haus" share one row, which keeps the spelling met
                // last.
                if (token[0] < '0' || token[0] > '9')
                    words[std::string(Lower(token).View())] = token;
            }
        }
    }
    m_nWords = static_cast<int>(words.size());
    int n = 0;
    for (const auto& [key, spelling] : words) {
        if (progress)
            progress(++n, m_nWords);
        CString division;
        // A user-map entry takes precedence over the library.
        bool known = userMap && userMap->Lookup(CString(key), division);
        if (known) {
            // The stored division in the text's spelling.
            CString spelled;
            int letter = 0;
            // The stored division is lower-case with '|' between segments. Its letters are
            // replaced one by one from the text's spelling and each '|' becomes '-', so "haus|tor"
            // with spelling "Haustor" gives "Haus-tor"; letters beyond the spelling's length are
            // dropped.
            for (const char ch : division.View()) {
                if (ch == '|')
                    spelled += "-";
                else if (letter < spelling.GetLength())
                    spelled += CString(std::string_view(&spelling.GetString()[letter++], 1));
            }
            division = spelled;
        } else if (split && split(division, spelling, -2)) {
            known = true;
            division = WithHyphens(division);
        } else {
            ++m_nNotSegmented;
            // Red rows are listed in every mode, with the word itself in the division column.
            m_rows.push_back({spelling, spelling, kIconNotSegmented});
            continue;
        }
        // Mode 0 also lists the known words; any other mode lists only the red ones.
        if (mode == 0)
            m_rows.push_back({spelling, division, kIconKnown});
    }
    // The rows are sorted without regard to case in Windows-1252 order; the dialog's list is built
    // in this order, so list and row indexes match.
    std::sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
        return pellix::Cp1252CompareNoCase(a.word.View(), b.word.View()) < 0;
    });
}

BOOL CSegmentRows::IsAcceptableEdit(const CString& text, const CString& word)
{
    CString letters(text);
    letters.Remove('-');
    const std::string_view all = text.View();
    // For the word "Haustor", "Haus-tor" passes; "Haus--tor", "-Haustor" and "Hau-tor" do not.
    return letters == word && all.find("--") == std::string_view::npos && (all.empty() || all.front() != '-') &&
           (all.empty() || all.back() != '-');
}

int CSegmentRows::Accept(int row, const CString& text)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return -1;
    Row& target = m_rows[static_cast<size_t>(row)];
    if (!IsAcceptableEdit(text, target.word))
        return -1;
    // Accepting the unchanged division keeps the icon. Changing a red, taken-over or proposed row
    // makes it the user's; changing a known division marks it changed.
    if (target.division != text) {
        switch (target.icon) {
        case kIconNotSegmented:
        case kIconTakenOver:
        case kIconProposal: target.icon = kIconByUser; break;
        case kIconKnown: target.icon = kIconChanged; break;
        default: break;
        }
        target.division = text;
    }
    // The selection moves on but stays on the last row.
    return row + 1 < static_cast<int>(m_rows.size()) ? row + 1 : row;
}

void CSegmentRows::MakeProposals(const Splitter& split)
{
    for (Row& row : m_rows) {
        if (row.icon != kIconNotSegmented || !split)
            continue;
        CString proposal;
        // After a take-over length above 0 the splitter runs in mode 0 and its output is kept as
        // it is; otherwise it runs in mode -2 and '|' becomes '-'.
        if (m_nTakeOver > 0)
            split(proposal, row.word, 0);
        else {
            split(proposal, row.word, -2);
            proposal = WithHyphens(proposal);
        }
        row.division = proposal;
        row.icon = kIconProposal;
    }
}

void CSegmentRows::UndoProposals()
{
    for (Row& row : m_rows) {
        if (row.icon == kIconProposal) {
            row.division.Empty();
            row.icon = kIconNotSegmented;
        }
    }
}

void CSegmentRows::SetTakeOver(int length)
{
    m_nTakeOver = length;
    for (Row& row : m_rows) {
        // A negative length (all) counts every word as short. Length 0 (none) counts no non-empty
        // word as short.
        const bool short_ = length < 0 || row.word.GetLength() <= length;
        // Red and taken-over rows follow the length: short words become taken over, and long ones
        // go back to red, or to the user's state if a division other than the word itself was
        // entered. With length 4, "Haus" is taken over and "Haustor" stays red.
        if (row.icon == kIconNotSegmented || row.icon == kIconTakenOver) {
            if (short_)
                row.icon = kIconTakenOver;
            else
                row.icon = row.division.IsEmpty() || row.division == row.word ? kIconNotSegmented : kIconByUser;
        } else if (row.icon == kIconProposal && short_) {
            // A proposal for a short word is dropped in favour of the take-over; proposals for
            // long words stay.
            row.division.Empty();
            row.icon = kIconTakenOver;
        }
    }
}

std::vector<std::pair<CString, CString>> CSegmentRows::StoredEntries() const
{
    const CString separator = CStringEx(27028);
    std::vector<std::pair<CString, CString>> entries;
    for (const Row& row : m_rows) {
        // Known rows and red rows write nothing.
        if (!IsStored(row.icon))
            continue;
        // A taken-over row stores the whole word as one segment, and every hyphen becomes the
        // separator text 27028.
        CString value = Lower(row.icon == kIconTakenOver ? row.word : row.division);
        value.Replace("-", separator);
        entries.emplace_back(Lower(row.word), value);
    }
    return entries;
}

std::vector<CString> CSegmentRows::TakeOverChoices() const
{
    std::vector<CString> choices{CStringEx(27113)};
    // The choices run from the shortest to one below the longest token length, so shortest 2 and
    // longest 5 list 2, 3 and 4. Nothing is listed between the two ends when no token was seen.
    for (int n = m_nShortest; n > 0 && n < m_nLongest; ++n)
        choices.push_back(CStringEx::ltoa(n));
    choices.push_back(CStringEx(27103));
    return choices;
}

CString CSegmentRows::AutomaticShare() const
{
    if (m_nWords == 0)
        return "0";
    // With 40 words of which 10 are red, the share is 75.0.
    return CStringEx::dtoa((m_nWords - m_nNotSegmented) * 100.0 / m_nWords, 1);
}

CString CSegmentRows::EditText(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return CString();
    const Row& r = m_rows[static_cast<size_t>(row)];
    // Rows whose division was emptied, such as undone proposals, show the word itself.
    return r.division.IsEmpty() ? r.word : r.division;
}
