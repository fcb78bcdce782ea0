#pragma once
// Checksum arithmetic of the tagged tree. Every sum is 32-bit unsigned and wraps; the rules for
// bytes and doubles are fixed by the files already in circulation, so they live here in one place.
#include <cstddef>
#include <cstdint>

namespace boxtree {

// Adds every byte taken as a signed 8-bit number (0xE4 adds 0xFFFFFFE4).
inline void AddSignedBytes(uint32_t& sum, const void* data, size_t len)
{
    // One wrapping accumulator: the compiler turns this loop into vector adds, which matters for
    // the megabytes of a recording in a homework file.
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t total = sum;
    for (size_t i = 0; i < len; ++i)
        total += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[i])));
    sum = total;
}

// A double item adds the low 32 bits of its value truncated to a signed 64-bit integer;
// NaN and values outside that range add 0 (what the conversion instruction yields there).
inline uint32_t DoubleItemTerm(double v)
{
    // Every double in [-2^63, 2^63) truncates into range; NaN fails both comparisons.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

// A list element adds itself truncated to a signed 32-bit integer; NaN and values outside
// that range add 0x80000000.
inline uint32_t ListElementTerm(double v)
{
    // (-2^31 - 1, 2^31) is what truncates into range; NaN fails both comparisons.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

} // namespace boxtree
