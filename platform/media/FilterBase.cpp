/*
 * Implements the shared DirectShow-style plumbing that the filters here build on: AM_MEDIA_TYPE
 * helpers, MediaFormat conversion to and from WAVEFORMATEX bytes, pins, the FilterBase state
 * machine and a pool of stream threads. An output Pin's Connect asks its filter for the offered
 * format, its peer's filter for acceptance, then links both pins; Deliver and DeliverEndOfStream
 * call the peer filter's Receive and EndOfStream directly on the caller's thread. Stop, Pause and
 * Run call the derived OnStateChange hook and wake WaitUntilRunning waiters. StreamThread hands
 * each body to a parked worker or a new detached one, and Join waits for it.
 */
#include "platform/media/FilterBase.h"

#include "platform/base/Clock.h"
#include "platform/media/AudioFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <system_error>
#include <thread>

// Leaves the struct with no format block and no pUnk, so calling it twice does no harm.
void FreeMediaType(AM_MEDIA_TYPE& mt)
{
    if (mt.pbFormat)
        CoTaskMemFree(mt.pbFormat);
    mt.pbFormat = nullptr;
    mt.cbFormat = 0;
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

// A null pointer is ignored; otherwise the contents and the struct itself are freed.
void DeleteMediaType(AM_MEDIA_TYPE* pmt)
{
    if (!pmt)
        return;
    FreeMediaType(*pmt);
    CoTaskMemFree(pmt);
}

// The struct is copied shallowly, then the format block is duplicated so each side frees its own.
// A source without a block or with size zero gives the target a null block of size 0, and a shared
// pUnk gets one more reference.
HRESULT CopyMediaType(AM_MEDIA_TYPE* pmtTarget, const AM_MEDIA_TYPE* pmtSource)
{
    if (!pmtTarget || !pmtSource)
        return E_POINTER;
    *pmtTarget = *pmtSource;
    if (pmtSource->cbFormat && pmtSource->pbFormat) {
        pmtTarget->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(pmtSource->cbFormat));
        if (!pmtTarget->pbFormat)
            return E_OUTOFMEMORY;
        std::memcpy(pmtTarget->pbFormat, pmtSource->pbFormat, pmtSource->cbFormat);
    } else {
        pmtTarget->pbFormat = nullptr;
        pmtTarget->cbFormat = 0;
    }
    if (pmtTarget->pUnk)
        pmtTarget->pUnk->AddRef();
    return S_OK;
}

namespace pellix::media {
namespace {

// Little-endian reads that return 0 when the bytes are not there, so a short format block reads as
// zero channels, rate or bits.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at)
{
    return b.size() >= at + 2 ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : 0;
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return b.size() >= at + 4 ? static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                                      static_cast<uint32_t>(b[at + 3]) << 24)
                              : 0;
}

// Holds a filter reference for as long as it exists and counts the filter's pins live; each pin
// handed out carries a reference, which goes to the filter.
class PinEnum final : public ComCursor<IEnumPins, IID_IEnumPins, IPin*> {
public:
    explicit PinEnum(FilterBase* filter) : m_filter(filter) { m_filter->AddRef(); }
    ~PinEnum() { m_filter->Release(); }

protected:
    size_t Count() const override { return m_filter->Pins().size(); }
    IPin* At(size_t index) override
    {
        Pin* pin = m_filter->Pins()[index].get();
        pin->AddRef();
        return pin;
    }

private:
    FilterBase* m_filter;
};

// A fixed list taken at creation; each item handed out is a fresh AM_MEDIA_TYPE the caller frees
// with DeleteMediaType.
class TypeEnum final : public ComCursor<IEnumMediaTypes, IID_IEnumMediaTypes, AM_MEDIA_TYPE*> {
public:
    explicit TypeEnum(std::vector<MediaFormat> types) : m_types(std::move(types)) {}

protected:
    size_t Count() const override { return m_types.size(); }
    AM_MEDIA_TYPE* At(size_t index) override { return m_types[index].NewAm(); }

private:
    std::vector<MediaFormat> m_types;
};

class SystemClock final : public ComObject<IReferenceClock, IID_IReferenceClock> {
public:
    HRESULT GetTime(REFERENCE_TIME* pTime) override
    {
        if (!pTime)
            return E_POINTER;
        *pTime = static_cast<REFERENCE_TIME>(GetClock().NowMs()) * 10000;
        return S_OK;
    }

};

} // namespace

IReferenceClock* NewSystemClock()
{
    return new SystemClock;
}

// --- MediaFormat ---

MediaFormat MediaFormat::Pcm(const PcmFormat& pcm)
{
    // A zero cbSize is appended after the PCM fields, meaning no extra format bytes follow.
    return Coded(MEDIASUBTYPE_PCM, [&] {
        auto chunk = PcmFormatChunk(pcm);
        chunk.push_back(0); // cbSize
        chunk.push_back(0);
        return chunk;
    }());
}

MediaFormat MediaFormat::Coded(const GUID& subtype, std::vector<uint8_t> waveFormat)
{
    MediaFormat f;
    f.major = MEDIATYPE_Audio;
    f.subtype = subtype;
    f.format = std::move(waveFormat);
    return f;
}

MediaFormat MediaFormat::ByteStream()
{
    MediaFormat f;
    f.major = MEDIATYPE_Stream;
    f.subtype = MEDIASUBTYPE_WAVE;
    return f;
}

MediaFormat MediaFormat::FromAm(const AM_MEDIA_TYPE& mt)
{
    MediaFormat f;
    f.major = mt.majortype;
    f.subtype = mt.subtype;
    // A block is copied only when present, nonempty and at most 4096 bytes; a larger one leaves
    // the format empty, which IsPcm then rejects.
    if (mt.pbFormat && mt.cbFormat && mt.cbFormat <= 4096)
        f.format.assign(mt.pbFormat, mt.pbFormat + mt.cbFormat);
    return f;
}

bool MediaFormat::IsPcm() const
{
    // Needs at least 16 bytes with format tag 1 at offset 0, and channels, rate and bits that
    // IsPlayable accepts.
    return major == MEDIATYPE_Audio && subtype == MEDIASUBTYPE_PCM && format.size() >= 16 && Get16(format, 0) == 1 &&
           ToPcm().IsPlayable();
}

PcmFormat MediaFormat::ToPcm() const
{
    // WAVEFORMATEX layout: channels at offset 2, sample rate at 4, bits per sample at 14.
    return PcmFormat{Get16(format, 2), Get32(format, 4), Get16(format, 14)};
}

uint32_t MediaFormat::AvgBytesPerSec() const
{
    return Get32(format, 8);
}

uint32_t MediaFormat::SamplesPerSec() const
{
    return Get32(format, 4);
}

void MediaFormat::FillAm(AM_MEDIA_TYPE& mt) const
{
    std::memset(&mt, 0, sizeof mt);
    mt.majortype = major;
    mt.subtype = subtype;
    // Only PCM has fixed-size samples of one frame; any other format is described with a sample
    // size of 1 byte.
    mt.bFixedSizeSamples = IsPcm();
    mt.lSampleSize = IsPcm() ? ToPcm().BlockAlign() : 1;
    // With no format bytes the struct keeps the zeroed formattype and a null block from the
    // memset.
    if (!format.empty()) {
        mt.formattype = FORMAT_WaveFormatEx;
        mt.cbFormat = static_cast<ULONG>(format.size());
        mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(format.size()));
        std::memcpy(mt.pbFormat, format.data(), format.size());
    }
}

AM_MEDIA_TYPE* MediaFormat::NewAm() const
{
    // The struct comes from CoTaskMemAlloc, so the caller frees it with DeleteMediaType.
    auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    FillAm(*mt);
    return mt;
}

// --- Pin ---

Pin::Pin(FilterBase* owner, PIN_DIRECTION direction, std::u16string name)
    : m_owner(owner), m_direction(direction), m_name(std::move(name))
{
}

// IPin and IUnknown give the pin itself; one extra interface, if set, is answered by the object in
// extra, such as a port mixer or stream config.
HRESULT Pin::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPin) {
        *ppv = static_cast<IPin*>(this);
        AddRef();
        return S_OK;
    }
    if (extra && riid == extraIid)
        return extra->QueryInterface(riid, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// A pin has no count of its own; every reference goes to the owning filter, so a pin lives exactly
// as long as its filter.
ULONG Pin::AddRef()
{
    return m_owner->AddRef();
}

ULONG Pin::Release()
{
    return m_owner->Release();
}

HRESULT Pin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt)
{
    // Only pins from this framework can be linked; any other IPin gives E_POINTER.
    auto* receive = dynamic_cast<Pin*>(pReceivePin);
    if (!receive)
        return E_POINTER;
    // Connect must be called on an output pin with an input pin as the receiver.
    if (m_direction != PINDIR_OUTPUT || receive->m_direction != PINDIR_INPUT)
        return VFW_E_INVALIDMEDIATYPE;
    if (m_peer || receive->m_peer)
        return VFW_E_ALREADY_CONNECTED;
    // Only the output pin's filter must be stopped; the receiver's state is not checked.
    if (m_owner->CurrentState() != State_Stopped)
        return VFW_E_NOT_STOPPED;
    MediaFormat format;
    if (!m_owner->OutputFormat(this, format))
        return VFW_E_NO_ACCEPTABLE_TYPES;
    // A null pmt or a null major type accepts whatever is offered; otherwise major type and
    // subtype must equal the single offered format, and its format block is not compared.
    if (pmt && pmt->majortype != GUID_NULL && (pmt->majortype != format.major || pmt->subtype != format.subtype))
        return VFW_E_NO_ACCEPTABLE_TYPES;
    if (!receive->m_owner->CanAccept(receive, format))
        return VFW_E_NO_ACCEPTABLE_TYPES;
    // Both links and formats are set before either filter hears of the connection; the input side
    // is told first.
    m_peer = receive;
    receive->m_peer = this;
    m_format = format;
    receive->m_format = format;
    receive->m_owner->OnConnected(receive);
    m_owner->OnConnected(this);
    return S_OK;
}

HRESULT Pin::Disconnect()
{
    if (!m_peer)
        return S_FALSE;
    // Both links are cleared before the callbacks, so each filter already sees its pin as
    // unconnected.
    Pin* peer = m_peer;
    m_peer = nullptr;
    peer->m_peer = nullptr;
    m_owner->OnDisconnected(this);
    peer->m_owner->OnDisconnected(peer);
    return S_OK;
}

HRESULT Pin::ConnectedTo(IPin** pPin)
{
    if (!pPin)
        return E_POINTER;
    *pPin = m_peer;
    if (!m_peer)
        return VFW_E_NOT_CONNECTED;
    m_peer->AddRef();
    return S_OK;
}

HRESULT Pin::ConnectionMediaType(AM_MEDIA_TYPE* pmt)
{
    if (!pmt)
        return E_POINTER;
    if (!m_peer) {
        std::memset(pmt, 0, sizeof *pmt);
        return VFW_E_NOT_CONNECTED;
    }
    // The format block is newly allocated; the caller frees it with FreeMediaType.
    m_format.FillAm(*pmt);
    return S_OK;
}

HRESULT Pin::QueryPinInfo(PIN_INFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    std::memset(pInfo, 0, sizeof *pInfo);
    // The caller receives a filter reference and must release it.
    pInfo->pFilter = m_owner;
    m_owner->AddRef();
    pInfo->dir = m_direction;
    // Long names are cut to leave room for the terminator, which the memset supplies.
    const size_t n = std::min<size_t>(m_name.size(), MAX_PIN_NAME - 1);
    std::copy_n(m_name.begin(), n, pInfo->achName);
    return S_OK;
}

HRESULT Pin::QueryDirection(PIN_DIRECTION* pPinDir)
{
    if (!pPinDir)
        return E_POINTER;
    *pPinDir = m_direction;
    return S_OK;
}

HRESULT Pin::QueryId(LPWSTR* Id)
{
    if (!Id)
        return E_POINTER;
    *Id = static_cast<LPWSTR>(CoTaskMemAlloc((m_name.size() + 1) * sizeof(WCHAR)));
    std::copy(m_name.begin(), m_name.end(), *Id);
    (*Id)[m_name.size()] = 0;
    return S_OK;
}

HRESULT Pin::QueryAccept(const AM_MEDIA_TYPE* pmt)
{
    if (!pmt)
        return E_POINTER;
    const MediaFormat format = MediaFormat::FromAm(*pmt);
    // Input pins ask their filter; output pins compare only the subtype with the one format they
    // offer.
    if (m_direction == PINDIR_INPUT)
        return m_owner->CanAccept(this, format) ? S_OK : S_FALSE;
    MediaFormat offered;
    return m_owner->OutputFormat(this, offered) && offered.subtype == format.subtype ? S_OK : S_FALSE;
}

HRESULT Pin::EnumMediaTypes(IEnumMediaTypes** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    std::vector<MediaFormat> types;
    MediaFormat offered;
    // Input pins enumerate no types; an output pin lists at most its one offered format.
    if (m_direction == PINDIR_OUTPUT && m_owner->OutputFormat(this, offered))
        types.push_back(offered);
    *ppEnum = new TypeEnum(std::move(types));
    return S_OK;
}

HRESULT Pin::Deliver(const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    // The peer is read once; an unconnected pin drops the data and still returns S_OK.
    Pin* peer = m_peer;
    if (!peer)
        return S_OK;
    return peer->m_owner->Receive(peer, data, size, start, stop);
}

void Pin::DeliverEndOfStream()
{
    if (Pin* peer = m_peer)
        peer->m_owner->EndOfStream(peer);
}

// --- FilterBase ---

FilterBase::FilterBase(const CLSID& clsid) : m_clsid(clsid) {}

// Each connection is broken so a peer filter is left with no link to a pin of this filter.
FilterBase::~FilterBase()
{
    for (auto& pin : m_pins)
        if (pin->m_peer)
            pin->Disconnect();
    if (m_clock)
        m_clock->Release();
}

HRESULT FilterBase::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IBaseFilter and IMediaFilter share one pointer; anything else goes to the derived class's
    // QueryOther.
    if (riid == IID_IUnknown || riid == IID_IBaseFilter || riid == IID_IMediaFilter) {
        *ppv = static_cast<IBaseFilter*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return QueryOther(riid, ppv);
}

HRESULT FilterBase::QueryOther(REFIID, void** ppv)
{
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG FilterBase::AddRef()
{
    return ++m_refs;
}

ULONG FilterBase::Release()
{
    // The filter deletes itself when the last reference, including those taken through its pins,
    // goes.
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

HRESULT FilterBase::GetClassID(CLSID* pClassID)
{
    if (!pClassID)
        return E_POINTER;
    *pClassID = m_clsid;
    return S_OK;
}

HRESULT FilterBase::Stop()
{
    const FILTER_STATE from = m_state.load();
    if (from == State_Stopped)
        return S_OK;
    // Stop always ends in State_Stopped, even when the hook fails; Pause and Run change state only
    // on success.
    const HRESULT hr = OnStateChange(from, State_Stopped);
    m_state = State_Stopped;
    // Wakes WaitUntilRunning so a waiter can see a stop or a quit request.
    WakeStateWaiters();
    return hr;
}

HRESULT FilterBase::Pause()
{
    const FILTER_STATE from = m_state.load();
    if (from == State_Paused)
        return S_OK;
    const HRESULT hr = OnStateChange(from, State_Paused);
    if (SUCCEEDED(hr))
        m_state = State_Paused;
    WakeStateWaiters();
    return hr;
}

HRESULT FilterBase::Run(REFERENCE_TIME tStart)
{
    const FILTER_STATE from = m_state.load();
    if (from == State_Running)
        return S_OK;
    // Stored before the hook runs, so OnStateChange and the stream it starts see the new start
    // time.
    m_start = tStart;
    const HRESULT hr = OnStateChange(from, State_Running);
    if (SUCCEEDED(hr))
        m_state = State_Running;
    WakeStateWaiters();
    return hr;
}

HRESULT FilterBase::GetState(DWORD, FILTER_STATE* State)
{
    if (!State)
        return E_POINTER;
    *State = m_state.load();
    return S_OK;
}

HRESULT FilterBase::SetSyncSource(IReferenceClock* pClock)
{
    std::lock_guard lock(m_filterMutex);
    // The new clock is referenced before the old one is released, so passing the current clock
    // again keeps it alive.
    if (pClock)
        pClock->AddRef();
    if (m_clock)
        m_clock->Release();
    m_clock = pClock;
    return S_OK;
}

HRESULT FilterBase::GetSyncSource(IReferenceClock** pClock)
{
    if (!pClock)
        return E_POINTER;
    std::lock_guard lock(m_filterMutex);
    *pClock = m_clock;
    if (m_clock)
        m_clock->AddRef();
    return S_OK;
}

HRESULT FilterBase::EnumPins(IEnumPins** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = new PinEnum(this);
    return S_OK;
}

HRESULT FilterBase::FindPin(LPCWSTR Id, IPin** ppPin)
{
    if (!Id || !ppPin)
        return E_POINTER;
    // The Id must match a pin's name exactly.
    const std::u16string name(Id);
    for (auto& pin : m_pins)
        if (pin->Name() == name) {
            *ppPin = pin.get();
            pin->AddRef();
            return S_OK;
        }
    *ppPin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT FilterBase::QueryFilterInfo(FILTER_INFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    std::memset(pInfo, 0, sizeof *pInfo);
    const size_t n = std::min<size_t>(m_name.size(), MAX_FILTER_NAME - 1);
    std::copy_n(m_name.begin(), n, pInfo->achName);
    // The caller receives a graph reference and must release it.
    pInfo->pGraph = m_graph;
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}

HRESULT FilterBase::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName)
{
    // The graph is kept without a reference; m_services is null when the graph does not implement
    // GraphServices, and then notifications are dropped and Paced reports true.
    m_graph = pGraph;
    m_services = dynamic_cast<GraphServices*>(pGraph);
    m_name = pName ? std::u16string(pName) : std::u16string();
    return S_OK;
}

// The defaults accept no input, offer no output and discard received data; filters override what
// they support.
bool FilterBase::CanAccept(Pin*, const MediaFormat&)
{
    return false;
}

bool FilterBase::OutputFormat(Pin*, MediaFormat&)
{
    return false;
}

HRESULT FilterBase::Receive(Pin*, const uint8_t*, size_t, REFERENCE_TIME, REFERENCE_TIME)
{
    return S_OK;
}

void FilterBase::EndOfStream(Pin*)
{
    // By default an input's end of stream is passed on to every output pin.
    EndAllOutputs();
}

Pin* FilterBase::AddPin(PIN_DIRECTION direction, const std::u16string& name)
{
    // The filter owns its pins; the returned pointer stays valid for the filter's life.
    m_pins.push_back(std::make_unique<Pin>(this, direction, name));
    return m_pins.back().get();
}

void FilterBase::NotifyGraph(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    if (m_services)
        m_services->Notify(code, param1, param2);
}

void FilterBase::RendererEnded()
{
    if (m_services)
        m_services->RendererEnded(this);
}

bool FilterBase::Paced()
{
    return m_services ? m_services->Paced() : true;
}

REFERENCE_TIME FilterBase::ClockNow()
{
    {
        std::lock_guard lock(m_filterMutex);
        REFERENCE_TIME now = 0;
        // Read under m_filterMutex so SetSyncSource cannot release the clock mid-call; without a
        // clock, or if GetTime fails, system milliseconds are used in 100 ns units.
        if (m_clock && SUCCEEDED(m_clock->GetTime(&now)))
            return now;
    }
    return static_cast<REFERENCE_TIME>(GetClock().NowMs()) * 10000;
}

bool FilterBase::WaitUntilRunning(const std::atomic<bool>& quit)
{
    std::unique_lock lock(m_stateMutex);
    // Returns true once the filter is running, false when quit is set first.
    m_stateChanged.wait(lock, [&] { return quit.load() || m_state.load() == State_Running; });
    return !quit.load();
}

void FilterBase::WakeStateWaiters()
{
    // Taking the mutex means a waiter between its predicate check and its wait cannot miss the
    // wake-up.
    std::lock_guard lock(m_stateMutex);
    m_stateChanged.notify_all();
}

void FilterBase::EndAllOutputs()
{
    for (auto& pin : m_pins)
        if (pin->Direction() == PINDIR_OUTPUT)
            pin->DeliverEndOfStream();
}

// --- StreamThread ---

struct StreamThread::Job {
    // Shared by the owning StreamThread and the worker, so either side may be the last to let it
    // go.
    std::function<void()> body;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Lets Join detect a call from inside the body itself.
    std::thread::id worker;
};

namespace {

// The parked threads. Each stream gets a thread at once (a parked one, else a new one): a stream
// may run for as long as its graph does, so none ever waits behind another.
class StreamThreads {
public:
    static StreamThreads& Instance()
    {
        // Never destroyed: parked threads still wait on it while the program's statics go.
        static auto* threads = new StreamThreads;
        return *threads;
    }

    void Run(std::shared_ptr<StreamThread::Job> job)
    {
        std::unique_lock lock(m_mutex);
        m_queue.push_back(std::move(job));
        // If enough threads are parked to cover every queued job, one is woken; otherwise a new
        // detached worker is started. One parked thread and a queue of 1 wakes it; a queue of 2
        // starts a thread.
        const bool parked = m_parked >= m_queue.size();
        lock.unlock();
        if (parked)
            m_wake.notify_one();
        else
            std::thread([this] { Work(); }).detach();
    }

private:
    // Threads past this many parked ones exit after their job instead of waiting.
    static constexpr size_t kKeptParked = 4;

    void Work()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            // Counted as parked only while waiting, which Run relies on when choosing to wake or
            // spawn.
            ++m_parked;
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            --m_parked;
            std::shared_ptr<StreamThread::Job> job = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            {
                std::lock_guard jobLock(job->mutex);
                job->worker = std::this_thread::get_id();
            }
            // The body runs without the pool mutex, so other jobs can be queued and taken
            // meanwhile.
            job->body();
            job->body = nullptr; // what it holds goes before the owner learns it has finished
            {
                std::lock_guard jobLock(job->mutex);
                job->done = true;
                job->finished.notify_all();
            }
            // The pool's share of the job goes before relocking, leaving only the owner's.
            job.reset();
            lock.lock();
            // If four others are already parked this thread exits; otherwise it loops and parks
            // again.
            if (m_parked >= kKeptParked)
                return;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<StreamThread::Job>> m_queue;
    size_t m_parked = 0;
};

} // namespace

void StreamThread::Start(std::function<void()> body)
{
    // Any previous job is joined first, so each StreamThread has at most one job running.
    Join();
    m_job = std::make_shared<Job>();
    m_job->body = std::move(body);
    StreamThreads::Instance().Run(m_job);
}

void StreamThread::Join()
{
    if (!m_job)
        return;
    std::unique_lock lock(m_job->mutex);
    // A body calling Join on its own StreamThread would wait forever, so it throws
    // resource_deadlock_would_occur.
    if (m_job->worker == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    // Returns only after the worker has set done, by which time the body and what it held are
    // gone.
    m_job->finished.wait(lock, [this] { return m_job->done; });
    lock.unlock();
    m_job.reset();
}

} // namespace pellix::media
