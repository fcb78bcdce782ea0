#include "platform/media/PlaySound.h"

#include "platform/media/WaveOut.h"

#include "platform/base/FileSystem.h"

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace pellix::media {
namespace {

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The format and samples of a RIFF/WAVE image; false for anything else. Chunks are walked by
// their sizes, each checked against the image.
bool ParseWave(const std::vector<uint8_t>& image, PcmFormat& format, size_t& dataOffset, size_t& dataSize)
{
    if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    size_t pos = 12;
    while (image.size() - pos >= 8) {
        const uint8_t* chunk = image.data() + pos;
        const size_t size = Le32(chunk + 4);
        const size_t body = pos + 8;
        if (size > image.size() - body) {
            // A data chunk cut short plays what is there.
            if (std::memcmp(chunk, "data", 4) != 0)
                return false;
        }
        const size_t avail = std::min(size, image.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16 || Le16(chunk + 8) != 1)
                return false;
            format.channels = Le16(chunk + 10);
            format.samplesPerSec = Le32(chunk + 12);
            format.bitsPerSample = Le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || !format.IsPlayable())
                return false;
            dataOffset = body;
            dataSize = avail - avail % format.BlockAlign();
            return true;
        }
        pos = body + avail + (avail & 1);
        if (pos > image.size())
            return false;
    }
    return false;
}

// The sound that plays now: its samples and device live here until it ends or is stopped.
struct Playing {
    std::vector<uint8_t> image;
    WaveBlock block;
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    // Last, so that it stops (and reports) before the rest goes.
    std::unique_ptr<WaveOutDevice> device;
};

std::mutex g_mutex;
std::shared_ptr<Playing> g_playing;

void StopCurrent()
{
    std::shared_ptr<Playing> current;
    {
        std::lock_guard lock(g_mutex);
        current.swap(g_playing);
    }
    if (current && current->device) {
        current->device->Reset();
        current->device->Close();
    }
}

} // namespace

bool IsPlaySoundActive()
{
    std::shared_ptr<Playing> current;
    {
        std::lock_guard lock(g_mutex);
        current = g_playing;
    }
    if (!current)
        return false;
    std::lock_guard lock(current->mutex);
    return !current->done;
}

} // namespace pellix::media

using namespace pellix::media;

BOOL PlaySoundA(LPCSTR pszSound, HMODULE, DWORD fdwSound)
{
    if (!pszSound || (fdwSound & SND_PURGE)) {
        StopCurrent();
        return TRUE;
    }
    if ((fdwSound & SND_NOSTOP) && IsPlaySoundActive())
        return FALSE;
    // Memory images and resources are not offered here.
    if (fdwSound & SND_MEMORY)
        return FALSE;
    StopCurrent();

    auto playing = std::make_shared<Playing>();
    {
        // A Windows-1252 path with '\\' or '/' separators, as every other file call takes it.
        std::ifstream in(pellix::ToNativePath(pszSound), std::ios::binary);
        if (!in)
            return FALSE;
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        // A sound far beyond a spoken reading is not loaded whole into memory.
        if (length <= 0 || length > (std::streamoff(1) << 30))
            return FALSE;
        in.seekg(0);
        playing->image.resize(static_cast<size_t>(length));
        if (!in.read(reinterpret_cast<char*>(playing->image.data()), length))
            return FALSE;
    }
    PcmFormat format;
    size_t offset = 0, size = 0;
    if (!ParseWave(playing->image, format, offset, size))
        return FALSE;

    Playing* raw = playing.get();
    playing->device = WaveOutDevice::Open(format, [raw](WaveOutDevice::Event event, WaveBlock*) {
        if (event != WaveOutDevice::Event::Done)
            return;
        std::lock_guard lock(raw->mutex);
        raw->done = true;
        raw->doneSignal.notify_all();
    });
    if (!playing->device)
        return FALSE;
    playing->block.data = playing->image.data() + offset;
    playing->block.size = static_cast<uint32_t>(size);
    if (playing->device->Prepare(&playing->block) != WaveResult::Ok ||
        playing->device->Write(&playing->block) != WaveResult::Ok)
        return FALSE;
    {
        std::lock_guard lock(g_mutex);
        g_playing = playing;
    }
    if (!(fdwSound & SND_ASYNC)) {
        std::unique_lock lock(playing->mutex);
        playing->doneSignal.wait(lock, [&] { return playing->done; });
    }
    return TRUE;
}
