/*
 * Implements the waveOut calls over a WaveOutDevice. Each handle owns the device, a mutex and a
 * map from the caller's WAVEHDR addresses to WaveBlocks. Prepare creates or reuses a header's
 * block, Write refreshes its data and size and queues it, and Unprepare drops it once the device
 * accepts. On the device's Done event, the block's user field leads back to the header, whose
 * flags are copied before any WOM_DONE reaches the caller. waveOutClose frees the handle only
 * after the device has closed.
 */
#include "platform/media/MmSystem.h"

#include "platform/base/Codepage.h"
#include "platform/media/MmSystem_p.h"
#include "platform/media/WaveOut.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using namespace pellix::media;

// A WAVEHDR is driven through a WaveBlock of its own; the flags are copied back on every change.
struct pellix_handle_HWAVEOUT {
    std::unique_ptr<WaveOutDevice> device;
    std::mutex mutex;
    // Keyed by header address. An entry lives from the first prepare until an unprepare the device
    // accepts, so a header keeps one block across repeated prepares.
    std::map<WAVEHDR*, std::unique_ptr<WaveBlock>> blocks;
};

namespace {

void CopyFlags(WAVEHDR* header, const WaveBlock& block)
{
    // Only the three state bits come from the block; loop bits and any others the caller set are
    // kept.
    DWORD flags = header->dwFlags & ~(WHDR_DONE | WHDR_PREPARED | WHDR_INQUEUE);
    if (block.flags & WaveBlock::Done)
        flags |= WHDR_DONE;
    if (block.flags & WaveBlock::Prepared)
        flags |= WHDR_PREPARED;
    if (block.flags & WaveBlock::InQueue)
        flags |= WHDR_INQUEUE;
    header->dwFlags = flags;
}

MMRESULT ToMm(WaveResult result)
{
    // Passes the WaveResult's numeric value through unchanged as the MMRESULT.
    return static_cast<MMRESULT>(result);
}

} // namespace

bool pellix::media::WavePcmFormat(const WAVEFORMATEX& wfx, PcmFormat& format)
{
    // format is filled in even when the check below fails.
    format = PcmFormat{wfx.nChannels, wfx.nSamplesPerSec, wfx.wBitsPerSample};
    return wfx.wFormatTag == WAVE_FORMAT_PCM && format.IsPlayable() && wfx.nBlockAlign == format.BlockAlign();
}

void pellix::media::CopyName(CHAR* out, size_t size, const std::string& utf8)
{
    std::memset(out, 0, size);
    const std::string text = pellix::Utf8ToCp1252(utf8);
    // The memset leaves the terminator, since at most size - 1 bytes are copied; size must not be
    // 0 or size - 1 wraps.
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

UINT waveOutGetNumDevs()
{
    // Only the default output is offered, as device 0.
    return HaveDefaultOutput() ? 1 : 0;
}

MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (!pwfx)
        return MMSYSERR_INVALPARAM;
    // Only the mapper or device 0 is accepted.
    if (uDeviceID != WAVE_MAPPER && uDeviceID != 0)
        return MMSYSERR_BADDEVICEID;
    const DWORD callbackType = fdwOpen & CALLBACK_TYPEMASK;
    if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_FUNCTION)
        return MMSYSERR_INVALFLAG;
    PcmFormat format;
    if (!WavePcmFormat(*pwfx, format))
        return WAVERR_BADFORMAT;
    // A query checks the format and opens nothing, so phwo may be null here.
    if (fdwOpen & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!phwo)
        return MMSYSERR_INVALPARAM;

    auto handle = std::make_unique<pellix_handle_HWAVEOUT>();
    // Taken before release so callbacks report the same pointer the caller gets as its handle.
    HWAVEOUT hwo = handle.get();
    WaveOutDevice::Callback callback;
    if (callbackType == CALLBACK_FUNCTION && dwCallback) {
        auto function = reinterpret_cast<LPWAVECALLBACK>(dwCallback);
        callback = [function, hwo, dwInstance](WaveOutDevice::Event event, WaveBlock* block) {
            switch (event) {
            case WaveOutDevice::Event::Opened:
                function(hwo, WOM_OPEN, dwInstance, 0, 0);
                break;
            case WaveOutDevice::Event::Closed:
                function(hwo, WOM_CLOSE, dwInstance, 0, 0);
                break;
            case WaveOutDevice::Event::Done: {
                // user holds the header address set by waveOutPrepareHeader.
                auto* header = reinterpret_cast<WAVEHDR*>(block->user);
                CopyFlags(header, *block);
                function(hwo, WOM_DONE, dwInstance, reinterpret_cast<DWORD_PTR>(header), 0);
                break;
            }
            }
        };
    } else {
        // Without a caller function the flags are still copied, so a caller polling WHDR_DONE sees
        // it.
        callback = [](WaveOutDevice::Event event, WaveBlock* block) {
            if (event == WaveOutDevice::Event::Done)
                CopyFlags(reinterpret_cast<WAVEHDR*>(block->user), *block);
        };
    }
    WaveResult result = WaveResult::Ok;
    handle->device = WaveOutDevice::Open(format, std::move(callback), {}, &result);
    // On failure the unique_ptr frees the handle and *phwo is left untouched.
    if (!handle->device)
        return ToMm(result);
    *phwo = handle.release();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    if (!hwo)
        return MMSYSERR_INVALHANDLE;
    // A zero-length buffer may have a null lpData.
    if (!pwh || cbwh < sizeof(WAVEHDR) || (pwh->dwBufferLength && !pwh->lpData))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(hwo->mutex);
    // operator[] inserts an empty entry on the first prepare of this header.
    auto& block = hwo->blocks[pwh];
    if (!block)
        block = std::make_unique<WaveBlock>();
    block->data = reinterpret_cast<const uint8_t*>(pwh->lpData);
    block->size = pwh->dwBufferLength;
    block->user = reinterpret_cast<uintptr_t>(pwh);
    const MMRESULT result = ToMm(hwo->device->Prepare(block.get()));
    // Flags are copied back even when Prepare failed.
    CopyFlags(pwh, *block);
    return result;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    if (!hwo)
        return MMSYSERR_INVALHANDLE;
    if (!pwh || cbwh < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(hwo->mutex);
    auto it = hwo->blocks.find(pwh);
    if (it == hwo->blocks.end())
        return MMSYSERR_NOERROR;
    const WaveResult result = hwo->device->Unprepare(it->second.get());
    CopyFlags(pwh, *it->second);
    // A refused unprepare keeps the block, so the header stays tied to it.
    if (result == WaveResult::Ok)
        hwo->blocks.erase(it);
    return ToMm(result);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    if (!hwo)
        return MMSYSERR_INVALHANDLE;
    if (!pwh || cbwh < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    WaveBlock* block = nullptr;
    {
        // The lock covers only the map lookup and block fields; Write runs outside it.
        std::lock_guard lock(hwo->mutex);
        auto it = hwo->blocks.find(pwh);
        if (it == hwo->blocks.end())
            return WAVERR_UNPREPARED;
        block = it->second.get();
        // The caller may have refilled or resized the buffer since preparing it.
        block->data = reinterpret_cast<const uint8_t*>(pwh->lpData);
        block->size = pwh->dwBufferLength;
    }
    // INQUEUE is set and DONE cleared before the block reaches the device; INQUEUE is taken back
    // if Write refuses it.
    pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    const WaveResult result = hwo->device->Write(block);
    if (result != WaveResult::Ok)
        pwh->dwFlags &= ~WHDR_INQUEUE;
    return ToMm(result);
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    if (!hwo)
        return MMSYSERR_INVALHANDLE;
    return ToMm(hwo->device->Reset());
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    if (!hwo)
        return MMSYSERR_INVALHANDLE;
    const WaveResult result = hwo->device->Close();
    if (result != WaveResult::Ok)
        return ToMm(result);
    // Frees the device and any blocks still mapped; a failed close leaves the handle usable.
    delete hwo;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT hwo)
{
    if (!hwo)
        return MMSYSERR_INVALHANDLE;
    return ToMm(hwo->device->Pause());
}

MMRESULT waveOutRestart(HWAVEOUT hwo)
{
    if (!hwo)
        return MMSYSERR_INVALHANDLE;
    return ToMm(hwo->device->Restart());
}

MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc)
{
    // Accepts WAVE_MAPPER, -1 widened to UINT_PTR, and device 0.
    if (uDeviceID != WAVE_MAPPER && uDeviceID != static_cast<UINT_PTR>(-1) && uDeviceID != 0)
        return MMSYSERR_BADDEVICEID;
    if (!HaveDefaultOutput())
        return MMSYSERR_NODRIVER;
    if (!pwoc || cbwoc < sizeof(WAVEOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    FillWaveCaps(*pwoc, "Default output");
    return MMSYSERR_NOERROR;
}
