#pragma once
// The record of one reading: when it ran, what was read with which settings, how the text
// segments were finished (by length class), how far the learner got, and the recording with
// its time marks. Written as the tagged-tree frame "Statistik", in an archive form and in the
// multi-record statistics file ("Statistik V1.0").
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/Guid.h"
#include "core/classes/values/PatientGUID.h"
#include "core/classes/text/TextProp.h"
#include "core/classes/recording/WaveWithTags.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"

#include <memory>

class CBoxtreeFrame;
class CBook;
class CFile;
class CTextMap;

// Rows of the event table, and the summary values GetSummayData gives.
enum STATSTIC_DATA_ITEM_TYPE : int {
    STAT_TIMER = 0, // segments finished by the timer
    STAT_KEY = 1, // segments finished by a key
    STAT_WRONG = 2, // segments read wrong
    STAT_RIGHT = 3, // segments the recogniser took as right
    STAT_AVG_RIGHT = 4, // average duration of those
    STAT_AVG_WRONG = 5, // average duration of segments the recogniser took as wrong
    STAT_ALL = 6, // all finished segments
    STAT_RECOGNISED = 7, // segments the recogniser judged
    STAT_WRONG_COUNT = -10, // number of wrongly read segments
};

// The kinds AddEvent takes.
enum STATISTIK_EVENT : int {
    STAT_EVENT_FINISHED = -1,
    STAT_EVENT_RECOGNISED_RIGHT = 0,
    STAT_EVENT_RECOGNISED_WRONG = 1,
    STAT_EVENT_TIMER = 2,
    STAT_EVENT_KEY = 3,
    STAT_EVENT_SPOKEN = 5,
    STAT_EVENT_WRONG_MARK = 6,
};

class CStatistik : public CObject, public CAbstractFileSerialization {
    DECLARE_SERIAL(CStatistik)
public:
    static constexpr int kRows = 8;
    static constexpr int kClasses = 21;
    static constexpr DWORD kRecordHeaderSize = 988;
    static constexpr DWORD kPreHeaderSize = 36;
    static constexpr DWORD kMainHeaderSize = 44;

    CStatistik();
    CStatistik(const CStatistik& other);
    ~CStatistik() override;
    // Everything but the wrong mark and the program's name and version.
    CStatistik& operator=(const CStatistik& other);

    // --- Filling during a reading
    void AddEvent(int kind, const CString& segment, float duration);
    void AddSegmentWrong(const CString& segment);
    void RemoveSegmentWrong(const CString& segment);
    void ResetSegmentWortStatistik();
    // 0 start, 1 stop := the current local time.
    void SetTimestamp(int which);
    void SetLeseText(const CString& path, const CGUID& text, const CGUID& book, DWORD segments);
    void SetLeseText(CBook* book, const CGUID& text, DWORD segments);
    void SetTextProperties(CTextProp& properties, int words);
    void SetAppData();
    void SetFontName(const CString& name) { m_strFontname = name; }
    void SetAudioNormalizeFactor(double factor) { m_dAudioNormalizeFactor = factor; }
    void SetPropertyOrginalName(const CString& name) { m_PropertyOrginalName = name; }
    // 0xFFFFFFFF (no word yet) counts as 0.
    void UpdateGelesenesWort(DWORD word);
    void CoCreateMessungID();

    // --- Reading it back
    const CString& GetAppName() const { return m_strAppName; }
    const CString& GetAppVersion() const { return m_strAppVersion; }
    double GetAudioNormalizeFactor() const { return m_dAudioNormalizeFactor; }
    const CGUID& GetBookID() const { return m_BookID; }
    const CGUID& GetTextID() const { return m_TextID; }
    const CGUID& GetMessungID() const { return m_MessungID; }
    CGUID GetHausaufgabeID() const { return m_HausaufgabeID; }
    DWORD GetCount() const { return m_numberOfEntrys; }
    const SYSTEMTIME& GetDisketteErstellungsDatum() const { return m_DisketteErstellungsdatum; }
    const CString& GetDisketteName() const { return m_DisketteName; }
    const CFileName& GetFilename() const { return m_Filename; }
    const CString& GetPropertyAbstarct() const { return m_PropertyAbstract; }
    const CString& GetPropertyOrginalName() const { return m_PropertyOrginalName; }
    CString GetFontName() const { return m_strFontname; }
    CString GetTextName() const { return m_TextName; }
    int GetFontSize() const { return m_TextProp.nFontPoints; }
    DWORD GetGelesenesWort() const { return m_GelesenBisWort; }
    tagTextPropStruct& GetTextProperties() { return m_TextProp; }
    CWaveWithTags& GetWave() { return m_Wave; }
    const CWaveWithTags& GetWave() const { return m_Wave; }
    int GetNSegmentsRead() const { return m_Wave.GetNumberOfTags(); }
    int GetNWordsRead() const;
    // Share of the text's segments finished, 0..1.
    double GetTextAnteilGelesen() const;
    // Nonzero when out holds a valid value.
    int GetSummayData(STATSTIC_DATA_ITEM_TYPE type, double& out) const;
    // The recording file of this measurement in folder (or the statistics file's folder);
    // empty when there is none.
    CFileName GetAudioFile(CFileName folder) const;
    // 1 samples in memory, 2 a recording file, 0 none.
    int HasAudioData() const;
    // One cell of the event table.
    float GetEventValue(int row, int lengthClass) const;
    double GetTimeSum(int kind, int lengthClass) const;

    int SetToFrame(CBoxtreeFrame& frame);
    // 0 and nothing changed for a frame of another type.
    int GetFromFrame(CBoxtreeFrame& frame);
    void Serialize(CArchive& ar) override;

    // --- The statistics file. Save: 0, -10 nothing finished, -1/-5 cannot create/open,
    // -3 not a statistics file. Load: 0, -1 cannot open, -2 bad time, -3 not a statistics
    // file, -4 no such record (a negative index is the last).
    int Save(const CString& path, int append, int keepAverages);
    int Load(const CString& path, int index, int keepOpen);
    int CloseFile();
    void GetMessungIDMap(CTextMap& map, const CString& file);

    COleDateTime m_ZeitStart{0.0};
    COleDateTime m_ZeitStop{0.0};
    int m_nWord = 0;

protected:
    // Rows 4 and 5 from the time sums, per class.
    void ComputeAverages();
    static int LengthClass(const CString& segment);
    int SaveFile(const CString& path, int append, CString& error);
    int LoadRecord(CFile& file, int index);

    float m_Data[kRows][kClasses] = {};
    CPatientGUID m_PatientID;
    int m_bWrongMark = 0;

public:
    CGUID m_MessungID;
    DWORD m_TotalNumberOfTextSegments = 0;

protected:
    double m_dTimeSum[2][kClasses] = {};
    tagTextPropStruct m_TextProp{};

public:
    CFileName m_Filename;
    CString m_DisketteName;
    CString m_PropertyOrginalName;
    CString m_PropertyAbstract;
    CString m_TextName;
    CString m_CDName;
    SYSTEMTIME m_DisketteErstellungsdatum{};
    DWORD m_numberOfEntrys = 0;
    CGUID m_TextID;
    CGUID m_BookID;
    CGUID m_HausaufgabeID;

protected:
    std::unique_ptr<CFile> m_pFile;
    int m_nRecordReached = 0;

public:
    DWORD m_GelesenBisWort = 0;

protected:
    CWaveWithTags m_Wave;

public:
    CString m_strFontname;

protected:
    double m_dAudioNormalizeFactor = 0.0;

public:
    CString m_strAppName;
    CString m_strAppVersion;
    int index = 0;
    int lastEvetType = -2;
};

// A list of owned statistics records (deep copies of what is added); can import a
// statistics file.
class CStatistikEx : public CObList, public CAbstractFileSerialization {
    DECLARE_SERIAL(CStatistikEx)
public:
    CStatistikEx();
    CStatistikEx(const CStatistikEx&) = delete;
    CStatistikEx& operator=(const CStatistikEx&) = delete;
    ~CStatistikEx() override;

    POSITION AddHead(const CStatistik& record);
    POSITION AddTail(const CStatistik& record);
    CStatistik& GetHead();
    CStatistik& GetTail();
    // Throw the invalid-argument exception for a null position.
    CStatistik& GetAt(POSITION pos);
    CStatistik& GetNext(POSITION& pos);
    CStatistik& GetPrev(POSITION& pos);
    void SetAt(POSITION pos, const CStatistik& record);
    void RemoveAt(POSITION pos);
    void RemoveAll();
    CStatistik RemoveHead();
    CStatistik RemoveTail();
    // From start (inclusive; the head when null) the first record of that measurement.
    POSITION Find(const CGUID& measurement, POSITION start = nullptr) const;
    // Measurement GUID text -> 0-based index.
    void GetMessungIDMap(CTextMap& map) const;
    // Appends every record of a statistics file; 1.
    int Import(CFileName file);
    void Serialize(CArchive& ar) override;
};
