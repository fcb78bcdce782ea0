// Loading the German hyphenation dictionary three ways, each the median of five loads:
//   ColdLoad     the dictionary library from the patterns, writing the compiled cache
//   CachedLoad   the dictionary library from the compiled cache
//   HnjLoad      libhyphen's own hnj_hyphen_load
// Releasing a dictionary is not timed. Beside the times: peak_rss_mb, the peak memory of one such
// load in a child process above the child's memory at its start (measured before this process
// loads anything), and the sizes of the pattern file and of its cache.
// Build without sanitizers for figures worth comparing (-DCMAKE_BUILD_TYPE=Release
// -DPELLIX_SANITIZE=OFF -DPELLIX_BENCH=ON).
#include "outside/hunspell/HyphenCache.h"
#include "outside/hunspell/HyphenDictionary.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <hyphen.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kDictionary = HYPHEN_CACHE_BENCH_DICTIONARY;

enum class Way { Nothing, Cold, Cached, Hnj };

void loadOnce(Way way, const std::string& cacheFile) {
    switch (way) {
    case Way::Nothing:
        break;
    case Way::Cold:
        std::filesystem::remove(cacheFile);
        [[fallthrough]];
    case Way::Cached:
        if (!hunspell::HyphenDictionary::load(kDictionary))
            std::abort();
        break;
    case Way::Hnj:
        if (HyphenDict* dict = hnj_hyphen_load(kDictionary.c_str()))
            hnj_hyphen_free(dict);
        break;
    }
}

// The child's peak resident memory in kB.
long peakOfChild(Way way, const std::string& cacheFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        loadOnce(way, cacheFile);
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return -1;
    return usage.ru_maxrss;
}

struct Setup {
    // Goes with the set-up on the way out, cache and all; a forked child leaves it alone.
    std::unique_ptr<pellix_bench::ScratchFolder> folder;
    std::string cacheFile;
    double patternBytes = 0;
    double cacheBytes = 0;
    double peakMb[4] = {};
};

// A scratch cache folder for the whole run; the memory figures come first, while this process
// has loaded nothing yet.
const Setup& setup() {
    static const Setup s = [] {
        Setup s;
        s.folder = std::make_unique<pellix_bench::ScratchFolder>("hyphen-cache-bench-");
        ::setenv("XDG_CACHE_HOME", s.folder->dir.c_str(), 1);
        s.cacheFile = hunspell::cache::fileFor(kDictionary);
        const long base = peakOfChild(Way::Nothing, s.cacheFile);
        for (const Way way : {Way::Cold, Way::Cached, Way::Hnj})
            s.peakMb[int(way)] = double(peakOfChild(way, s.cacheFile) - base) / 1024.0;
        s.patternBytes = double(std::filesystem::file_size(kDictionary));
        s.cacheBytes = double(std::filesystem::file_size(s.cacheFile));
        return s;
    }();
    return s;
}

void report(benchmark::State& state, Way way) {
    const Setup& s = setup();
    state.counters["peak_rss_mb"] = s.peakMb[int(way)];
    state.counters["pattern_bytes"] = s.patternBytes;
    state.counters["cache_bytes"] = s.cacheBytes;
}

void BM_ColdLoad(benchmark::State& state) {
    const Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(s.cacheFile);
        state.ResumeTiming();
        auto dict = hunspell::HyphenDictionary::load(kDictionary);
        state.PauseTiming();
        if (!dict || dict->loadedFromCache())
            state.SkipWithError("not loaded from the patterns");
        dict.reset();
        state.ResumeTiming();
    }
    report(state, Way::Cold);
}
BENCHMARK(BM_ColdLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CachedLoad(benchmark::State& state) {
    const Setup& s = setup();
    loadOnce(Way::Cold, s.cacheFile);
    for (auto _ : state) {
        auto dict = hunspell::HyphenDictionary::load(kDictionary);
        state.PauseTiming();
        if (!dict || !dict->loadedFromCache())
            state.SkipWithError("not loaded from the cache");
        dict.reset();
        state.ResumeTiming();
    }
    report(state, Way::Cached);
}
BENCHMARK(BM_CachedLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HnjLoad(benchmark::State& state) {
    for (auto _ : state) {
        HyphenDict* dict = hnj_hyphen_load(kDictionary.c_str());
        state.PauseTiming();
        if (!dict)
            state.SkipWithError("not loaded");
        else
            hnj_hyphen_free(dict);
        state.ResumeTiming();
    }
    report(state, Way::Hnj);
}
BENCHMARK(BM_HnjLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
