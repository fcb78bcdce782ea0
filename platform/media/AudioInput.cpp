/*
 * Decides which audio backend is in force and opens capture streams. An installed backend comes
 * first, then the null input when the environment asks for it, then pulse::OpenBackend, and last a
 * backend with no devices. When a capture factory is set, it opens streams in place of any
 * backend. ClockPacedSource is the capture stream for the null and scripted backends: its thread
 * turns platform-clock time into due frames and delivers them in hundredth-of-a-second chunks.
 * ScriptedAudioBackend keeps its devices and output under one mutex and calls its watchers under a
 * second one after each setter's change.
 */
#include "platform/media/AudioInput.h"

#include "platform/base/Clock.h"
#include "platform/media/Pulse_p.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace pellix::media {
namespace {

// True only when the variable holds exactly "null"; unset or any other value gives false.
bool EnvIsNull(const char* name)
{
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "null") == 0;
}

class ClockPacedSource final : public AudioSource {
public:
    ClockPacedSource(const PcmFormat& format, SampleFunction samples) : m_format(format), m_samples(std::move(samples))
    {
    }
    ~ClockPacedSource() override { Halt(false); }

    bool Start(DataCallback data, LostCallback) override
    {
        // Stopping first joins any earlier thread before the flag is cleared for the new one. The
        // lost callback is dropped, so it is never called.
        Stop();
        m_stop = false;
        // The stream starts now on the clock, not when its thread gets going.
        const uint64_t startMs = GetClock().NowMs();
        m_thread = std::thread([this, startMs, data = std::move(data)] { Run(data, startMs); });
        return true;
    }

    // What the clock says was captured before the stop is delivered first, however far the
    // thread has fallen behind.
    void Stop() override { Halt(true); }

    const char* Kind() const override { return "clock"; }

private:
    // With deliverDue the stop time is stored before the flag, so Run still delivers every chunk
    // due by then before it ends. The destructor stores 0, so nothing counts as due and the thread
    // ends at its next check.
    void Halt(bool deliverDue)
    {
        m_stopMs = deliverDue ? GetClock().NowMs() : 0;
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    void Run(const DataCallback& data, uint64_t startMs)
    {
        const uint32_t rate = m_format.samplesPerSec;
        // One chunk is a hundredth of the rate, e.g. 441 frames at 44100 Hz, and never less than
        // one frame.
        const uint64_t chunk = std::max<uint32_t>(rate / 100, 1);
        const size_t align = m_format.BlockAlign();
        const bool eightBit = m_format.bitsPerSample == 8;
        // Silence until samples are made: without a sample function the chunk stays as it is.
        std::vector<uint8_t> bytes(chunk * align, eightBit ? 0x80 : 0);
        uint64_t frame = 0;
        for (;;) {
            const bool stopping = m_stop.load();
            const uint64_t now = stopping ? m_stopMs.load() : GetClock().NowMs();
            // For example, at 44100 Hz and 25 ms after the start, 1102 frames are due: two chunks
            // (882) go out, and the third waits until 1323 are due, at 30 ms.
            const uint64_t due = now > startMs ? (now - startMs) * rate / 1000 : 0;
            // A chunk goes out only once all of its frames are due. While stopping, a partial
            // chunk ends the stream rather than being waited for.
            if (frame + chunk > due) {
                if (stopping)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (m_samples) {
                uint8_t* out = bytes.data();
                for (uint64_t i = 0; i < chunk; ++i)
                    for (unsigned c = 0; c < m_format.channels; ++c) {
                        const int16_t s = m_samples(frame + i, c);
                        // 8-bit PCM is unsigned, so the high byte is offset by 128: -32768 becomes
                        // 0 and 0 becomes 128. 16-bit samples are written little-endian, low byte
                        // first.
                        if (eightBit) {
                            *out++ = static_cast<uint8_t>((s >> 8) + 128);
                        } else {
                            *out++ = static_cast<uint8_t>(s);
                            *out++ = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
                        }
                    }
            }
            // The time is in 100 ns units: the start in ms times 10000, plus the frames over the
            // rate, e.g. frame 441 at 44100 Hz adds 100000 (10 ms).
            data(bytes.data(), bytes.size(), static_cast<int64_t>(startMs * 10000 + frame * 10000000 / rate));
            frame += chunk;
        }
    }

    PcmFormat m_format;
    SampleFunction m_samples;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_stopMs{0}; // set before m_stop
    std::thread m_thread;
};

// No server: nothing to record from, no mixer, no output.
class NoDevices final : public AudioBackend {
public:
    std::vector<InputDevice> Inputs() override { return {}; }
    bool SetInputVolume(const std::string&, double) override { return false; }
    bool SetInputPort(const std::string&, const std::string&) override { return false; }
    std::optional<OutputDevice> Output() override { return std::nullopt; }
    bool SetOutputVolume(double) override { return false; }
    std::unique_ptr<AudioSource> OpenCapture(const std::string&, const PcmFormat&) override { return nullptr; }
    int Watch(std::function<void()>) override { return 0; }
    void Unwatch(int) override {}
};

// Built once, on the first call, so the output choice read then holds for the rest of the process.
std::shared_ptr<AudioBackend> NullInputBackend()
{
    // One silent input; an output only when the null output is chosen too.
    static std::shared_ptr<ScriptedAudioBackend> backend = [] {
        InputDevice device;
        device.name = "null";
        device.friendlyName = "Null input";
        std::optional<OutputDevice> output;
        if (EnvIsNull("PELLIX_AUDIO_OUTPUT"))
            output = OutputDevice{"null", "Null output", 1.0};
        return std::make_shared<ScriptedAudioBackend>(std::vector<ScriptedAudioBackend::Device>{{device, {}}}, output);
    }();
    return backend;
}

std::mutex g_backendMutex;
std::shared_ptr<AudioBackend> g_backend;
CaptureFactory g_captureFactory;

} // namespace

// Only an installed backend is remembered. Without one, every call reads the environment again and
// asks pulse::OpenBackend again.
std::shared_ptr<AudioBackend> GetAudioBackend()
{
    {
        std::lock_guard lock(g_backendMutex);
        if (g_backend)
            return g_backend;
    }
    if (EnvIsNull("PELLIX_AUDIO_INPUT"))
        return NullInputBackend();
    if (auto backend = pulse::OpenBackend())
        return backend;
    return std::make_shared<NoDevices>();
}

void SetAudioBackend(std::shared_ptr<AudioBackend> backend)
{
    std::lock_guard lock(g_backendMutex);
    g_backend = std::move(backend);
}

void SetCaptureFactory(CaptureFactory factory)
{
    std::lock_guard lock(g_backendMutex);
    g_captureFactory = std::move(factory);
}

// Formats that IsPlayable refuses get null before any factory or backend sees them. The factory
// runs with g_backendMutex held, so it must not call GetAudioBackend, SetAudioBackend or
// SetCaptureFactory.
std::unique_ptr<AudioSource> OpenCapture(const std::string& device, const PcmFormat& format)
{
    if (!format.IsPlayable())
        return nullptr;
    {
        std::lock_guard lock(g_backendMutex);
        if (g_captureFactory)
            return g_captureFactory(device, format);
    }
    return GetAudioBackend()->OpenCapture(device, format);
}

std::unique_ptr<AudioSource> OpenClockPacedSource(const PcmFormat& format, SampleFunction samples)
{
    if (!format.IsPlayable())
        return nullptr;
    return std::make_unique<ClockPacedSource>(format, std::move(samples));
}

// Each description is counted as it is met: the first keeps its text and later ones get their
// count, e.g. "Mic", "Mic", "Mic" become "Mic", "Mic (2)", "Mic (3)".
void MakeFriendlyNamesUnique(std::vector<InputDevice>& devices)
{
    std::map<std::string, int> seen;
    for (auto& device : devices) {
        const int n = ++seen[device.friendlyName];
        if (n > 1)
            device.friendlyName += " (" + std::to_string(n) + ")";
    }
}

// --- scripted backend -----------------------------------------------------------------------

struct ScriptedAudioBackend::State {
    std::mutex mutex;
    std::vector<Device> devices;
    std::optional<OutputDevice> output;
    std::mutex watchMutex;
    std::map<int, std::function<void()>> watchers;
    int nextWatch = 1;

    // Watchers run with watchMutex held, so Unwatch waits for a notice in progress. A watcher that
    // calls Watch or Unwatch would block on that mutex.
    void Notify()
    {
        std::lock_guard lock(watchMutex);
        for (auto& [id, call] : watchers)
            call();
    }
};

ScriptedAudioBackend::ScriptedAudioBackend(std::vector<Device> devices, std::optional<OutputDevice> output)
    : m_state(std::make_unique<State>())
{
    m_state->devices = std::move(devices);
    m_state->output = std::move(output);
}

ScriptedAudioBackend::~ScriptedAudioBackend() = default;

// Names are made unique on the copy, so the stored descriptions stay as the test gave them.
std::vector<InputDevice> ScriptedAudioBackend::Inputs()
{
    std::lock_guard lock(m_state->mutex);
    std::vector<InputDevice> inputs;
    for (auto& device : m_state->devices)
        inputs.push_back(device.info);
    MakeFriendlyNamesUnique(inputs);
    return inputs;
}

// The change is made under the data mutex, and Notify runs only after that lock is released. The
// level is clamped, e.g. 1.5 is stored as 1.0. An unknown device changes nothing and notifies no
// one.
bool ScriptedAudioBackend::SetInputVolume(const std::string& name, double level)
{
    {
        std::lock_guard lock(m_state->mutex);
        auto it = std::find_if(m_state->devices.begin(), m_state->devices.end(),
                               [&](const Device& d) { return d.info.name == name; });
        if (it == m_state->devices.end())
            return false;
        it->info.volume = std::clamp(level, 0.0, 1.0);
    }
    m_state->Notify();
    return true;
}

bool ScriptedAudioBackend::SetInputPort(const std::string& name, const std::string& port)
{
    {
        std::lock_guard lock(m_state->mutex);
        auto it = std::find_if(m_state->devices.begin(), m_state->devices.end(),
                               [&](const Device& d) { return d.info.name == name; });
        // The port must be one of the device's listed ports; otherwise nothing changes and no
        // notice is sent.
        if (it == m_state->devices.end() ||
            std::none_of(it->info.ports.begin(), it->info.ports.end(), [&](auto& p) { return p.name == port; }))
            return false;
        it->info.activePort = port;
    }
    m_state->Notify();
    return true;
}

std::optional<OutputDevice> ScriptedAudioBackend::Output()
{
    std::lock_guard lock(m_state->mutex);
    return m_state->output;
}

bool ScriptedAudioBackend::SetOutputVolume(double level)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->output)
            return false;
        m_state->output->volume = std::clamp(level, 0.0, 1.0);
    }
    m_state->Notify();
    return true;
}

// An empty name picks the first device. The sample function is copied into the new source, which
// then no longer depends on the device list.
std::unique_ptr<AudioSource> ScriptedAudioBackend::OpenCapture(const std::string& name, const PcmFormat& format)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->devices.empty())
        return nullptr;
    auto it = name.empty() ? m_state->devices.begin()
                           : std::find_if(m_state->devices.begin(), m_state->devices.end(),
                                          [&](const Device& d) { return d.info.name == name; });
    if (it == m_state->devices.end())
        return nullptr;
    return OpenClockPacedSource(format, it->samples);
}

int ScriptedAudioBackend::Watch(std::function<void()> onChange)
{
    std::lock_guard lock(m_state->watchMutex);
    // Ids start at 1 and only grow, so an id that has been unwatched is not handed out again.
    const int id = m_state->nextWatch++;
    m_state->watchers[id] = std::move(onChange);
    return id;
}

void ScriptedAudioBackend::Unwatch(int id)
{
    std::lock_guard lock(m_state->watchMutex);
    m_state->watchers.erase(id);
}

} // namespace pellix::media
