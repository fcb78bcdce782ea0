#pragma once
// One time mark of a reading's recording: the sample where the cursor stepped, the word and
// segment it stepped to, the reaction delay and the wrong/corrected marks.
#include "platform/base/Object.h"
#include "platform/base/WinTypes.h"

class CArchive;
class CBoxtreeFrame;

class CWaveTag : public CObject {
    DECLARE_SERIAL(CWaveTag)
public:
    enum : DWORD { FlagWrong = 0x1, FlagDelayValid = 0x2, FlagKorrigiert = 0x4 };

    CWaveTag() = default;
    CWaveTag(const CWaveTag& other) : CObject() { operator=(other); }
    CWaveTag& operator=(const CWaveTag& other);
    ~CWaveTag() override = default;

    int GetDelay() const { return m_nDelay; }
    // Also marks the delay valid.
    void SetDelay(int delayMs);
    int GetDelayValid() const { return (m_dwFlags & FlagDelayValid) ? 1 : 0; }
    int GetFlagWrongMark() const { return (m_dwFlags & FlagWrong) ? 1 : 0; }
    // Off also forgets a correction.
    void SetFlagWrongMark(int on);
    int GetFlagKorrigiertMark() const;
    void SetFlagKorrigiertMark(int on);
    void SetFlag(DWORD bits) { m_dwFlags |= bits; }
    void DeleteFlag(DWORD bits) { m_dwFlags &= ~bits; }
    // Word in the upper 32 bits, segment in the lower: orders marks by reading position.
    ULONGLONG GetWordSerialKey() const { return static_cast<ULONGLONG>(m_nWord) << 32 | m_nSegment; }
    static DWORD GetTotalObjectSize() { return 20; }

    // Five 32-bit values: sample, word, delay, segment, flags.
    void Serialize(CArchive& ar) override;
    int SetToFrame(CBoxtreeFrame& frame) const;
    // 0 and nothing changed for a frame of another type.
    int GetFromFrame(CBoxtreeFrame& frame);

    DWORD m_nSample = 0;
    UINT m_nWord = 0;
    UINT m_nSegment = 0;
    int m_nDelay = 0;
    DWORD m_dwFlags = 0;
};
