/*
 * Gives DirectSound-style playback of one static PCM buffer through the default output sink.
 * DirectSoundCreate refuses when no default output exists, then CreateSoundBuffer checks the
 * description and returns a StaticBuffer owning a zero-filled byte array of the requested size.
 * Callers write samples through the pointers Lock returns, and Play starts a thread that feeds the
 * sink in slices from m_cursor. Stop, another Play or the destructor sets m_cancel and joins that
 * thread; GetCurrentPosition and GetStatus read the atomics the thread updates.
 */
#include "platform/media/DirectSound.h"

#include "platform/media/AudioSink.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// {279AFA85-4981-11CE-A521-0020AF0BE560}, {279AFA83-4981-11CE-A521-0020AF0BE560}
constexpr IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr IID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

using pellix::media::PcmFormat;

// The vector is built with m_bytes(bytes), so its size is fixed at creation and it starts as
// silence. The playback thread reads m_bytes, m_cursor and m_looping while the caller's thread may
// be writing samples through Lock pointers.
class StaticBuffer final : public pellix::media::ComObject<IDirectSoundBuffer, IID_IDirectSoundBuffer> {
public:
    StaticBuffer(const PcmFormat& format, DWORD bytes) : m_format(format), m_bytes(bytes) {}
    // The thread captures this, so it must be joined before the members it reads are destroyed.
    ~StaticBuffer() { Stop(); }

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        // Play and write cursors are the same value, which the thread advances only after each
        // slice is handed to the sink.
        const DWORD cursor = m_cursor.load();
        if (play)
            *play = cursor;
        if (write)
            *write = cursor;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override
    {
        if (!status)
            return E_POINTER;
        *status = (m_playing.load() ? DSBSTATUS_PLAYING : 0) | (m_playing.load() && m_looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2, DWORD flags) override
    {
        if (!ptr1 || !bytes1)
            return DSERR_INVALIDPARAM;
        // DSBLOCK_ENTIREBUFFER ignores offset and bytes and locks the whole buffer.
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = static_cast<DWORD>(m_bytes.size());
        }
        // The offset must lie inside the buffer and the length may not exceed it. With 1000 bytes,
        // offset 900 and 300 bytes give 100 bytes at offset 900 plus 200 bytes from the start.
        if (offset >= m_bytes.size() || bytes > m_bytes.size())
            return DSERR_INVALIDPARAM;
        // A region running past the end wraps to the start (second part).
        const DWORD first = std::min<DWORD>(bytes, static_cast<DWORD>(m_bytes.size()) - offset);
        *ptr1 = m_bytes.data() + offset;
        *bytes1 = first;
        if (ptr2)
            *ptr2 = bytes > first ? m_bytes.data() : nullptr;
        if (bytes2)
            *bytes2 = bytes - first;
        return DS_OK;
    }
    // Lock hands out pointers straight into m_bytes, so there is nothing to copy back here.
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }
    HRESULT Restore() override { return DS_OK; }

    HRESULT SetCurrentPosition(DWORD position) override
    {
        // Rounds down to a whole sample frame and clamps to the end. With BlockAlign 4, 1003
        // becomes 1000; a position past the end becomes the size, which a looping Play wraps to 0
        // and a one-shot Play ends on at once.
        m_cursor = std::min<DWORD>(position - position % m_format.BlockAlign(), static_cast<DWORD>(m_bytes.size()));
        return DS_OK;
    }

    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        // Any earlier playback thread is joined first, so Play restarts from the current cursor
        // rather than running two threads.
        Stop();
        m_looping = (flags & DSBPLAY_LOOPING) != 0;
        // A sink is opened for each Play; if none opens, the buffer stays stopped and
        // DSERR_NODRIVER is returned.
        auto sink = pellix::media::OpenDefaultSink(m_format);
        if (!sink)
            return DSERR_NODRIVER;
        m_cancel = false;
        m_playing = true;
        m_thread = std::thread([this, sink = std::move(sink)] {
            // Slices of about 10 ms, so the cursor moves and a stop is quick.
            const size_t slice = std::max<size_t>(m_format.BlockAlign(), m_format.BytesPerSec() / 100 / m_format.BlockAlign() * m_format.BlockAlign());
            while (!m_cancel.load()) {
                DWORD cursor = m_cursor.load();
                if (cursor >= m_bytes.size()) {
                    if (!m_looping)
                        break;
                    cursor = 0;
                }
                const size_t n = std::min(slice, m_bytes.size() - cursor);
                // The sink gets m_cancel so Stop can cut a slice short; a false return ends
                // playback.
                if (!sink->Play(m_bytes.data() + cursor, n, m_cancel))
                    break;
                m_cursor = static_cast<DWORD>(cursor + n);
            }
            // Cleared by the thread itself, so GetStatus shows a one-shot buffer as stopped once
            // it reaches the end, without a call to Stop.
            m_playing = false;
        });
        return DS_OK;
    }

    HRESULT Stop() override
    {
        // Setting the flag before joining lets the thread leave both its loop and the sink's Play.
        m_cancel = true;
        if (m_thread.joinable())
            m_thread.join();
        m_playing = false;
        return DS_OK;
    }

private:
    PcmFormat m_format;
    std::vector<uint8_t> m_bytes;
    std::atomic<DWORD> m_cursor{0};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_cancel{false};
    // Written only in Play, after Stop has joined the previous thread and before the new one
    // starts.
    bool m_looping = false;
    std::thread m_thread;
};

class DirectSound final : public pellix::media::ComObject<IDirectSound, IID_IDirectSound> {
public:
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer) override
    {
        if (!desc || !buffer)
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The size must be nonzero and at most 64 MiB (64 << 20 bytes).
        if (desc->dwSize < sizeof(DSBUFFERDESC) || !desc->lpwfxFormat || desc->dwBufferBytes == 0 ||
            desc->dwBufferBytes > (64u << 20))
            return DSERR_INVALIDPARAM;
        const WAVEFORMATEX& wfx = *desc->lpwfxFormat;
        // Only channels, rate and bit depth are taken; anything but WAVE_FORMAT_PCM, or a format
        // IsPlayable rejects, gives DSERR_BADFORMAT.
        const PcmFormat format{wfx.nChannels, wfx.nSamplesPerSec, wfx.wBitsPerSample};
        if (wfx.wFormatTag != WAVE_FORMAT_PCM || !format.IsPlayable())
            return DSERR_BADFORMAT;
        *buffer = new StaticBuffer(format, desc->dwBufferBytes);
        return DS_OK;
    }
    // Every level and window is accepted and has no effect.
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }

};

} // namespace

HRESULT DirectSoundCreate(const GUID*, LPDIRECTSOUND* ppDS, IUnknown* pUnkOuter)
{
    if (!ppDS)
        return DSERR_INVALIDPARAM;
    *ppDS = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    // Checked once at creation; each buffer's Play still opens its own sink and can fail then.
    if (!pellix::media::HaveDefaultOutput())
        return DSERR_NODRIVER;
    *ppDS = new DirectSound;
    return DS_OK;
}
