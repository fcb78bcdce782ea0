// A long reading text of n words with two to four phonemes each: saving it to a file, loading
// it back and counting its sentences and readability. Each should grow linearly with n.
#include "core/classes/text/Lesenbase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const char* const kSyllables[] = {"ha", "sen", "ba", "um", "ei", "ter", "ge", "lauf", "schu", "le", "Son", "ne"};

// Builds the same text on every call: a fixed seed drives a linear congruential step, so all three
// benchmarks and all runs measure identical words.
void BuildText(CLesenbase& text, int words)
{
    CString plain;
    unsigned seed = 12345;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 and up of the seed pick 2, 3 or 4 phonemes; e.g. (seed >> 16) % 3 == 1 gives
        // three.
        const int phonemes = 2 + static_cast<int>((seed >> 16) % 3);
        for (int k = 0; k < phonemes; ++k) {
            // The first phoneme gets no separator; each later one is joined by "|" or "||", chosen
            // by one seed bit.
            if (k)
                plain += (seed >> (20 + k)) & 1 ? "||" : "|";
            plain += kSyllables[(seed >> (8 + k * 3)) % 12];
        }
        plain += " ";
    }
    text.SetText(plain);
    // Punctuation is set by word number after SetText, so it relies on m_pWort holding at least
    // one entry per word written above. Every eleventh word (10, 21, 32, ...) ends a sentence; the
    // colon and exclamation cases only apply to words the first test skipped.
    for (int i = 0; i < words; ++i) {
        if (i % 11 == 10)
            text.m_pWort[i].m_Satzzeichen = ". ";
        else if (i % 37 == 5)
            text.m_pWort[i].m_Satzzeichen = ": \"";
        else if (i % 37 == 9)
            text.m_pWort[i].m_Satzzeichen = "!\" ";
    }
}

std::string BenchPath()
{
    // The process id keeps concurrent runs of this benchmark from sharing one file.
    return (std::filesystem::temp_directory_path() / ("reading_text_bench-" + std::to_string(::getpid()) + ".qby"))
        .string();
}

void BM_SaveReadingText(benchmark::State& state)
{
    CLesenbase text;
    BuildText(text, static_cast<int>(state.range(0)));
    const std::string path = BenchPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Save(path.c_str()));
    std::remove(path.c_str());
    state.SetComplexityN(state.range(0));
}

void BM_LoadReadingText(benchmark::State& state)
{
    CLesenbase text;
    BuildText(text, static_cast<int>(state.range(0)));
    const std::string path = BenchPath();
    text.Save(path.c_str());
    for (auto _ : state) {
        // A fresh object each iteration, so every load starts from an empty text.
        CLesenbase loaded;
        benchmark::DoNotOptimize(loaded.Load(path.c_str(), FALSE, FALSE));
    }
    std::remove(path.c_str());
    state.SetComplexityN(state.range(0));
}

void BM_SentencesAndReadability(benchmark::State& state)
{
    CLesenbase text;
    BuildText(text, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Reset before each call so every iteration starts from the same state as the first.
        text.m_dLesbarkeitsIndex = -1;
        benchmark::DoNotOptimize(text.GetLesbarkeitsIndex());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SaveReadingText)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);
BENCHMARK(BM_LoadReadingText)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SentencesAndReadability)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
