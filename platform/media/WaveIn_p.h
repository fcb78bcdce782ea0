#pragma once
#include "platform/media/MmSystem.h"

namespace pellix::media {
// The input device index a waveIn handle was opened on (WAVE_MAPPER: 0); -1 for no handle.
int WaveInDeviceIndex(HWAVEIN hwi);
} // namespace pellix::media
