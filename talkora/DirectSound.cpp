/*
 * Plays one RIFF/WAVE sound per object through a static DirectSound buffer, fed from a program
 * resource or a memory image. All objects share one device held in static members. The first
 * Create that finds no device makes it, retrying while the device is busy, and the device is
 * released when the instance count falls to zero. The create function comes from a replaceable
 * pointer, so tests can swap or remove it. The samples are not copied into the object:
 * m_pSoundData points into the caller's image and is read again to refill a lost buffer, so the
 * image must outlive playback.
 */
#include "talkora/DirectSound.h"

#include "platform/base/Clock.h"
#include "platform/base/Liveness.h"
#include "platform/base/ResourceBytes.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <cstring>

LPDIRECTSOUND CDirectSound::m_lpDirectSound = nullptr;
DWORD CDirectSound::m_dwInstances = 0;

namespace {

talkora::DirectSoundCreateProc g_directSoundCreate = &DirectSoundCreate;

// Reads a little-endian 32-bit value byte by byte, so neither alignment nor host byte order
// matters. Four bytes must be readable at p.
DWORD ReadDword(const unsigned char* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

} // namespace

namespace talkora {
void SetDirectSoundCreateForTesting(DirectSoundCreateProc proc) { g_directSoundCreate = proc; }
void ResetDirectSoundCreateForTesting() { g_directSoundCreate = &DirectSoundCreate; }
} // namespace talkora

CDirectSound::CDirectSound()
{
    // The platform's sound library is part of the program: "dsound.dll" is always present, and
    // its entry point is the platform's DirectSoundCreate (a test may make it absent).
    m_pfnDirectSoundCreate = g_directSoundCreate;
    // Counted here and dropped in the destructor; the shared device is released only when the last
    // instance goes.
    ++m_dwInstances;
    pellix::BeginLife(this);
}

CDirectSound::~CDirectSound()
{
    pellix::EndLife(this);
    if (m_pBuffer) {
        m_pBuffer->Stop();
        m_pBuffer->Release();
        m_pBuffer = nullptr;
    }
    // The test against zero keeps the unsigned count from wrapping below zero.
    if (m_dwInstances > 0 && --m_dwInstances == 0 && m_lpDirectSound) {
        m_lpDirectSound->Release();
        m_lpDirectSound = nullptr;
    }
}

int CDirectSound::Create(UINT id, CWnd* wnd)
{
    return Create(MAKEINTRESOURCE(id), wnd);
}

int CDirectSound::Create(const char* name, CWnd* wnd)
{
    // Looks the resource up under the "WAVE" type in the module used for resources. SizeofResource
    // then gives the bound the parser keeps chunks within.
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC info = FindResource(module, name, "WAVE");
    if (!info)
        return 0;
    HGLOBAL handle = LoadResource(module, info);
    const void* image = handle ? LockResource(handle) : nullptr;
    if (!image)
        return 0;
    return CreateFromImage(image, SizeofResource(module, info), wnd);
}

int CDirectSound::Create(void* image, CWnd* wnd)
{
    if (!image)
        return 0;
    // Bounded by the RIFF length alone: the caller vouches for the image.
    const auto* bytes = static_cast<const unsigned char*>(image);
    if (std::memcmp(bytes, "RIFF", 4) != 0)
        return 0;
    // The size is the RIFF length field plus the 8 bytes of the RIFF header itself; a field of 36
    // gives 44 bytes.
    return CreateFromImage(image, size_t(ReadDword(bytes + 4)) + 8, wnd);
}

int CDirectSound::Create(const void* image, DWORD imageSize, CWnd* wnd)
{
    return image ? CreateFromImage(image, imageSize, wnd) : 0;
}

int CDirectSound::CreateFromImage(const void* image, size_t imageSize, CWnd* wnd)
{
    if (!m_pfnDirectSoundCreate)
        return 0;
    // Only the first object that needs a device makes one; later objects share the static pointer.
    if (!m_lpDirectSound) {
        // Taken before the search waits: the window may be gone after it.
        CWnd* owner = wnd ? wnd : AfxGetMainWnd();
        const HWND hwnd = owner ? owner->GetSafeHwnd() : nullptr;
        switch (CreateDirectSound()) {
        // Only the maker sets the cooperative level, with the window taken before any wait.
        case Device::Made: m_lpDirectSound->SetCooperativeLevel(hwnd, DSSCL_NORMAL); break;
        case Device::Found: break; // set up by the object that made it
        case Device::None:
        case Device::Gone: return 0;
        }
    }
    WAVEFORMATEX format{};
    const void* data = nullptr;
    DWORD size = 0;
    if (!GetWaveData(image, imageSize, format, data, size))
        return 0;
    // The old buffer is dropped only after the new image has parsed, so a malformed image leaves
    // the previous sound playable.
    if (m_pBuffer) {
        m_pBuffer->Stop();
        m_pBuffer->Release();
        m_pBuffer = nullptr;
    }
    // Set before the buffer is made, because CreateSoundBuffer sizes the buffer from m_dwDataSize.
    m_pSoundData = data;
    m_dwDataSize = size;
    if (!CreateSoundBuffer(&format)) {
        m_pSoundData = nullptr;
        m_dwDataSize = 0;
        return 0;
    }
    return SetSoundData(data, size);
}

CDirectSound::Device CDirectSound::CreateDirectSound()
{
    // Ten attempts with a 500 pause before each retry: nine pauses in all.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0) {
            // The pause runs other messages: this object may be deleted meanwhile, and another
            // may make the shared device, which this one then shares instead of replacing it.
            const pellix::LifeGuard life(this);
            pellix::WaitFor(500);
            if (!life.Alive())
                return Device::Gone;
            if (m_lpDirectSound)
                return Device::Found;
        }
        LPDIRECTSOUND sound = nullptr;
        HRESULT hr = m_pfnDirectSoundCreate(nullptr, &sound, nullptr);
        if (SUCCEEDED(hr) && sound) {
            m_lpDirectSound = sound;
            return Device::Made;
        }
        // Only a device that is busy or has no driver is tried again; any other failure ends the
        // search at once.
        if (hr != DSERR_ALLOCATED && hr != DSERR_NODRIVER)
            return Device::None;
    }
    return Device::None;
}

int CDirectSound::ParseWaveImage(const void* image, size_t imageSize, WAVEFORMATEX& format,
                                 const void*& data, DWORD& size)
{
    const auto* bytes = static_cast<const unsigned char*>(image);
    // A WAVE image starts with "RIFF", a 4-byte length and "WAVE", so the first chunk begins at
    // offset 12.
    if (!bytes || imageSize < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return 0;
    // Chunks must lie inside the RIFF length and inside the image.
    const size_t end = std::min<size_t>(size_t(ReadDword(bytes + 4)) + 8, imageSize);
    bool haveFormat = false;
    bool haveData = false;
    size_t pos = 12;
    // Each chunk has a 4-byte id and a 4-byte length before its body. All 8 header bytes must lie
    // before end; a RIFF length of 1000 in a 600-byte image makes end 600.
    while (pos + 8 <= end) {
        const unsigned char* chunk = bytes + pos;
        const size_t length = ReadDword(chunk + 4);
        // Comparing against the remaining room, instead of computing pos + 8 + length, keeps a
        // huge length from overflowing the sum.
        if (length > end - pos - 8)
            return 0; // a chunk running past the image
        // Only the first fmt chunk counts. A data chunk replaces any earlier one, but the loop
        // returns as soon as both have been seen.
        if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
            // 14 bytes hold the fields from wFormatTag up to nBlockAlign; a shorter fmt chunk is
            // rejected.
            if (length < 14)
                return 0;
            format = WAVEFORMATEX{};
            // At most sizeof(WAVEFORMATEX) bytes are copied. A 16-byte chunk lacks cbSize, which
            // is then left 0.
            std::memcpy(&format, chunk + 8, std::min(length, sizeof(WAVEFORMATEX)));
            if (length < sizeof(WAVEFORMATEX))
                format.cbSize = 0;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            size = DWORD(length);
            haveData = true;
        }
        if (haveFormat && haveData)
            return 1;
        // A chunk body of odd length is followed by one pad byte; a 7-byte body advances pos by 8
        // + 7 + 1 = 16.
        pos += 8 + length + (length & 1);
    }
    return 0;
}

int CDirectSound::GetWaveData(const void* image, size_t imageSize, WAVEFORMATEX& format,
                              const void*& data, DWORD& size)
{
    return ParseWaveImage(image, imageSize, format, data, size);
}

int CDirectSound::CreateSoundBuffer(WAVEFORMATEX* format)
{
    if (!m_lpDirectSound || !format)
        return 0;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    // A static buffer sized to the whole sound: it holds all samples at once and is filled once by
    // SetSoundData.
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = m_dwDataSize;
    desc.lpwfxFormat = format;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    if (FAILED(m_lpDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer)
        return 0;
    m_pBuffer = buffer;
    return 1;
}

int CDirectSound::SetSoundData(const void* data, DWORD size)
{
    if (!m_pBuffer || !data)
        return 0;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // DSBLOCK_ENTIREBUFFER locks the whole buffer whatever size is passed; the copies below are
    // still bounded by size.
    HRESULT hr = m_pBuffer->Lock(0, size, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    // A lost buffer must be restored before it can be locked again; one retry is made.
    if (hr == DSERR_BUFFERLOST) {
        m_pBuffer->Restore();
        hr = m_pBuffer->Lock(0, size, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    }
    if (FAILED(hr))
        return 0;
    const auto* src = static_cast<const unsigned char*>(data);
    if (p1)
        std::memcpy(p1, src, std::min(n1, size));
    // The lock can return two pieces. The second piece gets what remains after the first, and each
    // copy is bounded by the room that piece has.
    if (p2 && n1 < size)
        std::memcpy(p2, src + n1, std::min(n2, size - n1));
    return SUCCEEDED(m_pBuffer->Unlock(p1, n1, p2, n2)) ? 1 : 0;
}

BOOL CDirectSound::IsValid() const
{
    return m_lpDirectSound && m_pBuffer && m_pSoundData && m_dwDataSize ? TRUE : FALSE;
}

// Called only after the IsValid checks in Play and Continue, since m_pBuffer is used without a
// null test. The position is capped at the data size. If Play reports a lost buffer, the buffer is
// restored, refilled from m_pSoundData and started once more.
void CDirectSound::PlayFrom(DWORD position, DWORD flags)
{
    m_pBuffer->SetCurrentPosition(std::min(position, m_dwDataSize));
    if (m_pBuffer->Play(0, 0, flags) == DSERR_BUFFERLOST && m_pBuffer->Restore() == DS_OK
        && SetSoundData(m_pSoundData, m_dwDataSize))
        m_pBuffer->Play(0, 0, flags);
}

void CDirectSound::Play(DWORD start, BOOL bLoop)
{
    if (!IsValid() || !m_bEnabled)
        return;
    PlayFrom(start, bLoop ? DSBPLAY_LOOPING : 0);
}

void CDirectSound::Stop()
{
    if (IsValid())
        m_pBuffer->Stop();
}

void CDirectSound::Pause()
{
    // Pause is a plain Stop. The buffer keeps its play position, which Continue reads back to
    // resume from.
    Stop();
}

void CDirectSound::Continue()
{
    if (!IsValid() || !m_bEnabled)
        return;
    // Resumes without the looping flag, even for a sound that was started looping.
    PlayFrom(GetPlayPosition(), 0);
}

CDirectSound& CDirectSound::EnableSound(BOOL bEnable)
{
    m_bEnabled = bEnable;
    if (!bEnable)
        Stop();
    return *this;
}

DWORD CDirectSound::GetPlayPosition() const
{
    if (!IsValid())
        return 0;
    DWORD play = 0, write = 0;
    return SUCCEEDED(m_pBuffer->GetCurrentPosition(&play, &write)) ? play : 0;
}

int CDirectSound::SetPlayPosition(DWORD position)
{
    return IsValid() && SUCCEEDED(m_pBuffer->SetCurrentPosition(position)) ? 1 : 0;
}
