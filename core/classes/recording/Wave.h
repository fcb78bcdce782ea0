#pragma once
// A recording as PCM samples in memory: its format, its RIFF/WAVE archive form (optionally
// packed through the outside compression library) and playback through the sound output in
// two alternating 4096-byte blocks or through a temporary file.
#include "core/classes/values/AbstractFileSerialization.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "platform/media/MmSystem.h"

#include <atomic>
#include <memory>
#include <mutex>

class CArchive;
class CFile;
class CWnd;
class CWave;

enum WAVE_STATUS {
    WAVE_STATUS_PLAY = 0,
    WAVE_STATUS_STOP = 1,
    WAVE_STATUS_PAUSE = 2,
    WAVE_STATUS_RESUME = 3,
};

// Called with (the recording, the window given to SetCallback, the status, the user value).
// Status 1 after the last block arrives on the sound output's thread: post the window a
// message from there; stopping or closing the recording from inside would wait on itself.
typedef void (*WAVE_STATUS_CALLBACK)(CWave* wave, CWnd* window, WAVE_STATUS status, DWORD value);

typedef int (*WAVE_ZIP_FUNCTION)(const void* source, DWORD sourceLength, void* target, DWORD* targetLength);

class CWave : public CObject, public CAbstractFileSerialization {
    DECLARE_SERIAL(CWave)
public:
    static constexpr DWORD kPlayBlockSize = 4096;
    static constexpr DWORD kHeaderSize = 44;

    CWave();
    CWave(const CWave& other);
    ~CWave() override;

    CWave& operator=(const CWave& other);
    // Appends the other's samples (this takes the other's format); an empty side gives the
    // other side. Returns this object.
    CWave& operator+(const CWave& other);
    CWave& operator+=(const CWave& other);

    void Serialize(CArchive& ar) override;
    // HandleWomDone and NoData run on the sound output's thread (overrides post messages);
    // NoData comes once per playback, after the last queued block has played.
    virtual void HandleWomClose();
    virtual void HandleWomOpen();
    virtual void HandleWomDone(WAVEHDR* header);
    virtual void NoData();
    // The 44-byte header of the archive form.
    virtual void GetWaveFileHeader(BYTE header[44]) const;

    // Buffer of channels x bits x samples / 8 bytes (contents undefined). FALSE, leaving the
    // object empty, when that size does not fit 32 bits or memory runs out.
    BOOL Initialise(const WAVEFORMATEX& format, DWORD samples);
    BOOL Initialise(const WAVEFORMATEX& format, double seconds);
    void Uninitalise();

    int GetIntStatus() const { return m_pBuffer ? 1 : 0; }
    DWORD GetBufferSize() const { return m_WaveHeader.dwBufferLength; }
    DWORD GetNumberOfSamplesInBuffer() const { return m_dwNumberOfSamples; }
    const WAVEFORMATEX& GetWaveFormat() const { return m_WaveFormat; }
    DWORD GetTotalObjectSize() const { return GetBufferSize() + kHeaderSize; }
    static DWORD GetPlayBlockSize() { return kPlayBlockSize; }
    // Milliseconds, truncated; 0 without a rate.
    DWORD GetDuration() const;
    // Sample index as a 16-bit value (8-bit samples signed); 0 outside the samples.
    short GetData(int index) const;
    // The sample bytes (null when empty).
    BYTE* GetBuffer() { return reinterpret_cast<BYTE*>(m_WaveHeader.lpData); }
    const BYTE* GetBuffer() const { return reinterpret_cast<const BYTE*>(m_WaveHeader.lpData); }
    // Copies length bytes (0: the source's recorded bytes, else its whole buffer) of source to
    // byte position; 0 and nothing copied when they do not fit.
    int SetAt(const CWave& source, DWORD position, DWORD length);

    // On: loads the compression library first (0 and no change when that fails).
    int EnableCompression(int on);
    int IsCompressionEnabled() const { return m_bCompress; }
    int LoadAPI();
    void UnloadAPI();
    int APILoaded() const { return m_pfnZip && m_pfnUnZip ? 1 : 0; }
    int ZipMemoryBlock(const void* source, DWORD sourceLength, void* target, DWORD* targetLength);
    int UnZipMemoryBlock(const void* source, DWORD sourceLength, void* target, DWORD* targetLength);

    // The archive form on an open file at its current position; Read does nothing for an
    // empty file.
    void Write(CFile& file);
    void Read(CFile& file);
    // One line per sample byte: signed, tab, unsigned.
    void SaveText(CString path);
    void DeleteTmpFile();
    void Fade(int, int) {}

    // --- Playback
    int Play(int throughFile = 0, DWORD startByte = 0);
    int Stop();
    int Pause();
    int Resume();
    void Close();
    int SetPlayPosition(DWORD byte);
    DWORD GetPlayPosition() const;
    void SetCallback(WAVE_STATUS_CALLBACK callback, CWnd* window, DWORD value);
    int IsBufferNumber(DWORD i, WAVEHDR* header) const;
    void RemoveBuffer(DWORD i);
    int IsPlaying() const { return m_bPlaying.load(); }

protected:
    static void CALLBACK_WaveOutProc(HWAVEOUT hwo, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR);
    // 0 queued, 1 no data left, else the device's error.
    UINT FillBlock(int i, DWORD blockNumber);
    void ReportStatus(WAVE_STATUS status);
    void FreeSamples();
    void LoadArchive(CArchive& ar);
    void StoreArchive(CArchive& ar);

    // The sample buffer record; lpData is m_pBuffer's bytes.
    WAVEHDR m_WaveHeader{};
    std::unique_ptr<char[]> m_pBuffer;
    int m_bCompress = 0;

    WAVE_STATUS_CALLBACK m_pCallback = nullptr;
    CWnd* m_pCallbackWnd = nullptr;
    DWORD m_dwCallbackValue = 0;

    // Shared with the sound output's thread: flags and position are atomic, and a refill runs
    // under m_playMutex so that Stop cannot slip between its check and its write.
    std::unique_ptr<CWave> m_pPlayBlock[2];
    std::atomic<int> m_bBlockBusy[2];
    std::atomic<DWORD> m_dwPlayPosition{0};
    DWORD m_dwStartBlock = 0;
    std::atomic<int> m_bPlaying{0};
    // Status 1 has been given for the current playback.
    std::atomic<int> m_bStopReported{1};
    std::mutex m_playMutex;

    DWORD m_dwNumberOfSamples = 0;
    WAVEFORMATEX m_WaveFormat{};
    int m_bPlayThroughFile = 0;
    HWAVEOUT m_hWaveOut = nullptr;
    int m_nBytesPerSample = 2;

    HMODULE m_hCompressLib = nullptr;
    WAVE_ZIP_FUNCTION m_pfnZip = nullptr;
    WAVE_ZIP_FUNCTION m_pfnUnZip = nullptr;

    CString m_strTmpFile;
};
