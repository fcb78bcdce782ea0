#pragma once
// What the waveIn, waveOut and mixer calls share.
#include "platform/media/AudioSink.h"
#include "platform/media/MmSystem.h"

#include <cstring>
#include <string>

namespace pellix::media {

// The input device index a waveIn handle was opened on (WAVE_MAPPER: 0); -1 for no handle.
int WaveInDeviceIndex(HWAVEIN hwi);

// The PCM format of a WAVEFORMATEX that waveIn and waveOut take; false (WAVERR_BADFORMAT) for
// any other.
bool WavePcmFormat(const WAVEFORMATEX& wfx, PcmFormat& format);

// A name from the sound server (UTF-8) in a CHAR field of the calls' structures: Windows-1252,
// cut to fit, the rest zero.
void CopyName(CHAR* out, size_t size, const std::string& utf8);
template <size_t N> void CopyName(CHAR (&out)[N], const std::string& utf8)
{
    CopyName(out, N, utf8);
}

// The capabilities both directions report for a device of that name.
template <class Caps> void FillWaveCaps(Caps& caps, const std::string& utf8Name)
{
    std::memset(&caps, 0, sizeof caps);
    caps.vDriverVersion = 0x0100;
    CopyName(caps.szPname, utf8Name);
    caps.dwFormats = 0x00000FFFu; // 11, 22 and 44 kHz; mono and stereo; 8 and 16 bits
    caps.wChannels = 2;
}

} // namespace pellix::media
