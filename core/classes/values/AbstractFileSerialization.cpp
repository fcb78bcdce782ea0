#include "core/classes/values/AbstractFileSerialization.h"

#include "core/classes/values/DiskPath.h"

#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <cerrno>
#include <exception>
#include <new>
#include <string>
#include <sys/stat.h>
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
    std::string buffer(maxLength + 1, '\0');
    exception->GetErrorMessage(buffer.data(), maxLength + 1);
    buffer.resize(buffer.find('\0'));
    return CString(std::move(buffer));
}

} // namespace

CAbstractFileSerialization::~CAbstractFileSerialization() = default;

void CAbstractFileSerialization::MakeProofPath(CString& path)
{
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

    m_nOsError = 0;
    m_nArchiveCause = 0;
    m_fileId = pellix::IdentityOf(file.m_hFile);
    WaitCursor wait;
    CException* failure = nullptr;
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        if (file.GetLength() != 0)
            Serialize(ar);
        ar.Close();
        file.Close();
        return TRUE;
    } catch (CException* exception) {
        failure = exception;
    } catch (const std::bad_alloc&) {
        failure = new CMemoryException();
    }
    file.Abort();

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

    auto fail = [&](CException* exception) {
        m_strLastError = MessageOf(exception, 400);
        if (auto* fileFailure = dynamic_cast<CFileException*>(exception))
            m_nOsError = fileFailure->m_lOsError;
        if (report)
            exception->ReportError();
        return FALSE;
    };

    // An existing file we may not write stays as it is, as opening it for writing would fail. A
    // link that is replaced is no file of ours: neither its rights nor its mode count.
    struct stat existing;
    const bool replacing = ::lstat(nativeTarget.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode);
    if (replacing && ::access(nativeTarget.c_str(), W_OK) != 0) {
        const LONG osError = CFileException::ErrnoToOsError(errno);
        CFileException denied(CFileException::OsErrorToException(osError), osError, target);
        return fail(&denied);
    }

    // Made new, never opened by name: a link planted under the temporary's name is not followed.
    CFile file;
    std::string temp;
    try {
        temp = pellix::core::OpenTemporaryBeside(file, nativeTarget, target);
    } catch (CFileException* fileError) {
        fail(fileError);
        fileError->Delete();
        return FALSE;
    }

    // The new file keeps the read and write permissions of the one it replaces, never a set-user
    // or set-group bit that someone else's file in a shared folder had.
    if (replacing)
        ::fchmod(file.m_hFile, existing.st_mode & 0777);

    WaitCursor wait;
    CException* failure = nullptr;
    try {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ar.Close();
        if (::fsync(file.m_hFile) != 0)
            CFileException::ThrowErrno(errno, target);
        const pellix::FileIdentity written = pellix::IdentityOf(file.m_hFile);
        file.Close();
        if (::rename(temp.c_str(), nativeTarget.c_str()) != 0)
            CFileException::ThrowErrno(errno, target);
        m_fileId = written;
        return TRUE;
    } catch (CException* exception) {
        failure = exception;
    } catch (const std::bad_alloc&) {
        failure = new CMemoryException();
    }
    file.Abort();
    ::unlink(temp.c_str());
    fail(failure);
    failure->Delete();
    return FALSE;
}
