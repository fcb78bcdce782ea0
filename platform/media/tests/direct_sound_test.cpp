/*
 * Drives the DirectSound layer on the null output with a virtual clock. A static 8-bit mono 8000
 * Hz buffer of 800 bytes is filled with silence, its cursor clamped to the data's end, played once
 * from the middle until it stops at its end, then looped until stopped. Last, with no output
 * chosen and the sound server pointed at a missing socket, creation must fail with DSERR_NODRIVER,
 * and PULSE_SERVER is put back as it was.
 */
#include "platform/media/DirectSound.h"
#include "platform/media/tests/MediaTestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(DirectSoundTest, StaticBufferPlaysFromItsCursorOnTheClock)
{
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    pellix::media::testing::VirtualClock clock;
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    DSBUFFERDESC desc{sizeof desc, DSBCAPS_STATIC, 800, 0, &format, GUID_NULL}; // 100 ms
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &data, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(size, 800u);
    // 0x80 is the zero level of unsigned 8-bit PCM.
    std::memset(data, 0x80, size);
    buffer->Unlock(data, size, nullptr, 0);

    ASSERT_EQ(buffer->SetCurrentPosition(5000), DS_OK); // beyond the data: its end
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 800u);
    buffer->SetCurrentPosition(400);
    // From byte 400 the 800-byte buffer has 50 ms left; each try advances the clock 10 ms until
    // the status no longer shows playing.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    EXPECT_TRUE(pellix::media::testing::Patiently(
        [&] {
            buffer->GetStatus(&status);
            return !(status & DSBSTATUS_PLAYING);
        },
        [&] { clock.Advance(10); }))
        << "the buffer played on past its end";
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 800u);

    // Looping goes on until stopped.
    buffer->SetCurrentPosition(0);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // 300 ms of clock time, three times the buffer, with a 2 ms real pause after each step: a
    // one-shot play would have ended long before.
    for (int i = 0; i < 30; ++i) {
        clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    buffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_LOOPING);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    buffer->Release();
    ds->Release();

    // Without an output device there is no DirectSound.
    unsetenv("PELLIX_AUDIO_OUTPUT");
    const char* server = std::getenv("PULSE_SERVER");
    // Copied before setenv, since the pointer getenv gave need not stay valid once the variable
    // changes.
    const std::string saved = server ? server : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/pellix", 1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    if (server)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}

} // namespace
