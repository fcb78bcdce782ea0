// One trace line of the log file (open, append, close), and the translation dialog's search
// over n entries: the search walks every entry once, so it should grow linearly with n.
#include "core/classes/app/UebersetzungDlg.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Registry.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <memory>

namespace {

class BenchApp : public CWinAppEx {};

// One application object (and Qt application) for the whole run, registry in a scratch folder.
struct Environment : pellix_bench::ScratchRegistry {
    Environment() : ScratchRegistry("pellix-services-bench-")
    {
        app = std::make_unique<BenchApp>();
        app->m_pszAppName = "PellixBench";
        app->m_nLanguageInterface = LANGUAGE_ENGLISH;
    }
    std::unique_ptr<BenchApp> app;
};

Environment& Env()
{
    static Environment env;
    return env;
}

void BM_TraceLine(benchmark::State& state)
{
    BenchApp& app = *Env().app;
    const std::filesystem::path log = Env().dir / "trace.log";
    app.m_LogFile = CString(log.string());
    for (auto _ : state)
        benchmark::DoNotOptimize(app.WriteToLogfile("GetBaseDir", __FILE__, __LINE__, &app));
    app.m_LogFile.Empty();
    std::filesystem::remove(log);
}
BENCHMARK(BM_TraceLine);

void BM_TranslationSearch(benchmark::State& state)
{
    BenchApp& app = *Env().app;
    app.m_mapTranslate.RemoveAll();
    app.m_mapGerman.RemoveAll();
    const int entries = static_cast<int>(state.range(0));
    for (int i = 0; i < entries; ++i)
        app.SetTranslationItem(CString("Eintrag Nummer ") + CStringEx::ltoa(i), CString("Entry number ") + CStringEx::ltoa(i));
    CUebersetzungDlg dlg;
    dlg.Create(CUebersetzungDlg::IDD, nullptr);
    for (auto _ : state) {
        // A text no translation holds: every entry is looked at (a search with hits stops at 20).
        dlg.m_comboSearch.SetWindowText("nummer");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CUebersetzungDlg::IDC_SEARCH, CBN_EDITCHANGE),
                        reinterpret_cast<LPARAM>(dlg.m_comboSearch.GetSafeHwnd()));
    }
    dlg.DestroyWindow();
    state.SetComplexityN(entries);
}
BENCHMARK(BM_TranslationSearch)->Arg(1250)->Arg(2500)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QApplication>(argc, argv); }
