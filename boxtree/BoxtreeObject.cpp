/*
 * Implements the tree's item classes. Each value class runs copy, serialisation and checksum
 * through the base first and then handles its own value, so a record is always the base fields
 * (user number, name, stored checksum) followed by the value. A stored checksum stays unchanged
 * until SetCheckSumme stores the computed one, and TestCheckSumme compares the two. The raw-bytes
 * item can also move its block to and from a disk file, and on reading it sizes its allocation to
 * what the stream really delivers.
 */
#include "boxtree/BoxtreeObject.h"

#include "boxtree/BoxtreeChecksum.h"
#include "boxtree/BoxtreeFile_p.h"
#include "boxtree/BoxtreeFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Registers each class with schema 1, so an archive can write its class tag and create the object
// from that tag on reading.
IMPLEMENT_SERIAL(CBoxtreeObject, CObject, 1)
IMPLEMENT_SERIAL(CBoxtreeInt, CBoxtreeObject, 1)
IMPLEMENT_SERIAL(CBoxtreeDouble, CBoxtreeObject, 1)
IMPLEMENT_SERIAL(CBoxtreeText, CBoxtreeObject, 1)
IMPLEMENT_SERIAL(CBoxtreeListDouble, CBoxtreeObject, 1)
IMPLEMENT_SERIAL(CBoxtreeRawBytes, CBoxtreeObject, 1)
IMPLEMENT_SERIAL(CBoxtreeRuntimeclass, CBoxtreeObject, 1)

// ---------------------------------------------------------------------------------------------
// CBoxtreeObject

CBoxtreeObject::CBoxtreeObject(const CBoxtreeObject& src) : CObject() { CBoxtreeObject::Copy(&src); }

CBoxtreeObject& CBoxtreeObject::operator=(const CBoxtreeObject& src)
{
    // Copy is virtual, so assigning through a base reference still takes the value when both
    // objects have the same class.
    Copy(&src);
    return *this;
}

void CBoxtreeObject::Copy(const CBoxtreeObject* src)
{
    // Self-assignment and a null source leave every field as it is.
    if (src == nullptr || src == this)
        return;
    m_strName = src->m_strName;
    // The parent link is copied as a plain pointer, so the copy names the same frame even though
    // that frame's list does not hold it.
    m_pParent = src->m_pParent;
    m_dwCheckSumme = src->m_dwCheckSumme;
    m_dwUserData = src->m_dwUserData;
}

void CBoxtreeObject::Serialize(CArchive& ar)
{
    // The field order must match on both branches, because the value classes read their value
    // straight after these three fields.
    if (ar.IsStoring())
        ar << m_dwUserData << m_strName << m_dwCheckSumme;
    else
        ar >> m_dwUserData >> m_strName >> m_dwCheckSumme;
}

DWORD CBoxtreeObject::MakeCheckSumme() const
{
    // With user number 5 and a name of the single bytes "ab", the sum is 5 + 97 + 98 = 200.
    DWORD sum = m_dwUserData;
    AddCheckSumString(sum, m_strName);
    return sum;
}

// The stored sum comes from the last SetCheckSumme or from the file, so a mismatch means the name,
// user number or value changed since then.
BOOL CBoxtreeObject::TestCheckSumme() const { return m_dwCheckSumme == MakeCheckSumme() ? TRUE : FALSE; }

void CBoxtreeObject::SetCheckSumme() { m_dwCheckSumme = MakeCheckSumme(); }

CString CBoxtreeObject::GetObjectPath() const
{
    if (m_pParent == nullptr)
        return m_strName;
    // Recurses up the parent links: a parent frame whose path is "a.b" and an item named "x" give
    // "a.b.x".
    return m_pParent->GetObjectPath() + "." + m_strName;
}

void CBoxtreeObject::AddCheckSumBytes(DWORD& sum, const void* data, DWORD len)
{
    // A null pointer adds nothing, whatever len is.
    if (data != nullptr)
        boxtree::AddSignedBytes(sum, data, len);
}

void CBoxtreeObject::AddCheckSumString(DWORD& sum, const CString& s)
{
    boxtree::AddSignedBytes(sum, s.GetString(), static_cast<size_t>(s.GetLength()));
}

// ---------------------------------------------------------------------------------------------
// CBoxtreeInt

CBoxtreeInt::CBoxtreeInt(const CBoxtreeInt& src) : CBoxtreeObject() { CBoxtreeInt::Copy(&src); }

CBoxtreeInt& CBoxtreeInt::operator=(const CBoxtreeInt& src)
{
    Copy(&src);
    return *this;
}

void CBoxtreeInt::Copy(const CBoxtreeObject* src)
{
    // The base fields are taken from any item first, so copying from a different class still
    // renames the item.
    CBoxtreeObject::Copy(src);
    // The value is taken from an item of the same class only; the base fields from any item.
    if (src != this && src != nullptr && src->IsKindOf(RUNTIME_CLASS(CBoxtreeInt)))
        m_nValue = static_cast<const CBoxtreeInt*>(src)->m_nValue;
}

void CBoxtreeInt::Serialize(CArchive& ar)
{
    CBoxtreeObject::Serialize(ar);
    if (ar.IsStoring())
        ar << m_nValue;
    else
        ar >> m_nValue;
}

// The value is added modulo 2^32, so -1 adds 0xFFFFFFFF and lowers the sum by one.
DWORD CBoxtreeInt::MakeCheckSumme() const { return CBoxtreeObject::MakeCheckSumme() + static_cast<DWORD>(m_nValue); }

// ---------------------------------------------------------------------------------------------
// CBoxtreeDouble

CBoxtreeDouble::CBoxtreeDouble(const CBoxtreeDouble& src) : CBoxtreeObject() { CBoxtreeDouble::Copy(&src); }

CBoxtreeDouble& CBoxtreeDouble::operator=(const CBoxtreeDouble& src)
{
    Copy(&src);
    return *this;
}

void CBoxtreeDouble::Copy(const CBoxtreeObject* src)
{
    CBoxtreeObject::Copy(src);
    if (src != this && src != nullptr && src->IsKindOf(RUNTIME_CLASS(CBoxtreeDouble)))
        m_dValue = static_cast<const CBoxtreeDouble*>(src)->m_dValue;
}

void CBoxtreeDouble::Serialize(CArchive& ar)
{
    CBoxtreeObject::Serialize(ar);
    if (ar.IsStoring())
        ar << m_dValue;
    else
        ar >> m_dValue;
}

DWORD CBoxtreeDouble::MakeCheckSumme() const
{
    return CBoxtreeObject::MakeCheckSumme() + boxtree::DoubleItemTerm(m_dValue);
}

// ---------------------------------------------------------------------------------------------
// CBoxtreeText

CBoxtreeText::CBoxtreeText(const CBoxtreeText& src) : CBoxtreeObject() { CBoxtreeText::Copy(&src); }

CBoxtreeText& CBoxtreeText::operator=(const CBoxtreeText& src)
{
    Copy(&src);
    return *this;
}

void CBoxtreeText::Copy(const CBoxtreeObject* src)
{
    CBoxtreeObject::Copy(src);
    if (src != this && src != nullptr && src->IsKindOf(RUNTIME_CLASS(CBoxtreeText)))
        m_strValue = static_cast<const CBoxtreeText*>(src)->m_strValue;
}

void CBoxtreeText::Serialize(CArchive& ar)
{
    CBoxtreeObject::Serialize(ar);
    if (ar.IsStoring())
        ar << m_strValue;
    else
        ar >> m_strValue;
}

DWORD CBoxtreeText::MakeCheckSumme() const
{
    DWORD sum = CBoxtreeObject::MakeCheckSumme();
    AddCheckSumString(sum, m_strValue);
    return sum;
}

// ---------------------------------------------------------------------------------------------
// CBoxtreeListDouble

CBoxtreeListDouble::CBoxtreeListDouble(const CBoxtreeListDouble& src) : CBoxtreeObject()
{
    CBoxtreeListDouble::Copy(&src);
}

CBoxtreeListDouble& CBoxtreeListDouble::operator=(const CBoxtreeListDouble& src)
{
    Copy(&src);
    return *this;
}

void CBoxtreeListDouble::Copy(const CBoxtreeObject* src)
{
    CBoxtreeObject::Copy(src);
    if (src == this || src == nullptr || !src->IsKindOf(RUNTIME_CLASS(CBoxtreeListDouble)))
        return;
    const auto* list = static_cast<const CBoxtreeListDouble*>(src);
    // Clearing first makes the copy replace the list instead of appending to it.
    m_List.RemoveAll();
    for (POSITION pos = list->m_List.GetHeadPosition(); pos != nullptr;)
        m_List.AddTail(list->m_List.GetNext(pos));
}

void CBoxtreeListDouble::Serialize(CArchive& ar)
{
    CBoxtreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The count comes first because reading needs it to know how many doubles follow.
        ar.WriteCount(static_cast<ULONGLONG>(m_List.GetCount()));
        for (POSITION pos = m_List.GetHeadPosition(); pos != nullptr;)
            ar << m_List.GetNext(pos);
    } else {
        // Reading replaces any values already held.
        m_List.RemoveAll();
        const ULONGLONG n = ar.ReadCount();
        ar.CheckCount(n, sizeof(double));
        for (ULONGLONG i = 0; i < n; ++i) {
            double d = 0.0;
            ar >> d;
            m_List.AddTail(d);
        }
    }
}

DWORD CBoxtreeListDouble::MakeCheckSumme() const
{
    DWORD sum = CBoxtreeObject::MakeCheckSumme();
    // Each value's term is only added, so the same values in another order give the same sum.
    for (POSITION pos = m_List.GetHeadPosition(); pos != nullptr;)
        sum += boxtree::ListElementTerm(m_List.GetNext(pos));
    return sum;
}

// ---------------------------------------------------------------------------------------------
// CBoxtreeRawBytes

CBoxtreeRawBytes::CBoxtreeRawBytes(const CBoxtreeRawBytes& src) : CBoxtreeObject() { CBoxtreeRawBytes::Copy(&src); }

CBoxtreeRawBytes& CBoxtreeRawBytes::operator=(const CBoxtreeRawBytes& src)
{
    Copy(&src);
    return *this;
}

void CBoxtreeRawBytes::Copy(const CBoxtreeObject* src)
{
    CBoxtreeObject::Copy(src);
    if (src == this || src == nullptr || !src->IsKindOf(RUNTIME_CLASS(CBoxtreeRawBytes)))
        return;
    const auto* raw = static_cast<const CBoxtreeRawBytes*>(src);
    // With no source block, a length of 0 is passed so that a stale m_dwSize is never used.
    SetData(raw->m_pData.get(), raw->m_pData ? raw->m_dwSize : 0);
    m_strFileName = raw->m_strFileName;
}

void CBoxtreeRawBytes::SetData(const void* src, DWORD len)
{
    // Copy first: src may point into our own block.
    std::unique_ptr<BYTE[]> block;
    if (len != 0 && src != nullptr) {
        block = std::make_unique<BYTE[]>(len);
        std::memcpy(block.get(), src, len);
    }
    m_pData = std::move(block);
    // m_dwSize is nonzero only while a block exists, and a new block has no file name behind it.
    m_dwSize = m_pData ? len : 0;
    m_strFileName.Empty();
}

BOOL CBoxtreeRawBytes::GetData(void* dst, DWORD& len) const
{
    if (dst == nullptr) {
        len = m_dwSize;
        return TRUE;
    }
    // A 10-byte block and len 8 return 0 and copy nothing. On success len keeps the caller's
    // value.
    if (!m_pData || len < m_dwSize)
        return FALSE;
    std::memcpy(dst, m_pData.get(), m_dwSize);
    return TRUE;
}

void CBoxtreeRawBytes::RemoveAll()
{
    if (!m_pData)
        return;
    m_pData.reset();
    m_dwSize = 0;
    m_strFileName.Empty();
}

BOOL CBoxtreeRawBytes::GetFromFile(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return FALSE;
    // The old block is dropped only after the open succeeds, so any later failure leaves the item
    // empty.
    RemoveAll();
    try {
        const ULONGLONG size = file.SeekToEnd();
        file.SeekToBegin();
        if (size > 0xFFFFFFFFull)
            return FALSE; // the block's length is a 32-bit number
        std::unique_ptr<BYTE[]> block;
        if (size != 0) {
            block = std::make_unique<BYTE[]>(static_cast<size_t>(size));
            ULONGLONG done = 0;
            while (done < size) {
                // The file is read in pieces of at most 1 MiB, because CFile::Read takes a UINT
                // count. A 2.5 MiB file takes reads of 1, 1 and 0.5 MiB.
                const UINT chunk = static_cast<UINT>(std::min<ULONGLONG>(size - done, 1u << 20));
                const UINT got = file.Read(block.get() + done, chunk);
                if (got == 0)
                    return FALSE; // the file shrank under us
                done += got;
            }
        }
        // The block and its size are set only after every byte has arrived.
        file.Close();
        m_pData = std::move(block);
        m_dwSize = static_cast<DWORD>(size);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    // The name part follows the last backslash or slash, whichever comes later: "C:\data/x.bin"
    // gives "x.bin". A path with neither is kept whole.
    const int sep = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    m_strFileName = sep < 0 ? path : path.Mid(sep + 1);
    return TRUE;
}

BOOL CBoxtreeRawBytes::PutToFile(const CString& path) const
{
    return boxtree::WriteFileAtomically(path, [this](CFile& file) {
        if (m_pData && m_dwSize != 0)
            file.Write(m_pData.get(), m_dwSize);
    }) ? TRUE : FALSE;
}

void CBoxtreeRawBytes::Serialize(CArchive& ar)
{
    CBoxtreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        // An item without a block is written as length 0, which reads back as an empty item.
        const DWORD len = m_pData ? m_dwSize : 0;
        ar << len;
        if (len != 0)
            ar.Write(m_pData.get(), len);
        return;
    }
    // Clearing before reading keeps the old block out of the item if reading fails partway.
    m_pData.reset();
    m_dwSize = 0;
    m_strFileName.Empty();
    DWORD len = 0;
    ar >> len;
    if (len == 0)
        return;
    ar.CheckCount(len, 1);
    std::unique_ptr<BYTE[]> block;
    // When the remaining length is known, the whole block is allocated at once and filled in one
    // read.
    if (ar.GetRemainingLength() != ~0ULL) {
        block = std::make_unique<BYTE[]>(len);
        ar.EnsureRead(block.get(), len);
    } else {
        // A stream of unknown length: grow with the bytes that really arrive.
        std::vector<BYTE> grown;
        constexpr DWORD kChunk = 1u << 16;
        // The buffer grows by at most 64 KiB per step as bytes are read, so a length field that is
        // too large never allocates more than the data that actually arrives. The full len is
        // allocated only after all of it has been read.
        for (DWORD done = 0; done < len;) {
            const DWORD n = std::min(kChunk, len - done);
            grown.resize(done + n);
            ar.EnsureRead(grown.data() + done, n);
            done += n;
        }
        block = std::make_unique<BYTE[]>(len);
        std::memcpy(block.get(), grown.data(), len);
    }
    m_pData = std::move(block);
    m_dwSize = len;
}

DWORD CBoxtreeRawBytes::MakeCheckSumme() const
{
    DWORD sum = CBoxtreeObject::MakeCheckSumme();
    // An empty item adds only the base part.
    if (m_pData)
        AddCheckSumBytes(sum, m_pData.get(), m_dwSize);
    return sum;
}

// ---------------------------------------------------------------------------------------------
// CBoxtreeRuntimeclass

CBoxtreeRuntimeclass::CBoxtreeRuntimeclass(const CBoxtreeRuntimeclass& src) : CBoxtreeObject()
{
    CBoxtreeRuntimeclass::Copy(&src);
}

CBoxtreeRuntimeclass& CBoxtreeRuntimeclass::operator=(const CBoxtreeRuntimeclass& src)
{
    Copy(&src);
    return *this;
}

void CBoxtreeRuntimeclass::Copy(const CBoxtreeObject* src)
{
    CBoxtreeObject::Copy(src);
    if (src != this && src != nullptr && src->IsKindOf(RUNTIME_CLASS(CBoxtreeRuntimeclass)))
        m_pClass = static_cast<const CBoxtreeRuntimeclass*>(src)->m_pClass;
}

void CBoxtreeRuntimeclass::Serialize(CArchive& ar)
{
    CBoxtreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        // A missing or non-serialisable class has no tag: the archive refuses it and the save fails.
        ar.WriteClass(m_pClass);
    } else {
        // Only a class tag of a registered serialisable class; an object tag is a broken file.
        m_pClass = ar.ReadClass(nullptr, nullptr, nullptr);
    }
}

DWORD CBoxtreeRuntimeclass::MakeCheckSumme() const
{
    DWORD sum = CBoxtreeObject::MakeCheckSumme();
    // A null class adds only the base part.
    if (m_pClass != nullptr) {
        if (m_pClass->m_lpszClassName != nullptr)
            AddCheckSumBytes(sum, m_pClass->m_lpszClassName,
                             static_cast<DWORD>(std::strlen(m_pClass->m_lpszClassName)));
        // Object size and schema count as well, so classes with the same name but a different size
        // or schema give different sums.
        sum += static_cast<DWORD>(m_pClass->m_nObjectSize);
        sum += static_cast<DWORD>(m_pClass->m_wSchema);
    }
    return sum;
}
