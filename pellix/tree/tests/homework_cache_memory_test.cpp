// What a homework from a stick costs in memory: in proportion to what it holds, not to its size.
// Allocations are counted (the sanitizer's hooks, else the program's own operator new), never timed.
#include "boxtree/BoxtreeDoc.h"
#include "core/tests/TestDir.h"
#include "pellix/tree/HomeworkCache.h"
#include "platform/base/MessageSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLIX_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(PELLIX_TEST_ASAN)
#define PELLIX_TEST_ASAN 1
#endif

#ifdef PELLIX_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// Bytes allocated and not yet freed since the count began, and the most they came to.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void Allocated(size_t size)
{
    const long long now = g_live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void Freed(size_t size) { g_live.fetch_sub(static_cast<long long>(size)); }

#ifdef PELLIX_TEST_ASAN
void OnMalloc(const volatile void*, size_t size) { Allocated(size); }
void OnFree(const volatile void* p) { Freed(__sanitizer_get_allocated_size(const_cast<const void*>(p))); }
#endif

// The most memory held at once while f runs, above what was held when it began.
long long PeakBytesWhile(const std::function<void()>& f)
{
#ifdef PELLIX_TEST_ASAN
    static const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    EXPECT_NE(installed, 0);
#endif
    const long long base = g_live.load();
    g_peak.store(base);
    f();
    return g_peak.load() - base;
}

// A homework whose root holds `nulls` null elements (two zero bytes each) and nothing else,
// stored with the checksum given; both texts empty.
std::string NullHomework(unsigned nulls, unsigned char checksum)
{
    std::string bytes = {'\xFF', '\xFF'};
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((nulls >> shift) & 0xFF);
    bytes.append(2 * static_cast<size_t>(nulls), '\0');
    bytes += static_cast<char>(checksum);
    bytes.append(3 + 4 + 2 + 2, '\0'); // checksum, version, name, type name, the two texts
    return bytes;
}

} // namespace

#ifndef PELLIX_TEST_ASAN
void* operator new(std::size_t size)
{
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    Allocated(malloc_usable_size(p));
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    Freed(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
#endif

// A homework of a million null elements (2 MB) is refused for its checksum, as damaged, at what a
// homework of none costs in a file of the same size (its reading buffer and hash are the file's):
// a null element holds nothing, so it may cost nothing.
TEST(HomeworkCacheMemory, NullElementsCostNothing)
{
    const std::filesystem::path dir = UniqueTestDir("homework-cache-memory");
    std::filesystem::remove_all(dir);
    const std::string nulls = NullHomework(1u << 20, 0);
    const std::string none = NullHomework(0, 1);
    WriteBytes(dir / "a.hal", none + std::string(nulls.size() - none.size(), '\0')); // never read
    WriteBytes(dir / "b.hal", nulls);
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped{&sink};

    long long peaks[2] = {};
    for (int i = 0; i < 2; ++i) {
        const CString path((dir / (i == 0 ? "a.hal" : "b.hal")).c_str());
        pellix::tree::CHomeworkCache cache;
        std::weak_ptr<CBoxtreeDoc> doc;
        peaks[i] = PeakBytesWhile([&] { EXPECT_FALSE(cache.Open(path, doc)); });
        ASSERT_EQ(sink.shown().size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(sink.shown().back().text, path + " ist besch\xE4" "digt.");
        EXPECT_EQ(cache.GetCount(), 0u);
    }
    // The same open, but for the nulls: a few times the bytes that are not nulls at most.
    EXPECT_LE(peaks[1], peaks[0] + 4 * static_cast<long long>(none.size()))
        << "a file of " << nulls.size() << " bytes";
    std::filesystem::remove_all(dir);
}
