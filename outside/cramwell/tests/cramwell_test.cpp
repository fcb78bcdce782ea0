/*
 * Exercises both cramwell entry points: round trips with a retry, failed packing at small
 * capacities, damaged or oversized blocks, null arguments, and the library's file name and
 * exported C names. Output buffers are padded with 0xEE beyond the stated capacity, so any write
 * past it changes a byte that is checked afterwards. Inputs come from mt19937 with fixed seeds, so
 * each run sees the same data.
 */
#include "outside/cramwell/cramwell.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <dlfcn.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Alternates between a low and a high level every 40 samples: i = 0..39 gives 128 - 30 + rng() %
// 9, so 98..106, and i = 40..79 gives 158..166.
Bytes pcmLike(std::size_t n) {
    // A slow wave with noise: compresses a little, like real recordings.
    Bytes b(n);
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(128 + (i / 40 % 2 ? 30 : -30) + static_cast<int>(rng() % 9));
    return b;
}

// Uniformly random bytes that deflate cannot shrink, so packing them needs more room than the
// input has.
Bytes noise(std::size_t n) {
    Bytes b(n);
    std::mt19937 rng(11);
    for (auto& c : b)
        c = static_cast<unsigned char>(rng());
    return b;
}

// Offers compressBound capacity at once, so one call is enough; the result is trimmed to the
// length the call reports.
Bytes zip(const Bytes& src) {
    std::uint32_t cap = static_cast<std::uint32_t>(compressBound(src.size()));
    Bytes dst(cap);
    EXPECT_NE(ZipMemoryBlock(src.data(), static_cast<std::uint32_t>(src.size()), dst.data(), &cap), 0);
    dst.resize(cap);
    return dst;
}

} // namespace

// The caller's two-step use: first the samples' own size as capacity, then what the failure reported.
TEST(Cramwell, RoundTripWithTheCallersRetry) {
    struct Case {
        const char* name;
        Bytes data;
    };
    // For "empty" the first capacity is 0, so the first call only reports the bound and the retry
    // packs a stream with just a header and checksum. For "noise", 5000 random bytes do not fit in
    // 5000, so the retry path runs there too.
    const Case cases[] = {{"empty", {}}, {"one byte", {42}}, {"silence", Bytes(100000, 0x80)},
                          {"recording", pcmLike(44100)}, {"noise", noise(5000)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto srcLen = static_cast<std::uint32_t>(c.data.size());
        std::uint32_t len = srcLen;
        Bytes packed(len);
        int ok = ZipMemoryBlock(c.data.data(), srcLen, packed.data(), &len);
        if (!ok) {
            ASSERT_GT(len, srcLen); // only incompressible input may fail the first try
            packed.assign(len, 0);
            ok = ZipMemoryBlock(c.data.data(), srcLen, packed.data(), &len);
        }
        ASSERT_NE(ok, 0);
        ASSERT_LE(len, packed.size());
        packed.resize(len);

        // One byte more than the capacity, preset to 0xEE; it must still hold 0xEE after
        // unpacking.
        Bytes back(c.data.size() + 1, 0xEE);
        std::uint32_t backLen = srcLen;
        ASSERT_NE(UnZipMemoryBlock(packed.data(), len, back.data(), &backLen), 0);
        EXPECT_EQ(backLen, srcLen);
        back.resize(srcLen + 1);
        EXPECT_EQ(back.back(), 0xEE) << "wrote past the capacity";
        back.pop_back();
        EXPECT_EQ(back, c.data);
    }
}

// Capacities from 0 up to one below the 3000-byte input all fail for random bytes. Capacity 0
// takes the no-zlib path and the others take compress2's failure path. After each, the 16 guard
// bytes must be untouched, and a retry with the reported length must succeed.
TEST(Cramwell, FailedCompressionReportsACapacityThatWorks) {
    const Bytes data = noise(3000);
    for (std::uint32_t cap : {0u, 1u, 100u, 2999u}) {
        SCOPED_TRACE(cap);
        Bytes dst(cap + 16, 0xEE);
        std::uint32_t len = cap;
        EXPECT_EQ(ZipMemoryBlock(data.data(), 3000, dst.data(), &len), 0);
        for (std::size_t i = cap; i < dst.size(); ++i)
            ASSERT_EQ(dst[i], 0xEE) << "wrote past the capacity at " << i;
        ASSERT_GE(len, 3000u);
        Bytes retry(len);
        EXPECT_NE(ZipMemoryBlock(data.data(), 3000, retry.data(), &len), 0);
    }
    // A null target with a nonzero capacity still only reports the bound.
    std::uint32_t len = 500;
    EXPECT_EQ(ZipMemoryBlock(data.data(), 3000, nullptr, &len), 0);
    EXPECT_GE(len, 3000u);
}

TEST(Cramwell, DamagedBlocksFailWithoutOverrun) {
    const Bytes data = pcmLike(20000);
    const Bytes packed = zip(data);
    ASSERT_GT(packed.size(), 10u);

    // Damage in the middle of the deflate data, in the last Adler-32 byte, and one extra zero byte
    // after the stream's end; the last is caught only by the consumed-length check.
    Bytes flipped = packed;
    flipped[flipped.size() / 2] ^= 0x55;
    Bytes badCheck = packed;
    badCheck.back() ^= 1;
    Bytes trailing = packed;
    trailing.push_back(0);
    const Bytes junk = noise(300);

    struct Case {
        const char* name;
        Bytes block;
        std::uint32_t capacity;
    };
    // 19999 is one byte below the 20000 unpacked bytes, and "no room" passes a real buffer with
    // capacity 0; both must fail without writing.
    const Case cases[] = {
        {"truncated", Bytes(packed.begin(), packed.end() - 7), 20000},
        {"header only", Bytes(packed.begin(), packed.begin() + 2), 20000},
        {"flipped byte", flipped, 20000},
        {"checksum", badCheck, 20000},
        {"bytes after the block", trailing, 20000},
        {"not zlib", junk, 20000},
        {"target too small", packed, 19999},
        {"no room", packed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.capacity + 64, 0xEE);
        std::uint32_t len = c.capacity;
        EXPECT_EQ(UnZipMemoryBlock(c.block.data(), static_cast<std::uint32_t>(c.block.size()), out.data(), &len), 0);
        EXPECT_EQ(len, 0u);
        // Every failure must leave the length at 0 and all 64 guard bytes after the capacity
        // unchanged.
        for (std::size_t i = c.capacity; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "wrote past the capacity at " << i;
    }
}

// len is reset to 10 before each call because each failure overwrites it, with 0 for the null
// source cases.
TEST(Cramwell, NullArgumentsFail) {
    const Bytes packed = zip(Bytes(10, 1));
    Bytes out(10);
    std::uint32_t len = 10;
    EXPECT_EQ(ZipMemoryBlock(packed.data(), 10, out.data(), nullptr), 0);
    EXPECT_EQ(UnZipMemoryBlock(packed.data(), static_cast<std::uint32_t>(packed.size()), out.data(), nullptr), 0);
    EXPECT_EQ(ZipMemoryBlock(nullptr, 10, out.data(), &len), 0);
    len = 10;
    EXPECT_EQ(UnZipMemoryBlock(nullptr, 10, out.data(), &len), 0);
    len = 10;
    EXPECT_EQ(UnZipMemoryBlock(packed.data(), static_cast<std::uint32_t>(packed.size()), nullptr, &len), 0);
    EXPECT_EQ(len, 0u);
}

// The system finds the library by name in the program folder and resolves plain C names.
TEST(Cramwell, LoadsByNameWithPlainEntryPoints) {
    Dl_info info{};
    // dladdr finds the file that holds the linked ZipMemoryBlock; loading that file again and
    // looking up the undecorated names shows the entry points are exported as plain C symbols.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ZipMemoryBlock), &info), 0);
    const std::string path = info.dli_fname;
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "libcramwell.so");
    void* lib = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(dlsym(lib, "ZipMemoryBlock"), nullptr);
    EXPECT_NE(dlsym(lib, "UnZipMemoryBlock"), nullptr);
    dlclose(lib);
}
