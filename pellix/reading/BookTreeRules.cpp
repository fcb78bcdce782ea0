/*
 * Turns a book-tree node's reading state into a node kind and its icon, and turns book and chapter
 * data into the tree's tool tips and info boxes. Those texts are built from translated string ids.
 * IsLessThanHalf is used both by ChapterIcon and, through the same guard on segmentations and
 * words, by ChapterInfoText, so a chapter's icon and its read share agree on when progress counts.
 * OfferedSegmentations takes its level list from ReadSegmentationsTag. MarkLastReadStep says what
 * a node becomes once it is no longer the last one read.
 */
#include "pellix/reading/BookTreeRules.h"

#include "core/classes/app/Translation.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/MessageSink.h"

#include <algorithm>

namespace pellix::reading {

namespace {

bool OneOf(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

bool IsReadableChapter(int kind)
{
    return OneOf(kind, {kChapterNew, kChapterRead, kChapterLast, kChapterShort, kChapterLastShort});
}

bool IsBookKind(int kind)
{
    return OneOf(kind, {kBookRead, kBookLast, kBookNew, kBookGroup, kBookGroupLast, kBookPlain});
}

bool TogglesOnClick(int kind)
{
    return IsBookKind(kind) || kind == kFolder || kind == kHomework;
}

int BookIcon(bool bInBooksRead, bool bLastBook)
{
    // A book outside the read list is new even if it is flagged as last.
    if (!bInBooksRead)
        return kBookNew;
    return bLastBook ? kBookLast : kBookRead;
}

bool IsLessThanHalf(const ChapterProgress& progress)
{
    // With no segmentations or no words, there is no share to compare, so such a chapter counts as
    // fully read and gets the plain read icon.
    if (progress.nSegmentations <= 0 || progress.nWords <= 0)
        return false;
    // For example, 30 of 100 words gives 0.3, which is below half and yields a short icon.
    return 0.5 > static_cast<double>(progress.nWordsRead) / static_cast<double>(progress.nWords);
}

int ChapterIcon(const ChapterProgress& progress)
{
    if (!progress.bRead)
        return kChapterNew;
    const bool shortRead = IsLessThanHalf(progress);
    if (progress.bLast)
        return shortRead ? kChapterLastShort : kChapterLast;
    return shortRead ? kChapterShort : kChapterRead;
}

CString ReadShare(DWORD nWordsRead, int nWords)
{
    if (nWords <= 0)
        return CString();
    // One is added to the words read, so 49 of 100 gives 50 before formatting, and 0 of 100 gives
    // 1.
    const double share = (static_cast<double>(nWordsRead) + 1.0) * 100.0 / nWords;
    return CStringEx::dtoa(share, 1);
}

int SegmentationKey(int difficulty)
{
    // An odd level ending in 1 shares its list key with the level below, so 81 gives 80 and 101
    // gives 100, while 80 stays 80.
    return difficulty % 10 == 1 ? difficulty - 1 : difficulty;
}

int RankFromTitle(const CString& title)
{
    return CStringEx(title).atoi();
}

int RankInsertAfter(const std::vector<int>& siblingRanks, int rank, bool bHasRank)
{
    const int count = static_cast<int>(siblingRanks.size());
    // A node without a rank goes after the last sibling, and with no siblings that is -1.
    if (!bHasRank)
        return count - 1;
    int after = -1;
    // Every sibling is scanned, not just a sorted prefix: for ranks {1, 3, 5} and rank 4 the
    // result is 1, placing the node after the 3. A result of -1 means before all siblings.
    for (int i = 0; i < count; ++i)
        if (siblingRanks[static_cast<size_t>(i)] < rank)
            after = i;
    return after;
}

CString BookToolTip(const CString& description, int nChaptersWithQuestions, int nChapters)
{
    UINT id = 61283;
    // Zero is tested before the "all" case, so a book with 0 chapters and 0 questions reads as
    // having none.
    if (nChaptersWithQuestions == 0)
        id = 61284;
    else if (nChaptersWithQuestions >= nChapters)
        id = 61282;
    return description + "\n" + TranslatedText(id);
}

CString BookInfoText(const CString& title, const CString& description)
{
    return TranslatedText(61218) + ": " + title + "\r\n" + description;
}

CString ChapterToolTip(int nWords)
{
    return CStringEx::ltoa(nWords) + " " + TranslatedText(61216);
}

CString ChapterInfoText(const ChapterInfo& info)
{
    CString text = TranslatedText(61218) + ": " + info.strBookTitle + "\r\n" + TranslatedText(61215) + ": " + info.strChapterTitle +
                   "\r\n\r\n" + info.strDescription + "\r\n\r\n";
    if (info.progress.bRead && info.progress.nSegmentations > 0 && info.progress.nWords > 0) {
        CString share = TranslatedText(61256);
        const CWinAppEx* app = AfxGetAppEx();
        share.Replace("%s", pellix::core::DecimalText(ReadShare(info.progress.nWordsRead, info.progress.nWords),
                                                      app ? app->GetLanguageInterface() : LANGUAGE_GERMAN));
        text += share;
    } else {
        text += TranslatedText(61259);
    }
    text += "\r\n";
    // A negative count stands for no questions, whereas 0 prints the label followed by 0.
    if (info.nQuestions < 0)
        text += TranslatedText(61284);
    else
        text += TranslatedText(61285) + " " + CStringEx::ltoa(info.nQuestions);
    return text;
}

CString SegmentationsTag(const CString& iniText)
{
    return CStringEx(iniText).GetTagData("<Segmentations>", "</Segmentations>");
}

CString ReadSegmentationsTag(const CString& textsFolder)
{
    // A texts folder without a list holds only what the editor compiled (a content language
    // whose texts are all the learner's own): every such chapter reads by syllables and by
    // whole words.
    static const CString kCompiledLevels = "80,100";
    CStringEx ini;
    if (!ini.ReadFromFile(CFileName(textsFolder) ^ "texts.ini", FALSE))
        return kCompiledLevels;
    const CString tag = SegmentationsTag(ini);
    return tag.IsEmpty() ? kCompiledLevels : tag;
}

CString OfferedSegmentations(const std::vector<int>& difficulties, const CString& tagData,
                             const CMap<int, int, CString, const CString&>& names)
{
    CString text;
    auto offer = [&](int difficulty) {
        CString name;
        // The level must appear as text in the tag data and also have a name. Each level is
        // offered together with the level one above it.
        if (tagData.Find(CStringEx::ltoa(difficulty)) >= 0 && names.Lookup(difficulty, name))
            text += pellix::Translated(name) + "\r\n";
    };
    for (int difficulty : difficulties) {
        offer(difficulty);
        offer(difficulty + 1);
    }
    // A texts folder whose list names none of the chapter's levels would leave the box saying
    // "offered in:" and nothing: the chapter's own named levels are what it offers then.
    if (text.IsEmpty())
        for (int difficulty : difficulties)
            if (CString name; names.Lookup(difficulty, name))
                text += pellix::Translated(name) + "\r\n";
    return text;
}

// Last-read kinds fall back to their plain kind. The second field is true for book, folder,
// homework and no-texts kinds and false for chapters. Only kinds not listed here set the third
// field.
MarkStep MarkLastReadStep(int kind)
{
    switch (kind) {
    case kBookLast:
        return {kBookRead, true, false};
    case kBookGroupLast:
        return {kBookGroup, true, false};
    case kBookRead:
    case kFolder:
    case kBookNew:
    case kBookGroup:
    case kHomework:
    case kNoTexts:
        return {kind, true, false};
    case kChapterLast:
        return {kChapterRead, false, false};
    case kChapterLastShort:
        return {kChapterShort, false, false};
    case kChapterNew:
    case kChapterRead:
    case kChapterShort:
    case kBookNoTexts:
        return {kind, false, false};
    default:
        return {kind, false, true};
    }
}

} // namespace pellix::reading
