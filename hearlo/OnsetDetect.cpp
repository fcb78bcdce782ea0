/*
 * Captures 16-bit mono PCM from a waveIn device into two buffers and looks for speech onsets in
 * them. The driver callback hands each filled buffer to Analyse, which runs DetectOnset under
 * m_mutex and, in requeue mode, gives the buffer back to the device. DetectOnset compares a 10 ms
 * mean of sample magnitudes with a 10 s running deviation, scaled by a sensitivity factor plus an
 * offset. It posts onset, end and statistics messages to the trigger window and feeds a CRecorder,
 * which keeps duration-capped buffers and tags. The UI thread and the callback share state through
 * m_mutex and atomic flags.
 */
#include "hearlo/OnsetDetect.h"

#include "core/classes/app/CompanyKey.h"
#include "platform/base/Clock.h"
#include "platform/base/Liveness.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using pellix::LoadText;

// Accepted range for a stored SamplesPerSec: at 8000 Hz the short window is 80 samples, at 48000
// Hz the long one is 480000.
constexpr DWORD kMinRate = 8000;
constexpr DWORD kMaxRate = 48000;

} // namespace

// --- CRecorder --------------------------------------------------------------------------------

CRecorder::CRecorder()
{
    // Reads RecoringTime from HKEY_CURRENT_USER; a missing or zero value keeps the default.
    CRegKey reg;
    DWORD value = 0;
    if (reg.Open(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath(), KEY_READ) == ERROR_SUCCESS &&
        reg.QueryDWORDValue("RecoringTime", value) == ERROR_SUCCESS && value != 0)
        m_dwRecordingTime = value;
}

CRecorder::~CRecorder() { Clear(); }

// With trim set, drops at most one oldest buffer per call once the held duration exceeds the
// pre-recording time. Example: a 2000 ms limit with 200 ms buffers reaches 2200 ms on the 11th
// append; one buffer goes and 2000 ms remain.
void CRecorder::AppendBuffer(const CWave& wave, int trim)
{
    m_dwDurationHeld += wave.GetDuration();
    AddBuffer(wave);
    if (trim && m_dwPreRecordingTime < m_dwDurationHeld && GetCount() > 0) {
        CObject* oldest = RemoveHead();
        const DWORD duration = static_cast<CWave*>(oldest)->GetDuration();
        // Clamped so the unsigned totals stop at zero instead of wrapping.
        m_dwDurationHeld -= std::min(duration, m_dwDurationHeld);
        m_dwTotalDuration -= std::min(duration, m_dwTotalDuration);
        delete oldest;
    }
}

void CRecorder::AddTag(const CWaveTag& tag) { m_Tags.push_back(new CWaveTag(tag)); }

CWaveTag* CRecorder::GetLastTag() const { return m_Tags.empty() ? nullptr : m_Tags.back(); }

// Changing the pre-recording length discards everything held, tags included.
void CRecorder::SetPreRecordingTime(DWORD ms)
{
    m_dwPreRecordingTime = ms;
    Clear();
}

// Buffers and tags are owned here and deleted.
void CRecorder::Clear()
{
    while (GetCount() > 0)
        delete RemoveHead();
    m_dwTotalDuration = 0;
    for (CWaveTag* tag : m_Tags)
        delete tag;
    m_Tags.clear();
    m_dwDurationHeld = 0;
}

// Sums the recorded bytes, sizes the target from the last buffer's format, then copies in list
// order. The second Initialise argument is a sample count, as in DetectOnset where count samples
// fill count*2 bytes.
int CRecorder::CopyTo(CWave& wave) const
{
    // Only what was recorded counts: each buffer holds exactly its recorded bytes.
    DWORD bytes = 0;
    const CWave* last = nullptr;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const auto* buffer = static_cast<const CWave*>(GetNext(pos));
        bytes += buffer->GetBufferSize();
        last = buffer;
    }
    if (!last || bytes == 0)
        return 0;
    if (!wave.Initialise(last->GetWaveFormat(), bytes / 2))
        return 0;
    DWORD offset = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const auto* buffer = static_cast<const CWave*>(GetNext(pos));
        // Clamped to the room left, so the copy never runs past the target even if Initialise gave
        // less.
        const DWORD size = std::min(buffer->GetBufferSize(), wave.GetBufferSize() - offset);
        std::memcpy(wave.GetBuffer() + offset, buffer->GetBuffer(), size);
        offset += size;
    }
    return 1;
}

int CRecorder::CopyToWithTags(CWaveWithTags& wave) const
{
    // The target's old tags are removed so only this recording's tags go with it.
    wave.RemoveAllTags();
    for (const CWaveTag* tag : m_Tags)
        wave.AddTag(*tag);
    return CopyTo(wave);
}

void CRecorder::SetLastTagDelay(int ms)
{
    if (CWaveTag* tag = GetLastTag())
        tag->SetDelay(ms);
}

void CRecorder::SetLastTagFlag(DWORD flags)
{
    if (CWaveTag* tag = GetLastTag())
        tag->SetFlag(flags);
}

// Writes only the registry; the value takes effect for a CRecorder built later.
int CRecorder::WriteRecordingTime(DWORD ms)
{
    CRegKey reg;
    if (reg.Create(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath()) != ERROR_SUCCESS)
        return 0;
    return reg.SetDWORDValue("RecoringTime", ms) == ERROR_SUCCESS ? 1 : 0;
}

// --- COnsetDetect: rings and analysis ---------------------------------------------------------

int32_t COnsetDetect::Ring::Push(int32_t v)
{
    // A ring of length 0 takes nothing and returns 0. Otherwise it returns the value at the next
    // write slot, the oldest. Length 3 after pushes of 5 and 7 holds [5,7,0]; pushing 9 wraps the
    // index and returns 5.
    if (values.empty())
        return 0;
    // Kept in 64 bits because 480000 magnitudes of up to 32768 exceed the int32 range.
    sum += static_cast<int64_t>(v) - values[index];
    values[index] = v;
    // Once per sample for each ring: a compare, not a division.
    if (++index == values.size())
        index = 0;
    return values[index];
}

void COnsetDetect::Ring::Reset(size_t length)
{
    values.assign(length, 0);
    index = 0;
    sum = 0;
}

// The format is fixed as PCM mono 16-bit, and ResetDetector fills in the rate. BeginLife registers
// the object for the LifeGuard checks made while waiting for a flush.
COnsetDetect::COnsetDetect(CRecorder* recorder) : m_pRecorder(recorder)
{
    m_WaveFormat.wFormatTag = WAVE_FORMAT_PCM;
    m_WaveFormat.nChannels = 1;
    m_WaveFormat.wBitsPerSample = 16;
    m_WaveFormat.nBlockAlign = 2;
    ResetDetector();
    pellix::BeginLife(this);
}

COnsetDetect::~COnsetDetect()
{
    // Ended before Close so a flush wait running inside the message loop sees the object gone.
    pellix::EndLife(this);
    // No callback may reach this object once it is gone.
    Close();
}

// Windows follow m_nSamplesPerSec: at 16000 Hz the short window is 160 samples and the long ones
// are 160000. Factor 3.0 and offset 5.0 hold until SetSensitivity replaces them.
void COnsetDetect::ResetDetector()
{
    std::lock_guard lock(m_mutex);
    m_Stats = {};
    m_nStartIndex = 0;
    m_nCurrentBuffer = 0;
    m_nOnsetPos = m_nEndPos = 0;
    m_nShortWindow = m_nSamplesPerSec / 100;
    m_nLongWindow = m_nSamplesPerSec * 10;
    m_short.Reset(m_nShortWindow);
    m_magnitude.Reset(m_nLongWindow);
    m_deviation.Reset(m_nLongWindow);
    m_nBufferCount = 0;
    m_nSamplesSeen = 0;
    m_dFactor = 3.0;
    m_dOffset = 5.0;
    m_dDelay = 0;
    m_WaveFormat.nSamplesPerSec = m_nSamplesPerSec;
    m_WaveFormat.nAvgBytesPerSec = m_nSamplesPerSec * 2;
}

// Returns 1 when an onset or an end of speech falls in this buffer. bytes is clamped to the
// buffer, and an odd last byte is ignored.
int COnsetDetect::DetectOnset(const CWave& buffer, DWORD bytes)
{
    std::lock_guard lock(m_mutex);
    bytes = std::min(bytes, buffer.GetBufferSize());
    const auto* samples = reinterpret_cast<const int16_t*>(buffer.GetBuffer());
    const DWORD count = samples ? bytes / 2 : 0;
    int found = 0;
    m_bOnsetInBuffer = 0;
    m_Stats.peak = 0;
    // At least 1, so a window of length 0 cannot cause a division by zero.
    const double shortLength = std::max<DWORD>(m_nShortWindow, 1);
    const double longLength = std::max<DWORD>(m_nLongWindow, 1);
    for (DWORD i = 0; i < count; ++i) {
        const int32_t x = samples[i];
        const int32_t magnitude = std::abs(x);
        // The 10 ms window of magnitudes: the mean of signed samples stays near zero for a voice.
        const int32_t atIndex = m_short.Push(magnitude);
        // The peak is taken over the values the ring returns, which lag one short window, and is
        // restarted for each buffer.
        m_Stats.peak = std::max(m_Stats.peak, atIndex);
        m_Stats.previousShort = m_Stats.shortMean;
        m_Stats.shortMean = static_cast<double>(m_short.sum) / shortLength;
        m_magnitude.Push(magnitude);
        m_Stats.magnitude = static_cast<double>(m_magnitude.sum) / longLength;
        // Counts from the device's opening, because Open resets m_nSamplesSeen.
        const int position = static_cast<int>(m_nSamplesSeen + i);
        if (!m_bInSpeech) {
            // The deviation is only updated outside speech, so speech does not raise its own
            // threshold. With deviation 100, factor 3 and offset 5, an onset needs a short mean
            // above 305.
            m_deviation.Push(static_cast<int32_t>(std::fabs(x - m_Stats.magnitude)));
            m_Stats.deviation = static_cast<double>(m_deviation.sum) / longLength;
            // m_bOnsetInBuffer allows at most one onset per buffer.
            if (m_Stats.shortMean > m_Stats.deviation * m_dFactor + m_dOffset && !m_bOnsetInBuffer) {
                m_Stats.onsetLevel = m_Stats.shortMean;
                m_nOnsetPos = position;
                m_bOnsetInBuffer = 1;
                found = 1;
                m_bInSpeech = 1;
                m_nQuietSamples = 0;
                RestartTimer();
                // The position goes with the message: by the time the window reads it, later
                // buffers (a backlog handed over at once) may have found the next onset.
                PostEvent(4, static_cast<LPARAM>(position));
            }
        } else if (m_Stats.onsetLevel > m_Stats.shortMean) {
            // Speech ends only after the hold: a stream's gap of a few ms or a dip inside a
            // word would otherwise end it and start a second onset.
            if (m_nQuietSamples++ == 0)
                m_nQuietStart = position;
            if (m_nQuietSamples >= HoldSamples()) {
                // The end is placed at the first quiet sample, not at the one that completed the
                // hold.
                m_nEndPos = m_nQuietStart;
                found = 1;
                m_bInSpeech = 0;
                RestartTimer();
                PostEvent(5, 0);
            }
        } else {
            // A sample louder than the onset level restarts the hold.
            m_nQuietSamples = 0;
        }
    }
    m_nSamplesSeen += count;

    // Mode -1 keeps a rolling pre-recording, trimmed, and posts 14 once full. Mode 1 records
    // everything. Mode 0 takes exactly one more buffer after a stop from mode 1.
    const int mode = m_nRecorderMode.load();
    // Only the recorded bytes go to the recorder, copied only when it takes them.
    CWave part;
    if (m_pRecorder && count > 0 && (mode == -1 || mode == 1 || m_bFlushRecorder) &&
        part.Initialise(buffer.GetWaveFormat(), count)) {
        std::memcpy(part.GetBuffer(), samples, count * 2);
        if (mode == -1) {
            m_pRecorder->AppendBuffer(part, 1);
            // Posted for every buffer while the held duration is at or above the recording time.
            if (m_pRecorder->GetDurationHeld() >= m_pRecorder->GetRecordingTime())
                Post(14, static_cast<LPARAM>(m_pRecorder->GetRecordingTime()));
        } else if (mode == 1) {
            m_pRecorder->AppendBuffer(part, 0);
        } else if (m_bFlushRecorder.exchange(0)) {
            m_pRecorder->AppendBuffer(part, 0);
        }
    }
    ++m_nBufferCount;
    // Overwritten for every analysed buffer, so an earlier requeue message lasts only until the
    // next buffer.
    m_strLastMessage = LoadText(28505);
    return found;
}

// --- Posting ----------------------------------------------------------------------------------

HWND COnsetDetect::TriggerHwnd() const
{
    HWND hwnd = m_pTriggerWnd ? m_pTriggerWnd->GetSafeHwnd() : nullptr;
    // Null when there is no trigger window or it no longer exists, so posts and timers are then
    // skipped.
    return hwnd && ::IsWindow(hwnd) ? hwnd : nullptr;
}

void COnsetDetect::Post(WPARAM code, LPARAM value)
{
    if (HWND hwnd = TriggerHwnd())
        ::PostMessage(hwnd, kMessage, code, value);
}

void COnsetDetect::PostEvent(WPARAM code, LPARAM value)
{
    // Suppression mutes the event codes 4, 5, 7 and 8. The device messages 1, 2 and 3 and message
    // 14 go through Post directly.
    if (!m_bSuppressEvents)
        Post(code, value);
}

void COnsetDetect::RestartTimer()
{
    // SetTimer with the same window and id replaces a running timer, so each onset or end restarts
    // the delay.
    if (HWND hwnd = TriggerHwnd())
        ::SetTimer(hwnd, kTimerEndOfSpeech, m_nEndOfSpeechDelay, nullptr);
}

// Kills the timer so it fires only once. When the timer is kEndOfSpeech, code 8 follows
// m_nEndOfSpeechDelay ms after the last onset or end.
void COnsetDetect::TimerHandler(UINT_PTR id)
{
    if (HWND hwnd = TriggerHwnd())
        ::KillTimer(hwnd, id);
    if (id == kTimerEndOfSpeech)
        PostEvent(8, 0);
}

// --- Device -----------------------------------------------------------------------------------

void COnsetDetect::CALLBACK_WaveInProc(HWAVEIN, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    // The instance value is the this pointer passed to waveInOpen.
    auto* self = reinterpret_cast<COnsetDetect*>(instance);
    if (msg == WIM_OPEN) {
        self->Post(1, 0);
    } else if (msg == WIM_CLOSE) {
        self->Post(3, 0);
        // Cleared on the driver's close notice, so a flush wait stops waiting.
        self->m_bCapturing = 0;
    } else if (msg == WIM_DATA) {
        self->OnData(reinterpret_cast<WAVEHDR*>(param1));
    }
}

// Modes 0 and 2 analyse; any other mode only records the index. m_bBusy stays set, and OnData or
// ProcessBuffer clears it.
void COnsetDetect::Analyse(int index, DWORD bytes)
{
    m_nCurrentBuffer = index;
    m_bBusy = 1;
    const UINT mode = m_nAnalysisMode;
    if (mode == 0 || mode == 2) {
        std::unique_lock lock(m_mutex);
        // Sent before the analysis, so it carries the peak of the buffer analysed last time.
        if (mode == 2)
            PostEvent(7, m_Stats.peak);
        DetectOnset(m_Buffers[index], bytes);
        if (m_bOnsetInBuffer)
            m_dDelay = GetDelay();
        if (mode == 2 && !m_bSuppressEvents) {
            // The block travels by value: the receiver gets its own copy.
            if (HWND hwnd = TriggerHwnd())
                pellix::ui::PostMessageOwned(hwnd, kMessage, 6, std::make_unique<Statistics>(m_Stats));
        }
    }
}

void COnsetDetect::OnData(WAVEHDR* header)
{
    // Headers that are not one of the two held here are ignored.
    const int index = GetBufferIndex(header);
    if (index < 0)
        return;
    Analyse(index, header->dwBytesRecorded);
    if (m_bRequeue) {
        // The done flag and the count are cleared so the prepared header can go back to the device
        // as an empty buffer.
        header->dwFlags &= ~WHDR_DONE;
        header->dwBytesRecorded = 0;
        const MMRESULT result = waveInAddBuffer(m_hWaveIn, header, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR)
            m_strLastMessage = "Function MM_WIM_DATAreturned: " + ErrorText(result); // no box on this thread
        // Idle only once the buffer is back with the device: whoever waits for the detector
        // before time moves on must not find both buffers out of the queue, where the device
        // drops what it captures and the count falls behind for good.
        m_bBusy = 0;
    } else {
        m_bBusy = 0;
        // Without requeue the buffers stay done. Code 2 is posted once per Open, when every
        // initialised buffer has come back.
        bool allBack = true;
        for (int i = 0; i < 2; ++i)
            if (m_Buffers[i].GetIntStatus() && !(m_Headers[i].dwFlags & WHDR_DONE))
                allBack = false;
        if (allBack && !m_bPostedAllBack.exchange(1))
            Post(2, 0);
    }
}

MMRESULT COnsetDetect::QueueBuffer(int i)
{
    // The memory is allocated once and reused on later queueing.
    if (!m_Buffers[i].GetIntStatus() && !m_Buffers[i].Initialise(m_WaveFormat, m_dBufferSeconds))
        return MMSYSERR_NOMEM;
    WAVEHDR& h = m_Headers[i];
    // The header is zeroed so waveInPrepareHeader sees no stale flags.
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(m_Buffers[i].GetBuffer());
    h.dwBufferLength = m_Buffers[i].GetBufferSize();
    MMRESULT result = waveInPrepareHeader(m_hWaveIn, &h, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
        ShowError("waveInPrepareHeader", result);
        return result;
    }
    result = waveInAddBuffer(m_hWaveIn, &h, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR)
        ShowError("waveInAddBuffer", result);
    return result;
}

void COnsetDetect::ReleaseBuffers()
{
    for (int i = 0; i < 2; ++i) {
        m_Buffers[i].Uninitalise();
        m_Headers[i] = WAVEHDR{};
    }
}

int COnsetDetect::GetBufferIndex(const WAVEHDR* header) const
{
    for (int i = 0; i < 2; ++i)
        if (header == &m_Headers[i])
            return i;
    return -1;
}

// For the mode without requeue: analyses a buffer that the device has returned. Returns 0 for a
// bad index, an empty buffer or one still queued.
int COnsetDetect::ProcessBuffer(int index)
{
    if (index < 0 || index > 1 || !m_Buffers[index].GetIntStatus() || (m_Headers[index].dwFlags & WHDR_INQUEUE))
        return 0;
    Analyse(index, m_Headers[index].dwBytesRecorded);
    m_bBusy = 0;
    return 1;
}

MMRESULT COnsetDetect::ReleaseBuffer(int index)
{
    if (index < 0 || index > 1)
        return MMSYSERR_INVALPARAM;
    // Not while the callback analyses it.
    std::lock_guard lock(m_mutex);
    // Only a prepared header on an open device is unprepared; the memory and the header are freed
    // either way.
    if (m_hWaveIn && (m_Headers[index].dwFlags & WHDR_PREPARED)) {
        const MMRESULT result = waveInUnprepareHeader(m_hWaveIn, &m_Headers[index], sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR)
            return result;
    }
    m_Buffers[index].Uninitalise();
    m_Headers[index] = WAVEHDR{};
    return MMSYSERR_NOERROR;
}

MMRESULT COnsetDetect::Open(double bufferSeconds, UINT deviceId, bool requeue)
{
    // Opening an open device starts afresh.
    if (m_hWaveIn)
        Close();
    m_bRequeue = requeue ? 1 : 0;
    // Only requeue mode counts as capturing, and that is what makes a flush wait worth doing.
    m_bCapturing = requeue ? 1 : 0;
    m_bInSpeech = 0;
    m_bPostedAllBack = 0;
    {
        std::lock_guard lock(m_mutex);
        m_Stats.shortMean = m_Stats.previousShort = 0;
        // The device position starts at 0 with the new handle; so do the buffer count and the
        // analysed samples.
        m_nBufferCount = 0;
        m_nSamplesSeen = 0;
        m_nStartIndex = 0;
    }
    m_dBufferSeconds = bufferSeconds;
    waveInGetDevCaps(deviceId, &m_WaveInCaps, sizeof(m_WaveInCaps));
    m_WaveFormat.nSamplesPerSec = m_nSamplesPerSec;
    m_WaveFormat.nAvgBytesPerSec = m_nSamplesPerSec * 2;
    ReleaseBuffers();
    // CALLBACK_FUNCTION routes WIM_OPEN, WIM_DATA and WIM_CLOSE to the static callback with this
    // as instance.
    MMRESULT result = waveInOpen(&m_hWaveIn, deviceId, &m_WaveFormat, reinterpret_cast<DWORD_PTR>(&CALLBACK_WaveInProc),
                                 reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        // A null handle makes Close treat the device as closed.
        m_hWaveIn = nullptr;
        m_bRequeue = 0;
        m_bCapturing = 0;
        ::MessageBox(nullptr, "waveInOpen fehlgeschlagen", "OpenAudioDevice", MB_OK | MB_ICONERROR);
        m_strLastMessage = ErrorText(result);
        return result;
    }
    // Without requeue the device is opened, but no buffer is queued or started here.
    if (!requeue)
        return result;
    m_nCurrentBuffer = 0;
    result = QueueBuffer(0);
    if (result == MMSYSERR_NOERROR)
        result = QueueBuffer(1);
    if (result == MMSYSERR_NOERROR)
        result = waveInStart(m_hWaveIn);
    if (result != MMSYSERR_NOERROR) {
        m_bRequeue = 0;
        m_bCapturing = 0;
        m_strLastMessage = ErrorText(result);
        ::MessageBox(nullptr, m_strLastMessage, LoadText(27020), MB_OK | MB_ICONERROR);
        // Close unprepares whatever was queued and posts 3.
        Close();
    }
    return result;
}

// Requeue mode with 0.2 s buffers; 1 on success, 0 otherwise.
int COnsetDetect::OpenAudioDevice(UINT deviceId) { return Open(0.2, deviceId, true) == MMSYSERR_NOERROR ? 1 : 0; }

// Opens without requeue and returns the MMRESULT itself.
MMRESULT COnsetDetect::OpenAudioDevice(double bufferSeconds, UINT deviceId) { return Open(bufferSeconds, deviceId, false); }

MMRESULT COnsetDetect::Close()
{
    if (!m_hWaveIn)
        return MMSYSERR_NOERROR;
    // The buffers come back first; a device closed with buffers queued would stay open.
    m_bRequeue = 0;
    // m_bRequeue is already 0, so the buffers that waveInReset returns through the callback are
    // not queued again.
    waveInReset(m_hWaveIn);
    for (int i = 0; i < 2; ++i)
        if (m_Buffers[i].GetIntStatus())
            waveInUnprepareHeader(m_hWaveIn, &m_Headers[i], sizeof(WAVEHDR));
    const MMRESULT result = waveInClose(m_hWaveIn);
    if (result == MMSYSERR_NOERROR) {
        ReleaseBuffers();
        m_hWaveIn = nullptr;
        m_bCapturing = 0;
        // lParam 1 marks a close made here; the driver's own close notice posts 3 with 0.
        Post(3, 1);
    }
    // Set even on success, to the no-error text.
    m_strLastMessage = ErrorText(result);
    return result;
}

// With zero set or no device the start is 0; otherwise it is the device's current sample position,
// which GetDelay subtracts.
void COnsetDetect::SetStartIndex(int zero)
{
    if (zero || !m_hWaveIn) {
        m_nStartIndex = 0;
        return;
    }
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (waveInGetPosition(m_hWaveIn, &time, sizeof(time)) == MMSYSERR_NOERROR)
        m_nStartIndex = static_cast<int>(time.u.sample);
}

// Half a short window is taken off because the 10 ms mean lags the sound. At 16000 Hz, onset
// 24000, window 160 and start 8000: (24000 − 80 − 8000)/16000 = 0.995 s.
double COnsetDetect::GetDelay() const
{
    if (m_nSamplesPerSec == 0)
        return 0;
    return (static_cast<double>(m_nOnsetPos) - static_cast<double>(m_nShortWindow / 2) - m_nStartIndex) /
           static_cast<double>(m_nSamplesPerSec);
}

// --- Settings ---------------------------------------------------------------------------------

int COnsetDetect::LoadSettings(const CString& keyPath)
{
    // These defaults equal SetSensitivity(50): 3.0 − 1.495 and 40 − 19.95. They stay when the key
    // or the values are missing.
    m_dFactor = 1.505;
    m_dOffset = 20.05;
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath, KEY_READ) != ERROR_SUCCESS)
        return 0;
    DWORD f = 0, gain = 0, rate = 0;
    const bool haveF = key.QueryDWORDValue("OnsetDetectFakor", f) == ERROR_SUCCESS;
    const bool haveGain = key.QueryDWORDValue("OnsetDetectMicGain", gain) == ERROR_SUCCESS;
    const bool haveRate = key.QueryDWORDValue("SamplesPerSec", rate) == ERROR_SUCCESS;
    // Both sensitivity and gain are required; the rate is optional.
    if (!haveF || !haveGain)
        return 0;
    // A rate outside what a sound input gives would empty or inflate the windows: ignored.
    if (haveRate && rate >= kMinRate && rate <= kMaxRate) {
        m_nSamplesPerSec = rate;
        ResetDetector();
    }
    // Called after ResetDetector, which would otherwise put factor 3.0 and offset 5.0 back.
    SetSensitivity(static_cast<int>(f));
    if (m_hWaveIn)
        SetMicGain(gain & 0xFFFF);
    return 1;
}

int COnsetDetect::SaveSettings(const CString& keyPath)
{
    CRegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, keyPath) != ERROR_SUCCESS)
        return 0;
    // Errors (-1 with no mixer, -2 with no control) are stored as 0.
    const int gain = GetMicGain();
    return key.SetDWORDValue("OnsetDetectFakor", static_cast<DWORD>(GetSensitivity())) == ERROR_SUCCESS &&
                   key.SetDWORDValue("OnsetDetectMicGain", static_cast<DWORD>(std::max(gain, 0))) == ERROR_SUCCESS &&
                   key.SetDWORDValue("SamplesPerSec", m_nSamplesPerSec) == ERROR_SUCCESS
               ? 1
               : 0;
}

void COnsetDetect::SetSensitivity(int f)
{
    // Linear in f: 0 gives factor 3.0 and offset 40, 100 gives 0.01 and 0.1, so higher values
    // detect quieter speech.
    m_dFactor = 3.0 - 0.0299 * f;
    m_dOffset = 40.0 - 0.399 * f;
}

// Inverts SetSensitivity from the factor alone, truncating toward zero; the factor 3.0 set by
// ResetDetector reads as 0.
int COnsetDetect::GetSensitivity() const { return static_cast<int>((3.0 - m_dFactor) / 0.0299); }

// --- Microphone volume ------------------------------------------------------------------------

bool COnsetDetect::FindVolumeControl(HMIXER& mixer, DWORD& controlId)
{
    mixer = nullptr;
    UINT id = 0;
    // The mixer is the one belonging to the open waveIn handle. On later failures it stays open
    // and the caller closes it.
    if (!m_hWaveIn ||
        mixerGetID(reinterpret_cast<HMIXEROBJ>(m_hWaveIn), &id, MIXER_OBJECTF_HWAVEIN) != MMSYSERR_NOERROR ||
        mixerOpen(&mixer, id, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) {
        mixer = nullptr;
        return false;
    }
    MIXERLINE line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    if (mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                         MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return false;
    MIXERCONTROL control{};
    control.cbStruct = sizeof control;
    MIXERLINECONTROLS controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    if (mixerGetLineControls(reinterpret_cast<HMIXEROBJ>(mixer), &controls,
                             MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
        return false;
    controlId = control.dwControlID;
    return true;
}

MMRESULT COnsetDetect::GetMixerControlValue(HMIXER mixer, DWORD controlId, DWORD& value)
{
    MIXERCONTROLDETAILS_UNSIGNED detail{};
    // Fields in order: size, control id, one uniform channel, no item count, detail size and
    // detail pointer.
    MIXERCONTROLDETAILS details{sizeof details, controlId, 1, {nullptr}, sizeof detail, &detail};
    const MMRESULT result = mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                                                   MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    if (result == MMSYSERR_NOERROR)
        value = detail.dwValue;
    return result;
}

MMRESULT COnsetDetect::SetMixerControlValue(HMIXER mixer, DWORD controlId, DWORD value)
{
    MIXERCONTROLDETAILS_UNSIGNED detail{value};
    MIXERCONTROLDETAILS details{sizeof details, controlId, 1, {nullptr}, sizeof detail, &detail};
    return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                                  MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

// Returns -1 with no mixer, -2 when the control or its value cannot be read, otherwise the low 16
// bits of the volume.
int COnsetDetect::GetMicGain()
{
    HMIXER mixer = nullptr;
    DWORD controlId = 0;
    const bool found = FindVolumeControl(mixer, controlId);
    if (!mixer)
        return -1;
    int result = -2;
    DWORD value = 0;
    if (found && GetMixerControlValue(mixer, controlId, value) == MMSYSERR_NOERROR)
        result = static_cast<int>(value & 0xFFFF);
    mixerClose(mixer);
    return result;
}

int COnsetDetect::SetMicGain(UINT gain)
{
    HMIXER mixer = nullptr;
    DWORD controlId = 0;
    const bool found = FindVolumeControl(mixer, controlId);
    int result = 0;
    // Without a volume control the user gets a message box and the result is 0.
    if (found) {
        result = SetMixerControlValue(mixer, controlId, gain & 0xFFFFu) == MMSYSERR_NOERROR ? 1 : 0;
    } else {
        ::MessageBox(nullptr,
                     pellix::FromUtf8("Auf diesem Computer kann die Mikrofon-Empfindlichkeit nicht über das Programm "
                                      "eingestellt werden"),
                     "Mikrofonempfindlichkeit einstellen", MB_OK | MB_ICONINFORMATION);
    }
    if (mixer)
        mixerClose(mixer);
    return result;
}

// --- Recorder ---------------------------------------------------------------------------------

int COnsetDetect::StartStopRecorder(int mode)
{
    // A nonzero mode takes effect at once. Stopping from mode 1 asks for one flush buffer;
    // stopping from -1 does not.
    if (mode) {
        m_nRecorderMode = mode;
    } else if (m_nRecorderMode.exchange(0) == 1) {
        m_bFlushRecorder = 1;
    }
    return 1;
}

int COnsetDetect::SetPreRecordingTime(DWORD ms)
{
    if (!m_pRecorder)
        return 0;
    // Locked because the callback appends to the recorder during DetectOnset.
    std::lock_guard lock(m_mutex);
    m_pRecorder->SetPreRecordingTime(ms);
    return 1;
}

int COnsetDetect::SetTag(UINT word, UINT segment)
{
    if (!m_pRecorder)
        return 0;
    CWaveTag tag;
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    // Without a device or position the tag keeps its default sample.
    if (m_hWaveIn && waveInGetPosition(m_hWaveIn, &time, sizeof(time)) == MMSYSERR_NOERROR)
        tag.m_nSample = time.u.sample;
    tag.m_nWord = word;
    tag.m_nSegment = segment;
    std::lock_guard lock(m_mutex);
    m_pRecorder->AddTag(tag);
    return 1;
}

CWaveTag* COnsetDetect::GetLastTag()
{
    // The pointer is owned by the recorder and stays valid only until its next Clear.
    std::lock_guard lock(m_mutex);
    return m_pRecorder ? m_pRecorder->GetLastTag() : nullptr;
}

int COnsetDetect::SetTagDelay(int ms)
{
    std::lock_guard lock(m_mutex);
    CWaveTag* tag = m_pRecorder ? m_pRecorder->GetLastTag() : nullptr;
    if (!tag)
        return 0;
    // A nonzero ms is stored as given; 0 means measure the time since the tag's sample.
    if (ms) {
        tag->SetDelay(ms);
        return 1;
    }
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (!m_hWaveIn || waveInGetPosition(m_hWaveIn, &time, sizeof(time)) != MMSYSERR_NOERROR || !m_nSamplesPerSec)
        return 0;
    // At 16000 Hz, a tag at 32000 with the device now at 40000 gives 8000*1000/16000 = 500 ms; 64
    // bits keep the *1000 from overflowing.
    tag->SetDelay(static_cast<int>((static_cast<int64_t>(time.u.sample) - tag->m_nSample) * 1000 / m_nSamplesPerSec));
    return 1;
}

void COnsetDetect::SetTagFlag(DWORD flags)
{
    std::lock_guard lock(m_mutex);
    if (m_pRecorder)
        m_pRecorder->SetLastTagFlag(flags);
}

namespace {
// The buffer due after a stop of recording reaches the recorder before it is copied. The wait
// runs other messages, and one may end the detector (its flags with it): false then.
bool WaitForFlush(const pellix::LifeGuard& life, const std::atomic<int>& flush, const std::atomic<int>& capturing,
                  double bufferSeconds)
{
    // Waits only while a flush is pending and capturing. The limit is three buffer lengths plus
    // 100 ms, 700 ms for 0.2 s buffers.
    if (flush && capturing)
        pellix::WaitUntil([&] { return !life.Alive() || !flush || !capturing; },
                          static_cast<uint64_t>(bufferSeconds * 3000) + 100);
    return life.Alive();
}
} // namespace

template <class Copy> int COnsetDetect::TakeRecorderData(int clear, Copy copy)
{
    // Recorder data is handed out only while recording is stopped.
    if (!m_pRecorder || m_nRecorderMode != 0)
        return 0;
    // The guard is taken before the wait, which runs other messages that may delete this object.
    if (!WaitForFlush(pellix::LifeGuard(this), m_bFlushRecorder, m_bCapturing, m_dBufferSeconds))
        return 0;
    std::lock_guard lock(m_mutex);
    // Cleared so a flush buffer arriving late does not go into the recorder after it has been
    // copied or cleared.
    m_bFlushRecorder = 0;
    const int result = copy(*m_pRecorder);
    if (clear)
        m_pRecorder->Clear();
    return result;
}

int COnsetDetect::GetRecorderData(CWave& wave, int clear)
{
    return TakeRecorderData(clear, [&](const CRecorder& recorder) { return recorder.CopyTo(wave); });
}

int COnsetDetect::GetRecorderData(CWaveWithTags& wave, int clear)
{
    return TakeRecorderData(clear, [&](const CRecorder& recorder) { return recorder.CopyToWithTags(wave); });
}

// --- Errors -----------------------------------------------------------------------------------

CString COnsetDetect::ErrorText(MMRESULT result)
{
    static const char* const kTexts[] = {
        " no error ",
        " unspecified error ",
        " device ID out of range ",
        " driver failed enable ",
        " device already allocated ",
        " device handle is invalid ",
        " no device driver present ",
        " memory allocation error ",
        " function isn't supported ",
        " error value out of range ",
        " invalid flag passed ",
        " invalid parameter passed ",
        " handle being used simultaneously on another thread (eg callback) ",
        " specified alias not found ",
        " bad registry database ",
        " registry key not found ",
        " registry read error ",
        " registry write error ",
        " registry delete error ",
        " registry value not found ",
        " driver does not call DriverCallback ",
    };
    // The MMRESULT is the index for values 0 to 20; value 1 and unknown values take the fallback
    // text.
    if (result < sizeof(kTexts) / sizeof(kTexts[0]) && result != 1)
        return kTexts[result];
    // This one code is outside the table's range and gets its own text.
    if (result == 33)
        return " There are still buffers in the queue ";
    return " unspecified error ";
}

void COnsetDetect::ShowError(const char* call, MMRESULT result)
{
    // Shown as a top-most modal box; QueueBuffer calls it on the thread that opens the device.
    m_strLastMessage = CString("Function ") + call + "returned: " + ErrorText(result);
    ::MessageBox(nullptr, m_strLastMessage, "OnsetDetect Error", MB_OK | MB_ICONERROR | MB_TOPMOST);
}
