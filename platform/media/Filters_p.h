#pragma once
// Filters shared inside the media library: the compressors the device enumerator hands out.
#include "platform/media/FilterBase.h"

#include <memory>
#include <string>
#include <vector>

namespace pellix::media {

class Mp3Encoder;

// A compressor with a fixed list of output formats (WAVEFORMATEX bytes) chosen through
// IAMStreamConfig on its output pin. The MPEG Layer-3 one encodes with libmp3lame; a scripted
// one (tests) passes its input on unchanged.
class CompressorFilter final : public FilterBase, public IAMStreamConfig {
public:
    CompressorFilter(std::string name, std::vector<std::vector<uint8_t>> formats, bool mp3);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetFormat(AM_MEDIA_TYPE* pmt) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** ppmt) override;
    HRESULT GetNumberOfCapabilities(int* piCount, int* piSize) override;
    HRESULT GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) override;

    int StreamRank() const override { return RankCompressor; }
    bool CanAccept(Pin* input, const MediaFormat& format) override;
    bool OutputFormat(Pin* output, MediaFormat& format) override;
    HRESULT Receive(Pin* input, const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop) override;
    void EndOfStream(Pin* input) override;
    const std::string& FriendlyName() const { return m_friendlyName; }

protected:
    HRESULT QueryOther(REFIID riid, void** ppv) override;
    HRESULT OnStateChange(FILTER_STATE from, FILTER_STATE to) override;

private:
    std::string m_friendlyName;
    std::vector<std::vector<uint8_t>> m_formats;
    std::vector<uint8_t> m_chosen;
    bool m_mp3;
    std::mutex m_encodeMutex;
    std::unique_ptr<Mp3Encoder> m_encoder;
    std::vector<uint8_t> m_out;
    REFERENCE_TIME m_lastStop = 0;
    bool m_ended = false;
};

CompressorFilter* NewMp3Compressor();
// UTF-16 path to the file system's form: UTF-8, '\' read as '/'.
std::string WidePathToNative(const std::u16string& path);

} // namespace pellix::media
