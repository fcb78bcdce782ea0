#pragma once
// Walking a filter's pins and the devices of a category, for the recording graph and its
// compressor list.
#include "platform/base/String.h"
#include "platform/media/DShow.h"

#include <vector>

namespace hearlo {

// Calls f(pin) for each pin of the direction, in order; stops when f returns false.
template <class F> HRESULT ForEachPin(IBaseFilter* filter, PIN_DIRECTION dir, F f)
{
    if (!filter)
        return E_POINTER;
    IEnumPins* pins = nullptr;
    HRESULT hr = filter->EnumPins(&pins);
    if (FAILED(hr) || !pins)
        return FAILED(hr) ? hr : E_FAIL;
    IPin* pin = nullptr;
    bool go = true;
    while (go && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION d = PINDIR_INPUT;
        if (SUCCEEDED(pin->QueryDirection(&d)) && d == dir)
            go = f(pin);
        pin->Release();
    }
    pins->Release();
    return S_OK;
}

// A device's friendly name and its moniker (one reference held).
struct Device {
    CString name;
    IMoniker* moniker;
};

// Takes every moniker of the enumeration that has a friendly name, in the enumerator's order.
inline void ReadMonikers(IEnumMoniker* monikers, std::vector<Device>& out)
{
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        IPropertyBag* bag = nullptr;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
            VARIANT var;
            VariantInit(&var);
            if (SUCCEEDED(bag->Read(u"FriendlyName", &var, nullptr)) && var.vt == VT_BSTR) {
                out.push_back({var.bstrVal ? pellix::FromUtf16(std::u16string_view(var.bstrVal)) : CString(), moniker});
                moniker = nullptr;
            }
            VariantClear(&var);
            bag->Release();
        }
        pellix::media::SafeRelease(moniker);
    }
}

inline void ReleaseDevices(std::vector<Device>& devices)
{
    for (Device& d : devices)
        pellix::media::SafeRelease(d.moniker);
    devices.clear();
}

} // namespace hearlo
