// Arbitrary bytes as a WAVE image: the parser must stay inside the bytes it is given.
#include "talkora/DirectSound.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly that size, so any read past the image is caught.
    std::vector<uint8_t> image(data, data + size);
    WAVEFORMATEX format{};
    const void* samples = nullptr;
    DWORD length = 0;
    if (CDirectSound::ParseWaveImage(image.data(), image.size(), format, samples, length)) {
        const auto* p = static_cast<const uint8_t*>(samples);
        volatile uint8_t sum = 0;
        for (DWORD i = 0; i < length; ++i)
            sum = sum + p[i];
    }
    return 0;
}
