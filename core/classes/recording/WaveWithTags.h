#pragma once
// A reading's recording with its time marks in the order they were set. The marks travel with
// the recording in its archive form unless a load asks for the samples alone.
#include "core/classes/values/FileName.h"
#include "core/classes/recording/Wave.h"
#include "core/classes/recording/WaveTag.h"
#include "platform/base/Collections.h"

class CBoxtreeFrame;

struct _STAT_DETAIL_DATA {
    int nNewWords; // words reached for the first time
    int nInOrder; // marks in reading order
    int nWrongWords; // words with a wrong mark
    int nWrongMarks; // wrong-marked marks
};

class CWaveWithTags : public CWave {
    DECLARE_SERIAL(CWaveWithTags)
public:
    CWaveWithTags();
    CWaveWithTags(const CWaveWithTags& other);
    ~CWaveWithTags() override;
    CWaveWithTags& operator=(const CWaveWithTags& other);

    POSITION AddTag(const CWaveTag& tag);
    POSITION FindTag(CWaveTag* tag) const;
    CWaveTag* GetFirstTag() const;
    CWaveTag* GetLastTag() const;
    POSITION GetTagHeadPosition() const { return m_TagList.GetHeadPosition(); }
    int GetNumberOfTags() const { return static_cast<int>(m_TagList.GetCount()); }
    // Both throw the invalid-argument exception for a null position.
    CWaveTag* GetNextTag(POSITION& pos) const;
    CWaveTag* GetPrevTag(POSITION& pos) const;
    CWaveTag* GetTag(POSITION pos) const;
    // From pos (the head when null) the first mark at word and segment; pos is left after it,
    // null when there is none.
    CWaveTag* GetTag(int word, int segment, POSITION& pos) const;
    // From pos (nothing when null); forward receives whether the reading went forward into the
    // mark found.
    CWaveTag* GetNextTag(int word, int segment, POSITION& pos, int* forward) const;
    // The mark whose interval (its sample up to the next mark's, both excluded) holds sample.
    CWaveTag* GetTag(ULONGLONG sample, POSITION* pos) const;
    // +1 forward, -1 back, 0 none, compared with the neighbouring marks.
    int GetCursorSprungRichtung(POSITION pos) const;
    int GetStatDetailData(_STAT_DETAIL_DATA& data) const;
    DWORD GetTotalTagObjectSize() const;
    void RemoveAllTags();

    void Serialize(CArchive& ar) override;
    // Count, then each mark's 20 bytes; loading replaces the marks.
    void SerializeTagList(CArchive& ar);
    void WriteTagList(CFile& file);
    void ReadTagList(CFile& file);
    // Reads a recording file into the samples; the marks stay.
    BOOL LoadAudioData(CFileName path);

    int SetToFrame(CBoxtreeFrame& frame) const;
    int GetFromFrame(CBoxtreeFrame& frame);

    int m_bSerializeTags = 1;

protected:
    CObList m_TagList{10};
};
