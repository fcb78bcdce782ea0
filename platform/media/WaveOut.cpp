/*
 * Plays caller-owned blocks on a device thread that is started in the constructor and runs Run.
 * Open checks the format and sink before building the device. Prepare and Write flag a block and
 * push it onto a queue guarded by m_mutex, and m_wake wakes the thread. The thread plays each
 * block through the sink without holding the lock, then flags it Done and reports it. Reset takes
 * over the queue, raises m_cancel and waits on m_idle until nothing is playing or being reported.
 * Close needs an empty, idle stream before it joins the thread.
 */
#include "platform/media/WaveOut.h"

namespace pellix::media {

std::unique_ptr<WaveOutDevice> WaveOutDevice::Open(const PcmFormat& format, Callback callback,
                                                   std::unique_ptr<AudioSink> sink, WaveResult* result)
{
    // Stores the reason when the caller asked for it and yields a null device, so each failure
    // path is a single return.
    auto fail = [result](WaveResult why) {
        if (result)
            *result = why;
        return std::unique_ptr<WaveOutDevice>();
    };
    if (!format.IsPlayable())
        return fail(WaveResult::BadFormat);
    // The default output is tried only when the caller supplied no sink; if that also fails, the
    // result is NoDriver.
    if (!sink)
        sink = OpenDefaultSink(format);
    if (!sink)
        return fail(WaveResult::NoDriver);
    std::unique_ptr<WaveOutDevice> device(new WaveOutDevice(format, std::move(callback), std::move(sink)));
    if (result)
        *result = WaveResult::Ok;
    // Opened is reported on the caller's thread, after the device thread has already started.
    if (device->m_callback)
        device->m_callback(Event::Opened, nullptr);
    return device;
}

WaveOutDevice::WaveOutDevice(const PcmFormat& format, Callback callback, std::unique_ptr<AudioSink> sink)
    : m_format(format), m_callback(std::move(callback)), m_sink(std::move(sink))
{
    // The thread can touch members as soon as it starts, so it is created only after the
    // initializer list has set them all.
    m_thread = std::thread([this] { Run(); });
}

WaveOutDevice::~WaveOutDevice()
{
    // Reset empties the stream so that Close passes its StillPlaying check; StopThread then skips
    // the join when Close has already joined.
    Reset();
    Close();
    StopThread();
}

void WaveOutDevice::StopThread()
{
    {
        std::lock_guard lock(m_mutex);
        // Setting m_stop under the mutex keeps Run from missing it between checking its wait
        // predicate and going to sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

WaveResult WaveOutDevice::Prepare(WaveBlock* block)
{
    // A zero-size block may have null data; a block with a nonzero size needs bytes.
    if (!block || (block->size && !block->data))
        return WaveResult::InvalidParam;
    std::lock_guard lock(m_mutex);
    if (block->flags & WaveBlock::InQueue)
        return WaveResult::StillPlaying;
    // For example, a played block with flags 0x03 (Done|Prepared) becomes 0x02.
    block->flags = (block->flags & ~WaveBlock::Done) | WaveBlock::Prepared;
    return WaveResult::Ok;
}

WaveResult WaveOutDevice::Unprepare(WaveBlock* block)
{
    if (!block)
        return WaveResult::InvalidParam;
    std::lock_guard lock(m_mutex);
    if (block->flags & WaveBlock::InQueue)
        return WaveResult::StillPlaying;
    block->flags &= ~WaveBlock::Prepared;
    return WaveResult::Ok;
}

WaveResult WaveOutDevice::Write(WaveBlock* block)
{
    if (!block)
        return WaveResult::InvalidParam;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return WaveResult::InvalidHandle;
        if (!(block->flags & WaveBlock::Prepared))
            return WaveResult::Unprepared;
        if (block->flags & WaveBlock::InQueue)
            return WaveResult::StillPlaying;
        block->flags = (block->flags & ~WaveBlock::Done) | WaveBlock::InQueue;
        m_queue.push_back(block);
    }
    m_wake.notify_all();
    return WaveResult::Ok;
}

WaveResult WaveOutDevice::Reset()
{
    std::deque<WaveBlock*> dropped;
    {
        std::unique_lock lock(m_mutex);
        if (m_closed)
            return WaveResult::InvalidHandle;
        // The swap keeps the thread from taking any of these blocks, and m_cancel cuts short the
        // block that is playing.
        dropped.swap(m_queue);
        m_cancel = true;
        // The playing block is finished (and reported) by the device thread; a reset returns
        // once every report is delivered.
        m_idle.wait(lock, [this] { return m_playing == nullptr && m_reporting == 0; });
        // m_cancel is lowered only after Play has returned, so the next block written plays in
        // full.
        m_cancel = false;
        m_paused = false;
        for (WaveBlock* block : dropped)
            block->flags = (block->flags & ~WaveBlock::InQueue) | WaveBlock::Done;
    }
    // The callback runs without the lock because it may call Prepare or Write, which take m_mutex.
    if (m_callback)
        for (WaveBlock* block : dropped)
            m_callback(Event::Done, block);
    return WaveResult::Ok;
}

WaveResult WaveOutDevice::Close()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return WaveResult::InvalidHandle;
        if (m_playing || !m_queue.empty())
            return WaveResult::StillPlaying;
        m_closed = true;
    }
    // Joining the device thread waits for a report still being delivered, so no callback
    // runs after Close returns.
    StopThread();
    if (m_callback)
        m_callback(Event::Closed, nullptr);
    return WaveResult::Ok;
}

WaveResult WaveOutDevice::Pause()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return WaveResult::InvalidHandle;
    m_paused = true;
    return WaveResult::Ok;
}

WaveResult WaveOutDevice::Restart()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return WaveResult::InvalidHandle;
        m_paused = false;
    }
    m_wake.notify_all();
    return WaveResult::Ok;
}

bool WaveOutDevice::IsPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

size_t WaveOutDevice::Pending() const
{
    std::lock_guard lock(m_mutex);
    // For example, two queued blocks plus one playing gives 3.
    return m_queue.size() + (m_playing ? 1 : 0);
}

void WaveOutDevice::Run()
{
    for (;;) {
        WaveBlock* block = nullptr;
        {
            std::unique_lock lock(m_mutex);
            // A pause holds the thread before it takes the next block, and a stop ends it even
            // while blocks are queued.
            m_wake.wait(lock, [this] { return m_stop || (!m_queue.empty() && !m_paused); });
            if (m_stop)
                return;
            block = m_queue.front();
            m_queue.pop_front();
            m_playing = block;
        }
        // Play runs unlocked so that Write and Reset can take the mutex while a block plays.
        m_sink->Play(block->data, block->size, m_cancel);
        {
            // The device is idle before anyone can see the block done: a caller that sees the
            // flag (or the report) and closes at once must succeed.
            std::lock_guard lock(m_mutex);
            m_playing = nullptr;
            // This counts the report about to be delivered, so Reset keeps waiting until the
            // callback has returned.
            ++m_reporting;
            block->flags = (block->flags & ~WaveBlock::InQueue) | WaveBlock::Done;
        }
        if (m_callback)
            m_callback(Event::Done, block);
        {
            std::lock_guard lock(m_mutex);
            --m_reporting;
        }
        m_idle.notify_all();
    }
}

} // namespace pellix::media
