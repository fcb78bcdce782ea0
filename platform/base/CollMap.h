#pragma once
// CMap and the string, pointer and word maps.
//
// Iteration order (GetStartPosition/GetNextAssoc, PGetFirstAssoc/PGetNextAssoc, and the archive
// form) is INSERTION ORDER: a key keeps its place when its value is replaced, a removed key that
// is added again goes to the end. It is the same on every run. Removing the element just
// returned by GetNextAssoc is allowed during an iteration.
#include "platform/base/CollCore.h"

#include <unordered_map>

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    using KeyType = KEY;
    using ValueType = VALUE;

    class CPair {
    public:
        const KEY key;
        VALUE value;
        explicit CPair(const KEY& k) : key(k), value() {}
    };

    explicit CMap(INT_PTR /*nBlockSize*/ = 10) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() override = default;

    INT_PTR GetCount() const noexcept { return static_cast<INT_PTR>(m_index.size()); }
    INT_PTR GetSize() const noexcept { return GetCount(); }
    BOOL IsEmpty() const noexcept { return m_index.empty(); }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CPair* p = PLookup(key);
        if (!p)
            return FALSE;
        rValue = p->value;
        return TRUE;
    }
    const CPair* PLookup(ARG_KEY key) const
    {
        auto it = m_index.find(KEY(key));
        return it == m_index.end() ? nullptr : &m_nodes.At(it->second);
    }
    CPair* PLookup(ARG_KEY key)
    {
        auto it = m_index.find(KEY(key));
        return it == m_index.end() ? nullptr : &m_nodes.At(it->second);
    }

    // The value of key, added (value-initialised) when missing.
    VALUE& operator[](ARG_KEY key)
    {
        KEY k(key);
        auto it = m_index.find(k);
        if (it != m_index.end())
            return m_nodes.At(it->second).value;
        const POSITION pos = m_nodes.InsertBefore(nullptr, k);
        try {
            m_index.emplace(std::move(k), pos);
        } catch (...) {
            m_nodes.Remove(pos);
            throw;
        }
        return m_nodes.At(pos).value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        const POSITION pos = it->second;
        m_index.erase(it);
        m_nodes.Remove(pos);
        return TRUE;
    }
    void RemoveAll()
    {
        m_index.clear();
        m_nodes.Clear();
    }

    // Null when the map is empty.
    POSITION GetStartPosition() const noexcept { return m_nodes.Head(); }
    // The pair at rNextPosition; rNextPosition moves on (null after the last). A position that
    // is not one of this map's raises the invalid-argument exception.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        const CPair& p = m_nodes.At(rNextPosition);
        rNextPosition = m_nodes.Next(rNextPosition);
        rKey = p.key;
        rValue = p.value;
    }
    const CPair* PGetFirstAssoc() const { return m_nodes.Find(m_nodes.Head()); }
    CPair* PGetFirstAssoc() { return m_nodes.Find(m_nodes.Head()); }
    // Null after the last pair or for a pair that is not in this map.
    const CPair* PGetNextAssoc(const CPair* pAssoc) const { return NextPair(pAssoc); }
    CPair* PGetNextAssoc(const CPair* pAssoc) { return NextPair(pAssoc); }

    UINT GetHashTableSize() const noexcept { return static_cast<UINT>(m_index.bucket_count()); }
    void InitHashTable(UINT hashSize, BOOL /*bAllocNow*/ = TRUE) { m_index.reserve(hashSize); }

    // Count, then key and value of each pair in iteration order (SerializeElements). Loading
    // adds to the map; a key read twice keeps the later value.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<ULONGLONG>(GetCount()));
            for (POSITION p = m_nodes.Head(); p; p = m_nodes.Next(p)) {
                CPair& pair = m_nodes.At(p);
                KEY k(pair.key);
                SerializeElements<KEY>(ar, &k, 1);
                SerializeElements<VALUE>(ar, &pair.value, 1);
            }
        } else {
            const ULONGLONG n = ar.ReadCount();
            ar.CheckCount(n, pellix::detail::MinArchiveBytes<KEY>() + pellix::detail::MinArchiveBytes<VALUE>());
            pellix::detail::RepeatedObjectCheck<VALUE> repeats;
            for (POSITION p = m_nodes.Head(); p; p = m_nodes.Next(p))
                repeats.Accept(m_nodes.At(p).value);
            const CRuntimeClass* pClass = LoadedValueClass();
            for (ULONGLONG i = 0; i < n; ++i) {
                KEY k{};
                VALUE v{};
                SerializeElements<KEY>(ar, &k, 1);
                pellix::detail::LoadElements<VALUE>(ar, &v, 1, pClass);
                if (!repeats.Accept(v))
                    repeats.Refuse(ar);
                Insert(std::move(k), std::move(v));
            }
        }
    }

protected:
    // The class object values are read as; null: the value type's own (CObject for ...ToOb).
    virtual const CRuntimeClass* LoadedValueClass() const { return nullptr; }
    struct Hash {
        size_t operator()(const KEY& k) const { return HashKey<ARG_KEY>(const_cast<KEY&>(k)); }
    };
    struct Equal {
        bool operator()(const KEY& a, const KEY& b) const { return CompareElements<KEY, KEY>(&a, &b) != 0; }
    };

    // Adds or replaces by a key as stored (keeps embedded NULs of string keys).
    void Insert(KEY&& k, VALUE&& v)
    {
        auto it = m_index.find(k);
        if (it != m_index.end()) {
            m_nodes.At(it->second).value = std::move(v);
            return;
        }
        const POSITION pos = m_nodes.InsertBefore(nullptr, k);
        m_nodes.At(pos).value = std::move(v);
        try {
            m_index.emplace(std::move(k), pos);
        } catch (...) {
            m_nodes.Remove(pos);
            throw;
        }
    }

    CPair* NextPair(const CPair* pAssoc) const
    {
        if (!pAssoc)
            return nullptr;
        // The pair is found again by its key and must be this map's own.
        auto it = m_index.find(pAssoc->key);
        if (it == m_index.end() || &m_nodes.At(it->second) != pAssoc)
            return nullptr;
        return m_nodes.Find(m_nodes.Next(it->second));
    }

    pellix::detail::OrderedNodes<CPair> m_nodes;
    std::unordered_map<KEY, POSITION, Hash, Equal> m_index;
};

// Values are strings / object pointers / untyped pointers. The maps do not own their objects.
// Archive forms: count, then key string and value (string or object record) per pair.
class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR> {
    DECLARE_SERIAL(CMapStringToString)
public:
    using CMap::CMap;
};

class CMapStringToOb : public CMap<CString, LPCSTR, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    using CMap::CMap;
};

// Not serialisable.
class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    using CMap::CMap;
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    using CMap::CMap;
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
    DECLARE_DYNAMIC(CMapPtrToWord)
public:
    using CMap::CMap;
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    using CMap::CMap;
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
    DECLARE_SERIAL(CMapWordToOb)
public:
    using CMap::CMap;
};

// Keys and values come back as KEY and VALUE (static_cast from the base's types). Loading reads
// object values as VALUE's class, so a record of another class is a broken file (badClass).
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
protected:
    const CRuntimeClass* LoadedValueClass() const override { return pellix::detail::ElementClassOf<VALUE>(); }

public:
    using BASE_CLASS::BASE_CLASS;
    BOOL Lookup(KEY key, VALUE& rValue) const
    {
        typename BASE_CLASS::ValueType v{};
        if (!BASE_CLASS::Lookup(key, v))
            return FALSE;
        rValue = static_cast<VALUE>(v);
        return TRUE;
    }
    VALUE& operator[](KEY key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
    void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
    void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
    {
        typename BASE_CLASS::KeyType k{};
        typename BASE_CLASS::ValueType v{};
        BASE_CLASS::GetNextAssoc(rPosition, k, v);
        rKey = static_cast<KEY>(k);
        rValue = static_cast<VALUE>(v);
    }
};
