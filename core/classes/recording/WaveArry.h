#pragma once
// A list of recordings (CWave or CWave2 copies, owned) with their total duration: the speech
// input's buffer of recent audio.
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/recording/Wave.h"
#include "core/classes/recording/Wave2.h"
#include "platform/base/Collections.h"

class CWaveArry : public CObList, public CAbstractFileSerialization {
    DECLARE_SERIAL(CWaveArry)
public:
    CWaveArry();
    CWaveArry(const CWaveArry&) = delete;
    CWaveArry& operator=(const CWaveArry&) = delete;
    ~CWaveArry() override;

    POSITION AddBuffer(const CWave2& wave);
    POSITION AddBuffer(const CWave& wave);
    // A plain CWave copy of a CWave or derived object, a CWave2 copy of a CWave2; null for
    // anything else.
    POSITION AddBuffer(const CObject* object);
    // Switches compression for the elements that are plain CWave objects.
    int EnableCompression(int on);
    DWORD GetDuration() const { return m_dwTotalDuration; }
    virtual void RemoveAll();

    // The object-list form: count, then each element with its class.
    void Serialize(CArchive& ar) override;

protected:
    DWORD m_dwTotalDuration = 0;
};
