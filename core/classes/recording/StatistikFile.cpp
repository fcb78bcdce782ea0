// The multi-record statistics file: a pre-header with the version text and the record count,
// a main header with the volume name, then records of a 988-byte header, four texts, optional
// time marks and an optional recording.
#include "core/classes/recording/Statistik.h"

#include "core/classes/text/TextMap.h"
#include "core/classes/values/DiskPath.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <algorithm>
#include <limits>
#include <cstring>
#include <vector>

namespace {

// Written and compared together with its terminating zero, which makes 15 bytes at the start of
// the file.
constexpr char kVersionText[] = "Statistik V1.0";
// Written from offset 16, taking 8 bytes with its zero.
constexpr char kVersionNumbers[] = "0,1,0,0";

// memcpy allows any alignment, and the bytes are in the machine's own order.
void Put32(BYTE* p, DWORD v)
{
    std::memcpy(p, &v, 4);
}
DWORD Get32(const BYTE* p)
{
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

bool IsVersionText(const BYTE* preHeader)
{
    return std::memcmp(preHeader, kVersionText, sizeof(kVersionText)) == 0;
}

SYSTEMTIME ToSystemTime(const COleDateTime& time)
{
    SYSTEMTIME st{};
    // An invalid time, or one that cannot be converted, is stored as all zeros, which
    // FromSystemTime reads back as the empty date.
    if (time.GetStatus() != COleDateTime::valid || !time.GetAsSystemTime(st))
        st = SYSTEMTIME{};
    return st;
}

// An all-zero time is the empty date; false when the bytes are no date.
bool FromSystemTime(const SYSTEMTIME& st, COleDateTime& out)
{
    static const SYSTEMTIME zero{};
    if (std::memcmp(&st, &zero, sizeof(st)) == 0) {
        out = COleDateTime(0.0);
        return true;
    }
    COleDateTime time(st);
    if (time.GetStatus() != COleDateTime::valid)
        return false;
    out = time;
    return true;
}

// Reads exactly count bytes or throws.
void ReadExactly(CFile& file, void* target, UINT count)
{
    // A count of zero issues no read at all, and a short read throws endOfFile.
    if (count && file.Read(target, count) != count)
        AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
}

CString ReadText(CFile& file, DWORD length)
{
    // The length is checked against the bytes left before any buffer is made, so a damaged length
    // field cannot ask for a large allocation.
    if (length > file.GetLength() - file.GetPosition())
        AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
    std::string bytes(length, '\0');
    ReadExactly(file, bytes.data(), length);
    return CString(bytes.data(), static_cast<int>(length));
}

} // namespace

int CStatistik::CloseFile()
{
    if (m_pFile) {
        try {
            m_pFile->Close();
        } catch (CException* e) {
            // A failure to close is swallowed, and the pointer is reset in any case.
            e->Delete();
        }
        m_pFile.reset();
    }
    m_nRecordReached = 0;
    return 1;
}

int CStatistik::Save(const CString& path, int append, int keepAverages)
{
    // A file kept open by an earlier Load is closed first, because it may be the very file that is
    // about to be opened exclusively and replaced.
    CloseFile();
    // With keepAverages zero, rows 4 and 5 are rebuilt from the time sums.
    if (!keepAverages)
        ComputeAverages();
    double finished = 0.0;
    // Sums the STAT_ALL row over all 21 length classes. A reading with no finished segment returns
    // -10 and shows no message.
    for (float cell : m_Data[STAT_ALL])
        finished += cell;
    if (finished == 0.0)
        return -10;
    CString error;
    const int result = SaveFile(path, append, error);
    if (result != 0)
        MessageBox(nullptr, error.Left(200), path, MB_OK | MB_ICONERROR);
    return result;
}

int CStatistik::SaveFile(const CString& path, int append, CString& error)
{
    // The file is rebuilt beside the target and replaces it only when complete, so a failed
    // append never damages the records already there.
    std::vector<BYTE> head;
    DWORD count = 1;
    // Appending to a path that does not exist falls through to creating a new file holding one
    // record.
    const bool appending = append && CFileName(path).Exist();
    if (appending) {
        CFile file;
        CFileException failure;
        if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareExclusive, &failure)) {
            error = failure.GetErrorMessage();
            return -5;
        }
        try {
            const ULONGLONG length = file.GetLength();
            // The cap keeps the length within UINT for ReadExactly, since the whole file is read
            // into memory and written back ahead of the new record.
            if (length < kPreHeaderSize || length > 0x7FFFFFFFu)
                AfxThrowFileException(CFileException::invalidFile, -1, path);
            head.resize(static_cast<size_t>(length));
            ReadExactly(file, head.data(), static_cast<UINT>(length));
            file.Close();
        } catch (CFileException* e) {
            error = e->GetErrorMessage();
            e->Delete();
            return -5;
        }
        if (!IsVersionText(head.data())) {
            error = CFileException(CFileException::invalidFile, -1, path).GetErrorMessage();
            return -3;
        }
        // The record count sits at offset 28 of the pre-header and is raised in the copy, so 3
        // becomes 4.
        count = Get32(head.data() + 28) + 1;
        Put32(head.data() + 28, count);
    } else {
        // The pre-header and main header together take 36 + 44 = 80 zeroed bytes.
        head.assign(kPreHeaderSize + kMainHeaderSize, 0);
        std::memcpy(head.data(), kVersionText, sizeof(kVersionText));
        std::memcpy(head.data() + 16, kVersionNumbers, sizeof(kVersionNumbers));
        head[27] = 1;
        Put32(head.data() + 28, count);
        // Offset 32 holds the main header's size, which LoadRecord uses to find the volume name
        // that follows it.
        Put32(head.data() + 32, kMainHeaderSize);
        BYTE* main = head.data() + kPreHeaderSize;
        Put32(main, kMainHeaderSize);
        Put32(main + 4, kRecordHeaderSize);
        Put32(main + 8, static_cast<DWORD>(m_DisketteName.GetLength()));
        // A zero year means no date, so a new file gets the current local time, and the member
        // keeps it.
        if (m_DisketteErstellungsdatum.wYear == 0)
            GetLocalTime(&m_DisketteErstellungsdatum);
        std::memcpy(main + 12, &m_DisketteErstellungsdatum, 16);
        std::memcpy(main + 28, static_cast<const GUID*>(&m_PatientID), 16);
        // The volume name follows the 80 header bytes with no terminator; the length stored at
        // main + 8 is how it is read back.
        head.insert(head.end(), m_DisketteName.GetString(), m_DisketteName.GetString() + m_DisketteName.GetLength());
    }
    m_numberOfEntrys = count;

    // Failures while writing are reported as -5 when appending and -1 when creating.
    const int openFailure = appending ? -5 : -1;
    CString temporary;
    CFile file;
    try {
        temporary = pellix::core::OpenTemporaryBeside(file, path);
    } catch (CException* e) {
        error = e->GetErrorMessage();
        e->Delete();
        return openFailure;
    }
    try {
        file.Write(head.data(), static_cast<UINT>(head.size()));

        // A zeroed header is written first to hold the place, because the record's size at offset
        // 4 is known only after the texts and the recording are written.
        BYTE header[kRecordHeaderSize] = {};
        const ULONGLONG start = file.GetPosition();
        file.Write(header, kRecordHeaderSize);
        // The four texts are written in this order, with their lengths at header offsets 16, 20,
        // 24 and 28, and LoadRecord reads them back in the same order.
        const CString* texts[4] = {&m_PropertyOrginalName, &m_PropertyAbstract, &m_TextName, &m_CDName};
        for (const CString* text : texts)
            file.Write(text->GetString(), static_cast<UINT>(text->GetLength()));
        const bool hasTags = m_Wave.GetNumberOfTags() > 0;
        const bool hasSamples = m_Wave.GetBufferSize() > 0;
        if (hasTags)
            m_Wave.WriteTagList(file);
        if (hasSamples) {
            const int saved = m_Wave.m_bSerializeTags;
            // The marks were already written by WriteTagList, so the flag is cleared to make Write
            // store the samples only, and it is restored afterwards.
            m_Wave.m_bSerializeTags = 0;
            m_Wave.Write(file);
            m_Wave.m_bSerializeTags = saved;
        }
        // The size of what follows is what was written, whatever form the recording took.
        const ULONGLONG end = file.GetPosition();

        Put32(header, kRecordHeaderSize);
        // Covers everything after the header, so the two sizes added give the record's whole span.
        // For example, 988 plus 40 bytes of text with no recording gives 1028, which LoadRecord
        // skips.
        Put32(header + 4, static_cast<DWORD>(end - start - kRecordHeaderSize));
        Put32(header + 8, 708);
        Put32(header + 12, sizeof(tagTextPropStruct));
        for (int i = 0; i < 4; ++i)
            Put32(header + 16 + 4 * i, static_cast<DWORD>(texts[i]->GetLength()));
        const SYSTEMTIME startTime = ToSystemTime(m_ZeitStart), stopTime = ToSystemTime(m_ZeitStop);
        std::memcpy(header + 32, &startTime, 16);
        std::memcpy(header + 48, &stopTime, 16);
        std::memcpy(header + 64, &m_nWord, 4);
        // m_Data is 8 by 21 floats, 672 bytes from offset 68 up to 740, and the text properties
        // then have 128 bytes before the text GUID at 868.
        std::memcpy(header + 68, m_Data, sizeof(m_Data));
        std::memcpy(header + 740, &m_TextProp, sizeof(m_TextProp));
        std::memcpy(header + 868, static_cast<const GUID*>(&m_TextID), 16);
        std::memcpy(header + 884, static_cast<const GUID*>(&m_BookID), 16);
        Put32(header + 900, m_TotalNumberOfTextSegments);
        std::memcpy(header + 904, static_cast<const GUID*>(&m_HausaufgabeID), 16);
        std::memcpy(header + 920, static_cast<const GUID*>(&m_MessungID), 16);
        Put32(header + 936, m_GelesenBisWort);
        Put32(header + 940, hasTags ? 1 : 0);
        Put32(header + 944, hasSamples ? 1 : 0);
        // At most 31 bytes of the 32 at offset 948 are used, so a zero byte always remains in the
        // zeroed header.
        std::memcpy(header + 948, m_strFontname.GetString(), std::min(m_strFontname.GetLength(), 31));
        // The 8-byte double fills offsets 980 to 987, the last bytes of the 988-byte header.
        std::memcpy(header + 980, &m_dAudioNormalizeFactor, 8);
        // Goes back and overwrites the placeholder with the finished header.
        file.Seek(static_cast<LONGLONG>(start), CFile::begin);
        file.Write(header, kRecordHeaderSize);
        file.Close();
        // The temporary replaces the target only after it has been closed complete. A failed move
        // is thrown so that the same handler deletes the temporary.
        if (!MoveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING))
            AfxThrowFileException(CFileException::accessDenied, -1, path);
    } catch (CException* e) {
        error = e->GetErrorMessage();
        e->Delete();
        // On any failure the temporary is removed and the target file stays as it was.
        DeleteFile(temporary);
        return openFailure;
    }
    // m_Filename changes only when the save succeeds.
    m_Filename = path;
    return 0;
}

int CStatistik::Load(const CString& path, int index, int keepOpen)
{
    // The file stores neither value, so they are emptied rather than left over from an earlier
    // record.
    m_strAppName.Empty();
    m_strAppVersion.Empty();
    CloseFile();
    auto file = std::make_unique<CFile>();
    // shareDenyWrite lets others read the file but keeps it from being written while it is open
    // here.
    if (!file->Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite))
        return -1;
    int result = 0;
    try {
        result = LoadRecord(*file, index);
    } catch (CException* e) {
        // A record cut short or inconsistent cannot be had.
        e->Delete();
        // Any exception from LoadRecord, such as a short read, is reported as -4.
        result = -4;
    }
    // A record with a bad time was otherwise read in full, so its file name is kept.
    if (result == 0 || result == -2)
        m_Filename = path;
    if (result == 0) {
        // The file stays open only when a later record exists. With 5 records, index 3 keeps it
        // open (3 + 1 < 5) and index 4 closes it.
        if (keepOpen && m_nRecordReached >= 0 && static_cast<ULONGLONG>(m_nRecordReached) + 1 < m_numberOfEntrys) {
            m_pFile = std::move(file);
            return 0;
        }
    }
    // When the file is not kept, the record reached is reset to 0.
    m_nRecordReached = 0;
    try {
        file->Close();
    } catch (CException* e) {
        e->Delete();
    }
    return result;
}

int CStatistik::LoadRecord(CFile& file, int index)
{
    const ULONGLONG length = file.GetLength();
    BYTE pre[kPreHeaderSize] = {};
    if (length < kPreHeaderSize)
        return -3;
    ReadExactly(file, pre, kPreHeaderSize);
    if (!IsVersionText(pre))
        return -3;
    const DWORD count = Get32(pre + 28);
    const DWORD mainSize = Get32(pre + 32);
    // The main header's size must fit in what is left of the file.
    if (mainSize > length - kPreHeaderSize)
        return -4;
    BYTE main[kMainHeaderSize] = {};
    // Only the first 44 bytes are read. A larger main header is passed over by the seek, and a
    // smaller one leaves the rest as zeros.
    ReadExactly(file, main, std::min(mainSize, kMainHeaderSize));
    file.Seek(static_cast<LONGLONG>(kPreHeaderSize) + mainSize, CFile::begin);
    // ReadText throws when the name's length is more than the bytes left, and Load turns that into
    // -4.
    m_DisketteName = ReadText(file, Get32(main + 8));
    m_numberOfEntrys = count;
    std::memcpy(&m_DisketteErstellungsdatum, main + 12, 16);

    if (index < 0) {
        // A negative index means the last record. An empty file is checked first, since count - 1
        // would wrap around, and a count beyond int's range also gives -4.
        if (count == 0 || count - 1 > static_cast<DWORD>(std::numeric_limits<int>::max()))
            return -4;
        index = static_cast<int>(count - 1);
    }
    // With 3 records, index 3 or more gives -4.
    if (static_cast<DWORD>(index) >= count)
        return -4;
    ULONGLONG position = file.GetPosition();
    // Each record starts with its header size and the size of what follows, and their sum is the
    // record's span. For example, 988 + 1200 moves 2188 bytes on.
    for (int i = 0; i < index; ++i) {
        BYTE sizes[8];
        if (length - position < 8)
            return -4;
        file.Seek(static_cast<LONGLONG>(position), CFile::begin);
        ReadExactly(file, sizes, 8);
        const ULONGLONG skip = static_cast<ULONGLONG>(Get32(sizes)) + Get32(sizes + 4);
        // A span under 8 would not move past the two size fields, and one past the end of the file
        // cannot be skipped.
        if (skip < 8 || skip > length - position)
            return -4;
        position += skip;
    }
    file.Seek(static_cast<LONGLONG>(position), CFile::begin);
    BYTE header[kRecordHeaderSize] = {};
    if (length - position < 4)
        return -4;
    ReadExactly(file, header, 4);
    const DWORD headerSize = Get32(header);
    // The header must at least hold the two size fields and must fit in the file.
    if (headerSize < 8 || headerSize > length - position)
        return -4;
    // At most 988 bytes are read. The seek then passes over any longer header, and a shorter one
    // leaves the remaining fields as zeros.
    ReadExactly(file, header + 4, std::min(headerSize, kRecordHeaderSize) - 4);
    file.Seek(static_cast<LONGLONG>(position) + headerSize, CFile::begin);

    m_PropertyOrginalName = ReadText(file, Get32(header + 16));
    m_PropertyAbstract = ReadText(file, Get32(header + 20));
    m_TextName = ReadText(file, Get32(header + 24));
    m_CDName = ReadText(file, Get32(header + 28));
    // The wave is cleared so that a record without marks or recording does not keep the previous
    // record's.
    m_Wave.RemoveAllTags();
    m_Wave.Uninitalise();
    if (Get32(header + 940))
        m_Wave.ReadTagList(file);
    // A recording stored without marks is read as well: it follows the texts all the same.
    if (Get32(header + 944)) {
        const int saved = m_Wave.m_bSerializeTags;
        m_Wave.m_bSerializeTags = 0;
        try {
            m_Wave.Read(file);
        } catch (...) {
            m_Wave.m_bSerializeTags = saved;
            throw;
        }
        m_Wave.m_bSerializeTags = saved;
    }
    // A zero first byte leaves the current font name as it was. The 33-byte buffer keeps a
    // terminator even when all 32 bytes are used.
    if (header[948]) {
        char font[33] = {};
        std::memcpy(font, header + 948, 32);
        m_strFontname = font;
    }

    int result = 0;
    SYSTEMTIME start{}, stop{};
    std::memcpy(&start, header + 32, 16);
    std::memcpy(&stop, header + 48, 16);
    // The stop time is parsed first, and the start time is not parsed when it fails. Either
    // failure gives -2, but the remaining fields are still read.
    if (!FromSystemTime(stop, m_ZeitStop) || !FromSystemTime(start, m_ZeitStart))
        result = -2;
    else if (m_ZeitStart.m_dt == 0.0)
        m_ZeitStart = m_ZeitStop;
    std::memcpy(&m_nWord, header + 64, 4);
    std::memcpy(m_Data, header + 68, sizeof(m_Data));
    std::memcpy(&m_TextProp, header + 740, sizeof(m_TextProp));
    GUID guid;
    std::memcpy(&guid, header + 868, 16);
    m_TextID = guid;
    std::memcpy(&guid, header + 884, 16);
    m_BookID = guid;
    m_TotalNumberOfTextSegments = Get32(header + 900);
    std::memcpy(&guid, header + 904, 16);
    m_HausaufgabeID = guid;
    std::memcpy(&guid, header + 920, 16);
    m_MessungID = guid;
    m_GelesenBisWort = Get32(header + 936);
    std::memcpy(&m_dAudioNormalizeFactor, header + 980, 8);
    // Load uses the index to decide whether a later record exists and the file should stay open.
    m_nRecordReached = index;
    return result;
}

void CStatistik::GetMessungIDMap(CTextMap& map, const CString& file)
{
    for (int i = 0;; ++i) {
        // Each Load replaces this object's fields, so afterwards it holds the last record read.
        // The loop also stops at a record with a bad time.
        if (Load(file, i, TRUE) != 0)
            break;
        map.SetAt(m_MessungID.ConvertIDToString(), static_cast<DWORD>(i));
    }
    // Releases the file the last successful Load kept open.
    CloseFile();
}
