// The compressor list of a recording object, the stored choice and the automatic one.
#include "hearlo/AbstractAudioinClass2.h"

#include "core/classes/app/WinAppEx.h"
#include "hearlo/SettingText_p.h"
#include "core/classes/app/CompanyKey.h"
#include "hearlo/GraphEnum_p.h"
#include "platform/base/Collections.h"
#include "platform/base/Registry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WinApp.h"

#include <cstdlib>

using pellix::media::SafeRelease;

namespace {

using pellix::LoadText;

// The compressors tried first, in order: name; rate; byte rate.
constexpr const char* kPreferred[] = {"MPEG Layer-3;24000 Hz;56000", "WMAudio Encoder DMO;32000;56000"};

// True for two or more channels when stereo is asked and for fewer than two otherwise. A format
// without a readable block reports 0xFFFF channels, so it always counts as stereo here.
bool LayoutFits(const CDSCodecFormat& f, bool stereo) { return stereo ? f.NumberOfChannels() >= 2 : f.NumberOfChannels() < 2; }

} // namespace

// Appends to m_arCodecs a first entry without a moniker, then every audio compressor whose filter
// yields at least one kept format. Returns 1 with the count in m_strCodecInfo, or 0 with the
// failing step there. Entries are added to whatever m_arCodecs already holds.
int CAbstractAudioinClass2::BuildCodecArray()
{
    m_strCodecInfo.Empty();
    CWinAppEx* app = AfxGetAppEx();
    // A missing app object does not stop the build; only an app that reports DirectX use as off
    // does.
    if (app && !app->GetUseDirectX()) {
        m_strCodecInfo = "DirectX Benutzung abgestellt";
        return 0;
    }
    // Pushed before any enumeration step, so this entry stays even when a later step fails. It has
    // no moniker and therefore no formats. GetCodec returns 0 when the stored name equals this
    // same text.
    m_arCodecs.push_back(new CDSCodec(LoadText(28507), nullptr));
    ICreateDevEnum* devEnum = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devEnum)))) {
        m_strCodecInfo = "CoCreateInstance CLSID_SystemDeviceEnum";
        return 0;
    }
    IEnumMoniker* monikers = nullptr;
    const HRESULT hr = devEnum->CreateClassEnumerator(CLSID_AudioCompressorCategory, &monikers, 0);
    // Only the category enumerator is needed from here, so the device enumerator is released at
    // once.
    devEnum->Release();
    if (FAILED(hr)) {
        m_strCodecInfo = "CreateClassEnumerator CLSID_AudioCompressorCategory";
        return 0;
    }
    std::vector<hearlo::Device> devices;
    // CreateClassEnumerator can succeed with S_FALSE and no enumerator when the category is empty,
    // hence the null check.
    if (monikers)
        hearlo::ReadMonikers(monikers, devices);
    SafeRelease(monikers);
    for (const hearlo::Device& d : devices) {
        // The CDSCodec constructor adds its own reference to the moniker, so ReleaseDevices below
        // can drop the list's references.
        auto* codec = new CDSCodec(d.name, d.moniker);
        // A compressor without any kept format could never be chosen, so it is deleted rather than
        // listed.
        if (codec->BuildCodecFormatArray() > 0)
            m_arCodecs.push_back(codec);
        else
            delete codec;
    }
    hearlo::ReleaseDevices(devices);
    // The count includes the entry without a moniker.
    m_strCodecInfo.Format("Zahl der Codecs: %d", static_cast<int>(m_arCodecs.size()));
    return 1;
}

// Prefers the stored choice if it is still in the list. Returns 0 when the stored name is the
// first entry's text. Otherwise falls back to the automatic search for a mono format of at least
// 24000 Hz.
int CAbstractAudioinClass2::GetCodec(CDSCodec*& codec, CDSCodecFormat*& format)
{
    codec = nullptr;
    format = nullptr;
    CString name, formatText;
    // GetUsedCodec reports success only when a format text was read, so a stored name alone leads
    // straight to the automatic search.
    if (GetUsedCodec(name, formatText)) {
        if (name == LoadText(28507))
            return 0;
        if (FindCodec(name, formatText, codec, format))
            return 1;
    }
    return FindBestCodec(0, 24000, codec, format);
}

// nStereo 0 asks for mono, 1 for stereo, any other value accepts either in Stage 2 but means mono
// in Stage 1. Returns 1 with both outputs set, or 0 with both null.
int CAbstractAudioinClass2::FindBestCodec(int nStereo, int nMinRate, CDSCodec*& codec, CDSCodecFormat*& format)
{
    codec = nullptr;
    format = nullptr;
    // Stage 1: the preferred compressors.
    for (const char* entry : kPreferred) {
        CString text(entry);
        // Worked example for "MPEG Layer-3;24000 Hz;56000": a is 12, b is 21, and the rate text
        // "24000 Hz" reads as 24000 because atoi stops at the space.
        const int a = text.Find(';');
        const int b = text.Find(';', a + 1);
        const CString name = text.Left(a);
        const int rate = std::atoi(text.Mid(a + 1, b - a - 1));
        const int bytes = std::atoi(text.Mid(b + 1));
        // Falls back inside FindCodec to another byte rate at the same sample rate before trying
        // the next preferred entry.
        if (FindCodec(name, nStereo == 1 ? 1 : 0, rate, bytes, codec, format))
            return 1;
    }
    // Stage 2: the highest byte rate at or above the minimum rate, stepping the minimum down.
    for (int minimum = nMinRate; minimum > 0; minimum -= 100) {
        for (CDSCodec* c : m_arCodecs) {
            // PCM is skipped by its exact name.
            if (c->m_strName == "PCM")
                continue;
            for (int i = 0; i < c->GetSize(); ++i) {
                CDSCodecFormat* f = c->GetAt(i);
                const WORD channels = f->NumberOfChannels();
                const bool fits = (nStereo != 0 && channels >= 2) || (nStereo != 1 && channels < 2);
                const WORD bits = f->BitsPerSample();
                // A bit depth of 0 passes, 1 to 15 are rejected. With nMinRate 24000 the first
                // pass needs 24000 Hz or more; each empty pass lowers the minimum by 100, and
                // nothing at 100 Hz or more gives 0.
                if (!fits || (bits != 0 && bits < 16) || f->SamplesPerSecond() < static_cast<DWORD>(minimum))
                    continue;
                // Across all codecs the highest byte rate wins; on a tie the first one found
                // stays.
                if (!format || f->BytesPerSec() > format->BytesPerSec()) {
                    codec = c;
                    format = f;
                }
            }
        }
        if (format)
            return 1;
    }
    return 0;
}

// Codecs of that name are tried in list order. A codec whose formats miss the layout or the rate
// lets the search go on to a later codec of the same name.
int CAbstractAudioinClass2::FindCodec(const CString& name, int nStereo, int rate, int bytesPerSec, CDSCodec*& codec,
                                      CDSCodecFormat*& format)
{
    for (CDSCodec* c : m_arCodecs) {
        if (c->m_strName != name)
            continue;
        CDSCodecFormat* candidate = nullptr;
        for (int i = 0; i < c->GetSize(); ++i) {
            CDSCodecFormat* f = c->GetAt(i);
            if (!LayoutFits(*f, nStereo == 1) || f->SamplesPerSecond() != static_cast<DWORD>(rate))
                continue;
            if (f->BytesPerSec() == static_cast<DWORD>(bytesPerSec)) {
                codec = c;
                format = f;
                return 1;
            }
        }
        // None with exactly that byte rate: the first with a byte rate, unless a later one of
        // the same rate and byte rate follows.
        for (int i = 0; i < c->GetSize(); ++i) {
            CDSCodecFormat* f = c->GetAt(i);
            if (!LayoutFits(*f, nStereo == 1) || f->SamplesPerSecond() != static_cast<DWORD>(rate) || f->BytesPerSec() == 0)
                continue;
            if (!candidate) {
                candidate = f;
            } else if (f->BytesPerSec() == candidate->BytesPerSec()) {
                candidate = f;
                break;
            }
        }
        if (candidate) {
            codec = c;
            format = candidate;
            return 1;
        }
    }
    return 0;
}

// Compares against FormatAsString exactly, so any change to that text makes earlier stored choices
// stop matching.
int CAbstractAudioinClass2::FindCodec(const CString& name, const CString& formatText, CDSCodec*& codec,
                                      CDSCodecFormat*& format)
{
    for (CDSCodec* c : m_arCodecs) {
        if (c->m_strName != name)
            continue;
        for (int i = 0; i < c->GetSize(); ++i) {
            if (c->GetAt(i)->FormatAsString() == formatText) {
                codec = c;
                format = c->GetAt(i);
                return 1;
            }
        }
    }
    return 0;
}

// Reads from the company application key in HKEY_LOCAL_MACHINE. A missing Codec value leaves name
// empty. The result is 1 only when CodecFormatName was read, and 0 with m_strLastError set when
// the key cannot be opened.
int CAbstractAudioinClass2::GetUsedCodec(CString& name, CString& formatText)
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath(), KEY_READ) != ERROR_SUCCESS) {
        m_strLastError = LoadText(28515);
        return 0;
    }
    if (!hearlo::ReadSettingText(key, "Codec", name))
        name.Empty();
    return hearlo::ReadSettingText(key, "CodecFormatName", formatText) ? 1 : 0;
}

// The result of writing Codec is not checked; the return value reflects only the CodecFormatName
// write.
int CAbstractAudioinClass2::SetUsedCodec(const CString& name, const CString& formatText)
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath(), KEY_WRITE) != ERROR_SUCCESS) {
        m_strLastError = LoadText(28514);
        return 0;
    }
    key.SetStringValue("Codec", name);
    return key.SetStringValue("CodecFormatName", formatText) == ERROR_SUCCESS ? 1 : 0;
}

// The callback returns true, so every output pin gets the type. The result is 1 if any stream
// configuration accepted it.
int CAbstractAudioinClass2::SetFilterFormat(AM_MEDIA_TYPE* type, IBaseFilter* filter)
{
    if (!type || !filter)
        return 0;
    int accepted = 0;
    hearlo::ForEachPin(filter, PINDIR_OUTPUT, [&](IPin* pin) {
        IAMStreamConfig* config = nullptr;
        if (SUCCEEDED(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)))) {
            if (SUCCEEDED(config->SetFormat(type)))
                accepted = 1;
            config->Release();
        }
        return true;
    });
    return accepted;
}

// Adds to the list without clearing it, filtered by allowed when given. SelectString matches the
// first item beginning with selected; when none matches, the first item is selected.
int CAbstractAudioinClass2::FillComboBoxWithCodecs(CComboBox& list, const CString& selected, const CStringList* allowed)
{
    int added = 0;
    for (CDSCodec* c : m_arCodecs) {
        if (allowed && !allowed->Find(c->m_strName))
            continue;
        list.AddString(c->m_strName);
        ++added;
    }
    if (!added)
        return 0;
    if (list.SelectString(-1, selected) < 0)
        list.SetCurSel(0);
    return 1;
}

int CAbstractAudioinClass2::FillComboBoxWithCodecFormats(CComboBox& list, const CString& codecName,
                                                         const CString& selected)
{
    for (CDSCodec* c : m_arCodecs)
        if (c->m_strName == codecName)
            return FillComboBoxWithCodecFormats(list, c, selected);
    return 0;
}

int CAbstractAudioinClass2::FillComboBoxWithCodecFormats(CComboBox& list, CDSCodec* codec, const CString& selected)
{
    // Cleared first, unlike the codec list, so repeated calls never pile up entries.
    list.ResetContent();
    for (int i = 0; codec && i < codec->GetSize(); ++i)
        list.AddString(codec->GetAt(i)->FormatAsString());
    if (list.GetCount() == 0) {
        list.EnableWindow(FALSE);
        return 0;
    }
    list.EnableWindow(TRUE);
    // An exact match is required here; when there is none, the first format is selected.
    const int found = list.FindStringExact(-1, selected);
    list.SetCurSel(found >= 0 ? found : 0);
    return 1;
}
