#pragma once
// A recording kept as the bytes of a finished audio file (the speech input's recording file),
// with its duration and time marks.
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/values/FileName.h"
#include "core/classes/recording/WaveTag.h"
#include "platform/base/Collections.h"

#include <memory>

class CWave2 : public CObject, public CAbstractFileSerialization {
    DECLARE_SERIAL(CWave2)
public:
    CWave2();
    // Bytes and duration; the marks are not copied.
    CWave2(const CWave2& other);
    CWave2& operator=(const CWave2& other);
    ~CWave2() override;

    // The whole file becomes the bytes; 0 after the error box, the object left empty.
    int AddAudioDataFromFile(CFileName path, UINT durationMs);
    // 1, or 0 after the error box; an existing file is replaced only by a complete one.
    int SaveAudioDataToFile(CFileName path);

    POSITION AddTag(const CWaveTag& tag);
    CWaveTag* GetLastTag() const;
    void RemoveAllTags();
    void RemoveAll();

    DWORD GetDuration() const { return m_dwDuration; }
    DWORD GetTotalObjectSize() const;
    const BYTE* GetAudioData() const { return m_pData.get(); }
    DWORD GetAudioDataLength() const { return m_dwDataLength; }
    POSITION GetTagHeadPosition() const { return m_TagList.GetHeadPosition(); }
    int GetNumberOfTags() const { return static_cast<int>(m_TagList.GetCount()); }

    // int 1, byte length, bytes, duration, then the marks as an object list.
    void Serialize(CArchive& ar) override;

protected:
    CObList m_TagList{10};
    std::unique_ptr<BYTE[]> m_pData;
    DWORD m_dwDataLength = 0;
    DWORD m_dwDuration = 0;
};
