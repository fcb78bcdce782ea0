// Against the test script's PulseAudio daemon: sink "out" (default output), sink "in" whose
// monitor is the default input. Each test skips without the daemon.
#include "platform/base/WindowPost.h"
#include "platform/media/AudioInput.h"
#include "platform/media/FilterBase.h"
#include "platform/media/MmSystem.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/media/tests/ServerPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <algorithm>
#include <csignal>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

// Runs each test against the live sound server. The variables that would choose the null devices
// are cleared first, and the test is skipped when no server is reached.
class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the check so that the backend, not the null devices, answers.
        unsetenv("PELLIX_AUDIO_OUTPUT");
        unsetenv("PELLIX_AUDIO_INPUT");
        PELLIX_REQUIRE_SOUND_SERVER();
        // Assigned only after the skip check, so a skipped test leaves m_dir empty and TearDown
        // removes nothing.
        m_dir = std::filesystem::temp_directory_path() / ("pellix-sound-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
    }

    // Writes bytes into the test's directory and returns the path for a player or a source filter
    // to open.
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
    // The default input must be listed first.
    EXPECT_EQ(inputs[0].name, "in.monitor");
    // Monitors other than the default source are no inputs.
    for (size_t i = 1; i < inputs.size(); ++i)
        EXPECT_EQ(inputs[i].name.find(".monitor"), std::string::npos) << inputs[i].name;
    // The wave-in device count must match the backend's input list one to one.
    EXPECT_EQ(waveInGetNumDevs(), inputs.size());
    WAVEINCAPSA caps{};
    ASSERT_EQ(waveInGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    // Device names are cut to 31 characters, the caps field's room less its terminating null.
    EXPECT_EQ(std::string(caps.szPname), inputs[0].friendlyName.substr(0, 31));

    std::mutex mutex;
    std::condition_variable changed;
    int notices = 0;
    // Counts the backend's change notices. The condition variable lets the test wait for the first
    // notice after it sets the volume.
    const int watch = backend->Watch([&] {
        std::lock_guard lock(mutex);
        ++notices;
        changed.notify_all();
    });
    ASSERT_TRUE(backend->SetInputVolume("in.monitor", 0.5));
    // The server, asked through pactl, must report the volume that was set.
    EXPECT_NE(Shell("pactl get-source-volume in.monitor").find(" 50%"), std::string::npos);
    EXPECT_NEAR(backend->Inputs()[0].volume, 0.5, 0.01);
    {
        std::unique_lock lock(mutex);
        // The notice may come after the setter returns, so the test waits up to kPatienceMs for
        // it.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return notices > 0; }));
    }
    backend->Unwatch(watch);

    ASSERT_TRUE(backend->Output());
    EXPECT_EQ(backend->Output()->name, "out");
    ASSERT_TRUE(backend->SetOutputVolume(0.25));
    EXPECT_NE(Shell("pactl get-sink-volume out").find(" 25%"), std::string::npos);
    // Puts both volumes back to full so later tests start from that level.
    backend->SetInputVolume("in.monitor", 1.0);
    backend->SetOutputVolume(1.0);
}

// RecordCallback fills this on the device's side. requeue is atomic because the test clears it
// from its own thread while callbacks may still run.
struct Recording {
    std::mutex mutex;
    std::vector<int16_t> samples;
    bool closed = false;
    std::atomic<bool> requeue{true};
};

// On WIM_DATA, appends the recorded 16-bit samples (bytes recorded over two) and hands the same
// header back while requeue is set, which keeps the eight buffers circulating. WIM_CLOSE only
// marks the recording closed, and other messages are ignored.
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
        const auto* s = reinterpret_cast<const int16_t*>(header->lpData);
        rec->samples.insert(rec->samples.end(), s, s + header->dwBytesRecorded / 2);
    }
    if (rec->requeue)
        waveInAddBuffer(hwi, header, sizeof(WAVEHDR));
}

TEST_F(SoundServerTest, WaveInRecordsBurstsAtTheirSpacingWithoutGaps)
{
    constexpr uint32_t kRate = 22050;
    // Burst times, in seconds, inside a 2.6 s sound.
    const std::vector<double> bursts{0.5, 1.3, 2.2};
    const auto sound = ToneBursts(kRate, 2.6, bursts);

    // 22050 Hz mono 16-bit gives 44100 bytes per second and two-byte blocks.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
    Recording rec;
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&RecordCallback),
                         reinterpret_cast<DWORD_PTR>(&rec), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    // Eight 0.2 s buffers, requeued from the callback; what comes while none is queued waits for
    // the next one, so a process kept from the processor for a moment loses nothing here.
    constexpr size_t kBuffers = 8;
    // kRate / 5 is 4410 samples of two bytes each, so each buffer is 8820 bytes, or 0.2 s.
    std::vector<std::vector<char>> buffers(kBuffers, std::vector<char>(kRate / 5 * 2));
    std::vector<WAVEHDR> headers(kBuffers);
    // However the test ends, the device stops writing into the headers before they go.
    struct Closer {
        HWAVEIN& in;
        Recording& rec;
        std::vector<WAVEHDR>& headers;
        // Armed only while in is set. It stops requeueing first so the reset can return every
        // header, then unprepares them and closes the device, all before buffers and headers go
        // with this frame.
        ~Closer()
        {
            if (!in)
                return;
            rec.requeue = false;
            waveInReset(in);
            for (auto& header : headers)
                waveInUnprepareHeader(in, &header, sizeof(WAVEHDR));
            waveInClose(in);
        }
    } closer{in, rec, headers};
    for (size_t i = 0; i < kBuffers; ++i) {
        headers[i].lpData = buffers[i].data();
        headers[i].dwBufferLength = static_cast<DWORD>(buffers[i].size());
        ASSERT_EQ(waveInPrepareHeader(in, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    // Plays the sound into sink "in", whose monitor is the default input being recorded.
    ServerPlayer player("in", kRate);
    ASSERT_TRUE(PlaysThrough(player, sound));
    // The server hands the capture over late on a busy machine: wait until the last burst is in.
    ASSERT_TRUE(pellix::WaitUntil(
        [&] {
            std::lock_guard lock(rec.mutex);
            // Runs BurstStarts over what has arrived so far; the wait ends once every played burst
            // shows.
            return BurstStarts(rec.samples, kRate).size() >= bursts.size();
        },
        kPatienceMs))
        << "recorded " << BurstStarts(rec.samples, kRate).size() << " bursts";
    // Stops requeueing so that the reset below returns the headers for good.
    rec.requeue = false;
    // Buffers are still queued, so the close is refused until the reset returns them.
    EXPECT_EQ(waveInClose(in), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    MMTIME position{TIME_SAMPLES, {0}, 0};
    ASSERT_EQ(waveInGetPosition(in, &position, sizeof position), MMSYSERR_NOERROR);
    EXPECT_EQ(position.u.sample, 0u); // a reset starts the count again
    for (auto& header : headers)
        EXPECT_EQ(waveInUnprepareHeader(in, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    in = nullptr;
    // The close must have delivered WIM_CLOSE through the callback.
    EXPECT_TRUE(rec.closed);

    // No gaps: a block lost between two buffers would move every later burst closer to the first.
    ExpectHeardAsPlayed(player, BurstStarts(sound, kRate), BurstStarts(rec.samples, kRate), kRate);
}

TEST_F(SoundServerTest, MonoCaptureOfAStereoSourceHearsTheAverageOfItsChannels)
{
    // A tone on the default input's two channels, the left twice as loud as the right: a mono
    // capture hears it at the average of the two, whatever server mixes (PipeWire's own mix is
    // 3 dB louder than PulseAudio's, the left channel alone louder still).
    constexpr uint32_t kRate = 22050;
    // Amplitudes are on the 16-bit scale. Their average, 6000, gives an expected root mean square
    // of 6000 / √2, about 4243.
    constexpr double kLeft = 8000, kRight = 4000;
    std::vector<int16_t> stereo;
    // Builds 0.6 s of stereo frames with the tone from sample 4410 (0.2 s) to 11025 (0.5 s),
    // leaving quiet on both sides.
    for (size_t i = 0; i < kRate * 6 / 10; ++i) {
        const bool tone = i >= kRate / 5 && i < kRate / 2;
        const double wave = tone ? std::sin(2 * M_PI * 1000.0 * double(i) / kRate) : 0.0;
        stereo.push_back(static_cast<int16_t>(std::lround(kLeft * wave)));
        stereo.push_back(static_cast<int16_t>(std::lround(kRight * wave)));
    }
    const std::string wav = WriteFile("stereo.wav", PcmWave(stereo, kRate, 2));

    // Runs once with 16-bit capture and once with 8-bit capture; both are read onto the 16-bit
    // scale.
    for (uint16_t bits : {16, 8}) {
        SCOPED_TRACE(::testing::Message() << bits << " bits");
        std::mutex mutex;
        std::vector<double> heard; // on the 16-bit scale
        // The empty name is how this test opens the default input, a mono stream at the given bit
        // depth.
        auto capture = OpenCapture("", PcmFormat{1, kRate, bits});
        ASSERT_TRUE(capture);
        ASSERT_TRUE(capture->Start(
            [&](const uint8_t* data, size_t size, int64_t) {
                std::lock_guard lock(mutex);
                // Walks whole samples only. 8-bit samples are unsigned around 128, so (x - 128) *
                // 256 puts them on the 16-bit scale; 16-bit samples are read little-endian.
                for (size_t i = 0; i + bits / 8 <= size; i += bits / 8)
                    heard.push_back(bits == 8 ? (data[i] - 128) * 256.0 : double(int16_t(data[i] | data[i + 1] << 8)));
            },
            [] {}));
        // Plays the stereo file into sink "in".
        ASSERT_TRUE(PlayInto("in", wav));
        // The loud part of what came, once a tenth of a second of quiet follows it.
        auto loud = [&] {
            std::lock_guard lock(mutex);
            // first starts past the end, so when no sample is loud, first is not below last and
            // the result is (0, 0). A single loud sample also gives (0, 0).
            size_t first = heard.size(), last = 0;
            for (size_t i = 0; i < heard.size(); ++i)
                if (std::abs(heard[i]) > 1000) {
                    first = std::min(first, i);
                    last = i;
                }
            // Reports the span only once kRate / 10 = 2205 samples follow the last loud one, so a
            // tone still arriving is not cut short. Otherwise it returns (0, 0), which the wait
            // reads as not yet.
            return first < last && heard.size() > last + kRate / 10 ? std::make_pair(first, last)
                                                                    : std::make_pair(size_t{0}, size_t{0});
        };
        ASSERT_TRUE(pellix::WaitUntil([&] { return loud().second > 0; }, kPatienceMs)) << "the tone never came";
        // Stopped before the measure so heard stops growing before it is read below.
        capture->Stop();
        const auto [first, last] = loud();
        // The root mean square of the tone's middle half: a sine's amplitude over the square root of two.
        double squares = 0;
        // The middle half leaves out the tone's onset and end. For a tone heard from 4410 to
        // 11024, a quarter of 6614 is 1653, so the measure runs from 6063 to 9371.
        const size_t from = first + (last - first) / 4, to = last - (last - first) / 4;
        for (size_t i = from; i < to; ++i)
            squares += heard[i] * heard[i];
        EXPECT_NEAR(std::sqrt(squares / double(to - from)), (kLeft + kRight) / 2 / std::sqrt(2.0), 150.0);
    }
}

TEST_F(SoundServerTest, WaveOutIsHeardOnTheOutputsMonitor)
{
    // What reaches "out" while the tone plays.
    MonitorRecorder recorder(m_dir / "heard.raw", 22050);
    // Recording of the monitor must be running before the tone plays.
    ASSERT_TRUE(recorder.Listening());

    // The sound server offers exactly one wave-out device.
    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    auto tone = ToneBursts(22050, 0.6, {0.0}, 0.5);
    WAVEHDR header{};
    header.lpData = reinterpret_cast<char*>(tone.data());
    // tone holds 16-bit samples, so the byte length is twice its size.
    header.dwBufferLength = static_cast<DWORD>(tone.size() * 2);
    ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOERROR);
    // The done flag is loaded atomically because the device's side sets it.
    ASSERT_TRUE(pellix::WaitUntil(
        [&] { return (__atomic_load_n(&header.dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE) != 0; }, kPatienceMs))
        << "the block was never done";
    EXPECT_EQ(waveOutUnprepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR); // drains what the server still holds
    const auto heard = recorder.Stop();
    // A burst length of 22050 / 2 samples (0.5 s) makes pieces of the tone split by a server stall
    // count as one burst, so exactly one burst must be heard.
    EXPECT_EQ(HeardBurstStarts(heard, 22050, 22050 / 2).size(), 1u) << heard.size() << " samples heard";
}

std::mutex g_postMutex;
std::vector<UINT> g_posts;
// Post hook that records only the message, for counting control-change notices.
BOOL RecordPost(HWND, UINT message, WPARAM, LPARAM)
{
    std::lock_guard lock(g_postMutex);
    g_posts.push_back(message);
    return TRUE;
}

TEST_F(SoundServerTest, MixerSetsTheSinkVolumeAndPostsTheNotice)
{
    pellix::SetWindowPostHooks({&RecordPost, nullptr});
    ASSERT_GE(mixerGetNumDevs(), 1u);
    HMIXER mixer = nullptr;
    // CALLBACK_WINDOW with 0x55 as the window sends change notices through the post hook installed
    // above.
    ASSERT_EQ(mixerOpen(&mixer, 0, DWORD_PTR{0x55}, 0, CALLBACK_WINDOW | MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    ASSERT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                               MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_NOERROR);
    MIXERCONTROLA volume{};
    MIXERLINECONTROLSA controls{sizeof controls, line.dwLineID, {MIXERCONTROL_CONTROLTYPE_VOLUME}, 1, sizeof volume,
                                &volume};
    ASSERT_EQ(mixerGetLineControls(reinterpret_cast<HMIXEROBJ>(mixer), &controls,
                                   MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE),
              MMSYSERR_NOERROR);
    // 32768 of 65535 is just over 0.5, which pactl shows as 50%.
    MIXERCONTROLDETAILS_UNSIGNED value{32768};
    MIXERCONTROLDETAILS details{sizeof details, volume.dwControlID, 1, {nullptr}, sizeof value, &value};
    ASSERT_EQ(mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_OBJECTF_HMIXER),
              MMSYSERR_NOERROR);
    EXPECT_NE(Shell("pactl get-sink-volume out").find(" 50%"), std::string::npos);
    // The notice may arrive after the call returns, so the test waits up to kPatienceMs for it.
    EXPECT_TRUE(pellix::WaitUntil(
        [] {
            std::lock_guard lock(g_postMutex);
            return std::count(g_posts.begin(), g_posts.end(), MM_MIXM_CONTROL_CHANGE) > 0;
        },
        kPatienceMs))
        << "no change notice was posted";
    ASSERT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
    pellix::SetWindowPostHooks({});
    // Puts the sink back to full volume for later tests.
    GetAudioBackend()->SetOutputVolume(1.0);
}

// Keeps what reaches it with the stream times it came with.
class KeepingRenderer final : public FilterBase {
public:
    // One input pin that accepts any PCM format. The rank and renderer answers let the graph treat
    // it as the end of a stream.
    KeepingRenderer() : FilterBase(GUID_NULL) { AddPin(PINDIR_INPUT, u"In"); }
    int StreamRank() const override { return RankSink; }
    bool IsRenderer() const override { return true; }
    bool CanAccept(Pin*, const MediaFormat& format) override { return format.IsPcm(); }
    // Notes where each chunk begins, in samples, together with the stream start time it came with,
    // then appends its 16-bit samples. The end time is not kept.
    HRESULT Receive(Pin*, const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME) override
    {
        std::lock_guard lock(mutex);
        chunks.push_back({samples.size(), start});
        const auto* s = reinterpret_cast<const int16_t*>(data);
        samples.insert(samples.end(), s, s + size / 2);
        return S_OK;
    }
    std::mutex mutex;
    std::vector<int16_t> samples;
    std::vector<std::pair<size_t, REFERENCE_TIME>> chunks; // first sample, stream time
};

// Creates a COM object and returns it as T. A failed creation fails the test through EXPECT_EQ,
// and the function returns whatever out holds.
template <class T> T* Make(REFCLSID clsid, REFIID iid)
{
    T* out = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&out)), S_OK);
    return out;
}

TEST_F(SoundServerTest, CaptureFilterStampsBurstsOnTheGraphClock)
{
    constexpr uint32_t kRate = 22050;
    const std::vector<double> bursts{0.5, 1.3, 2.2};
    const auto sound = ToneBursts(kRate, 2.6, bursts);
    auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto* devices = Make<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
    IEnumMoniker* monikers = nullptr;
    // Enumerates the audio input devices and binds the first moniker to its capture filter.
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &monikers, 0), S_OK);
    IMoniker* moniker = nullptr;
    ASSERT_EQ(monikers->Next(1, &moniker, nullptr), S_OK);
    IBaseFilter* capture = nullptr;
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&capture)), S_OK);
    // Added to the graph so that Render has a PCM renderer in it to connect the capture pin to.
    auto* keeper = new KeepingRenderer;
    graph->AddFilter(keeper, u"keeper");
    graph->AddFilter(capture, u"Audio Capture");
    IPin* pin = nullptr;
    ASSERT_EQ(capture->FindPin(u"Capture", &pin), S_OK);
    ASSERT_EQ(graph->Render(pin), S_OK);
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    ASSERT_EQ(control->Run(), S_OK);
    ServerPlayer player("in", kRate);
    ASSERT_TRUE(PlaysThrough(player, sound));
    // The server hands the capture over late on a busy machine: wait until the last burst is in.
    ASSERT_TRUE(pellix::WaitUntil(
        [&] {
            std::lock_guard lock(keeper->mutex);
            return BurstStarts(keeper->samples, kRate).size() >= bursts.size();
        },
        kPatienceMs))
        << "captured " << BurstStarts(keeper->samples, kRate).size() << " bursts";
    // Stops the graph; the samples and chunks are read under the renderer's mutex afterwards.
    ASSERT_EQ(control->StopWhenReady(), S_OK);

    // PipeWire's graph stalls now and then on a busy machine and plays the rest that much later;
    // the capture's stamps follow such a loss, so there they may move forward past what the samples
    // say, never back. PulseAudio loses no time: its stamps follow the samples.
    const bool losesTime = ServerIsPipeWire();
    {
        std::lock_guard lock(keeper->mutex);
        const auto played = BurstStarts(sound, kRate);
        const auto starts = BurstStarts(keeper->samples, kRate);
        ExpectHeardAsPlayed(player, played, starts, kRate);
        ASSERT_EQ(starts.size(), bursts.size());
        // Gives the stream time of a sample index. upper_bound finds the first chunk that starts
        // after the sample, the chunk before it holds the sample, and the offset in samples is
        // turned into 100-ns units. A sample 2205 past a chunk's start is 2205 * 10000000 / 22050
        // = 1000000, 100 ms after that chunk's time. The first chunk starts at sample 0, so every
        // index has a chunk before it.
        auto timeOf = [&](size_t sample) {
            auto it = std::upper_bound(keeper->chunks.begin(), keeper->chunks.end(), sample,
                                       [](size_t s, const auto& c) { return s < c.first; });
            --it;
            return it->second + static_cast<REFERENCE_TIME>((sample - it->first) * 10000000 / kRate);
        };
        // The stamps lie as far apart as the bursts played, as far as the server's account tells.
        for (size_t i = 1; i < starts.size(); ++i) {
            // Asks the player for bounds on how far apart bursts 0 and i were played, passing
            // kRate / 100, which is 220 samples or 10 ms.
            const PlayedApart apart = ApartAsPlayed(player, kRate, static_cast<int64_t>(played[0]),
                                                    static_cast<int64_t>(played[i]), kRate / 100);
            ASSERT_TRUE(apart.known) << i;
            // Spacing is in 100-ns units; divided by 1e4 it prints as milliseconds.
            const REFERENCE_TIME spacing = timeOf(starts[i]) - timeOf(starts[0]);
            EXPECT_GE(spacing, apart.leastTime) << i << ": " << spacing / 1e4 << " ms";
            EXPECT_LE(spacing, apart.mostTime) << i << ": " << spacing / 1e4 << " ms";
        }
        // No gaps: each chunk's stream time follows from the samples before it.
        for (size_t i = 1; i < keeper->chunks.size(); ++i) {
            const auto& [first, time] = keeper->chunks[i];
            const auto& [first0, time0] = keeper->chunks[0];
            // Milliseconds by which chunk i's stamp runs ahead of what its sample count since
            // chunk 0 implies. For example, 22050 samples later and 1000 ms later gives 0.
            const double ahead = (time - time0) / 1e4 - (first - first0) * 1000.0 / kRate;
            // There the start is also moved back once the server's account shows it a few ms
            // earlier than the answers it was fixed from (late ones, on a busy machine).
            if (losesTime)
                EXPECT_GE(ahead, -10.0) << i;
            else
                EXPECT_NEAR(ahead, 0.0, 1.0) << i;
        }
    }
    // Released after the graph has stopped; keeper is released on its own below.
    for (IUnknown* u : std::initializer_list<IUnknown*>{control, pin, capture, moniker, monikers, devices, graph})
        u->Release();
    keeper->Release();
}

TEST_F(SoundServerTest, AudioRendererIsHeardOnTheOutputsMonitor)
{
    // A mono 22050 Hz wave file of tone bursts, for the graph's file source to open.
    const std::string clip = WriteFile("clip.wav", PcmWave(ToneBursts(22050, 0.8, {0.2}, 0.4), 22050, 1));
    MonitorRecorder recorder(m_dir / "heard.raw", 22050);
    ASSERT_TRUE(recorder.Listening());

    auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    IBaseFilter* source = nullptr;
    // ToU16 gives the path in the UTF-16 form that AddSourceFilter takes.
    ASSERT_EQ(graph->AddSourceFilter(ToU16(clip).c_str(), u"clip", &source), S_OK);
    IPin* out = nullptr;
    source->FindPin(u"Output", &out);
    // Render builds the chain from the source's output pin onward.
    ASSERT_EQ(graph->Render(out), S_OK);
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    IMediaEventEx* events = nullptr;
    graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // Waits up to kPatienceMs for the first graph event, which must be completion of playback.
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, static_cast<LONG>(kPatienceMs)), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
    for (IUnknown* u : std::initializer_list<IUnknown*>{events, control, out, source, graph})
        u->Release();
    const auto heard = recorder.Stop(400);
    // A burst length of 22050 * 2 / 5 = 8820 samples (0.4 s); exactly one burst must be heard.
    EXPECT_EQ(HeardBurstStarts(heard, 22050, 22050 * 2 / 5).size(), 1u) << heard.size() << " samples heard";
}

TEST(NoSoundServerTest, NoDevicesWithinTwoSeconds)
{
    // Each variable is saved together with whether it was set, so restore can tell unset from
    // empty.
    const char* saved = std::getenv("PULSE_SERVER");
    const std::string savedServer = saved ? saved : "";
    const char* savedOut = std::getenv("PELLIX_AUDIO_OUTPUT");
    const std::string savedOutput = savedOut ? savedOut : "";
    const char* savedIn = std::getenv("PELLIX_AUDIO_INPUT");
    const std::string savedInput = savedIn ? savedIn : "";
    // Points the client at a socket path that does not exist, so no server is reached.
    setenv("PULSE_SERVER", "unix:/nonexistent/pellix-no-server", 1);
    unsetenv("PELLIX_AUDIO_OUTPUT");
    unsetenv("PELLIX_AUDIO_INPUT");

    // With no server and no choice made in the environment, every device count is zero and the
    // opens fail with MMSYSERR_NODRIVER.
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    HWAVEIN in = nullptr;
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    EXPECT_FALSE(GetAudioBackend()->Output());
    EXPECT_EQ(mixerGetNumDevs(), 0u);

    // Only the environment chooses the null devices.
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    setenv("PELLIX_AUDIO_INPUT", "null", 1);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    EXPECT_EQ(waveInGetNumDevs(), 1u);

    // Sets a saved value back, or unsets the variable when it was absent before the test.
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
