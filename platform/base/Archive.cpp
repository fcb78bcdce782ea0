/*
 * Implements a buffered binary stream over a CFile that stores or loads scalars, length-prefixed
 * strings, text lines, class tags and graphs of objects. All transfers pass through one buffer
 * delimited by m_pBufStart, m_pCur, m_pEnd and m_pBufMax, and large transfers bypass it. When
 * storing, a probed hash table maps each class and object to the index it was written under. When
 * loading, m_loadArray holds one entry per index so that a later tag can refer back to it. A
 * loading archive links itself into a thread-local list, so a CObject destructor, through
 * ObjectDestroyed, clears that object from every loading archive's table, and Close, Abort and the
 * destructor unlink it again.
 */
#include "platform/base/Archive.h"

#include "platform/base/File.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <string>

namespace {

constexpr WORD kNullTag = 0;
// Marks a class written for the first time; its schema and name follow, read by
// CRuntimeClass::Load.
constexpr WORD kNewClassTag = 0xFFFF;
// High bit of a short tag: when set, the low 15 bits index a class; when clear, they index an
// object.
constexpr WORD kClassTag = 0x8000;
// Short tags reach index 0x7FFE at most; this value announces a DWORD tag instead, so 0x7FFF is
// never a short index.
constexpr WORD kBigObjectTag = 0x7FFF;
// The class bit of the DWORD tag, the 32-bit counterpart of kClassTag.
constexpr DWORD kBigClassTag = 0x80000000u;
// Indices stay below the big-class bit, whatever a file claims.
constexpr DWORD kMaxMapCount = 0x7FFFFFFEu;
// All ones: the remaining length is unknown, the same value GetRemainingLength returns for a
// stream.
constexpr ULONGLONG kUnknown = ~0ULL;
// A stream that cannot tell its length is read in pieces of this size.
constexpr size_t kChunk = 64 * 1024;
// Objects nest through their records; a file of endless nesting must not exhaust the stack.
constexpr int kMaxObjectDepth = 1000;
// Below this an archive's own buffer costs more in calls than it saves in memory.
constexpr int kMinBufferSize = 128;

// The loading archives of this thread, newest first.
thread_local CArchive* t_pWatching = nullptr;

} // namespace

// Loading, the owned buffer is cut to what remains of the file, but never below kMinBufferSize:
// with the default 65536, a 300-byte file gets 300 bytes and a 50-byte file gets 128.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf) : m_pFile(pFile), m_nMode(nMode)
{
    // A caller's buffer needs a positive size; without one, a size of zero or less is raised to
    // kMinBufferSize below.
    if (pFile == nullptr || (lpBuf != nullptr && nBufSize <= 0))
        AfxThrowInvalidArgException();
    m_strFileName = pFile->GetFilePath();
    m_nFileRemaining = kUnknown;
    if (IsLoading()) {
        // What the file still holds bounds every length read from it, and the buffer.
        try {
            // If GetLength or GetPosition throws (a stream), the remaining length stays unknown,
            // which turns off the checks in CheckCount.
            const ULONGLONG len = pFile->GetLength();
            const ULONGLONG pos = pFile->GetPosition();
            m_nFileRemaining = len > pos ? len - pos : 0;
        } catch (CException* e) {
            e->Delete();
        }
    }
    if (lpBuf != nullptr) {
        m_pBufStart = static_cast<BYTE*>(lpBuf); // the caller's size, however small
    } else {
        if (m_nFileRemaining != kUnknown && m_nFileRemaining < static_cast<ULONGLONG>(nBufSize))
            nBufSize = static_cast<int>(m_nFileRemaining);
        nBufSize = std::max(nBufSize, kMinBufferSize);
        m_ownBuffer.reset(new BYTE[static_cast<size_t>(nBufSize)]);
        m_pBufStart = m_ownBuffer.get();
    }
    m_pBufMax = m_pBufStart + nBufSize;
    m_pCur = m_pBufStart;
    m_pEnd = m_pBufStart; // storing: stays there, so reads never take the fast path
    // Pushes this archive at the head of this thread's list, and keeps the head's address so
    // StopWatching can find the list again.
    if (IsLoading()) {
        m_loadArray.emplace_back(); // index 0: the null object
        m_ppWatchHead = &t_pWatching;
        m_pNextWatching = t_pWatching;
        t_pWatching = this;
    }
}

// Unlinks first, so objects destroyed while closing no longer reach this archive; Abort then
// empties the buffer pointers without writing.
CArchive::~CArchive()
{
    StopWatching();
    if (m_pFile == nullptr)
        return;
    if (!(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    Abort();
}

// Walks from the remembered head through m_pNextWatching and splices this archive out; clearing
// m_ppWatchHead first makes every later call return at once.
void CArchive::StopWatching() noexcept
{
    if (m_ppWatchHead == nullptr)
        return;
    // The list of the thread that made the archive, wherever it ends.
    CArchive** head = m_ppWatchHead;
    m_ppWatchHead = nullptr;
    for (CArchive** link = head; *link != nullptr; link = &(*link)->m_pNextWatching) {
        if (*link == this) {
            *link = m_pNextWatching;
            break;
        }
    }
    m_pNextWatching = nullptr;
}

// Every loading archive of this thread is told, not only the newest, because an object may have
// been read through an outer archive.
void CArchive::ObjectDestroyed(const CObject* pOb) noexcept
{
    for (CArchive* ar = t_pWatching; ar != nullptr; ar = ar->m_pNextWatching)
        ar->Retire(pOb);
}

// Builds the object index lazily, from m_nIndexed on. An object that appears twice links its newer
// entry to the older through nSameBefore. For an object at entries 3 and 7, the index maps it to
// 7, entry 7 links to 3, and the walk below clears 7 and then 3.
void CArchive::Retire(const CObject* pOb) noexcept
{
    try {
        // Bring the index up to date, then drop every entry holding the object.
        for (; m_nIndexed < m_loadArray.size(); ++m_nIndexed) {
            const LoadEntry& e = m_loadArray[m_nIndexed];
            if (e.pObject == nullptr)
                continue;
            auto [it, added] = m_loadIndex.try_emplace(e.pObject, static_cast<DWORD>(m_nIndexed));
            if (!added) {
                m_loadArray[m_nIndexed].nSameBefore = it->second;
                it->second = static_cast<DWORD>(m_nIndexed);
            }
        }
    } catch (...) {
        // Without room for the index, fall back to a search of the whole table.
        for (LoadEntry& e : m_loadArray)
            if (e.pObject == pOb)
                e.pObject = nullptr;
        m_loadIndex.erase(pOb);
        return;
    }
    auto it = m_loadIndex.find(pOb);
    if (it == m_loadIndex.end())
        return;
    // Index 0 ends a chain: it is the null entry and never holds an object.
    for (DWORD i = it->second; i != 0;) {
        LoadEntry& e = m_loadArray[i];
        const DWORD before = e.nSameBefore;
        if (e.pObject == pOb)
            e.pObject = nullptr;
        // Each entry on the chain loses its link, so once the index entry is erased nothing points
        // into the chain.
        e.nSameBefore = 0;
        i = before;
    }
    m_loadIndex.erase(it);
}

// NextIndex keeps the counter equal to the table's size, so an object's index is its position; it
// throws before the push when indices run out.
void CArchive::AddLoaded(CObject* pOb)
{
    NextIndex();
    LoadEntry e;
    e.pObject = pOb;
    m_loadArray.push_back(e);
}

UINT CArchive::GetObjectSchema()
{
    const UINT n = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return n;
}

void CArchive::Throw(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

// A closed or aborted archive, whose file is detached, fails before its mode is checked.
void CArchive::CheckLoading() const
{
    if (m_pFile == nullptr)
        Throw(CArchiveException::genericException);
    if (!IsLoading())
        Throw(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const
{
    if (m_pFile == nullptr)
        Throw(CArchiveException::genericException);
    if (!IsStoring())
        Throw(CArchiveException::readOnly);
}

// ---------------------------------------------------------------------------------------------
// Raw bytes

void CArchive::FillBuffer()
{
    // Keep what is left, then top up from the file.
    const size_t left = static_cast<size_t>(m_pEnd - m_pCur);
    // Moves the unread tail to the start, so the whole free room can be filled by one read.
    if (left && m_pCur != m_pBufStart)
        std::memmove(m_pBufStart, m_pCur, left);
    m_pCur = m_pBufStart;
    m_pEnd = m_pBufStart + left;
    const UINT room = static_cast<UINT>(m_pBufMax - m_pEnd);
    // A buffer already full of unread bytes needs no read.
    if (room == 0)
        return;
    // Read may return fewer bytes than asked; nothing added leaves m_pCur == m_pEnd, which callers
    // take as the end of the file.
    const UINT got = m_pFile->Read(m_pEnd, room);
    m_pEnd += got;
    if (m_nFileRemaining != kUnknown)
        m_nFileRemaining = got <= m_nFileRemaining ? m_nFileRemaining - got : 0;
}

// Serves from the buffer first. When the buffer is empty, a request of at least the buffer's size
// is read straight into the caller's memory, and a smaller one refills the buffer. It returns
// short only at the end of the file.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_pCur == m_pEnd) {
            const UINT want = nMax - done;
            if (want >= static_cast<UINT>(m_pBufMax - m_pBufStart)) {
                // Large reads go straight into the caller's memory.
                const UINT got = m_pFile->Read(out + done, want);
                if (m_nFileRemaining != kUnknown)
                    m_nFileRemaining = got <= m_nFileRemaining ? m_nFileRemaining - got : 0;
                done += got;
                // A zero read ends the loop; otherwise it would repeat forever on an exhausted
                // file.
                if (got == 0)
                    break;
                continue;
            }
            FillBuffer();
            if (m_pCur == m_pEnd)
                break;
        }
        const UINT n = std::min<UINT>(nMax - done, static_cast<UINT>(m_pEnd - m_pCur));
        std::memcpy(out + done, m_pCur, n);
        m_pCur += n;
        done += n;
    }
    return done;
}

void CArchive::EnsureRead(void* lpBuf, UINT nCount)
{
    if (Read(lpBuf, nCount) != nCount)
        Throw(CArchiveException::endOfFile);
}

// Fills the buffer and flushes it when full, and once the rest is at least a buffer's size, writes
// that rest straight to the file. With a 128-byte buffer holding 10 bytes, a write of 500 copies
// 118, flushes, and writes the other 382 directly.
void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        const UINT room = static_cast<UINT>(m_pBufMax - m_pCur);
        if (room == 0) {
            Flush();
            if (nMax >= static_cast<UINT>(m_pBufMax - m_pBufStart)) {
                m_pFile->Write(in, nMax);
                return;
            }
            continue;
        }
        const UINT n = std::min(room, nMax);
        std::memcpy(m_pCur, in, n);
        m_pCur += n;
        in += n;
        nMax -= n;
    }
}

// Loading, it seeks back by the unread count, so the file stands right after the last byte
// consumed and the remaining length grows by the same amount.
void CArchive::Flush()
{
    if (m_pFile == nullptr)
        return;
    if (IsStoring()) {
        if (m_pCur != m_pBufStart) {
            // Reset first: a failed write must not be written again by a later Close.
            const UINT n = static_cast<UINT>(m_pCur - m_pBufStart);
            m_pCur = m_pBufStart;
            m_pFile->Write(m_pBufStart, n);
        }
    } else if (m_pCur != m_pEnd) {
        // Give read-ahead back so that the file stands behind the last byte taken.
        const LONGLONG unread = m_pEnd - m_pCur;
        try {
            m_pFile->Seek(-unread, CFile::current);
            if (m_nFileRemaining != kUnknown)
                m_nFileRemaining += static_cast<ULONGLONG>(unread);
            m_pCur = m_pEnd = m_pBufStart;
        } catch (CException* e) {
            e->Delete(); // a stream cannot go back; the bytes stay buffered
        }
    }
}

void CArchive::Close()
{
    if (m_pFile == nullptr)
        return;
    // If Flush throws, the file stays attached and the archive stays on its thread's list.
    Flush();
    m_pFile = nullptr;
    StopWatching();
}

void CArchive::Abort()
{
    StopWatching();
    m_pFile = nullptr;
    m_pCur = m_pBufStart;
    m_pEnd = m_pBufStart;
}

ULONGLONG CArchive::GetRemainingLength() const
{
    if (m_nFileRemaining == kUnknown)
        return kUnknown;
    // Buffered bytes count too, since m_nFileRemaining drops as soon as they are read into the
    // buffer.
    return m_nFileRemaining + static_cast<ULONGLONG>(m_pEnd - m_pCur);
}

// Divides instead of multiplying, so no product can overflow: 10 elements of 8 bytes with 50 bytes
// left gives 10 > 6, which is endOfFile.
void CArchive::CheckCount(ULONGLONG nCount, ULONGLONG nMinBytesEach) const
{
    const ULONGLONG left = GetRemainingLength();
    if (left == kUnknown || nMinBytesEach == 0)
        return;
    if (nCount > left / nMinBytesEach)
        Throw(CArchiveException::endOfFile);
}

// ---------------------------------------------------------------------------------------------
// Counts and strings

void CArchive::WriteCount(ULONGLONG dwCount)
{
    // A WORD of FFFF is the escape, so 0xFFFF itself already needs the long form; 70000 is written
    // as FFFF then DWORD 70000, 6 bytes.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFFu) {
        *this << static_cast<DWORD>(dwCount);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFFu) << static_cast<ULONGLONG>(dwCount);
}

ULONGLONG CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    ULONGLONG n = w;
    if (w == 0xFFFF) {
        DWORD d = 0;
        *this >> d;
        n = d;
        if (d == 0xFFFFFFFFu) {
            ULONGLONG q = 0;
            *this >> q;
            n = q;
        }
    }
    // Each element takes at least one byte, so a count can never exceed the bytes left.
    CheckCount(n, 1);
    return n;
}

// Inside the WORD, 0xFFFE is the wide marker and 0xFFFF the DWORD escape, so a length of 0xFFFE
// already takes the DWORD form; 300 is FF then WORD 300.
void CArchive::WriteStringLength(ULONGLONG nLength)
{
    if (nLength < 255) {
        *this << static_cast<BYTE>(nLength);
    } else if (nLength < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(nLength);
    } else if (nLength < 0xFFFFFFFFu) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(nLength);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(0xFFFFFFFFu)
              << static_cast<ULONGLONG>(nLength);
    }
}

ULONGLONG CArchive::ReadStringLength(bool* pbWide)
{
    bool wide = false;
    for (;;) {
        BYTE b = 0;
        *this >> b;
        if (b < 0xFF) {
            if (pbWide)
                *pbWide = wide;
            return b;
        }
        WORD w = 0;
        *this >> w;
        // Only the first marker counts; a second 0xFFFE comes back as a length of 0xFFFE, so the
        // loop runs at most twice.
        if (w == 0xFFFE && !wide) {
            // The wide marker: a second prefix follows, counting UTF-16 units.
            wide = true;
            continue;
        }
        if (pbWide)
            *pbWide = wide;
        if (w < 0xFFFF)
            return w;
        DWORD d = 0;
        *this >> d;
        if (d < 0xFFFFFFFFu)
            return d;
        ULONGLONG q = 0;
        *this >> q;
        return q;
    }
}

CArchive& CArchive::operator<<(const CString& s)
{
    const int len = s.GetLength();
    // This writer never emits the wide marker: the string's bytes follow the prefix, with no
    // terminator.
    WriteStringLength(static_cast<ULONGLONG>(len));
    Write(s.GetString(), static_cast<UINT>(len));
    return *this;
}

CArchive& CArchive::operator<<(LPCSTR psz)
{
    // A null pointer is written as an empty string.
    const size_t len = psz ? std::strlen(psz) : 0;
    WriteStringLength(len);
    if (len)
        Write(psz, static_cast<UINT>(len));
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    bool wide = false;
    const ULONGLONG units = ReadStringLength(&wide);
    const ULONGLONG unitSize = wide ? 2 : 1;
    // Checks against the file before allocating: 1,000,000 wide units need 2,000,000 bytes left.
    CheckCount(units, unitSize);
    // Keeps the byte count within INT_MAX, so the UINT casts below and the string's length stay in
    // range.
    if (units > static_cast<ULONGLONG>(INT_MAX) / unitSize)
        Throw(CArchiveException::genericException);
    const size_t bytes = static_cast<size_t>(units * unitSize);
    // Known length: checked above, read at once. Unknown (a stream): grow piece by piece, so a
    // lying prefix costs no more memory than the bytes that really arrive.
    std::string data;
    if (GetRemainingLength() != ~0ULL) {
        data.resize(bytes);
        EnsureRead(data.data(), static_cast<UINT>(bytes));
    } else {
        size_t done = 0;
        while (done < bytes) {
            const size_t n = std::min(kChunk, bytes - done);
            data.resize(done + n);
            EnsureRead(data.data() + done, static_cast<UINT>(n));
            done += n;
        }
    }
    if (!wide) {
        s = CString(std::move(data));
        return *this;
    }
    std::u16string utf16(bytes / 2, u'\0');
    for (size_t i = 0; i < utf16.size(); ++i)
        utf16[i] = static_cast<char16_t>(static_cast<BYTE>(data[2 * i]) | (static_cast<BYTE>(data[2 * i + 1]) << 8));
    s = pellix::FromUtf16(utf16);
    return *this;
}

CArchive& CArchive::operator>>(bool& b)
{
    BYTE v = 0;
    *this >> v;
    // Any nonzero byte reads as true.
    b = v != 0;
    return *this;
}

void CArchive::WriteString(LPCTSTR lpsz)
{
    // Writes no prefix and no terminator; a null pointer writes nothing.
    if (lpsz)
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

bool CArchive::NextByte(char& c)
{
    // Refills only when the buffer is spent, so a line costs one file read per buffer's worth of
    // bytes.
    if (m_pCur == m_pEnd) {
        FillBuffer();
        if (m_pCur == m_pEnd)
            return false;
    }
    c = static_cast<char>(*m_pCur++);
    return true;
}

BOOL CArchive::ReadString(CString& rString)
{
    CheckLoading();
    std::string line;
    bool any = false;
    char c = 0;
    while (NextByte(c)) {
        // A line that is empty but ends in '\n' still counts, so FALSE means only that the file
        // was already at its end.
        any = true;
        if (c == '\n')
            break;
        // One more than the cap: the "\r" of a line exactly at the cap.
        if (line.size() > kMaxLineLength)
            Throw(CArchiveException::genericException);
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Checked again once '\r' is dropped: a line of kMaxLineLength+1 bytes ending in '\r' passes,
    // but one without it throws.
    if (line.size() > kMaxLineLength)
        Throw(CArchiveException::genericException);
    rString = CString(std::move(line));
    return any ? TRUE : FALSE;
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    CheckLoading();
    if (lpsz == nullptr || nMax == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    char c = 0;
    // Leaves one byte for the terminator; the rest of a longer line comes from the next call.
    while (n + 1 < nMax && NextByte(c)) {
        any = true;
        if (c == '\n')
            break;
        lpsz[n++] = c;
    }
    if (n > 0 && lpsz[n - 1] == '\r')
        --n;
    lpsz[n] = '\0';
    return any ? lpsz : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Classes and objects

namespace {

// The first slot to probe for key. Objects lie at least 16 bytes apart; the multiplication
// spreads their addresses over the table.
size_t HomeSlot(const void* key, size_t mask)
{
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    // Folds the high half into the low, because the mask keeps only low bits.
    return static_cast<size_t>(h ^ (h >> 32)) & mask;
}

} // namespace

DWORD CArchive::StoreIndex::Find(const void* key) const
{
    if (m_slots.empty())
        return 0;
    const size_t mask = m_slots.size() - 1;
    // Linear probing stops at the key or at the first empty slot, and an empty slot always exists
    // because the table is at most three quarters full.
    for (size_t i = HomeSlot(key, mask);; i = (i + 1) & mask) {
        if (m_slots[i].key == key)
            return m_slots[i].index;
        if (m_slots[i].key == nullptr)
            return 0;
    }
}

void CArchive::StoreIndex::Add(const void* key, DWORD index)
{
    // Grows to double the size, at least 64 slots, before an insert would pass three quarters:
    // with 64 slots, the 49th key makes it 128.
    if ((m_nUsed + 1) * 4 > m_slots.size() * 3) {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        // Old slots are placed again, since their positions depend on the mask.
        for (const Slot& slot : old)
            if (slot.key != nullptr)
                Place(slot);
    }
    Place(Slot{key, index});
    ++m_nUsed;
}

void CArchive::StoreIndex::Place(const Slot& slot)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = HomeSlot(slot.key, mask);
    while (m_slots[i].key != nullptr)
        i = (i + 1) & mask;
    m_slots[i] = slot;
}

DWORD CArchive::NextIndex()
{
    // Throws badIndex once the counter passes kMaxMapCount, so every index stays below the
    // big-class bit.
    if (m_nMapCount > kMaxMapCount)
        Throw(CArchiveException::badIndex);
    return m_nMapCount++;
}

void CArchive::WriteIndexTag(DWORD index, bool isClass)
{
    // Class index 5 is WORD 0x8005; object index 0x9000 is 7FFF then DWORD 0x9000, and class index
    // 0x9000 is 7FFF then 0x80009000.
    if (index < kBigObjectTag) {
        *this << static_cast<WORD>(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << static_cast<DWORD>(isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    if (pClassRef == nullptr || !pClassRef->IsSerializable())
        AfxThrowNotSupportedException();
    if (const DWORD known = m_storeMap.Find(pClassRef)) {
        WriteIndexTag(known, true);
        return;
    }
    // Takes the index before the class record, the order in which ReadClass counts it.
    const DWORD index = NextIndex();
    *this << kNewClassTag;
    pClassRef->Store(*this);
    // Added only after Store succeeds, so a class whose record threw is not recorded as written.
    m_storeMap.Add(pClassRef, index);
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    if (pOb == nullptr) {
        *this << kNullTag;
        return;
    }
    if (const DWORD known = m_storeMap.Find(pOb)) {
        WriteIndexTag(known, false);
        return;
    }
    // Class first, then the object's index, then its record: the order ReadObject follows.
    WriteClass(pOb->GetRuntimeClass());
    m_storeMap.Add(pOb, NextIndex());
    const_cast<CObject*>(pOb)->Serialize(*this);
}

void CArchive::MapObject(const CObject* pOb)
{
    // Storing skips null and objects that already have an index; loading always adds an entry, so
    // mapping one object twice makes two entries that Retire links.
    if (IsStoring()) {
        if (pOb != nullptr && m_storeMap.Find(pOb) == 0)
            m_storeMap.Add(pOb, NextIndex());
    } else {
        AddLoaded(const_cast<CObject*>(pOb));
    }
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    WORD wTag = 0;
    *this >> wTag;

    DWORD obTag = 0;
    if (wTag == kBigObjectTag) {
        *this >> obTag;
    } else if (wTag != kNewClassTag) {
        // Moves a short tag's class bit up to the DWORD class bit, so both tag sizes are tested
        // alike: 0x8005 becomes 0x80000005, and 5 stays 5.
        obTag = (static_cast<DWORD>(wTag & kClassTag) << 16) | (wTag & ~kClassTag);
    }

    CRuntimeClass* pClass = nullptr;
    UINT schema = 0;
    if (wTag == kNewClassTag) {
        pClass = CRuntimeClass::Load(*this, &schema);
        if (pClass == nullptr || !pClass->IsSerializable())
            Throw(CArchiveException::badClass);
        const UINT own = pClass->m_wSchema;
        // A class that is not versionable must find exactly its own schema in the file; a
        // versionable class accepts any schema and its Serialize reads it through GetObjectSchema.
        if (!(own & VERSIONABLE_SCHEMA) && (own & 0xFFFF) != schema)
            Throw(CArchiveException::badSchema);
        NextIndex();
        LoadEntry e;
        e.pClass = pClass;
        e.nSchema = schema;
        m_loadArray.push_back(e);
    } else if (obTag & kBigClassTag) {
        const DWORD index = obTag & ~kBigClassTag;
        // Refuses index 0 and entries holding objects, so an object index with the class bit never
        // passes as a class.
        if (index == 0 || index >= m_loadArray.size() || m_loadArray[index].pClass == nullptr)
            Throw(CArchiveException::badIndex);
        pClass = m_loadArray[index].pClass;
        schema = m_loadArray[index].nSchema;
    } else {
        // An object tag where a class was expected.
        if (pObTag == nullptr)
            Throw(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    // Checked for new and repeated classes alike, before any object is created.
    if (pClassRefRequested != nullptr && !pClass->IsDerivedFrom(pClassRefRequested))
        Throw(CArchiveException::badClass);
    if (pSchema)
        *pSchema = schema;
    return pClass;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    CheckLoading();
    UINT schema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClass = ReadClass(pClassRefRequested, &schema, &obTag);

    if (pClass == nullptr) {
        // A back-reference (or null): the object read under that index before.
        if (obTag == 0)
            return nullptr;
        // The index must name an existing object entry, not a class entry and not one past the
        // table.
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].pClass != nullptr)
            Throw(CArchiveException::badIndex);
        CObject* pOb = m_loadArray[obTag].pObject;
        // Null here means the object was destroyed during this load and retired.
        if (pOb == nullptr)
            Throw(CArchiveException::badIndex);
        if (pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested))
            Throw(CArchiveException::badClass);
        return pOb;
    }

    // A class that cannot be created has no factory.
    if (pClass->m_pfnCreateObject == nullptr)
        Throw(CArchiveException::badClass);
    CObject* pOb = pClass->CreateObject();
    if (pOb == nullptr)
        AfxThrowMemoryException();

    // The object takes its index before its record, so that the record can refer back to it.
    const size_t slot = m_loadArray.size();
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_nDepth);
    try {
        if (m_nDepth > kMaxObjectDepth)
            Throw(CArchiveException::genericException);
        AddLoaded(pOb);
        m_nObjectSchema = schema;
        pOb->Serialize(*this);
    } catch (...) {
        // The slot exists only if AddLoaded got that far; clearing it keeps a later back-reference
        // from reaching the deleted object.
        if (slot < m_loadArray.size())
            m_loadArray[slot].pObject = nullptr;
        delete pOb; // retires whatever it still owned, too
        throw;
    }
    return pOb;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    // Loading, the schema goes to m_nObjectSchema, where the next GetObjectSchema reads it.
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef, &m_nObjectSchema);
}
