#pragma once
// PlaySound for sound files: a RIFF/WAVE file of linear PCM played through the default output.
// One sound plays at a time; a new call stops the one playing. There are no system sounds or
// aliases here, so a name that is not a playable file plays nothing and gives FALSE.
#include "platform/base/WinTypes.h"

#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_MEMORY 0x0004u
#define SND_LOOP 0x0008u
#define SND_NOSTOP 0x0010u
#define SND_PURGE 0x0040u
#define SND_ALIAS 0x00010000u
#define SND_FILENAME 0x00020000u

// pszSound null stops what plays (TRUE). With SND_ASYNC the call returns once playback has
// started, else when it has ended. SND_NOSTOP gives FALSE while a sound plays.
BOOL PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound);
#define PlaySound PlaySoundA

namespace pellix::media {
// True while a sound started by PlaySound is playing.
bool IsPlaySoundActive();
} // namespace pellix::media
