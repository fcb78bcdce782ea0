// Splitting a German word list into syllables: the plug-in's segmentation form -2 (correction
// lookup, the dictionary library's buffers and case folding, joining with '|') against calling
// libhyphen directly on words already in lower case. Compare the two words_per_second rates.
//
// Each side's pass over the list is a function of its own, kept out of line, so that an
// instruction counter can be limited to it (the list and the dictionary load stay outside):
//   valgrind --tool=callgrind --toggle-collect='*HyphoraPass*' hyphora_bench
//       --benchmark_filter=HyphoraType2 --benchmark_min_time=0.000001   (one command line)
// and likewise '*DirectPass*' with LibhyphenDirect; divide the total by the word count.
#include "hyphora/Hyphora.h"
#include "outside/hunspell/Hunspell.h"

#include "platform/base/Codepage.h"

#include <benchmark/benchmark.h>
#include <hyphen.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// 100,000 German-looking words (Windows-1252) built from common syllables, the same every run.
const std::vector<std::string>& WordList()
{
    static const std::vector<std::string> words = [] {
        static const char* const syllables[] = {
            "sil", "ben", "haus", "t\xFC" "r", "o", "fen", "a", "bend", "ru", "i", "ne", "stra", "\xDF" "e",
            "\xFC" "ber", "mut", "le", "sen", "schrei", "bung", "kin", "der", "gar", "ten", "wel", "le",
            "zeit", "ung", "buch", "sta", "be", "spiel", "platz", "mor", "gen", "ver", "kehr", "schu",
            "le", "ge", "wit", "ter", "far", "be", "n\xE4" "h", "ma", "schi", "wald", "weg", "kat", "ze",
            "hund", "vo", "gel", "baum", "blu", "men", "fens", "ter", "tisch", "stuhl", "lam", "pe"};
        std::mt19937 random(20261214);
        std::uniform_int_distribution<size_t> pick(0, std::size(syllables) - 1);
        std::uniform_int_distribution<int> count(1, 4);
        std::vector<std::string> list;
        list.reserve(100000);
        while (list.size() < 100000) {
            std::string word;
            for (int n = count(random); n > 0; --n)
                word += syllables[pick(random)];
            if (list.size() % 3 != 0)
                word[0] = pellix::Cp1252ToUpper(word[0]);
            list.push_back(std::move(word));
        }
        return list;
    }();
    return words;
}

// Loaded once for every benchmark: the load is not what is measured.
bool GermanLoaded()
{
    static const int loaded = InitializeHyphora2("de_DE");
    return loaded != 0;
}

// A pass over the list takes a tenth of a second or more: the default half second of measuring
// gave the reference two iterations on a busy machine. Every side gets the same longer time, so
// each rate rests on a few dozen passes.
constexpr double kMinSeconds = 4.0;

void SetRate(benchmark::State& state, size_t words)
{
    state.counters["words_per_second"] =
        benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsIterationInvariantRate);
}

[[gnu::noinline]] void HyphoraPass(const std::vector<std::string>& words, CString& out)
{
    for (const std::string& word : words) {
        GetWortSegmentierung2(out, word.c_str(), -2);
        benchmark::DoNotOptimize(out.GetString());
    }
}

void BM_HyphoraType2(benchmark::State& state)
{
    if (!GermanLoaded()) {
        state.SkipWithError("the German dictionary does not load");
        return;
    }
    const auto& words = WordList();
    CString out;
    for (auto _ : state)
        HyphoraPass(words, out);
    SetRate(state, words.size());
}
BENCHMARK(BM_HyphoraType2)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void DictionaryLibraryPass(const std::vector<std::string>& words, std::vector<char>& levels,
                                             std::vector<char>& out)
{
    for (const std::string& word : words) {
        HunspellGetWortSegmentierung(word.c_str(), levels.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

// The dictionary library's entry point alone (the dictionary the plug-in loaded), to tell the
// plug-in's own share from the library's.
void BM_DictionaryLibrary(benchmark::State& state)
{
    if (!GermanLoaded()) {
        state.SkipWithError("the German dictionary does not load");
        return;
    }
    const auto& words = WordList();
    std::vector<char> out(256), levels(128);
    for (auto _ : state)
        DictionaryLibraryPass(words, levels, out);
    SetRate(state, words.size());
}
BENCHMARK(BM_DictionaryLibrary)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void DirectPass(HyphenDict* dict, const std::vector<std::string>& lower, std::vector<char>& hyphens)
{
    for (const std::string& word : lower) {
        hyphens.assign(word.size() + 5, '0');
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(dict, word.data(), static_cast<int>(word.size()), hyphens.data(), nullptr, &rep, &pos,
                              &cut, 1, 2, 2, 2);
        benchmark::DoNotOptimize(hyphens.data());
        if (rep) {
            for (size_t i = 0; i < word.size(); ++i)
                free(rep[i]);
            free(rep);
            free(pos);
            free(cut);
        }
    }
}

void BM_LibhyphenDirect(benchmark::State& state)
{
    static HyphenDict* const dict = hnj_hyphen_load(HYPHORA_BENCH_DICTIONARY);
    if (!dict) {
        state.SkipWithError("the German dictionary does not load");
        return;
    }
    std::vector<std::string> lower = WordList();
    for (std::string& word : lower)
        pellix::Cp1252MakeLower(word);
    std::vector<char> hyphens;
    for (auto _ : state)
        DirectPass(dict, lower, hyphens);
    SetRate(state, lower.size());
}
BENCHMARK(BM_LibhyphenDirect)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

} // namespace
