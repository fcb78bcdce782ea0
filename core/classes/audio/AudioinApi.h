#pragma once
// The audio-input entry points of the outside recognition engine, as the engine exports them.
#include "platform/base/WinTypes.h"

// What the engine reports with each block of samples; the first field is the block's status.
struct _AUDIOIN_INFO {
    DWORD eStatus;
    DWORD nTimeStamp;
    DWORD nReserved[6];
};

// Status values of _AUDIOIN_INFO::eStatus.
enum : DWORD {
    AUDIOIN_DATA = 0,
    AUDIOIN_TIMEOUT = 1,
    AUDIOIN_DATA2 = 2,
    AUDIOIN_FIFOOVERRUN = 3,
    AUDIOIN_DATA4 = 4,
    AUDIOIN_HWOVERRUN = 5,
};

// The engine's audio-input handle (pointer-sized, opaque).
typedef void* HAUDIOIN;

extern "C" {
typedef long (*PFN_audioinGetSamplingFrequency)(HAUDIOIN, DWORD*);
typedef long (*PFN_audioinOpen)(DWORD, HAUDIOIN*);
typedef long (*PFN_audioinClose)(HAUDIOIN);
typedef long (*PFN_audioinStart)(HAUDIOIN);
typedef long (*PFN_audioinStop)(HAUDIOIN);
typedef long (*PFN_audioinGetSamples)(HAUDIOIN, DWORD*, void*, _AUDIOIN_INFO*);
typedef long (*PFN_audioinGetVersion)(DWORD*);
typedef long (*PFN_audioinGetVolume)(HAUDIOIN, DWORD*);
typedef long (*PFN_audioinSetVolume)(HAUDIOIN, DWORD);
typedef const char* (*PFN_audioinErrorGetString)(long);
typedef long (*PFN_audioinEnableMicMixer)(int, int, int*, DWORD*);
typedef long (*PFN_audioinEnableLineMixer)(int, int*, DWORD*, int*);
}
