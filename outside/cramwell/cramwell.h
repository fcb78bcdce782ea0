#pragma once
// Memory-block compression, loaded by name ("cramwell.dll" -> libcramwell.so).
//
// Block format: one zlib stream (RFC 1950: two header bytes, deflate data, Adler-32 of the
// original bytes), nothing before or after it. The uncompressed length is not stored: the caller
// keeps it and offers exactly that much room when unpacking.
//
// Both calls: *targetLength is the target's capacity on entry and the produced length on return;
// the result is nonzero on success. Nothing is ever written past the capacity.

#include <cstdint>

extern "C" {

// Packs sourceLength bytes. When the target is too small (or missing) the call fails and leaves in
// *targetLength the capacity that is sure to be enough for a second attempt (0 when no 32-bit
// capacity can be).
__attribute__((visibility("default"))) int ZipMemoryBlock(const void* source, std::uint32_t sourceLength,
                                                          void* target, std::uint32_t* targetLength);

// Unpacks one block made by ZipMemoryBlock. Fails (result 0, *targetLength 0) on a damaged,
// truncated or over-long block, on bytes after the block's end, and when the unpacked bytes would
// not fit the capacity.
__attribute__((visibility("default"))) int UnZipMemoryBlock(const void* source, std::uint32_t sourceLength,
                                                            void* target, std::uint32_t* targetLength);
}
