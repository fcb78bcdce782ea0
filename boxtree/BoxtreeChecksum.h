#pragma once
// Checksum arithmetic of the tagged tree. Every sum is 32-bit unsigned and wraps; the rules for
// bytes and doubles are fixed by the files already in circulation, so they live here in one place.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace boxtree {

// Adds every byte taken as a signed 8-bit number (0xE4 adds 0xFFFFFFE4).
inline void AddSignedBytes(uint32_t& sum, const void* data, size_t len)
{
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    // Sixteen independent lanes let the compiler vectorise the loop over large blocks (recordings
    // in homework files are megabytes); wrapping lane sums add up to the same result mod 2^32.
    uint32_t lanes[16] = {};
    for (; i + 16 <= len; i += 16)
        for (size_t k = 0; k < 16; ++k)
            lanes[k] += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[i + k])));
    for (uint32_t lane : lanes)
        sum += lane;
    for (; i < len; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[i])));
}

// A double item adds the low 32 bits of its value truncated to a signed 64-bit integer;
// NaN and values outside that range add 0 (what the conversion instruction yields there).
inline uint32_t DoubleItemTerm(double v)
{
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t)));
}

// A list element adds itself truncated to a signed 32-bit integer; NaN and values outside
// that range add 0x80000000.
inline uint32_t ListElementTerm(double v)
{
    if (std::isnan(v))
        return 0x80000000u;
    const double t = std::trunc(v);
    if (t < -2147483648.0 || t > 2147483647.0)
        return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(t));
}

} // namespace boxtree
