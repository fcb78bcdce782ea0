// The first byte picks how the rest is read (syllable index, extra segmentation, regional mode,
// word or sentence index); the lookups then run on texts taken from the same bytes.
#include "talkora/TTS.h"

#include <cstddef>
#include <cstdint>

namespace {

class FuzzTTS : public CTTS {
public:
    using CTTS::ReadReferenzText;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const CString text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    FuzzTTS tts;
    tts.SetWaveDir("/nonexistent-voice");
    tts.m_nLaenderModus = (mode >> 3) & 1;
    tts.ReadReferenzText(text, mode & 1, (mode >> 1) & 1, (mode >> 2) & 1);
    tts.SetReadMode(TTS_READMODE_3);
    // Look up a few keys the tables now hold, and the raw text itself.
    CString probe = text.Left(64);
    tts.GetWaveFileName(probe, 2, 1);
    tts.GetWaveSegments(probe);
    POSITION pos = tts.m_mapTextToFile.GetStartPosition();
    for (int i = 0; pos && i < 8; ++i) {
        CString key, file;
        tts.m_mapTextToFile.GetNextAssoc(pos, key, file);
        for (int n = 0; n < 3; ++n)
            tts.GetWaveFileName(key, n, n & 1);
        tts.GetWaveNSegments(key);
    }
    CStringEx spoken(probe);
    CTTS::ReplaceSatzZeichen(spoken, mode & 16);
    CString back = spoken;
    CTTS::UnreplaceSatzzeichen(back);
    return 0;
}
