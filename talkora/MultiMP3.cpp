/*
 * Wraps one DirectShow filter graph in which each loaded sound file stays as its own source
 * filter, and plays a file by rewiring the graph so only that source is connected, either through
 * the gain filter to the sound card or along the graph's own default chain. Init must run first:
 * it creates the graph and its control, event and seeking interfaces, and without them most
 * methods return 0 or 0-valued positions. LoadFile hands out the handles that Play, SetUserData
 * and IsValidHandle accept. SetGain, called before Play, makes PlayMP3 route the sound through the
 * gain filter and renderer.
 */
#include "talkora/MultiMP3.h"

#include "outside/onsetfilter/OnsetDetect.h"
#include "platform/base/Codepage.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Resources.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <vector>

DWORD CMultiMP3::m_dwROT_Entry = 0;

namespace {

constexpr UINT kGraphEventMessage = WM_USER + 100;

template <typename T>
void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Converts an ANSI path to UTF-16 with the system code page and cuts it at MAX_PATH characters; if
// the conversion fails, n is 0 and the result is an empty string.
std::u16string WideName(const CString& file)
{
    WCHAR buffer[MAX_PATH + 1] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, file.GetString(), -1, buffer, MAX_PATH);
    buffer[n > 0 ? std::min(n, MAX_PATH) : 0] = 0;
    return buffer;
}

} // namespace

CMultiMP3::CMultiMP3() = default;

CMultiMP3::~CMultiMP3()
{
    // File filters are released before FreeInterface releases the graph, so the map's own
    // references go first.
    for (auto& [file, filter] : m_mapFileToFilter)
        if (filter)
            filter->Release();
    m_mapFileToFilter.clear();
    FreeInterface();
    m_mapHandleToFile.clear();
    m_mapUserData.clear();
}

void CMultiMP3::InitDirectX()
{
    CoInitialize(nullptr);
}

void CMultiMP3::UnInitDirectX()
{
    CoUninitialize();
}

int CMultiMP3::Init(CWnd* wnd)
{
    // The graph is created only once, but SetEventHandler runs on every call, so a later Init only
    // redirects the event messages to another window.
    if (!m_pGraph) {
        if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    reinterpret_cast<void**>(&m_pGraph))))
            return 0;
        m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pControl));
        m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_pEvent));
        m_pGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_pSeeking));
    }
    SetEventHandler(wnd);
    return 1;
}

int CMultiMP3::SetEventHandler(CWnd* wnd)
{
    if (!m_pGraph || !m_pEvent)
        return 0;
    HRESULT hr;
    // The player's this pointer travels as the message's lParam; a null window switches
    // notification off instead of leaving events queued for a window.
    if (wnd) {
        hr = m_pEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(wnd->GetSafeHwnd()), kGraphEventMessage,
                                       reinterpret_cast<LONG_PTR>(this));
        if (SUCCEEDED(hr))
            hr = m_pEvent->SetNotifyFlags(0);
    } else {
        hr = m_pEvent->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
    }
    return SUCCEEDED(hr) ? 1 : 0;
}

int CMultiMP3::GetEvent(long& code, LONG_PTR* p1, LONG_PTR* p2)
{
    if (!m_pEvent)
        return 0;
    LONG c = 0;
    LONG_PTR a = 0, b = 0;
    // Waits at most 10 ms for an event; a timeout or an empty queue both return 0.
    if (FAILED(m_pEvent->GetEvent(&c, &a, &b, 10)))
        return 0;
    code = c;
    if (p1)
        *p1 = a;
    if (p2)
        *p2 = b;
    return 1;
}

ULONG_PTR CMultiMP3::GetNeuPseudoHandle()
{
    // Counts up from 257; near the 32-bit limit the counter falls back to 256 and hands that value
    // out.
    if (m_nPseudoHandle + 1 >= 0xFFFFFFFFull) {
        m_nPseudoHandle = 256;
        return 256;
    }
    return ++m_nPseudoHandle;
}

ULONG_PTR CMultiMP3::LoadFile(CString file)
{
    // With m_bKeepLoaded the handle is the source filter's pointer, loaded now; otherwise it is
    // only a counter value and the file is loaded when it is played. A failed load (0) gets no
    // handle entry.
    ULONG_PTR handle = m_bKeepLoaded ? _LoadFile(file) : GetNeuPseudoHandle();
    if (handle)
        m_mapHandleToFile[handle] = file;
    return handle;
}

IBaseFilter* CMultiMP3::LoadMP3(const WCHAR* file)
{
    if (!m_pGraph)
        return nullptr;
    IBaseFilter* source = nullptr;
    if (FAILED(m_pGraph->AddSourceFilter(file, file, &source)))
        return nullptr;
    return source;
}

ULONG_PTR CMultiMP3::_LoadFile(CString file)
{
    // A file that is already loaded returns its existing filter, so loading the same name twice
    // yields the same handle.
    const auto loaded = m_mapFileToFilter.find(file);
    if (loaded != m_mapFileToFilter.end())
        return reinterpret_cast<ULONG_PTR>(loaded->second);
    IBaseFilter* source = LoadMP3(WideName(file).c_str());
    if (!source)
        return 0;
    m_mapFileToFilter[file] = source;
    // User data starts at 0 for each new filter, keyed by the same pointer value that LoadFile
    // returns as the handle.
    m_mapUserData[reinterpret_cast<ULONG_PTR>(source)] = 0;
    return reinterpret_cast<ULONG_PTR>(source);
}

int CMultiMP3::IsValidHandle(ULONG_PTR handle) const
{
    return m_mapHandleToFile.count(handle) ? 1 : 0;
}

int CMultiMP3::Play(ULONG_PTR handle)
{
    // In keep-loaded mode a handle is only accepted if LoadFile registered it, and is then cast
    // back to the filter pointer it came from.
    if (m_bKeepLoaded)
        return IsValidHandle(handle) ? PlayMP3(reinterpret_cast<IBaseFilter*>(handle)) : 0;
    const auto named = m_mapHandleToFile.find(handle);
    if (named == m_mapHandleToFile.end())
        return 0;
    const ULONG_PTR loaded = _LoadFile(named->second);
    return loaded ? PlayMP3(reinterpret_cast<IBaseFilter*>(loaded)) : 0;
}

int CMultiMP3::Play(CString file)
{
    auto loaded = m_mapFileToFilter.find(file);
    if (loaded == m_mapFileToFilter.end()) {
        if (m_bKeepLoaded || !_LoadFile(file))
            return 0;
        loaded = m_mapFileToFilter.find(file);
    }
    return PlayMP3(loaded->second);
}

IPin* CMultiMP3::GetPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    IEnumPins* pins = nullptr;
    // Returns the first pin of the given direction with the reference from Next still held, so the
    // caller must release it; non-matching pins are released here.
    if (!filter || FAILED(filter->EnumPins(&pins)) || !pins)
        return nullptr;
    IPin* pin = nullptr;
    IPin* found = nullptr;
    while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION dir;
        if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == direction)
            found = pin;
        else
            pin->Release();
    }
    pins->Release();
    return found;
}

int CMultiMP3::PlayMP3(IBaseFilter* source)
{
    if (!m_pGraph || !source)
        return 0;
    IPin* output = nullptr;
    // A missing output pin is only recorded: connected stays false and the play fails at the end,
    // after the graph has been stopped and rebuilt.
    if (FAILED(source->FindPin(u"Output", &output)) || !output)
        m_strLastError = "FindPin";
    // The graph must be stopped before filters can be removed and reconnected.
    if (m_pControl)
        m_pControl->Stop();

    // Take every filter out of the graph and put it back: this drops every connection, so only
    // the file about to play is connected.
    std::vector<IBaseFilter*> filters;
    IEnumFilters* enumFilters = nullptr;
    if (FAILED(m_pGraph->EnumFilters(&enumFilters)) || !enumFilters) {
        m_strLastError = "EnumFilters";
    } else {
        if (FAILED(enumFilters->Reset()))
            m_strLastError = "Reset";
        IBaseFilter* filter = nullptr;
        // Next adds a reference to every filter it returns; the loop below releases it once the
        // graph holds its own reference again.
        while (enumFilters->Next(1, &filter, nullptr) == S_OK)
            filters.push_back(filter);
        enumFilters->Release();
    }
    // The file about to play goes back first: the graph's positions are those of its first source.
    std::stable_partition(filters.begin(), filters.end(), [source](IBaseFilter* f) { return f == source; });
    bool gainInGraph = false;
    for (IBaseFilter* filter : filters) {
        FILTER_INFO info{};
        // QueryFilterInfo adds a reference to the graph in pGraph, which has to be released; the
        // name is kept to re-add the filter under the same name.
        filter->QueryFilterInfo(&info);
        if (info.pGraph)
            info.pGraph->Release();
        m_pGraph->RemoveFilter(filter);
        m_pGraph->AddFilter(filter, info.achName);
        if (filter == m_pGain)
            gainInGraph = true;
        filter->Release();
    }
    // The gain filter and renderer enter the graph once, after the first SetGain; later plays find
    // them among the enumerated filters.
    if (m_pGain && !gainInGraph) {
        if (FAILED(m_pGraph->AddFilter(m_pGain, u"Onset Detect")))
            m_strLastError = "Onset detect Filter f\xFCr extra-Verst\xE4rkung konnte nicht geladen werden";
        else
            gainInGraph = true;
        if (FAILED(m_pGraph->AddFilter(m_pRenderer, u"Standard Audio Out")))
            m_strLastError = "Standard Audio Filter konnte nicht geladen werden";
    }

    bool connected = false;
    if (output) {
        // The gain path is wired by hand: file output to gain input, then gain output to the
        // renderer; any missing pin fails the chain. Without gain, Render builds the default chain
        // to the sound card.
        if (gainInGraph) {
            IPin* gainIn = GetPin(m_pGain, PINDIR_INPUT);
            IPin* gainOut = GetPin(m_pGain, PINDIR_OUTPUT);
            IPin* soundCard = GetPin(m_pRenderer, PINDIR_INPUT);
            const bool first = gainIn && SUCCEEDED(m_pGraph->Connect(output, gainIn));
            if (!first)
                m_strLastError = "Connect File to pPin, pPinOnsetIn";
            const bool second = first && gainOut && soundCard && SUCCEEDED(m_pGraph->Connect(gainOut, soundCard));
            if (first && !second)
                m_strLastError = "Connect Sound to pPinOnsetOut, pPinSoundCard";
            connected = first && second;
            SafeRelease(gainIn);
            SafeRelease(gainOut);
            SafeRelease(soundCard);
        } else {
            connected = SUCCEEDED(m_pGraph->Render(output));
            if (!connected)
                m_strLastError = "Render Output";
        }
        output->Release();
    }
    if (m_pSeeking) {
        LONGLONG start = 0;
        // Every play starts at the beginning of the file.
        m_pSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }
    // A clip that could not be connected cannot sound: that is a failed play.
    if (!connected || !m_pControl || FAILED(m_pControl->Run())) {
        // A more specific connect error from above is kept; a failed Run, or a failure with no
        // message yet, gets the resource string instead.
        if (connected || m_strLastError.IsEmpty())
            m_strLastError = CStringEx(33000u);
        return 0;
    }
    return 1;
}

int CMultiMP3::Pause()
{
    return m_pControl && SUCCEEDED(m_pControl->Pause()) ? 1 : 0;
}

int CMultiMP3::Resume()
{
    if (!m_pControl || GetStatus() != State_Paused)
        return 0;
    return SUCCEEDED(m_pControl->Run()) ? 1 : 0;
}

int CMultiMP3::Stop()
{
    return m_pControl && SUCCEEDED(m_pControl->Stop()) ? 1 : 0;
}

int CMultiMP3::GetStatus()
{
    if (!m_pControl)
        return -1;
    OAFilterState state = State_Stopped;
    m_pControl->GetState(100, &state);
    return int(state);
}

int CMultiMP3::GetIsFinished()
{
    if (!m_pSeeking)
        return 1;
    // Finished means the position has reached the duration; without a seeking interface the player
    // always counts as finished.
    return GetCurPos() == GetLength() ? 1 : 0;
}

__int64 CMultiMP3::GetCurPos()
{
    LONGLONG pos = 0;
    return m_pSeeking && SUCCEEDED(m_pSeeking->GetCurrentPosition(&pos)) ? pos : 0;
}

int CMultiMP3::SetCurPos(__int64 pos)
{
    LONGLONG p = pos;
    return m_pSeeking && SUCCEEDED(m_pSeeking->SetPositions(&p, AM_SEEKING_AbsolutePositioning, nullptr,
                                                            AM_SEEKING_NoPositioning))
               ? 1
               : 0;
}

__int64 CMultiMP3::GetLength()
{
    LONGLONG d = 0;
    return m_pSeeking && SUCCEEDED(m_pSeeking->GetDuration(&d)) ? d : 0;
}

__int64 CMultiMP3::GetStopPosition()
{
    LONGLONG s = 0;
    return m_pSeeking && SUCCEEDED(m_pSeeking->GetStopPosition(&s)) ? s : 0;
}

int CMultiMP3::SetPositionFormat(int bSamples)
{
    return m_pSeeking && SUCCEEDED(m_pSeeking->SetTimeFormat(bSamples ? &TIME_FORMAT_SAMPLE : &TIME_FORMAT_MEDIA_TIME))
               ? 1
               : 0;
}

int CMultiMP3::SetUserData(ULONG_PTR value, ULONG_PTR handle)
{
    if (!IsValidHandle(handle))
        return 0;
    m_mapUserData[handle] = value;
    return 1;
}

int CMultiMP3::GetUserData(ULONG_PTR& value, ULONG_PTR handle) const
{
    const auto it = m_mapUserData.find(handle);
    if (it == m_mapUserData.end())
        return 0;
    value = it->second;
    return 1;
}

int CMultiMP3::SetGain(double gain)
{
    // The gain filter is created once and stays; it joins the graph only at the next PlayMP3.
    if (!m_pGain && FAILED(CoCreateInstance(CLSID_OnsetDetect, nullptr, CLSCTX_INPROC, IID_IBaseFilter,
                                            reinterpret_cast<void**>(&m_pGain)))) {
        m_pGain = nullptr;
        return 0;
    }
    IOnsetDetect* onset = nullptr;
    if (FAILED(m_pGain->QueryInterface(IID_IOnsetDetect, reinterpret_cast<void**>(&onset))) || !onset)
        return 0;
    if (!m_pRenderer) {
        if (FAILED(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC, IID_IBaseFilter,
                                    reinterpret_cast<void**>(&m_pRenderer)))) {
            m_pRenderer = nullptr;
            onset->Release();
            return 0;
        }
        if (IPin* in = GetPin(m_pRenderer, PINDIR_INPUT)) {
            IEnumMediaTypes* types = nullptr;
            // Each media type the renderer's input pin offers is fetched and freed again at once.
            if (SUCCEEDED(in->EnumMediaTypes(&types)) && types) {
                AM_MEDIA_TYPE* type = nullptr;
                while (types->Next(1, &type, nullptr) == S_OK)
                    DeleteMediaType(type);
                types->Release();
            }
            in->Release();
        }
    }
    // The gain filter is reset before the new gain is set, on every call.
    onset->Reset();
    onset->SetGain(&gain);
    onset->Release();
    return 1;
}

int CMultiMP3::UnLoadFile(CString file)
{
    const auto it = m_mapFileToFilter.find(file);
    if (it == m_mapFileToFilter.end() || !m_pGraph)
        return 0;
    IBaseFilter* filter = it->second;
    // If the graph refuses to remove the filter, it stays loaded and every map entry is kept.
    filter->Stop();
    if (FAILED(m_pGraph->RemoveFilter(filter)))
        return 0;
    const ULONG_PTR handle = reinterpret_cast<ULONG_PTR>(filter);
    // This drops the map's reference; the erase calls below remove the file name, the user data
    // and the handle.
    filter->Release();
    m_mapFileToFilter.erase(it);
    m_mapUserData.erase(handle);
    m_mapHandleToFile.erase(handle);
    return 1;
}

int CMultiMP3::UnLoadAllFiles()
{
    if (m_pControl)
        m_pControl->Stop();
    int removed = 0;
    // Filters the graph refuses to remove stay in the map, but every handle is dropped regardless;
    // the return value counts only the filters removed.
    for (auto it = m_mapFileToFilter.begin(); it != m_mapFileToFilter.end();) {
        IBaseFilter* filter = it->second;
        filter->Stop();
        if (m_pGraph && SUCCEEDED(m_pGraph->RemoveFilter(filter))) {
            m_mapUserData.erase(reinterpret_cast<ULONG_PTR>(filter));
            filter->Release();
            it = m_mapFileToFilter.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    m_mapHandleToFile.clear();
    return removed;
}

void CMultiMP3::FreeInterface()
{
    SafeRelease(m_pEvent);
    SafeRelease(m_pSeeking);
    SafeRelease(m_pControl);
    // Gain and renderer are taken out of the graph while it still exists, before all three are
    // released.
    if (m_pGraph) {
        if (m_pGain)
            m_pGraph->RemoveFilter(m_pGain);
        if (m_pRenderer)
            m_pGraph->RemoveFilter(m_pRenderer);
    }
    SafeRelease(m_pGain);
    SafeRelease(m_pRenderer);
    SafeRelease(m_pGraph);
}
