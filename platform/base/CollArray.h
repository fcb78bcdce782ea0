#pragma once
// CArray and the arrays of bytes, words, numbers, pointers, objects and strings. Indexes out of
// range raise the invalid-argument exception; SetAtGrow and SetSize grow the array with
// value-initialised (zero) elements.
#include "platform/base/CollCore.h"

#include <algorithm>
#include <iterator>
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    ~CArray() override = default;

    INT_PTR GetSize() const noexcept { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const noexcept { return GetSize(); }
    BOOL IsEmpty() const noexcept { return m_data.empty(); }
    INT_PTR GetUpperBound() const noexcept { return GetSize() - 1; }
    // nGrowBy is a capacity hint only.
    void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        m_data.resize(static_cast<size_t>(nNewSize));
    }

    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() noexcept { m_data.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    // Null when empty. Valid until the size changes.
    const TYPE* GetData() const noexcept { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() noexcept { return m_data.empty() ? nullptr : m_data.data(); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        TYPE copy(newElement); // may refer into the array
        if (nIndex >= GetSize())
            m_data.resize(static_cast<size_t>(nIndex) + 1);
        m_data[static_cast<size_t>(nIndex)] = std::move(copy);
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        m_data.push_back(TYPE(newElement));
        return GetSize() - 1;
    }
    // Appends a copy of src (which may be this array); returns the index of its first element.
    INT_PTR Append(const CArray& src)
    {
        const INT_PTR first = GetSize();
        std::vector<TYPE> copy(src.m_data);
        m_data.insert(m_data.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
        return first;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }

    // Inserting at or past the end grows the array up to nIndex first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            AfxThrowInvalidArgException();
        TYPE copy(newElement);
        if (nIndex > GetSize())
            m_data.resize(static_cast<size_t>(nIndex));
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), copy);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0)
            AfxThrowInvalidArgException();
        std::vector<TYPE> copy(pNewArray->m_data);
        if (nStartIndex > GetSize())
            m_data.resize(static_cast<size_t>(nStartIndex));
        m_data.insert(m_data.begin() + nStartIndex, std::make_move_iterator(copy.begin()),
                      std::make_move_iterator(copy.end()));
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nCount > GetSize() - nIndex)
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    // Count, then the elements (SerializeElements). Loading replaces the contents.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<ULONGLONG>(GetSize()));
            SerializeElements<TYPE>(ar, GetData(), GetSize());
        } else {
            const ULONGLONG n = ar.ReadCount();
            ar.CheckCount(n, pellix::detail::MinArchiveBytes<TYPE>());
            // Room grows as elements arrive, so a count the file cannot back (a stream of
            // unknown length) fails on reading, not on allocating. Elements read before a
            // failure stay in the array for the owner to clean up.
            m_data.clear();
            pellix::detail::RepeatedObjectCheck<TYPE> repeats;
            const CRuntimeClass* pClass = LoadedElementClass();
            while (m_data.size() < n) {
                const size_t first = m_data.size();
                const size_t chunk = static_cast<size_t>(std::min<ULONGLONG>(n - first, 4096));
                m_data.resize(first + chunk);
                pellix::detail::LoadElements<TYPE>(ar, m_data.data() + first, static_cast<INT_PTR>(chunk), pClass);
                for (size_t i = first; i < m_data.size(); ++i) {
                    if (!repeats.Accept(m_data[i])) {
                        m_data[i] = TYPE{};
                        repeats.Refuse(ar);
                    }
                }
            }
        }
    }

    // Standard iteration, for code of our own.
    auto begin() noexcept { return m_data.begin(); }
    auto end() noexcept { return m_data.end(); }
    auto begin() const noexcept { return m_data.begin(); }
    auto end() const noexcept { return m_data.end(); }

protected:
    // The class object elements are read as; null: the element type's own (CObject for CObArray).
    virtual const CRuntimeClass* LoadedElementClass() const { return nullptr; }
    size_t Checked(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<size_t>(nIndex);
    }

    std::vector<TYPE> m_data;
};

// Archive form of the number arrays: count, then the elements little-endian.
class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
};

class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
};

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
};

// Not serialisable.
class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

// Not serialisable.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

// Archive form: count, then one object record per element. The array does not own its objects.
class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
};

// Archive form: count, then the strings.
class CStringArray : public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
};

// Elements come back as TYPE (static_cast from the base's pointer). Loading reads objects as
// TYPE's class, so a record of another class is a broken file (badClass).
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
protected:
    const CRuntimeClass* LoadedElementClass() const override { return pellix::detail::ElementClassOf<TYPE>(); }

public:
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    TYPE operator[](INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
    {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
};
