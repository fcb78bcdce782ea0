/*
 * Wraps zlib's one-shot compress2 and uncompress2 behind two C entry points that work on
 * caller-owned buffers, with *targetLength carrying the capacity in and the produced length out.
 * Packing with no target or zero capacity, or after any zlib failure, returns 0 and reports the
 * worst-case compressed size as the capacity for a retry. Unpacking clears the length before
 * anything else, so every failure leaves it at 0. It also rejects a block whose zlib stream ends
 * before the last source byte.
 */
#include "outside/cramwell/cramwell.h"

#include <zlib.h>

#include <cstdint>
#include <limits>

namespace {

// zlib wants a valid pointer even for zero bytes.
const Bytef kNothing[1] = {0};

const Bytef* bytesOrNothing(const void* p) {
    return p ? static_cast<const Bytef*>(p) : kNothing;
}

// compressBound gives zlib's worst-case output size for sourceLength bytes; near the top of the
// 32-bit range it no longer fits a uint32_t, so 0 reports that no capacity can be offered.
std::uint32_t retryCapacity(std::uint32_t sourceLength) {
    const uLong bound = compressBound(sourceLength);
    if (bound > std::numeric_limits<std::uint32_t>::max())
        return 0;
    return static_cast<std::uint32_t>(bound);
}

} // namespace

extern "C" int ZipMemoryBlock(const void* source, std::uint32_t sourceLength, void* target,
                              std::uint32_t* targetLength) {
    if (!targetLength)
        return 0;
    if (!source && sourceLength > 0) {
        *targetLength = 0;
        return 0;
    }
    // A null target or zero capacity never reaches zlib: the call only reports the retry capacity,
    // which lets a caller ask for the size first.
    if (!target || *targetLength == 0) {
        *targetLength = retryCapacity(sourceLength);
        return 0;
    }
    uLongf produced = *targetLength;
    const int rc = compress2(static_cast<Bytef*>(target), &produced, bytesOrNothing(source), sourceLength,
                             Z_DEFAULT_COMPRESSION);
    // Every zlib failure, including the one for output that would not fit, reports the same bound,
    // so a second call with that capacity has room for any input.
    if (rc != Z_OK) {
        *targetLength = retryCapacity(sourceLength);
        return 0;
    }
    *targetLength = static_cast<std::uint32_t>(produced);
    return 1;
}

extern "C" int UnZipMemoryBlock(const void* source, std::uint32_t sourceLength, void* target,
                                std::uint32_t* targetLength) {
    if (!targetLength)
        return 0;
    const std::uint32_t capacity = *targetLength;
    *targetLength = 0;
    // A null target is allowed only with zero capacity, because an empty original still needs no
    // output bytes.
    if (!source || sourceLength == 0 || (!target && capacity > 0))
        return 0;

    // An empty block still carries a zlib header, so zero room is fine for it but zlib needs a
    // writable byte to point at.
    Bytef spare[1];
    Bytef* out = target ? static_cast<Bytef*>(target) : spare;
    uLongf produced = capacity;
    uLong consumed = sourceLength;
    // uncompress2 sets consumed to the source bytes the stream used; fewer than sourceLength means
    // bytes follow the stream, and output beyond the capacity makes rc fail.
    const int rc = uncompress2(out, &produced, static_cast<const Bytef*>(source), &consumed);
    if (rc != Z_OK || consumed != sourceLength)
        return 0;
    *targetLength = static_cast<std::uint32_t>(produced);
    return 1;
}
