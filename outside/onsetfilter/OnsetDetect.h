#pragma once
// The voice-onset filter: an outside component the program needs to record, found by its class
// id in the machine hive. This is its stand-in, a filter of the platform's graph (16-bit PCM in,
// the same out) with a private interface.
//
// What it does with the samples:
//  - scales them by the gain (method 9; a null pointer means 1.0), clamped to 16 bits;
//  - reports the stream's sampling rate (method 7) and, as normalising gain (method 8), the
//    factor that brings the loudest sample since the last reset to full scale (1.0 for silence);
//  - posts WM_USER+22 to the notification window (method 5): wParam 7 with lParam
//    100 x peak / full scale for every 100 ms of stream; wParam 4 at a voice onset, lParam
//    pointing at a copy of {onset ms, start mark ms} (two signed 64-bit values, graph clock)
//    that the window's queue owns; wParam 5 when the voice ends;
//  - while locked (method 12) it finds no onsets (level monitoring); the start signal (method 13)
//    sets the start mark to the graph clock's time now.
//
// Detection rule (ours). The first channel is cut into frames of 10 ms; each frame's level is
// its mean magnitude (as a fraction of full scale). A noise floor follows the level while no voice
// is on: at once downwards, by 2 % of the difference upwards. An onset is two frames running whose
// levels exceed both kMinimumLevel and kFloorFactor x the floor (one quiet frame between them, a
// gap in the stream, does not break the run); its time is the first of them.
// The voice ends after a hang-over of quiet frames (level below both limits); the hang-over is
// the fifth of the six onset parameters (method 10, in ms, 180 by default). The other five
// parameters are kept but not used by this rule.
#include "platform/media/DShow.h"

// {2FA4F053-6D60-4CB0-9503-8E89234F3F74}
inline constexpr CLSID CLSID_OnsetDetect = {0x2FA4F053, 0x6D60, 0x4CB0, {0x95, 0x03, 0x8E, 0x89, 0x23, 0x4F, 0x3F, 0x74}};
// {6B652FFF-11FE-4FCE-92AD-0266B5D7C7FF}
inline constexpr IID IID_IOnsetDetect = {0x6B652FFF, 0x11FE, 0x4FCE, {0x92, 0xAD, 0x02, 0x66, 0xB5, 0xD7, 0xC7, 0xFF}};

// The private interface: callers reach its methods by their position after IUnknown (1..13).
struct IOnsetDetect : IUnknown {
    virtual HRESULT Reset() = 0;                                            // 1
    virtual HRESULT Reserved2() = 0;                                        // 2: not offered
    virtual HRESULT Reserved3() = 0;                                        // 3: not offered
    virtual HRESULT Reserved4() = 0;                                        // 4: not offered
    virtual HRESULT SetNotifyTarget(HWND hwnd, DWORD param, DWORD mode) = 0; // 5
    virtual HRESULT Reserved6() = 0;                                        // 6: not offered
    virtual HRESULT GetSampleRate(DWORD* rate) = 0;                         // 7
    virtual HRESULT GetNormalizeGain(double* gain) = 0;                     // 8
    virtual HRESULT SetGain(double* gain) = 0;                              // 9
    virtual HRESULT SetParameters(double* p1, double* p2, double* p3, double* p4, int* hangOverMs,
                                  double* p6) = 0;                          // 10
    virtual HRESULT SetLogFile(const char* path) = 0;                       // 11
    virtual HRESULT Lock(int locked) = 0;                                   // 12
    virtual HRESULT StartSignal() = 0;                                      // 13
};

namespace pellix::onsetfilter {
inline constexpr double kMinimumLevel = 0.01; // about -40 dB of full scale
inline constexpr double kFloorFactor = 4.0;
inline constexpr unsigned kWmOnset = 0x0400 + 22;
// The record behind wParam 4.
struct OnsetRecord {
    int64_t onsetMs;
    int64_t startMarkMs;
};
} // namespace pellix::onsetfilter
