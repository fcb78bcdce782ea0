/*
 * Loads and stores a serializable object through an archive, either over a named file or over
 * bytes in memory, and records why the last attempt failed. A save writes into a temporary beside
 * the target and renames it over the target only after a complete write. Every failure path
 * gathers a CException pointer, with std::bad_alloc turned into a CMemoryException, into one
 * handler that records the message and deletes the exception.
 */
#include "core/classes/values/AbstractFileSerialization.h"

#include "core/classes/values/DiskPath.h"

#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <exception>
#include <new>
#include <string>
#include <unistd.h>


namespace {

// The wait cursor for the length of a load or save, also when it throws.
class WaitCursor {
public:
    WaitCursor() { pellix::GetMessageSink().BeginWaitCursor(); }
    ~WaitCursor() { pellix::GetMessageSink().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

CString MessageOf(const CException* exception, UINT maxLength)
{
    // The buffer is zero-filled and one longer than maxLength, then cut at the first NUL, so the
    // string holds only the message's own characters.
    std::string buffer(maxLength + 1, '\0');
    exception->GetErrorMessage(buffer.data(), maxLength + 1);
    buffer.resize(buffer.find('\0'));
    return CString(std::move(buffer));
}

} // namespace

CAbstractFileSerialization::~CAbstractFileSerialization() = default;

void CAbstractFileSerialization::MakeProofPath(CString& path)
{
    // Find from index 1 returns -1 when there is no doubled backslash, so such a path is left
    // untouched.
    if (path.Find("\\\\", 1) < 1)
        return;
    const std::string_view text = path.View();
    std::string cleaned(1, text[0]);
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] != '\\' || cleaned.back() != '\\' || i == 1)
            cleaned += text[i];
    path = CString(std::move(cleaned));
}

BOOL CAbstractFileSerialization::OnOpenDocument(LPCSTR path, BOOL report)
{
    CFileException fileError(CFileException::none, -1);
    CString cleanPath(path ? path : "");
    MakeProofPath(cleanPath);

    CFile file;
    if (!file.Open(cleanPath, CFile::modeRead | CFile::shareDenyWrite, &fileError)) {
        m_strLastError = MessageOf(&fileError, 200);
        m_nOsError = fileError.m_lOsError;
        if (report)
            fileError.ReportError();
        return FALSE;
    }

    // The OS error and archive cause are reset only once the file opened; the file's identity is
    // kept so a later save through a link writes to this same file.
    m_nOsError = 0;
    m_nArchiveCause = 0;
    m_fileId = pellix::IdentityOf(file.m_hFile);
    WaitCursor wait;
    CException* failure = nullptr;
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        // A zero-length file skips Serialize, so it loads as success with the object unchanged.
        if (file.GetLength() != 0)
            Serialize(ar);
        ar.Close();
        file.Close();
        return TRUE;
    } catch (CException* exception) {
        failure = exception;
    } catch (const std::bad_alloc&) {
        // Wrapping the allocation failure lets the single handler below record, report and delete
        // it like any other exception.
        failure = new CMemoryException();
    }
    file.Abort();

    // An archive failure keeps m_nOsError at the 0 set above; any other failure takes the OS error
    // of a file exception, or 0.
    if (auto* archiveError = dynamic_cast<CArchiveException*>(failure)) {
        m_strLastError = MessageOf(failure, 400);
        m_nArchiveCause = archiveError->m_cause;
    } else {
        m_strLastError = MessageOf(failure, 400);
        auto* fileFailure = dynamic_cast<CFileException*>(failure);
        m_nOsError = fileFailure ? fileFailure->m_lOsError : 0;
    }
    if (report)
        failure->ReportError();
    failure->Delete();
    return FALSE;
}

BOOL CAbstractFileSerialization::OnSaveDocument(LPCSTR path, BOOL report)
{
    CString target(path ? path : "");
    MakeProofPath(target);
    // A link to the file that was read is written through, not replaced by a plain file.
    const std::string nativeTarget = pellix::SaveTargetOf(pellix::NativePathOf(target), m_fileId);

    // Unlike loading, a failed save leaves m_nArchiveCause alone, and m_nOsError changes only for
    // a file exception.
    auto fail = [&](CException* exception) {
        m_strLastError = MessageOf(exception, 400);
        if (auto* fileFailure = dynamic_cast<CFileException*>(exception))
            m_nOsError = fileFailure->m_lOsError;
        if (report)
            exception->ReportError();
        return FALSE;
    };

    CFile file;
    std::string temp;
    try {
        temp = pellix::core::OpenReplacementBeside(file, nativeTarget, target);
    } catch (CFileException* fileError) {
        fail(fileError);
        fileError->Delete();
        return FALSE;
    }

    WaitCursor wait;
    CException* failure = nullptr;
    try {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        // Closing the archive flushes its buffer into the temporary before CommitReplacement syncs
        // and renames it; the returned identity lets the next save follow a link to the file just
        // written.
        ar.Close();
        m_fileId = pellix::core::CommitReplacement(file, temp, nativeTarget, target);
        return TRUE;
    } catch (CException* exception) {
        failure = exception;
    } catch (const std::bad_alloc&) {
        failure = new CMemoryException();
    }
    // The target was never touched on this path, so after the temporary is unlinked it keeps its
    // previous contents.
    file.Abort();
    ::unlink(temp.c_str());
    fail(failure);
    failure->Delete();
    return FALSE;
}

namespace {

// Runs `run` (an archive over a file in memory); the exception it ended with, or null.
template <typename Run>
CException* Caught(Run run)
{
    try {
        run();
        return nullptr;
    } catch (CException* exception) {
        return exception;
    } catch (const std::bad_alloc&) {
        return new CMemoryException();
    }
}

// Records the message and, for an archive exception, its cause; m_nOsError keeps its earlier
// value.
BOOL Failed(CAbstractFileSerialization& object, CException* failure)
{
    object.m_strLastError = MessageOf(failure, 400);
    if (auto* archiveError = dynamic_cast<CArchiveException*>(failure))
        object.m_nArchiveCause = archiveError->m_cause;
    failure->Delete();
    return FALSE;
}

} // namespace

BOOL CAbstractFileSerialization::SaveToBytes(std::string& bytes)
{
    CMemFile file;
    if (CException* failure = Caught([&] {
            CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
            Serialize(ar);
            ar.Close();
        }))
        return Failed(*this, failure);
    // GetData can be null when nothing was written; the empty literal with length 0 then yields an
    // empty string.
    const BYTE* data = file.GetData();
    bytes.assign(data ? reinterpret_cast<const char*>(data) : "", static_cast<size_t>(file.GetLength()));
    return TRUE;
}

BOOL CAbstractFileSerialization::LoadFromBytes(std::string_view bytes)
{
    // CMemFile takes its length as a UINT, so anything larger than 0xFFFFFFFF bytes is refused
    // before the cast.
    if (bytes.size() > 0xFFFFFFFFu)
        return FALSE;
    // Only read: the buffer is never written through.
    CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<UINT>(bytes.size()));
    if (CException* failure = Caught([&] {
            CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
            if (!bytes.empty())
                Serialize(ar);
            ar.Close();
        }))
        return Failed(*this, failure);
    return TRUE;
}
