#pragma once
// The base of every filter in the graph, ours and outside ones (the onset filter's stand-in
// derives from it): reference counting, pins, states, format negotiation and the push of
// samples from output pins to the connected input pins.
//
// Samples travel on the thread of the source that produced them: a source's own streaming
// thread calls Deliver on its output pin, which calls Receive of the filter behind the connected
// input pin, and so on down to a renderer or writer. Stream times are 100 ns since the graph
// ran. The end of a stream travels the same way (EndOfStream).
#include "platform/base/Codepage.h"
#include "platform/media/AudioSink.h"
#include "platform/media/DShow.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pellix::media {

// A media type held by value: major type, subtype and the format block (a WAVEFORMATEX and its
// extra bytes for audio).
struct MediaFormat {
    GUID major = GUID_NULL;
    GUID subtype = GUID_NULL;
    std::vector<uint8_t> format;

    static MediaFormat Pcm(const PcmFormat& pcm);
    static MediaFormat Coded(const GUID& subtype, std::vector<uint8_t> waveFormat);
    static MediaFormat ByteStream();
    static MediaFormat FromAm(const AM_MEDIA_TYPE& mt);
    bool IsPcm() const;
    bool IsByteStream() const { return major == MEDIATYPE_Stream; }
    // The PCM format (valid when IsPcm()).
    PcmFormat ToPcm() const;
    // The wave format's average bytes per second (0 when none).
    uint32_t AvgBytesPerSec() const;
    uint32_t SamplesPerSec() const;
    // A new AM_MEDIA_TYPE (CoTaskMemAlloc'd, for DeleteMediaType), or a filled one.
    AM_MEDIA_TYPE* NewAm() const;
    void FillAm(AM_MEDIA_TYPE& mt) const;
};

// UTF-8 text (native paths, the sound server's names) as the UTF-16 the graph's calls take.
inline std::u16string ToU16(const std::string& text)
{
    return Utf8ToUtf16(text);
}

class FilterBase;

class Pin : public IPin {
public:
    Pin(FilterBase* owner, PIN_DIRECTION direction, std::u16string name);
    virtual ~Pin() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pPin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT QueryPinInfo(PIN_INFO* pInfo) override;
    HRESULT QueryDirection(PIN_DIRECTION* pPinDir) override;
    HRESULT QueryId(LPWSTR* Id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) override;

    FilterBase* Owner() const { return m_owner; }
    PIN_DIRECTION Direction() const { return m_direction; }
    const std::u16string& Name() const { return m_name; }
    Pin* Peer() const { return m_peer; }
    const MediaFormat& Format() const { return m_format; }

    // Output pins: passes samples to the connected input pin's filter (S_OK when not connected).
    HRESULT Deliver(const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop);
    void DeliverEndOfStream();

    // Extra interfaces a pin offers (a port's mixer, an output's stream configuration).
    IUnknown* extra = nullptr;
    GUID extraIid = GUID_NULL;

private:
    friend class FilterBase;
    FilterBase* m_owner;
    PIN_DIRECTION m_direction;
    std::u16string m_name;
    Pin* m_peer = nullptr;
    MediaFormat m_format;
};

// What the graph offers its filters.
class GraphServices {
public:
    virtual ~GraphServices() = default;
    virtual void Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
    // A renderer or writer received the end of its stream.
    virtual void RendererEnded(FilterBase* filter) = 0;
    // Whether sources pace themselves on the clock (a sync source and a rate of at most 1).
    virtual bool Paced() = 0;
};

class FilterBase : public IBaseFilter {
public:
    explicit FilterBase(const CLSID& clsid);
    virtual ~FilterBase();
    FilterBase(const FilterBase&) = delete;
    FilterBase& operator=(const FilterBase&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) override;
    HRESULT SetSyncSource(IReferenceClock* pClock) override;
    HRESULT GetSyncSource(IReferenceClock** pClock) override;
    HRESULT EnumPins(IEnumPins** ppEnum) override;
    HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* pInfo) override;
    HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;

    // Where Render puts the filter in a chain: decoders first, then filters passing PCM on,
    // compressors, the WAV destination, writers and renderers last.
    enum Rank { RankSource = 0, RankDecoder = 10, RankPcmTransform = 20, RankCompressor = 30, RankWrapper = 40,
                RankSink = 50 };
    virtual int StreamRank() const { return RankPcmTransform; }
    // Renderers and writers: the graph's stream is complete when each of them has ended.
    virtual bool IsRenderer() const { return false; }
    // Called on every filter before the graph stops them (sources first): a renderer blocked in
    // its output lets go at once.
    virtual void BeginStop() {}

    const std::vector<std::unique_ptr<Pin>>& Pins() const { return m_pins; }
    FILTER_STATE CurrentState() const { return m_state.load(); }
    const std::u16string& Name() const { return m_name; }
    IFilterGraph* Graph() const { return m_graph; }

    // Negotiation: whether an input pin takes a format; what an output pin offers now.
    virtual bool CanAccept(Pin* input, const MediaFormat& format);
    virtual bool OutputFormat(Pin* output, MediaFormat& format);
    virtual void OnConnected(Pin*) {}
    virtual void OnDisconnected(Pin*) {}
    // Streaming: called on the source's thread.
    virtual HRESULT Receive(Pin* input, const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop);
    virtual void EndOfStream(Pin* input);

protected:
    Pin* AddPin(PIN_DIRECTION direction, const std::u16string& name);
    // Further interfaces of the filter.
    virtual HRESULT QueryOther(REFIID riid, void** ppv);
    // State changes, called by Stop/Pause/Run before the state is stored.
    virtual HRESULT OnStateChange(FILTER_STATE from, FILTER_STATE to) { (void)from, (void)to; return S_OK; }

    void NotifyGraph(LONG code, LONG_PTR param1, LONG_PTR param2);
    void RendererEnded();
    bool Paced();
    // The clock's time now (100 ns), or the platform clock's without a sync source.
    REFERENCE_TIME ClockNow();
    REFERENCE_TIME StreamStart() const { return m_start.load(); }
    // Passes the end of the stream on through every connected output pin.
    void EndAllOutputs();
    // Streaming threads: waits until the filter runs; false when quit was set meanwhile (call
    // WakeStateWaiters after setting it).
    bool WaitUntilRunning(const std::atomic<bool>& quit);
    void WakeStateWaiters();

    std::mutex m_filterMutex;

private:
    CLSID m_clsid;
    std::atomic<ULONG> m_refs{1};
    std::atomic<FILTER_STATE> m_state{State_Stopped};
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    std::atomic<REFERENCE_TIME> m_start{0};
    IReferenceClock* m_clock = nullptr;
    IFilterGraph* m_graph = nullptr; // not held: the graph holds the filter
    GraphServices* m_services = nullptr; // the same graph's services, found once when it joins
    std::u16string m_name;
    std::vector<std::unique_ptr<Pin>> m_pins;
};

// A source's streaming thread. Threads are kept parked after a stream and taken by the next one:
// starting a thread cost more than playing a short clip through the graph.
class StreamThread {
public:
    StreamThread() = default;
    ~StreamThread() { Join(); }
    StreamThread(const StreamThread&) = delete;
    StreamThread& operator=(const StreamThread&) = delete;

    // Runs body on a thread of its own, a parked one when there is one (after Join, if it ran).
    void Start(std::function<void()> body);
    // Waits until the body has returned; at once when nothing runs. From the body itself it
    // throws, as std::thread::join does.
    void Join();
    bool Joinable() const { return m_job != nullptr; }

    struct Job;

private:
    std::shared_ptr<Job> m_job;
};

// A source the graph can seek in and measure (the file source).
class SeekableSource {
public:
    virtual ~SeekableSource() = default;
    virtual uint32_t SampleRate() const = 0;
    virtual uint64_t DurationFrames() const = 0;
    virtual uint64_t PositionFrames() const = 0;
    virtual uint64_t StopFrame() const = 0;
    virtual void SeekFrames(uint64_t current) = 0;
    virtual void SetStopFrame(uint64_t stop) = 0;
};

// A renderer that knows how much it has played since it last ran from a position.
class PlayedFrames {
public:
    virtual ~PlayedFrames() = default;
    virtual uint64_t FramesPlayed() const = 0;
};

// An object for a class id, made by the platform's factory (QueryInterface on a new one): a
// filter, or the graph's other classes. I names the interface whose IUnknown answers when T
// derives from several.
template <class T, class I = T> HRESULT CreateFilterAs(REFIID riid, void** ppv)
{
    auto* object = static_cast<I*>(new T());
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

// The platform clock as a reference clock.
IReferenceClock* NewSystemClock();

} // namespace pellix::media
