// What a user waits for when an archive document is saved or opened: a document of about 3 MB
// (100 frames of 200 items, strings of varied length, some past the 255 prefix) saved and opened
// through CDocument, each beside a plain write of the same bytes (temporary file, the same sync
// of file and folder, rename) and a plain read of them. Reported per second: bytes (MB/s) and
// objects (items_per_second). Opening is bound by creating objects, not by bytes.
#include "platform/base/Document.h"
#include "platform/base/MessageSink.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class CBenchItem : public CObject {
    DECLARE_SERIAL(CBenchItem)
public:
    DWORD m_nUser = 0;
    CString m_strName;
    double m_value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_nUser << m_strName << m_value;
        else
            ar >> m_nUser >> m_strName >> m_value;
    }
};
IMPLEMENT_SERIAL(CBenchItem, CObject, 1)

class CBenchFrame : public CObject {
    DECLARE_SERIAL(CBenchFrame)
public:
    std::vector<std::unique_ptr<CObject>> m_items;
    CString m_strName;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(m_items.size());
            for (const auto& p : m_items)
                ar << p.get();
            ar << m_strName;
        } else {
            const ULONGLONG n = ar.ReadCount();
            m_items.reserve(static_cast<size_t>(n));
            for (ULONGLONG i = 0; i < n; ++i)
                m_items.emplace_back(ar.ReadObject(RUNTIME_CLASS(CObject)));
            ar >> m_strName;
        }
    }
};
IMPLEMENT_SERIAL(CBenchFrame, CObject, 1)

namespace {

constexpr int kFrames = 100;
constexpr int kItemsPerFrame = 200;
constexpr int64_t kObjects = 1 + kFrames + kFrames * kItemsPerFrame;

class CBenchDoc : public CDocument {
public:
    CBenchDoc() { m_bAutoDelete = FALSE; }
    std::unique_ptr<CBenchFrame> m_root;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_root.get();
        } else {
            CBenchFrame* root = nullptr;
            ar >> root;
            m_root.reset(root);
        }
    }
    void DeleteContents() override { m_root.reset(); }
};

std::unique_ptr<CBenchFrame> MakeTree()
{
    auto root = std::make_unique<CBenchFrame>();
    root->m_strName = "root";
    for (int f = 0; f < kFrames; ++f) {
        auto frame = std::make_unique<CBenchFrame>();
        frame->m_strName.Format("Kapitel %d", f);
        for (int i = 0; i < kItemsPerFrame; ++i) {
            auto item = std::make_unique<CBenchItem>();
            item->m_nUser = static_cast<DWORD>(i);
            item->m_strName = CString('w', 4 + (i * 37) % 300);
            item->m_value = i * 0.25;
            frame->m_items.push_back(std::move(item));
        }
        root->m_items.push_back(std::move(frame));
    }
    return root;
}

std::string TempPath(const char* name)
{
    return "/tmp/archive_bench_" + std::to_string(::getpid()) + "_" + name;
}

// The document saved once; its path and bytes.
struct Saved {
    std::string path = TempPath("doc.bin");
    std::vector<char> bytes;
    Saved()
    {
        CBenchDoc doc;
        doc.m_root = MakeTree();
        doc.OnSaveDocument(path.c_str());
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr)
            return;
        std::fseek(f, 0, SEEK_END);
        bytes.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            bytes.clear();
        std::fclose(f);
    }
    ~Saved() { std::remove(path.c_str()); }
};

Saved& File()
{
    static Saved saved;
    return saved;
}

void Count(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(File().bytes.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kObjects);
}

// Boxes are answered with their default button, unseen.
pellix::ScriptedSink g_sink;
const bool g_sinkInstalled = (pellix::SetMessageSink(&g_sink), true);

void BM_DocumentSave(benchmark::State& state)
{
    CBenchDoc doc;
    doc.m_root = MakeTree();
    const std::string out = TempPath("save.bin");
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.OnSaveDocument(out.c_str()));
    Count(state);
    std::remove(out.c_str());
}
BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a save does with the bytes, without making them: a temporary file beside the target,
// written, synced, renamed over the target, and the folder synced.
void BM_PlainWrite(benchmark::State& state)
{
    const std::vector<char>& bytes = File().bytes;
    const std::string out = TempPath("plain.bin");
    const std::string temp = out + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        std::rename(temp.c_str(), out.c_str());
        const int dir = ::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
    Count(state);
    std::remove(out.c_str());
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DocumentOpen(benchmark::State& state)
{
    const std::string& path = File().path;
    CBenchDoc doc;
    for (auto _ : state) {
        state.PauseTiming();
        doc.DeleteContents(); // freeing the previous tree is not part of opening
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc.OnOpenDocument(path.c_str()));
    }
    Count(state);
}
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = File().path;
    std::vector<char> buffer(File().bytes.size());
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        while (fd >= 0 && done < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    Count(state);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
