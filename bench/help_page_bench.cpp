// A help page loaded with links: the text (20 and 200 KB) is searched once per page title (30
// and 300), so the time should grow linearly with each. Reading the page as RTF against reading
// the same words as plain text: RTF should cost at most three times as much.
#include "core/classes/controls/RichEditCtrlGS.h"
#include "platform/base/MessageSink.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A scratch folder plus a scripted message sink installed for the object's lifetime. The
// destructor body uninstalls the sink before the member itself is destroyed.
struct Environment : pellix_bench::ScratchFolder {
    Environment() : ScratchFolder("pellix-help-bench-") { pellix::SetMessageSink(&sink); }
    ~Environment() { pellix::SetMessageSink(nullptr); }
    pellix::ScriptedSink sink;
};

Environment& Env()
{
    // Made on first use and kept to program end, so every benchmark shares one folder and one
    // sink.
    static Environment env;
    return env;
}

void Write(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Words of the page: plain words with, now and then, one of the titles.
std::string Words(size_t bytes, int titles, bool rtf)
{
    static const char* kWords[] = {"Das", "Kind", "liest", "einen", "kurzen", "Satz", "mit", "vielen", "W\xf6rtern"};
    std::string out;
    // Adds words until at least the requested number of bytes is written, so the result can
    // overshoot by one word and its separator.
    for (size_t i = 0; out.size() < bytes; ++i) {
        // Every 40th word is a title. With 30 titles, i = 39 gives Seite9x and i = 79 gives
        // Seite19x.
        if (i % 40 == 39) {
            out += "Seite" + std::to_string(i % static_cast<size_t>(titles)) + "x";
        } else if (rtf && i % 9 == 8) {
            out += "W\\'f6rtern";
        } else {
            out += kWords[i % 9];
        }
        // Every 25th word ends a paragraph: a par control word in RTF, CR LF in plain text.
        out += (i % 25 == 24) ? (rtf ? "\\par\n" : "\r\n") : " ";
    }
    return out;
}

// A folder with `titles` pages and the page to load.
fs::path Folder(size_t bytes, int titles)
{
    std::string name = "f";
    name += std::to_string(bytes);
    name += '-';
    name += std::to_string(titles);
    const fs::path folder = Env().dir / name;
    // Each (bytes, titles) pair is built once and reused by later runs.
    if (fs::exists(folder))
        return folder;
    fs::create_directories(folder);
    // One minimal RTF page per title, Seite0.rtf up to one less than titles.
    for (int t = 0; t < titles; ++t)
        Write(folder / ("Seite" + std::to_string(t) + ".rtf"), "{\\rtf1 x}");
    Write(folder / "BlockingList.txt", "");
    Write(folder / "Header_Vor_Zurueck.rtf", "{\\rtf1 Zur\\'fcck Vor\\par}");
    Write(folder / "Hilfe.rtf", "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + Words(bytes, titles, true) + "}");
    return folder;
}

struct Control {
    Control()
    {
        // A popup parent without WS_VISIBLE, 600 x 400, holding a read-only multiline edit of the
        // same size.
        CRect r(0, 0, 600, 400);
        parent.CreateEx(0, nullptr, "bench", WS_POPUP, r, nullptr, 0);
        edit.Create(WS_CHILD | ES_MULTILINE | ES_READONLY, r, &parent, 1);
    }
    ~Control()
    {
        // The child is destroyed before its parent.
        edit.DestroyWindow();
        parent.DestroyWindow();
    }
    CWnd parent;
    CRichEditCtrlGS edit;
};

void BM_LoadPageWithLinks(benchmark::State& state)
{
    // Puts the message sink in place before the control is created.
    Env();
    const size_t bytes = static_cast<size_t>(state.range(0)) * 1024;
    const int titles = static_cast<int>(state.range(1));
    const fs::path folder = Folder(bytes, titles);
    Control c;
    const CFileName page(CString((folder / "Hilfe.rtf").string().c_str()));
    for (auto _ : state) {
        c.edit.LoadRTF(page, 1, 0);
        benchmark::DoNotOptimize(c.edit.GetTextLength());
    }
    // Counts the requested size, not the exact page length, which Words may exceed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LoadPageWithLinks)->Args({20, 30})->Args({200, 30})->Args({20, 300})->Args({200, 300})->Unit(benchmark::kMillisecond);

void BM_ReadPage(benchmark::State& state)
{
    Env();
    const bool rtf = state.range(0) != 0;
    // The same 200 KB body with 30 titles in both forms; only the markup and line breaks differ.
    const std::string body = Words(200 * 1024, 30, rtf);
    const std::string text = rtf ? "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + body + "}" : body;
    CByteArray bytes;
    bytes.SetSize(static_cast<INT_PTR>(text.size()));
    std::copy(text.begin(), text.end(), bytes.GetData());
    Control c;
    for (auto _ : state) {
        c.edit.SetRTF(bytes);
        benchmark::DoNotOptimize(c.edit.GetTextLength());
    }
    state.SetLabel(rtf ? "RTF" : "plain text");
}
BENCHMARK(BM_ReadPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QApplication>(argc, argv); }
