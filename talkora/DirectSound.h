#pragma once
// Plays one sound held in memory in the RIFF/WAVE form (a "WAVE" resource of the program, or any
// WAVE image) through one static sound buffer. The sound library is reached at run time, so
// without it every operation does nothing.
#include "platform/media/DirectSound.h"

#include <cstddef>

class CWnd;

class CDirectSound {
public:
    CDirectSound();
    virtual ~CDirectSound();
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    // The "WAVE" resource of that number or name in the program's own module.
    int Create(UINT id, CWnd* wnd = nullptr);
    int Create(const char* name, CWnd* wnd = nullptr);
    // An image of unknown size: its chunks are bounded by its RIFF length.
    int Create(void* image, CWnd* wnd = nullptr);
    // An image of known size: its chunks must also lie inside those bytes.
    int Create(const void* image, DWORD imageSize, CWnd* wnd = nullptr);

    void Play(DWORD start = 0, BOOL bLoop = FALSE);
    void Stop();
    void Pause();
    void Continue();
    CDirectSound& EnableSound(BOOL bEnable = TRUE);
    BOOL IsEnabled() const { return m_bEnabled; }
    BOOL IsValid() const;
    DWORD GetDataSize() const { return m_dwDataSize; }
    DWORD GetPlayPosition() const;
    int SetPlayPosition(DWORD position);

    // Finds the format and the sample data of a WAVE image of at most `imageSize` bytes. The
    // format is copied (a short "fmt " chunk leaves its missing fields 0); data points into the
    // image. 0 when the image is not a well-formed WAVE image.
    static int ParseWaveImage(const void* image, size_t imageSize, WAVEFORMATEX& format,
                              const void*& data, DWORD& size);

    static LPDIRECTSOUND m_lpDirectSound;
    static DWORD m_dwInstances;

protected:
    int GetWaveData(const void* image, size_t imageSize, WAVEFORMATEX& format, const void*& data,
                    DWORD& size);
    int CreateSoundBuffer(WAVEFORMATEX* format);
    int SetSoundData(const void* data, DWORD size);

private:
    int CreateFromImage(const void* image, size_t imageSize, CWnd* wnd);
    // How the search for the shared device ended: this object made it, another made it while
    // this one waited, none was found, or this object was deleted while it waited.
    enum class Device { Made, Found, None, Gone };
    Device CreateDirectSound();
    void PlayFrom(DWORD position, DWORD flags);

protected:
    HMODULE m_hDSound = nullptr;
    using DirectSoundCreateFn = HRESULT (*)(const GUID*, LPDIRECTSOUND*, IUnknown*);
    DirectSoundCreateFn m_pfnDirectSoundCreate = nullptr;
    const void* m_pSoundData = nullptr;
    DWORD m_dwDataSize = 0;
    LPDIRECTSOUNDBUFFER m_pBuffer = nullptr;
    BOOL m_bEnabled = TRUE;
};

namespace talkora {
// Tests: where the constructor finds "DirectSoundCreate"; null makes the sound library absent.
// The default is the platform's own.
using DirectSoundCreateProc = HRESULT (*)(const GUID*, LPDIRECTSOUND*, IUnknown*);
void SetDirectSoundCreateForTesting(DirectSoundCreateProc proc);
void ResetDirectSoundCreateForTesting();
} // namespace talkora
