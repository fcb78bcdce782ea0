#pragma once
// The recording interface of speech input: one capture graph (capture device -> onset filter ->
// compressor -> WAV destination -> file writer, or -> null renderer for level monitoring, or a
// sound file as source) that records into a file and has the onset filter report voice onsets
// to a window. Every failure leaves a German text in m_strLastError, followed by the graph's
// description of the failing result. Windows that record carry it as a second base class.
//
// Settings live under the machine hive's application key: "Mikrofon", "MikrofonAnschluss",
// "MicEmpf_<microphone>_<pin>" (blanks removed), "Codec" and "CodecFormatName".
#include "hearlo/DSCodec.h"

#include "platform/base/String.h"
#include "platform/base/Thread.h" // WM_USER
#include "platform/base/WinTypes.h"
#include "platform/media/DShow.h"

#include <memory>
#include <vector>

class CComboBox;
class CFileName;
class CListBox;
class CStringList;
class CWave2;
class CWnd;

class CAbstractAudioinClass2 {
public:
    // The message the graph's events reach the window given to SetEventHandler with; lParam is
    // this object.
    static constexpr UINT kGraphEventMessage = WM_USER + 101;

    explicit CAbstractAudioinClass2(int bBuildCodecs = 1);
    // Releases a graph still held and deletes the temporary recording file.
    virtual ~CAbstractAudioinClass2();
    CAbstractAudioinClass2(const CAbstractAudioinClass2&) = delete;
    CAbstractAudioinClass2& operator=(const CAbstractAudioinClass2&) = delete;

    // --- Graph
    HRESULT GetInterfaces();
    void FreeInterfaces();
    HRESULT ResetCapture();
    HRESULT DestroyCaptureStream();
    void ReleaseCapture();
    // bRecord 0 builds the level-monitoring graph (null renderer); dwOnsetMode 0xFFFFFFFF
    // leaves the onset filter out of the graph. Negative on failure, with m_strLastError set.
    HRESULT BuildGraph(int bRecord, DWORD dwOnsetMode, CString strFile, CString strSource);
    int SetEventHandler(CWnd* wnd);
    void EnableGraphReferenceClock(int enable);
    // No compound files here: E_NOTIMPL.
    HRESULT SaveGraphFile(IGraphBuilder* graph, LPCWSTR path);
    HRESULT AddToRot(IUnknown*, DWORD*) { return 0; }
    void RemoveFromRot(DWORD) {}

    // --- Errors
    static CString GetErrorCodeText(HRESULT hr);
    CString GetLastError() const;
    void ClearLastError() { m_hr = 0; }

    // --- Device
    HRESULT InitInputDevice();
    HRESULT InitInputDevice(const CString& microphone, const CString& pin);
    HRESULT InitDevice(REFCLSID category, const CString& name);
    HRESULT ActivateInputPin(const CString& pin);
    HRESULT ActivateSelectedInputPin(CComboBox& pins);
    int GetUsedMicoName(CString& microphone, CString& pin, DWORD& sensitivity);
    int SetUsedMicoName(const CString& microphone, const CString& pin, DWORD sensitivity);
    CString GetStandardDevicename();
    int GetVolume(double& level);
    int SetVolume(double level);
    int audioinGetVolume(DWORD& value);
    int audioinSetVolume(DWORD value);
    int EnableMicMixer() { return 0; }
    IBaseFilter* LoadMP3(LPCWSTR path);

    // --- Pins
    static HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION dir, const CString& name, IPin** pin);
    static HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION dir, int index, IPin** pin);
    static HRESULT GetPinCount(IBaseFilter* filter, PIN_DIRECTION dir, const CString& patterns, int& count);
    static int TestPinNameFilter(const CString& name, const CString& patterns);
    static HRESULT EnumPinsOnFilter(IBaseFilter* filter, PIN_DIRECTION dir, CComboBox* list, const CString& patterns,
                                    std::vector<CString>* names = nullptr);

    // --- Lists for dialogs
    int FillComboBoxWithMic(CComboBox& list, const CString& selected);
    int FillStringListWithMic(CStringList& list);
    // nFilterMode 0 lists every input pin, 1 those passing m_strPinFilter, other values filter
    // only when at least one pin passes. The selected index, or a negative result with a text.
    int FillComboBoxWithInputPins(CComboBox& mics, CComboBox& pins, const CString& selectedPin, int nFilterMode);
    void ClearFilterListWithMoniker(CComboBox& list, int first);
    // The friendly names of a device category (or of an enumeration), each with its moniker as
    // item data; "<< No entries >>" (no item data) for an empty category. The string-list forms
    // drop that entry. S_FALSE for an empty category.
    HRESULT EnumFiltersWithMonikerToList(REFCLSID category, CComboBox& list);
    HRESULT EnumFiltersWithMonikerToStringList(REFCLSID category, CStringList& list);
    HRESULT EnumFiltersAndMonikersToList(IEnumMoniker* monikers, CComboBox& list);
    HRESULT EnumFiltersAndMonikersToStringList(IEnumMoniker* monikers, CStringList& list);
    // The list keeps a reference to the moniker (ClearFilterListWithMoniker releases it).
    void AddFilterToListWithMoniker(const CString& name, IMoniker* moniker, CComboBox& list);
    // An entry with a copy of the GUID as item data (owned by this object), or without a GUID
    // the name as "<name>" without item data.
    void AddFilterToList(const CString& name, const GUID* clsid, CListBox& list);
    // The names of the graph's filters, each cut to 255 characters; "<ERROR>" for an unreadable one.
    HRESULT AddGraphFiltersToList(IGraphBuilder* graph, CListBox& list);
    // Binds the first audio-input device as a filter and prints its device path.
    HRESULT EnumerateAudioInputFilters(IBaseFilter** filter);

    // --- Recording control
    int StartRecording(CString target);
    int StopRecording();
    int SetStartZeit();
    int SetStopZeit();
    int SetStartIndex() { return 0; }
    int GetDelay(double& seconds);
    int GetDelay(__int64& ms);
    __int64 GetDuration();
    __int64 GetCurrentPosition();
    int GetTime(__int64& ms);
    int GetStatus();
    int GetIsRunning();
    int GetEvent(long& code, __int64* param1, __int64* param2);
    int GetRecorderData(CWave2& wave, int clear);
    CFileName GetRecorderFileName();
    int GetSampleRate(DWORD& rate);

    // --- The onset filter: 0 without one
    int SetODS(double* a, double* b, double* c, double* d, int* e, double* f);
    int LockODS(int lock);
    int SetGain(double* gain);
    int GetNormalizeGainFactor(double* factor);
    int SetLogFile(const char* path);

    // --- Compressors
    int BuildCodecArray();
    int GetCodec(CDSCodec*& codec, CDSCodecFormat*& format);
    int FindBestCodec(int nStereo, int nMinRate, CDSCodec*& codec, CDSCodecFormat*& format);
    int FindCodec(const CString& name, int nStereo, int rate, int bytesPerSec, CDSCodec*& codec,
                  CDSCodecFormat*& format);
    int FindCodec(const CString& name, const CString& formatText, CDSCodec*& codec, CDSCodecFormat*& format);
    int GetUsedCodec(CString& name, CString& formatText);
    int SetUsedCodec(const CString& name, const CString& formatText);
    int SetFilterFormat(AM_MEDIA_TYPE* type, IBaseFilter* filter);
    int FillComboBoxWithCodecs(CComboBox& list, const CString& selected, const CStringList* allowed = nullptr);
    int FillComboBoxWithCodecFormats(CComboBox& list, const CString& codecName, const CString& selected);
    int FillComboBoxWithCodecFormats(CComboBox& list, CDSCodec* codec, const CString& selected);

    CString m_strLastError;
    CString m_strCodecInfo;
    IGraphBuilder* m_pGB = nullptr;
    IMediaControl* m_pMC = nullptr;
    IMediaEventEx* m_pME = nullptr;
    IMediaFilter* m_pMF = nullptr;
    IReferenceClock* m_pClock = nullptr;
    ICaptureGraphBuilder2* m_pCapture = nullptr;
    IBaseFilter* m_pInputDevice = nullptr;
    IBaseFilter* m_pFileWriter = nullptr;
    IBaseFilter* m_pWavDest = nullptr;
    IBaseFilter* m_pCodec = nullptr;
    IBaseFilter* m_pOnsetDetect = nullptr;
    IBaseFilter* m_pAcmWrapper = nullptr;
    IBaseFilter* m_pSource = nullptr;
    IMediaSeeking* m_pMS = nullptr;
    IReferenceClock* m_pSavedClock = nullptr;
    IFileSinkFilter2* m_pFileSink = nullptr;
    HWND m_hNotifyWnd = nullptr;
    DWORD m_dwNotifyParam = 0;
    // Milliseconds on the graph clock; 0 = not set.
    __int64 m_nStartZeit = 0;
    __int64 m_nStopZeit = 0;
    __int64 m_nRecordStart = 0;
    __int64 m_nRecordStop = 0;
    CString m_strInputPin;
    DWORD m_nSampleRate = 0;
    CString m_strPinFilter;
    CString m_strTempFile;
    CString m_strTargetFile;
    std::vector<CDSCodec*> m_arCodecs;
    HRESULT m_hr = 0;
    // The GUIDs AddFilterToList hands to lists as item data.
    std::vector<std::unique_ptr<GUID>> m_ListGuids;

    // The names the reading window knows the marks and its notify window by.
    __int64& m_nStepMark = m_nStartZeit;
    __int64& m_nOnsetMark = m_nStopZeit;
    __int64& m_nStartTime = m_nRecordStart;
    __int64& m_nStopTime = m_nRecordStop;
    // When set and m_hNotifyWnd is not, the onset filter posts to this window.
    CWnd* m_pNotifyWnd = nullptr;

    static DWORD m_dwROT_Entry;
    static int m_nInstanceCount;

private:
    HRESULT Fail(HRESULT hr, const char* text);
    IMediaSeeking* Seeking();
    template <class F> int CallOnset(F call);
};
