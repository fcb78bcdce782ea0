#pragma once
// What the book tree decides without a window: the node kinds (a node's kind is the resource id
// of its icon, and the tree stores it nowhere else), the icon a book or chapter gets from the
// learner's progress, the texts of its tool tips and info boxes, folder ranks, the segmentation
// key of a difficulty, the segmentations a chapter offers, and how the icon update after a
// reading walks the tree.
#include "platform/base/Collections.h"
#include "platform/base/String.h"

#include <vector>

namespace pellix::reading {

// Node kinds of the book tree, in the order of its image list.
enum BookNodeKind : int {
    kChapterNew = 261,       // never read
    kChapterLastShort = 275, // read last, less than half
    kChapterShort = 274,     // read, less than half
    kChapterLast = 273,      // read last, at least half
    kChapterRead = 262,      // read, at least half (or no segmentation known)
    kBookRead = 256,         // read from before, not the last book
    kBookPlain = 337,        // no fill makes these four; clicks treat 337, 285, 286 like books
    kBookGroup = 285,
    kBookGroupLast = 286,
    kBookLast = 259,         // the book of the last reading
    kBookNew = 260,          // never read from
    kBookNoTexts = 339,      // treated as a book without texts
    kFolder = 258,
    kHomework = 2236,        // "Hausaufgabe": the homework's own texts
    kNoTexts = 2255,         // the homework has no reading texts
};

// The kinds in image-list order.
inline constexpr int kBookTreeIcons[] = {261, 275, 274, 273, 262, 256, 337, 285, 286, 259, 260, 339, 258, 2236, 2255};

// A chapter node a reading can start from (261, 262, 273, 274, 275).
bool IsReadableChapter(int kind);
// Book-like nodes (256, 259, 260, 285, 286, 337).
bool IsBookKind(int kind);
// Nodes a left click opens and closes (the book-like ones, 258 and 2236).
bool TogglesOnClick(int kind);

// Book icon: 260 when the book is not among the books read, else 259 for the last book, else 256.
int BookIcon(bool bInBooksRead, bool bLastBook);

// What the profile knows of one chapter.
struct ChapterProgress {
    bool bRead = false;       // its text id is in the texts read
    DWORD nWordsRead = 0;     // the number stored there (last word read)
    int nSegmentations = 0;   // m_nSegmentierungen
    int nWords = 0;           // m_nWords of the first segmentation
    bool bLast = false;       // it is the last text read
};
// Less than half read: 0.5 > words read / words, in floating point; a chapter without
// segmentation (or without words) counts as read at least half.
bool IsLessThanHalf(const ChapterProgress& progress);
int ChapterIcon(const ChapterProgress& progress);

// "%s" of the read-share text: (words read + 1) x 100 / words with one decimal; empty when the
// chapter has no words to divide by.
CString ReadShare(DWORD nWordsRead, int nWords);

// The difficulty a segmentation is looked up by: one less when the last decimal digit is 1.
int SegmentationKey(int difficulty);

// Folder rank: the ".rng" file's title read as a decimal number.
int RankFromTitle(const CString& title);
// Where a folder of that rank goes among siblings whose ranks (item data) are given in order:
// after the last one lower than rank; -1 puts it first. A folder without a rank file goes last
// (bHasRank false).
int RankInsertAfter(const std::vector<int>& siblingRanks, int rank, bool bHasRank);

// Texts (German, from the program's string table).
// Book tool tip: description + "\n" + 61284 (no chapter has questions), 61282 (all have) or
// 61283 (some have).
CString BookToolTip(const CString& description, int nChaptersWithQuestions, int nChapters);
// 61218 + ": " + title + "\r\n" + description.
CString BookInfoText(const CString& title, const CString& description);
// nWords + " " + 61216.
CString ChapterToolTip(int nWords);
// What the info box of a chapter says. nQuestions < 0: the chapter has no question map.
struct ChapterInfo {
    CString strBookTitle;
    CString strChapterTitle;
    CString strDescription;
    ChapterProgress progress;
    int nQuestions = -1;
};
CString ChapterInfoText(const ChapterInfo& info);

// The data of the "<Segmentations>" tag of a "texts.ini" text (empty when it has none).
CString SegmentationsTag(const CString& iniText);
// The same, read from the file ("texts.ini" of a texts folder); a folder without the file or
// the tag offers what the editor compiles every chapter in: 80 and 100. The reading pane's
// segmentation box and a chapter's offered segmentations both read it here.
CString ReadSegmentationsTag(const CString& textsFolder);
// The segmentation names a chapter offers: for each difficulty d of its segmentations, the name
// of d when the tag data holds the decimal text of d, then the same for d + 1; each name ends
// with "\r\n". Difficulties without a name add nothing. When the tag data names none of them,
// the chapter's own named difficulties are offered.
CString OfferedSegmentations(const std::vector<int>& difficulties, const CString& tagData,
                             const CMap<int, int, CString, const CString&>& names);

// One step of the icon walk after a reading: the icon a node gets, and whether the walk goes
// into its children or ends there. Chapters that were not read in this run keep the icon the
// fill gave them; only the marks of the previous reading (259, 273, 275, 286) go.
struct MarkStep {
    int nNewIcon; // the node's icon afterwards
    bool bDescend;
    bool bStop;   // an unknown kind ends the whole walk
};
MarkStep MarkLastReadStep(int kind);

} // namespace pellix::reading
