#pragma once
// Sound input and the devices around it: which inputs exist (default first), their ports and
// volumes, the default output's volume, change notices, and capture streams.
//
// The backend in force is, in this order: one a test installed (SetAudioBackend); the null input
// when PELLIX_AUDIO_INPUT=null (one silent device, paced by the platform clock, and no mixer
// output); else the PulseAudio server, reached without starting one (a missing server within
// 2 s means no input device, no mixer and no output device).
#include "platform/media/AudioSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellix::media {

struct InputPort {
    std::string name;        // the server's port name
    std::string description; // what people read
};

struct InputDevice {
    std::string name;         // the server's source name (the moniker's "DevicePath")
    std::string friendlyName; // the description, made unique among the inputs
    std::vector<InputPort> ports;
    std::string activePort;
    double volume = 1.0; // 0.0 .. 1.0
};

struct OutputDevice {
    std::string name;
    std::string description;
    double volume = 1.0; // 0.0 .. 1.0
};

// A running capture. Samples arrive on a media thread in the stream's format; time100ns is the
// platform-clock time of the chunk's first frame (stream start + frames / rate - latency). The
// data callback only copies and returns: it must not call back into the source.
class AudioSource {
public:
    using DataCallback = std::function<void(const uint8_t* data, size_t size, int64_t time100ns)>;
    // The device went away or failed: no further data comes.
    using LostCallback = std::function<void()>;
    // Stops; no callback runs once the destructor has returned.
    virtual ~AudioSource() = default;
    virtual bool Start(DataCallback data, LostCallback lost) = 0;
    // Stops the stream; no callback runs once Stop has returned.
    virtual void Stop() = 0;
    virtual const char* Kind() const = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The inputs in one order: the default first, then the others (monitors of outputs left out).
    virtual std::vector<InputDevice> Inputs() = 0;
    virtual bool SetInputVolume(const std::string& device, double level) = 0;
    virtual bool SetInputPort(const std::string& device, const std::string& port) = 0;
    // The default output as a mixer sees it; none without a server.
    virtual std::optional<OutputDevice> Output() = 0;
    virtual bool SetOutputVolume(double level) = 0;
    virtual std::unique_ptr<AudioSource> OpenCapture(const std::string& device, const PcmFormat& format) = 0;
    // onChange runs on a media thread after a device, port or volume changed; it must not call
    // the backend. The id ends the watch (no call after Unwatch returned).
    virtual int Watch(std::function<void()> onChange) = 0;
    virtual void Unwatch(int id) = 0;
};

// The backend in force (see above). Shared: hold the pointer while using it.
std::shared_ptr<AudioBackend> GetAudioBackend();
// Replaces the backend (tests: a scripted one); null restores the default.
void SetAudioBackend(std::shared_ptr<AudioBackend> backend);

// Replaces how capture streams are opened, whatever the backend (tests); an empty factory
// restores the backend's own.
using CaptureFactory = std::function<std::unique_ptr<AudioSource>(const std::string& device, const PcmFormat&)>;
void SetCaptureFactory(CaptureFactory factory);
// Opens a capture on the device (empty: the default input) through the factory or the backend.
std::unique_ptr<AudioSource> OpenCapture(const std::string& device, const PcmFormat& format);

// A capture whose samples come from a function of the frame index, delivered in 10 ms chunks
// at the pace of the platform clock (a virtual clock decides when they come). Null samples: silence.
using SampleFunction = std::function<int16_t(uint64_t frame, unsigned channel)>;
std::unique_ptr<AudioSource> OpenClockPacedSource(const PcmFormat& format, SampleFunction samples = {});

// A backend made by a test: devices with ports and volumes, an output, capture from sample
// functions on the platform clock. Changes through the setters notify the watchers.
class ScriptedAudioBackend final : public AudioBackend {
public:
    struct Device {
        InputDevice info;
        SampleFunction samples;
    };
    ScriptedAudioBackend(std::vector<Device> devices, std::optional<OutputDevice> output);
    ~ScriptedAudioBackend() override;

    std::vector<InputDevice> Inputs() override;
    bool SetInputVolume(const std::string& device, double level) override;
    bool SetInputPort(const std::string& device, const std::string& port) override;
    std::optional<OutputDevice> Output() override;
    bool SetOutputVolume(double level) override;
    std::unique_ptr<AudioSource> OpenCapture(const std::string& device, const PcmFormat& format) override;
    int Watch(std::function<void()> onChange) override;
    void Unwatch(int id) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Makes the descriptions unique in order: a repeated one gets " (2)", " (3)" ...
void MakeFriendlyNamesUnique(std::vector<InputDevice>& devices);

} // namespace pellix::media
