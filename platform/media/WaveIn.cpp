// waveIn over the capture streams of AudioInput.h. Captured bytes fill the queued buffers in
// order on the capture's thread; the device's own thread reports full buffers, so a callback
// may queue a buffer again (or stop) without holding up the capture. What arrives while no
// buffer is queued waits for the next one: after the process was kept off the processor, the
// server hands over everything it kept at once, before the callbacks had a chance to queue the
// buffers they got back.
#include "platform/media/MmSystem.h"

#include "platform/base/WindowPost.h"
#include "platform/media/AudioInput.h"
#include "platform/media/MmSystem_p.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace pellix::media;

struct pellix_handle_HWAVEIN {
    PcmFormat format;
    int deviceIndex = 0;
    std::unique_ptr<AudioSource> source;
    DWORD callbackType = CALLBACK_NULL;
    DWORD_PTR callback = 0;
    DWORD_PTR instance = 0;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::set<WAVEHDR*> prepared;
    std::deque<WAVEHDR*> queue; // added and not yet returned, the one filling first
    std::deque<std::pair<UINT, WAVEHDR*>> reports;
    std::vector<uint8_t> backlog; // captured and not yet in a buffer, oldest first
    bool delivering = false;
    bool running = false;
    bool stopThread = false;
    // Whole frames taken from the capture for the buffers, in one or still waiting: the position.
    // Counting those that wait keeps a mark taken now at the place in the recording where the
    // next frame lands. What the bound drops never lands anywhere and does not count; what a
    // stop drops was recorded, and the position does not go back.
    uint64_t frames = 0;
    std::thread thread;

    void Report(UINT message, WAVEHDR* header)
    {
        reports.emplace_back(message, header);
        wake.notify_all();
    }

    // Returns the buffer at the front as done (lock held).
    void ReturnFront()
    {
        WAVEHDR* header = queue.front();
        queue.pop_front();
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Report(WIM_DATA, header);
    }

    void Deliver(UINT message, WAVEHDR* header)
    {
        if (callbackType == CALLBACK_FUNCTION && callback)
            reinterpret_cast<LPWAVEINCALLBACK>(callback)(this, message, instance, reinterpret_cast<DWORD_PTR>(header), 0);
        else if (callbackType == CALLBACK_WINDOW && callback)
            pellix::PostToWindow(reinterpret_cast<HWND>(callback), message, reinterpret_cast<WPARAM>(this),
                                 reinterpret_cast<LPARAM>(header));
    }

    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopThread || !reports.empty(); });
            if (reports.empty())
                return;
            const auto [message, header] = reports.front();
            reports.pop_front();
            delivering = true;
            lock.unlock();
            Deliver(message, header);
            lock.lock();
            delivering = false;
            idle.notify_all();
        }
    }

    // The backlog keeps this many seconds; past that the oldest frames go, as a server's own
    // record queue does when nobody reads it.
    static constexpr uint64_t kBacklogSeconds = 5;

    void OnData(const uint8_t* data, size_t size)
    {
        std::lock_guard lock(mutex);
        if (!running || size == 0)
            return;
        const size_t align = format.BlockAlign();
        const size_t whole = backlog.size() / align;
        backlog.insert(backlog.end(), data, data + size);
        frames += backlog.size() / align - whole;
        const auto limit = static_cast<size_t>(uint64_t{format.samplesPerSec} * align * kBacklogSeconds);
        if (backlog.size() > limit) {
            // Whole frames, so the rest stays in step; only those beyond the limit, so a frame's
            // first half alone never takes a frame off the position.
            size_t drop = backlog.size() - limit;
            drop -= drop % align;
            backlog.erase(backlog.begin(), backlog.begin() + static_cast<std::ptrdiff_t>(drop));
            frames -= drop / align;
        }
        Fill();
    }

    // Moves whole frames from the backlog into the queued buffers in order, returning each
    // buffer that has no room for another frame (lock held).
    void Fill()
    {
        const size_t align = format.BlockAlign();
        size_t taken = 0;
        while (!queue.empty() && backlog.size() - taken >= align) {
            WAVEHDR* header = queue.front();
            const size_t room = header->dwBufferLength - header->dwBytesRecorded;
            size_t n = std::min(room, backlog.size() - taken);
            n -= n % align;
            if (n == 0) {
                ReturnFront(); // a buffer too small for one more frame
                continue;
            }
            std::memcpy(header->lpData + header->dwBytesRecorded, backlog.data() + taken, n);
            header->dwBytesRecorded += static_cast<DWORD>(n);
            taken += n;
            if (header->dwBytesRecorded + align > header->dwBufferLength)
                ReturnFront();
        }
        backlog.erase(backlog.begin(), backlog.begin() + static_cast<std::ptrdiff_t>(taken));
    }

    // Stops the capture (no data arrives after it); the lock is not held.
    void StopCapture()
    {
        {
            std::lock_guard lock(mutex);
            running = false;
        }
        if (source)
            source->Stop();
        // What no buffer took before the stop is not handed to buffers queued after it.
        std::lock_guard lock(mutex);
        backlog.clear();
    }
};

namespace {

std::vector<InputDevice> Inputs()
{
    return GetAudioBackend()->Inputs();
}

} // namespace

UINT waveInGetNumDevs()
{
    return static_cast<UINT>(Inputs().size());
}

MMRESULT waveInGetDevCapsA(UINT_PTR uDeviceID, LPWAVEINCAPSA pwic, UINT cbwic)
{
    if (!pwic || cbwic < sizeof(WAVEINCAPSA))
        return MMSYSERR_INVALPARAM;
    const auto inputs = Inputs();
    if (inputs.empty())
        return MMSYSERR_NODRIVER;
    const bool mapper = uDeviceID == WAVE_MAPPER || uDeviceID == static_cast<UINT_PTR>(-1);
    if (!mapper && uDeviceID >= inputs.size())
        return MMSYSERR_BADDEVICEID;
    const InputDevice& device = inputs[mapper ? 0 : uDeviceID];
    FillWaveCaps(*pwic, device.friendlyName);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInOpen(HWAVEIN* phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                    DWORD fdwOpen)
{
    if (!pwfx)
        return MMSYSERR_INVALPARAM;
    const DWORD callbackType = fdwOpen & CALLBACK_TYPEMASK;
    if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_FUNCTION && callbackType != CALLBACK_WINDOW)
        return MMSYSERR_INVALFLAG;
    PcmFormat format;
    if (!WavePcmFormat(*pwfx, format))
        return WAVERR_BADFORMAT;
    std::string device;
    int deviceIndex = 0;
    if (uDeviceID != WAVE_MAPPER) {
        deviceIndex = static_cast<int>(uDeviceID);
        const auto inputs = Inputs();
        if (uDeviceID >= inputs.size())
            return inputs.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
        device = inputs[uDeviceID].name;
    }
    if (fdwOpen & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!phwi)
        return MMSYSERR_INVALPARAM;
    auto handle = std::make_unique<pellix_handle_HWAVEIN>();
    handle->format = format;
    handle->deviceIndex = deviceIndex;
    handle->source = OpenCapture(device, format);
    if (!handle->source)
        return MMSYSERR_NODRIVER;
    handle->callbackType = callbackType;
    handle->callback = dwCallback;
    handle->instance = dwInstance;
    HWAVEIN hwi = handle.get();
    hwi->thread = std::thread([hwi] { hwi->Run(); });
    {
        std::lock_guard lock(hwi->mutex);
        hwi->Report(WIM_OPEN, nullptr);
    }
    *phwi = handle.release();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    if (!hwi)
        return MMSYSERR_INVALHANDLE;
    if (!pwh || cbwh < sizeof(WAVEHDR) || !pwh->lpData || pwh->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(hwi->mutex);
    if (pwh->dwFlags & WHDR_INQUEUE && hwi->prepared.count(pwh))
        return WAVERR_STILLPLAYING;
    hwi->prepared.insert(pwh);
    pwh->dwFlags = (pwh->dwFlags & ~(WHDR_DONE | WHDR_INQUEUE)) | WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    if (!hwi)
        return MMSYSERR_INVALHANDLE;
    if (!pwh || cbwh < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(hwi->mutex);
    if (std::find(hwi->queue.begin(), hwi->queue.end(), pwh) != hwi->queue.end())
        return WAVERR_STILLPLAYING;
    hwi->prepared.erase(pwh);
    pwh->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    if (!hwi)
        return MMSYSERR_INVALHANDLE;
    if (!pwh || cbwh < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(hwi->mutex);
    if (!hwi->prepared.count(pwh))
        return WAVERR_UNPREPARED;
    if (std::find(hwi->queue.begin(), hwi->queue.end(), pwh) != hwi->queue.end())
        return WAVERR_STILLPLAYING;
    pwh->dwBytesRecorded = 0;
    pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    hwi->queue.push_back(pwh);
    // A buffer too small for one frame comes back only with new data, as it did before frames
    // could wait: handed back here, a callback that queues it again would never stop.
    if (pwh->dwBufferLength >= hwi->format.BlockAlign())
        hwi->Fill();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN hwi)
{
    if (!hwi)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard lock(hwi->mutex);
        if (hwi->running)
            return MMSYSERR_NOERROR;
        hwi->running = true;
    }
    const bool started = hwi->source->Start(
        [hwi](const uint8_t* data, size_t size, int64_t) { hwi->OnData(data, size); },
        [hwi] {
            // A vanished device: what was recorded comes back, nothing more arrives.
            std::lock_guard lock(hwi->mutex);
            hwi->running = false;
            if (!hwi->queue.empty() && hwi->queue.front()->dwBytesRecorded > 0)
                hwi->ReturnFront();
        });
    if (!started) {
        std::lock_guard lock(hwi->mutex);
        hwi->running = false;
        return MMSYSERR_ERROR;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStop(HWAVEIN hwi)
{
    if (!hwi)
        return MMSYSERR_INVALHANDLE;
    hwi->StopCapture();
    std::lock_guard lock(hwi->mutex);
    if (!hwi->queue.empty() && hwi->queue.front()->dwBytesRecorded > 0)
        hwi->ReturnFront();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN hwi)
{
    if (!hwi)
        return MMSYSERR_INVALHANDLE;
    hwi->StopCapture();
    std::lock_guard lock(hwi->mutex);
    while (!hwi->queue.empty())
        hwi->ReturnFront();
    hwi->frames = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN hwi)
{
    if (!hwi)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard lock(hwi->mutex);
        if (!hwi->queue.empty())
            return WAVERR_STILLPLAYING;
    }
    hwi->StopCapture();
    {
        std::lock_guard lock(hwi->mutex);
        hwi->Report(WIM_CLOSE, nullptr);
        hwi->stopThread = true;
        hwi->wake.notify_all();
    }
    // The thread delivers what is reported (WIM_CLOSE last) and ends; nothing runs after this.
    hwi->thread.join();
    delete hwi;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetPosition(HWAVEIN hwi, LPMMTIME pmmt, UINT cbmmt)
{
    if (!hwi)
        return MMSYSERR_INVALHANDLE;
    if (!pmmt || cbmmt < sizeof(UINT) + sizeof(DWORD))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(hwi->mutex);
    const uint64_t frames = hwi->frames;
    switch (pmmt->wType) {
    case TIME_SAMPLES:
        pmmt->u.sample = static_cast<DWORD>(frames);
        break;
    case TIME_BYTES:
        pmmt->u.cb = static_cast<DWORD>(frames * hwi->format.BlockAlign());
        break;
    default:
        // Other forms are given in milliseconds, as the platform does for what a driver lacks.
        pmmt->wType = TIME_MS;
        pmmt->u.ms = static_cast<DWORD>(frames * 1000 / hwi->format.samplesPerSec);
        break;
    }
    return MMSYSERR_NOERROR;
}

int pellix::media::WaveInDeviceIndex(HWAVEIN hwi)
{
    return hwi ? hwi->deviceIndex : -1;
}
