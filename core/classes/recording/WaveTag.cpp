/*
 * Holds one time mark's five values and keeps the flag bits paired: clearing the wrong mark also
 * clears the correction, and setting the correction sets the wrong mark too. The values are
 * written either in the archive's fixed binary order or as named entries of a boxtree frame.
 */
#include "core/classes/recording/WaveTag.h"

#include "boxtree/BoxtreeFrame.h"
#include "platform/base/Archive.h"

IMPLEMENT_SERIAL(CWaveTag, CObject, 1)

CWaveTag& CWaveTag::operator=(const CWaveTag& other)
{
    m_nSample = other.m_nSample;
    m_nWord = other.m_nWord;
    m_nSegment = other.m_nSegment;
    m_nDelay = other.m_nDelay;
    m_dwFlags = other.m_dwFlags;
    return *this;
}

void CWaveTag::SetDelay(int delayMs)
{
    m_nDelay = delayMs;
    m_dwFlags |= FlagDelayValid;
}

void CWaveTag::SetFlagWrongMark(int on)
{
    if (on)
        m_dwFlags |= FlagWrong;
    else
        m_dwFlags &= ~(FlagWrong | FlagKorrigiert);
}

int CWaveTag::GetFlagKorrigiertMark() const
{
    // Both bits must be set; a correction bit alone, as SetFlag can leave it, reads as 0.
    return (m_dwFlags & (FlagWrong | FlagKorrigiert)) == (FlagWrong | FlagKorrigiert) ? 1 : 0;
}

void CWaveTag::SetFlagKorrigiertMark(int on)
{
    if (on)
        m_dwFlags |= FlagWrong | FlagKorrigiert;
    else
        m_dwFlags &= ~(FlagWrong | FlagKorrigiert);
}

void CWaveTag::Serialize(CArchive& ar)
{
    // The order sample, word, delay, segment, flags is the stored format and differs from the
    // field order; both branches must keep it.
    if (ar.IsStoring())
        ar << m_nSample << m_nWord << m_nDelay << m_nSegment << m_dwFlags;
    else
        ar >> m_nSample >> m_nWord >> m_nDelay >> m_nSegment >> m_dwFlags;
}

int CWaveTag::SetToFrame(CBoxtreeFrame& frame) const
{
    frame.RemoveAll();
    frame.m_strType = "WaveTag";
    frame.m_dwVersion = 1;
    frame.AddData(static_cast<unsigned long>(m_nSample), "m_nSample");
    frame.AddData(static_cast<unsigned int>(m_nWord), "m_nWord");
    frame.AddData(static_cast<unsigned int>(m_nSegment), "m_nSegment");
    frame.AddData(m_nDelay, "m_nDelay");
    frame.AddData(static_cast<unsigned long>(m_dwFlags), "m_dwFlags");
    return 1;
}

int CWaveTag::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "WaveTag")
        return 0;
    // Sample and flags pass through unsigned long locals that start at the current values.
    unsigned long sample = m_nSample, flags = m_dwFlags;
    frame.GetData(sample, "m_nSample");
    frame.GetData(m_nWord, "m_nWord");
    frame.GetData(m_nSegment, "m_nSegment");
    frame.GetData(m_nDelay, "m_nDelay");
    frame.GetData(flags, "m_dwFlags");
    m_nSample = static_cast<DWORD>(sample);
    m_dwFlags = static_cast<DWORD>(flags);
    return 1;
}
