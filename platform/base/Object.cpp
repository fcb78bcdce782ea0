/*
 * Keeps the process-wide list of run-time classes, together with the behaviour CRuntimeClass and
 * CObject share. Each ClassRegistration adds its class when constructed and removes it when
 * destroyed, under one mutex. FromName searches the list from the newest entry;
 * CreateObject(name), Load and the archive's reading find classes through it. Store and Load write
 * and read a class's name record in an archive, and CDumpContext prints diagnostics to stderr.
 */
#include "platform/base/Object.h"

#include "platform/base/Archive.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Function-local statics: registrations run from static initialisers of many shared libraries,
// in an order nobody controls.
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::vector<CRuntimeClass*>& Registry()
{
    static std::vector<CRuntimeClass*> classes;
    return classes;
}

} // namespace

namespace pellix {

ClassRegistration::ClassRegistration(CRuntimeClass* pClass) : m_pClass(pClass)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().push_back(pClass);
}

// Searches from the end and removes one entry, the newest holding this pointer; entries with the
// same name but another record are left in place.
ClassRegistration::~ClassRegistration()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& classes = Registry();
    for (auto it = classes.end(); it != classes.begin();) {
        --it;
        if (*it == m_pClass) {
            classes.erase(it);
            break;
        }
    }
}

// The callback runs on a copy made under the lock, with the lock released. It may therefore call
// FromName or register classes without deadlocking on the non-recursive mutex; classes added
// meanwhile are not visited.
void ForEachRegisteredClass(void (*f)(CRuntimeClass*, void*), void* context)
{
    std::vector<CRuntimeClass*> snapshot;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        snapshot = Registry();
    }
    for (CRuntimeClass* c : snapshot)
        f(c, context);
}

CObject* ReadObjectOf(CArchive& ar, const CRuntimeClass* pClassRequested)
{
    return ar.ReadObject(pClassRequested);
}

} // namespace pellix

CObject::~CObject() { CArchive::ObjectDestroyed(this); }

// ---------------------------------------------------------------------------------------------
// CRuntimeClass

CObject* CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == nullptr)
        return nullptr;
    // Running out of memory in the class's factory gives null instead of an exception; other
    // exceptions pass through.
    try {
        return m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (pBaseClass == nullptr)
        return FALSE;
    // The class itself counts: c starts at this, then follows GetBaseClass until it reaches
    // CObject's null base.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->GetBaseClass()) {
        if (c == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    const auto& classes = Registry();
    // Newest first, so the library registered last wins a duplicate name.
    for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
        if (std::strcmp((*it)->m_lpszClassName, lpszClassName) == 0)
            return *it;
    }
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    const size_t len = std::strlen(m_lpszClassName);
    // Example: a class "CFoo" with schema 2 writes WORD 2, WORD 4 and the four bytes "CFoo", with
    // no terminator. The & 0xFFFF drops VERSIONABLE_SCHEMA from the stored number.
    ar << static_cast<WORD>(m_wSchema & 0xFFFF) << static_cast<WORD>(len);
    ar.Write(m_lpszClassName, static_cast<UINT>(len));
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD schema = 0;
    WORD len = 0;
    ar >> schema >> len;
    if (pwSchemaNum)
        *pwSchemaNum = schema;
    // Class names are short; a longer one is a broken file, not a reason to allocate.
    char name[64];
    // After this check len is at most 63, so the terminator at name[len] stays inside the buffer.
    if (len >= sizeof(name) || ar.Read(name, len) != len)
        return nullptr;
    name[len] = '\0';
    return FromName(name);
}

// ---------------------------------------------------------------------------------------------
// CObject

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFFu, nullptr, nullptr};
// CObject registers itself the same way the IMPLEMENT_ macros register other classes.
static pellix::ClassRegistration pellixRegistration_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetThisClass() { return &classCObject; }
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext& dc) const
{
    // Prints, for instance, "a CObject at " followed by the address and a newline.
    dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << static_cast<const void*>(this) << "\n";
}

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    return (pObject != nullptr && pObject->IsKindOf(pClass)) ? pObject : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CDumpContext

CDumpContext& CDumpContext::operator<<(LPCSTR s)
{
    // A null string prints as "(null)".
    std::fputs(s ? s : "(null)", stderr);
    return *this;
}
CDumpContext& CDumpContext::operator<<(int n)
{
    std::fprintf(stderr, "%d", n);
    return *this;
}
CDumpContext& CDumpContext::operator<<(unsigned int n)
{
    std::fprintf(stderr, "%u", n);
    return *this;
}
CDumpContext& CDumpContext::operator<<(long long n)
{
    std::fprintf(stderr, "%lld", n);
    return *this;
}
CDumpContext& CDumpContext::operator<<(double d)
{
    std::fprintf(stderr, "%g", d);
    return *this;
}
CDumpContext& CDumpContext::operator<<(const void* p)
{
    std::fprintf(stderr, "%p", p);
    return *this;
}
