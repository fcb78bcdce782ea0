#pragma once
// What the media tests share: RIFF images made in the test, tone bursts, and the sound server
// the test script starts (tests that need it skip without it).
#include "platform/base/Clock.h"
#include "platform/media/AudioSink.h"
#include "platform/media/Pulse_p.h"
#include "platform/media/tests/MediaTestClock.h"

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

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Where each burst of `burstSamples` begins in what a monitor heard of a sound this process
// played. A player kept from the processor for a moment lets the server run dry, and the server
// plays silence until it writes again, and it may drop a little on either side: a burst may come
// in pieces, which add up to no more than a burst. A piece is a run of loud samples less than 5 ms
// apart; it joins the burst before while that one is short of a whole burst and stays within one
// with it (10 ms either way: each cut loses a part of a period).
inline std::vector<size_t> HeardBurstStarts(const std::vector<int16_t>& heard, uint32_t rate, size_t burstSamples)
{
    std::vector<size_t> starts;
    const size_t bridge = rate / 200;
    const size_t slack = rate / 100;
    size_t gathered = 0; // of the burst begun last
    size_t pieceStart = 0, pieceEnd = 0;
    bool inPiece = false;
    auto endPiece = [&] {
        const size_t piece = pieceEnd - pieceStart;
        if (starts.empty() || gathered + slack >= burstSamples || gathered + piece > burstSamples + slack) {
            starts.push_back(pieceStart);
            gathered = 0;
        }
        gathered += piece;
    };
    for (size_t i = 0; i < heard.size(); ++i) {
        if (std::abs(heard[i]) <= 8192)
            continue;
        if (inPiece && i - pieceEnd < bridge) {
            pieceEnd = i + 1;
            continue;
        }
        if (inPiece)
            endPiece();
        pieceStart = i;
        pieceEnd = i + 1;
        inPiece = true;
    }
    if (inPiece)
        endPiece();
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

// The server the tests run against is PipeWire's PulseAudio server.
inline bool ServerIsPipeWire()
{
    return Shell("pactl info 2>/dev/null").find("PipeWire") != std::string::npos;
}

// paplay playing a sound file into the sink named `sink`, as a child of this process: a test
// waits for it with its own poll (on the user-interface thread, messages keep coming meanwhile).
// One still playing when this goes is ended.
class FilePlayer {
public:
    FilePlayer(const std::string& sink, const std::string& file)
    {
        const std::string device = "--device=" + sink;
        char* argv[] = {const_cast<char*>("paplay"), const_cast<char*>(device.c_str()),
                        const_cast<char*>(file.c_str()), nullptr};
        if (posix_spawnp(&m_pid, "paplay", nullptr, nullptr, argv, environ) != 0)
            m_pid = 0;
    }
    ~FilePlayer()
    {
        if (m_pid > 0 && !Ended()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
        }
    }
    FilePlayer(const FilePlayer&) = delete;
    FilePlayer& operator=(const FilePlayer&) = delete;

    // paplay has ended (or never started).
    bool Ended()
    {
        if (m_pid > 0 && !m_ended && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_ended = true;
        return m_pid <= 0 || m_ended;
    }
    // It played the whole file.
    bool Played() { return Ended() && m_pid > 0 && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0; }

private:
    pid_t m_pid = 0;
    int m_status = 0;
    bool m_ended = false;
};

// Plays the file into the sink and waits until it has played; false when paplay failed or hung.
inline bool PlayInto(const std::string& sink, const std::string& file)
{
    FilePlayer player(sink, file);
    return pellix::WaitUntil([&] { return player.Ended(); }, kPatienceMs) && player.Played();
}

// parec on the output sink "out"'s monitor, writing raw 16-bit mono at `rate` into a file;
// ended by its process id. It asks for short blocks: without, PipeWire's server hands over
// 1.5 to 2 s at a time. It records the monitor's left channel, not a mix of both: PulseAudio
// averages the channels into one, PipeWire adds them at 0.7 each, so a sound played to both
// would be heard 3 dB louder there, and levels or lengths judged against a threshold would differ.
class MonitorRecorder {
public:
    MonitorRecorder(std::filesystem::path raw, uint32_t rate) : m_raw(std::move(raw)), m_rate(rate)
    {
        const std::string command = "exec parec --device=out.monitor --latency-msec=50 --format=s16le --rate=" +
                                    std::to_string(rate) + " --channels=1 --channel-map=front-left > '" +
                                    m_raw.string() + "' & echo $!";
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
        if (m_pid <= 0 || !pellix::WaitUntil([&] { return Size() > 0; }, kPatienceMs, 20))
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
        if (!pellix::WaitUntil([&] { return Size() >= wanted; }, kPatienceMs, 20))
            ADD_FAILURE() << "the monitor's recording stopped at " << Size() / 2 << " of " << wanted / 2 << " samples";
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
            GTEST_SKIP() << "no sound server: scripts/with-servers.sh starts one (PULSE_SERVER unset or dead)"; \
    } while (0)

} // namespace pellix::media::testing
