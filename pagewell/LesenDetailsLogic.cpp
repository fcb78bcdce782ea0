/*
 * Implements the review's rules that need no window, working over a recording's time marks.
 * CLesenDetailsTagMap groups the marks by their word/segment key when Build runs, and GetStatus,
 * SetStatus and GetMixedFlag read or change all marks of a tag's segment through that map. Build
 * must therefore run again whenever marks are added or removed. The free helpers the panel calls
 * cover position conversion, export naming and target replacement, the registry switches, the
 * status cycle, mark navigation and the two tab texts.
 */
#include "pagewell/LesenDetailsLogic.h"

#include "core/classes/app/CompanyKey.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Registry.h"
#include "core/classes/recording/Statistik.h"
#include "core/classes/text/TextProp.h"
#include "platform/ui/WinApp.h"
#include "core/classes/values/StringEx.h"

#include <algorithm>
#include <set>

#include <cmath>
#include <cstdio>

void CLesenDetailsTagMap::Build(const CWaveWithTags& wave)
{
    m_map.clear();
    for (POSITION pos = wave.GetTagHeadPosition(); pos;) {
        const POSITION here = pos;
        CWaveTag* tag = wave.GetNextTag(pos);
        // Only positions whose GetCursorSprungRichtung is not negative are kept, and each list
        // keeps the recording's order, so front() is the earliest kept mark.
        if (wave.GetCursorSprungRichtung(here) >= 0)
            m_map[tag->GetWordSerialKey()].push_back(tag);
    }
}

const std::vector<CWaveTag*>* CLesenDetailsTagMap::GetList(ULONGLONG key) const
{
    const auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
}

int CLesenDetailsTagMap::GetStatus(const CWaveTag* tag) const
{
    if (!tag)
        return kSegmentNoTag;
    const auto* list = GetList(tag->GetWordSerialKey());
    // A tag whose segment has no list, for instance one skipped by Build, counts as right.
    if (!list || list->empty())
        return kSegmentRight;
    if (list->size() == 1) {
        const CWaveTag* only = list->front();
        if (only->GetFlagKorrigiertMark())
            return kSegmentCorrected;
        return only->GetFlagWrongMark() ? kSegmentWrong : kSegmentRight;
    }
    // With several marks, none wrong gives right, all wrong gives wrong and a mix gives corrected;
    // for example 3 marks with 1 wrong give corrected.
    size_t wrong = 0;
    for (const CWaveTag* t : *list)
        wrong += t->GetFlagWrongMark() ? 1 : 0;
    if (wrong == 0)
        return kSegmentRight;
    return wrong == list->size() ? kSegmentWrong : kSegmentCorrected;
}

CLesenDetailsTagMap::WrongList CLesenDetailsTagMap::SetStatus(const CWaveTag* tag, int status) const
{
    const auto* list = tag ? GetList(tag->GetWordSerialKey()) : nullptr;
    if (!list || list->empty())
        return WrongList::None;
    if (list->size() == 1) {
        CWaveTag* only = list->front();
        if (status == kSegmentRight)
            only->SetFlagWrongMark(0);
        else if (status == kSegmentWrong) {
            // "Wrong" after "corrected" must not keep the correction.
            only->SetFlagWrongMark(0);
            only->SetFlagWrongMark(1);
        } else if (status == kSegmentCorrected)
            only->SetFlagKorrigiertMark(1);
    } else {
        bool first = true;
        for (CWaveTag* t : *list) {
            if (status == kSegmentRight)
                t->SetFlagWrongMark(0);
            else if (status == kSegmentWrong) {
                t->SetFlagWrongMark(0);
                t->SetFlagWrongMark(1);
            } else if (status == kSegmentCorrected)
                t->SetFlagWrongMark(first ? 1 : 0);
            first = false;
        }
    }
    // The result depends only on the requested status; any status outside 0 and 1 gives Keep.
    if (status == kSegmentRight)
        return WrongList::Remove;
    return status == kSegmentWrong ? WrongList::Add : WrongList::Keep;
}

int CLesenDetailsTagMap::GetMixedFlag(const CWaveTag* tag) const
{
    const auto* list = tag ? GetList(tag->GetWordSerialKey()) : nullptr;
    if (!list || list->empty())
        return 0;
    // For one mark the stored correction flag is returned as it is; for several marks the mix is
    // recomputed from the wrong flags.
    if (list->size() == 1)
        return list->front()->GetFlagKorrigiertMark();
    return GetStatus(tag) == kSegmentCorrected ? 1 : 0;
}

double ReviewPositionToMs(ULONGLONG position, int sampleRate)
{
    // Without a known rate the position is already in milliseconds. For example, 44100 samples at
    // 44100 Hz give 44100 / 44.1 = 1000 ms.
    if (sampleRate <= 0)
        return static_cast<double>(position);
    return static_cast<double>(position) / (sampleRate / 1000.0);
}

ULONGLONG ReviewMsToPosition(double ms, int sampleRate)
{
    // Zero, negative values and NaN all give 0, because !(ms > 0) is true for NaN. For example,
    // 1000.5 ms at 22050 Hz give floor(22061.025) = 22061.
    if (!(ms > 0))
        return 0;
    if (sampleRate <= 0)
        return static_cast<ULONGLONG>(ms);
    return static_cast<ULONGLONG>(std::floor(ms * (sampleRate / 1000.0)));
}

CString ExportDefaultTargetName(const CString& format, const std::tm& when)
{
    char buffer[256] = {};
    // strftime returns 0 when the result does not fit into 256 bytes or is empty, and the buffer
    // is then emptied.
    if (std::strftime(buffer, sizeof buffer, static_cast<LPCSTR>(format), &when) == 0)
        buffer[0] = '\0';
    std::string name = buffer;
    // For example, "a:b.c d" becomes "a-b-c_d".
    for (char& c : name) {
        if (c == ':' || c == '.')
            c = '-';
        else if (c == ' ')
            c = '_';
    }
    return CString(name.c_str());
}

CString ExportResolveTarget(const CString& target, const CString& documentsFolder)
{
    const std::string t = static_cast<LPCSTR>(target);
    // A target containing '/' is taken as already having a folder; an empty target or an empty
    // documents folder also returns the target unchanged.
    if (t.empty() || t.find('/') != std::string::npos || documentsFolder.IsEmpty())
        return target;
    std::string folder = static_cast<LPCSTR>(documentsFolder);
    // folder is not empty here, so back() is valid; a separator is added only when one is missing.
    if (folder.back() != '/')
        folder += '/';
    return CString((folder + t).c_str());
}

CExportTargetFile::CExportTargetFile(const CString& target)
    : m_target(target), m_temporary(target + ".part")
{
}

CExportTargetFile::~CExportTargetFile()
{
    // Destroying the object without Commit deletes the partial file; after Commit, Abandon does
    // nothing.
    Abandon();
}

BOOL CExportTargetFile::Commit()
{
    // Commit and Abandon together act at most once; after either has run, both do nothing and
    // Commit returns FALSE.
    if (m_done)
        return FALSE;
    m_done = true;
    // The move overwrites an existing target; when the move fails, the partial file is deleted and
    // the old target stays.
    if (MoveFileEx(m_temporary, m_target, MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    DeleteFile(m_temporary);
    return FALSE;
}

void CExportTargetFile::Abandon()
{
    if (m_done)
        return;
    m_done = true;
    DeleteFile(m_temporary);
}

namespace {

// The order matches the values arrays in Load and Save: Gelesen, ZuFrueh, Falsch.
constexpr const char* kSwitchNames[] = {"bShowGelesen", "bShowZuFrueh", "bShowFalsch"};

} // namespace

void CLesenDetailsSwitches::Load()
{
    CRegKey key;
    // When the key cannot be opened, all three switches keep their current values.
    if (key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath().GetString(), KEY_READ) != ERROR_SUCCESS)
        return;
    int* values[] = {&m_bShowGelesen, &m_bShowZuFrueh, &m_bShowFalsch};
    for (size_t i = 0; i < 3; ++i) {
        DWORD value = 0;
        if (key.QueryDWORDValue(kSwitchNames[i], value) == ERROR_SUCCESS)
            *values[i] = static_cast<int>(value & 0xFF);
    }
}

void CLesenDetailsSwitches::Save() const
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath().GetString(), KEY_ALL_ACCESS) != ERROR_SUCCESS)
        return;
    const int values[] = {m_bShowGelesen, m_bShowZuFrueh, m_bShowFalsch};
    for (size_t i = 0; i < 3; ++i)
        key.SetDWORDValue(kSwitchNames[i], static_cast<DWORD>(values[i]));
}

CLesenDetailsStatusLook StatusLookFor(int status)
{
    switch (status) {
    case kSegmentRight:
        return {6005, 28717};
    case kSegmentWrong:
        return {6004, 28718};
    case kSegmentCorrected:
        return {6006, 28739};
    default:
        return {6007, 28733};
    }
}

int NextStatus(int status)
{
    // Any status other than 0 or 1, including -1, goes to right.
    return status == kSegmentRight ? kSegmentWrong : status == kSegmentWrong ? kSegmentCorrected : kSegmentRight;
}

namespace {

// The sentence holding a word: the last start not beyond it (0 before the first).
size_t SentenceOf(UINT word, const std::vector<UINT>& starts)
{
    // upper_bound finds the first start after word, and the start before it holds the word. For
    // example, starts {0, 5, 12} and word 7 give sentence 1. The starts must be sorted.
    const auto it = std::upper_bound(starts.begin(), starts.end(), word);
    return it == starts.begin() ? 0 : static_cast<size_t>(it - starts.begin() - 1);
}

} // namespace

CWaveTag* FindReviewStep(const CWaveWithTags& wave, POSITION& pos, ReviewStep step, const std::vector<UINT>& sentenceStarts)
{
    if (!pos)
        return nullptr;
    // pos must point at a mark. The step yields a target word number, which is then searched as
    // that word's segment-0 mark.
    const CWaveTag* current = wave.GetTag(pos);
    UINT word = current->m_nWord;
    bool forward = true;
    switch (step) {
    case ReviewStep::NextWord:
        ++word;
        break;
    case ReviewStep::PreviousWord:
        // Word 0 stays 0, so a previous step from word 0 searches backwards for another segment-0
        // mark of word 0.
        word = word ? word - 1 : 0;
        forward = false;
        break;
    case ReviewStep::NextSentence:
    case ReviewStep::PreviousSentence: {
        if (sentenceStarts.empty())
            return nullptr;
        const size_t sentence = SentenceOf(word, sentenceStarts);
        if (step == ReviewStep::NextSentence) {
            if (sentence + 1 >= sentenceStarts.size())
                return nullptr;
            word = sentenceStarts[sentence + 1];
        } else {
            // From the first sentence, the previous step targets that sentence's own start.
            word = sentenceStarts[sentence ? sentence - 1 : 0];
            forward = false;
        }
        break;
    }
    }
    // The walk starts beyond pos, so the current mark itself is never returned.
    POSITION walk = pos;
    if (forward)
        wave.GetNextTag(walk);
    else
        wave.GetPrevTag(walk);
    while (walk) {
        const POSITION here = walk;
        CWaveTag* tag = forward ? wave.GetNextTag(walk) : wave.GetPrevTag(walk);
        // Only segment 0 of the target word matches; a word without such a mark makes the search
        // run to the end of the list and return null.
        if (tag->m_nWord == word && tag->m_nSegment == 0) {
            pos = here;
            return tag;
        }
    }
    return nullptr;
}

namespace {


CString Number(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

} // namespace

CString ReviewSummaryText(const tagTextPropStruct& props, const CStatistik& stat,
                          const std::map<UINT, CString>* segmentationNames)
{
    CString text = CStringEx(28721) + ":\r\n";
    text += CStringEx(27150) + ":\t";
    if (props.bEnableTimer)
        text += (props.nPhonemTimeoutFactor == 0 ? CString("0") : Number("%.0f", 100.0 / props.nPhonemTimeoutFactor)) + "%";
    else
        text += CStringEx(28722);
    text += "\r\n";

    CString segmentation = "<na>";
    const UINT difficulty = const_cast<CStatistik&>(stat).GetTextProperties().nSchwierigkeit;
    if (segmentationNames) {
        const auto it = segmentationNames->find(difficulty);
        if (it != segmentationNames->end()) {
            segmentation = it->second;
            // Angle brackets are stripped from a name that was found.
            segmentation.Remove('<');
            segmentation.Remove('>');
        }
    }
    text += CStringEx(28723) + ":\t\t" + segmentation + "\r\n";
    text += CStringEx(28724) + ":\t\t" + Number("%.0f", props.bKontrast) + "%\r\n";
    // The cursor contrast is shown as its complement, so 30 shows 70%.
    text += CStringEx(28725) + ":\t" + Number("%.0f", 100.0 - props.bKontrastCursor) + "%\r\n";
    text += CStringEx(28726) + ":\t";
    // bDelayedBeep counts tenths of a second, so 3 shows 300ms; 0 shows string 4037 instead.
    text += props.bDelayedBeep ? Number("%.0f", props.bDelayedBeep * 100.0) + "ms" : CString(CStringEx(4037));
    text += "\r\n";
    CString font = "<na>";
    if (!stat.GetFontName().IsEmpty())
        font = stat.GetFontName() + " " + Number("%.0f", stat.GetFontSize() / 10) + "pt";
    text += CStringEx(28727) + ":\t\t\t" + font + "\r\n";
    text += "\r\n";
    const COleDateTimeSpan duration = stat.m_ZeitStop - stat.m_ZeitStart;
    text += CStringEx(28728) + ":\t\t\t" + duration.Format("%M Min. %S Sek.") + "\r\n";
    double wrong = 0;
    stat.GetSummayData(STAT_WRONG_COUNT, wrong);
    text += CStringEx(28729) + ":\t\t" + Number("%.0f", wrong) + "\r\n";

    const CWaveWithTags& wave = stat.GetWave();
    if (wave.GetNumberOfTags() > 0) {
        // Words are counted once each through the set, while segments count every mark; early
        // marks are those with a valid negative delay.
        std::set<UINT> words;
        int early = 0;
        for (POSITION pos = wave.GetTagHeadPosition(); pos;) {
            const CWaveTag* tag = wave.GetNextTag(pos);
            words.insert(tag->m_nWord);
            if (tag->GetDelayValid() && tag->GetDelay() < 0)
                ++early;
        }
        text += CStringEx(28730) + ":\t\t" + Number("%.0f", static_cast<double>(words.size())) + "\r\n";
        text += CStringEx(28731) + ":\t" + Number("%.0f", wave.GetNumberOfTags()) + "\r\n";
        text += CStringEx(28732) + ":\t" + Number("%.0f", early) + "\r\n";
    }
    return text;
}

CString ReviewDetailsText(const std::vector<CWaveTag*>* list,
                          const std::function<bool(UINT word, std::vector<CString>& segments)>& segmentsOf)
{
    // A null list gives string 28734; an empty list falls through to string 28733 at the end.
    if (!list)
        return CStringEx(28734);
    CString text;
    for (const CWaveTag* tag : *list) {
        if (!text.IsEmpty())
            text += "\r\n\r\n";
        std::vector<CString> segments;
        // A missing callback, or a word it rejects, puts string 27020 in place of that mark, and
        // the next mark follows.
        if (!segmentsOf || !segmentsOf(tag->m_nWord, segments)) {
            text += CStringEx(27020);
            continue;
        }
        for (size_t i = 0; i < segments.size(); ++i)
            text += i == tag->m_nSegment ? "[" + segments[i] + "]" : segments[i];
        text += "\r\n" + CStringEx(28735) + ": ";
        text += tag->GetDelayValid() ? Number("%.0f", tag->GetDelay()) + " ms" : "<" + CString(CStringEx(28736)) + ">";
        if (tag->GetFlagWrongMark())
            text += "\r\n" + CStringEx(28729);
    }
    return text.IsEmpty() ? CString(CStringEx(28733)) : text;
}
