#pragma once
// Binding of the recognition engine's audio input, the microphone names of the machine and the
// listen-to-yourself loop.
#include "core/classes/audio/AudioinApi.h"
#include "platform/base/Module.h"
#include "platform/base/String.h"
#include "platform/base/Thread.h"
#include "platform/media/MmSystem.h"

#include <atomic>
#include <memory>
#include <vector>

class CComboBox;

// Plays the sound input back through the sound output, on a thread of its own.
class CAudioLoop : public CWinThread {
    DECLARE_DYNCREATE(CAudioLoop)
public:
    enum { kBuffers = 4 };
    // The thread message of the loop: wParam 0 end, 1 queue input header (lParam), 2 write
    // output header (lParam), 3 start input, 4 open both devices.
    enum { WM_LOOP = WM_USER + 12 };

    CAudioLoop();
    ~CAudioLoop() override;

    BOOL InitInstance() override { return TRUE; }
    MMRESULT OpenAudioDevice(double seconds);
    MMRESULT CloseAudioDevice();
    BOOL Enable(BOOL on);
    static CString GetWaveErrorText(UINT code);

    // The input callback's work: copies an input block into the next free output buffer.
    void CopyAddBufferOutput(WAVEHDR* header);
    // The output device's return of a buffer.
    static void OutputDone(WAVEHDR* header) { header->dwUser &= 0x0Fu; }
    // An output buffer can take a block while neither queued bit is set.
    static bool IsFree(const WAVEHDR& header) { return header.dwUser < 0x10u; }

    // Thread message handler.
    void OnMyWmNotify(WPARAM wParam, LPARAM lParam);

    CString m_strLastError;
    UINT m_nBuffers = kBuffers;
    HWAVEIN m_hWaveIn = nullptr;
    HWAVEOUT m_hWaveOut = nullptr;
    DWORD m_nSampleRate = 22050;
    WAVEFORMATEX m_Format{};
    WAVEHDR m_InHeaders[kBuffers]{};
    WAVEHDR m_OutHeaders[kBuffers]{};
    std::atomic<bool> m_bOutputEnabled{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bFirstBlock{false};
    int m_nNextOut = 0;

protected:
    void Initialise(DWORD inputBytes);
    void Uninitalise();
    DECLARE_MESSAGE_MAP()
};

class CAbstractAudioinClass {
public:
    CAbstractAudioinClass();
    CAbstractAudioinClass(const CAbstractAudioinClass& other) = default;
    CAbstractAudioinClass& operator=(const CAbstractAudioinClass& other) = default;
    virtual ~CAbstractAudioinClass();

    BOOL LoadAPI(const CString& libraryPath);
    BOOL APILoaded() const;
    void UnloadAPI();

    long audioinOpen(DWORD value);
    long audioinClose();
    long audioinStart();
    long audioinStop();
    long audioinGetSamples(DWORD* count, void* buffer, _AUDIOIN_INFO* info);
    long audioinGetSamplingFrequency(DWORD* out);
    long audioinGetVersion(DWORD* out);
    long audioinGetVolume(DWORD* out);
    long audioinSetVolume(DWORD volume);
    CString audioinErrorGetString(long code);
    long audioOutSetLineVolume(int n, DWORD* p, int* q);
    long EnableMicMixer(int a, int b, int* p, DWORD* q);

    INT_PTR FillComboBoxWithMic(CComboBox& box, const CString& chosen);
    int GetMixerFromName(CString name);

    // The engine's audio-input handle while the input is open.
    HAUDIOIN AudioinHandle() const { return m_hAudioin; }

protected:
    BOOL FullDuplexHere();
    BOOL GetUsedMicoName(CString& out);
    BOOL SetUsedMicoName(CString& name);

    PFN_audioinGetSamplingFrequency m_pGetSamplingFrequency = nullptr;
    PFN_audioinOpen m_pOpen = nullptr;
    PFN_audioinClose m_pClose = nullptr;
    PFN_audioinStart m_pStart = nullptr;
    PFN_audioinStop m_pStop = nullptr;
    PFN_audioinGetSamples m_pGetSamples = nullptr;
    PFN_audioinGetVersion m_pGetVersion = nullptr;
    PFN_audioinGetVolume m_pGetVolume = nullptr;
    PFN_audioinSetVolume m_pSetVolume = nullptr;
    PFN_audioinErrorGetString m_pErrorGetString = nullptr;
    PFN_audioinEnableMicMixer m_pEnableMicMixer = nullptr;
    PFN_audioinEnableLineMixer m_pEnableLineMixer = nullptr;
    // One counted reference per load: copies share it, the last holder frees the library.
    std::shared_ptr<void> m_Library;
    HAUDIOIN m_hAudioin = nullptr;
    CAudioLoop* m_pLoop = nullptr;

private:
    void ClearEntryPoints();
};

// The microphone texts of the machine's sound-input devices, by device index (an empty text
// for a device whose mixer line cannot be read).
std::vector<CString> AudioinMicrophoneTexts();
