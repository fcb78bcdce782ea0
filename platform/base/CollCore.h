#pragma once
// Shared machinery of the collection classes: checked positions, element helpers
// (HashKey, CompareElements, SerializeElements) that callers may specialise for their types.
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#ifndef AFXAPI
#define AFXAPI
#endif

// ---------------------------------------------------------------------------------------------
// Element helpers

// Hash of a map key. Specialise HashKey<ARG_KEY> for key types of your own.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key)
{
    using K = std::remove_cvref_t<ARG_KEY>;
    if constexpr (std::is_same_v<K, CString>) {
        return static_cast<UINT>(std::hash<std::string_view>()(key.View()));
    } else if constexpr (std::is_same_v<K, const char*> || std::is_same_v<K, char*>) {
        return static_cast<UINT>(std::hash<std::string_view>()(key ? std::string_view(key) : std::string_view()));
    } else if constexpr (std::is_pointer_v<K>) {
        const auto v = reinterpret_cast<uintptr_t>(key);
        return static_cast<UINT>(v >> 4) ^ static_cast<UINT>(v >> 36);
    } else if constexpr (std::is_enum_v<K>) {
        return static_cast<UINT>(static_cast<std::underlying_type_t<K>>(key));
    } else if constexpr (std::is_integral_v<K>) {
        const auto v = static_cast<uint64_t>(key);
        return static_cast<UINT>(v) ^ static_cast<UINT>(v >> 32);
    } else if constexpr (std::is_floating_point_v<K>) {
        return static_cast<UINT>(std::hash<K>()(key));
    } else {
        return static_cast<UINT>(std::hash<K>()(key));
    }
}

// Equality used by Find and the maps. Specialise for types without a suitable operator==.
template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

namespace pellix::detail {
template <class T>
consteval bool IsObjectPointer()
{
    if constexpr (!std::is_pointer_v<T>) {
        return false;
    } else {
        using P = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (!std::is_class_v<P>)
            return false;
        else if constexpr (requires(const P* p) { PellixIsHandleTag(p); })
            return false; // a handle (its tag type may be incomplete)
        else
            return std::is_base_of_v<CObject, P>;
    }
}
template <class T>
constexpr bool kIsObjectPointer = IsObjectPointer<T>();

// The runtime class a typed collection of T reads its elements as: T's own for a pointer to a
// CObject-derived class with one, else null (the base collection's element class).
template <class T>
const CRuntimeClass* ElementClassOf()
{
    if constexpr (kIsObjectPointer<T>) {
        using P = std::remove_cv_t<std::remove_pointer_t<T>>;
        return P::GetThisClass();
    } else {
        return nullptr;
    }
}

// The fewest bytes one element takes in an archive (used to check counts read from a file).
template <class T>
constexpr ULONGLONG MinArchiveBytes()
{
    if constexpr (kIsObjectPointer<T>)
        return 2;
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return sizeof(T);
    else
        return 1;
}
} // namespace pellix::detail

// Archive form of elements: numbers and plain structures as their bytes, strings in the string
// form, CObject-derived pointers as object records. Other types (other pointers, classes) have
// none unless specialised: serialising them raises the not-supported exception.
// A collection of pointers to a class needs that class complete where the collection is used.
template <class TYPE>
void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    if (nCount <= 0)
        return;
    if constexpr (std::is_same_v<TYPE, CString>) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    } else if constexpr (pellix::detail::kIsObjectPointer<TYPE>) {
        using Class = std::remove_cv_t<std::remove_pointer_t<TYPE>>;
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar.WriteObject(pElements[i]);
            else
                pElements[i] = static_cast<TYPE>(ar.ReadObject(Class::GetThisClass()));
        }
    } else if constexpr (!std::is_trivially_copyable_v<TYPE> || std::is_pointer_v<TYPE>) {
        // No archive form (raw pointers, handles, classes without a specialisation).
        AfxThrowNotSupportedException();
    } else {
        const ULONGLONG bytes = static_cast<ULONGLONG>(nCount) * sizeof(TYPE);
        if (ar.IsStoring()) {
            ar.Write(pElements, static_cast<UINT>(bytes));
        } else {
            ar.CheckCount(bytes, 1);
            ar.EnsureRead(pElements, static_cast<UINT>(bytes));
        }
    }
}

namespace pellix::detail {
// Reads nCount elements. Object pointers are read as pClass when it is given (a typed
// collection's own element class: a record of any other class is a broken file), else as
// SerializeElements reads them.
template <class TYPE>
void LoadElements(CArchive& ar, TYPE* pElements, INT_PTR nCount, const CRuntimeClass* pClass)
{
    if constexpr (kIsObjectPointer<TYPE>) {
        if (pClass != nullptr) {
            for (INT_PTR i = 0; i < nCount; ++i)
                pElements[i] = static_cast<TYPE>(ar.ReadObject(pClass));
            return;
        }
    }
    (void)pClass;
    SerializeElements<TYPE>(ar, pElements, nCount);
}
} // namespace pellix::detail

namespace pellix::detail {

[[noreturn]] void ThrowBadPosition();

// While one collection is read: an object record that refers back to an object already in the
// same collection would let its owner delete that object twice. Such a file is refused
// (CArchiveException badIndex). Null elements may repeat.
template <class T>
class RepeatedObjectCheck {
public:
    // True when `element` may be added.
    bool Accept(const T& element)
    {
        if constexpr (kIsObjectPointer<T>) {
            if (element && !m_seen.insert(static_cast<const void*>(element)).second)
                return false;
        }
        (void)element;
        return true;
    }
    [[noreturn]] static void Refuse(CArchive& ar)
    {
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }

private:
    std::unordered_set<const void*> m_seen;
};

// A fresh tag for each list or map (and each emptying), so that a position from another
// collection or from before RemoveAll is recognised as foreign.
uint16_t NewCollectionTag() noexcept;

// Nodes in a doubly linked order, addressed by checked positions. A position packs the
// collection's tag, the node's generation and its slot: it is decoded and checked, never
// dereferenced, so a stale or foreign position raises the invalid-argument exception.
// Payloads never move while they are in the collection.
template <class P>
class OrderedNodes {
public:
    OrderedNodes() : m_tag(NewCollectionTag()) {}
    OrderedNodes(const OrderedNodes&) = delete;
    OrderedNodes& operator=(const OrderedNodes&) = delete;

    size_t Count() const noexcept { return m_count; }
    POSITION Head() const noexcept { return Encode(m_head); }
    POSITION Tail() const noexcept { return Encode(m_tail); }

    bool IsValid(POSITION pos) const noexcept { return Slot(pos) != 0; }
    // The payload at a valid position; throws otherwise.
    P& At(POSITION pos) const { return *m_nodes[Checked(pos) - 1]->payload; }
    P* Find(POSITION pos) const noexcept
    {
        const uint32_t s = Slot(pos);
        return s ? &*m_nodes[s - 1]->payload : nullptr;
    }
    POSITION Next(POSITION pos) const { return Encode(m_nodes[Checked(pos) - 1]->next); }
    POSITION Prev(POSITION pos) const { return Encode(m_nodes[Checked(pos) - 1]->prev); }

    // Inserts before `where` (null: at the tail) / after `where` (null: at the head).
    template <class... A>
    POSITION InsertBefore(POSITION where, A&&... args)
    {
        const uint32_t next = where ? Checked(where) : 0;
        const uint32_t prev = next ? m_nodes[next - 1]->prev : m_tail;
        return Link(prev, next, std::forward<A>(args)...);
    }
    template <class... A>
    POSITION InsertAfter(POSITION where, A&&... args)
    {
        const uint32_t prev = where ? Checked(where) : 0;
        const uint32_t next = prev ? m_nodes[prev - 1]->next : m_head;
        return Link(prev, next, std::forward<A>(args)...);
    }

    void Remove(POSITION pos)
    {
        const uint32_t s = Checked(pos);
        Node& n = *m_nodes[s - 1];
        (n.prev ? m_nodes[n.prev - 1]->next : m_head) = n.next;
        (n.next ? m_nodes[n.next - 1]->prev : m_tail) = n.prev;
        n.prev = n.next = 0;
        n.used = false;
        ++n.gen;
        --m_count;
        m_free.push_back(s);
        n.payload.reset();
    }

    void Clear() noexcept
    {
        m_nodes.clear();
        m_free.clear();
        m_head = m_tail = 0;
        m_count = 0;
        m_tag = NewCollectionTag();
    }

private:
    struct Node {
        std::optional<P> payload;
        uint32_t prev = 0; // slot + 1, 0 = none
        uint32_t next = 0;
        uint16_t gen = 0;
        bool used = false;
    };

    POSITION Encode(uint32_t slot) const noexcept
    {
        if (!slot)
            return nullptr;
        const uint64_t v = (static_cast<uint64_t>(m_tag) << 48)
            | (static_cast<uint64_t>(m_nodes[slot - 1]->gen) << 32) | slot;
        return reinterpret_cast<POSITION>(static_cast<uintptr_t>(v));
    }
    // The slot (+1) of a valid position, else 0.
    uint32_t Slot(POSITION pos) const noexcept
    {
        const uint64_t v = reinterpret_cast<uintptr_t>(pos);
        const uint32_t slot = static_cast<uint32_t>(v);
        if (!slot || (v >> 48) != m_tag || slot > m_nodes.size())
            return 0;
        const Node& n = *m_nodes[slot - 1];
        return n.used && n.gen == static_cast<uint16_t>(v >> 32) ? slot : 0;
    }
    uint32_t Checked(POSITION pos) const
    {
        const uint32_t s = Slot(pos);
        if (!s)
            ThrowBadPosition();
        return s;
    }

    template <class... A>
    POSITION Link(uint32_t prev, uint32_t next, A&&... args)
    {
        uint32_t s;
        if (!m_free.empty()) {
            s = m_free.back();
            m_nodes[s - 1]->payload.emplace(std::forward<A>(args)...);
            m_free.pop_back();
        } else {
            if (m_nodes.size() >= 0xFFFFFFFEu)
                AfxThrowMemoryException();
            auto node = std::make_unique<Node>();
            node->payload.emplace(std::forward<A>(args)...);
            m_nodes.push_back(std::move(node));
            s = static_cast<uint32_t>(m_nodes.size());
        }
        Node& n = *m_nodes[s - 1];
        n.used = true;
        n.prev = prev;
        n.next = next;
        (prev ? m_nodes[prev - 1]->next : m_head) = s;
        (next ? m_nodes[next - 1]->prev : m_tail) = s;
        ++m_count;
        return Encode(s);
    }

    std::vector<std::unique_ptr<Node>> m_nodes;
    std::vector<uint32_t> m_free;
    uint32_t m_head = 0;
    uint32_t m_tail = 0;
    size_t m_count = 0;
    uint16_t m_tag;
};

} // namespace pellix::detail
