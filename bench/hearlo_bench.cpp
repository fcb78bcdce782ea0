// Speech-input benchmarks.
//   BM_OnsetDetectAnalysis: the detector over 100 tone bursts (22.05 kHz, 0.4 s apart) in 0.2 s
//     buffers; counters worst_error_ms against the fixture's burst starts and x_realtime.
//   BM_OnsetDetectDaemon: the same bursts played into the server's sink "in" while the detector
//     captures its monitor; counter worst_error_ms (onset against the burst start found in the
//     captured samples), aim <= 10 ms. Skipped without the daemon. Both sides are sample
//     positions in the same recording, so it cannot see when the sound really played: an error
//     of the capture's time stamps is measured by onset_stamp_bench.
//   BM_RecordingCpu60s: capture -> onset filter -> MPEG Layer-3 -> file for 60 s at 22.05 kHz
//     through the recording interface; counter cpu_percent of one core, aim < 5 %.
//   BM_ExportTenMinutes: the export's two passes over ten minutes of recording (measure the gain,
//     then write with it through MPEG Layer-3), unpaced; counter x_realtime, aim >= 20.
#include "hearlo/AbstractAudioinClass2.h"
#include "hearlo/OnsetDetect.h"
#include "outside/onsetfilter/testing/RegisterOnsetFilter.h"
#include "platform/base/Clock.h"
#include "platform/media/tests/MediaTestSupport.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>


#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace pellix::media::testing;

namespace {

// Sample rate of every fixture and capture here; WorstError also uses it to turn sample distances
// into milliseconds.
constexpr uint32_t kRate = 22050;

const std::filesystem::path& Dir()
{
    // Created on first call and shared by every benchmark in the file, so all WAV and output files
    // land in one scratch folder.
    static const pellix_bench::ScratchFolder folder("pellix-hearlo-bench-");
    return folder.dir;
}

// 100 burst starts from 0.3 s to 39.9 s, 0.4 s apart, all inside the 41 s fixtures built from
// them.
std::vector<double> BurstTimes()
{
    std::vector<double> times;
    for (int i = 0; i < 100; ++i)
        times.push_back(0.3 + 0.4 * i);
    return times;
}

// The worst distance in ms between each detected onset and the nearest burst start.
double WorstError(const std::vector<int>& onsets, const std::vector<size_t>& starts)
{
    double worst = 0;
    // For each burst start it takes the nearest onset's distance in samples and keeps the largest.
    // With no onsets, best stays 1e9 and the result is about 45 million ms. Example: a nearest
    // onset 100 samples off gives 100 * 1000 / 22050 ≈ 4.5 ms.
    for (size_t start : starts) {
        double best = 1e9;
        for (int onset : onsets)
            best = std::min(best, std::abs(static_cast<double>(onset) - static_cast<double>(start)));
        worst = std::max(worst, best * 1000.0 / kRate);
    }
    return worst;
}

void BM_OnsetDetectAnalysis(benchmark::State& state)
{
    // Built once outside the timed loop; BurstStarts finds the starts in the generated samples
    // themselves.
    const auto samples = ToneBursts(kRate, 41.0, BurstTimes());
    const auto starts = BurstStarts(samples, kRate);
    // 4410 samples make 0.2 s per buffer; the loop drops a trailing part shorter than one buffer.
    const size_t perBuffer = kRate / 5;
    // Mono 16-bit PCM: 44100 bytes per second and 2-byte blocks, matching the int16 samples copied
    // below.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
    std::vector<CWave> buffers;
    for (size_t i = 0; i + perBuffer <= samples.size(); i += perBuffer) {
        CWave wave;
        wave.Initialise(format, static_cast<DWORD>(perBuffer));
        // perBuffer * 2 bytes, two per sample.
        std::memcpy(wave.GetBuffer(), samples.data() + i, perBuffer * 2);
        buffers.push_back(std::move(wave));
    }
    std::vector<int> onsets;
    for (auto _ : state) {
        // A fresh detector each iteration, so its onset position starts from scratch. onsets is
        // cleared, so the counters reflect only the last pass.
        COnsetDetect detector(nullptr);
        onsets.clear();
        for (const CWave& wave : buffers) {
            // An onset counts only when m_nOnsetPos changes across one buffer, so an onset at the
            // same position as the previous one is not recorded.
            const int before = detector.m_nOnsetPos;
            detector.DetectOnset(wave, wave.GetBufferSize());
            if (detector.m_nOnsetPos != before)
                onsets.push_back(detector.m_nOnsetPos);
        }
    }
    state.counters["worst_error_ms"] = WorstError(onsets, starts);
    state.counters["onsets"] = static_cast<double>(onsets.size());
    // Audio seconds times iterations, divided by run time. For example, 41 s of audio analysed in
    // 0.41 s reads as 100.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(samples.size()) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OnsetDetectAnalysis)->Unit(benchmark::kMillisecond);

void BM_OnsetDetectDaemon(benchmark::State& state)
{
    if (!ServerAnswers()) {
        state.SkipWithError("no sound server (PULSE_SERVER): scripts/test.sh starts one");
        return;
    }
    // The same 41 s burst fixture as the analysis benchmark, written as a mono WAV for paplay.
    const auto fixture = PcmWave(ToneBursts(kRate, 41.0, BurstTimes()), kRate, 1);
    const auto wav = pellix_bench::WriteFile(Dir() / "bursts.wav", fixture);
    double worst = 0, found = 0;
    for (auto _ : state) {
        CRecorder recorder;
        COnsetDetect detector(&recorder);
        // Recording is switched on before the device opens. The data fetched after
        // StartStopRecorder(0) supplies the burst starts for WorstError.
        detector.StartStopRecorder(1);
        if (!detector.OpenAudioDevice(WAVE_MAPPER)) {
            state.SkipWithError("capture did not open");
            return;
        }
        std::atomic<bool> done{false};
        // std::system blocks until paplay exits; done then ends the polling loop on this thread.
        std::thread player([&] {
            std::system(("paplay --device=in '" + wav + "'").c_str());
            done = true;
        });
        std::vector<int> onsets;
        int last = 0;
        // Polls the onset position every 5 ms and keeps each change, so two onsets within one poll
        // interval show as one.
        while (!done) {
            const int position = detector.GetOnsetPosition();
            if (position != last)
                onsets.push_back(last = position);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        player.join();
        // Capture keeps running 400 ms after paplay returns before recording stops.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        detector.StartStopRecorder(0);
        CWave wave;
        detector.GetRecorderData(wave, 1);
        detector.Close();
        // The captured bytes are read as 16-bit samples, size / 2 of them.
        const std::vector<int16_t> samples(reinterpret_cast<const int16_t*>(wave.GetBuffer()),
                                           reinterpret_cast<const int16_t*>(wave.GetBuffer()) + wave.GetBufferSize() / 2);
        worst = WorstError(onsets, BurstStarts(samples, kRate));
        found = static_cast<double>(onsets.size());
    }
    state.counters["worst_error_ms"] = worst;
    state.counters["onsets"] = found;
}
// One iteration, because each pass plays the full 41 s fixture in real time.
BENCHMARK(BM_OnsetDetectDaemon)->Unit(benchmark::kSecond)->Iterations(1);

bool RunToEnd(CAbstractAudioinClass2& audio)
{
    // Fails at once if the graph will not run.
    if (FAILED(audio.m_pMC->Run()))
        return false;
    long code = 0;
    // At most 60000 GetEvent calls. The result is true only if EC_COMPLETE was seen, and the graph
    // is stopped either way.
    for (int i = 0; i < 60000; ++i) {
        if (audio.GetEvent(code, nullptr, nullptr) && code == EC_COMPLETE)
            break;
    }
    audio.m_pMC->Stop();
    return code == EC_COMPLETE;
}

void BM_RecordingCpu60s(benchmark::State& state)
{
    pellix::onsetfilter::testing::RegisterOnsetFilter();
    // Without a server the input is switched to the null one, overwriting any earlier value, so
    // the CPU figure is still taken.
    if (!ServerAnswers())
        setenv("PELLIX_AUDIO_INPUT", "null", 1);
    double cpu = 0;
    for (auto _ : state) {
        CAbstractAudioinClass2 audio(1);
        const std::string target = (Dir() / "minute.mpg").string();
        // The steps run in order: interfaces, then input device, then the graph into minute.mpg.
        // The first failure skips the benchmark with its last error.
        if (audio.GetInterfaces() < 0 || audio.InitInputDevice() < 0 || audio.BuildGraph(1, 2, target.c_str(), CString()) < 0) {
            state.SkipWithError(pellix::ToUtf8(audio.m_strLastError).c_str());
            return;
        }
        const double before = pellix_bench::CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        audio.StartRecording(CString());
        std::this_thread::sleep_for(std::chrono::seconds(60));
        audio.StopRecording();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // CPU seconds over wall seconds: 1.8 s of CPU in 60 s reads as 3 %.
        cpu = 100.0 * (pellix_bench::CpuSeconds() - before) / wall;
        audio.ReleaseCapture();
    }
    state.counters["cpu_percent"] = cpu;
}
BENCHMARK(BM_RecordingCpu60s)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ExportTenMinutes(benchmark::State& state)
{
    pellix::onsetfilter::testing::RegisterOnsetFilter();
    std::vector<double> starts;
    // 400 starts from 1 s to 599.5 s, 1.5 s apart.
    for (double t = 1; t < 600; t += 1.5)
        starts.push_back(t);
    const auto fixture = PcmWave(ToneBursts(kRate, 600.0, starts, 0.4, 440.0), kRate, 1);
    const auto source = pellix_bench::WriteFile(Dir() / "ten-minutes.wav", fixture);
    const std::string target = (Dir() / "export.mpg").string();
    double elapsed = 0;
    for (auto _ : state) {
        // Timing covers both passes, including graph building and teardown.
        const auto begin = std::chrono::steady_clock::now();
        CAbstractAudioinClass2 audio(1);
        double gain = 1.0;
        if (audio.GetInterfaces() < 0 || audio.BuildGraph(0, 2, CString(), source.c_str()) < 0) {
            state.SkipWithError(pellix::ToUtf8(audio.m_strLastError).c_str());
            return;
        }
        // Without the reference clock the graph runs unpaced.
        audio.EnableGraphReferenceClock(0);
        RunToEnd(audio);
        // The gain measured by the first pass is handed to SetGain in the second.
        audio.GetNormalizeGainFactor(&gain);
        // Released before BuildGraph is called again on the same object.
        audio.ReleaseCapture();
        if (audio.GetInterfaces() < 0 || audio.BuildGraph(1, 2, target.c_str(), source.c_str()) < 0) {
            state.SkipWithError(pellix::ToUtf8(audio.m_strLastError).c_str());
            return;
        }
        audio.SetGain(&gain);
        audio.EnableGraphReferenceClock(0);
        RunToEnd(audio);
        audio.ReleaseCapture();
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    // 600 s of audio over elapsed seconds: both passes in 30 s read as 20.
    state.counters["x_realtime"] = 600.0 / elapsed;
}
BENCHMARK(BM_ExportTenMinutes)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
