/*
 * Wraps an audio-input engine loaded from a library at run time. LoadAPI binds its named entry
 * points; each long-returning wrapper forwards to one of them and returns kMissing when that entry
 * is unbound. UnloadAPI, also run by the destructor, frees the library and clears the pointers.
 * audioinOpen fills m_hAudioin, which most later calls pass on, so opening precedes start,
 * sampling and stop; audioinClose clears it. A present m_pLoop takes over the mic-mixer calls. The
 * microphone choice lists one mixer destination per wave-in device, fills a combo box and is kept
 * as the registry value "Mikrofon".
 */
#include "core/classes/audio/AbstractAudioinClass.h"

#include "platform/base/Registry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WinApp.h"

#include <cstring>

namespace {

CString AppKey() { return CString("SOFTWARE\\Morvath Applications\\") + AfxGetAppName(); }

CString Trimmed(const char* text)
{
    CString s(text);
    s.Trim();
    return s;
}

// Returned by every long-returning wrapper whose entry point is not bound.
constexpr long kMissing = 1000;

} // namespace

// Keeps one entry per wave-in device, leaving an empty text where the mixer query fails, so a
// text's index is its device number. Each text is the destination's target name, then " - ", then
// the line name.
std::vector<CString> AudioinMicrophoneTexts()
{
    std::vector<CString> texts;
    const UINT count = waveInGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        MIXERLINE line{};
        line.cbStruct = sizeof line;
        line.dwDestination = 0;
        if (mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(i)), &line,
                             MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_DESTINATION) == MMSYSERR_NOERROR)
            texts.push_back(Trimmed(line.Target.szPname) + " - " + Trimmed(line.szName));
        else
            texts.push_back(CString());
    }
    return texts;
}

CAbstractAudioinClass::CAbstractAudioinClass() = default;

CAbstractAudioinClass::~CAbstractAudioinClass() { UnloadAPI(); }

void CAbstractAudioinClass::ClearEntryPoints()
{
    m_pGetSamplingFrequency = nullptr;
    m_pOpen = nullptr;
    m_pClose = nullptr;
    m_pStart = nullptr;
    m_pStop = nullptr;
    m_pGetSamples = nullptr;
    m_pGetVersion = nullptr;
    m_pGetVolume = nullptr;
    m_pSetVolume = nullptr;
    m_pErrorGetString = nullptr;
    m_pEnableMicMixer = nullptr;
    m_pEnableLineMixer = nullptr;
}

BOOL CAbstractAudioinClass::LoadAPI(const CString& libraryPath)
{
    UnloadAPI();
    HMODULE module = LoadLibraryEx(libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return FALSE;
    // The deleter frees the module, so resetting m_Library is what unloads it.
    m_Library = std::shared_ptr<void>(module, [](void* m) { FreeLibrary(static_cast<HMODULE>(m)); });
    auto bind = [module](auto& slot, const char* name) {
        // Through a data pointer: the entry point's real type is the engine's, not FARPROC's.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
            reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    bind(m_pGetSamplingFrequency, "lhs_audioinGetSamplingFrequency");
    bind(m_pOpen, "lhs_audioinOpen");
    bind(m_pClose, "lhs_audioinClose");
    bind(m_pStart, "lhs_audioinStart");
    bind(m_pStop, "lhs_audioinStop");
    bind(m_pGetSamples, "lhs_audioinGetSamples");
    bind(m_pGetVersion, "lhs_audioinGetVersion");
    bind(m_pGetVolume, "lhs_audioinGetVolume");
    bind(m_pSetVolume, "lhs_audioinSetVolume");
    bind(m_pErrorGetString, "lhs_audioinErrorGetString");
    bind(m_pEnableMicMixer, "lhs_audioinEnableMicMixer");
    bind(m_pEnableLineMixer, "lhs_audioinEnableLineMixer");
    // The mic-mixer entry is not among the required ones, which is why EnableMicMixer and
    // FullDuplexHere test it themselves. Any other missing entry undoes the whole load.
    if (!APILoaded()) {
        UnloadAPI();
        return FALSE;
    }
    return TRUE;
}

BOOL CAbstractAudioinClass::APILoaded() const
{
    return m_pGetSamplingFrequency && m_pOpen && m_pClose && m_pStart && m_pStop && m_pGetSamples &&
                   m_pGetVersion && m_pGetVolume && m_pSetVolume && m_pErrorGetString && m_pEnableLineMixer
               ? TRUE
               : FALSE;
}

void CAbstractAudioinClass::UnloadAPI()
{
    // The loop thread gets WM_LOOP before the library goes.
    if (m_pLoop)
        m_pLoop->PostThreadMessage(CAudioLoop::WM_LOOP, 0, 0);
    // The pointers are cleared only when a library was held.
    if (m_Library) {
        m_Library.reset();
        ClearEntryPoints();
    }
}

long CAbstractAudioinClass::audioinOpen(DWORD value) { return m_pOpen ? m_pOpen(value, &m_hAudioin) : kMissing; }

long CAbstractAudioinClass::audioinClose()
{
    if (!m_pClose)
        return kMissing;
    const long result = m_pClose(m_hAudioin);
    // The handle is cleared even when the engine reports an error on close.
    m_hAudioin = nullptr;
    return result;
}

long CAbstractAudioinClass::audioinStart() { return m_pStart ? m_pStart(m_hAudioin) : kMissing; }
long CAbstractAudioinClass::audioinStop() { return m_pStop ? m_pStop(m_hAudioin) : kMissing; }

long CAbstractAudioinClass::audioinGetSamples(DWORD* count, void* buffer, _AUDIOIN_INFO* info)
{
    return m_pGetSamples ? m_pGetSamples(m_hAudioin, count, buffer, info) : kMissing;
}

long CAbstractAudioinClass::audioinGetSamplingFrequency(DWORD* out)
{
    return m_pGetSamplingFrequency ? m_pGetSamplingFrequency(m_hAudioin, out) : kMissing;
}

long CAbstractAudioinClass::audioinGetVersion(DWORD* out) { return m_pGetVersion ? m_pGetVersion(out) : kMissing; }

long CAbstractAudioinClass::audioinGetVolume(DWORD* out)
{
    return m_pGetVolume ? m_pGetVolume(m_hAudioin, out) : kMissing;
}

long CAbstractAudioinClass::audioinSetVolume(DWORD volume)
{
    return m_pSetVolume ? m_pSetVolume(m_hAudioin, volume) : kMissing;
}

CString CAbstractAudioinClass::audioinErrorGetString(long code)
{
    if (!m_pErrorGetString)
        return CString();
    const char* text = m_pErrorGetString(code);
    return text ? CString(text) : CString();
}

long CAbstractAudioinClass::audioOutSetLineVolume(int n, DWORD* p, int* q)
{
    return m_pEnableLineMixer ? m_pEnableLineMixer(n, q, p, q) : kMissing;
}

long CAbstractAudioinClass::EnableMicMixer(int a, int b, int* p, DWORD* q)
{
    // With a loop present, *p (0 for a null p) is the value enabled. The loop's result maps to 0
    // or 1008, and the engine is not called.
    if (m_pLoop)
        return m_pLoop->Enable(p ? *p : 0) ? 0 : 1008;
    if (!m_pEnableMicMixer)
        return kMissing;
    // Any non-zero engine result becomes kMissing.
    return m_pEnableMicMixer(a, b, p, q) == 0 ? 0 : kMissing;
}

BOOL CAbstractAudioinClass::FullDuplexHere()
{
    if (m_pLoop)
        return m_pLoop->Enable(FALSE);
    if (!m_pEnableMicMixer)
        return FALSE;
    int x = 0;
    DWORD y = 0;
    return m_pEnableMicMixer(1, 0, &x, &y) == 0 ? TRUE : FALSE;
}

INT_PTR CAbstractAudioinClass::FillComboBoxWithMic(CComboBox& box, const CString& chosen)
{
    box.ResetContent();
    int added = 0;
    // Devices whose text is empty are left out of the box.
    for (const CString& text : AudioinMicrophoneTexts()) {
        if (text.IsEmpty())
            continue;
        box.AddString(text);
        ++added;
    }
    // With no microphone, the box holds one disabled placeholder and -2 is returned.
    if (added == 0) {
        box.AddString(pellix::FromUtf8("<Kein Mikrofon verfügbar>"));
        box.SetCurSel(0);
        box.EnableWindow(FALSE);
        return -2;
    }
    // The default entry sits at index 0, so a found name's returned index counts it. A name not
    // found selects index 0 and returns -1.
    box.InsertString(0, pellix::FromUtf8("<Standardgerät>"));
    int match = -1;
    if (!chosen.IsEmpty())
        match = box.FindStringExact(-1, chosen);
    box.SetCurSel(match >= 0 ? match : 0);
    box.EnableWindow(TRUE);
    return match >= 0 ? match : -1;
}

int CAbstractAudioinClass::GetMixerFromName(CString name)
{
    if (name == pellix::FromUtf8("<Standardgerät>"))
        return -1;
    // With exactly one device, the name is not looked at.
    if (waveInGetNumDevs() == 1)
        return 0;
    // An empty name falls back to the stored one. name is a copy, so the caller's text is
    // unchanged.
    if (name.IsEmpty() && !GetUsedMicoName(name))
        return -1;
    const std::vector<CString> texts = AudioinMicrophoneTexts();
    // The index is the device number from AudioinMicrophoneTexts, which counts the empty entries
    // too.
    for (size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].IsEmpty() && texts[i] == name)
            return static_cast<int>(i);
    return -1;
}

BOOL CAbstractAudioinClass::GetUsedMicoName(CString& out)
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, AppKey(), KEY_READ) != ERROR_SUCCESS)
        return FALSE;
    char buffer[401] = {};
    // One byte fewer than the buffer holds, so the last byte always stays zero.
    ULONG size = 400;
    DWORD type = 0;
    if (key.QueryValue("Mikrofon", &type, buffer, &size) != ERROR_SUCCESS)
        return FALSE;
    // Only string values whose last byte read is a terminator are accepted.
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || buffer[size - 1] != '\0')
        return FALSE;
    out = buffer;
    return TRUE;
}

BOOL CAbstractAudioinClass::SetUsedMicoName(CString& name)
{
    CRegKey key;
    // Open creates nothing, so a missing application key makes this FALSE.
    if (key.Open(HKEY_LOCAL_MACHINE, AppKey(), KEY_WRITE) != ERROR_SUCCESS)
        return FALSE;
    return key.SetStringValue("Mikrofon", name) == ERROR_SUCCESS ? TRUE : FALSE;
}
