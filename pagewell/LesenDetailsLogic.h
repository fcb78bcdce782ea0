#pragma once
// The review's logic that needs no window: the segment map over a recording's marks, the
// right / wrong / corrected status of a segment, position units, and the export's target rules.
#include "core/classes/recording/WaveTag.h"
#include "core/classes/recording/WaveWithTags.h"
#include "platform/base/String.h"

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Segment status of a mark.
enum : int { kSegmentNoTag = -1, kSegmentRight = 0, kSegmentWrong = 1, kSegmentCorrected = 2 };

// Key (word high, segment low) -> the marks on that segment, in recording order. The marks
// belong to the recording; only marks the cursor did not reach by jumping back are taken.
class CLesenDetailsTagMap {
public:
    void Build(const CWaveWithTags& wave);
    void Clear() { m_map.clear(); }
    bool IsEmpty() const { return m_map.empty(); }
    // Null when no mark lies on that segment.
    const std::vector<CWaveTag*>* GetList(ULONGLONG key) const;
    const std::vector<CWaveTag*>* GetList(DWORD word, DWORD segment) const
    {
        return GetList(static_cast<ULONGLONG>(word) << 32 | segment);
    }

    // -1 for a null tag, 0 for a segment without list, else from the segment's marks.
    int GetStatus(const CWaveTag* tag) const;
    // What the statistic's wrong list must do after SetStatus.
    enum class WrongList { Remove, Add, Keep, None };
    // One mark: 0 clears both marks, 1 wrong, 2 corrected. Several: 0 clears all, 1 marks all
    // wrong, 2 marks only the first wrong. None when the segment has no list.
    WrongList SetStatus(const CWaveTag* tag, int status) const;
    // The fourth display flag: a one-mark segment's correction, or mixed marks on a longer list.
    int GetMixedFlag(const CWaveTag* tag) const;

private:
    std::map<ULONGLONG, std::vector<CWaveTag*>> m_map;
};

// A mark's position counts samples when the rate is known, else milliseconds. Both directions
// use the exact rate, so the shown mark keeps pace with playback.
double ReviewPositionToMs(ULONGLONG position, int sampleRate);
ULONGLONG ReviewMsToPosition(double ms, int sampleRate);

// The export's default target: the time in the given format with ":" and "." as "-" and
// blanks as "_".
CString ExportDefaultTargetName(const CString& format, const std::tm& when);
// A target without a folder goes into the documents folder.
CString ExportResolveTarget(const CString& target, const CString& documentsFolder);

// An export writes beside its target and replaces it only when everything was written; an
// export that is abandoned (or destroyed without Commit) removes its file and leaves an old
// target as it was.
class CExportTargetFile {
public:
    explicit CExportTargetFile(const CString& target);
    ~CExportTargetFile();
    CExportTargetFile(const CExportTargetFile&) = delete;
    CExportTargetFile& operator=(const CExportTargetFile&) = delete;

    const CString& GetTarget() const { return m_target; }
    // The file the writer writes.
    const CString& GetTemporary() const { return m_temporary; }
    // Replaces the target with the written file; FALSE (and the file removed) when it fails.
    BOOL Commit();
    void Abandon();
    bool IsOpen() const { return !m_done; }

private:
    CString m_target;
    CString m_temporary;
    bool m_done = false;
};

// The panel's three display switches, REG_DWORD "bShowGelesen", "bShowZuFrueh" and
// "bShowFalsch" under the machine hive's application key (a normal user's writes land in the
// per-user overlay). Load takes the lowest byte of a REG_DWORD and keeps the default otherwise;
// Save writes nothing when the key cannot be opened.
struct CLesenDetailsSwitches {
    int m_bShowGelesen = 1;
    int m_bShowZuFrueh = 1;
    int m_bShowFalsch = 1;
    void Load();
    void Save() const;
};

// The status button's look for a segment status: its icon and the text's string id (28733 is
// shown in "<" ">").
struct CLesenDetailsStatusLook {
    UINT icon;
    UINT text;
};
CLesenDetailsStatusLook StatusLookFor(int status);
// The status after a click: 0 -> 1 -> 2 -> 0.
int NextStatus(int status);

// The panel's navigation over the recording's marks from the mark at pos (excluded). Each gives
// the mark found with pos moved onto it, or null with pos unchanged.
enum class ReviewStep { NextWord, PreviousWord, NextSentence, PreviousSentence };
// sentenceStarts: the first word of every sentence in order (for the sentence steps).
CWaveTag* FindReviewStep(const CWaveWithTags& wave, POSITION& pos, ReviewStep step,
                         const std::vector<UINT>& sentenceStarts);

class CStatistik;
struct tagTextPropStruct;

// The "Zusammenfassung" tab: the settings used (from the review's copy of the text properties),
// the duration, the wrong count and, with marks, the words, segments and early segments.
// segmentationNames maps a difficulty to its name; null or no entry gives "<na>".
CString ReviewSummaryText(const tagTextPropStruct& props, const CStatistik& stat,
                          const std::map<UINT, CString>* segmentationNames);
// The "Details für akt. Wort" tab for a segment's marks: per mark the word's segments with the
// current one in brackets, the reaction time and the wrong note. segmentsOf gives a word's
// segments, false for a word beyond the text.
CString ReviewDetailsText(const std::vector<CWaveTag*>* list,
                          const std::function<bool(UINT word, std::vector<CString>& segments)>& segmentsOf);
