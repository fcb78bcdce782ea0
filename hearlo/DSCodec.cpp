/*
 * Holds each compressor's output formats. Every CDSCodecFormat owns a deep copy of an
 * AM_MEDIA_TYPE and reads its WAVEFORMATEX fields, answering all ones when no whole block is held.
 * CDSCodec binds its moniker to a filter and keeps one format per stream capability of each output
 * pin. Copying goes through the pointer constructor, so each copy owns and frees only its own
 * block.
 */
#include "hearlo/DSCodec.h"

#include "hearlo/GraphEnum_p.h"

#include <cstring>

using pellix::media::SafeRelease;

CDSCodecFormat::CDSCodecFormat(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return;
    // Taken from the task allocator because DeleteMediaType frees the structure itself with
    // CoTaskMemFree.
    m_pMediaType = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!m_pMediaType)
        return;
    std::memset(m_pMediaType, 0, sizeof(AM_MEDIA_TYPE));
    // On a failed copy the object holds nothing, and every accessor then reports all ones.
    if (FAILED(CopyMediaType(m_pMediaType, type))) {
        CoTaskMemFree(m_pMediaType);
        m_pMediaType = nullptr;
    }
}

CDSCodecFormat::CDSCodecFormat(const CDSCodecFormat& other) : CDSCodecFormat(other.m_pMediaType) {}

CDSCodecFormat& CDSCodecFormat::operator=(const CDSCodecFormat& other)
{
    if (this != &other) {
        CDSCodecFormat copy(other);
        std::swap(m_pMediaType, copy.m_pMediaType);
    }
    return *this;
}

CDSCodecFormat::~CDSCodecFormat() { Free(); }

void CDSCodecFormat::Free()
{
    if (m_pMediaType) {
        SafeRelease(m_pMediaType->pUnk);
        DeleteMediaType(m_pMediaType);
        m_pMediaType = nullptr;
    }
}

const WAVEFORMATEX* CDSCodecFormat::Format() const
{
    // Sixteen of WAVEFORMATEX's 18 bytes are enough: cbSize is the one field allowed to be
    // missing, and no accessor reads it.
    if (!m_pMediaType || !m_pMediaType->pbFormat || m_pMediaType->cbFormat < sizeof(WAVEFORMATEX) - sizeof(WORD))
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(m_pMediaType->pbFormat);
}

WORD CDSCodecFormat::NumberOfChannels() const { return Format() ? Format()->nChannels : 0xFFFF; }
DWORD CDSCodecFormat::SamplesPerSecond() const { return Format() ? Format()->nSamplesPerSec : 0xFFFFFFFFu; }
DWORD CDSCodecFormat::BytesPerSec() const { return Format() ? Format()->nAvgBytesPerSec : 0xFFFFFFFFu; }
WORD CDSCodecFormat::BitsPerSample() const { return Format() ? Format()->wBitsPerSample : 0xFFFF; }

CString CDSCodecFormat::FormatAsString() const
{
    // Unsigned 32-bit throughout, as the stored names were made.
    const uint32_t kbps = static_cast<uint32_t>(BytesPerSec() * 8u) / 1000u;
    CString text;
    // Rates truncate to whole kHz, so 22050 Hz shows as 22 and 44100 Hz as 44. Byte rate 7000
    // gives 56 kbps; with no block the byte rate wraps to 4294967 kbps.
    text.Format("%s - %d kHz - %d Bit - %d kbps", NumberOfChannels() < 2 ? "Mono" : "Stereo",
                static_cast<int>(SamplesPerSecond() / 1000u), static_cast<int>(BitsPerSample()),
                static_cast<int>(kbps));
    return text;
}

CDSCodec::CDSCodec(const CString& name, IMoniker* moniker) : m_strName(name), m_pMoniker(moniker)
{
    if (m_pMoniker)
        m_pMoniker->AddRef();
}

CDSCodec::~CDSCodec()
{
    m_arFormats.clear();
    SafeRelease(m_pMoniker);
}

int CDSCodec::BuildCodecFormatArray()
{
    // The entry without a moniker stays at its current size, 0 for a fresh one.
    if (!m_pMoniker)
        return GetSize();
    IBaseFilter* filter = nullptr;
    if (FAILED(m_pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))) ||
        !filter)
        return GetSize();
    hearlo::ForEachPin(filter, PINDIR_OUTPUT, [&](IPin* pin) {
        IAMStreamConfig* config = nullptr;
        if (FAILED(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))))
            return true;
        int count = 0, size = 0;
        if (SUCCEEDED(config->GetNumberOfCapabilities(&count, &size))) {
            for (int i = 0; i < count; ++i) {
                AM_MEDIA_TYPE* type = nullptr;
                AUDIO_STREAM_CONFIG_CAPS caps{};
                if (FAILED(config->GetStreamCaps(i, &type, reinterpret_cast<BYTE*>(&caps))) || !type)
                    continue;
                auto format = std::make_unique<CDSCodecFormat>(type);
                // GetStreamCaps hands over an allocated type; the format has already taken its own
                // copy, so this one is freed.
                DeleteMediaType(type);
                const WORD bits = format->BitsPerSample();
                // Bit depth 0 and the 0xFFFF of an unreadable block are kept; 1 to 15 bits and
                // failed copies are dropped.
                if (format->GetMediaType() && !(bits >= 1 && bits <= 15))
                    m_arFormats.push_back(std::move(format));
            }
        }
        config->Release();
        return true;
    });
    filter->Release();
    // Formats are appended to those already held.
    return GetSize();
}
