#pragma once
// The platform's tone: a sine wave of the frequency on the default output, blocking for its
// duration. FALSE for a frequency outside 37..32767 Hz or when no output can be opened.
#include "platform/base/WinTypes.h"

BOOL Beep(DWORD dwFreq, DWORD dwDuration);

namespace pellix::media {
// Plays 16-bit mono samples at 44100 Hz on the default output and returns when they have been
// played (on the platform clock). False when no output could be opened.
bool PlaySamplesBlocking(const int16_t* samples, size_t count);
} // namespace pellix::media
