/*
 * Exercises the wave-out calls on the null output device, which the environment selects and the
 * virtual clock paces. It checks a format query, the prepare, write, done and unprepare order of
 * one header with a function callback, and a reset that finishes queued headers. Callback appends
 * each message and its first parameter to the Reports passed as the instance, so the test can
 * check the order of open, done and close. A queued header can be neither unprepared nor closed
 * until it is done.
 */
#include "platform/media/MmSystem.h"

#include "platform/media/tests/MediaTestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using pellix::media::testing::VirtualClock;

// Callback fills this from the device's side and the test reads it; the mutex covers both.
struct Reports {
    std::mutex mutex;
    std::vector<std::pair<UINT, DWORD_PTR>> messages;
};

// The instance value is the Reports pointer given to waveOutOpen. param1 is kept because WOM_DONE
// carries the finished header there.
void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    auto* reports = reinterpret_cast<Reports*>(instance);
    std::lock_guard lock(reports->mutex);
    reports->messages.push_back({message, param1});
}

TEST(WaveOutCalls, PlayAHeaderWithAFunctionCallback)
{
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    VirtualClock clock;

    // 44100 Hz mono 16-bit gives 88200 bytes per second and a two-byte block.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    WAVEFORMATEX wrong = format;
    // A block align of 3 does not match one channel of 16 bits, so the query must refuse it.
    wrong.nBlockAlign = 3;
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &wrong, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);

    Reports reports;
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Callback),
                          reinterpret_cast<DWORD_PTR>(&reports), CALLBACK_FUNCTION | WAVE_ALLOWSYNC),
              MMSYSERR_NOERROR);
    // At 88200 bytes per second, 8820 bytes last 50 ms.
    std::vector<char> samples(8820); // 50 ms
    WAVEHDR header{};
    header.lpData = samples.data();
    header.dwBufferLength = static_cast<DWORD>(samples.size());
    // A header must be prepared before it can be written.
    EXPECT_EQ(waveOutWrite(out, &header, sizeof header), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_TRUE(header.dwFlags & WHDR_PREPARED);
    ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOERROR);
    // While the block is queued, the header cannot be unprepared and the device cannot be closed.
    EXPECT_EQ(waveOutUnprepareHeader(out, &header, sizeof header), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(out), WAVERR_STILLPLAYING);
    // Should the block never be done, the device lets it go before it and the reports do.
    struct Closer {
        HWAVEOUT& out;
        // Runs its cleanup only when the test leaves before out is cleared. The reset hands the
        // header back before the close, so the device no longer holds the header or reports, both
        // of which live on this stack frame.
        ~Closer()
        {
            if (!out)
                return;
            waveOutReset(out);
            waveOutClose(out);
        }
    } closer{out};

    // Waits for WHDR_DONE while the second lambda advances the virtual clock by 10 each try, which
    // is what lets the null device play the 50 ms. The flag is loaded atomically because the
    // device's side sets it.
    ASSERT_TRUE(pellix::media::testing::Patiently(
        [&] { return (__atomic_load_n(&header.dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE) != 0; },
        [&] { clock.Advance(10); }))
        << "the block was never done";
    EXPECT_EQ(waveOutUnprepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    // Disarms the Closer after a clean close.
    out = nullptr;

    // Expects exactly open, then done for this header, then close, in that order.
    ASSERT_EQ(reports.messages.size(), 3u);
    EXPECT_EQ(reports.messages[0].first, WOM_OPEN);
    EXPECT_EQ(reports.messages[1], std::make_pair(WOM_DONE, reinterpret_cast<DWORD_PTR>(&header)));
    EXPECT_EQ(reports.messages[2].first, WOM_CLOSE);
    unsetenv("PELLIX_AUDIO_OUTPUT");
}

TEST(WaveOutCalls, ResetMarksQueuedHeadersDone)
{
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    VirtualClock clock;
    // 8000 Hz mono 8-bit makes each 8000-byte header one second long. The clock is never advanced,
    // so both headers are still queued when the reset comes.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<char> samples(8000);
    WAVEHDR headers[2]{};
    for (auto& header : headers) {
        header.lpData = samples.data();
        header.dwBufferLength = 8000;
        ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveOutReset(out), MMSYSERR_NOERROR);
    for (auto& header : headers) {
        EXPECT_TRUE(header.dwFlags & WHDR_DONE);
        EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
        EXPECT_EQ(waveOutUnprepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    // A null handle is refused rather than taken as a device.
    EXPECT_EQ(waveOutClose(nullptr), MMSYSERR_INVALHANDLE);
    unsetenv("PELLIX_AUDIO_OUTPUT");
}

} // namespace
