#pragma once
// CObject, run-time class information and the registry of classes known by name.
//
// Every class that takes part in run-time typing declares itself with one of
//   DECLARE_DYNAMIC(C)    type test only (IsKindOf, DYNAMIC_DOWNCAST)
//   DECLARE_DYNCREATE(C)  + creation by class (CRuntimeClass::CreateObject)
//   DECLARE_SERIAL(C)     + archive form with a schema (ar >> pC, WriteObject/ReadObject)
// in its class body, and the matching IMPLEMENT_DYNAMIC(C, Base) / IMPLEMENT_DYNCREATE(C, Base) /
// IMPLEMENT_SERIAL(C, Base, schema) in one source file. The IMPLEMENT_ macros also enter the class
// into the process-wide registry by name when the library holding them is loaded, and remove it
// when the library is unloaded; the archive looks classes up there while reading.
#include "platform/base/WinTypes.h"

class CObject;
class CArchive;
class CDumpContext;

// Schema value of a class that has no archive form.
inline constexpr UINT kNoSchema = 0xFFFF;
// Schema flag: the class reads every schema number and asks CArchive::GetObjectSchema.
#define VERSIONABLE_SCHEMA (0x80000000u)

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)(); // null: not creatable by class
    CRuntimeClass* (*m_pfnGetBaseClass)(); // null for CObject

    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    // A new object of this class, or null when the class is not creatable or memory runs out.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    BOOL IsSerializable() const { return (m_wSchema & ~VERSIONABLE_SCHEMA) != kNoSchema; }

    // Registry lookups by exact (case-sensitive) class name; null when unknown.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);

    // The new-class record of an archive: WORD schema, WORD name length, name bytes.
    void Store(CArchive& ar) const;
    // Reads that record and looks the class up by name; null when the name is too long (64 or
    // more), cut short or unknown. *pwSchemaNum receives the schema read.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

namespace pellix {

// Adds a class to the registry for the lifetime of this object; the IMPLEMENT_ macros make one
// static instance per class, so a shared library registers its classes while it is loaded.
// Thread-safe. Two libraries may register the same name; the later one is found while loaded.
class ClassRegistration {
public:
    explicit ClassRegistration(CRuntimeClass* pClass);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    CRuntimeClass* m_pClass;
};

// Calls f for every registered class (a snapshot, in registration order).
void ForEachRegisteredClass(void (*f)(CRuntimeClass*, void*), void* context);

} // namespace pellix

// Minimal diagnostic dump target: text goes to stderr.
class CDumpContext {
public:
    CDumpContext() = default;
    CDumpContext& operator<<(LPCSTR s);
    CDumpContext& operator<<(int n);
    CDumpContext& operator<<(unsigned int n);
    CDumpContext& operator<<(long long n);
    CDumpContext& operator<<(double d);
    CDumpContext& operator<<(const void* p);
    int GetDepth() const { return m_nDepth; }
    void SetDepth(int nNewDepth) { m_nDepth = nNewDepth; }

private:
    int m_nDepth = 0;
};

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    // Also retires the object from any archive loading on this thread (see CArchive).
    virtual ~CObject();

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    // The object's own record; CObject has none.
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();

protected:
    CObject() = default;
    // Copying is left to each derived class: those that own pointers forbid or deep-copy it.
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// The object as class_name* when it is of that class or derived from it, else null.
CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
#define DYNAMIC_DOWNCAST(class_name, object) \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

// ---------------------------------------------------------------------------------------------
// Declaration macros (inside the class body; they leave the class in "public:").

#define DECLARE_DYNAMIC(class_name) \
public: \
    static CRuntimeClass class##class_name; \
    static CRuntimeClass* GetThisClass(); \
    static CRuntimeClass* _GetBaseClass(); \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject* CreateObject();

// Reading "ar >> p" with p a class_name* accepts class_name and classes derived from it only.
#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name) \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// ---------------------------------------------------------------------------------------------
// Implementation macros (one source file, at namespace scope of the class).

#define PELLIX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                    (wSchema), (pfnNew), &class_name::_GetBaseClass}; \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; } \
    CRuntimeClass* class_name::_GetBaseClass() { return base_class_name::GetThisClass(); } \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; } \
    static ::pellix::ClassRegistration pellixRegistration_##class_name(&class_name::class##class_name);

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    PELLIX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFFu, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* class_name::CreateObject() { return new class_name; } \
    PELLIX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFFu, &class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema) \
    CObject* class_name::CreateObject() { return new class_name; } \
    PELLIX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, (wSchema), &class_name::CreateObject) \
    CArchive& operator>>(CArchive& ar, class_name*& pOb) \
    { \
        pOb = static_cast<class_name*>(::pellix::ReadObjectOf(ar, RUNTIME_CLASS(class_name))); \
        return ar; \
    }

namespace pellix {
// The archive's ReadObject, reachable from the macro without including Archive.h here.
CObject* ReadObjectOf(CArchive& ar, const CRuntimeClass* pClassRequested);
} // namespace pellix
