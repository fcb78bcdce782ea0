#pragma once
// The component basics the sound graph is reached through: IUnknown, class factories,
// CoCreateInstance, task memory, BSTR and VARIANT for property bags.
//
// CoCreateInstance finds a class among the platform's own (the graph and its filters register
// themselves) and then in the machine hive, as in-process servers are registered:
// "SOFTWARE\Classes\CLSID\{id}\InprocServer32", default value the library's path; the library
// exports DllGetClassObject. Else REGDB_E_CLASSNOTREG. Libraries are loaded once and stay.
// There are no apartments, marshalling or compound files: CoInitialize(Ex) counts calls and
// succeeds, the running-object table does nothing, StgCreateDocfile gives E_NOTIMPL.
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154u))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110u))
#define CLASS_E_CLASSNOTAVAILABLE (static_cast<HRESULT>(0x80040111u))
#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0u))
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106u))

#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)
#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u

#define STGM_READ 0x0u
#define STGM_WRITE 0x1u
#define STGM_READWRITE 0x2u
#define STGM_SHARE_EXCLUSIVE 0x10u
#define STGM_CREATE 0x1000u
#define STGM_TRANSACTED 0x10000u

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};

// {00000000-0000-0000-C000-000000000046}, {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

HRESULT CoInitialize(void* pvReserved);
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
void* CoTaskMemAlloc(size_t cb);
void CoTaskMemFree(void* pv);
// Exported by an in-process server library.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID rclsid, REFIID riid, void** ppv);

// --- strings and variants of property bags ---

typedef OLECHAR* BSTR;
BSTR SysAllocString(const OLECHAR* psz);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);

typedef unsigned short VARTYPE;
#define VT_EMPTY 0
#define VT_I4 3
#define VT_BSTR 8
#define VT_CLSID 72

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONG lVal;
        BSTR bstrVal;
        CLSID* puuid;
        LONGLONG llVal;
    };
};
void VariantInit(VARIANT* pvarg);
HRESULT VariantClear(VARIANT* pvarg);

// --- compound files: not offered ---

struct IStorage;
HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);

namespace pellix::media {

// How a platform class makes an object (asked for one interface).
using ClassCreator = HRESULT (*)(REFIID riid, void** ppv);
// Registers a platform class; the graph's classes register themselves when the library loads.
void RegisterPlatformClass(REFCLSID clsid, ClassCreator create);

// Writes the registration of an in-process server into the machine hive (the build, the install
// rule and tests use it). TRUE on success.
BOOL RegisterInprocServer(REFCLSID clsid, const char* libraryPath);
BOOL UnregisterInprocServer(REFCLSID clsid);

// Small helpers for our own objects.
template <class T> void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Hands out one interface of an object: stores it and counts the new reference.
template <class I> HRESULT HandOut(I* object, void** ppv)
{
    *ppv = object;
    object->AddRef();
    return S_OK;
}

// IUnknown for a small object that offers one interface: a reference count that deletes the
// object at zero, and QueryInterface for IUnknown and Iid.
template <class I, const IID& Iid> class ComObject : public I {
public:
    virtual ~ComObject() = default;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == Iid)
            return HandOut(static_cast<I*>(this), ppv);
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

private:
    std::atomic<ULONG> m_refs{1};
};

// Next, Skip and Reset of an enumerator, over what the object counts (Count) and hands out
// (At: the item at an index, with the reference or allocation the caller receives).
template <class I, const IID& Iid, class Out> class ComCursor : public ComObject<I, Iid> {
public:
    HRESULT Next(ULONG count, Out* items, ULONG* fetched) override
    {
        if (!items)
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_index < Count())
            items[n++] = At(m_index++);
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        m_index += count;
        return m_index <= Count() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_index = 0;
        return S_OK;
    }

protected:
    virtual size_t Count() const = 0;
    virtual Out At(size_t index) = 0;

private:
    size_t m_index = 0;
};

// An enumerator over a fixed list of objects. It owns one reference to each (taken over from its
// maker) and hands out a new one with every item Next gives.
template <class I, const IID& Iid, class Item, class Out = Item> class ComEnum : public ComCursor<I, Iid, Out*> {
public:
    explicit ComEnum(std::vector<Item*> items) : m_items(std::move(items)) {}
    ~ComEnum() override
    {
        for (auto* item : m_items)
            item->Release();
    }

protected:
    size_t Count() const override { return m_items.size(); }
    Out* At(size_t index) override
    {
        m_items[index]->AddRef();
        return m_items[index];
    }

private:
    std::vector<Item*> m_items;
};

} // namespace pellix::media
