// The first two bytes choose the target's capacity (up to 64 KiB); the rest is the block.
// A block that unpacks must pack and unpack again to the same bytes.
#include "outside/cramwell/cramwell.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint32_t capacity = static_cast<std::uint32_t>(data[0] | (data[1] << 8));
    const std::uint8_t* block = data + 2;
    const auto blockLen = static_cast<std::uint32_t>(size - 2);

    // Exactly the capacity, so AddressSanitizer sees any write past it.
    std::vector<std::uint8_t> out(capacity);
    std::uint32_t len = capacity;
    if (!UnZipMemoryBlock(block, blockLen, out.data(), &len))
        return 0;
    if (len > capacity)
        std::abort();

    std::uint32_t packedLen = len;
    std::vector<std::uint8_t> packed(packedLen);
    if (!ZipMemoryBlock(out.data(), len, packed.data(), &packedLen)) {
        packed.assign(packedLen, 0);
        if (!ZipMemoryBlock(out.data(), len, packed.data(), &packedLen))
            std::abort();
    }
    std::vector<std::uint8_t> again(len);
    std::uint32_t againLen = len;
    if (!UnZipMemoryBlock(packed.data(), packedLen, again.data(), &againLen) || againLen != len ||
        (len && std::memcmp(again.data(), out.data(), len) != 0))
        std::abort();
    return 0;
}
