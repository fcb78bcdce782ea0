// Against the test script's PulseAudio daemon: sink "out" (default output), sink "in" whose
// monitor is the default input. Each test skips without the daemon.
#include "platform/media/AudioInput.h"
#include "platform/media/MmSystem.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("PELLIX_AUDIO_OUTPUT");
        unsetenv("PELLIX_AUDIO_INPUT");
        PELLIX_REQUIRE_SOUND_SERVER();
        m_dir = std::filesystem::temp_directory_path() / ("pellix-sound-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
    }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    std::filesystem::path m_dir;
};

TEST_F(SoundServerTest, DefaultInputComesFirstAndVolumesReadBack)
{
    auto backend = GetAudioBackend();
    const auto inputs = backend->Inputs();
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs[0].name, "in.monitor");
    // Monitors other than the default source are no inputs.
    for (size_t i = 1; i < inputs.size(); ++i)
        EXPECT_EQ(inputs[i].name.find(".monitor"), std::string::npos) << inputs[i].name;
    EXPECT_EQ(waveInGetNumDevs(), inputs.size());
    WAVEINCAPSA caps{};
    ASSERT_EQ(waveInGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(std::string(caps.szPname), inputs[0].friendlyName.substr(0, 31));

    std::mutex mutex;
    std::condition_variable changed;
    int notices = 0;
    const int watch = backend->Watch([&] {
        std::lock_guard lock(mutex);
        ++notices;
        changed.notify_all();
    });
    ASSERT_TRUE(backend->SetInputVolume("in.monitor", 0.5));
    EXPECT_NE(Shell("pactl get-source-volume in.monitor").find(" 50%"), std::string::npos);
    EXPECT_NEAR(backend->Inputs()[0].volume, 0.5, 0.01);
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(2), [&] { return notices > 0; }));
    }
    backend->Unwatch(watch);

    ASSERT_TRUE(backend->Output());
    EXPECT_EQ(backend->Output()->name, "out");
    ASSERT_TRUE(backend->SetOutputVolume(0.25));
    EXPECT_NE(Shell("pactl get-sink-volume out").find(" 25%"), std::string::npos);
    backend->SetInputVolume("in.monitor", 1.0);
    backend->SetOutputVolume(1.0);
}

struct Recording {
    std::mutex mutex;
    std::vector<int16_t> samples;
    bool closed = false;
    std::atomic<bool> requeue{true};
    std::chrono::steady_clock::time_point firstData{};
};

void RecordCallback(HWAVEIN hwi, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    auto* rec = reinterpret_cast<Recording*>(instance);
    if (message == WIM_CLOSE) {
        std::lock_guard lock(rec->mutex);
        rec->closed = true;
        return;
    }
    if (message != WIM_DATA)
        return;
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    {
        std::lock_guard lock(rec->mutex);
        if (rec->samples.empty())
            rec->firstData = std::chrono::steady_clock::now();
        const auto* s = reinterpret_cast<const int16_t*>(header->lpData);
        rec->samples.insert(rec->samples.end(), s, s + header->dwBytesRecorded / 2);
    }
    if (rec->requeue)
        waveInAddBuffer(hwi, header, sizeof(WAVEHDR));
}

TEST_F(SoundServerTest, WaveInRecordsBurstsAtTheirSpacingWithoutGaps)
{
    constexpr uint32_t kRate = 22050;
    const std::vector<double> bursts{0.5, 1.3, 2.2};
    const std::string wav = WriteFile("bursts.wav", PcmWave(ToneBursts(kRate, 2.6, bursts), kRate, 1));

    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
    Recording rec;
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&RecordCallback),
                         reinterpret_cast<DWORD_PTR>(&rec), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<std::vector<char>> buffers(2, std::vector<char>(kRate / 5 * 2)); // two 0.2 s buffers
    std::vector<WAVEHDR> headers(2);
    for (size_t i = 0; i < 2; ++i) {
        headers[i].lpData = buffers[i].data();
        headers[i].dwBufferLength = static_cast<DWORD>(buffers[i].size());
        ASSERT_EQ(waveInPrepareHeader(in, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    ASSERT_EQ(std::system(("paplay --device=in '" + wav + "'").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    rec.requeue = false;
    EXPECT_EQ(waveInClose(in), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    const auto stopped = std::chrono::steady_clock::now();
    MMTIME position{TIME_SAMPLES, {0}, 0};
    ASSERT_EQ(waveInGetPosition(in, &position, sizeof position), MMSYSERR_NOERROR);
    EXPECT_EQ(position.u.sample, 0u); // a reset starts the count again
    for (auto& header : headers)
        EXPECT_EQ(waveInUnprepareHeader(in, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    EXPECT_TRUE(rec.closed);

    // No gaps: from the first full buffer on, what came back covers the time until the reset (the
    // server's idle output starts its monitor late, so the time before the first buffer is not
    // counted).
    const double covered = std::chrono::duration<double>(stopped - rec.firstData).count() + 0.2;
    EXPECT_NEAR(rec.samples.size() / double(kRate), covered, 0.1);
    const auto starts = BurstStarts(rec.samples, kRate);
    ASSERT_EQ(starts.size(), bursts.size());
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(double(starts[i] - starts[0]), (bursts[i] - bursts[0]) * kRate, kRate / 100.0) << i;
}

TEST_F(SoundServerTest, WaveOutIsHeardOnTheOutputsMonitor)
{
    const std::string raw = (m_dir / "heard.raw").string();
    // parec records what reaches "out" while the tone plays.
    FILE* recorder = popen(("exec parec --device=out.monitor --format=s16le --rate=22050 --channels=1 > '" + raw +
                            "' & echo $!")
                               .c_str(),
                           "r");
    ASSERT_TRUE(recorder);
    int pid = 0;
    ASSERT_EQ(fscanf(recorder, "%d", &pid), 1);
    pclose(recorder);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    auto tone = ToneBursts(22050, 0.6, {0.0}, 0.5);
    WAVEHDR header{};
    header.lpData = reinterpret_cast<char*>(tone.data());
    header.dwBufferLength = static_cast<DWORD>(tone.size() * 2);
    ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOERROR);
    for (int i = 0; i < 500 && !(__atomic_load_n(&header.dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(waveOutUnprepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR); // drains what the server still holds
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> heard;
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), 2))
        heard.push_back(s);
    const auto starts = BurstStarts(heard, 22050);
    EXPECT_EQ(starts.size(), 1u) << heard.size() << " samples heard";
}

TEST(NoSoundServerTest, NoDevicesWithinTwoSeconds)
{
    const char* saved = std::getenv("PULSE_SERVER");
    const std::string savedServer = saved ? saved : "";
    const char* savedOut = std::getenv("PELLIX_AUDIO_OUTPUT");
    const std::string savedOutput = savedOut ? savedOut : "";
    const char* savedIn = std::getenv("PELLIX_AUDIO_INPUT");
    const std::string savedInput = savedIn ? savedIn : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/pellix-no-server", 1);
    unsetenv("PELLIX_AUDIO_OUTPUT");
    unsetenv("PELLIX_AUDIO_INPUT");

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    HWAVEIN in = nullptr;
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    EXPECT_FALSE(GetAudioBackend()->Output());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    // Only the environment chooses the null devices.
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    setenv("PELLIX_AUDIO_INPUT", "null", 1);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    EXPECT_EQ(waveInGetNumDevs(), 1u);

    auto restore = [](const char* name, const std::string& value, bool had) {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    };
    restore("PULSE_SERVER", savedServer, saved != nullptr);
    restore("PELLIX_AUDIO_OUTPUT", savedOutput, savedOut != nullptr);
    restore("PELLIX_AUDIO_INPUT", savedInput, savedIn != nullptr);
}

} // namespace
