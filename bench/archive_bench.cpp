// Throughput of the archive over a memory file: a tree-like record stream of counts, strings,
// numbers and objects (new classes once, then class back-references), written and read back.
// Bytes per second are reported as MB/s by the benchmark's own counter.
#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include <benchmark/benchmark.h>

#include <memory>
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
            for (ULONGLONG i = 0; i < n; ++i)
                m_items.emplace_back(ar.ReadObject(RUNTIME_CLASS(CObject)));
            ar >> m_strName;
        }
    }
};
IMPLEMENT_SERIAL(CBenchFrame, CObject, 1)

namespace {

// About 100 frames of 200 items each, names of varied length (some past the 255 prefix).
std::unique_ptr<CBenchFrame> MakeTree()
{
    auto root = std::make_unique<CBenchFrame>();
    root->m_strName = "root";
    for (int f = 0; f < 100; ++f) {
        auto frame = std::make_unique<CBenchFrame>();
        frame->m_strName.Format("Kapitel %d", f);
        for (int i = 0; i < 200; ++i) {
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

void WriteTree(CMemFile& file, CBenchFrame& root)
{
    CArchive ar(&file, CArchive::store);
    ar << &root;
    ar.Close();
}

void BM_ArchiveWrite(benchmark::State& state)
{
    auto root = MakeTree();
    size_t bytes = 0;
    for (auto _ : state) {
        CMemFile file(64 * 1024);
        WriteTree(file, *root);
        bytes = static_cast<size_t>(file.GetLength());
        benchmark::DoNotOptimize(file.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond);

void BM_ArchiveRead(benchmark::State& state)
{
    auto root = MakeTree();
    CMemFile file(64 * 1024);
    WriteTree(file, *root);
    const auto bytes = static_cast<size_t>(file.GetLength());
    for (auto _ : state) {
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        CBenchFrame* back = nullptr;
        ar >> back;
        std::unique_ptr<CBenchFrame> owner(back);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ArchiveRead)->Unit(benchmark::kMillisecond);

} // namespace
