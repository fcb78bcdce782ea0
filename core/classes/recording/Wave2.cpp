/*
 * Holds a block of bytes read whole from a file, a duration in milliseconds given by the caller,
 * and a list of owned CWaveTag marks. AddAudioDataFromFile and SaveAudioDataToFile move the bytes
 * to and from disk, the latter through a temporary file beside the target. Serialize writes and
 * reads a version, the length, the bytes, the duration and the tag list, in that order. RemoveAll
 * clears the bytes and duration and deletes the tags, and every load starts with it.
 */
#include "core/classes/recording/Wave2.h"

#include "platform/base/Archive.h"
#include "core/classes/values/DiskPath.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"

#include <cstring>
#include <new>
#include <unordered_set>

IMPLEMENT_SERIAL(CWave2, CObject, 1)

CWave2::CWave2() = default;

// The bases are constructed fresh rather than copied. operator= copies only the bytes and the
// duration, so the copy starts with no tags.
CWave2::CWave2(const CWave2& other) : CObject(), CAbstractFileSerialization()
{
    operator=(other);
}

CWave2& CWave2::operator=(const CWave2& other)
{
    if (this == &other)
        return *this;
    RemoveAll();
    if (other.m_dwDataLength) {
        m_pData.reset(new BYTE[other.m_dwDataLength]);
        std::memcpy(m_pData.get(), other.m_pData.get(), other.m_dwDataLength);
        m_dwDataLength = other.m_dwDataLength;
    }
    m_dwDuration = other.m_dwDuration;
    return *this;
}

CWave2::~CWave2()
{
    RemoveAll();
}

int CWave2::AddAudioDataFromFile(CFileName path, UINT durationMs)
{
    RemoveAll();
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        const ULONGLONG length = file.GetLength();
        // A file longer than a DWORD can count is refused before anything is allocated.
        if (length > 0xFFFFFFFFu)
            AfxThrowFileException(CFileException::diskFull, -1, path);
        if (length) {
            std::unique_ptr<BYTE[]> data(new BYTE[length]);
            UINT got = 0;
            // Read may return fewer bytes than asked, so the loop continues; a return of 0 before
            // all bytes arrive is turned into an end-of-file error.
            while (got < length) {
                const UINT n = file.Read(data.get() + got, static_cast<UINT>(length - got));
                if (n == 0)
                    AfxThrowFileException(CFileException::endOfFile, -1, path);
                got += n;
            }
            // The object takes the bytes only after the whole file was read; on an exception,
            // RemoveAll leaves it empty.
            m_pData = std::move(data);
            m_dwDataLength = static_cast<DWORD>(length);
        }
        m_dwDuration = durationMs;
        return 1;
    } catch (CException* e) {
        RemoveAll();
        e->ReportError();
        e->Delete();
        return 0;
    }
}

int CWave2::SaveAudioDataToFile(CFileName path)
{
    const CString target = path;
    CString temporary;
    try {
        CFile file;
        temporary = pellix::core::OpenTemporaryBeside(file, target);
        if (m_dwDataLength)
            file.Write(m_pData.get(), m_dwDataLength);
        file.Close();
        // A failed move is turned into an exception so that the catch removes the temporary file.
        if (!MoveFileEx(temporary, target, MOVEFILE_REPLACE_EXISTING))
            AfxThrowFileException(CFileException::accessDenied, -1, target);
        return 1;
    } catch (CException* e) {
        DeleteFile(temporary);
        e->ReportError();
        e->Delete();
        return 0;
    }
}

POSITION CWave2::AddTag(const CWaveTag& tag)
{
    // The list holds its own heap copy of tag, which RemoveAllTags deletes.
    return m_TagList.AddTail(new CWaveTag(tag));
}

CWaveTag* CWave2::GetLastTag() const
{
    return m_TagList.IsEmpty() ? nullptr : static_cast<CWaveTag*>(m_TagList.GetTail());
}

void CWave2::RemoveAllTags()
{
    while (!m_TagList.IsEmpty())
        delete m_TagList.RemoveHead();
}

void CWave2::RemoveAll()
{
    m_pData.reset();
    m_dwDataLength = 0;
    m_dwDuration = 0;
    RemoveAllTags();
}

DWORD CWave2::GetTotalObjectSize() const
{
    // Example: 3 tags and 1000 data bytes give three times CWaveTag's size plus 1000.
    return CWaveTag::GetTotalObjectSize() * static_cast<DWORD>(m_TagList.GetCount()) + m_dwDataLength;
}

void CWave2::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version written is always 1; loading reads it but does not check it.
        ar << 1 << m_dwDataLength;
        if (m_dwDataLength)
            ar.Write(m_pData.get(), m_dwDataLength);
        ar << m_dwDuration;
        m_TagList.Serialize(ar);
        return;
    }
    RemoveAll();
    int version = 0;
    DWORD length = 0;
    ar >> version >> length;
    ar.CheckCount(length, 1);
    std::unique_ptr<BYTE[]> data;
    if (length) {
        data.reset(new BYTE[length]);
        ar.EnsureRead(data.get(), length);
    }
    DWORD duration = 0;
    ar >> duration;
    const ULONGLONG count = ar.ReadCount();
    // ReadObject returns the same pointer for a repeated reference, so the set catches a mark that
    // appears twice.
    std::unordered_set<CObject*> seen;
    for (ULONGLONG i = 0; i < count; ++i) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CWaveTag));
        // Each mark is owned once: a reference back to an earlier one is a broken list.
        if (!object || !seen.insert(object).second)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        m_TagList.AddTail(object);
    }
    // The data and duration are stored only after the tag list was read without an exception.
    m_pData = std::move(data);
    m_dwDataLength = length;
    m_dwDuration = duration;
}
