#pragma once
// CList and the lists of pointers, objects and strings. A POSITION is a checked node handle:
// it stays valid until its element is removed; a stale or foreign position, a null one where an
// element is needed, and reading an empty list's head or tail raise the invalid-argument
// exception.
#include "platform/base/CollCore.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
public:
    explicit CList(INT_PTR /*nBlockSize*/ = 10) {}
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override = default;

    INT_PTR GetCount() const noexcept { return static_cast<INT_PTR>(m_nodes.Count()); }
    INT_PTR GetSize() const noexcept { return GetCount(); }
    BOOL IsEmpty() const noexcept { return m_nodes.Count() == 0; }

    TYPE& GetHead() { return m_nodes.At(NonEmpty(m_nodes.Head())); }
    const TYPE& GetHead() const { return m_nodes.At(NonEmpty(m_nodes.Head())); }
    TYPE& GetTail() { return m_nodes.At(NonEmpty(m_nodes.Tail())); }
    const TYPE& GetTail() const { return m_nodes.At(NonEmpty(m_nodes.Tail())); }

    TYPE RemoveHead()
    {
        const POSITION p = NonEmpty(m_nodes.Head());
        TYPE v = std::move(m_nodes.At(p));
        m_nodes.Remove(p);
        return v;
    }
    TYPE RemoveTail()
    {
        const POSITION p = NonEmpty(m_nodes.Tail());
        TYPE v = std::move(m_nodes.At(p));
        m_nodes.Remove(p);
        return v;
    }

    POSITION AddHead(ARG_TYPE newElement) { return m_nodes.InsertAfter(nullptr, newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return m_nodes.InsertBefore(nullptr, newElement); }
    // Adds copies of another list's elements (the list itself may be passed).
    void AddHead(const CList* pNewList)
    {
        if (!pNewList)
            AfxThrowInvalidArgException();
        std::vector<TYPE> copy = pNewList->Snapshot();
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            m_nodes.InsertAfter(nullptr, std::move(*it));
    }
    void AddTail(const CList* pNewList)
    {
        if (!pNewList)
            AfxThrowInvalidArgException();
        std::vector<TYPE> copy = pNewList->Snapshot();
        for (auto& v : copy)
            m_nodes.InsertBefore(nullptr, std::move(v));
    }

    void RemoveAll() { m_nodes.Clear(); }

    POSITION GetHeadPosition() const noexcept { return m_nodes.Head(); }
    POSITION GetTailPosition() const noexcept { return m_nodes.Tail(); }
    // The element at rPosition; rPosition moves on (null past the end).
    TYPE& GetNext(POSITION& rPosition)
    {
        TYPE& v = m_nodes.At(rPosition);
        rPosition = m_nodes.Next(rPosition);
        return v;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        const TYPE& v = m_nodes.At(rPosition);
        rPosition = m_nodes.Next(rPosition);
        return v;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        TYPE& v = m_nodes.At(rPosition);
        rPosition = m_nodes.Prev(rPosition);
        return v;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        const TYPE& v = m_nodes.At(rPosition);
        rPosition = m_nodes.Prev(rPosition);
        return v;
    }

    TYPE& GetAt(POSITION position) { return m_nodes.At(position); }
    const TYPE& GetAt(POSITION position) const { return m_nodes.At(position); }
    void SetAt(POSITION pos, ARG_TYPE newElement) { m_nodes.At(pos) = newElement; }
    void RemoveAt(POSITION position) { m_nodes.Remove(position); }

    // Null `position`: at the head / at the tail.
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        return position ? m_nodes.InsertBefore(position, newElement) : AddHead(newElement);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        return position ? m_nodes.InsertAfter(position, newElement) : AddTail(newElement);
    }

    // The first element equal to searchValue after startAfter (null: from the head), or null.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        POSITION p = startAfter ? m_nodes.Next(startAfter) : m_nodes.Head();
        for (; p; p = m_nodes.Next(p)) {
            if (CompareElements<TYPE, std::remove_cvref_t<ARG_TYPE>>(&m_nodes.At(p), &searchValue))
                return p;
        }
        return nullptr;
    }
    // The position of the nIndex-th element (from 0), or null when out of range.
    POSITION FindIndex(INT_PTR nIndex) const noexcept
    {
        if (nIndex < 0 || nIndex >= GetCount())
            return nullptr;
        POSITION p = m_nodes.Head();
        while (nIndex-- > 0)
            p = m_nodes.Next(p);
        return p;
    }

    // Whether `position` is an element of this list now (never throws).
    BOOL IsValidPosition(POSITION position) const noexcept { return m_nodes.IsValid(position); }

    // Count, then the elements (SerializeElements). Loading appends to the list.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<ULONGLONG>(GetCount()));
            for (POSITION p = m_nodes.Head(); p; p = m_nodes.Next(p))
                SerializeElements<TYPE>(ar, &m_nodes.At(p), 1);
        } else {
            const ULONGLONG n = ar.ReadCount();
            ar.CheckCount(n, pellix::detail::MinArchiveBytes<TYPE>());
            pellix::detail::RepeatedObjectCheck<TYPE> repeats;
            for (POSITION p = m_nodes.Head(); p; p = m_nodes.Next(p))
                repeats.Accept(m_nodes.At(p));
            const CRuntimeClass* pClass = LoadedElementClass();
            for (ULONGLONG i = 0; i < n; ++i) {
                TYPE v{};
                pellix::detail::LoadElements<TYPE>(ar, &v, 1, pClass);
                if (!repeats.Accept(v))
                    repeats.Refuse(ar);
                m_nodes.InsertBefore(nullptr, std::move(v));
            }
        }
    }

protected:
    // The class object elements are read as; null: the element type's own (CObject for CObList).
    virtual const CRuntimeClass* LoadedElementClass() const { return nullptr; }
    POSITION NonEmpty(POSITION p) const
    {
        if (!p)
            AfxThrowInvalidArgException();
        return p;
    }
    std::vector<TYPE> Snapshot() const
    {
        std::vector<TYPE> v;
        v.reserve(m_nodes.Count());
        for (POSITION p = m_nodes.Head(); p; p = m_nodes.Next(p))
            v.push_back(m_nodes.At(p));
        return v;
    }

    pellix::detail::OrderedNodes<TYPE> m_nodes;
};

// Lists of untyped pointers (not serialisable), of objects and of strings.
class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    using CList::CList;
};

// Archive form: count, then one object record per element. The list does not own its objects;
// a record that refers back to an object read earlier adds that same object again.
class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    using CList::CList;
};

// Archive form: count, then the strings.
class CStringList : public CList<CString, const CString&> {
    DECLARE_SERIAL(CStringList)
public:
    using CList::CList;
};

// Typed views of CPtrList / CObList.
// Elements come back as TYPE (static_cast from the base's pointer). Loading reads objects as
// TYPE's class, so a record of another class is a broken file (badClass).
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
protected:
    const CRuntimeClass* LoadedElementClass() const override { return pellix::detail::ElementClassOf<TYPE>(); }

public:
    using BASE_CLASS::BASE_CLASS;
    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE GetNext(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    void AddHead(const CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
    void AddTail(const CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
    POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
    POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
};
