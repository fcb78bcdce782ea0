// Sound benchmarks. Fixtures are made here: tones encoded to mp3 with the platform's encoder.
//   BM_FileSourceLoadClips / BM_FileSourceClips / BM_Mpg123Clips: 200 one-second mp3 clips decoded
//     by the file source (loading only; and played through a graph into a null renderer, unpaced)
//     and by libmpg123 directly; goal >= 0.8 of its rate. Both sides read a clip alike: the file
//     source with one pread of the whole clip (up to 64 KB), libmpg123 from the clip read into
//     memory with one read, through reader callbacks as the file source feeds it.
//   BM_OnsetGraphTenMinutes / BM_PlainCopyTenMinutes: ten minutes of 22.05 kHz mono through
//     file source -> onset filter -> WAV destination -> writer, unpaced, and a plain copy of the
//     same file (read, write, fsync); goal <= 3x.
//   These five count the processor time of every thread in their CPU column: a graph works on
//   its sources' threads.
//   BM_RecordingCpu: capture -> MPEG Layer-3 -> WAV destination -> writer for 5 s of real time
//     (the server's default input when one answers, else the null input); counter cpu_percent,
//     aim < 5 % of a core.
//   BM_ClickStamp: a click played into the server's sink "in" while its monitor is captured;
//     counter stamp_error_ms (capture stamp minus the time the click was played), aim |mean| <= 10 ms.
//   BM_LongMp3Memory: resident memory growth while a ten-minute mp3 plays through the graph
//     (unpaced); counter growth_mb, aim < 20 MB.
#include "outside/onsetfilter/OnsetDetect.h"
#include "outside/onsetfilter/testing/RegisterOnsetFilter.h"
#include "platform/base/Clock.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioInput.h"
#include "platform/media/FilterBase.h"
#include "platform/media/tests/GraphRun.h"
#include "platform/media/tests/MediaTestSupport.h"

#include "bench/BenchSupport.h"
#include "bench/Mp3Clips.h"

#include <benchmark/benchmark.h>
#include <pulse/pulseaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace pellix::media;
using pellix::media::testing::RunUnpaced;
using pellix::media::testing::ServerAnswers;

namespace {

const std::filesystem::path& Dir()
{
    static const pellix_bench::ScratchFolder folder("pellix-media-bench-");
    return folder.dir;
}

const std::vector<std::string>& Clips()
{
    static const std::vector<std::string> clips = pellix_bench::ToneClips(Dir(), 22050, 1.0, 200);
    return clips;
}

template <class T> T* Make(REFCLSID clsid, REFIID iid)
{
    T* out = nullptr;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&out));
    return out;
}

// Adds the graph's file source for path, renders its output into the filters already in the
// graph and runs the graph unpaced to its end.
void RenderFileUnpaced(IGraphBuilder* graph, const std::string& path)
{
    IBaseFilter* source = nullptr;
    graph->AddSourceFilter(ToU16(path).c_str(), nullptr, &source);
    IPin* out = nullptr;
    source->FindPin(u"Output", &out);
    graph->Render(out);
    RunUnpaced(graph, 600000);
    out->Release();
    source->Release();
}

// Decodes a file through the graph's file source into a null renderer, unpaced; gives the
// seconds decoded (the source's position at the end).
double DecodeThroughGraph(const std::string& path)
{
    auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto* null = Make<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter);
    graph->AddFilter(null, u"null");
    RenderFileUnpaced(graph, path);
    IMediaSeeking* seeking = nullptr;
    graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    LONGLONG position = 0;
    seeking->GetCurrentPosition(&position);
    seeking->Release();
    null->Release();
    graph->Release();
    return position / 1e7;
}

void BM_FileSourceClips(benchmark::State& state)
{
    const auto& clips = Clips();
    for (auto _ : state) {
        for (const auto& clip : clips)
            DecodeThroughGraph(clip);
    }
    state.counters["clips_per_s"] = benchmark::Counter(double(clips.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FileSourceClips)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The file source's own work for a clip: opening and decoding it into its cache (what playing
// many short clips costs before they play), without running a graph.
void BM_FileSourceLoadClips(benchmark::State& state)
{
    const auto& clips = Clips();
    auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    for (auto _ : state) {
        for (const auto& clip : clips) {
            IBaseFilter* source = nullptr;
            graph->AddSourceFilter(ToU16(clip).c_str(), nullptr, &source);
            graph->RemoveFilter(source);
            source->Release();
        }
    }
    graph->Release();
    state.counters["clips_per_s"] = benchmark::Counter(double(clips.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FileSourceLoadClips)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Mpg123Clips(benchmark::State& state)
{
    const auto& clips = Clips();
    for (auto _ : state)
        pellix_bench::DecodeWithMpg123(clips);
    state.counters["clips_per_s"] = benchmark::Counter(double(clips.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Mpg123Clips)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

const std::string& TenMinutes()
{
    static const std::string path = [] {
        const auto pcm = pellix_bench::TonePcm(22050, 600, 440);
        auto header = RiffWaveHeader(PcmFormatChunk(PcmFormat{1, 22050, 16}), static_cast<uint32_t>(pcm.size()), 0);
        header.insert(header.end(), pcm.begin(), pcm.end());
        return pellix_bench::WriteFile(Dir() / "ten-minutes.wav", header);
    }();
    return path;
}

// A WAV destination and file writer onto target, added to the graph; released with the graph.
struct WaveFileOutput {
    IBaseFilter* wavDest = nullptr;
    IFileSinkFilter2* sink = nullptr;
    IBaseFilter* writer = nullptr;

    WaveFileOutput(IGraphBuilder* graph, const std::u16string& target)
    {
        wavDest = Make<IBaseFilter>(CLSID_WavDest, IID_IBaseFilter);
        sink = Make<IFileSinkFilter2>(CLSID_FileWriter, IID_IFileSinkFilter2);
        sink->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&writer));
        sink->SetFileName(target.c_str(), nullptr);
        graph->AddFilter(wavDest, u"WAV Dest File");
        graph->AddFilter(writer, u"writer");
    }
    ~WaveFileOutput()
    {
        writer->Release();
        sink->Release();
        wavDest->Release();
    }
};

void BM_OnsetGraphTenMinutes(benchmark::State& state)
{
    pellix::onsetfilter::testing::RegisterOnsetFilter();
    const std::string source = TenMinutes();
    const std::u16string target = ToU16((Dir() / "onset-out.wav").string());
    for (auto _ : state) {
        auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        auto* onset = Make<IBaseFilter>(CLSID_OnsetDetect, IID_IBaseFilter);
        WaveFileOutput output(graph, target);
        graph->AddFilter(onset, u"Onset Detect");
        RenderFileUnpaced(graph, source);
        onset->Release();
        graph->Release();
    }
}
BENCHMARK(BM_OnsetGraphTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_PlainCopyTenMinutes(benchmark::State& state)
{
    const std::string source = TenMinutes();
    const std::string target = (Dir() / "copy.wav").string();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        const int in = ::open(source.c_str(), O_RDONLY);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t n = 0;
        while ((n = ::read(in, buffer.data(), buffer.size())) > 0)
            benchmark::DoNotOptimize(::write(out, buffer.data(), static_cast<size_t>(n)));
        ::fsync(out);
        ::close(out);
        ::close(in);
    }
}
BENCHMARK(BM_PlainCopyTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_RecordingCpu(benchmark::State& state)
{
    const bool server = ServerAnswers();
    if (!server)
        setenv("PELLIX_AUDIO_INPUT", "null", 1);
    const std::u16string target = ToU16((Dir() / "recording.mpg").string());
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        auto* devices = Make<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
        IEnumMoniker* monikers = nullptr;
        devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &monikers, 0);
        IMoniker* moniker = nullptr;
        monikers->Next(1, &moniker, nullptr);
        IBaseFilter* capture = nullptr;
        moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&capture));
        IEnumMoniker* codecs = nullptr;
        devices->CreateClassEnumerator(CLSID_AudioCompressorCategory, &codecs, 0);
        IMoniker* codecMoniker = nullptr;
        codecs->Next(1, &codecMoniker, nullptr);
        IBaseFilter* codec = nullptr;
        codecMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&codec));
        WaveFileOutput output(graph, target);
        graph->AddFilter(codec, u"ACM Codec");
        graph->AddFilter(capture, u"Audio Capture");
        IPin* pin = nullptr;
        capture->FindPin(u"Capture", &pin);
        graph->Render(pin);
        IMediaControl* control = nullptr;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        const double cpu0 = pellix_bench::CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        control->Run();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        control->StopWhenReady();
        cpu += pellix_bench::CpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (IUnknown* u : std::initializer_list<IUnknown*>{control, pin, codec, codecMoniker, codecs, capture, moniker,
                                                             monikers, devices, graph})
            u->Release();
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.SetLabel(server ? "server input" : "null input (no server)");
    if (!server)
        unsetenv("PELLIX_AUDIO_INPUT");
}
BENCHMARK(BM_RecordingCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Plays clicks into the sink "in" with a stream of its own whose timing info tells when each
// click reaches the sink; the capture of "in.monitor" stamps the click; the difference is the
// stamp error.
void BM_ClickStamp(benchmark::State& state)
{
    if (!ServerAnswers()) {
        state.SkipWithError("no sound server (scripts/test.sh or PULSE_SERVER)");
        return;
    }
    constexpr uint32_t kRate = 22050;
    double sum = 0;
    int count = 0;
    for (auto _ : state) {
        // Capture first.
        std::mutex mutex;
        std::vector<std::pair<int64_t, std::vector<int16_t>>> chunks;
        auto capture = OpenCapture("in.monitor", PcmFormat{1, kRate, 16});
        capture->Start(
            [&](const uint8_t* data, size_t size, int64_t time) {
                std::lock_guard lock(mutex);
                const auto* s = reinterpret_cast<const int16_t*>(data);
                chunks.push_back({time, std::vector<int16_t>(s, s + size / 2)});
            },
            [] {});
        std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // the idle sink wakes

        // Playback into "in" on a raw stream: write silence, then one click, note when it plays.
        pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
        pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "click");
        pa_threaded_mainloop_start(loop);
        pa_threaded_mainloop_lock(loop);
        pa_context_set_state_callback(context, [](pa_context*, void* l) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0); }, loop);
        pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (pa_context_get_state(context) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            pa_threaded_mainloop_wait(loop);
        pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kRate, 1};
        pa_stream* stream = pa_stream_new(context, "click", &sampleFormat, nullptr);
        pa_stream_set_state_callback(stream, [](pa_stream*, void* l) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0); }, loop);
        pa_buffer_attr attr{static_cast<uint32_t>(-1), kRate * 2 / 50, static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
        pa_stream_connect_playback(stream, "in", &attr,
                                   static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY),
                                   nullptr, nullptr);
        while (pa_stream_get_state(stream) != PA_STREAM_READY && PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            pa_threaded_mainloop_wait(loop);
        std::vector<int16_t> clickAudio(kRate / 2, 0);
        // One sign: a click alternating at half the sample rate lost its peak to the server's
        // resampling, by phase.
        for (int i = 0; i < 20; ++i)
            clickAudio[kRate / 4 + i] = 30000;
        pa_stream_write(stream, clickAudio.data(), clickAudio.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
        // The click plays when the stream's clock reaches its position.
        pa_threaded_mainloop_unlock(loop);
        int64_t clickMs = 0;
        for (int i = 0; i < 2000 && !clickMs; ++i) {
            pa_threaded_mainloop_lock(loop);
            pa_usec_t played = 0;
            const bool known = pa_stream_get_time(stream, &played) == 0;
            pa_threaded_mainloop_unlock(loop);
            if (known && played >= static_cast<pa_usec_t>(250000))
                clickMs = static_cast<int64_t>(pellix::GetClock().NowMs()) - static_cast<int64_t>((played - 250000) / 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        capture->Stop();
        pa_threaded_mainloop_lock(loop);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        pa_context_disconnect(context);
        pa_context_unref(context);
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);

        for (const auto& [time, samples] : chunks) {
            const auto it = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > 8000; });
            if (it != samples.end()) {
                const int64_t stampMs = (time + static_cast<int64_t>((it - samples.begin()) * 10000000 / kRate)) / 10000;
                sum += double(stampMs - clickMs);
                ++count;
                break;
            }
        }
    }
    state.counters["stamp_error_ms"] = count ? sum / count : NAN;
    state.counters["clicks_found"] = count;
}
BENCHMARK(BM_ClickStamp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_LongMp3Memory(benchmark::State& state)
{
    static const std::string path = pellix_bench::WriteFile(Dir() / "ten-minutes.mp3", pellix_bench::ToneMp3(22050, 600, 440));
    double growth = 0;
    for (auto _ : state) {
        const long before = ResidentKb();
        long peak = before;
        std::atomic<bool> done{false};
        std::thread sampler([&] {
            while (!done) {
                peak = std::max(peak, ResidentKb());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        state.counters["seconds_decoded"] = DecodeThroughGraph(path);
        done = true;
        sampler.join();
        growth = (peak - before) / 1024.0;
    }
    state.counters["growth_mb"] = growth;
}
BENCHMARK(BM_LongMp3Memory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
