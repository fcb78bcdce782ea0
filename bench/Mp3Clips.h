// Sound fixtures shared by the benchmark programs: sine tones, encoded to mp3 with the platform's
// encoder, and libmpg123 decoding them directly from memory (the measure the players are held
// against).
// Programs including this link libmpg123.
#pragma once

#include "bench/BenchSupport.h"
#include "platform/media/AudioFile.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace pellix_bench {

// `seconds` of a sine tone at `frequency`: 16-bit mono PCM, little-endian.
inline std::vector<uint8_t> TonePcm(uint32_t rate, double seconds, double frequency)
{
    std::vector<uint8_t> pcm(static_cast<size_t>(rate * seconds) * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const auto s = static_cast<int16_t>(8000 * std::sin(2 * M_PI * frequency * i / rate));
        pcm[2 * i] = static_cast<uint8_t>(s);
        pcm[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
    }
    return pcm;
}

// The same tone as a mono mp3 at 32 kbit/s.
inline std::vector<uint8_t> ToneMp3(uint32_t rate, double seconds, double frequency)
{
    auto encoder = pellix::media::Mp3Encoder::Create(pellix::media::PcmFormat{1, rate, 16}, rate, 1, 32);
    std::vector<uint8_t> out;
    const auto pcm = TonePcm(rate, seconds, frequency);
    encoder->Encode(pcm.data(), pcm.size(), out);
    encoder->Flush(out);
    return out;
}

// 200 mp3 clips "clip<i>.mp3" written into dir (created when missing), clip i a tone of
// firstFrequency + 5 i Hz.
inline std::vector<std::string> ToneClips(const std::filesystem::path& dir, uint32_t rate, double seconds,
                                          double firstFrequency)
{
    std::filesystem::create_directories(dir);
    std::vector<std::string> clips;
    for (int i = 0; i < 200; ++i)
        clips.push_back(WriteFile(dir / ("clip" + std::to_string(i) + ".mp3"),
                                  ToneMp3(rate, seconds, firstFrequency + 5 * i)));
    return clips;
}

// A file's bytes in memory, handed to libmpg123 through its reader callbacks.
struct Mp3InMemory {
    std::vector<unsigned char> bytes;
    size_t pos = 0;

    static mpg123_ssize_t Read(void* self, void* out, size_t size)
    {
        auto* file = static_cast<Mp3InMemory*>(self);
        const size_t n = std::min(size, file->bytes.size() - file->pos);
        std::memcpy(out, file->bytes.data() + file->pos, n);
        file->pos += n;
        return static_cast<mpg123_ssize_t>(n);
    }
    static off_t Seek(void* self, off_t offset, int whence)
    {
        auto* file = static_cast<Mp3InMemory*>(self);
        const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(file->pos)
                                                                         : static_cast<off_t>(file->bytes.size());
        if (base + offset < 0 || base + offset > static_cast<off_t>(file->bytes.size()))
            return -1;
        file->pos = static_cast<size_t>(base + offset);
        return base + offset;
    }
};

// Decodes each file to its end with libmpg123 itself, reading it as the file source does: the
// whole clip with one read, then libmpg123 takes its bytes from memory through reader callbacks.
// (Left to open the file itself, libmpg123 reads it a few hundred bytes at a time, one system
// call each, and the measure held the reads as much as the decoding.)
inline void DecodeWithMpg123(const std::vector<std::string>& files)
{
    [[maybe_unused]] static const int initialised = mpg123_init();
    static std::vector<unsigned char> buffer(16384);
    for (const auto& file : files) {
        Mp3InMemory clip;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        clip.bytes.resize(fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0);
        const ssize_t got = fd >= 0 ? ::read(fd, clip.bytes.data(), clip.bytes.size()) : 0;
        clip.bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
        if (fd >= 0)
            ::close(fd);
        mpg123_handle* mh = mpg123_new(nullptr, nullptr);
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_replace_reader_handle(mh, &Mp3InMemory::Read, &Mp3InMemory::Seek, nullptr);
        mpg123_open_handle(mh, &clip);
        size_t done = 0;
        int rc = MPG123_OK;
        while ((rc = mpg123_read(mh, buffer.data(), buffer.size(), &done)) == MPG123_OK || rc == MPG123_NEW_FORMAT)
            benchmark::DoNotOptimize(done);
        mpg123_close(mh);
        mpg123_delete(mh);
    }
}

} // namespace pellix_bench
