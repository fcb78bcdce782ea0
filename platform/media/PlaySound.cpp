#include "platform/media/PlaySound.h"

#include "platform/media/AudioFile.h"
#include "platform/media/WaveOut.h"

#include "platform/base/FileSystem.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace pellix::media {
namespace {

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

    // A Windows-1252 path with '\\' or '/' separators, as every other file call takes it; a WAVE
    // file of PCM samples, read by the sound-file reader.
    const auto reader = AudioFileReader::OpenFile(pellix::ToNativePath(pszSound));
    if (!reader || reader->GetKind() != AudioFileReader::Kind::Pcm)
        return FALSE;
    const PcmFormat format = reader->Format();
    const uint64_t length = reader->Frames() * format.BlockAlign();
    // A sound far beyond a spoken reading is not loaded whole into memory.
    if (length == 0 || length > (uint64_t(1) << 30))
        return FALSE;
    auto playing = std::make_shared<Playing>();
    playing->image.resize(static_cast<size_t>(length));
    size_t size = 0;
    while (size < playing->image.size()) {
        const size_t got = reader->Read(playing->image.data() + size, playing->image.size() - size);
        if (got == 0)
            break;
        size += got;
    }
    if (size == 0)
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
    playing->block.data = playing->image.data();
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
