// A learner profile saved and opened with n times 5,000 read texts and 500 collected pictures
// (and 50 bin entries holding books), and RebuildLists over n times 500 word lists and a picture
// folder of n times 300 pictures and 50 list files. Both should grow linearly with n.
#include "core/classes/app/WinAppEx.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/PellixDoc.h"
#include "platform/base/Registry.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class BenchApp : public CWinAppEx {
public:
    CFileName m_base;
    CFileName GetBaseDir() override { return m_base; }
    CFileName GetProfileName() override { return CFileName(m_base) ^ "Profil.pdt"; }
};

struct Environment : pellix_bench::ScratchRegistry {
    Environment() : ScratchRegistry("pellix-profile-bench-")
    {
        app = std::make_unique<BenchApp>();
        app->m_pszAppName = "PellixBench";
    }
    std::unique_ptr<BenchApp> app;
    std::filesystem::path base; // the application's folder for the running benchmark
};

// The environment, with an empty folder of its own as the application's folder for the
// benchmark about to run: nothing one benchmark leaves behind meets another, whatever runs first
// or alone.
Environment& Env(const char* benchmark, int n)
{
    static Environment env;
    env.base = env.dir / (benchmark + std::to_string(n));
    std::filesystem::remove_all(env.base);
    std::filesystem::create_directories(env.base);
    env.app->m_base = CString(env.base.string().c_str());
    env.app->m_PathWortlisten = CString((env.base / "wl").string().c_str());
    return env;
}

void FillProfile(CPellixDoc& doc, int n)
{
    CString key;
    for (int i = 0; i < 5000 * n; ++i) {
        key.Format("{%08X-0000-0000-0000-000000000000}", i);
        doc.m_mapTextsRead.SetAt(key, static_cast<DWORD>(i));
    }
    for (int i = 0; i < 500 * n; ++i) {
        key.Format("Geschichte %d %d", i / 20, i % 20 + 1);
        doc.m_mapCollectedPictures.SetAt(key, 0);
    }
    CBook book;
    book.m_Titel = "Ein Buch";
    book.m_Beschreibung = CString('x', 2000);
    for (int i = 0; i < 50; ++i) // the bin holds at most 51 entries
        doc.m_TrashList.AddBook(book, "Vorlagen", "Texte");
}

void BM_ProfileSaveAndOpen(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Environment& env = Env("save-", n);
    const auto path = env.base / "Profil.pdt";
    CPellixDoc doc;
    FillProfile(doc, n);
    for (auto _ : state) {
        if (!doc.OnSaveDocument(path.string().c_str()))
            state.SkipWithError("save failed");
        CPellixDoc loaded;
        loaded.OnOpenDocument(path.string().c_str());
        benchmark::DoNotOptimize(loaded.m_mapTextsRead.GetCount());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_ProfileSaveAndOpen)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RebuildLists(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Environment& env = Env("lists-", n);
    const auto pictures = env.base / "Bilder";
    std::filesystem::create_directories(pictures);
    for (int i = 0; i < 300 * n; ++i)
        std::ofstream(pictures / ("Geschichte " + std::to_string(i / 10) + " " + std::to_string(i % 10 + 1) + ".bmp")) << "BM";
    for (int i = 0; i < 50 * n; ++i) {
        std::ofstream list(pictures / ("Liste " + std::to_string(i) + ".txt"));
        for (int line = 1; line <= 20; ++line)
            list << line << " Bild\r\n";
    }
    const auto lists = env.base / "wl" / env.app->GetLanguageKontentDIC(env.app->GetLanguageKontent(), FALSE).GetString();
    std::filesystem::create_directories(lists);
    CWortListeDlg list;
    for (const char* word : {"Hund", "Katze", "Maus", "Vogel", "Fisch"})
        list.AddWort(word);
    const CString ext = diagnose::Str(diagnose::kIdListExtension);
    for (int i = 0; i < 500 * n; ++i)
        list.OnSaveDocument((lists / ("Liste" + std::to_string(i) + ext.GetString())).string().c_str(), FALSE);
    CPellixDoc doc;
    for (auto _ : state) {
        doc.RebuildLists();
        benchmark::DoNotOptimize(doc.m_mapStoryPictures.GetCount());
    }
    state.counters["word lists"] = static_cast<double>(doc.m_WordLists.GetCount());
}
BENCHMARK(BM_RebuildLists)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QGuiApplication>(argc, argv); }
