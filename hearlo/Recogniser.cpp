/*
 * Runs speech input in one of four modes held in m_nMode: 0 uses a recognizer wrapper (CASR), 1
 * and 3 an onset detector (COnsetDetect) built on the shared recorder, and 2 uses both. Initialise
 * builds the mode's back ends, StartStopRecog starts or stops them and keeps m_bActive up to date,
 * and Uninitialise releases them; the mode can change only while nothing is active. Most other
 * calls forward to the back end that the mode owns, and return 0 or do nothing when that back end
 * is absent.
 */
#include "hearlo/Recogniser.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/app/CompanyKey.h"
#include "hearlo/SetMicLevelDlg.h"
#include "hearlo/SetOnSetMicLevel.h"
#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"

CRecogniser* theRecogniser = nullptr;

int IsMultimediaInstalled() { return 1; }

namespace {

using pellix::LoadText;

// True only if the application key opens under HKEY_LOCAL_MACHINE and holds SPECHINPUT as a string
// type; the text of the value is ignored. The buffer is one byte larger than the size passed, so a
// value that fills all 260 bytes still ends in a zero.
bool EngineFolderKnown()
{
    CRegKey key;
    char buffer[261] = {};
    ULONG size = 260;
    DWORD type = 0;
    return key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath(), KEY_READ) == ERROR_SUCCESS &&
           key.QueryValue("SPECHINPUT", &type, buffer, &size) == ERROR_SUCCESS &&
           (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ);
}

} // namespace

CRecogniser::CRecogniser() : m_pRecorder(std::make_shared<CRecorder>())
{
    m_strVersion = "Morvath Onset-Detection 1.1";
    if (EngineFolderKnown())
        m_strVersion += "\rScansoft ASR 3200";
}

CRecogniser::~CRecogniser()
{
    // The last holder of the wrapper stops what it runs before it goes.
    if (m_pASR && m_pASR.use_count() == 1)
        m_pASR->StopRecognition();
    // The recorder goes last because the detector holds a raw pointer to it.
    m_pASR.reset();
    m_pDetector.reset();
    m_pRecorder.reset();
}

void CRecogniser::AttachTriggerTarget(CWnd* wnd)
{
    m_pTriggerWnd = wnd;
    if (m_pASR)
        m_pASR->m_pTriggerWnd = wnd;
    if (m_pDetector)
        m_pDetector->m_pTriggerWnd = wnd;
}

// Returns 1 or 0, and modes outside 0 to 3 fail. Mode 2 builds the detector first, which shows its
// sensitivity dialog, and drops it again if the recognizer fails, so a failed call leaves no
// detector behind.
int CRecogniser::Initialise(const CString& contextFile)
{
    m_pRecorder->Clear();
    switch (m_nMode) {
    case 0:
        return InitializeASR(contextFile);
    case 1:
        return InitialiseOnsetDetect(0);
    case 2:
        if (!InitialiseOnsetDetect(0))
            return 0;
        if (!InitializeASR(contextFile)) {
            m_pDetector.reset();
            return 0;
        }
        m_pDetector->SuppressEvents();
        return 1;
    case 3:
        return InitialiseOnsetDetect(1);
    default:
        return 0;
    }
}

// Replaces any detector with a new one on the shared recorder. With quiet set (mode 3) it returns
// 1 at once. Otherwise it loads the stored settings, shows the sensitivity dialog and reloads the
// settings after OK, so the values saved there apply. Cancel empties the message and returns 0 but
// keeps the new detector.
int CRecogniser::InitialiseOnsetDetect(int quiet)
{
    m_pRecorder->Clear();
    m_pDetector.reset();
    m_pDetector = std::make_shared<COnsetDetect>(m_pRecorder.get());
    m_strMessage = LoadText(28505);
    if (quiet)
        return 1;
    m_pDetector->LoadSettings(pellix::core::CompanyAppKeyPath());
    CSetOnSetMicLevel dialog(nullptr);
    if (dialog.DoModal() == IDOK) {
        m_pDetector->LoadSettings(pellix::core::CompanyAppKeyPath());
        return 1;
    }
    m_strMessage.Empty();
    return 0;
}

// UnInitializeASR runs before m_strContextFile is replaced, so the old wrapper's context is saved
// to the old file. Returns 0 if the engine will not load (no wrapper is then held) or if its
// initialisation returns nonzero. An empty contextFile loads no context.
int CRecogniser::InitializeASR(const CString& contextFile)
{
    m_pRecorder->Clear();
    UnInitializeASR();
    m_strContextFile = contextFile;
    auto asr = std::make_shared<CASR>();
    if (!asr->LoadEngine())
        return 0;
    // From here on the wrapper stays held even if the set-up below fails, so UnInitializeASR still
    // saves and releases it.
    m_pASR = asr;
    m_pASR->m_pTriggerWnd = m_pTriggerWnd;
    if (m_pASR->InitialiseEngine() != 0)
        return 0;
    if (!contextFile.IsEmpty())
        m_pASR->OnOpenDocument(contextFile, TRUE);
    return 1;
}

void CRecogniser::UnInitialiseOnsetDetect() { m_pDetector.reset(); }

// Stops what the current mode has running, clears m_bActive, saves the context when a file name is
// set and releases the wrapper. Without a wrapper it returns at once. In modes 0 and 2 an inactive
// state empties the message instead of stopping anything.
void CRecogniser::UnInitializeASR()
{
    if (!m_pASR)
        return;
    switch (m_nMode) {
    case 1:
        if (m_bActive && m_pDetector)
            m_pDetector->StopCapture();
        m_bActive = 0;
        break;
    case 2:
        if (m_bActive) {
            m_pASR->StopRecognition();
            if (m_pDetector)
                m_pDetector->StopCapture();
            m_bActive = 0;
        } else {
            m_strMessage.Empty();
        }
        break;
    case 0:
        if (m_bActive) {
            m_pASR->StopRecognition();
            m_bActive = 0;
        } else {
            m_strMessage.Empty();
        }
        break;
    default:
        break;
    }
    if (!m_strContextFile.IsEmpty())
        m_pASR->OnSaveDocument(m_strContextFile, TRUE);
    m_pASR.reset();
}

void CRecogniser::Uninitialise(int clear)
{
    if (clear)
        m_pRecorder->Clear();
    if (m_nMode == 0 || m_nMode == 2)
        UnInitializeASR();
    if (m_nMode >= 0 && m_nMode <= 3)
        m_pDetector.reset();
}

int CRecogniser::StartCapture()
{
    if (!m_pDetector)
        return 0;
    const int device = GetMixerFromName(CString());
    return m_pDetector->OpenAudioDevice(static_cast<UINT>(device));
}

// Returns RC_OK or RC_FAILED, and mode 3 and unknown modes always fail. Starting while active, or
// stopping while inactive, fails in modes 0 and 2 but succeeds in mode 1. In mode 2 the recognizer
// starts first, and m_bActive follows only the result of the capture.
int CRecogniser::StartStopRecog(int start)
{
    switch (m_nMode) {
    case 0:
        if (start) {
            if (m_bActive) {
                m_strMessage.Empty();
                return RC_FAILED;
            }
            if (!m_pASR)
                return RC_FAILED;
            m_bActive = m_pASR->StartRecognition();
            return m_bActive ? RC_OK : RC_FAILED;
        }
        if (!m_bActive) {
            m_strMessage.Empty();
            return RC_FAILED;
        }
        m_pASR->StopRecognition();
        m_bActive = 0;
        return RC_OK;
    case 1:
        if (start) {
            if (m_bActive)
                return RC_OK;
            m_bActive = StartCapture();
            return m_bActive ? RC_OK : RC_FAILED;
        }
        if (m_bActive && m_pDetector)
            m_pDetector->StopCapture();
        m_bActive = 0;
        return RC_OK;
    case 2:
        if (start) {
            if (m_bActive) {
                m_strMessage.Empty();
                return RC_FAILED;
            }
            if (!m_pASR || !m_pASR->StartRecognition())
                return RC_FAILED;
            m_bActive = StartCapture();
            return m_bActive ? RC_OK : RC_FAILED;
        }
        if (!m_bActive) {
            m_strMessage.Empty();
            return RC_FAILED;
        }
        m_pASR->StopRecognition();
        if (m_pDetector)
            m_pDetector->StopCapture();
        m_bActive = 0;
        return RC_OK;
    default:
        return RC_FAILED;
    }
}

int CRecogniser::StartStopRecorder(int mode)
{
    if ((m_nMode == 1 || m_nMode == 2) && m_pDetector) {
        m_pDetector->StartStopRecorder(mode);
        return 1;
    }
    return 0;
}

void CRecogniser::Close()
{
    if (m_pDetector)
        m_pDetector->Close();
}

COnsetDetect* CRecogniser::OnsetModeDetector() const
{
    return m_nMode >= 1 && m_nMode <= 3 ? m_pDetector.get() : nullptr;
}

void CRecogniser::Reset()
{
    if (COnsetDetect* detector = OnsetModeDetector())
        detector->ResetSpeechState();
}

void CRecogniser::TimerHandler(UINT_PTR id)
{
    if (m_pDetector)
        m_pDetector->TimerHandler(id);
}

// Returns -1 and keeps the mode while active; otherwise it returns the old mode, so switching an
// idle object from 0 to 2 returns 0. Uninitialise releases by whichever mode is current when it
// runs.
int CRecogniser::SetRecogniserMode(int mode)
{
    if (m_bActive)
        return -1;
    const int previous = m_nMode;
    m_nMode = mode;
    return previous;
}

void CRecogniser::SetStartIndex(int zero)
{
    if ((m_nMode == 0 || m_nMode == 2) && m_pASR)
        m_pASR->ResetDelay();
    else if (m_nMode == 1 && m_pDetector)
        m_pDetector->SetStartIndex(zero);
}

double CRecogniser::GetDelay() const
{
    if ((m_nMode == 0 || m_nMode == 2) && m_pASR)
        return m_pASR->GetDelay();
    if (m_nMode == 1 && m_pDetector)
        return m_pDetector->GetDelay();
    return 0.0;
}

void CRecogniser::SetExEndOfSpeechDelay(UINT ms)
{
    if ((m_nMode == 1 || m_nMode == 2) && m_pDetector)
        m_pDetector->SetEndOfSpeechDelay(ms);
}

int CRecogniser::SetPreRecordingTime(DWORD ms) { return m_pDetector ? m_pDetector->SetPreRecordingTime(ms) : 0; }

// Returns 0 without forwarding when word and segment both equal the detector's last tag, so two
// calls of SetTag(3, 1) set only one tag.
int CRecogniser::SetTag(UINT word, UINT segment)
{
    COnsetDetect* detector = OnsetModeDetector();
    if (!detector)
        return 0;
    if (const CWaveTag* last = detector->GetLastTag(); last && last->m_nWord == word && last->m_nSegment == segment)
        return 0;
    return detector->SetTag(word, segment);
}

int CRecogniser::SetTagDelay(int ms)
{
    COnsetDetect* detector = OnsetModeDetector();
    return detector ? detector->SetTagDelay(ms) : 0;
}

void CRecogniser::SetTagFlag(DWORD flags)
{
    if (m_nMode >= 0 && m_nMode <= 3 && m_pDetector)
        m_pDetector->SetTagFlag(flags);
}

int CRecogniser::GetRecorderData(CWave& wave, int clear)
{
    COnsetDetect* detector = OnsetModeDetector();
    return detector ? detector->GetRecorderData(wave, clear) : 0;
}

int CRecogniser::GetRecorderData(CWaveWithTags& wave, int clear)
{
    COnsetDetect* detector = OnsetModeDetector();
    return detector ? detector->GetRecorderData(wave, clear) : 0;
}

// The text is unused. No wrapper gives 0, an idle wrapper gives 1, and a running wrapper has its
// context closed and gives 0.
int CRecogniser::SetContextASR(const CString&)
{
    if (!m_pASR)
        return 0;
    if (!m_pASR->IsRunning())
        return 1;
    m_pASR->CloseContext();
    return 0;
}

void CRecogniser::OpenMicDlg(int which)
{
    if (which == 0) {
        CSetMicLevelDlg dialog(nullptr);
        dialog.DoModal();
    } else if (which == 1) {
        CSetOnSetMicLevel dialog(nullptr);
        dialog.DoModal();
    }
}

// Modes 0 and 2 always pass. Mode 1 needs the engine key, and otherwise leaves 28503 as the
// message. All other modes give 0.
int CRecogniser::IsRecogmodeAvaible(int mode)
{
    m_strMessage = LoadText(28505);
    if (mode == 0 || mode == 2)
        return 1;
    if (mode == 1) {
        if (EngineFolderKnown())
            return 1;
        m_strMessage = LoadText(28503);
        return 0;
    }
    return 0;
}

int CRecogniser::IsRecogniserLoaded()
{
    m_strMessage = LoadText(28505);
    switch (m_nMode) {
    case 0: return m_pASR ? 1 : 0;
    case 1:
    case 3: return m_pDetector ? 1 : 0;
    case 2: return m_pASR && m_pDetector ? 1 : 0;
    default: return 0;
    }
}

int CRecogniser::MultimediaInstalled()
{
    m_strMessage = LoadText(28505);
    auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    return app ? app->GetUseDirectX() : 0;
}
