// The filter graph (builder, control, events, seeking, clock) and the capture graph builder.
#include "platform/media/FilterBase.h"

#include "platform/base/WindowPost.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <set>

namespace pellix::media {

HRESULT CreateFileSource(const std::u16string& path, FilterBase** filter);
FilterBase* NewAudioRenderer();

namespace {

using FilterEnum = ComEnum<IEnumFilters, IID_IEnumFilters, FilterBase, IBaseFilter>;

// One queued graph event as GetEvent hands it back: the event code and its two parameters, in the
// order Notify received them.
struct Event {
    LONG code;
    LONG_PTR param1, param2;
};

// The graph keeps its own reference to each added filter and stops streams in stream order. It
// reports the end of playback once every connected renderer has ended, and converts seek positions
// between 100-ns media time and sample frames using the first seekable source it finds.
class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEventEx,
                          public IMediaFilter,
                          public IMediaSeeking,
                          public GraphServices {
public:
    FilterGraph() : m_clock(NewSystemClock()) {}
    // Teardown stops any stream before unhooking filters, so no filter is still running when its
    // pins are disconnected and its graph reference is released.
    ~FilterGraph() override
    {
        StopGraph();
        for (auto* f : m_filters) {
            for (auto& pin : f->Pins())
                pin->Disconnect();
            f->JoinFilterGraph(nullptr, nullptr);
            f->SetSyncSource(nullptr);
            f->Release();
        }
        if (m_clock)
            m_clock->Release();
    }

    // --- IUnknown ---
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown and IFilterGraph resolve to the IGraphBuilder base, so every IUnknown query on
        // this object returns the same pointer.
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder)
            return HandOut(static_cast<IGraphBuilder*>(this), ppv);
        if (riid == IID_IMediaControl)
            return HandOut(static_cast<IMediaControl*>(this), ppv);
        if (riid == IID_IMediaEvent || riid == IID_IMediaEventEx)
            return HandOut(static_cast<IMediaEventEx*>(this), ppv);
        if (riid == IID_IMediaFilter)
            return HandOut(static_cast<IMediaFilter*>(this), ppv);
        if (riid == IID_IMediaSeeking)
            return HandOut(static_cast<IMediaSeeking*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    // --- IFilterGraph ---
    HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override
    {
        // Only filters built on FilterBase can join, because the graph calls into pins, ranks and
        // streaming directly; any other IBaseFilter is refused with E_POINTER.
        auto* filter = dynamic_cast<FilterBase*>(pFilter);
        if (!filter)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        // Adding a filter that is already present succeeds without a second reference or a second
        // join.
        if (std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
            return S_OK;
        filter->AddRef();
        m_filters.push_back(filter);
        filter->JoinFilterGraph(this, pName ? pName : u"");
        // A new filter gets the graph clock only while a sync source is active; after
        // SetSyncSource(nullptr), filters join with no clock.
        filter->SetSyncSource(m_hasClock ? m_clock : nullptr);
        return S_OK;
    }

    HRESULT RemoveFilter(IBaseFilter* pFilter) override
    {
        // A pointer that is not a FilterBase casts to null, is not found in the list, and yields
        // VFW_E_NOT_IN_GRAPH.
        auto* filter = dynamic_cast<FilterBase*>(pFilter);
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_filters.begin(), m_filters.end(), filter);
        if (it == m_filters.end())
            return VFW_E_NOT_IN_GRAPH;
        // A connected filter may have a stream passing through it: the graph stops first, so
        // that no streaming thread is still inside the filter when its owner lets it go.
        if (m_state != State_Stopped && std::any_of(filter->Pins().begin(), filter->Pins().end(),
                                                    [](auto& p) { return p->Peer() != nullptr; }))
            StopLocked(StreamOrder());
        // The filter is stopped and detached before the graph drops its reference, so the erase
        // and Release come last.
        filter->Stop();
        for (auto& pin : filter->Pins())
            pin->Disconnect();
        filter->JoinFilterGraph(nullptr, nullptr);
        filter->SetSyncSource(nullptr);
        m_filters.erase(it);
        filter->Release();
        return S_OK;
    }

    HRESULT EnumFilters(IEnumFilters** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        // Each filter gets one added reference before the enumerator is built over the current
        // list.
        for (auto* f : m_filters)
            f->AddRef();
        *ppEnum = new FilterEnum(m_filters);
        return S_OK;
    }

    HRESULT FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) override
    {
        if (!pName || !ppFilter)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        // Names are compared exactly, and the first filter in insertion order that matches is
        // returned.
        for (auto* f : m_filters)
            if (f->Name() == pName)
                return HandOut(static_cast<IBaseFilter*>(f), reinterpret_cast<void**>(ppFilter));
        *ppFilter = nullptr;
        return VFW_E_NOT_FOUND;
    }

    HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) override
    {
        if (!ppinOut || !ppinIn)
            return E_POINTER;
        return ppinOut->Connect(ppinIn, pmt);
    }

    HRESULT Disconnect(IPin* ppin) override { return ppin ? ppin->Disconnect() : E_POINTER; }

    // This re-enables the clock held in m_clock, which is the last clock passed to SetSyncSource
    // or else the system clock made in the constructor.
    HRESULT SetDefaultSyncSource() override { return SetSyncSource(m_clock); }

    // --- IGraphBuilder ---
    HRESULT Connect(IPin* ppinOut, IPin* ppinIn) override
    {
        if (!ppinOut || !ppinIn)
            return E_POINTER;
        // A direct connection is tried first; only if the pins refuse each other is an
        // intermediate filter looked for.
        if (SUCCEEDED(ppinOut->Connect(ppinIn, nullptr)))
            return S_OK;
        // Through a decoder or pass-through filter of the graph that is still free.
        std::vector<FilterBase*> filters;
        {
            std::lock_guard lock(m_mutex);
            // The list is copied so the pin connections below run without m_mutex held.
            filters = m_filters;
        }
        for (auto* middle : filters) {
            // Candidates are filters ranked at or below RankPcmTransform whose inputs are all
            // free. For example, a decoder already fed by another source is skipped.
            if (middle->StreamRank() > FilterBase::RankPcmTransform || Busy(middle))
                continue;
            Pin* in = FreePin(middle, PINDIR_INPUT);
            Pin* out = FreePin(middle, PINDIR_OUTPUT);
            if (!in || !out || FAILED(ppinOut->Connect(in, nullptr)))
                continue;
            if (SUCCEEDED(out->Connect(ppinIn, nullptr)))
                return S_OK;
            // If the second hop fails, the first hop is undone so the middle filter is free for
            // the next candidate.
            in->Disconnect();
        }
        return VFW_E_CANNOT_CONNECT;
    }

    HRESULT Render(IPin* ppinOut) override
    {
        auto* out = dynamic_cast<Pin*>(ppinOut);
        if (!out || out->Direction() != PINDIR_OUTPUT)
            return E_POINTER;
        if (out->Peer())
            return VFW_E_ALREADY_CONNECTED;
        // Depth 0 starts the recursive search that RenderPin limits to 16 levels.
        return RenderPin(out, 0);
    }

    HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) override
    {
        if (!lpcwstrFileName || !ppFilter)
            return E_POINTER;
        *ppFilter = nullptr;
        FilterBase* source = nullptr;
        const HRESULT hr = CreateFileSource(lpcwstrFileName, &source);
        if (FAILED(hr))
            return hr;
        // The filter is named after the file unless the caller gives a name.
        AddFilter(source, lpcwstrFilterName ? lpcwstrFilterName : lpcwstrFileName);
        *ppFilter = source; // the caller's reference
        return S_OK;
    }

    // --- IMediaControl and IMediaFilter ---
    HRESULT Run() override
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State_Running)
            return S_OK;
        const auto order = StreamOrder();
        REFERENCE_TIME now = 0;
        m_clock->GetTime(&now);
        // A run from Stopped starts a new stream at the current clock time and resets end
        // tracking. A run from Paused moves the start forward by the paused span: paused at 5 s
        // and resumed at 8 s moves m_start 3 s later, so the stream time carries on from 5 s.
        if (m_state == State_Stopped) {
            ResetCompletion(order);
            m_start = now;
        } else {
            m_start += now - m_pausedAt; // a pause does not count as stream time
        }
        // Renderers and writers first, so they are ready when the sources begin.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            // Every filter gets the same start time, so all of them measure stream time from one
            // clock instant.
            const HRESULT hr = (*it)->Run(m_start);
            if (FAILED(hr)) {
                // One failing filter stops the whole graph, so no half-started stream is left
                // running.
                StopLocked(order);
                return hr;
            }
        }
        m_state = State_Running;
        return S_OK;
    }

    // The requested start time is ignored; the graph always computes its own start time.
    HRESULT Run(REFERENCE_TIME) override { return Run(); }

    HRESULT Pause() override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_state == State_Paused)
                return S_OK;
            const auto order = StreamOrder();
            if (m_state == State_Stopped)
                ResetCompletion(order);
            // m_pausedAt is the clock time that GetCurrentPosition freezes on and that Run later
            // subtracts to skip the pause.
            m_clock->GetTime(&m_pausedAt);
            // Filters are paused downstream first, the same order Run uses.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                const HRESULT hr = (*it)->Pause();
                if (FAILED(hr))
                    return hr;
            }
            if (m_state == State_Stopped)
                m_start = m_pausedAt;
            m_state = State_Paused;
        }
        // EC_PAUSED is queued after m_mutex is released, so event delivery never holds the graph
        // lock.
        Notify(EC_PAUSED, S_OK, 0);
        return S_OK;
    }

    HRESULT Stop() override
    {
        StopGraph();
        return S_OK;
    }

    HRESULT StopWhenReady() override
    {
        // Sources pass on what they captured or read before they end their streams, and the
        // WAV destination and file writer complete the file at the end of the stream.
        StopGraph();
        return S_OK;
    }

    // The wait timeout is ignored because state changes here complete before the call returns.
    HRESULT GetState(LONG, OAFilterState* pfs) override
    {
        if (!pfs)
            return E_POINTER;
        *pfs = m_state.load();
        return S_OK;
    }

    HRESULT GetClassID(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        *pClassID = CLSID_FilterGraph;
        return S_OK;
    }

    HRESULT GetState(DWORD, FILTER_STATE* State) override
    {
        if (!State)
            return E_POINTER;
        *State = static_cast<FILTER_STATE>(m_state.load());
        return S_OK;
    }

    HRESULT SetSyncSource(IReferenceClock* pClock) override
    {
        std::lock_guard lock(m_mutex);
        // Passing a null clock keeps m_clock alive and only turns pacing off. Filters then get
        // null, while the graph still reads times from m_clock.
        if (pClock && pClock != m_clock) {
            pClock->AddRef();
            m_clock->Release();
            m_clock = pClock;
        }
        // m_hasClock decides what filters receive here and in AddFilter, and whether Paced reports
        // true.
        m_hasClock = pClock != nullptr;
        for (auto* f : m_filters)
            f->SetSyncSource(m_hasClock ? m_clock : nullptr);
        return S_OK;
    }

    HRESULT GetSyncSource(IReferenceClock** pClock) override
    {
        if (!pClock)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        *pClock = m_hasClock ? m_clock : nullptr;
        if (*pClock)
            (*pClock)->AddRef();
        return S_OK;
    }

    // --- IMediaEvent(Ex) ---
    HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) override
    {
        if (!lEventCode || !lParam1 || !lParam2)
            return E_POINTER;
        std::unique_lock lock(m_eventMutex);
        auto ready = [this] { return !m_events.empty(); };
        // A negative timeout, or the INFINITE value, waits until an event arrives; otherwise
        // E_ABORT is returned when the time runs out with the queue still empty.
        if (msTimeout < 0 || static_cast<DWORD>(msTimeout) == INFINITE_TIMEOUT)
            m_eventSignal.wait(lock, ready);
        else if (!m_eventSignal.wait_for(lock, std::chrono::milliseconds(msTimeout), ready))
            return E_ABORT;
        // Events leave in arrival order, and each one is removed once it has been read.
        const Event e = m_events.front();
        m_events.pop_front();
        *lEventCode = e.code;
        *lParam1 = e.param1;
        *lParam2 = e.param2;
        return S_OK;
    }

    HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) override
    {
        if (!pEvCode)
            return E_POINTER;
        std::unique_lock lock(m_eventMutex);
        // Completion is signalled by the first EC_COMPLETE or EC_STREAM_ERROR_STOPPED that Notify
        // records. Any negative timeout waits without limit.
        auto done = [this] { return m_finishCode != 0; };
        if (msTimeout < 0)
            m_eventSignal.wait(lock, done);
        else if (!m_eventSignal.wait_for(lock, std::chrono::milliseconds(msTimeout), done))
            return E_ABORT;
        *pEvCode = m_finishCode;
        return S_OK;
    }

    // Event parameters here are plain values with nothing to free.
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

    HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) override
    {
        std::lock_guard lock(m_eventMutex);
        // The window, message and instance value are read by Notify under the same mutex, so a
        // change takes effect for the next event.
        m_notifyWindow = reinterpret_cast<HWND>(hwnd);
        m_notifyMessage = static_cast<UINT>(lMsg);
        m_notifyInstance = lInstanceData;
        return S_OK;
    }

    HRESULT SetNotifyFlags(LONG lNoNotifyFlags) override
    {
        // Only 0 (post messages) and AM_MEDIAEVENT_NONOTIFY (queue only) are valid; any other bit
        // pattern is rejected.
        if (lNoNotifyFlags != 0 && lNoNotifyFlags != AM_MEDIAEVENT_NONOTIFY)
            return E_INVALIDARG;
        std::lock_guard lock(m_eventMutex);
        m_notifyFlags = lNoNotifyFlags;
        return S_OK;
    }

    HRESULT GetNotifyFlags(LONG* lplNoNotifyFlags) override
    {
        if (!lplNoNotifyFlags)
            return E_POINTER;
        std::lock_guard lock(m_eventMutex);
        *lplNoNotifyFlags = m_notifyFlags;
        return S_OK;
    }

    // --- IMediaSeeking ---
    HRESULT SetTimeFormat(const GUID* pFormat) override
    {
        if (!pFormat)
            return E_POINTER;
        // Only 100-ns media time and sample frames are supported, matching the two branches of
        // FromFrames and ToFrames.
        if (*pFormat != TIME_FORMAT_MEDIA_TIME && *pFormat != TIME_FORMAT_SAMPLE)
            return E_INVALIDARG;
        m_timeFormat = *pFormat;
        return S_OK;
    }
    HRESULT GetTimeFormat(GUID* pFormat) override
    {
        if (!pFormat)
            return E_POINTER;
        *pFormat = m_timeFormat;
        return S_OK;
    }
    HRESULT GetDuration(LONGLONG* pDuration) override { return SourceFrames(pDuration, &SeekableSource::DurationFrames); }
    HRESULT GetStopPosition(LONGLONG* pStop) override { return SourceFrames(pStop, &SeekableSource::StopFrame); }
    HRESULT GetCurrentPosition(LONGLONG* pCurrent) override
    {
        if (!pCurrent)
            return E_POINTER;
        // The first seekable source in the graph decides the position; a graph without one is
        // treated as a capture.
        SeekableSource* source = Source();
        if (!source) {
            // A capture: the stream time since the graph ran.
            REFERENCE_TIME now = 0;
            m_clock->GetTime(&now);
            *pCurrent = m_state == State_Stopped ? 0 : (m_state == State_Paused ? m_pausedAt : now) - m_start;
            return m_timeFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : E_NOTIMPL;
        }
        // The source reads ahead of what is heard, so the played count limits the result. For
        // example, with 88200 frames read, a seek at 0 and 44100 frames played, the position is
        // 44100.
        uint64_t frames = source->PositionFrames();
        if (PlayedFrames* played = Played())
            frames = std::min(frames, m_seekFrame + played->FramesPlayed());
        *pCurrent = FromFrames(frames, source, m_timeFormat);
        return S_OK;
    }
    HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                              const GUID* pSourceFormat) override
    {
        if (!pTarget)
            return E_POINTER;
        const GUID to = pTargetFormat ? *pTargetFormat : m_timeFormat;
        const GUID from = pSourceFormat ? *pSourceFormat : m_timeFormat;
        // Identical formats pass the value through without needing a source or a sample rate.
        if (to == from) {
            *pTarget = Source;
            return S_OK;
        }
        SeekableSource* source = this->Source();
        if (!source || !source->SampleRate())
            return E_NOTIMPL;
        const LONGLONG rate = source->SampleRate();
        *pTarget = from == TIME_FORMAT_SAMPLE ? Source * 10000000 / rate : Source * rate / 10000000;
        return S_OK;
    }
    HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override
    {
        SeekableSource* source = Source();
        if (!source)
            return E_NOTIMPL;
        // Only absolute positioning is applied; relative or no-positioning flags leave the current
        // position and the stop frame unchanged.
        if (pCurrent && (dwCurrentFlags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning) {
            // The seek frame is kept because the renderer's played count starts again from zero
            // after a seek, and GetCurrentPosition adds the two.
            m_seekFrame = ToFrames(*pCurrent, source);
            source->SeekFrames(m_seekFrame);
        }
        if (pStop && (dwStopFlags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning)
            source->SetStopFrame(ToFrames(*pStop, source));
        return S_OK;
    }
    HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override
    {
        // Results of the two getters are not checked, so a null pointer just skips that value.
        if (pCurrent)
            GetCurrentPosition(pCurrent);
        if (pStop)
            GetStopPosition(pStop);
        return S_OK;
    }
    HRESULT SetRate(double dRate) override
    {
        // Zero and negative rates are rejected; rates above 1.0 turn pacing off in Paced.
        if (dRate <= 0)
            return E_INVALIDARG;
        m_rate = dRate;
        return S_OK;
    }
    HRESULT GetRate(double* pdRate) override
    {
        if (!pdRate)
            return E_POINTER;
        *pdRate = m_rate;
        return S_OK;
    }

    // --- GraphServices ---
    void Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override
    {
        HWND window = nullptr;
        UINT message = 0;
        LONG_PTR instance = 0;
        {
            std::lock_guard lock(m_eventMutex);
            // Every event is queued even when window messages are off, so GetEvent still sees it.
            m_events.push_back({code, param1, param2});
            // Only these two codes end the stream, and a later one replaces the stored code that
            // WaitForCompletion returns.
            if (code == EC_COMPLETE || code == EC_STREAM_ERROR_STOPPED)
                m_finishCode = code;
            if (!(m_notifyFlags & AM_MEDIAEVENT_NONOTIFY)) {
                window = m_notifyWindow;
                message = m_notifyMessage;
                instance = m_notifyInstance;
            }
        }
        m_eventSignal.notify_all();
        // The window is posted after the mutex is released, with wParam 0 and the caller's
        // instance value as lParam.
        if (window)
            PostToWindow(window, message, 0, instance);
    }

    void RendererEnded(FilterBase* filter) override
    {
        bool complete = false;
        {
            std::lock_guard lock(m_endMutex);
            // End reports that come in while the graph is stopping, or after completion was
            // already sent, are dropped.
            if (m_stopping || m_completed)
                return;
            m_ended.insert(filter);
            // The set ignores repeat reports from one renderer. With two connected renderers,
            // EC_COMPLETE fires on the second distinct one. If no renderer was counted, completion
            // is never reported.
            complete = m_renderers > 0 && m_ended.size() >= m_renderers;
            m_completed = complete;
        }
        if (complete)
            Notify(EC_COMPLETE, S_OK, 0);
    }

    // Filters pace to real time only with a clock and at normal or slower rates.
    bool Paced() override { return m_hasClock && m_rate <= 1.0; }

private:
    static bool Busy(FilterBase* f)
    {
        // A filter counts as busy once any of its input pins is connected, even if it has other
        // inputs free.
        return std::any_of(f->Pins().begin(), f->Pins().end(),
                           [](auto& p) { return p->Direction() == PINDIR_INPUT && p->Peer(); });
    }
    static Pin* FreePin(FilterBase* f, PIN_DIRECTION direction)
    {
        for (auto& p : f->Pins())
            if (p->Direction() == direction && !p->Peer())
                return p.get();
        return nullptr;
    }

    // Connects out to the first free filter after it in stream order that takes its samples,
    // then renders that filter's outputs; else a new audio renderer for PCM.
    HRESULT RenderPin(Pin* out, int depth)
    {
        // The depth limit stops runaway recursion through chains of filters that each offer new
        // outputs.
        if (depth > 16)
            return VFW_E_CANNOT_RENDER;
        std::vector<FilterBase*> candidates;
        {
            std::lock_guard lock(m_mutex);
            candidates = m_filters;
        }
        const int rank = out->Owner()->StreamRank();
        // A stable sort by rank tries lower-ranked filters first, such as a decoder before a
        // renderer, and keeps insertion order among equal ranks.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](FilterBase* a, FilterBase* b) { return a->StreamRank() < b->StreamRank(); });
        for (auto* next : candidates) {
            // Only filters ranked above the output's owner are considered, so rendering always
            // moves downstream and never loops back.
            if (next == out->Owner() || next->StreamRank() <= rank || Busy(next))
                continue;
            Pin* in = FreePin(next, PINDIR_INPUT);
            if (!in || FAILED(out->Connect(in, nullptr)))
                continue;
            bool rendered = true;
            for (auto& pin : next->Pins())
                if (pin->Direction() == PINDIR_OUTPUT && !pin->Peer() && FAILED(RenderPin(pin.get(), depth + 1)))
                    rendered = false;
            if (rendered)
                return S_OK;
            // A failed branch is torn down fully before the next candidate is tried, leaving no
            // partial chain behind.
            DisconnectDownstream(next);
            in->Disconnect();
        }
        MediaFormat offered;
        // The fallback renderer only takes PCM, so compressed output with no decoder cannot be
        // rendered.
        if (!out->Owner()->OutputFormat(out, offered) || !offered.IsPcm())
            return VFW_E_CANNOT_RENDER;
        FilterBase* renderer = NewAudioRenderer();
        AddFilter(renderer, u"Audio Renderer");
        // The graph now holds the only reference, which was taken by AddFilter.
        renderer->Release();
        const HRESULT hr = out->Connect(FreePin(renderer, PINDIR_INPUT), nullptr);
        if (FAILED(hr)) {
            // Removing the renderer drops the graph's reference, which is the last one.
            RemoveFilter(renderer);
            return VFW_E_CANNOT_RENDER;
        }
        return S_OK;
    }

    static void DisconnectDownstream(FilterBase* f)
    {
        for (auto& pin : f->Pins())
            if (pin->Direction() == PINDIR_OUTPUT && pin->Peer()) {
                // The next filter is found before disconnecting, since the peer link is gone
                // afterwards.
                FilterBase* next = pin->Peer()->Owner();
                pin->Disconnect();
                DisconnectDownstream(next);
            }
    }

    // Sources first, each filter after the filters feeding it (lock held).
    std::vector<FilterBase*> StreamOrder()
    {
        std::vector<FilterBase*> order;
        std::set<FilterBase*> placed;
        // Each pass places every filter whose connected inputs come only from placed filters. For
        // source to decoder to renderer, that gives the order source, decoder, renderer.
        while (order.size() < m_filters.size()) {
            bool progress = false;
            for (auto* f : m_filters) {
                if (placed.count(f))
                    continue;
                const bool ready = std::all_of(f->Pins().begin(), f->Pins().end(), [&](auto& p) {
                    return p->Direction() != PINDIR_INPUT || !p->Peer() || placed.count(p->Peer()->Owner());
                });
                if (ready) {
                    order.push_back(f);
                    placed.insert(f);
                    progress = true;
                }
            }
            // A pass that places nothing ends the loop, so filters in a connection cycle are left
            // out of the order.
            if (!progress)
                break;
        }
        return order;
    }

    // A new stream: every connected renderer has to end again before it is complete.
    void ResetCompletion(const std::vector<FilterBase*>& order)
    {
        std::lock_guard end(m_endMutex);
        m_ended.clear();
        m_completed = false;
        m_renderers = 0;
        // Only renderers with a connected pin are counted, so an idle renderer does not hold back
        // completion.
        for (auto* f : order)
            if (f->IsRenderer() &&
                std::any_of(f->Pins().begin(), f->Pins().end(), [](auto& p) { return p->Peer() != nullptr; }))
                ++m_renderers;
    }

    void StopLocked(const std::vector<FilterBase*>& order)
    {
        {
            std::lock_guard end(m_endMutex);
            // While m_stopping is set, RendererEnded ignores the end reports that stopping itself
            // may cause.
            m_stopping = true;
        }
        // Every filter gets BeginStop before any gets Stop, so all streams are told to end before
        // any filter waits for its own to finish.
        for (auto* f : order)
            f->BeginStop();
        for (auto* f : order)
            f->Stop();
        {
            std::lock_guard end(m_endMutex);
            m_stopping = false;
        }
        m_state = State_Stopped;
    }

    void StopGraph()
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State_Stopped)
            return;
        StopLocked(StreamOrder());
    }

    SeekableSource* Source()
    {
        std::lock_guard lock(m_mutex);
        for (auto* f : m_filters)
            if (auto* s = dynamic_cast<SeekableSource*>(f))
                return s;
        return nullptr;
    }

    PlayedFrames* Played()
    {
        std::lock_guard lock(m_mutex);
        for (auto* f : m_filters)
            if (auto* p = dynamic_cast<PlayedFrames*>(f); p && f->Pins()[0]->Peer())
                return p;
        return nullptr;
    }

    // One of the source's frame counts in the time format.
    HRESULT SourceFrames(LONGLONG* out, uint64_t (SeekableSource::*frames)() const)
    {
        if (!out)
            return E_POINTER;
        SeekableSource* source = Source();
        if (!source)
            return E_NOTIMPL;
        *out = FromFrames((source->*frames)(), source, m_timeFormat);
        return S_OK;
    }

    static LONGLONG FromFrames(uint64_t frames, SeekableSource* source, const GUID& format)
    {
        // Without a known sample rate, the frame count is returned as it is whatever the format.
        // At 44100 Hz, 44100 frames give 10,000,000, which is one second.
        if (format == TIME_FORMAT_SAMPLE || !source->SampleRate())
            return static_cast<LONGLONG>(frames);
        return static_cast<LONGLONG>(frames * 10000000 / source->SampleRate());
    }
    uint64_t ToFrames(LONGLONG value, SeekableSource* source) const
    {
        // Negative positions clamp to frame 0.
        if (value < 0)
            return 0;
        if (m_timeFormat == TIME_FORMAT_SAMPLE)
            return static_cast<uint64_t>(value);
        // Media time becomes frames by multiplying by the rate and dividing by 10,000,000. At
        // 44100 Hz, 5,000,000 gives 22050.
        return static_cast<uint64_t>(value) * source->SampleRate() / 10000000;
    }

    // The object starts with one reference, which belongs to its creator.
    std::atomic<ULONG> m_refs{1};
    std::recursive_mutex m_mutex;
    std::vector<FilterBase*> m_filters;
    IReferenceClock* m_clock;
    std::atomic<bool> m_hasClock{true};
    std::atomic<OAFilterState> m_state{State_Stopped};
    // m_start and m_pausedAt are reference-clock times, in 100-ns units, that stream time is
    // measured against.
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_pausedAt = 0;
    std::atomic<double> m_rate{1.0};
    GUID m_timeFormat = TIME_FORMAT_MEDIA_TIME;
    uint64_t m_seekFrame = 0;

    // End tracking has its own mutex so that streaming threads can report ends without taking
    // m_mutex.
    std::mutex m_endMutex;
    std::set<FilterBase*> m_ended;
    size_t m_renderers = 0;
    bool m_completed = false;
    bool m_stopping = false;

    std::mutex m_eventMutex;
    std::condition_variable m_eventSignal;
    std::deque<Event> m_events;
    LONG m_finishCode = 0;
    HWND m_notifyWindow = nullptr;
    UINT m_notifyMessage = 0;
    LONG_PTR m_notifyInstance = 0;
    LONG m_notifyFlags = 0;
};

class CaptureGraphBuilder final : public ComObject<ICaptureGraphBuilder2, IID_ICaptureGraphBuilder2> {
public:
    ~CaptureGraphBuilder()
    {
        if (m_graph)
            m_graph->Release();
    }
    HRESULT SetFiltergraph(IGraphBuilder* pfg) override
    {
        if (!pfg)
            return E_POINTER;
        // The graph can be set only once; a second call is refused instead of replacing it.
        if (m_graph)
            return E_UNEXPECTED;
        m_graph = pfg;
        m_graph->AddRef();
        return S_OK;
    }
    HRESULT GetFiltergraph(IGraphBuilder** ppfg) override
    {
        if (!ppfg)
            return E_POINTER;
        *ppfg = m_graph;
        if (!m_graph)
            return E_UNEXPECTED;
        m_graph->AddRef();
        return S_OK;
    }

private:
    IGraphBuilder* m_graph = nullptr;
};

// Registration runs during static initialization, so both classes can be created by CLSID once the
// library is loaded.
[[maybe_unused]] const bool g_registered = [] {
    RegisterPlatformClass(CLSID_FilterGraph, &CreateFilterAs<FilterGraph, IGraphBuilder>);
    RegisterPlatformClass(CLSID_CaptureGraphBuilder2, &CreateFilterAs<CaptureGraphBuilder>);
    return true;
}();

} // namespace
} // namespace pellix::media
