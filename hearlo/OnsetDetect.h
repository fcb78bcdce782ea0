#pragma once
// Voice onsets found in the samples of a sound-input device, reported to a trigger window as
// WM_USER+5 messages (wParam the code), and the captured buffers kept in a recorder.
//
// Codes: 1 device opened, 2 every buffer back and none requeued, 3 device closed (lParam 1 from
// Close), 4 voice onset (lParam its position: samples since the device opened), 5 end of speech
// (the level stayed below the onset's for 20 ms; a shorter gap continues the same sound), 6
// statistics after a buffer (analysis mode 2; lParam points at a copy of the block the queue
// owns), 7 the previous buffer's peak (analysis mode 2), 8 timer 8 ran out (no onset or end for
// the end-of-speech delay), 14 the pre-recording buffer holds at least the recording-time limit
// (lParam the limit). SuppressEvents holds back 4 to 8.
//
// Threads: the driver's callback analyses the samples and feeds the recorder on the device's
// thread; it reaches the window only by posts carrying values and by timer 8 set through the
// window layer, and never shows a box. Flags are atomic; rings and recorder are locked.
#include "core/classes/recording/Wave.h"
#include "core/classes/recording/WaveArry.h"
#include "core/classes/recording/WaveTag.h"
#include "core/classes/recording/WaveWithTags.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/media/MmSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CWnd;

// The captured buffers, with time marks; while pre-recording only the most recent ones.
class CRecorder : public CWaveArry {
public:
    CRecorder();
    ~CRecorder() override;

    // Appends a copy; with trim, the oldest buffer goes when more than the pre-recording time
    // is held (one per call).
    void AppendBuffer(const CWave& wave, int trim);
    void AddTag(const CWaveTag& tag);
    CWaveTag* GetLastTag() const;
    DWORD GetRecordingTime() const { return m_dwRecordingTime; }
    // Stores the time and clears the recorder.
    void SetPreRecordingTime(DWORD ms);
    virtual void Clear();
    void RemoveAll() override { Clear(); }
    int CopyTo(CWave& wave) const;
    int CopyToWithTags(CWaveWithTags& wave) const;
    void SetLastTagDelay(int ms);
    void SetLastTagFlag(DWORD flags);
    // Writes "RecoringTime" (the key is created when missing).
    int WriteRecordingTime(DWORD ms);
    DWORD GetDurationHeld() const { return m_dwDurationHeld; }

protected:
    std::vector<CWaveTag*> m_Tags;
    DWORD m_dwRecordingTime = 900000;
    DWORD m_dwPreRecordingTime = 0;
    DWORD m_dwDurationHeld = 0;
};

class COnsetDetect : public CObject {
public:
    static constexpr UINT kMessage = 0x0400 + 5;
    static constexpr UINT_PTR kTimerEndOfSpeech = 8;

    struct Statistics {
        double deviation = 0;     // D
        double magnitude = 0;     // M
        int peak = 0;             // P
        double shortMean = 0;     // L
        double previousShort = 0; // previous L
        double onsetLevel = 0;
    };

    explicit COnsetDetect(CRecorder* recorder);
    ~COnsetDetect() override;
    COnsetDetect(const COnsetDetect&) = delete;
    COnsetDetect& operator=(const COnsetDetect&) = delete;

    int LoadSettings(const CString& keyPath);
    int SaveSettings(const CString& keyPath);
    int OpenAudioDevice(UINT deviceId);
    MMRESULT OpenAudioDevice(double bufferSeconds, UINT deviceId);
    void StopCapture() { m_bRequeue = 0; }
    MMRESULT Close();
    void SetStartIndex(int zero);
    double GetDelay() const;
    void SetEndOfSpeechDelay(UINT ms) { m_nEndOfSpeechDelay = ms; }
    void ResetSpeechState() { m_bInSpeech = 0; }
    void SuppressEvents() { m_bSuppressEvents = 1; }
    void SetAnalysisMode(int mode) { m_nAnalysisMode = static_cast<UINT>(mode); }
    void SetSensitivity(int f);
    int GetSensitivity() const;
    int GetMicGain();
    int SetMicGain(UINT value);
    int StartStopRecorder(int mode);
    int SetPreRecordingTime(DWORD ms);
    int SetTag(UINT word, UINT segment);
    CWaveTag* GetLastTag();
    int SetTagDelay(int ms);
    void SetTagFlag(DWORD flags);
    int GetRecorderData(CWave& wave, int clear);
    int GetRecorderData(CWaveWithTags& wave, int clear);
    void TimerHandler(UINT_PTR id);
    int IsCapturing() const { return m_bCapturing.load(); }
    // m_nOnsetPos read under the analysis lock (from another thread than the device's).
    int GetOnsetPosition() const
    {
        std::lock_guard lock(m_mutex);
        return m_nOnsetPos;
    }
    // One buffer of 16-bit samples through the detector (the callback's analysis); 1 when an
    // onset or an end of speech was found.
    int DetectOnset(const CWave& buffer, DWORD bytes);
    void ResetDetector();
    // The callback's analysis once more for capture buffer 0 or 1 (its recorded bytes); 0 for
    // another index, a buffer not set up, or one the device still holds.
    int ProcessBuffer(int index);
    // 0 or 1 for the two capture buffers' headers, -1 for any other.
    int GetBufferIndex(const WAVEHDR* header) const;
    // Gives one capture buffer back; WAVERR_STILLPLAYING while the device holds it.
    MMRESULT ReleaseBuffer(int index);
    // A mixer control's value (the first channel).
    static MMRESULT GetMixerControlValue(HMIXER mixer, DWORD controlId, DWORD& value);
    static MMRESULT SetMixerControlValue(HMIXER mixer, DWORD controlId, DWORD value);

    CString m_strLastMessage;
    CWnd* m_pTriggerWnd = nullptr;
    CRecorder* m_pRecorder = nullptr;
    std::atomic<int> m_nRecorderMode{0};
    WAVEINCAPS m_WaveInCaps{};
    WAVEFORMATEX m_WaveFormat{};
    std::atomic<int> m_bSuppressEvents{0};
    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bRequeue{0};
    std::atomic<int> m_bFlushRecorder{0};
    std::atomic<int> m_nStartIndex{0};
    DWORD m_nSamplesPerSec = 22050;
    std::atomic<UINT> m_nAnalysisMode{0};
    double m_dFactor = 3.0;
    double m_dOffset = 5.0;
    double m_dDelay = 0;
    Statistics m_Stats;
    double m_dBufferSeconds = 0.2;
    DWORD m_nShortWindow = 0;
    DWORD m_nLongWindow = 0;
    std::atomic<DWORD> m_nBufferCount{0}; // read by other threads than the device's
    int m_nOnsetPos = 0;
    int m_nEndPos = 0;
    std::atomic<int> m_bCapturing{0};
    std::atomic<int> m_bInSpeech{0};
    std::atomic<UINT> m_nEndOfSpeechDelay{500};
    HWAVEIN m_hWaveIn = nullptr;
    CWave m_Buffers[2];
    int m_nCurrentBuffer = 0;

private:
    struct Ring {
        std::vector<int32_t> values;
        size_t index = 0;
        int64_t sum = 0;
        // Replaces the oldest value; the value now at the write index.
        int32_t Push(int32_t v);
        void Reset(size_t length);
    };
    static void CALLBACK_WaveInProc(HWAVEIN hwi, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
    void OnData(WAVEHDR* header);
    void Analyse(int index, DWORD bytes);
    MMRESULT Open(double bufferSeconds, UINT deviceId, bool requeue);
    MMRESULT QueueBuffer(int i);
    void ReleaseBuffers();
    void Post(WPARAM code, LPARAM value);
    void PostEvent(WPARAM code, LPARAM value);
    void RestartTimer();
    HWND TriggerHwnd() const;
    // The volume control of the open device's wave-in line; false without one.
    bool FindVolumeControl(HMIXER& mixer, DWORD& controlId);
    static CString ErrorText(MMRESULT result);
    void ShowError(const char* call, MMRESULT result);
    // Once recording has stopped (and its last buffer is in): copy(recorder) under the lock, and
    // with clear the recorder empties.
    template <class Copy> int TakeRecorderData(int clear, Copy copy);

    // How long the level must stay below the onset's before speech ends.
    static constexpr DWORD kHoldMs = 20;
    DWORD HoldSamples() const { return std::max<DWORD>(m_nSamplesPerSec * kHoldMs / 1000, 1); }

    Ring m_short, m_magnitude, m_deviation;
    // In speech: samples in a row below the onset level, and where that quiet began.
    DWORD m_nQuietSamples = 0;
    int m_nQuietStart = 0;
    // Samples analysed since the device was opened (or the rings reset): the device position
    // of the next buffer's first sample.
    uint64_t m_nSamplesSeen = 0;
    int m_bOnsetInBuffer = 0;
    std::atomic<int> m_bPostedAllBack{0};
    WAVEHDR m_Headers[2]{};
    // Rings, statistics and recorder between the device thread and the caller's.
    mutable std::recursive_mutex m_mutex;
};
