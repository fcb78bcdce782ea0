#pragma once
// The exported facade of speech input: by its mode it owns a recognizer, a voice-onset detector
// or both, and always a recorder; it routes starts, stops, marks, tags and delays to them.
#include "core/classes/audio/AbstractAudioinClass.h"
#include "hearlo/ASR.h"
#include "hearlo/OnsetDetect.h"

#include <memory>

class CWnd;
class CWave;
class CWaveWithTags;

enum RCError { RC_OK = 0, RC_FAILED = 2 };

class CRecogniser : public CAbstractAudioinClass {
public:
    CRecogniser();
    // Copies share the wrapper, detector and recorder; the last holder deletes them.
    CRecogniser(const CRecogniser& other) = default;
    CRecogniser& operator=(const CRecogniser& other) = default;
    ~CRecogniser() override;

    void AttachTriggerTarget(CWnd* wnd);
    int Initialise(const CString& contextFile);
    int InitialiseOnsetDetect(int quiet);
    int InitializeASR(const CString& contextFile);
    void UnInitialiseOnsetDetect();
    void UnInitializeASR();
    void Uninitialise(int clear);
    int StartStopRecog(int start);
    int StartStopRecorder(int mode);
    void Close();
    void Reset();
    void TimerHandler(UINT_PTR id);
    int SetRecogniserMode(int mode);
    int GetRecogniserMode() const { return m_nMode; }
    int IsActive() const { return m_bActive; }
    void SetStartIndex(int zero);
    double GetDelay() const;
    void SetExEndOfSpeechDelay(UINT ms);
    int SetPreRecordingTime(DWORD ms);
    int SetTag(UINT word, UINT segment);
    int SetTagDelay(int ms);
    void SetTagFlag(DWORD flags);
    int GetRecorderData(CWave& wave, int clear);
    int GetRecorderData(CWaveWithTags& wave, int clear);
    int SetContextASR(const CString& text);
    void OpenMicDlg(int which);
    int IsRecogmodeAvaible(int mode);
    int IsRecogniserLoaded();
    int MultimediaInstalled();
    static int IsInstalled() { return 1; }
    const CString& GetLastMessage() const { return m_strMessage; }
    const CString& GetVersion() const { return m_strVersion; }

    CString m_strMessage;
    CString m_strVersion;
    std::shared_ptr<CASR> m_pASR;
    std::shared_ptr<COnsetDetect> m_pDetector;
    std::shared_ptr<CRecorder> m_pRecorder;
    CString m_strContextFile;
    CWnd* m_pTriggerWnd = nullptr;
    int m_bActive = 0;
    int m_nMode = 0;

private:
    int StartCapture();
    // The detector in the onset modes 1 to 3; null in the others or without one.
    COnsetDetect* OnsetModeDetector() const;
};

extern "C" {
// The program's one facade; null until the program creates it.
extern CRecogniser* theRecogniser;
int IsMultimediaInstalled();
}
