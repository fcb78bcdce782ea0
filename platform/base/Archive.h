#pragma once
// CArchive: the platform's binary serialisation stream over a CFile, byte-compatible with the
// files of the Windows edition. Integers are little-endian.
//
// Forms (writer / also accepted by the reader):
//   string   L < 255: BYTE L | L <= 0xFFFD: FF, WORD L | else FF, FFFF, DWORD L; then L bytes.
//            Reader also: FF FFFF FFFFFFFF QWORD L, and the wide form FF FFFE + a second prefix
//            counting UTF-16LE units, converted to Windows-1252 (lossy, '?' for the rest).
//   count    n < 0xFFFF: WORD n | else FFFF, DWORD n (n >= 0xFFFFFFFF: FFFF FFFFFFFF QWORD n).
//   class    first use: FFFF, WORD schema, WORD name length (< 64), name bytes;
//            later: WORD 0x8000|index, or 7FFF + DWORD 0x80000000|index from index 0x7FFF on.
//   object   new: class tag, then the object's Serialize; written before: WORD index, or
//            7FFF + DWORD index from 0x7FFF on; null: WORD 0.
//   indices  one counter per archive from 1, shared by classes and objects in file order; an
//            object takes its index before its record.
//
// Reading files from outside: every count and length is checked against what remains of the
// file before anything is allocated; a broken stream ends in CArchiveException (or the file's
// CFileException), never in a crash. ReadObject creates only the class the caller asks for (or
// one derived from it).
//
// Ownership: ReadObject hands out a new object the caller owns, except for a back-reference,
// which returns the SAME object read earlier. The caller must never own one object twice
// (delete it twice); a container that reads objects decides what a repeated object means.
// When an object's Serialize throws while it is read, the archive deletes that object.
// An object read through this archive that is destroyed while the archive is loading (its
// Serialize threw, its owner refused or replaced it) leaves the archive's table of loaded
// objects at once: a later back-reference to it is a broken file (badIndex), never a pointer
// to freed memory. A loading archive belongs to the thread that made it.
// Objects nested more than 1000 deep end in CArchiveException genericException.
//
// Text lines read through ReadString are at most kMaxLineLength bytes; a longer line is a
// broken file (CArchiveException genericException).
#include "platform/base/Exception.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/WinTypes.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CFile;
class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // The archive's own buffer: 64 KiB, or what remains of the file when that is less (loading).
    static constexpr int kDefaultBufferSize = 64 * 1024;
    // The longest text line ReadString accepts, in bytes.
    static constexpr UINT kMaxLineLength = 1024 * 1024;

    // The archive borrows pFile. lpBuf, when given, is a caller's buffer of nBufSize bytes.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = kDefaultBufferSize, void* lpBuf = nullptr);
    // Closes (flushes) unless bNoFlushOnDelete was given; errors are swallowed here, so call
    // Close yourself where a failed write must be seen.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    // Loading: nothing left in the buffer (the next read goes to the file).
    BOOL IsBufferEmpty() const { return m_pCur == m_pEnd; }
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being read (set before its Serialize runs); (UINT)-1 after one
    // query, as callers of versionable classes expect.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw bytes. Read returns how many it got (fewer at the end of the file).
    UINT Read(void* lpBuf, UINT nMax);
    // Reads exactly nCount bytes or throws CArchiveException endOfFile.
    void EnsureRead(void* lpBuf, UINT nCount);
    void Write(const void* lpBuf, UINT nMax);

    // Text lines: WriteString writes the characters as they are (no line end added).
    // ReadString reads up to and without "\n" (a "\r" before it is dropped); FALSE at the end.
    // A line longer than kMaxLineLength ends in CArchiveException genericException.
    void WriteString(LPCTSTR lpsz);
    BOOL ReadString(CString& rString);
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

    void WriteCount(ULONGLONG dwCount);
    // Every element of a counted sequence takes at least one byte, so a count larger than what
    // remains of the file is refused here (CArchiveException endOfFile).
    ULONGLONG ReadCount();

    // Bytes left to read (buffer + file); (ULONGLONG)-1 when the file cannot tell (a stream).
    ULONGLONG GetRemainingLength() const;
    // Throws CArchiveException endOfFile unless nCount elements of at least nMinBytesEach bytes
    // can still be in the file. Collections call it before reserving room for a count.
    void CheckCount(ULONGLONG nCount, ULONGLONG nMinBytesEach = 1) const;

    // Objects and classes (see the forms above).
    void WriteObject(const CObject* pOb);
    // pClassRefRequested: the class the caller expects; another class ends in badClass. Null
    // accepts any serialisable class that is registered.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    // Throws CNotSupportedException for a class without archive form.
    void WriteClass(const CRuntimeClass* pClassRef);
    // A class tag. An object tag is accepted only when pObTag is given: it receives the tag
    // and the result is null.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);
    // Gives an object written or read outside WriteObject/ReadObject its index, so that later
    // records can refer back to it.
    void MapObject(const CObject* pOb);

    void Flush();
    // Flushes (storing) or gives unread buffered bytes back to a seekable file (loading), and
    // detaches the file.
    void Close();
    // Detaches without writing what is buffered; never throws.
    void Abort();

    CDocument* m_pDocument = nullptr;
    // Name used in exception messages (the file's path by default).
    CString m_strFileName;

    // Scalars, little-endian, at their Windows sizes. long has no form: it is 8 bytes here and
    // 4 on Windows, so a file form names LONG (4) or LONGLONG (8) instead.
    CArchive& operator<<(BYTE by) { return WriteScalar(by); }
    CArchive& operator<<(char ch) { return WriteScalar(ch); }
    CArchive& operator<<(signed char ch) { return WriteScalar(ch); }
    CArchive& operator<<(bool b) { return WriteScalar(static_cast<BYTE>(b ? 1 : 0)); }
    CArchive& operator<<(WORD w) { return WriteScalar(w); }
    CArchive& operator<<(short n) { return WriteScalar(n); }
    CArchive& operator<<(UINT u) { return WriteScalar(u); }
    CArchive& operator<<(int i) { return WriteScalar(i); }
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;
    CArchive& operator<<(long long l) { return WriteScalar(l); }
    CArchive& operator<<(unsigned long long l) { return WriteScalar(l); }
    CArchive& operator<<(float f) { return WriteScalar(f); }
    CArchive& operator<<(double d) { return WriteScalar(d); }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(LPCSTR psz);
    CArchive& operator<<(const CObject* pOb)
    {
        WriteObject(pOb);
        return *this;
    }
    // Any other pointer would silently become a bool: refused at compile time.
    template <typename T>
        requires(!std::is_base_of_v<CObject, std::remove_cv_t<T>> && !std::is_same_v<std::remove_cv_t<T>, char>)
    CArchive& operator<<(T*) = delete;

    CArchive& operator>>(BYTE& by) { return ReadScalar(by); }
    CArchive& operator>>(char& ch) { return ReadScalar(ch); }
    CArchive& operator>>(signed char& ch) { return ReadScalar(ch); }
    CArchive& operator>>(bool& b);
    CArchive& operator>>(WORD& w) { return ReadScalar(w); }
    CArchive& operator>>(short& n) { return ReadScalar(n); }
    CArchive& operator>>(UINT& u) { return ReadScalar(u); }
    CArchive& operator>>(int& i) { return ReadScalar(i); }
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;
    CArchive& operator>>(long long& l) { return ReadScalar(l); }
    CArchive& operator>>(unsigned long long& l) { return ReadScalar(l); }
    CArchive& operator>>(float& f) { return ReadScalar(f); }
    CArchive& operator>>(double& d) { return ReadScalar(d); }
    CArchive& operator>>(CString& s);
    // Any serialisable object (no class restriction); prefer the typed "ar >> pMyClass".
    CArchive& operator>>(CObject*& pOb)
    {
        pOb = ReadObject(nullptr);
        return *this;
    }

    // String prefixes, for types that store their own characters.
    void WriteStringLength(ULONGLONG nLength);
    // The length of the next string; *pbWide tells whether UTF-16 units follow.
    ULONGLONG ReadStringLength(bool* pbWide);

private:
    friend class CObject;
    // Called by every CObject's destructor: retires the object from the tables of the archives
    // loading on this thread.
    static void ObjectDestroyed(const CObject* pOb) noexcept;
    void Retire(const CObject* pOb) noexcept;
    void AddLoaded(CObject* pOb);
    void StopWatching() noexcept;

    template <typename T>
    CArchive& WriteScalar(T v)
    {
        static_assert(sizeof(T) <= 8);
        if (IsStoring() && m_pCur + sizeof(T) <= m_pBufMax) {
            std::memcpy(m_pCur, &v, sizeof(T));
            m_pCur += sizeof(T);
        } else {
            Write(&v, sizeof(T));
        }
        return *this;
    }
    template <typename T>
    CArchive& ReadScalar(T& v)
    {
        static_assert(sizeof(T) <= 8);
        if (m_pCur + sizeof(T) <= m_pEnd) {
            std::memcpy(&v, m_pCur, sizeof(T));
            m_pCur += sizeof(T);
        } else {
            EnsureRead(&v, sizeof(T));
        }
        return *this;
    }

    void FillBuffer();
    // The next byte of a text line; false at the end of the file.
    bool NextByte(char& c);
    void CheckLoading() const;
    void CheckStoring() const;
    [[noreturn]] void Throw(int cause) const;
    DWORD NextIndex();
    void WriteIndexTag(DWORD index, bool isClass);

    struct LoadEntry {
        CRuntimeClass* pClass = nullptr; // set for a class
        UINT nSchema = 0; // the class's schema as the file gave it
        CObject* pObject = nullptr; // set for an object; null again once it is destroyed
        DWORD nSameBefore = 0; // an earlier entry holding the same object (MapObject twice)
    };

    CFile* m_pFile;
    UINT m_nMode;
    std::unique_ptr<BYTE[]> m_ownBuffer;
    BYTE* m_pBufStart;
    BYTE* m_pBufMax; // end of the buffer's room
    BYTE* m_pCur; // next byte to read or write
    BYTE* m_pEnd; // loading: end of the valid bytes
    ULONGLONG m_nFileRemaining; // loading: bytes not yet taken from the file; -1 = unknown
    UINT m_nObjectSchema = static_cast<UINT>(-1);
    DWORD m_nMapCount = 1; // next index; 0 is the null object
    int m_nDepth = 0; // objects being read inside each other
    // Storing: the index of every class and object written so far. A save looks up and adds
    // every object it writes, so the table is one block probed in place: a node allocated per
    // object cost more than writing the object's bytes.
    class StoreIndex {
    public:
        // The index given to key, or 0 (no index is 0: that is the null object).
        DWORD Find(const void* key) const;
        // key, not null and not in the table yet, takes the index.
        void Add(const void* key, DWORD index);

    private:
        struct Slot {
            const void* key = nullptr;
            DWORD index = 0;
        };
        void Place(const Slot& slot);
        std::vector<Slot> m_slots; // empty, or a power of two at most three quarters used
        size_t m_nUsed = 0;
    };
    StoreIndex m_storeMap;
    std::vector<LoadEntry> m_loadArray;
    // Loading: object -> its latest entry, built only once an object is destroyed during the
    // load (most loads destroy none); entries from m_nIndexed on are not in it yet.
    std::unordered_map<const CObject*, DWORD> m_loadIndex;
    size_t m_nIndexed = 0;
    // The loading archives of the thread that made this one, newest first: the list's head
    // (null once this archive left it) and the next archive in it.
    CArchive** m_ppWatchHead = nullptr;
    CArchive* m_pNextWatching = nullptr;
};

// COleDateTime: LONG status (valid 0, invalid 1, null 2), then the 8-byte DATE.
inline CArchive& operator<<(CArchive& ar, const COleDateTime& dt)
{
    return ar << static_cast<LONG>(dt.m_status) << static_cast<double>(dt.m_dt);
}
// A status other than the three stored ones reads as invalid.
inline CArchive& operator>>(CArchive& ar, COleDateTime& dt)
{
    LONG status = 0;
    double value = 0;
    ar >> status >> value;
    dt.m_dt = value;
    switch (status) {
    case COleDateTime::valid: dt.m_status = COleDateTime::valid; break;
    case COleDateTime::null: dt.m_status = COleDateTime::null; break;
    default: dt.m_status = COleDateTime::invalid; break;
    }
    return ar;
}
