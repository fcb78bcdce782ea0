// Throughput of the tagged-tree document: a homework-sized tree (200 task frames of 50 items and
// 2 MB of raw bytes) and a tree nested 1,000 levels deep, saved and opened, against writing and
// reading the same bytes with plain file I/O (with the same flush to disk and rename as a save).
// Timed by the wall clock: a save waits for the disk, which processor time leaves out.
#include "boxtree/BoxtreeDoc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Answers each message box with the button pellix::DefaultButton picks for its type and ignores
// wait-cursor calls, so saves and opens run unattended; it is installed during static
// initialisation below.
class SilentSink : public pellix::MessageSink {
public:
    int MessageBox(HWND, const CString&, const CString&, UINT nType) override { return pellix::DefaultButton(nType); }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// Gives "/tmp/boxtree_bench_<pid>_<name>"; within a run the same name always gives the same path,
// which RemoveFiles relies on to find the fixture files again.
std::string TempPath(const char* name)
{
    return "/tmp/boxtree_bench_" + std::to_string(::getpid()) + "_" + name;
}

// Each of the 200 frames gets 50 values cycling by i % 4 through an integer, a double, a string
// and a list of eight doubles from 0 to 3.5; task 3, item 5 gets 3 + 5 / 7.0.
void FillHomework(CBoxtreeFrame& root)
{
    for (int task = 0; task < 200; ++task) {
        CBoxtreeFrame frame;
        frame.m_strType = "Aufgabe";
        frame.m_dwVersion = 1;
        for (int i = 0; i < 50; ++i) {
            CString key;
            key.Format("Wert%d", i);
            switch (i % 4) {
            case 0: frame.AddData(task * 1000 + i, key); break;
            case 1: frame.AddData(task + i / 7.0, key); break;
            case 2: frame.AddData(CString("Ein Wort im Text der Aufgabe"), key); break;
            default: {
                CBoxtreeListDouble list;
                for (int k = 0; k < 8; ++k)
                    list.m_List.AddTail(k * 0.5);
                frame.AddData(list, key);
            }
            }
        }
        CString name;
        name.Format("Aufgabe%d", task);
        root.AddData(frame, name);
    }
    std::vector<BYTE> block(2 * 1024 * 1024);
    // Each byte is i * 31 cut to 8 bits, so the block is not one repeated value: byte 9 holds 279
    // - 256 = 23.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<BYTE>(i * 31);
    root.AddData(block.data(), static_cast<DWORD>(block.size()), "Aufnahme");
}

void FillDeep(CBoxtreeFrame& root)
{
    // Built from the inside out: each level holds two items and the next level.
    CBoxtreeFrame inner;
    // Level 1000 is built first and gets no child; each lower level takes the one built just
    // before as "Kind", so after the loop inner is level 1, with levels 2 to 1000 below it.
    for (int level = 1000; level >= 1; --level) {
        CBoxtreeFrame outer;
        outer.m_dwVersion = 1;
        outer.AddData(level, "Ebene");
        outer.AddData(CString("Text"), "Name");
        if (level < 1000)
            outer.AddData(inner, "Kind");
        inner = outer;
    }
    root.AddData(inner, "Kind");
}

// A document and the path of the file it was saved to; that file is the input of every open and
// plain read.
struct Fixture {
    CBoxtreeDoc doc;
    std::string path;
};

Fixture& Homework()
{
    // Built and saved on the first call only; allocated with new and never deleted, so it is not
    // destroyed at exit.
    static Fixture* f = [] {
        auto* x = new Fixture;
        FillHomework(x->doc.m_RootFrame);
        x->path = TempPath("homework.hal");
        x->doc.OnSaveDocument(x->path.c_str(), TRUE, FALSE);
        return x;
    }();
    return *f;
}

Fixture& Deep()
{
    static Fixture* f = [] {
        auto* x = new Fixture;
        FillDeep(x->doc.m_RootFrame);
        x->path = TempPath("deep.hal");
        x->doc.OnSaveDocument(x->path.c_str(), TRUE, FALSE);
        return x;
    }();
    return *f;
}

// Sizes the buffer by seeking to the end; a file that cannot be opened or a short read gives an
// empty vector, which then counts as zero bytes processed.
std::vector<char> ReadAll(const std::string& path)
{
    std::vector<char> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return data;
    std::fseek(f, 0, SEEK_END);
    data.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(data.data(), 1, data.size(), f) != data.size())
        data.clear();
    std::fclose(f);
    return data;
}

void PlainWrite(const std::string& path, const std::vector<char>& data)
{
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    // The stdio buffer must reach the kernel before fsync can push the bytes to disk.
    std::fflush(f);
    ::fsync(::fileno(f));
    std::fclose(f);
    std::rename(temp.c_str(), path.c_str());
    // A save syncs the folder after the rename, too.
    const int dir = ::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
}

void Save(benchmark::State& state, Fixture& fx)
{
    // Saving to a separate ".out" file leaves the fixture file intact for the open benchmarks; its
    // size is read once, outside the timing.
    const std::string out = fx.path + ".out";
    const size_t size = ReadAll(fx.path).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(fx.doc.OnSaveDocument(out.c_str(), TRUE, FALSE));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    std::remove(out.c_str());
}

void Open(benchmark::State& state, Fixture& fx)
{
    const size_t size = ReadAll(fx.path).size();
    CBoxtreeDoc doc;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.OnOpenDocument(fx.path.c_str(), TRUE));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void PlainSave(benchmark::State& state, Fixture& fx)
{
    // Read before the loop so that only the write is timed.
    const std::vector<char> data = ReadAll(fx.path);
    const std::string out = fx.path + ".plain";
    for (auto _ : state)
        PlainWrite(out, data);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    std::remove(out.c_str());
}

void PlainOpen(benchmark::State& state, Fixture& fx)
{
    size_t size = 0;
    for (auto _ : state) {
        // Each round reads the whole file into a new vector; size keeps the last round's count.
        auto data = ReadAll(fx.path);
        size = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The saved files go when the program ends.
struct RemoveFiles {
    // Its destructor deletes both fixture files when the program ends; the ".out" and ".plain"
    // copies are removed by their own benchmarks.
    ~RemoveFiles()
    {
        std::remove(TempPath("homework.hal").c_str());
        std::remove(TempPath("deep.hal").c_str());
    }
} g_removeFiles;

SilentSink g_sink;
const bool g_sinkInstalled = (pellix::SetMessageSink(&g_sink), true);

// Homework() and Deep() run as arguments, before the loop starts the clock, so building and saving
// a fixture is never timed.
void BM_HomeworkSave(benchmark::State& s) { Save(s, Homework()); }
void BM_HomeworkOpen(benchmark::State& s) { Open(s, Homework()); }
void BM_HomeworkPlainWrite(benchmark::State& s) { PlainSave(s, Homework()); }
void BM_HomeworkPlainRead(benchmark::State& s) { PlainOpen(s, Homework()); }
void BM_DeepSave(benchmark::State& s) { Save(s, Deep()); }
void BM_DeepOpen(benchmark::State& s) { Open(s, Deep()); }
void BM_DeepPlainWrite(benchmark::State& s) { PlainSave(s, Deep()); }
void BM_DeepPlainRead(benchmark::State& s) { PlainOpen(s, Deep()); }

// Times TestCheckSumme on the homework tree already in memory; the loop itself opens no files.
void BM_HomeworkChecksumTest(benchmark::State& state)
{
    CBoxtreeFrame& root = Homework().doc.m_RootFrame;
    for (auto _ : state)
        benchmark::DoNotOptimize(root.TestCheckSumme());
}

} // namespace

// Each save is registered before its plain write and each open before its plain read, so the pairs
// report side by side.
BENCHMARK(BM_HomeworkSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HomeworkPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HomeworkOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HomeworkPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HomeworkChecksumTest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
