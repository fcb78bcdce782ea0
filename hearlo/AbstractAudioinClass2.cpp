/*
 * Wraps a DirectShow capture graph that carries audio from a capture device or a file, through an
 * onset-detect filter, into a WAV file or a null renderer, and times and controls the recording.
 * The usual order is GetInterfaces (or ResetCapture), then InitInputDevice to bind and add the
 * microphone, then BuildGraph, then StartRecording and StopRecording, with ReleaseCapture tearing
 * everything down. All COM objects live in member pointers that these methods share, so a later
 * step relies on what an earlier one left behind. Errors are reported through return codes and
 * recorded in m_strLastError and m_hr. The chosen microphone, its pin and its sensitivity are kept
 * in the registry, and the device and pin lists fill combo boxes.
 */
#include "hearlo/AbstractAudioinClass2.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/recording/Wave2.h"
#include "core/classes/values/FileName.h"
#include "hearlo/SettingText_p.h"
#include "core/classes/app/CompanyKey.h"
#include "hearlo/GraphEnum_p.h"
#include "outside/onsetfilter/OnsetDetect.h"
#include "platform/base/Clock.h"
#include "platform/base/Collections.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Liveness.h"
#include "platform/base/Registry.h"
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

using pellix::media::SafeRelease;

// Static, so it is shared by every instance; DestroyCaptureStream resets it to 0 for all of them.
DWORD CAbstractAudioinClass2::m_dwROT_Entry = 0;
// Counts live instances: the constructor raises it and the destructor lowers it.
int CAbstractAudioinClass2::m_nInstanceCount = 0;

namespace {

using hearlo::Device;
using hearlo::ForEachPin;
using hearlo::ReadMonikers;
using hearlo::ReleaseDevices;
using pellix::LoadText;

std::u16string Wide(const CString& s) { return pellix::ToUtf16(s); }

CString FromWide(const WCHAR* w) { return w ? pellix::FromUtf16(std::u16string_view(w)) : CString(); }

// Creates an in-process COM object and hands back its interface. On failure it returns null and
// leaves the COM result in hr for the caller's message.
template <class T> T* Create(REFCLSID clsid, REFIID iid, HRESULT& hr)
{
    T* out = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&out));
    if (FAILED(hr))
        out = nullptr;
    return out;
}

// QueryPinInfo adds a reference to the owning filter, so it is released here and only the name is
// kept. A failed query gives an empty name, which matches no real pin name.
CString PinName(IPin* pin)
{
    PIN_INFO info{};
    if (FAILED(pin->QueryPinInfo(&info)))
        return CString();
    if (info.pFilter)
        info.pFilter->Release();
    return FromWide(info.achName);
}

// The category's enumeration; S_FALSE (and no enumeration) when it is empty.
HRESULT OpenCategory(REFCLSID category, IEnumMoniker*& monikers)
{
    monikers = nullptr;
    HRESULT hr = S_OK;
    ICreateDevEnum* devEnum = Create<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum, hr);
    if (!devEnum)
        return hr;
    hr = devEnum->CreateClassEnumerator(category, &monikers, 0);
    devEnum->Release();
    // CreateClassEnumerator returns S_FALSE for a category with no devices, so anything other than
    // S_OK with an enumeration is mapped to S_FALSE or to the failure code.
    if (hr != S_OK || !monikers) {
        SafeRelease(monikers);
        return FAILED(hr) ? hr : S_FALSE;
    }
    return S_OK;
}
// Adds the category's devices to out; the caller must call ReleaseDevices on them unless something
// else takes over their monikers.
HRESULT EnumCategory(REFCLSID category, std::vector<Device>& out)
{
    IEnumMoniker* monikers = nullptr;
    const HRESULT hr = OpenCategory(category, monikers);
    if (hr != S_OK)
        return hr;
    ReadMonikers(monikers, out);
    monikers->Release();
    return S_OK;
}

// The value holding a microphone's sensitivity at one of its pins: "MicEmpf_<microphone>_<pin>",
// blanks removed.
CString SensitivityName(const CString& microphone, const CString& pin)
{
    // Example: microphone "USB Mic" and pin "Line In" give "MicEmpf_USBMic_LineIn".
    CString name = "MicEmpf_" + microphone + "_" + pin;
    name.Remove(' ');
    return name;
}

CString Lower(CString s)
{
    s.MakeLower();
    return s;
}

} // namespace

CAbstractAudioinClass2::CAbstractAudioinClass2(int bBuildCodecs)
{
    // Semicolon-separated patterns for TestPinNameFilter, where '*' marks a match at the end or
    // the start of a name. FillComboBoxWithInputPins uses them to hide pins that are not
    // microphone inputs.
    m_strPinFilter = "Mikrofon; Microphone; *MIC; *Mikrofon; *Microphone; Mikrofon*; Microphone*";
    ++m_nInstanceCount;
    // Paired with EndLife in the destructor; BuildGraph's LifeGuard on this object is checked
    // after its message pause.
    pellix::BeginLife(this);
    if (bBuildCodecs)
        BuildCodecArray();
}

CAbstractAudioinClass2::~CAbstractAudioinClass2()
{
    // A graph still held is released here, so a forgotten ReleaseCapture leaks nothing.
    ReleaseCapture();
    // The codec objects in m_arCodecs are owned by this object and deleted here.
    for (CDSCodec* codec : m_arCodecs)
        delete codec;
    m_arCodecs.clear();
    // Removes the temporary recording that was never moved to a target.
    if (!m_strTempFile.IsEmpty())
        DeleteFile(m_strTempFile);
    --m_nInstanceCount;
    pellix::EndLife(this);
}

// Builds the message as the given text, a line break, then the error code's text, and returns hr
// so that callers can write "return Fail(...)".
HRESULT CAbstractAudioinClass2::Fail(HRESULT hr, const char* text)
{
    m_strLastError = pellix::FromUtf8(text) + "\r\n" + GetErrorCodeText(hr);
    m_hr = hr;
    return hr;
}

// --- Graph ------------------------------------------------------------------------------------

HRESULT CAbstractAudioinClass2::GetInterfaces()
{
    m_strLastError.Empty();
    // A graph still held is given up first rather than leaked.
    if (m_pGB)
        ReleaseCapture();
    // Every failure message below starts with this resource text and a line break.
    const CString head = LoadText(28519) + "\r\n";
    HRESULT hr = S_OK;
    // On any early return the objects created so far stay in their members; FreeInterfaces or
    // ReleaseCapture releases them later. Creation failures return E_NOINTERFACE, not the COM
    // code.
    m_pGB = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder, hr);
    if (!m_pGB) {
        m_strLastError = head + "CLSID_FilterGraph m_pGB NULL" + GetErrorCodeText(hr);
        return E_NOINTERFACE;
    }
    m_pCapture = Create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2, hr);
    if (!m_pCapture) {
        m_strLastError = head + "CLSID_CaptureGraphBuilder2" + GetErrorCodeText(hr);
        return E_NOINTERFACE;
    }
    // The capture builder must know the graph before it can render pins into it.
    hr = m_pCapture->SetFiltergraph(m_pGB);
    if (FAILED(hr)) {
        m_strLastError = head + "SetFiltergraph" + GetErrorCodeText(hr);
        return hr;
    }
    hr = m_pGB->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pMC));
    if (FAILED(hr)) {
        m_strLastError = head + "IID_IMediaControl" + GetErrorCodeText(hr);
        return hr;
    }
    hr = m_pGB->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_pME));
    if (FAILED(hr)) {
        m_strLastError = head + "IID_IMediaEventEx" + GetErrorCodeText(hr);
        return hr;
    }
    return hr;
}

void CAbstractAudioinClass2::FreeInterfaces()
{
    // Without a graph nothing is released, even pointers that are set.
    if (!m_pGB)
        return;
    // Stops event notifications to the window before the event interface goes away.
    if (m_pME)
        m_pME->SetNotifyWindow(0, 0, 0);
    SafeRelease(m_pMC);
    SafeRelease(m_pME);
    SafeRelease(m_pFileWriter);
    SafeRelease(m_pWavDest);
    SafeRelease(m_pInputDevice);
    SafeRelease(m_pGB);
    SafeRelease(m_pCapture);
    SafeRelease(m_pClock);
    SafeRelease(m_pOnsetDetect);
}

// Gives a fresh, empty graph, which drops any device filter added earlier.
HRESULT CAbstractAudioinClass2::ResetCapture()
{
    FreeInterfaces();
    return GetInterfaces();
}

HRESULT CAbstractAudioinClass2::DestroyCaptureStream()
{
    SafeRelease(m_pClock);
    SafeRelease(m_pMF);
    SafeRelease(m_pMS);
    SafeRelease(m_pFileSink);
    SafeRelease(m_pSavedClock);
    // This is the static entry, so the reset applies to every instance.
    m_dwROT_Entry = 0;
    // The graph is stopped before its filters are removed.
    if (m_pMC)
        m_pMC->Stop();
    HRESULT hr = S_OK;
    // m_pFileWriter and m_pFileSink are two references to the same file writer and are released
    // separately. The result is that of the last RemoveFilter tried, or S_OK if none was tried.
    for (IBaseFilter** filter : {&m_pSource, &m_pWavDest, &m_pOnsetDetect, &m_pCodec, &m_pFileWriter, &m_pAcmWrapper}) {
        if (!*filter)
            continue;
        if (m_pGB)
            hr = m_pGB->RemoveFilter(*filter);
        SafeRelease(*filter);
    }
    return hr;
}

void CAbstractAudioinClass2::ReleaseCapture()
{
    DestroyCaptureStream();
    FreeInterfaces();
}

// Needs GetInterfaces to have succeeded, and for device capture also a bound m_pInputDevice. With
// bRecord it writes to strFile, or to a temporary file when strFile is empty; otherwise it ends in
// a null renderer. dwOnsetMode 0xFFFFFFFF keeps the onset filter out of the graph. An empty
// strSource records from the device; otherwise the named file is the source.
HRESULT CAbstractAudioinClass2::BuildGraph(int bRecord, DWORD dwOnsetMode, CString strFile, CString strSource)
{
    m_strLastError.Empty();
    m_hr = 0;
    m_nStartZeit = m_nStopZeit = 0;
    if (!m_pGB)
        return Fail(E_POINTER, "BuildGraph: Graph konnte nicht erstellt werden");
    // The temporary name is made only once per object and reused by later builds.
    if (m_strTempFile.IsEmpty() && strFile.IsEmpty()) {
        CWinAppEx* app = AfxGetAppEx();
        const CString folder = app ? CString(app->GetPathTemp())
                                   : pellix::FromNativePath(std::filesystem::temp_directory_path().string());
        const CString prefix = app ? app->GetTempFilePrefix("Audio") : CString("Aud");
        std::error_code ec;
        std::filesystem::create_directories(pellix::ToNativePath(folder), ec);
        char name[4096] = {};
        // GetTempFileName with a unique value of 0 also creates the empty file, so the name is
        // reserved at once.
        if (GetTempFileName(folder, prefix, 0, name))
            m_strTempFile = name;
    }
    // An explicit strFile is used for this build only and does not replace the temporary name.
    const CString file = strFile.IsEmpty() ? m_strTempFile : strFile;
    HRESULT hr = S_OK;

    // 1./2. The end of the stream.
    if (bRecord) {
        // The WAV writer and the file writer are added before the source is rendered, so Render
        // can connect through filters already in the graph.
        m_pWavDest = Create<IBaseFilter>(CLSID_WavDest, IID_IBaseFilter, hr);
        if (!m_pWavDest)
            return Fail(hr, "BuildGraph: WaveDest Filter konnte nicht geladen werden");
        m_pFileSink = Create<IFileSinkFilter2>(CLSID_FileWriter, IID_IFileSinkFilter2, hr);
        if (!m_pFileSink)
            return Fail(hr, "BuildGraph: FileWriter Filter konnte nicht geladen werden");
        // The same writer object is also needed as a filter to add it to the graph; both
        // references are kept and released separately.
        hr = m_pFileSink->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&m_pFileWriter));
        if (FAILED(hr))
            return Fail(hr, "BuildGraph: FileWriter Interface nicht gefunden");
        hr = m_pGB->AddFilter(m_pWavDest, u"WAV Dest File");
        if (FAILED(hr))
            return Fail(hr, "BuildGraph: WaveDest Filter konnte zum Graphen hinzugefügt werden");
        const std::u16string wfile = Wide(file);
        hr = m_pGB->AddFilter(m_pFileWriter, wfile.c_str());
        if (FAILED(hr))
            return Fail(hr, "BuildGraph: FileWriter Filter konnte zum Graphen hinzugefügt werden");
        hr = m_pFileSink->SetMode(AM_FILE_OVERWRITE);
        if (FAILED(hr))
            return Fail(hr, "BuildGraph: FileWriter Filter Modus konnte nicht gesetzt werden");
        hr = m_pFileSink->SetFileName(wfile.c_str(), nullptr);
        if (FAILED(hr))
            return Fail(hr, "BuildGraph: FileWriter Filter Dateiname konnte nicht gesetzt werden");
        CDSCodec* codec = nullptr;
        CDSCodecFormat* format = nullptr;
        // A codec is added only when GetCodec reports one that has a moniker; its format, if any,
        // is applied to the codec filter.
        if (GetCodec(codec, format) && codec && codec->m_pMoniker) {
            hr = codec->m_pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&m_pCodec));
            if (SUCCEEDED(hr))
                hr = m_pGB->AddFilter(m_pCodec, u"ACM Codec");
            if (FAILED(hr))
                return Fail(hr, "BuildGraph: Codec konnte nicht dem Graphen hinzugefügt werden");
            if (format)
                SetFilterFormat(format->GetMediaType(), m_pCodec);
        }
    } else {
        // Without recording, the null renderer takes m_pWavDest's place, so teardown removes it
        // the same way.
        m_pWavDest = Create<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter, hr);
        if (!m_pWavDest)
            return Fail(hr, "BuildGraph: WaveDest Filter konnte nicht geladen werden");
        hr = m_pGB->AddFilter(m_pWavDest, u"WAV Dest NULL Device");
        if (FAILED(hr))
            return Fail(hr, "BuildGraph: WAV Dest NULL Device Filter konnte nicht geladen werden");
    }

    // 3. The onset filter (created even when it stays out of the graph).
    IOnsetDetect* onset = nullptr;
    // Created in every case so that GetSampleRate and CallOnset find a filter, even when it is not
    // connected.
    m_pOnsetDetect = Create<IBaseFilter>(CLSID_OnsetDetect, IID_IBaseFilter, hr);
    if (!m_pOnsetDetect)
        return Fail(hr, "BuildGraph: OnsetDetect Filter konnte nicht geladen werden");
    if (dwOnsetMode != 0xFFFFFFFFu) {
        hr = m_pOnsetDetect->QueryInterface(IID_IOnsetDetect, reinterpret_cast<void**>(&onset));
        if (FAILED(hr))
            return Fail(hr, "BuildGraph: OnsetDetect Filter Interface konnte nicht geladen werden");
        onset->Reset();
        // Detection events go to m_hNotifyWnd if it is set, otherwise to m_pNotifyWnd's window,
        // and carry m_dwNotifyParam.
        HWND notify = m_hNotifyWnd ? m_hNotifyWnd : (m_pNotifyWnd ? m_pNotifyWnd->GetSafeHwnd() : nullptr);
        onset->SetNotifyTarget(notify, m_dwNotifyParam, dwOnsetMode);
        hr = m_pGB->AddFilter(m_pOnsetDetect, u"Onset Detect");
        if (FAILED(hr)) {
            onset->Release();
            return Fail(hr, "BuildGraph: OnsetDetect Filter konnte nicht zum Graphen hinzugefügt werden");
        }
    }
    // From here on, every failure also drops the onset interface held since step 3.
    auto failWithOnset = [&](HRESULT result, const char* text) {
        SafeRelease(onset);
        return Fail(result, text);
    };

    // 4. The source.
    if (strSource.IsEmpty()) {
        // The capture pin named "Capture" is rendered onward into the filters already in the
        // graph.
        IPin* pin = nullptr;
        if (!m_pInputDevice) {
            // No capture device was bound: nothing to record from.
            return failWithOnset(VFW_E_NOT_FOUND, "BuildGraph: Eingabegerät konnte nicht geöffnet werden");
        }
        hr = GetPin(m_pInputDevice, PINDIR_OUTPUT, CString("Capture"), &pin);
        if (FAILED(hr) || !pin)
            return failWithOnset(FAILED(hr) ? hr : E_FAIL, "BuildGraph: Eingabegerät konnte nicht geöffnet werden");
        hr = m_pGB->Render(pin);
        pin->Release();
        if (FAILED(hr))
            return failWithOnset(hr, "BuildGraph: Graph konnte nicht gerendert werden");
    } else {
        // The ACM wrapper is added so that compressed audio from the file can be decoded when the
        // output pin is rendered.
        m_pAcmWrapper = Create<IBaseFilter>(CLSID_ACMWrapper, IID_IBaseFilter, hr);
        if (!m_pAcmWrapper)
            return failWithOnset(hr, "BuildGraph: ACM Decoder Wrapper Filter konnte nicht geladen werden");
        hr = m_pGB->AddFilter(m_pAcmWrapper, u"My ACM Wrapper");
        if (FAILED(hr))
            return failWithOnset(hr, "BuildGraph: ACM Decoder Wrapper Filter konnte nicht zum Graphen hinzugefügt werden");
        const std::u16string wsource = Wide(strSource);
        // The file's path also serves as the filter's name in the graph.
        hr = m_pGB->AddSourceFilter(wsource.c_str(), wsource.c_str(), &m_pSource);
        if (FAILED(hr) || !m_pSource) {
            // A failure, not success: the caller must not take an empty graph for a built one.
            SafeRelease(onset);
            m_pSource = nullptr;
            m_hr = FAILED(hr) ? hr : E_FAIL;
            m_strLastError = "Die Datei " + strSource + " konnte nicht geladen werden" + "\r\n" + GetErrorCodeText(m_hr);
            return m_hr;
        }
        IPin* pin = nullptr;
        // The source's pin named "Output" is rendered just like the device's capture pin.
        hr = GetPin(m_pSource, PINDIR_OUTPUT, CString("Output"), &pin);
        if (FAILED(hr) || !pin)
            return failWithOnset(FAILED(hr) ? hr : E_FAIL, "BuildGraph: Output-Pin Audiodata nicht gefunden");
        hr = m_pGB->Render(pin);
        pin->Release();
        if (FAILED(hr))
            return failWithOnset(hr, "BuildGraph: Graph konnte nicht erstellt werden");
    }

    // 5. The sampling rate.
    if (onset) {
        // Only when the onset filter is in the graph; otherwise m_nSampleRate keeps its earlier
        // value.
        hr = onset->GetSampleRate(&m_nSampleRate);
        if (FAILED(hr))
            return failWithOnset(
                hr, "BuildGraph: Fehler beim Zugriff auf OnsetDetect: Sampling Rate konnte nicht ermittelt werden");
    }

    // 6. Stopped and ready.
    hr = m_pMC->StopWhenReady();
    // If StopWhenReady fails, the code waits 500 ms and then makes sure the graph really is
    // stopped.
    if (FAILED(hr)) {
        // The pause runs other messages: a handler may release or replace the graph meanwhile,
        // or end this object.
        const pellix::LifeGuard life(this);
        // An extra reference keeps this control interface alive through the wait, so it can be
        // compared with m_pMC afterwards.
        IMediaControl* control = m_pMC;
        control->AddRef();
        pellix::WaitFor(500);
        const bool gone = !life.Alive();
        const bool replaced = gone || m_pMC != control;
        control->Release();
        if (gone) {
            SafeRelease(onset);
            return VFW_E_WRONG_STATE;
        }
        if (replaced)
            return failWithOnset(VFW_E_WRONG_STATE, "BuildGraph: Graph konnte nicht angehalten werden");
        // An unknown state is treated as running, so Stop is always tried when GetState fails.
        OAFilterState state = State_Running;
        if (FAILED(m_pMC->GetState(500, &state)))
            state = State_Running;
        if (state != State_Stopped) {
            hr = m_pMC->Stop();
            if (FAILED(hr))
                return failWithOnset(hr, "BuildGraph: Graph konnte nicht angehalten werden");
        }
    }

    // 7. The clock.
    hr = m_pGB->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&m_pMF));
    // The graph's sync source becomes m_pClock, on which GetTime and every recorded time stamp
    // depend. The clock can be null, and then GetTime fails.
    if (FAILED(hr))
        return failWithOnset(hr, "BuildGraph: IMediaFilter konnte nicht geladen werden");
    hr = m_pMF->GetSyncSource(&m_pClock);
    if (FAILED(hr))
        return failWithOnset(hr, "BuildGraph: IMediaFilter Zeitbasis konnte nicht ermittelt werden");
    // A successful build ends with the graph stopped, all of its members set and the onset
    // interface released.
    SafeRelease(onset);
    return hr;
}

// With a window, graph events are posted to it as kGraphEventMessage with this object as the
// lParam. With null, notification is switched off. Returns 1 on success and 0 when there is no
// graph or the call fails.
int CAbstractAudioinClass2::SetEventHandler(CWnd* wnd)
{
    if (!m_pGB)
        return 0;
    if (!m_pME && FAILED(m_pGB->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_pME))))
        return 0;
    HRESULT hr;
    if (wnd) {
        m_pME->SetNotifyFlags(0);
        hr = m_pME->SetNotifyWindow(reinterpret_cast<OAHWND>(wnd->GetSafeHwnd()), kGraphEventMessage,
                                    reinterpret_cast<LONG_PTR>(this));
    } else {
        m_pME->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
        hr = m_pME->SetNotifyWindow(0, 0, 0);
    }
    return SUCCEEDED(hr) ? 1 : 0;
}

// Disabling saves the graph's clock in m_pSavedClock and runs the graph without one. Enabling
// restores the saved clock, so enabling without an earlier disable sets no clock at all.
void CAbstractAudioinClass2::EnableGraphReferenceClock(int enable)
{
    if (!m_pGB)
        return;
    IMediaFilter* filter = nullptr;
    if (FAILED(m_pGB->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter))))
        return;
    if (!enable) {
        SafeRelease(m_pSavedClock);
        filter->GetSyncSource(&m_pSavedClock);
        filter->SetSyncSource(nullptr);
    } else {
        filter->SetSyncSource(m_pSavedClock);
        SafeRelease(m_pSavedClock);
    }
    filter->Release();
}

HRESULT CAbstractAudioinClass2::SaveGraphFile(IGraphBuilder*, LPCWSTR path)
{
    IStorage* storage = nullptr;
    return StgCreateDocfile(path, STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
}

// The text is built from m_hr only; m_strLastError holds the fuller message.
CString CAbstractAudioinClass2::GetLastError() const { return m_hr ? GetErrorCodeText(m_hr) : CString(); }

// --- Device -----------------------------------------------------------------------------------

HRESULT CAbstractAudioinClass2::InitInputDevice()
{
    // Uses the registry's microphone only when all three values were read and the name does not
    // start with "<". Otherwise it takes the first device in the category, while still using any
    // pin read from the registry.
    CString microphone, pin;
    DWORD sensitivity = 0;
    const int read = GetUsedMicoName(microphone, pin, sensitivity);
    if (!read || microphone.Left(1) == "<")
        microphone = GetStandardDevicename();
    return InitInputDevice(microphone, pin);
}

HRESULT CAbstractAudioinClass2::InitInputDevice(const CString& microphone, const CString& pin)
{
    // An empty name returns 1 (S_FALSE), not an error; no device is bound.
    if (microphone.IsEmpty())
        return 1;
    // 1 means no devices, E_FAIL means the name was not found, and -4 means the device could not
    // be added to the graph. Any result other than S_OK is reported with the device's name.
    HRESULT hr = InitDevice(CLSID_AudioInputDeviceCategory, microphone);
    if (hr != S_OK) {
        CString text;
        text.Format(LoadText(28521), static_cast<LPCSTR>(microphone));
        m_strLastError = text;
        return hr;
    }
    return ActivateInputPin(pin);
}

HRESULT CAbstractAudioinClass2::InitDevice(REFCLSID category, const CString& name)
{
    std::vector<Device> devices;
    HRESULT hr = EnumCategory(category, devices);
    if (FAILED(hr))
        return hr;
    // Returns 1 with m_pInputDevice left as it was.
    if (devices.empty())
        return 1;
    // Stays E_FAIL when no device name matches exactly.
    hr = E_FAIL;
    for (Device& d : devices) {
        if (d.name != name)
            continue;
        SafeRelease(m_pInputDevice);
        hr = d.moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&m_pInputDevice));
        // Without a graph the device is only bound; it is added later, when one exists.
        if (SUCCEEDED(hr) && m_pGB && FAILED(m_pGB->AddFilter(m_pInputDevice, u"Audio Capture")))
            hr = -4;
        break;
    }
    ReleaseDevices(devices);
    return hr;
}

// Enables the input pin whose name equals pin and disables every other input pin on the device.
// The name is also stored for FindMixer.
HRESULT CAbstractAudioinClass2::ActivateInputPin(const CString& pin)
{
    m_strInputPin = pin;
    HRESULT result = S_OK;
    ForEachPin(m_pInputDevice, PINDIR_INPUT, [&](IPin* p) {
        IAMAudioInputMixer* mixer = nullptr;
        result = p->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer));
        if (SUCCEEDED(result)) {
            // The result of the last pin visited wins, so an earlier pin's failure can be hidden
            // by a later success.
            result = mixer->put_Enable(PinName(p) == pin ? TRUE : FALSE);
            mixer->Release();
        }
        // A mixer that cannot enable or disable a pin counts as success.
        if (result == E_NOTIMPL)
            result = S_OK;
        return true;
    });
    return result;
}

// With no selection, an empty name is passed, and every pin is disabled.
HRESULT CAbstractAudioinClass2::ActivateSelectedInputPin(CComboBox& pins)
{
    CString text;
    const int sel = pins.GetCurSel();
    if (sel >= 0)
        pins.GetLBText(sel, text);
    return ActivateInputPin(text);
}

// Reads from the company's application key under HKLM. Returns 1 only when the microphone, the pin
// and a DWORD sensitivity were all found. The pin is also stored in m_strInputPin, and a missing
// sensitivity is reported as 0xFFFFFFFF.
int CAbstractAudioinClass2::GetUsedMicoName(CString& microphone, CString& pin, DWORD& sensitivity)
{
    m_strInputPin.Empty();
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath(), KEY_READ) != ERROR_SUCCESS) {
        m_strLastError = LoadText(28512);
        return 0;
    }
    const bool mic = hearlo::ReadSettingText(key, "Mikrofon", microphone);
    const bool port = hearlo::ReadSettingText(key, "MikrofonAnschluss", pin);
    if (port)
        m_strInputPin = pin;
    DWORD type = 0, value = 0;
    ULONG size = sizeof value;
    // The value's name is built from the microphone and pin just read, so it can be found only if
    // both are right.
    const bool empf =
        key.QueryValue(SensitivityName(microphone, pin), &type, &value, &size) == ERROR_SUCCESS && type == REG_DWORD;
    sensitivity = empf ? value : 0xFFFFFFFFu;
    return mic && port && empf ? 1 : 0;
}

int CAbstractAudioinClass2::SetUsedMicoName(const CString& microphone, const CString& pin, DWORD sensitivity)
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath(), KEY_WRITE) != ERROR_SUCCESS) {
        m_strLastError = LoadText(28513);
        return 0;
    }
    key.SetStringValue("Mikrofon", microphone);
    key.SetStringValue("MikrofonAnschluss", pin);
    // The two string writes are not checked; the result reflects only the sensitivity write.
    return key.SetDWORDValue(SensitivityName(microphone, pin), sensitivity) == ERROR_SUCCESS ? 1 : 0;
}

CString CAbstractAudioinClass2::GetStandardDevicename()
{
    std::vector<Device> devices;
    EnumCategory(CLSID_AudioInputDeviceCategory, devices);
    // The first device in the category counts as the standard one; the result is empty when there
    // are no devices.
    const CString name = devices.empty() ? CString() : devices.front().name;
    ReleaseDevices(devices);
    return name;
}

namespace {
// The active pin's input mixer, else the device's.
IAMAudioInputMixer* FindMixer(IBaseFilter* device, const CString& activePin)
{
    // The lambda returns false once the active pin is reached, whether or not that pin has a
    // mixer.
    IAMAudioInputMixer* mixer = nullptr;
    ForEachPin(device, PINDIR_INPUT, [&](IPin* p) {
        if (PinName(p) != activePin)
            return true;
        p->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer));
        return false;
    });
    // Falls back to the device filter's own mixer when the pin has none or no pin matches.
    if (!mixer)
        device->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer));
    return mixer;
}
} // namespace

int CAbstractAudioinClass2::GetVolume(double& level)
{
    if (!m_pInputDevice) {
        m_strLastError = LoadText(28516);
        return 0;
    }
    // The caller gets the level read from the mixer; 0 is returned when there is no device or no
    // mixer.
    IAMAudioInputMixer* mixer = FindMixer(m_pInputDevice, m_strInputPin);
    if (!mixer)
        return 0;
    const HRESULT hr = mixer->get_MixLevel(&level);
    mixer->Release();
    return SUCCEEDED(hr) ? 1 : 0;
}

int CAbstractAudioinClass2::SetVolume(double level)
{
    m_strLastError.Empty();
    if (!m_pInputDevice) {
        m_strLastError = LoadText(28516);
        return 0;
    }
    IAMAudioInputMixer* mixer = FindMixer(m_pInputDevice, m_strInputPin);
    if (!mixer) {
        m_strLastError = LoadText(28518);
        return 0;
    }
    const HRESULT hr = mixer->put_MixLevel(level);
    mixer->Release();
    // put_MixLevel's known failure codes are turned into text; any other failure leaves the
    // message empty.
    if (hr == E_NOTIMPL)
        m_strLastError = "Not implemented";
    else if (hr == E_POINTER)
        m_strLastError = "Null pointer argument";
    else if (hr == E_FAIL)
        m_strLastError = LoadText(28517);
    else if (hr == E_INVALIDARG)
        m_strLastError = "Record level must be between 0 and 1";
    return SUCCEEDED(hr) ? 1 : 0;
}

// Maps the mixer's 0.0 to 1.0 level onto 0 to 65535. Example: 0.5 gives 32767.5, which the cast
// cuts to 32767.
int CAbstractAudioinClass2::audioinGetVolume(DWORD& value)
{
    double level = 0;
    if (!GetVolume(level))
        return 0;
    value = static_cast<DWORD>(level * 65535.0);
    return 1;
}

// The reverse mapping: 32768 gives about 0.50001.
int CAbstractAudioinClass2::audioinSetVolume(DWORD value) { return SetVolume(value / 65535.0); }

// Adds a source filter for any file the graph can open, not only MP3 files. The caller owns the
// returned reference, and null means no graph or a failed add.
IBaseFilter* CAbstractAudioinClass2::LoadMP3(LPCWSTR path)
{
    if (!m_pGB)
        return nullptr;
    IBaseFilter* source = nullptr;
    if (FAILED(m_pGB->AddSourceFilter(path, path, &source)))
        return nullptr;
    return source;
}

// --- Pins -------------------------------------------------------------------------------------

HRESULT CAbstractAudioinClass2::GetPin(IBaseFilter* filter, PIN_DIRECTION dir, const CString& name, IPin** pin)
{
    *pin = nullptr;
    // The pin whose name matches exactly gets an extra reference for the caller; E_FAIL when none
    // matches.
    ForEachPin(filter, dir, [&](IPin* p) {
        if (PinName(p) != name)
            return true;
        p->AddRef();
        *pin = p;
        return false;
    });
    return *pin ? S_OK : E_FAIL;
}

// Counts pins of the given direction from 0 and returns the index-th one, with a reference for the
// caller; E_FAIL if the index is out of range.
HRESULT CAbstractAudioinClass2::GetPin(IBaseFilter* filter, PIN_DIRECTION dir, int index, IPin** pin)
{
    *pin = nullptr;
    int i = 0;
    ForEachPin(filter, dir, [&](IPin* p) {
        if (i++ != index)
            return true;
        p->AddRef();
        *pin = p;
        return false;
    });
    return *pin ? S_OK : E_FAIL;
}

HRESULT CAbstractAudioinClass2::GetPinCount(IBaseFilter* filter, PIN_DIRECTION dir, const CString& patterns, int& count)
{
    count = 0;
    // The result is ForEachPin's own; count holds the number of pins whose names pass the
    // patterns.
    return ForEachPin(filter, dir, [&](IPin* p) {
        if (TestPinNameFilter(PinName(p), patterns))
            ++count;
        return true;
    });
}

// Case-insensitive. An empty pattern list passes every name. A bare token must equal the whole
// name; "x*" matches a name that starts with x; "*x" matches x found after the start and ending at
// or one character before the end; "*x*" matches x in the middle. Only the first occurrence of x
// is tested.
int CAbstractAudioinClass2::TestPinNameFilter(const CString& pinName, const CString& patterns)
{
    if (patterns.IsEmpty())
        return 1;
    const CString name = Lower(pinName);
    const CString list = Lower(patterns);
    int start = 0;
    // A trailing ';' yields one last empty token; once end reaches the length, start goes past it
    // and the loop ends.
    while (start <= list.GetLength()) {
        int end = list.Find(';', start);
        if (end < 0)
            end = list.GetLength();
        CString token = list.Mid(start, end - start);
        start = end + 1;
        token.Trim();
        if (token.IsEmpty())
            continue;
        // The exact test uses the token with its '*' still on, so only a token without '*' can
        // match here.
        if (token == name)
            return 1;
        const bool lead = token.Left(1) == "*";
        const bool trail = token.Right(1) == "*";
        token.Trim('*');
        if (token.IsEmpty())
            continue;
        const int pos = name.Find(token);
        if (pos < 0)
            continue;
        // Example: "microphone boost" against "microphone*" gives pos 0 with a trailing '*' only,
        // so it matches; against plain "microphone" it does not.
        if (pos == 0) {
            if (trail && !lead)
                return 1;
        } else if (lead) {
            // Example: "front mic" against "*mic" gives pos 6, and 6 + 3 + 1 = 10 >= 9, so the
            // token counts as at the end and matches. "front mic2" also passes, since 10 >= 10.
            const bool atEnd = pos + token.GetLength() + 1 >= name.GetLength();
            if ((atEnd && !trail) || (!atEnd && trail))
                return 1;
        }
    }
    return 0;
}

HRESULT CAbstractAudioinClass2::EnumPinsOnFilter(IBaseFilter* filter, PIN_DIRECTION dir, CComboBox* list,
                                                 const CString& patterns, std::vector<CString>* names)
{
    // Each name that passes is added to the combo box, the vector, or both, whichever is given.
    return ForEachPin(filter, dir, [&](IPin* p) {
        const CString name = PinName(p);
        if (TestPinNameFilter(name, patterns)) {
            if (list)
                list->AddString(name);
            if (names)
                names->push_back(name);
        }
        return true;
    });
}

// --- Lists ------------------------------------------------------------------------------------

int CAbstractAudioinClass2::FillComboBoxWithMic(CComboBox& list, const CString& selected)
{
    // Releases the monikers held by the entries from an earlier fill before the list is rebuilt.
    ClearFilterListWithMoniker(list, 0);
    std::vector<Device> devices;
    EnumCategory(CLSID_AudioInputDeviceCategory, devices);
    // Returns -2 with a placeholder entry and the list disabled when there are no devices.
    if (devices.empty()) {
        list.AddString(LoadText(28511));
        list.EnableWindow(FALSE);
        return -2;
    }
    // The first entry, resource text 28510, stands for the standard device and shares the first
    // device's moniker, so that moniker gets an extra reference.
    devices.front().moniker->AddRef();
    list.SetItemDataPtr(list.AddString(LoadText(28510)), devices.front().moniker);
    // Each entry keeps its device's moniker as item data; ClearFilterListWithMoniker releases
    // them.
    for (Device& d : devices)
        list.SetItemDataPtr(list.AddString(d.name), d.moniker); // the list holds them now
    // clear, not ReleaseDevices, because the references now belong to the list entries.
    devices.clear();
    // A selected name not in the list leaves nothing selected, and -1 is returned.
    list.SetCurSel(list.FindStringExact(-1, selected));
    list.EnableWindow(TRUE);
    return list.GetCurSel();
}

int CAbstractAudioinClass2::FillStringListWithMic(CStringList& list)
{
    std::vector<Device> devices;
    EnumCategory(CLSID_AudioInputDeviceCategory, devices);
    for (const Device& d : devices)
        list.AddTail(d.name);
    const int count = static_cast<int>(devices.size());
    ReleaseDevices(devices);
    return count;
}

// Binds the microphone chosen in mics and fills pins with its input pins. nFilterMode 0 lists
// every pin, 1 lists only pins that pass m_strPinFilter, and any other value filters only when at
// least one pin passes. Returns the selected pin's index, or -1, -2, -3, -4 or -5 on failure; mics
// stays disabled after a failure.
int CAbstractAudioinClass2::FillComboBoxWithInputPins(CComboBox& mics, CComboBox& pins, const CString& selectedPin,
                                                      int nFilterMode)
{
    m_strLastError.Empty();
    pins.ResetContent();
    mics.EnableWindow(FALSE);
    // A fresh graph removes the previously bound device's filter before the new one is added.
    if (m_pInputDevice)
        ResetCapture();
    // The item data is the moniker stored by FillComboBoxWithMic; an entry without one returns -3.
    const int sel = mics.GetCurSel();
    auto* moniker = sel >= 0 ? static_cast<IMoniker*>(mics.GetItemDataPtr(sel)) : nullptr;
    if (!moniker) {
        m_strLastError = LoadText(28516);
        return -3;
    }
    SafeRelease(m_pInputDevice);
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&m_pInputDevice))) ||
        !m_pInputDevice) {
        m_pInputDevice = nullptr;
        m_strLastError = LoadText(28518);
        return -1;
    }
    if (m_pGB && FAILED(m_pGB->AddFilter(m_pInputDevice, u"Audio Capture"))) {
        m_strLastError = pellix::FromUtf8("Eingabegerät konnte nicht zum Graph hinzugefügt werden");
        return -4;
    }
    CString patterns;
    if (nFilterMode == 1) {
        patterns = m_strPinFilter;
    } else if (nFilterMode != 0) {
        int passing = 0;
        GetPinCount(m_pInputDevice, PINDIR_INPUT, m_strPinFilter, passing);
        if (passing > 0)
            patterns = m_strPinFilter;
    }
    const HRESULT hr = EnumPinsOnFilter(m_pInputDevice, PINDIR_INPUT, &pins, patterns);
    if (FAILED(hr) || pins.GetCount() == 0) {
        m_strLastError = LoadText(28520);
        return FAILED(hr) ? -5 : -2;
    }
    // The stored pin is selected if it is listed; otherwise the first pin is.
    const int found = pins.FindStringExact(-1, selectedPin);
    pins.SetCurSel(found >= 0 ? found : 0);
    mics.EnableWindow(TRUE);
    return pins.GetCurSel();
}

// Releases the moniker stored with each entry from first on, then empties the whole list. Entries
// before first are removed without being released. Item data of -1 is skipped.
void CAbstractAudioinClass2::ClearFilterListWithMoniker(CComboBox& list, int first)
{
    for (int i = std::max(first, 0); i < list.GetCount(); ++i) {
        auto* moniker = static_cast<IMoniker*>(list.GetItemDataPtr(i));
        if (moniker && moniker != reinterpret_cast<IMoniker*>(-1))
            moniker->Release();
        list.SetItemDataPtr(i, nullptr);
    }
    list.ResetContent();
}

namespace {
// Added as the only entry when a category or enumeration has no filters.
const char* const kNoEntries = "<< No entries >>";
}

HRESULT CAbstractAudioinClass2::EnumFiltersWithMonikerToList(REFCLSID category, CComboBox& list)
{
    IEnumMoniker* monikers = nullptr;
    const HRESULT hr = OpenCategory(category, monikers);
    // An empty category (S_FALSE) or a failure leaves only the placeholder in the list.
    if (hr != S_OK) {
        list.AddString(kNoEntries);
        return hr;
    }
    const HRESULT result = EnumFiltersAndMonikersToList(monikers, list);
    monikers->Release();
    return result;
}

HRESULT CAbstractAudioinClass2::EnumFiltersWithMonikerToStringList(REFCLSID category, CStringList& list)
{
    IEnumMoniker* monikers = nullptr;
    const HRESULT hr = OpenCategory(category, monikers);
    if (hr != S_OK)
        return hr;
    const HRESULT result = EnumFiltersAndMonikersToStringList(monikers, list);
    monikers->Release();
    return result;
}

// Each listed filter's entry holds its own moniker reference, taken in AddFilterToListWithMoniker,
// so the enumeration's references can be released here. S_FALSE means the list got only the
// placeholder.
HRESULT CAbstractAudioinClass2::EnumFiltersAndMonikersToList(IEnumMoniker* monikers, CComboBox& list)
{
    if (!monikers)
        return E_POINTER;
    std::vector<Device> devices;
    ReadMonikers(monikers, devices);
    if (devices.empty())
        list.AddString(kNoEntries);
    for (const Device& d : devices)
        AddFilterToListWithMoniker(d.name, d.moniker, list);
    const HRESULT hr = devices.empty() ? S_FALSE : S_OK;
    ReleaseDevices(devices);
    return hr;
}

HRESULT CAbstractAudioinClass2::EnumFiltersAndMonikersToStringList(IEnumMoniker* monikers, CStringList& list)
{
    if (!monikers)
        return E_POINTER;
    std::vector<Device> devices;
    ReadMonikers(monikers, devices);
    for (const Device& d : devices)
        list.AddTail(d.name);
    const HRESULT hr = devices.empty() ? S_FALSE : S_OK;
    ReleaseDevices(devices);
    return hr;
}

void CAbstractAudioinClass2::AddFilterToListWithMoniker(const CString& name, IMoniker* moniker, CComboBox& list)
{
    const int index = list.AddString(name);
    // A name that could not be added, or one with no moniker, gets no item data and no extra
    // reference.
    if (index < 0 || !moniker)
        return;
    moniker->AddRef();
    list.SetItemDataPtr(index, moniker);
}

// Without a CLSID the name is shown in angle brackets and has no data. Otherwise the entry points
// at a GUID copy owned by m_ListGuids, which stays valid as long as this object lives.
void CAbstractAudioinClass2::AddFilterToList(const CString& name, const GUID* clsid, CListBox& list)
{
    if (!clsid) {
        list.AddString("<" + name + ">");
        return;
    }
    const int index = list.AddString(name);
    if (index < 0)
        return;
    m_ListGuids.push_back(std::make_unique<GUID>(*clsid));
    list.SetItemDataPtr(index, m_ListGuids.back().get());
}

HRESULT CAbstractAudioinClass2::AddGraphFiltersToList(IGraphBuilder* graph, CListBox& list)
{
    if (!graph)
        return E_POINTER;
    IEnumFilters* filters = nullptr;
    HRESULT hr = graph->EnumFilters(&filters);
    if (FAILED(hr) || !filters)
        return FAILED(hr) ? hr : E_FAIL;
    IBaseFilter* filter = nullptr;
    // Lists each filter's name, or "<ERROR>" when its info cannot be read.
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        FILTER_INFO info{};
        if (FAILED(filter->QueryFilterInfo(&info))) {
            list.AddString("<ERROR>");
        } else {
            // The name may fill the whole field without a terminator.
            const WCHAR* end = std::find(info.achName, info.achName + MAX_FILTER_NAME, u'\0');
            list.AddString(pellix::FromUtf16(std::u16string_view(info.achName, end - info.achName)).Left(255));
            // QueryFilterInfo adds a reference to the graph, which is dropped here.
            SafeRelease(info.pGraph);
        }
        filter->Release();
    }
    filters->Release();
    return S_OK;
}

// Binds the first device in the audio input category and hands the filter to the caller, who owns
// it. E_FAIL when the category is empty or cannot be opened.
HRESULT CAbstractAudioinClass2::EnumerateAudioInputFilters(IBaseFilter** filter)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    IEnumMoniker* monikers = nullptr;
    HRESULT hr = OpenCategory(CLSID_AudioInputDeviceCategory, monikers);
    if (hr != S_OK)
        return E_FAIL;
    IMoniker* moniker = nullptr;
    hr = monikers->Next(1, &moniker, nullptr) == S_OK ? S_OK : E_FAIL;
    monikers->Release();
    if (FAILED(hr))
        return hr;
    IPropertyBag* bag = nullptr;
    if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
        VARIANT var;
        VariantInit(&var);
        // The device path, if the property bag has one, is only printed to standard output.
        if (SUCCEEDED(bag->Read(u"DevicePath", &var, nullptr)) && var.vt == VT_BSTR)
            std::printf("Selecting Audio Input Device: %s\n", static_cast<const char*>(FromWide(var.bstrVal)));
        VariantClear(&var);
        bag->Release();
    }
    hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
    moniker->Release();
    if (FAILED(hr))
        *filter = nullptr;
    return hr;
}

// --- Recording control ------------------------------------------------------------------------

int CAbstractAudioinClass2::StartRecording(CString target)
{
    if (!m_pMC)
        return 0;
    // Clears the previous recording before the graph starts writing again.
    if (!m_strTempFile.IsEmpty())
        DeleteFile(m_strTempFile);
    m_strTargetFile = target;
    // The start time is taken from the graph clock after Run, in milliseconds, and only if the
    // clock can be read.
    const HRESULT hr = m_pMC->Run();
    __int64 now = 0;
    if (GetTime(now))
        m_nRecordStart = now;
    return SUCCEEDED(hr) ? 1 : 0;
}

int CAbstractAudioinClass2::StopRecording()
{
    // Without a graph there is nothing to stop, and that counts as success.
    if (!m_pMC)
        return 1;
    __int64 now = 0;
    if (GetTime(now))
        m_nRecordStop = now;
    const HRESULT hr = m_pMC->StopWhenReady();
    // An empty target or "." keeps the recording in the temporary file.
    if (!m_strTargetFile.IsEmpty() && m_strTargetFile != ".") {
        // An existing target is kept as it is; across file systems the recording is copied. Moved
        // or not, the recording is no longer the temporary file the destructor deletes: a failed
        // move keeps it under its temporary name.
        const BOOL moved = MoveFile(m_strTempFile, m_strTargetFile);
        m_strTempFile.Empty();
        if (!moved)
            return 0;
        // The target is kept after a failed move, but cleared after a successful one.
        m_strTargetFile.Empty();
        return 1;
    }
    return SUCCEEDED(hr) ? 1 : 0;
}

// Stamps the start of a measured delay on the graph clock and signals the onset filter. The result
// is 1 whenever the onset filter is reachable, even if no clock time was read.
int CAbstractAudioinClass2::SetStartZeit()
{
    __int64 now = 0;
    if (GetTime(now))
        m_nStartZeit = now;
    return CallOnset([](IOnsetDetect* o) { return o->StartSignal(); });
}

int CAbstractAudioinClass2::SetStopZeit()
{
    __int64 now = 0;
    if (!GetTime(now))
        return 0;
    m_nStopZeit = now;
    return 1;
}

int CAbstractAudioinClass2::GetDelay(double& seconds)
{
    if (m_nStartZeit == 0 || m_nStopZeit == 0)
        return 0;
    seconds = static_cast<double>(m_nStopZeit - m_nStartZeit) / 1000.0;
    return 1;
}

int CAbstractAudioinClass2::GetDelay(__int64& ms)
{
    if (m_nStartZeit == 0 || m_nStopZeit == 0)
        return 0;
    ms = m_nStopZeit - m_nStartZeit;
    return 1;
}

// Returns milliseconds. After a stop it is stop minus start; while recording it is the time since
// the start; otherwise it is the stream length from IMediaSeeking. Example: a duration of
// 30,000,000 in 100 ns units gives 3000 ms.
__int64 CAbstractAudioinClass2::GetDuration()
{
    if (m_nRecordStop)
        return m_nRecordStop - m_nRecordStart;
    if (m_nRecordStart) {
        // Still recording: the time since the start.
        __int64 now = 0;
        return GetTime(now) ? now - m_nRecordStart : 0;
    }
    IMediaSeeking* seeking = Seeking();
    LONGLONG duration = 0;
    if (!seeking || FAILED(seeking->GetDuration(&duration)))
        return 0;
    return duration / 10000;
}

// The seeking interface is queried once and kept in m_pMS until DestroyCaptureStream releases it.
IMediaSeeking* CAbstractAudioinClass2::Seeking()
{
    if (!m_pMS && m_pMC)
        m_pMC->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_pMS));
    return m_pMS;
}

__int64 CAbstractAudioinClass2::GetCurrentPosition()
{
    IMediaSeeking* seeking = Seeking();
    if (!seeking)
        return 0;
    LONGLONG position = 0;
    if (FAILED(seeking->GetCurrentPosition(&position)))
        position = 0;
    // A position in another time format is converted to media time; if the conversion fails, the
    // raw value is used.
    GUID format = TIME_FORMAT_MEDIA_TIME;
    LONGLONG media = position;
    if (SUCCEEDED(seeking->GetTimeFormat(&format)) && format != TIME_FORMAT_MEDIA_TIME &&
        FAILED(seeking->ConvertTimeFormat(&media, &TIME_FORMAT_MEDIA_TIME, position, &format)))
        media = position;
    // Media time counts in 100 ns units, so dividing by 10000 gives milliseconds.
    return media / 10000;
}

int CAbstractAudioinClass2::GetTime(__int64& ms)
{
    REFERENCE_TIME t = 0;
    if (!m_pClock || FAILED(m_pClock->GetTime(&t)))
        return 0;
    // Example: a reference time of 12,345,678 gives 1234 ms.
    ms = t / 10000;
    return 1;
}

// -1 without a graph; otherwise the OAFilterState value: 0 stopped, 1 paused, 2 running. GetState
// waits at most 100 ms, and its result is not checked.
int CAbstractAudioinClass2::GetStatus()
{
    if (!m_pMC)
        return -1;
    OAFilterState state = State_Stopped;
    m_pMC->GetState(100, &state);
    return static_cast<int>(state);
}

int CAbstractAudioinClass2::GetIsRunning() { return GetStatus() == State_Running ? 1 : 0; }

// Takes one event from the graph's queue, waiting at most 10 ms. Returns 0 when there is none. The
// event's parameters are freed before returning, so only their raw values reach the caller.
int CAbstractAudioinClass2::GetEvent(long& code, __int64* param1, __int64* param2)
{
    code = 0;
    if (!m_pME)
        return 0;
    LONG c = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (m_pME->GetEvent(&c, &p1, &p2, 10) != S_OK)
        return 0;
    code = c;
    if (param1)
        *param1 = p1;
    if (param2)
        *param2 = p2;
    m_pME->FreeEventParams(c, p1, p2);
    return 1;
}

CFileName CAbstractAudioinClass2::GetRecorderFileName()
{
    if (!m_pFileSink)
        return CFileName();
    LPOLESTR name = nullptr;
    // GetCurFile allocates the name with the COM task allocator, so it is freed with CoTaskMemFree
    // once copied.
    if (FAILED(m_pFileSink->GetCurFile(&name, nullptr)) || !name)
        return CFileName();
    const CString file = FromWide(name);
    CoTaskMemFree(name);
    return CFileName(file);
}

int CAbstractAudioinClass2::GetRecorderData(CWave2& wave, int)
{
    if (!m_pFileSink)
        return 0;
    CFileName file = GetRecorderFileName();
    // A file moved to its target at the stop is read there.
    if (!file.Exist() && !m_strTargetFile.IsEmpty())
        file = CFileName(m_strTargetFile);
    // The length read is GetDuration's milliseconds at the time of the call.
    return wave.AddAudioDataFromFile(file, static_cast<UINT>(GetDuration()));
}

// m_nSampleRate is set by BuildGraph only when the onset filter was in the graph.
int CAbstractAudioinClass2::GetSampleRate(DWORD& rate)
{
    if (!m_pOnsetDetect)
        return 0;
    rate = m_nSampleRate;
    return 1;
}

// --- The onset filter -------------------------------------------------------------------------

template <class F> int CAbstractAudioinClass2::CallOnset(F call)
{
    // Returns 1 whenever the onset interface is obtained, whatever the call itself returns. m_hr
    // keeps the QueryInterface result.
    if (!m_pOnsetDetect)
        return 0;
    IOnsetDetect* onset = nullptr;
    m_hr = m_pOnsetDetect->QueryInterface(IID_IOnsetDetect, reinterpret_cast<void**>(&onset));
    if (FAILED(m_hr) || !onset)
        return 0;
    call(onset);
    onset->Release();
    return 1;
}

// The pointers are passed through unchanged to the onset filter's SetParameters.
int CAbstractAudioinClass2::SetODS(double* a, double* b, double* c, double* d, int* e, double* f)
{
    return CallOnset([&](IOnsetDetect* o) { return o->SetParameters(a, b, c, d, e, f); });
}

int CAbstractAudioinClass2::LockODS(int lock)
{
    return CallOnset([&](IOnsetDetect* o) { return o->Lock(lock); });
}

int CAbstractAudioinClass2::SetGain(double* gain)
{
    return CallOnset([&](IOnsetDetect* o) { return o->SetGain(gain); });
}

int CAbstractAudioinClass2::GetNormalizeGainFactor(double* factor)
{
    return CallOnset([&](IOnsetDetect* o) { return o->GetNormalizeGain(factor); });
}

int CAbstractAudioinClass2::SetLogFile(const char* path)
{
    return CallOnset([&](IOnsetDetect* o) { return o->SetLogFile(path); });
}
