#pragma once
// The audio compressors of the machine and the output formats each offers, as the recording
// graph chooses among them.
#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/media/DShow.h"
#include "platform/media/MmSystem.h"

#include <memory>
#include <vector>

// One output format of a compressor: a media type whose format block is a WAVEFORMATEX.
class CDSCodecFormat {
public:
    CDSCodecFormat() = default;
    // Takes a deep copy of the media type (its format block included).
    explicit CDSCodecFormat(const AM_MEDIA_TYPE* type);
    // Copies own their media type: each frees only its own.
    CDSCodecFormat(const CDSCodecFormat& other);
    CDSCodecFormat& operator=(const CDSCodecFormat& other);
    ~CDSCodecFormat();

    // The WAVEFORMATEX fields; all ones when no media type (or no whole format block) is held.
    WORD NumberOfChannels() const;
    DWORD SamplesPerSecond() const;
    DWORD BytesPerSec() const;
    WORD BitsPerSample() const;
    // "Mono - 24 kHz - 16 Bit - 56 kbps": the text that also names the format in the registry.
    CString FormatAsString() const;

    AM_MEDIA_TYPE* GetMediaType() const { return m_pMediaType; }

private:
    const WAVEFORMATEX* Format() const;
    void Free();

    AM_MEDIA_TYPE* m_pMediaType = nullptr;
};

// A compressor: its friendly name, its moniker (held) and its formats (owned).
class CDSCodec {
public:
    CDSCodec(const CString& name, IMoniker* moniker);
    ~CDSCodec();
    CDSCodec(const CDSCodec&) = delete;
    CDSCodec& operator=(const CDSCodec&) = delete;

    // Binds the moniker and collects the formats of every output pin's stream configuration,
    // leaving out those of 1 to 15 bits per sample. The number of formats held afterwards.
    int BuildCodecFormatArray();
    int GetSize() const { return static_cast<int>(m_arFormats.size()); }
    CDSCodecFormat* GetAt(int i) const { return m_arFormats[static_cast<size_t>(i)].get(); }
    void Add(std::unique_ptr<CDSCodecFormat> format) { m_arFormats.push_back(std::move(format)); }

    CString m_strName;
    IMoniker* m_pMoniker = nullptr;

private:
    std::vector<std::unique_ptr<CDSCodecFormat>> m_arFormats;
};
