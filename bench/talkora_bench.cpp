// The recorded voice: index loading (linear in the records), lookups, clip loading and the gap
// between two play-list items on the null output.
#include "talkora/MCIHelperDlg.h"
#include "talkora/MultiMP3.h"
#include "talkora/TTS.h"
#include "platform/base/Clock.h"
#include "platform/media/AudioFile.h"

#include <QApplication>
#include "bench/BenchSupport.h"
#include "bench/Mp3Clips.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Returns the same scratch folder on every call; the function-local static makes it on the first
// call. The clip set and the voice folder of BM_GapBetweenItems both live under it.
const std::filesystem::path& Dir()
{
    static const pellix_bench::ScratchFolder folder("talkora-bench-");
    return folder.dir;
}

// The using-declaration makes the inherited ReadReferenzText callable from the benchmarks, so an
// index can be fed from a string in memory instead of a file.
class BenchTTS : public CTTS {
public:
    using CTTS::ReadReferenzText;
};

// A word index of n records: plain words, words in parts with variants, "#" boundaries, runs of
// blanks to collapse.
CString WordIndex(int n)
{
    // Each record is "W" plus a six-digit number and a tab, and i % 4 picks its shape. For
    // example, i = 5 gives case 1 and the line "W000005\tsil5.1|ben5.2|wort.3\r\n". The reserve of
    // 40 bytes per record is only a size estimate.
    std::string text;
    text.reserve(size_t(n) * 40);
    char line[128];
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        case 0: snprintf(line, sizeof line, "W%06d\twort%d\r\n", i, i); break;
        case 1: snprintf(line, sizeof line, "W%06d\tsil%d.1|ben%d.2|wort.3\r\n", i, i, i); break;
        case 2: snprintf(line, sizeof line, "W%06d\tha%d.1#se.2\tx\r\n", i, i); break;
        default: snprintf(line, sizeof line, "W%06d\tviel   zu    viel %d\r\n", i, i); break;
        }
        text += line;
    }
    return CString(std::move(text));
}

// Lines end in LF only, unlike WordIndex's CRLF. For i = 3, syllables gives "SI000003.1\tsil3\n";
// otherwise it gives "S000003\tder satz |nummer 3\n".
CString OtherIndexes(int n, bool syllables)
{
    std::string text;
    char line[128];
    for (int i = 0; i < n; ++i) {
        if (syllables)
            snprintf(line, sizeof line, "SI%06d.1\tsil%d\n", i, i);
        else
            snprintf(line, sizeof line, "S%06d\tder satz |nummer %d\n", i, i);
        text += line;
    }
    return CString(std::move(text));
}

void BM_LoadIndexes(benchmark::State& state)
{
    // The three texts are built outside the timed loop, so only parsing is measured. The sentence
    // and syllable indexes have n / 10 records, and items processed counts only the n word
    // records.
    const int n = int(state.range(0));
    const CString words = WordIndex(n);
    const CString sentences = OtherIndexes(n / 10, false);
    const CString syllables = OtherIndexes(n / 10, true);
    for (auto _ : state) {
        // A fresh CTTS in each iteration makes every load start from an empty map.
        BenchTTS tts;
        tts.ReadReferenzText(words, 0, 0, 1);
        tts.ReadReferenzText(sentences, 0, 0, 0);
        tts.ReadReferenzText(syllables, 1, 0, 1);
        benchmark::DoNotOptimize(tts.m_mapTextToFile.GetCount());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
// n doubles from 5000 to 50000, and the times are fitted against O(n).
BENCHMARK(BM_LoadIndexes)->RangeMultiplier(2)->Range(5000, 50000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_WaveFileNameLookups(benchmark::State& state)
{
    BenchTTS tts;
    tts.SetWaveDir("/nonexistent-voice");
    // The indexes are loaded once, before the timed loop; only GetWaveFileName is measured.
    tts.ReadReferenzText(WordIndex(20000), 0, 0, 1);
    tts.ReadReferenzText(OtherIndexes(2000, true), 1, 0, 1);
    tts.SetReadMode(TTS_READMODE_3);
    int i = 0;
    for (auto _ : state) {
        CString text;
        // (i % 5000) * 4 + 1 always hits a case-1 record of WordIndex. For example, i = 0 gives
        // "sil1ben1wort" for record 1, and i = 4999 gives "sil19997ben19997wort", still inside the
        // 20000 records loaded.
        text.Format("sil%dben%dwort", (i % 5000) * 4 + 1, (i % 5000) * 4 + 1);
        benchmark::DoNotOptimize(tts.GetWaveFileName(text, 2, 1));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaveFileNameLookups);

// 200 half-second mp3 clips on disk, made once.
const std::vector<std::string>& Clips()
{
    // Made on the first call and then shared by the three clip benchmarks.
    static const std::vector<std::string> clips = pellix_bench::ToneClips(Dir() / "clips", 16000, 0.5, 300);
    return clips;
}

void BM_LoadClipsIntoPlayer(benchmark::State& state)
{
    // The last argument of setenv overwrites any value already set, so the player always gets the
    // null output.
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    const auto& clips = Clips();
    for (auto _ : state) {
        // A new player in each iteration puts Init into the measured cost along with the loads.
        CMultiMP3 player;
        player.Init(nullptr);
        for (const auto& clip : clips)
            benchmark::DoNotOptimize(player.LoadFile(CString(clip.c_str())));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(clips.size()));
}
// MeasureProcessCPUTime counts the CPU time of every thread of the process, not just the benchmark
// thread.
BENCHMARK(BM_LoadClipsIntoPlayer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same clip list decoded through pellix_bench::DecodeWithMpg123, as a figure to set against
// BM_LoadClipsIntoPlayer.
void BM_DecodeClipsWithMpg123(benchmark::State& state)
{
    const auto& clips = Clips();
    for (auto _ : state)
        pellix_bench::DecodeWithMpg123(clips);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(clips.size()));
}
BENCHMARK(BM_DecodeClipsWithMpg123)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The time from the end of one item to the start of the next: the play list's whole run less
// the two clips' lengths, on the null output in real time.
long CountMessages(void*, void* user, TTS_CALLBACKMSG* message, DWORD)
{
    // Sets the bool passed as user data when message 7001 arrives; the timed loop of
    // BM_GapBetweenItems waits on that flag.
    if (message->dwMsg == 7001)
        *static_cast<bool*>(user) = true;
    return 0;
}

void BM_GapBetweenItems(benchmark::State& state)
{
    setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
    const auto dir = Dir() / "voice";
    // The layout built here is the wave folder holding IndexWoerter.txt, with the clips at
    // mp3.<voice>/W00/<record>.mp3 for the voice set below.
    std::filesystem::create_directories(dir / "mp3.Halvard" / "W00");
    std::ofstream(dir / "IndexWoerter.txt") << "W0001\teins\nW0002\tzwei\n";
    // overwrite_existing lets the copy succeed when the file is already in the scratch folder.
    std::filesystem::copy_file(Clips()[0], dir / "mp3.Halvard" / "W00" / "W0001.mp3",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(Clips()[1], dir / "mp3.Halvard" / "W00" / "W0002.mp3",
                               std::filesystem::copy_options::overwrite_existing);
    BenchTTS tts;
    tts.SetWaveDir(CString(dir.string().c_str()));
    tts.SetVoice("Halvard");
    tts.ReadReferenzText(CString("W0001\teins\nW0002\tzwei\n"), 0, 0, 1);
    tts.SetReadMode(TTS_READMODE_3);
    bool ended = false;
    tts.SetMessageHandler(&CountMessages, &ended, 0);
    tts.SetWaveModes(1, 1);
    tts.SetText("eins~zwei");
    // A separate player measures the two clips, so clipsMs is the sum of GetLength() / 10000 for
    // each, taken once before timing.
    CMultiMP3 probe;
    probe.Init(nullptr);
    double clipsMs = 0;
    for (int i = 0; i < 2; ++i) {
        probe.Play(probe.LoadFile(CString(Clips()[size_t(i)].c_str())));
        clipsMs += double(probe.GetLength()) / 10000.0;
        probe.Stop();
    }
    // The gap of every run counts, not only the last one's: the mean over the iterations.
    double gapSumMs = 0;
    for (auto _ : state) {
        // Reset before each run; otherwise the true left by the previous run would end the wait at
        // once.
        ended = false;
        const auto start = std::chrono::steady_clock::now();
        tts.Speek();
        if (!pellix::WaitUntil([&] { return ended; }, 10000, 1)) {
            state.SkipWithError("the play list never ended");
            // Leaving the loop keeps a failed run out of gapSumMs.
            break;
        }
        const double totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        gapSumMs += totalMs - clipsMs;
        // Manual time is given in seconds, so the reported iteration time is the whole run of the
        // play list.
        state.SetIterationTime(totalMs / 1000);
    }
    // kAvgIterations divides the sum by the iteration count. For example, 5 runs whose gaps sum to
    // 250 ms report 50.
    state.counters["gap_ms"] = benchmark::Counter(gapSumMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GapBetweenItems)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QApplication>(argc, argv); }
