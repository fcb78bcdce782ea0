#pragma once
// The rules of the segmentation dialog without its window: the word rows with their division
// and state, what the segmentation edit accepts, what "accept", proposals, undo and the
// take-over length do to the rows, and what OK stores in the user's map.
#include "platform/base/base.h"

#include <functional>
#include <vector>

class CEditorDoc;

class CSegmentRows {
public:
    // Positions in the dialog's icon list (loaded 662, 656, 633, 667, 665, 666, 1505, 1506).
    enum Icon : int {
        kIconNotSegmented = 2, // 633, red
        kIconByUser = 3,       // 667
        kIconKnown = 4,        // 665, by the user map or the library
        kIconChanged = 5,      // 666, library division changed by the user
        kIconTakenOver = 6,    // 1505, one segment
        kIconProposal = 7,     // 1506
    };
    struct Row {
        CString word;     // column 0, the text's spelling
        CString division; // column 1, segments joined by "-"
        int icon = kIconNotSegmented;
    };
    // The library's GetWortSegmentierung2; empty when the library is not bound.
    using Splitter = std::function<int(CString& out, const CString& word, int mode)>;
    // Called with n (1 ...) and the count while words are looked up.
    using Progress = std::function<void(int n, int count)>;

    // Collects the words of every chapter of every book. mode 1 lists only the words that still
    // need a division.
    void Collect(CEditorDoc* project, const CMapStringToString* userMap, const Splitter& split, int mode,
                 const Progress& progress = {});

    // The edit's new text stays only when, without its hyphens, it spells the word exactly and
    // has no "--" and no hyphen at either end.
    static BOOL IsAcceptableEdit(const CString& text, const CString& word);
    // "Accept": only the row whose word the text spells takes it. Returns the row to select
    // next (row + 1, or row when it is the last), -1 when nothing matched.
    int Accept(int row, const CString& text);
    // Every red row gets the library's proposal (takeOver above 0: mode 0, else mode -2).
    void MakeProposals(const Splitter& split);
    void UndoProposals();
    // -1 "<alles>", 0 "<keine>", else the number of letters taken over as one segment.
    void SetTakeOver(int length);
    // What OK stores: lower-case word -> lower-case division with "|" (core 27028).
    std::vector<std::pair<CString, CString>> StoredEntries() const;
    // "<keine>", the shortest to one less than the longest token length, "<alles>".
    std::vector<CString> TakeOverChoices() const;
    // Share of words the library or the user map divided, one decimal; "0" without words.
    CString AutomaticShare() const;
    // The row's text for the edit: column 1, or column 0 when that is empty.
    CString EditText(int row) const;

    std::vector<Row> m_rows;
    int m_nWords = 0;
    int m_nNotSegmented = 0;
    int m_nShortest = 0;
    int m_nLongest = 0;
    int m_nTakeOver = -1;
};
