#pragma once
// What the media tests share: RIFF images made in the test, tone bursts, and the sound server
// the test script starts (tests that need it skip without it).
#include "platform/base/Clock.h"
#include "platform/media/AudioSink.h"
#include "platform/media/Pulse_p.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pellix::media::testing {

inline void PutLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    // Four bytes one by one: inserting the range made gcc 12 warn falsely of an overflow.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

// A RIFF/WAVE image of 16-bit PCM samples.
inline std::vector<uint8_t> PcmWave(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels)
{
    std::vector<uint8_t> out;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    PutTag(out, "RIFF");
    PutLe32(out, 36 + bytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe32(out, 16);
    PutLe16(out, 1);
    PutLe16(out, channels);
    PutLe32(out, rate);
    PutLe32(out, rate * channels * 2);
    PutLe16(out, channels * 2);
    PutLe16(out, 16);
    PutTag(out, "data");
    PutLe32(out, bytes);
    for (int16_t s : samples)
        PutLe16(out, static_cast<uint16_t>(s));
    return out;
}

// Mono samples: silence with 1 kHz bursts (half of full scale, 100 ms) starting at the given times.
inline std::vector<int16_t> ToneBursts(uint32_t rate, double seconds, const std::vector<double>& starts,
                                       double burstSeconds = 0.1, double frequency = 1000.0)
{
    std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
    for (double start : starts) {
        const size_t first = static_cast<size_t>(start * rate);
        for (size_t i = 0; i < static_cast<size_t>(burstSeconds * rate) && first + i < samples.size(); ++i)
            samples[first + i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * frequency * i / rate));
    }
    return samples;
}

// Where each burst begins: the first sample above a quarter of full scale after at least 200 ms
// of samples below it.
inline std::vector<size_t> BurstStarts(const std::vector<int16_t>& samples, uint32_t rate)
{
    std::vector<size_t> starts;
    size_t quiet = rate; // the start counts as quiet
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 8192) {
            if (quiet >= rate / 5)
                starts.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return starts;
}

// True when the test script's sound server answers (PULSE_SERVER names it: a developer's own
// desktop server is never used by tests).
inline bool ServerAnswers()
{
    const char* server = std::getenv("PULSE_SERVER");
    return server && *server && pulse::ServerAvailable();
}

// The command's standard output.
inline std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// parec on the output sink "out"'s monitor, writing raw 16-bit mono at `rate` into a file;
// ended by its process id. It asks for short blocks: without, PipeWire's server hands over
// 1.5 to 2 s at a time.
class MonitorRecorder {
public:
    MonitorRecorder(std::filesystem::path raw, uint32_t rate) : m_raw(std::move(raw)), m_rate(rate)
    {
        const std::string command = "exec parec --device=out.monitor --latency-msec=50 --format=s16le --rate=" +
                                    std::to_string(rate) + " --channels=1 > '" + m_raw.string() + "' & echo $!";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            if (fscanf(pipe, "%d", &m_pid) != 1)
                m_pid = 0;
            pclose(pipe);
        }
    }
    ~MonitorRecorder() { End(); }
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    // Waits until the monitor delivers (the idle null sink's silence counts).
    bool Listening()
    {
        if (m_pid <= 0 || !pellix::WaitUntil([&] { return Size() > 0; }, pellix::kWaitForever, 20))
            return false;
        m_listened = std::chrono::steady_clock::now();
        m_listenedBytes = Size();
        return true;
    }
    std::vector<int16_t> Heard() const
    {
        std::ifstream in(m_raw, std::ios::binary);
        std::vector<int16_t> samples(Size() / 2);
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        samples.resize(static_cast<size_t>(in.gcount() / 2));
        return samples;
    }
    // What was heard up to `settleMs` from now: waits until the recording reaches that far (the
    // monitor records all the time, silence too; the server's own clock is real time), however
    // long the server or parec take to hand it over.
    std::vector<int16_t> Stop(uint64_t settleMs = 300)
    {
        const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                m_listened).count() +
                          static_cast<int64_t>(settleMs);
        const size_t wanted = m_listenedBytes + static_cast<size_t>(span) * m_rate / 1000 * 2;
        pellix::WaitUntil([&] { return Size() >= wanted; }, 60000, 20);
        End();
        return Heard();
    }
    // Ends parec and waits until it is gone, so the file holds all it wrote.
    void End()
    {
        if (m_pid > 0 && kill(m_pid, SIGTERM) == 0)
            pellix::WaitUntil([&] { return kill(m_pid, 0) != 0; }, 10000, 10);
        m_pid = 0;
    }

private:
    size_t Size() const
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(m_raw, error);
        return error ? 0 : static_cast<size_t>(size);
    }
    std::filesystem::path m_raw;
    uint32_t m_rate;
    int m_pid = 0;
    std::chrono::steady_clock::time_point m_listened;
    size_t m_listenedBytes = 0;
};

#define PELLIX_REQUIRE_SOUND_SERVER()                                                                  \
    do {                                                                                               \
        if (!::pellix::media::testing::ServerAnswers())                                                \
            GTEST_SKIP() << "no sound server: scripts/test.sh starts one (PULSE_SERVER unset or dead)"; \
    } while (0)

} // namespace pellix::media::testing
