// The system device enumerator (audio inputs, audio compressors), its monikers and property
// bags, and the capture filter over an input device.
#include "platform/media/Filters_p.h"

#include "platform/base/Guid.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioInput.h"
#include "platform/media/Devices.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>

namespace pellix::media {
namespace {

// Guards g_compressors; SetScriptedCompressors writes it and CreateClassEnumerator reads it under
// this lock.
std::mutex g_compressorMutex;
// Empty means the compressor category offers the single MPEG Layer-3 moniker instead.
std::vector<ScriptedCompressor> g_compressors;

// --- capture filter ---

class CaptureFilter;

// The mixer of the device (on the filter) or of one port (on an input pin).
class PortMixer final : public IAMAudioInputMixer {
public:
    // The mixer holds its filter without a reference; CaptureFilter owns it through m_mixers, and
    // its AddRef and Release go to the filter.
    PortMixer(CaptureFilter* owner, std::string port) : m_owner(owner), m_port(std::move(port)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT put_Enable(BOOL fEnable) override;
    HRESULT get_Enable(BOOL* pfEnable) override;
    HRESULT put_MixLevel(double Level) override;
    HRESULT get_MixLevel(double* pLevel) override;

private:
    CaptureFilter* m_owner;
    std::string m_port; // empty: the pseudo-pin of a device without ports
};

// Input pins come first, one per port or one pseudo-pin, each exposing a PortMixer; the output pin
// "Capture" is added last and exposes IAMStreamConfig. SetFormat and Stream find the output as
// Pins().back(), so it must stay last.
class CaptureFilter final : public FilterBase, public IAMAudioInputMixer, public IAMStreamConfig {
public:
    explicit CaptureFilter(InputDevice device) : FilterBase(CLSID_AudioRecord), m_device(std::move(device))
    {
        // A device with no ports gets one pin with an empty port name, on which PortMixer's
        // put_Enable does nothing.
        if (m_device.ports.empty()) {
            AddMixerPin(u"Microphone", "");
        } else {
            for (const auto& port : m_device.ports)
                AddMixerPin(Utf8ToUtf16(port.description), port.name);
        }
        // Added after the mixer pins so that Pins().back() is this pin.
        Pin* capture = AddPin(PINDIR_OUTPUT, u"Capture");
        capture->extra = static_cast<IAMStreamConfig*>(this);
        capture->extraIid = IID_IAMStreamConfig;
    }
    // Joins the delivery thread before the members it uses are destroyed.
    ~CaptureFilter() override { StopCapture(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    const InputDevice& Device() const { return m_device; }
    int StreamRank() const override { return RankSource; }
    bool OutputFormat(Pin* output, MediaFormat& format) override
    {
        if (output->Direction() != PINDIR_OUTPUT)
            return false;
        // Always the current m_format, which SetFormat changes only while the output is
        // unconnected.
        format = MediaFormat::Pcm(m_format);
        return true;
    }

    // The device's volume.
    HRESULT put_Enable(BOOL) override { return E_NOTIMPL; }
    HRESULT get_Enable(BOOL* pfEnable) override
    {
        if (!pfEnable)
            return E_POINTER;
        *pfEnable = TRUE;
        return S_OK;
    }
    HRESULT put_MixLevel(double Level) override
    {
        // The level must lie in 0 to 1 inclusive; 1.5 gives E_INVALIDARG without touching the
        // backend.
        if (Level < 0.0 || Level > 1.0)
            return E_INVALIDARG;
        return GetAudioBackend()->SetInputVolume(m_device.name, Level) ? S_OK : E_FAIL;
    }
    HRESULT get_MixLevel(double* pLevel) override
    {
        if (!pLevel)
            return E_POINTER;
        // Read from the backend each time, since m_device is only the snapshot taken when the
        // moniker was enumerated.
        const auto current = Current();
        if (!current)
            return E_FAIL;
        *pLevel = current->volume;
        return S_OK;
    }

    // The device as the backend shows it now (volume and active port change meanwhile).
    std::optional<InputDevice> Current() const
    {
        // Matches by name in a freshly fetched list; a device that has gone gives nullopt.
        for (auto& input : GetAudioBackend()->Inputs())
            if (input.name == m_device.name)
                return std::move(input);
        return std::nullopt;
    }

    // The capture format (16-bit mono 22050 Hz unless set).
    HRESULT SetFormat(AM_MEDIA_TYPE* pmt) override
    {
        if (!pmt)
            return E_POINTER;
        // FromAm keeps at most 4096 format bytes, and IsPcm needs tag 1 with a playable format.
        const MediaFormat format = MediaFormat::FromAm(*pmt);
        if (!format.IsPcm())
            return VFW_E_INVALIDMEDIATYPE;
        // A connected output keeps the format agreed at Connect, so it can no longer change.
        if (Pins().back()->Peer())
            return VFW_E_ALREADY_CONNECTED;
        m_format = format.ToPcm();
        return S_OK;
    }
    HRESULT GetFormat(AM_MEDIA_TYPE** ppmt) override
    {
        if (!ppmt)
            return E_POINTER;
        *ppmt = MediaFormat::Pcm(m_format).NewAm();
        return S_OK;
    }
    HRESULT GetNumberOfCapabilities(int* piCount, int* piSize) override
    {
        if (!piCount || !piSize)
            return E_POINTER;
        *piCount = static_cast<int>(std::size(kFormats));
        *piSize = sizeof(AUDIO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    HRESULT GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) override
    {
        if (!ppmt || !pSCC)
            return E_POINTER;
        // An index outside 0 to 6 gives S_FALSE and leaves ppmt and pSCC untouched.
        if (iIndex < 0 || static_cast<size_t>(iIndex) >= std::size(kFormats))
            return S_FALSE;
        const PcmFormat& f = kFormats[iIndex];
        *ppmt = MediaFormat::Pcm(f).NewAm();
        AUDIO_STREAM_CONFIG_CAPS caps{};
        caps.guid = MEDIATYPE_Audio;
        // Each entry describes one fixed format, so minimum equals maximum with granularity 1.
        caps.MinimumChannels = caps.MaximumChannels = f.channels;
        caps.MinimumBitsPerSample = caps.MaximumBitsPerSample = f.bitsPerSample;
        caps.MinimumSampleFrequency = caps.MaximumSampleFrequency = f.samplesPerSec;
        caps.ChannelsGranularity = caps.BitsPerSampleGranularity = caps.SampleFrequencyGranularity = 1;
        // pSCC must hold the size reported by GetNumberOfCapabilities.
        std::memcpy(pSCC, &caps, sizeof caps);
        return S_OK;
    }

protected:
    HRESULT QueryOther(REFIID riid, void** ppv) override
    {
        // Reached from FilterBase::QueryInterface after the base interfaces; the casts select the
        // matching vtable.
        if (riid == IID_IAMAudioInputMixer)
            return HandOut(static_cast<IAMAudioInputMixer*>(this), ppv);
        if (riid == IID_IAMStreamConfig)
            return HandOut(static_cast<IAMStreamConfig*>(this), ppv);
        return E_NOINTERFACE;
    }

    HRESULT OnStateChange(FILTER_STATE from, FILTER_STATE to) override
    {
        // Any move to Stopped ends capture; Paused and Running keep the source open, and Stream
        // drops data while paused.
        if (to == State_Stopped) {
            StopCapture();
            return S_OK;
        }
        // Only leaving Stopped opens the device, so Pause then Run opens it once.
        if (from != State_Stopped)
            return S_OK;
        // A failure here returns E_FAIL, and Pause or Run then keep the old state.
        m_source = OpenCapture(m_device.name, m_format);
        if (!m_source)
            return E_FAIL;
        {
            // Reset before the thread starts so nothing from a previous run is delivered or
            // mistaken for a loss.
            std::lock_guard lock(m_queueMutex);
            m_queue.clear();
            m_lost = false;
            m_quit = false;
        }
        // Cleared so Stream sends end of stream once for this run.
        m_ended = false;
        // The consumer starts before the source, so the first callback already has Stream waiting.
        m_thread = std::thread([this] { Stream(); });
        const bool started = m_source->Start(
            [this](const uint8_t* data, size_t size, int64_t time) {
                std::lock_guard lock(m_queueMutex);
                m_queue.push_back({std::vector<uint8_t>(data, data + size), time});
                m_wake.notify_all();
            },
            [this] {
                std::lock_guard lock(m_queueMutex);
                m_lost = true;
                m_wake.notify_all();
            });
        // StopCapture joins the thread just started and releases the source.
        if (!started) {
            StopCapture();
            return E_FAIL;
        }
        return S_OK;
    }

private:
    // The first entry matches the default m_format.
    static constexpr PcmFormat kFormats[] = {{1, 22050, 16}, {1, 44100, 16}, {2, 44100, 16}, {1, 16000, 16},
                                             {1, 11025, 16}, {1, 8000, 16},  {2, 48000, 16}};

    // One callback's bytes and their capture time, in the same time base as StreamStart.
    struct Chunk {
        std::vector<uint8_t> bytes;
        int64_t time;
    };

    // The mixer is owned by m_mixers; pin->extra only points at it, and Pin::QueryInterface
    // forwards IID_IAMAudioInputMixer to it.
    void AddMixerPin(const std::u16string& name, const std::string& port)
    {
        Pin* pin = AddPin(PINDIR_INPUT, name);
        m_mixers.push_back(std::make_unique<PortMixer>(this, port));
        pin->extra = m_mixers.back().get();
        pin->extraIid = IID_IAMAudioInputMixer;
    }

    // Delivers what was captured, in order, on the filter's own thread; ends the stream when the
    // device is lost (event 6) or the capture stops.
    void Stream()
    {
        Pin* out = Pins().back().get();
        const uint32_t rate = m_format.samplesPerSec;
        // BlockAlign is bytes per frame, for example 2 for 16-bit mono.
        const size_t align = m_format.BlockAlign();
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(m_queueMutex);
                // Queued data is drained first, even after a stop or a loss.
                m_wake.wait(lock, [this] { return m_quit || m_lost || !m_queue.empty(); });
                // The queue is empty here only after quit or loss; a loss reports a stream error,
                // a requested stop does not.
                if (m_queue.empty()) {
                    if (m_lost && !m_quit)
                        NotifyGraph(EC_STREAM_ERROR_STOPPED, static_cast<LONG_PTR>(E_FAIL), 0);
                    break;
                }
                chunk = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (CurrentState() == State_Paused)
                continue; // a paused capture drops what comes in
            // Times are made relative to the start time Run was given.
            const REFERENCE_TIME start = chunk.time - StreamStart();
            const REFERENCE_TIME stop =
                start + static_cast<REFERENCE_TIME>(chunk.bytes.size() / align * 10000000 / rate);
            out->Deliver(chunk.bytes.data(), chunk.bytes.size(), start, stop);
        }
        // The exchange lets end of stream be sent once per run.
        if (!m_ended.exchange(true))
            EndAllOutputs();
    }

    // The source stops first so no callback pushes more, then the quit flag ends Stream once the
    // queue is empty. Calling this twice, or before any start, is harmless.
    void StopCapture()
    {
        if (m_source)
            m_source->Stop(); // no capture callback after this
        {
            std::lock_guard lock(m_queueMutex);
            m_quit = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join(); // what was captured is delivered, then the stream ends
        // Released only after the thread is joined, so no callback runs against a freed source.
        m_source.reset();
    }

    friend class PortMixer;
    InputDevice m_device;
    PcmFormat m_format{1, 22050, 16};
    std::vector<std::unique_ptr<PortMixer>> m_mixers;
    std::unique_ptr<AudioSource> m_source;
    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::deque<Chunk> m_queue;
    bool m_lost = false;
    bool m_quit = false;
    // True until a run starts, meaning no end of stream is owed.
    std::atomic<bool> m_ended{true};
    std::thread m_thread;
};

// Only IUnknown and IAMAudioInputMixer are answered, both with the mixer itself.
HRESULT PortMixer::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IAMAudioInputMixer)
        return HandOut(static_cast<IAMAudioInputMixer*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}
ULONG PortMixer::AddRef()
{
    return m_owner->AddRef();
}
ULONG PortMixer::Release()
{
    return m_owner->Release();
}
HRESULT PortMixer::put_Enable(BOOL fEnable)
{
    // Enabling a port makes it the active one; a port cannot be switched off by itself.
    if (!fEnable || m_port.empty())
        return S_OK;
    // Reaches the filter's device name through the friend declaration.
    return GetAudioBackend()->SetInputPort(m_owner->m_device.name, m_port) ? S_OK : E_FAIL;
}
HRESULT PortMixer::get_Enable(BOOL* pfEnable)
{
    if (!pfEnable)
        return E_POINTER;
    *pfEnable = TRUE;
    // The pseudo-pin, or a port whose device has gone, reports enabled.
    if (!m_port.empty())
        if (const auto current = m_owner->Current())
            *pfEnable = current->activePort == m_port;
    return S_OK;
}
HRESULT PortMixer::put_MixLevel(double Level)
{
    // Every port shares the device volume, so a port's level is the device level.
    return m_owner->put_MixLevel(Level);
}
HRESULT PortMixer::get_MixLevel(double* pLevel)
{
    return m_owner->get_MixLevel(pLevel);
}

// --- monikers ---

class PropertyBag final : public ComObject<IPropertyBag, IID_IPropertyBag> {
public:
    // Values are fixed at creation and later device changes do not show here.
    PropertyBag(std::string friendlyName, std::string devicePath, CLSID clsid)
        : m_friendlyName(std::move(friendlyName)), m_devicePath(std::move(devicePath)), m_clsid(clsid)
    {
    }
    HRESULT Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*) override
    {
        if (!pszPropName || !pVar)
            return E_POINTER;
        const std::u16string name(pszPropName);
        std::string value;
        // DevicePath is answered only when nonempty; compressors pass an empty path, so they
        // answer E_INVALIDARG.
        if (name == u"FriendlyName")
            value = m_friendlyName;
        else if (name == u"DevicePath" && !m_devicePath.empty())
            value = m_devicePath;
        else if (name == u"CLSID")
            value = static_cast<const char*>(GuidToString(m_clsid));
        else
            return E_INVALIDARG;
        // Clears what pVar held before; the new BSTR belongs to the caller.
        VariantClear(pVar);
        pVar->vt = VT_BSTR;
        pVar->bstrVal = SysAllocString(Utf8ToUtf16(value).c_str());
        return S_OK;
    }
    HRESULT Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

private:
    std::string m_friendlyName, m_devicePath;
    CLSID m_clsid;
};

class DeviceMoniker final : public ComObject<IMoniker, IID_IMoniker> {
public:
    // Copies the device snapshot; later volume or port changes are seen only through
    // CaptureFilter::Current.
    static DeviceMoniker* ForInput(const InputDevice& device)
    {
        auto* m = new DeviceMoniker;
        m->m_input = device;
        m->m_isInput = true;
        return m;
    }
    // A null compressor makes the built-in MPEG Layer-3 moniker.
    static DeviceMoniker* ForCompressor(const ScriptedCompressor* scripted)
    {
        auto* m = new DeviceMoniker;
        if (scripted)
            m->m_compressor = *scripted;
        m->m_mp3 = !scripted;
        return m;
    }

    // Each bind makes a new filter; QueryInterface gives the caller its reference and Release
    // drops the one held here.
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riidResult, void** ppvResult) override
    {
        if (!ppvResult)
            return E_POINTER;
        FilterBase* filter = nullptr;
        if (m_isInput)
            filter = new CaptureFilter(m_input);
        else if (m_mp3)
            filter = NewMp3Compressor();
        else
            filter = new CompressorFilter(m_compressor.name, m_compressor.formats, false);
        const HRESULT hr = filter->QueryInterface(riidResult, ppvResult);
        filter->Release();
        return hr;
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppvObj) override
    {
        if (!ppvObj)
            return E_POINTER;
        if (riid != IID_IPropertyBag) {
            *ppvObj = nullptr;
            return E_NOINTERFACE;
        }
        // An input device's DevicePath is its backend name and its CLSID is CLSID_AudioRecord.
        if (m_isInput)
            *ppvObj = static_cast<IPropertyBag*>(new PropertyBag(m_input.friendlyName, m_input.name, CLSID_AudioRecord));
        else
            *ppvObj = static_cast<IPropertyBag*>(
                new PropertyBag(m_mp3 ? "MPEG Layer-3" : m_compressor.name, "", m_mp3 ? CLSID_Mp3Compressor : GUID_NULL));
        return S_OK;
    }

private:
    bool m_isInput = false;
    bool m_mp3 = false;
    InputDevice m_input;
    ScriptedCompressor m_compressor;
};

using MonikerEnum = ComEnum<IEnumMoniker, IID_IEnumMoniker, IMoniker>;

class DeviceEnumerator final : public ComObject<ICreateDevEnum, IID_ICreateDevEnum> {
public:
    // Any other category, or an input category with no devices, gives S_FALSE with a null
    // enumerator.
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** ppEnumMoniker, DWORD) override
    {
        if (!ppEnumMoniker)
            return E_POINTER;
        *ppEnumMoniker = nullptr;
        std::vector<IMoniker*> monikers;
        if (category == CLSID_AudioInputDeviceCategory) {
            for (const auto& device : GetAudioBackend()->Inputs())
                monikers.push_back(DeviceMoniker::ForInput(device));
        } else if (category == CLSID_AudioCompressorCategory) {
            // Held while the monikers copy the list, so a concurrent SetScriptedCompressors cannot
            // change it halfway.
            std::lock_guard lock(g_compressorMutex);
            if (g_compressors.empty())
                monikers.push_back(DeviceMoniker::ForCompressor(nullptr));
            for (const auto& c : g_compressors)
                monikers.push_back(DeviceMoniker::ForCompressor(&c));
        }
        if (monikers.empty())
            return S_FALSE;
        *ppEnumMoniker = new MonikerEnum(std::move(monikers));
        return S_OK;
    }
};

// Registers the enumerator when this translation unit's statics are initialized.
[[maybe_unused]] const bool g_registered = [] {
    RegisterPlatformClass(CLSID_SystemDeviceEnum, &CreateFilterAs<DeviceEnumerator>);
    return true;
}();

} // namespace

// Replaces the whole list under the lock; monikers already made keep their own copies.
void SetScriptedCompressors(std::vector<ScriptedCompressor> compressors)
{
    std::lock_guard lock(g_compressorMutex);
    g_compressors = std::move(compressors);
}

} // namespace pellix::media
