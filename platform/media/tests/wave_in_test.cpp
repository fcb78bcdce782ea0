#include "platform/media/AudioInput.h"
#include "platform/media/MmSystem.h"
#include "platform/media/tests/MediaTestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace pellix::media;
using pellix::media::testing::VirtualClock;

namespace {

struct Reports {
    std::mutex mutex;
    std::vector<std::pair<UINT, DWORD>> messages; // message, bytes recorded
    std::vector<int16_t> samples;
    bool closed = false;
};

void Callback(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    auto* reports = reinterpret_cast<Reports*>(instance);
    std::lock_guard lock(reports->mutex);
    EXPECT_FALSE(reports->closed) << "a report after WIM_CLOSE";
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    reports->messages.push_back({message, header ? header->dwBytesRecorded : 0});
    if (header) {
        const auto* s = reinterpret_cast<const int16_t*>(header->lpData);
        reports->samples.insert(reports->samples.end(), s, s + header->dwBytesRecorded / 2);
    }
    reports->closed = message == WIM_CLOSE;
}

// However a test ends, the device hands its buffers back and closes before they go.
struct Closer {
    HWAVEIN& in;
    ~Closer()
    {
        if (!in)
            return;
        waveInReset(in);
        waveInClose(in);
    }
};

// One scripted input whose samples count up, so order and gaps show in what is recorded.
class WaveInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InputDevice device;
        device.name = "mic";
        device.friendlyName = "Scripted microphone";
        SetAudioBackend(std::make_shared<ScriptedAudioBackend>(
            std::vector<ScriptedAudioBackend::Device>{
                {device, [](uint64_t frame, unsigned) { return static_cast<int16_t>(frame % 30000); }}},
            std::nullopt));
    }
    void TearDown() override { SetAudioBackend(nullptr); }

    // However late a device thread starved on a busy machine catches up, short of a hang.
    template <class F> static bool WaitFor(F condition) { return pellix::media::testing::Patiently(condition); }

    size_t Count(UINT message)
    {
        std::lock_guard lock(m_reports.mutex);
        size_t n = 0;
        for (auto& m : m_reports.messages)
            n += m.first == message;
        return n;
    }

    VirtualClock m_clock;
    Reports m_reports;
};

TEST_F(WaveInTest, BuffersFillInOrderOnTheClockAndComeBackOnReset)
{
    ASSERT_EQ(waveInGetNumDevs(), 1u);
    WAVEINCAPSA caps{};
    ASSERT_EQ(waveInGetDevCaps(WAVE_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Scripted microphone");
    EXPECT_EQ(waveInGetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);

    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, 0, &format, reinterpret_cast<DWORD_PTR>(&Callback),
                         reinterpret_cast<DWORD_PTR>(&m_reports), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<std::vector<char>> bytes(3, std::vector<char>(1600)); // 100 ms each
    std::vector<WAVEHDR> headers(3);
    Closer closer{in};
    for (size_t i = 0; i < headers.size(); ++i) {
        headers[i].lpData = bytes[i].data();
        headers[i].dwBufferLength = 1600;
        EXPECT_EQ(waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
        ASSERT_EQ(waveInPrepareHeader(in, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    m_clock.Advance(150);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 1; }));
    MMTIME position{TIME_SAMPLES, {0}, 0};
    ASSERT_TRUE(WaitFor([&] {
        waveInGetPosition(in, &position, sizeof position);
        return position.u.sample == 1200;
    }));
    EXPECT_TRUE(headers[0].dwFlags & WHDR_DONE);
    EXPECT_EQ(waveInUnprepareHeader(in, &headers[1], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInClose(in), WAVERR_STILLPLAYING);

    // A reset hands back the partly filled buffer and the empty one, and starts the count again.
    ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 3; }));
    for (auto& header : headers) {
        EXPECT_TRUE(header.dwFlags & WHDR_DONE);
        EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
        EXPECT_EQ(waveInUnprepareHeader(in, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveInGetPosition(in, &position, sizeof position), MMSYSERR_NOERROR);
    EXPECT_EQ(position.u.sample, 0u);
    ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    in = nullptr;

    std::lock_guard lock(m_reports.mutex);
    ASSERT_EQ(m_reports.messages.size(), 5u);
    EXPECT_EQ(m_reports.messages[0].first, WIM_OPEN);
    EXPECT_EQ(m_reports.messages[1], std::make_pair(WIM_DATA, DWORD{1600}));
    EXPECT_EQ(m_reports.messages[2], std::make_pair(WIM_DATA, DWORD{800}));
    EXPECT_EQ(m_reports.messages[3], std::make_pair(WIM_DATA, DWORD{0}));
    EXPECT_EQ(m_reports.messages[4].first, WIM_CLOSE);
    // No gap: the samples are the device's frames 0..1199 in order.
    ASSERT_EQ(m_reports.samples.size(), 1200u);
    for (size_t i = 0; i < m_reports.samples.size(); ++i)
        ASSERT_EQ(m_reports.samples[i], static_cast<int16_t>(i)) << i;
}

// A capture the test feeds by hand, on its own thread: what a server hands over after the
// process was stopped for a moment comes in one piece, before any buffer is back.
class HandFedSource final : public AudioSource {
public:
    bool Start(DataCallback data, LostCallback) override
    {
        m_data = std::move(data);
        return true;
    }
    void Stop() override { m_data = nullptr; }
    const char* Kind() const override { return "hand"; }

    // Frames first..first+count-1 (sample = frame % 30000), cut where `cut` bytes say.
    void Feed(uint64_t first, uint64_t count, size_t cut = 0)
    {
        std::vector<int16_t> samples(count);
        for (uint64_t i = 0; i < count; ++i)
            samples[i] = static_cast<int16_t>((first + i) % 30000);
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
        const size_t size = samples.size() * 2;
        if (cut > 0 && cut < size) {
            m_data(bytes, cut, 0);
            m_data(bytes + cut, size - cut, 0);
        } else {
            m_data(bytes, size, 0);
        }
    }

    // Bytes as they come, a frame's first half alone too.
    void FeedBytes(const void* bytes, size_t size) { m_data(static_cast<const uint8_t*>(bytes), size, 0); }

private:
    DataCallback m_data;
};

// Opens 8 kHz 16-bit mono on a hand-fed capture; null when the device did not open.
HandFedSource* OpenHandFed(HWAVEIN& in, Reports& reports)
{
    HandFedSource* source = nullptr;
    SetCaptureFactory([&](const std::string&, const PcmFormat&) {
        auto made = std::make_unique<HandFedSource>();
        source = made.get();
        return made;
    });
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    const MMRESULT opened = waveInOpen(&in, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Callback),
                                       reinterpret_cast<DWORD_PTR>(&reports), CALLBACK_FUNCTION);
    SetCaptureFactory({});
    return opened == MMSYSERR_NOERROR ? source : nullptr;
}

TEST_F(WaveInTest, WhatComesWhileNoBufferIsQueuedWaitsForTheNext)
{
    HWAVEIN in = nullptr;
    HandFedSource* source = OpenHandFed(in, m_reports);
    ASSERT_TRUE(source);
    // 100 frames each, and one for the five seconds the device keeps.
    std::vector<std::vector<char>> bytes{std::vector<char>(200), std::vector<char>(200), std::vector<char>(200),
                                         std::vector<char>(80000)};
    std::vector<WAVEHDR> headers(bytes.size());
    for (size_t i = 0; i < headers.size(); ++i) {
        headers[i].lpData = bytes[i].data();
        headers[i].dwBufferLength = static_cast<DWORD>(bytes[i].size());
        ASSERT_EQ(waveInPrepareHeader(in, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    auto add = [&](size_t i) { ASSERT_EQ(waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR); };
    Closer closer{in};

    add(0);
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    source->Feed(0, 350); // one buffer's worth and 250 frames more
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 1; }));
    // The position counts what waits too: a mark taken now is where the next frame lands in the
    // recording, else an onset measured from it comes out late by what waited.
    MMTIME position{TIME_SAMPLES, {0}, 0};
    ASSERT_EQ(waveInGetPosition(in, &position, sizeof position), MMSYSERR_NOERROR);
    EXPECT_EQ(position.u.sample, 350u);
    add(1);
    add(2);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 3; }));
    add(0); // takes the last 50 frames kept, then a frame cut in two arrives in two pieces
    source->Feed(350, 50, 101);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 4; }));
    // Six seconds with no buffer queued: the newest five wait.
    source->Feed(400, 48000);
    add(3);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 5; }));
    ASSERT_EQ(waveInGetPosition(in, &position, sizeof position), MMSYSERR_NOERROR);
    EXPECT_EQ(position.u.sample, 40400u);
    // A reset drops what no buffer took; buffers queued after it get only what comes then.
    source->Feed(48400, 100);
    ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    add(1);
    source->Feed(60000, 100);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 6; }));

    std::lock_guard lock(m_reports.mutex);
    std::vector<int16_t> expected;
    for (uint64_t frame = 0; frame < 400; ++frame)
        expected.push_back(static_cast<int16_t>(frame % 30000));
    for (uint64_t frame = 8400; frame < 48400; ++frame)
        expected.push_back(static_cast<int16_t>(frame % 30000));
    for (uint64_t frame = 60000; frame < 60100; ++frame)
        expected.push_back(static_cast<int16_t>(frame % 30000));
    ASSERT_EQ(m_reports.samples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(m_reports.samples[i], expected[i]) << i;
}

// With five seconds waiting, a frame that comes in two pieces never moves the position back (a
// start mark taken before would be ahead of it): the oldest frame goes only once the new one is
// whole, and what waits stays in step.
TEST_F(WaveInTest, AFullBacklogTakesAFrameInPiecesWithoutGoingBack)
{
    HWAVEIN in = nullptr;
    HandFedSource* source = OpenHandFed(in, m_reports);
    ASSERT_TRUE(source);
    std::vector<char> bytes(80000);
    WAVEHDR header{};
    header.lpData = bytes.data();
    header.dwBufferLength = static_cast<DWORD>(bytes.size());
    ASSERT_EQ(waveInPrepareHeader(in, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    Closer closer{in};
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    auto position = [&] {
        MMTIME time{TIME_SAMPLES, {0}, 0};
        EXPECT_EQ(waveInGetPosition(in, &time, sizeof time), MMSYSERR_NOERROR);
        return time.u.sample;
    };

    source->Feed(0, 40000);
    EXPECT_EQ(position(), 40000u);
    const int16_t next = 40000 % 30000;
    source->FeedBytes(&next, 1);
    EXPECT_EQ(position(), 40000u);
    source->FeedBytes(reinterpret_cast<const char*>(&next) + 1, 1);
    EXPECT_EQ(position(), 40000u);

    ASSERT_EQ(waveInAddBuffer(in, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 1; }));
    std::lock_guard lock(m_reports.mutex);
    ASSERT_EQ(m_reports.samples.size(), 40000u);
    for (size_t i = 0; i < m_reports.samples.size(); ++i)
        ASSERT_EQ(m_reports.samples[i], static_cast<int16_t>((i + 1) % 30000)) << i;
}

TEST_F(WaveInTest, ABufferTooSmallForAFrameComesBackOnlyWithNewData)
{
    HWAVEIN in = nullptr;
    HandFedSource* source = OpenHandFed(in, m_reports);
    ASSERT_TRUE(source);
    char tinyByte = 0;
    std::vector<char> bytes(20);
    WAVEHDR tiny{};
    tiny.lpData = &tinyByte;
    tiny.dwBufferLength = 1;
    WAVEHDR big{};
    big.lpData = bytes.data();
    big.dwBufferLength = static_cast<DWORD>(bytes.size());
    ASSERT_EQ(waveInPrepareHeader(in, &tiny, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInPrepareHeader(in, &big, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    Closer closer{in};

    ASSERT_EQ(waveInAddBuffer(in, &tiny, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    source->Feed(0, 10);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 1; }));
    // Queued again while the frames still wait, it stays: handed back at once, a callback that
    // queues it again would get it back again without end.
    ASSERT_EQ(waveInAddBuffer(in, &tiny, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_TRUE(tiny.dwFlags & WHDR_INQUEUE);
    // A buffer queued behind it takes what waited.
    ASSERT_EQ(waveInAddBuffer(in, &big, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitFor([&] { return Count(WIM_DATA) == 3; }));

    std::lock_guard lock(m_reports.mutex);
    ASSERT_EQ(m_reports.messages.size(), 4u); // WIM_OPEN first
    EXPECT_EQ(m_reports.messages[1].second, 0u);
    EXPECT_EQ(m_reports.messages[2].second, 0u);
    EXPECT_EQ(m_reports.messages[3].second, 20u);
    ASSERT_EQ(m_reports.samples.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(m_reports.samples[i], static_cast<int16_t>(i)) << i;
}

TEST_F(WaveInTest, RefusesWhatWaveInRefuses)
{
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    WAVEFORMATEX wrong = format;
    wrong.nBlockAlign = 4;
    HWAVEIN in = nullptr;
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &wrong, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    EXPECT_EQ(waveInOpen(&in, 5, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, 0, 0, 0x00050000u), MMSYSERR_INVALFLAG);
    EXPECT_EQ(waveInStart(nullptr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInClose(nullptr), MMSYSERR_INVALHANDLE);

    SetAudioBackend(std::make_shared<ScriptedAudioBackend>(std::vector<ScriptedAudioBackend::Device>{}, std::nullopt));
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveInOpen(&in, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
}

TEST(AudioDevicesTest, FriendlyNamesAreMadeUnique)
{
    std::vector<InputDevice> devices(3);
    devices[0].friendlyName = devices[1].friendlyName = devices[2].friendlyName = "USB Mic";
    devices[2].friendlyName = "Line";
    MakeFriendlyNamesUnique(devices);
    EXPECT_EQ(devices[0].friendlyName, "USB Mic");
    EXPECT_EQ(devices[1].friendlyName, "USB Mic (2)");
    EXPECT_EQ(devices[2].friendlyName, "Line");
}

} // namespace
