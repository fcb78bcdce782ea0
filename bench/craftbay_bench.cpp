// Compiling an editor project of generated German text (2,000 and 20,000 words, chapters of 200
// words) with the syllable library bound and the German dictionary loaded, against the work it
// cannot avoid: splitting each distinct word with GetWortSegmentierung2 and saving both reading
// texts of every chapter. Compare the words_per_second rates of Compile and SplitAndSave; both
// should grow linearly with the word count.
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/LesenEdit.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The segmentation store and anything else per-user stays in the scratch folder.
struct UserDataScratch : pellix_bench::ScratchFolder {
    // Creates dir/data and points XDG_DATA_HOME at it, so per-user data written during the run
    // lands in the scratch folder and is removed with it at exit.
    UserDataScratch() : ScratchFolder("craftbay-bench-")
    {
        fs::create_directories(dir / "data");
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
};

// Made on the first call; Bound calls this first so the variable is set before the library is
// loaded.
const fs::path& Scratch()
{
    static const UserDataScratch folder;
    return folder.dir;
}

// Chapters of 200 words in sentences of 8, German-looking words from common syllables.
std::vector<std::string> Chapters(int words)
{
    static const char* const syllables[] = {
        "sil", "ben", "haus", "t\xFC" "r", "o", "fen", "a", "bend", "ru", "i", "ne", "stra", "\xDF" "e", "mut", "le",
        "sen", "schrei", "bung", "kin", "der", "gar", "ten", "wel", "zeit", "ung", "buch", "sta", "be", "spiel",
        "platz", "mor", "gen", "ver", "kehr", "schu", "ge", "wit", "ter", "far", "ma", "schi", "wald", "weg", "kat",
        "ze", "hund", "vo", "gel", "baum", "blu", "men", "tisch", "stuhl", "lam", "pe"};
    // A fixed seed: every call with the same count gives the same chapters, so Compile and
    // SplitAndSave see the same text.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<size_t> pick(0, std::size(syllables) - 1);
    std::uniform_int_distribution<int> count(1, 3);
    std::vector<std::string> chapters;
    std::string text;
    // Words 1, 9, 17 and so on start a sentence and are capitalised, every eighth ends with ". ",
    // and a chapter closes every 200 words or at the last: 2,000 words give 10 chapters, 250 would
    // give chapters of 200 and 50.
    for (int i = 1; i <= words; ++i) {
        std::string word;
        for (int n = count(random); n > 0; --n)
            word += syllables[pick(random)];
        if (i % 8 == 1)
            word[0] = pellix::Cp1252ToUpper(word[0]);
        text += word + (i % 8 == 0 ? ". " : " ");
        if (i % 200 == 0 || i == words) {
            chapters.push_back(text);
            text.clear();
        }
    }
    return chapters;
}

// Binds the library and loads the German dictionary once; any failure aborts, so no benchmark runs
// without them.
struct Bound : CAbstractTextCreator {
    Bound()
    {
        Scratch();
        if (!LoadAPI() || !InitializeHyphora2("de_DE"))
            std::abort();
    }
};

Bound& Creator()
{
    static Bound creator;
    return creator;
}

// One book with one text per chapter; each round compiles the whole project into folders under the
// scratch folder and aborts if that fails.
void Compile(benchmark::State& state)
{
    const int words = static_cast<int>(state.range(0));
    CEditorDoc project;
    project.SetTitle("Bench");
    project.AddBook("Buch", "");
    int n = 0;
    for (const std::string& text : Chapters(words))
        project.AddText(CString("Kapitel ") + CString(std::to_string(++n)), CString(text), "", -1);
    const CString texts = pellix::FromNativePath((Scratch() / "compile" / "Texte" / "Bench").string());
    const CString templates = pellix::FromNativePath((Scratch() / "compile" / "Vorlagen" / "Bench.book").string());
    Bound& creator = Creator(); // the dictionary loads before the clock runs
    for (auto _ : state) {
        if (!creator.CreateTexte(&project, texts, templates, 0))
            std::abort();
    }
    // Words times rounds, reported as a rate over wall time since the benchmark uses real time.
    state.counters["words_per_second"] =
        benchmark::Counter(static_cast<double>(words) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void SplitAndSave(benchmark::State& state)
{
    const int words = static_cast<int>(state.range(0));
    const std::vector<std::string> chapters = Chapters(words);
    const fs::path folder = Scratch() / "split";
    fs::create_directories(folder);
    Bound& creator = Creator();
    for (auto _ : state) {
        // A new set each round, so every round splits each distinct word once.
        std::set<std::string> distinct;
        int n = 0;
        for (const std::string& text : chapters) {
            CLesenEdit reading;
            reading.GetText(CStringEx(CString(text)));
            for (UINT w = 0; w < reading.m_nWort; ++w) {
                CString word = reading.m_pWort[w].GetWortText(0);
                word.MakeLower();
                // Lowercased first, so "Haus" and "haus" are split once; words of one or two
                // characters are skipped.
                if (word.GetLength() > 2 && distinct.emplace(word.View()).second) {
                    CString division;
                    creator.GetWortSegmentierung2(division, word, -2);
                }
            }
            ++n;
            // Each chapter is saved as "0B-<n>.qby" and "8B-<n>.qby"; the names repeat each round,
            // so the folder holds at most two files per chapter.
            for (const char* level : {"0B", "8B"}) {
                const fs::path file = folder / (std::string(level) + "-" + std::to_string(n) + ".qby");
                if (reading.Save(file.c_str()) < 0)
                    std::abort();
            }
        }
    }
    state.counters["words_per_second"] =
        benchmark::Counter(static_cast<double>(words) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Compile)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SplitAndSave)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
