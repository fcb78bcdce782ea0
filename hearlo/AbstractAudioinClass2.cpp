#include "hearlo/AbstractAudioinClass2.h"

#include "platform/base/String.h"

namespace {

constexpr HRESULT kNoDevice = static_cast<HRESULT>(0x80004005); // E_FAIL
constexpr UINT kNoRecordingText = 24001;

CString NoRecording()
{
    CString text;
    text.LoadString(kNoRecordingText);
    return text;
}

} // namespace

CAbstractAudioinClass2::CAbstractAudioinClass2(int bBuildCodecs) : m_bBuildCodecs(bBuildCodecs) {}

CAbstractAudioinClass2::~CAbstractAudioinClass2() = default;

HRESULT CAbstractAudioinClass2::GetInterfaces()
{
    m_strLastError = NoRecording();
    return kNoDevice;
}

HRESULT CAbstractAudioinClass2::InitInputDevice()
{
    m_strLastError = NoRecording();
    return kNoDevice;
}

HRESULT CAbstractAudioinClass2::BuildGraph(int, DWORD, CString, CString)
{
    m_strLastError = NoRecording();
    return kNoDevice;
}

void CAbstractAudioinClass2::SetODS(double*, double*, double*, double*, int*, double*) {}

void CAbstractAudioinClass2::LockODS(int lock) { m_bODSLocked = lock; }

int CAbstractAudioinClass2::SetGain(double*) { return 0; }

int CAbstractAudioinClass2::GetNormalizeGainFactor(double*) { return 0; }

int CAbstractAudioinClass2::StartRecording(CString)
{
    m_strLastError = NoRecording();
    return 0;
}

// Nothing records, so stopping always succeeds.
int CAbstractAudioinClass2::StopRecording() { return 1; }

void CAbstractAudioinClass2::DestroyCaptureStream() {}

void CAbstractAudioinClass2::ReleaseCapture() {}

void CAbstractAudioinClass2::SetStartZeit()
{
    __int64 now = 0;
    GetTime(now);
    m_nStepMark = now;
}

int CAbstractAudioinClass2::GetDelay(double& seconds)
{
    if (m_nStepMark == 0 || m_nOnsetMark == 0)
        return 0;
    seconds = static_cast<double>(m_nOnsetMark - m_nStepMark) / 1000.0;
    return 1;
}

int CAbstractAudioinClass2::GetTime(__int64& ms)
{
    ms = 0;
    return 0;
}

__int64 CAbstractAudioinClass2::GetCurrentPosition() { return 0; }

__int64 CAbstractAudioinClass2::GetDuration()
{
    return m_nStartTime && m_nStopTime ? m_nStopTime - m_nStartTime : 0;
}

int CAbstractAudioinClass2::GetIsRunning() { return 0; }

int CAbstractAudioinClass2::GetRecorderData(CWave2&, int) { return 0; }

void CAbstractAudioinClass2::SetEventHandler(CWnd* wnd) { m_pEventWnd = wnd; }

int CAbstractAudioinClass2::GetEvent(long& code, __int64* param1, __int64* param2)
{
    code = 0;
    if (param1)
        *param1 = 0;
    if (param2)
        *param2 = 0;
    return 0;
}
