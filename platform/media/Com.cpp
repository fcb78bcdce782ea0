/*
 * Provides the component runtime the sound graph is reached through. Classes come from a
 * process-wide table of creators keyed by GUID and guarded by a mutex, or from in-process server
 * entries in the machine hive. CoCreateInstance checks the table first, then the hive: it loads
 * the named library and asks its DllGetClassObject for a class factory. BSTRs carry a 4-byte
 * byte-length prefix ahead of the text. Variants free the strings and GUIDs they own when cleared.
 */
#include "platform/media/Com.h"

#include "platform/base/Guid.h"
#include "platform/base/Registry.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pellix::media {
namespace {

// Ordering by raw bytes gives the map a consistent total order over GUIDs.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// Function-local statics are built on first use, so classes that register themselves while a
// library loads never meet an unconstructed table.
std::mutex& ClassMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::map<GUID, ClassCreator, GuidLess>& Classes()
{
    static std::map<GUID, ClassCreator, GuidLess> classes;
    return classes;
}

std::string ClassKey(REFCLSID clsid)
{
    return std::string("SOFTWARE\\Classes\\CLSID\\") + static_cast<const char*>(GuidToString(clsid));
}

std::string ServerKey(REFCLSID clsid)
{
    return ClassKey(clsid) + "\\InprocServer32";
}

// The registered library's path, or empty.
std::string RegisteredServer(REFCLSID clsid)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, ServerKey(clsid).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    // The size leaves one spare byte, so the zeroed buffer stays terminated even when the value
    // fills it, and strnlen bounds the length.
    char path[1024] = {};
    DWORD size = sizeof(path) - 1;
    DWORD type = 0;
    const LONG rc = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return std::string(path, strnlen(path, sizeof(path)));
}

} // namespace

void RegisterPlatformClass(REFCLSID clsid, ClassCreator create)
{
    std::lock_guard lock(ClassMutex());
    // Registering the same class again replaces the earlier creator.
    Classes()[clsid] = create;
}

BOOL RegisterInprocServer(REFCLSID clsid, const char* libraryPath)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, ServerKey(clsid).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return FALSE;
    // The written size includes the terminator: "a.so" is stored as 5 bytes.
    const LONG rc = RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(libraryPath),
                                  static_cast<DWORD>(std::strlen(libraryPath) + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL UnregisterInprocServer(REFCLSID clsid)
{
    // Removes the whole class key, including InprocServer32 and anything else under it.
    return RegDeleteTree(HKEY_LOCAL_MACHINE, ClassKey(clsid).c_str()) == ERROR_SUCCESS;
}

} // namespace pellix::media

using namespace pellix::media;

namespace {
std::atomic<int> g_initCount{0};
}

HRESULT CoInitialize(void*)
{
    return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD)
{
    // Only the first call returns S_OK; later calls return S_FALSE. The count does not gate
    // CoCreateInstance.
    return ++g_initCount == 1 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // The guard keeps unbalanced calls from driving the count below zero.
    if (g_initCount > 0)
        --g_initCount;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    // Any context without an in-process flag, for example CLSCTX_LOCAL_SERVER alone, is reported
    // as not registered.
    if (!(dwClsContext & CLSCTX_INPROC))
        return REGDB_E_CLASSNOTREG;
    // The creator is copied out under the lock and called after it is released, so a creator that
    // itself calls CoCreateInstance does not deadlock on the non-recursive mutex.
    ClassCreator create = nullptr;
    {
        std::lock_guard lock(ClassMutex());
        auto it = Classes().find(rclsid);
        if (it != Classes().end())
            create = it->second;
    }
    if (create)
        return create(riid, ppv);

    const std::string path = RegisteredServer(rclsid);
    if (path.empty())
        return REGDB_E_CLASSNOTREG;
    // Loaded once and kept: objects of the library may outlive any one caller.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return REGDB_E_CLASSNOTREG;
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(library, "DllGetClassObject"));
    if (!getClassObject)
        return REGDB_E_CLASSNOTREG;
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(rclsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr) || !factory)
        return FAILED(hr) ? hr : CLASS_E_CLASSNOTAVAILABLE;
    hr = factory->CreateInstance(nullptr, riid, ppv);
    factory->Release();
    return hr;
}

void* CoTaskMemAlloc(size_t cb)
{
    // A zero-byte request allocates one byte, so a successful call never yields null.
    return std::malloc(cb ? cb : 1);
}

void CoTaskMemFree(void* pv)
{
    std::free(pv);
}

// A BSTR is preceded by its length in bytes (4 bytes), as the platform lays it out.
BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    size_t n = 0;
    while (psz[n])
        ++n;
    // The layout is the 4-byte prefix, n characters, then the terminator. The caller gets a
    // pointer just past the prefix.
    auto* block = static_cast<uint8_t*>(std::malloc(4 + (n + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(n * sizeof(OLECHAR));
    std::memcpy(block, &bytes, 4);
    auto* text = reinterpret_cast<OLECHAR*>(block + 4);
    std::memcpy(text, psz, (n + 1) * sizeof(OLECHAR));
    return text;
}

void SysFreeString(BSTR bstr)
{
    // Steps back over the prefix to the pointer malloc returned.
    if (bstr)
        std::free(reinterpret_cast<uint8_t*>(bstr) - 4);
}

UINT SysStringLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<uint8_t*>(bstr) - 4, 4);
    // Converts the stored byte count back into characters; the terminator is not counted.
    return bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANT* pvarg)
{
    if (pvarg) {
        std::memset(pvarg, 0, sizeof(VARIANT));
        pvarg->vt = VT_EMPTY;
    }
}

HRESULT VariantClear(VARIANT* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    // Only BSTR and CLSID values own memory; every other type is simply reset.
    if (pvarg->vt == VT_BSTR)
        SysFreeString(pvarg->bstrVal);
    else if (pvarg->vt == VT_CLSID)
        CoTaskMemFree(pvarg->puuid);
    VariantInit(pvarg);
    return S_OK;
}

HRESULT StgCreateDocfile(const OLECHAR*, DWORD, DWORD, IStorage** ppstgOpen)
{
    if (ppstgOpen)
        *ppstgOpen = nullptr;
    // Compound files are not offered, so the out pointer is cleared and the call always fails.
    return E_NOTIMPL;
}
