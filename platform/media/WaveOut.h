#pragma once
#include "platform/media/AudioSink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pellix::media {

// Results, numbered as the multimedia results callers compare against.
enum class WaveResult : uint32_t {
    Ok = 0,
    Error = 1,
    InvalidHandle = 5,
    NoDriver = 6,
    InvalidParam = 11,
    BadFormat = 32,
    StillPlaying = 33,
    Unprepared = 34,
};

// One block of a stream, owned by the caller, which keeps it and its bytes alive from Write
// until the block is marked done.
struct WaveBlock {
    enum Flags : uint32_t { Done = 0x01, Prepared = 0x02, InQueue = 0x10 };
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uintptr_t user = 0;
    uint32_t flags = 0;
};

// A waveOut-style output stream: blocks play in the order written, each is flagged done and
// reported through the callback when it has been played, a reset drops what is queued.
class WaveOutDevice {
public:
    enum class Event { Opened, Done, Closed };
    // Opened and Closed arrive on the caller's thread inside Open and Close; Done arrives on the
    // device's own thread for played blocks and on the caller's thread for blocks a reset drops.
    // The callback may prepare and write further blocks (a player refills from there); it
    // must not reset or close the device.
    using Callback = std::function<void(Event, WaveBlock*)>;

    // Opens the default output (or the given sink) for the format. Null with the reason in
    // result when the format cannot be played or no output could be opened.
    static std::unique_ptr<WaveOutDevice> Open(const PcmFormat& format, Callback callback = {},
                                               std::unique_ptr<AudioSink> sink = {},
                                               WaveResult* result = nullptr);
    // Resets and closes the stream.
    ~WaveOutDevice();

    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    WaveResult Prepare(WaveBlock* block);
    // StillPlaying while the block is queued or playing.
    WaveResult Unprepare(WaveBlock* block);
    // Queues a prepared block; Unprepared when it was not prepared.
    WaveResult Write(WaveBlock* block);
    // Stops at once: the playing block and every queued block are flagged done and reported.
    WaveResult Reset();
    // StillPlaying while blocks are queued or playing; else stops the stream and reports Closed.
    // Once the last block is flagged done, Close succeeds (it waits for that block's report).
    WaveResult Close();
    // Holds the stream before the next block (a block already playing finishes); Restart lets
    // it go on. A reset also ends a pause, so a fresh start after it plays at once.
    WaveResult Pause();
    WaveResult Restart();
    bool IsPaused() const;

    const PcmFormat& Format() const { return m_format; }
    const char* SinkKind() const { return m_sink->Kind(); }
    // Blocks written and not yet done.
    size_t Pending() const;

private:
    WaveOutDevice(const PcmFormat& format, Callback callback, std::unique_ptr<AudioSink> sink);
    void Run();
    void StopThread();

    PcmFormat m_format;
    Callback m_callback;
    std::unique_ptr<AudioSink> m_sink;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<WaveBlock*> m_queue;
    WaveBlock* m_playing = nullptr;
    int m_reporting = 0; // Done reports being delivered by the device thread
    bool m_stop = false;
    bool m_closed = false;
    bool m_paused = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

} // namespace pellix::media
