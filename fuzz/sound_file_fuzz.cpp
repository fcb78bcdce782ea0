// A sound file from outside: opened, decoded to the end, seeked and decoded again. Whatever the
// bytes, the reader refuses or ends, never reads past them.
#include "platform/media/AudioFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto reader = pellix::media::AudioFileReader::OpenMemory(std::vector<uint8_t>(data, data + size));
    if (!reader)
        return 0;
    std::vector<uint8_t> buffer(4096);
    uint64_t bytes = 0;
    while (size_t n = reader->Read(buffer.data(), buffer.size())) {
        bytes += n;
        if (bytes > (64u << 20))
            break;
    }
    reader->Seek(reader->Frames() / 2);
    reader->Read(buffer.data(), buffer.size());
    return 0;
}
