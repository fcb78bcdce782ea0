#pragma once
// Test scripting for the device enumerator's compressor category. Input devices are scripted
// through the audio backend (AudioInput.h).
#include <cstdint>
#include <string>
#include <vector>

namespace pellix::media {

struct ScriptedCompressor {
    std::string name;                          // the "FriendlyName"
    std::vector<std::vector<uint8_t>> formats; // WAVEFORMATEX bytes (with cbSize and extra bytes)
};

// Replaces the audio-compressor category (normally the one "MPEG Layer-3" compressor) with these;
// an empty list restores it. A scripted compressor passes its input on unchanged.
void SetScriptedCompressors(std::vector<ScriptedCompressor> compressors);

} // namespace pellix::media
