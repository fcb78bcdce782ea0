/*
 * Loops the sound input back to the sound output with 8-bit mono PCM through the wave mapper.
 * OpenAudioDevice opens both devices, allocates the buffer pairs, pauses the output and posts
 * WM_LOOP messages that queue input buffers, start recording and write the first output buffer. On
 * each WIM_DATA the input callback calls CopyAddBufferOutput, which copies the block into a free
 * output buffer and posts messages to write that buffer and requeue the input buffer. Bits 0x10
 * and 0x20 of dwUser mark a buffer as queued; OutputDone clears them when the output device
 * returns the buffer. Enable turns the writing of output buffers on or off.
 */
#include "core/classes/audio/AbstractAudioinClass.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CAudioLoop, CWinThread)

BEGIN_MESSAGE_MAP(CAudioLoop, CWinThread)
ON_THREAD_MESSAGE(CAudioLoop::WM_LOOP, OnMyWmNotify)
END_MESSAGE_MAP()

namespace {

// The instance value is the CAudioLoop passed to waveInOpen; only WIM_DATA, a filled input block,
// is forwarded, so open and close notices are ignored.
void CALLBACK_In(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR)
{
    if (message == WIM_DATA)
        reinterpret_cast<CAudioLoop*>(instance)->CopyAddBufferOutput(reinterpret_cast<WAVEHDR*>(header));
}

void CALLBACK_Out(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR header, DWORD_PTR)
{
    // Clearing the queued bits in OutputDone lets CopyAddBufferOutput reuse the buffer; a null
    // header is skipped.
    if ((message == WOM_DONE || message == WOM_CLOSE) && header)
        CAudioLoop::OutputDone(reinterpret_cast<WAVEHDR*>(header));
}

} // namespace

CAudioLoop::CAudioLoop() = default;

CAudioLoop::~CAudioLoop() { CloseAudioDevice(); }

// Runs on the loop thread, so the devices are prepared, queued, written and started there in the
// order the messages were posted.
void CAudioLoop::OnMyWmNotify(WPARAM wParam, LPARAM lParam)
{
    auto* header = reinterpret_cast<WAVEHDR*>(lParam);
    switch (wParam) {
    case 0:
        CloseAudioDevice();
        // The devices are closed before the thread's message loop ends, so no buffer is still
        // queued when the thread stops.
        PostThreadMessage(WM_QUIT, 0, 0);
        break;
    case 1:
        if (header && m_hWaveIn) {
            waveInPrepareHeader(m_hWaveIn, header, sizeof(WAVEHDR));
            // Keeps bits 0xE0, clears the low bits and sets 0x10 to mark the header as queued for
            // input.
            header->dwUser = (header->dwUser & 0xE0u) | 0x10u;
            waveInAddBuffer(m_hWaveIn, header, sizeof(WAVEHDR));
        }
        break;
    case 2:
        // While output is disabled the header is not written and gets no 0x20 bit, so it stays
        // free for the next block.
        if (header && m_bOutputEnabled && m_hWaveOut) {
            header->dwUser |= 0x20u;
            waveOutPrepareHeader(m_hWaveOut, header, sizeof(WAVEHDR));
            waveOutWrite(m_hWaveOut, header, sizeof(WAVEHDR));
        }
        break;
    case 3:
        if (m_hWaveIn)
            waveInStart(m_hWaveIn);
        break;
    case 4:
        OpenAudioDevice(2.0);
        break;
    default:
        break;
    }
}

// Example with the default 22050 Hz and 2.0 seconds: each input buffer holds 44100 zeroed bytes
// and each output buffer 88200 bytes. dwUser starts as the buffer's index.
void CAudioLoop::Initialise(DWORD inputBytes)
{
    for (UINT i = 0; i < m_nBuffers; ++i) {
        m_InHeaders[i] = WAVEHDR{};
        m_InHeaders[i].lpData = new char[inputBytes]();
        m_InHeaders[i].dwBufferLength = inputBytes;
        m_InHeaders[i].dwUser = i;
        // The half of an output buffer that no input block fills plays as 8-bit silence.
        m_OutHeaders[i] = WAVEHDR{};
        m_OutHeaders[i].lpData = new char[2 * inputBytes];
        std::memset(m_OutHeaders[i].lpData, 0x80, 2 * inputBytes);
        m_OutHeaders[i].dwBufferLength = 2 * inputBytes;
        m_OutHeaders[i].dwUser = i;
    }
}

// Zeroing the headers leaves lpData null, so a second call, as from the destructor after message
// 0, deletes only null pointers.
void CAudioLoop::Uninitalise()
{
    for (UINT i = 0; i < m_nBuffers; ++i) {
        delete[] m_InHeaders[i].lpData;
        delete[] m_OutHeaders[i].lpData;
        m_InHeaders[i] = WAVEHDR{};
        m_OutHeaders[i] = WAVEHDR{};
    }
}

MMRESULT CAudioLoop::OpenAudioDevice(double seconds)
{
    WAVEINCAPS caps{};
    // A failing capability query of the wave mapper is returned before anything is opened.
    MMRESULT result = waveInGetDevCaps(WAVE_MAPPER, &caps, sizeof caps);
    if (result != MMSYSERR_NOERROR)
        return result;
    m_Format = WAVEFORMATEX{};
    m_Format.wFormatTag = WAVE_FORMAT_PCM;
    m_Format.nChannels = 1;
    m_Format.wBitsPerSample = 8;
    m_Format.nSamplesPerSec = m_nSampleRate;
    // One channel of 8-bit samples makes one byte per sample, so the byte rate equals the sample
    // rate.
    m_Format.nBlockAlign = 1;
    m_Format.nAvgBytesPerSec = m_nSampleRate;
    result = waveInOpen(&m_hWaveIn, WAVE_MAPPER, &m_Format, reinterpret_cast<DWORD_PTR>(&CALLBACK_In),
                        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        m_hWaveIn = nullptr;
        return result;
    }
    result = waveOutOpen(&m_hWaveOut, WAVE_MAPPER, &m_Format, reinterpret_cast<DWORD_PTR>(&CALLBACK_Out),
                         reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        // The input device is closed again when the output cannot open, so a failed call leaves
        // both handles null.
        waveInClose(m_hWaveIn);
        m_hWaveIn = nullptr;
        m_hWaveOut = nullptr;
        return result;
    }
    Initialise(static_cast<DWORD>(m_nSampleRate * seconds));
    // The output starts paused; CopyAddBufferOutput restarts it once blocks arrive.
    waveOutPause(m_hWaveOut);
    m_bPaused = true;
    // Posting queues the first three input buffers before the start message 3, so recording begins
    // with buffers in place.
    for (LPARAM i = 0; i < 3; ++i)
        PostThreadMessage(WM_LOOP, 1, reinterpret_cast<LPARAM>(&m_InHeaders[i]));
    PostThreadMessage(WM_LOOP, 3, 0);
    PostThreadMessage(WM_LOOP, 2, reinterpret_cast<LPARAM>(&m_OutHeaders[0]));
    return MMSYSERR_NOERROR;
}

void CAudioLoop::CopyAddBufferOutput(WAVEHDR* header)
{
    // The first block after Enable(TRUE) only resets the ring to buffer 0 and leaves the output
    // paused; the next block restarts it, so playback starts with a block already queued.
    if (m_bFirstBlock.exchange(false)) {
        m_nNextOut = 0;
    } else if (m_bPaused && m_hWaveOut) {
        waveOutRestart(m_hWaveOut);
        m_bPaused = false;
    }
    // Tries each output buffer at most once, starting at m_nNextOut. Example with four buffers,
    // buffers 0 and 1 busy and m_nNextOut 0: buffer 2 takes the block and the next search starts
    // at 3. When all are busy, the block is dropped.
    for (UINT tries = 0; tries < m_nBuffers; ++tries) {
        WAVEHDR& out = m_OutHeaders[m_nNextOut];
        m_nNextOut = (m_nNextOut + 1) % static_cast<int>(m_nBuffers);
        if ((out.dwUser & 0x30u) != 0)
            continue;
        const DWORD bytes = std::min(header->dwBytesRecorded, out.dwBufferLength);
        std::memcpy(out.lpData, header->lpData, bytes);
        PostThreadMessage(WM_LOOP, 2, reinterpret_cast<LPARAM>(&out));
        break;
    }
    // The input buffer is requeued whether or not an output buffer took its block.
    PostThreadMessage(WM_LOOP, 1, reinterpret_cast<LPARAM>(header));
}

BOOL CAudioLoop::Enable(BOOL on)
{
    m_bOutputEnabled = on != FALSE;
    m_bFirstBlock = on != FALSE;
    // Turning on pauses a running output so that the first-block handling starts playback afresh;
    // turning off only makes message 2 ignore writes.
    if (on && !m_bPaused && m_hWaveOut) {
        waveOutPause(m_hWaveOut);
        m_bPaused = true;
    }
    return TRUE;
}

MMRESULT CAudioLoop::CloseAudioDevice()
{
    MMRESULT result = MMSYSERR_NOERROR;
    // Resetting both devices first returns every queued buffer, which the unprepare calls that
    // follow need.
    if (m_hWaveIn)
        waveInReset(m_hWaveIn);
    if (m_hWaveOut)
        waveOutReset(m_hWaveOut);
    // Stops at the first unprepare failure, and that result becomes the return value and the
    // stored error text.
    for (UINT i = 0; i < m_nBuffers && result == MMSYSERR_NOERROR; ++i) {
        if (m_hWaveIn && (m_InHeaders[i].dwFlags & WHDR_PREPARED))
            result = waveInUnprepareHeader(m_hWaveIn, &m_InHeaders[i], sizeof(WAVEHDR));
        if (result == MMSYSERR_NOERROR && m_hWaveOut && (m_OutHeaders[i].dwFlags & WHDR_PREPARED))
            result = waveOutUnprepareHeader(m_hWaveOut, &m_OutHeaders[i], sizeof(WAVEHDR));
    }
    // Handles are closed, cleared and the buffers freed even after an unprepare failure.
    if (m_hWaveIn)
        waveInClose(m_hWaveIn);
    if (m_hWaveOut)
        waveOutClose(m_hWaveOut);
    m_hWaveIn = nullptr;
    m_hWaveOut = nullptr;
    Uninitalise();
    m_strLastError = GetWaveErrorText(result);
    return result;
}

// Code 1 and any code not listed give the unspecified text.
CString CAudioLoop::GetWaveErrorText(UINT code)
{
    switch (code) {
    case 0: return " no error ";
    case 2: return " device ID out of range ";
    case 3: return " driver failed enable ";
    case 4: return " device already allocated ";
    case 5: return " device handle is invalid ";
    case 6: return " no device driver present ";
    case 7: return " memory allocation error ";
    case 8: return " function isn't supported ";
    case 9: return " error value out of range ";
    case 10: return " invalid flag passed ";
    case 11: return " invalid parameter passed ";
    case 12: return " handle being used simultaneously on another thread (eg callback) ";
    case 13: return " specified alias not found ";
    case 14: return " bad registry database ";
    case 15: return " registry key not found ";
    case 16: return " registry read error ";
    case 17: return " registry write error ";
    case 18: return " registry delete error ";
    case 19: return " registry value not found ";
    case 20: return " driver does not call DriverCallback ";
    case 33: return " There are still buffers in the queue ";
    default: return " unspecified error ";
    }
}
