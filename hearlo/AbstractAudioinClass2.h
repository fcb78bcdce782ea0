#pragma once
// The recording interface of speech input: a capture graph that records the microphone into a
// file and reports voice onsets to a window. No capture device is reachable yet: every device
// call fails and leaves its reason in m_strLastError (German, shown by the callers' failure
// boxes); the clocks answer 0. The time marks are plain members the reading window uses.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CWave2;
class CWnd;

class CAbstractAudioinClass2 {
public:
    explicit CAbstractAudioinClass2(int bBuildCodecs);
    virtual ~CAbstractAudioinClass2();
    CAbstractAudioinClass2(const CAbstractAudioinClass2&) = delete;
    CAbstractAudioinClass2& operator=(const CAbstractAudioinClass2&) = delete;

    HRESULT GetInterfaces();
    HRESULT InitInputDevice();
    HRESULT BuildGraph(int withOnsetFilter, DWORD mode, CString target, CString source);
    void SetODS(double* a, double* b, double* c, double* d, int* e, double* f);
    void LockODS(int lock);
    int SetGain(double* gain);
    int GetNormalizeGainFactor(double* factor);

    int StartRecording(CString target);
    int StopRecording();
    void DestroyCaptureStream();
    void ReleaseCapture();

    // The graph clock as the mark of the current step.
    void SetStartZeit();
    // Seconds from the step mark to the onset mark; 0 when one of them is missing.
    int GetDelay(double& seconds);
    int GetTime(__int64& ms);
    __int64 GetCurrentPosition();
    __int64 GetDuration();
    int GetIsRunning();

    int GetRecorderData(CWave2& wave, int clear);
    void SetEventHandler(CWnd* wnd);
    int GetEvent(long& code, __int64* param1, __int64* param2);

    CString m_strLastError;
    // Milliseconds on the graph clock; 0 = not set.
    __int64 m_nStartTime = 0;
    __int64 m_nStopTime = 0;
    __int64 m_nStepMark = 0;
    __int64 m_nOnsetMark = 0;
    CWnd* m_pNotifyWnd = nullptr;
    CWnd* m_pEventWnd = nullptr;

protected:
    int m_bBuildCodecs;
    int m_bODSLocked = 1;
};
