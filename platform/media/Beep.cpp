/*
 * Plays a tone by handing a block of 16-bit mono samples to a wave-out device and blocking until
 * the device reports it done. Beep builds a sine wave from the requested frequency and duration.
 * PlaySamplesBlocking opens the device with a callback that raises a flag, then prepares and
 * writes a single block. It waits for that flag, then unprepares and closes the device.
 */
#include "platform/media/Beep.h"

#include "platform/media/WaveOut.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace pellix::media {

bool PlaySamplesBlocking(const int16_t* samples, size_t count)
{
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    // Only the Done event sets the flag, and it does so under the mutex, so the waiting thread
    // below cannot miss the change.
    auto device = WaveOutDevice::Open(PcmFormat{1, 44100, 16}, [&](WaveOutDevice::Event event, WaveBlock*) {
        if (event != WaveOutDevice::Event::Done)
            return;
        std::lock_guard lock(mutex);
        done = true;
        doneSignal.notify_all();
    });
    if (!device)
        return false;
    WaveBlock block{reinterpret_cast<const uint8_t*>(samples), static_cast<uint32_t>(count * sizeof(int16_t))};
    if (device->Prepare(&block) != WaveResult::Ok || device->Write(&block) != WaveResult::Ok)
        return false;
    {
        std::unique_lock lock(mutex);
        // Waiting on the predicate covers both spurious wakeups and a Done that arrives before the
        // wait begins.
        doneSignal.wait(lock, [&] { return done; });
    }
    device->Unprepare(&block);
    device->Close();
    return true;
}

} // namespace pellix::media

BOOL Beep(DWORD dwFreq, DWORD dwDuration)
{
    if (dwFreq < 37 || dwFreq > 32767)
        return FALSE;
    constexpr double kRate = 44100.0;
    // Long tones are played in one block; keep it to a sane size (one minute).
    const size_t count = static_cast<size_t>(std::min<DWORD>(dwDuration, 60000)) * 44100 / 1000;
    std::vector<int16_t> samples(count);
    // The phase advances by 2π·f/44100 radians per sample. The amplitude of 30000 stays inside the
    // int16 range of ±32767.
    const double step = 2.0 * M_PI * dwFreq / kRate;
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(30000.0 * std::sin(step * static_cast<double>(i)));
    return pellix::media::PlaySamplesBlocking(samples.data(), samples.size()) ? TRUE : FALSE;
}
