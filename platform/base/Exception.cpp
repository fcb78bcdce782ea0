/*
 * Gives the exception family its messages and its throw helpers. Each GetErrorMessage picks a
 * German pattern by cause, translates it through TranslatedHere, puts the file name in for "%1"
 * and copies the result into the caller's bounded buffer. The string form of GetErrorMessage and
 * ReportError are built on that virtual. File causes come from Windows error numbers, and errno
 * values get there through ErrnoToOsError first, so code running on Linux reports the same causes.
 * Every helper throws a new heap object, except the memory exception: it is one static instance
 * that Delete leaves alone.
 */
#include "platform/base/Exception.h"

#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <cerrno>
#include <cstring>

using namespace pellix::literals;

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

namespace pellix {

// nMax - 1 cannot wrap because nMax 0 has already returned. For example, src "abcdef" with nMax 4
// copies "abc" and writes the terminator at dst[3]. A null src gives an empty string.
void CopyBounded(LPTSTR dst, UINT nMax, LPCTSTR src)
{
    if (dst == nullptr || nMax == 0)
        return;
    size_t n = src ? std::strlen(src) : 0;
    if (n > nMax - 1)
        n = nMax - 1;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace pellix

namespace {

// Returns TRUE in every case, because each caller has a message to give; only the base CException
// reports FALSE.
BOOL FillMessage(const CString& text, LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    pellix::CopyBounded(lpszError, nMaxError, text);
    return TRUE;
}

// The messages follow the interface's language where the window thread asks for them; "%1"
// stands for the file's name, which is never translated.
CString Said(const CString& german)
{
    return pellix::TranslatedHere(german);
}

// The pattern is translated before the name goes in, so the lookup sees the pattern and not the
// name. A document without a name appears under the translated "Unbenannt".
CString WithFileName(const CString& pattern, const CString& fileName)
{
    CString text = Said(pattern);
    text.Replace("%1", fileName.IsEmpty() ? Said("Unbenannt").GetString() : fileName.GetString());
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CException

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

// An exception made with bAutoDelete FALSE, such as the shared memory exception, survives Delete,
// so every catcher can call Delete without knowing which kind it holds.
void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

// The base class has no text of its own: it returns FALSE and leaves an empty buffer, which the
// string form and ReportError treat as "no message".
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    pellix::CopyBounded(lpszError, nMaxError, "");
    return FALSE;
}

// A message longer than 1023 characters comes back cut short by CopyBounded rather than failing.
CString CException::GetErrorMessage() const
{
    // Messages are short; 1024 covers the longest path we put into one.
    char buffer[1024];
    if (!GetErrorMessage(buffer, sizeof(buffer), nullptr))
        return CString();
    return CString(buffer);
}

// The text is chosen in this order: the exception's own message, then nMessageID's resource
// string, then the generic text. An id of 0 skips the resource lookup, and so does a failed
// LoadString.
int CException::ReportError(UINT nType, UINT nMessageID)
{
    CString text = GetErrorMessage();
    if (text.IsEmpty()) {
        if (nMessageID == 0 || !text.LoadString(nMessageID))
            text = Said("Es ist keine Fehlermeldung verfügbar."_cp1252);
    }
    return AfxMessageBox(text, nType);
}

// ---------------------------------------------------------------------------------------------
// CFileException

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName ? lpszArchiveName : "")
{
}

// Any cause not listed falls to the default pattern. genericException is one of them, since it has
// no case of its own.
BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    CString pattern;
    switch (m_cause) {
    case none: pattern = "Es ist kein Fehler aufgetreten."; break;
    case fileNotFound: pattern = "%1 wurde nicht gefunden."; break;
    case badPath: pattern = "%1 enthält einen ungültigen Pfad."_cp1252; break;
    case tooManyOpenFiles: pattern = "%1 kann nicht geöffnet werden: zu viele Dateien sind geöffnet."_cp1252; break;
    case accessDenied: pattern = "Der Zugriff auf %1 wurde verweigert."; break;
    case invalidFile: pattern = "Auf %1 wurde über ein ungültiges Handle zugegriffen."_cp1252; break;
    case removeCurrentDir: pattern = "%1 kann nicht entfernt werden: es ist das aktuelle Verzeichnis."; break;
    case directoryFull: pattern = "%1 kann nicht angelegt werden: das Verzeichnis ist voll."; break;
    case badSeek: pattern = "Die Positionierung in %1 ist fehlgeschlagen."; break;
    case hardIO: pattern = "Beim Zugriff auf %1 ist ein Ein-/Ausgabefehler aufgetreten."; break;
    case sharingViolation: pattern = "%1 wird gerade von einem anderen Programm verwendet."; break;
    case lockViolation: pattern = "Auf %1 kann nicht zugegriffen werden: ein Bereich ist gesperrt."; break;
    case diskFull: pattern = "%1 kann nicht geschrieben werden: der Datenträger ist voll."_cp1252; break;
    case endOfFile: pattern = "Beim Lesen von %1 wurde das Dateiende vorzeitig erreicht."; break;
    default: pattern = "Beim Zugriff auf %1 ist ein unbekannter Fehler aufgetreten."; break;
    }
    return FillMessage(WithFileName(pattern, m_strFileName), lpszError, nMaxError, pnHelpContext);
}

// Several Windows numbers fold into one cause: ERROR_FILE_EXISTS and ERROR_ALREADY_EXISTS both
// become accessDenied, and both disk-full numbers become diskFull. Any number not listed becomes
// genericException. The numeric cases are used as they stand, under the names in their comments.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case 16 /* ERROR_CURRENT_DIRECTORY */: return removeCurrentDir;
    case 82 /* ERROR_CANNOT_MAKE */: return directoryFull;
    case 25 /* ERROR_SEEK */:
    case 131 /* ERROR_NEGATIVE_SEEK */: return badSeek;
    case ERROR_NOT_READY:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case 1117 /* ERROR_IO_DEVICE */: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case 39 /* ERROR_HANDLE_DISK_FULL */: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

// The errno table lives in FileSystem; this only narrows its result to LONG so that it fits
// m_lOsError.
LONG CFileException::ErrnoToOsError(int nErrno)
{
    return static_cast<LONG>(pellix::Win32ErrorFromErrno(nErrno));
}

// Both the cause and the raw number are kept, so catchers can test either one.
void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

// Goes errno -> Windows number -> cause, the same path CFile::Open takes when it fills a caller's
// CFileException.
void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    ThrowOsError(ErrnoToOsError(nErrno), lpszFileName);
}

// ---------------------------------------------------------------------------------------------
// CArchiveException

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName ? lpszArchiveName : "")
{
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    CString pattern;
    switch (m_cause) {
    case none: pattern = "Es ist kein Fehler aufgetreten."; break;
    case readOnly: pattern = "In %1 kann nicht geschrieben werden: es wurde zum Lesen geöffnet."_cp1252; break;
    case endOfFile: pattern = "Beim Lesen von %1 wurde das Dateiende vorzeitig erreicht."; break;
    case writeOnly: pattern = "%1 kann nicht gelesen werden: es wurde zum Schreiben geöffnet."_cp1252; break;
    case badIndex: pattern = "%1 hat ein ungültiges Format."_cp1252; break;
    case badClass: pattern = "%1 enthält ein unerwartetes Objekt."_cp1252; break;
    case badSchema: pattern = "%1 enthält ein Objekt in einer nicht unterstützten Version."_cp1252; break;
    default: pattern = "Beim Lesen oder Schreiben von %1 ist ein unbekannter Fehler aufgetreten."; break;
    }
    return FillMessage(WithFileName(pattern, m_strFileName), lpszError, nMaxError, pnHelpContext);
}

// ---------------------------------------------------------------------------------------------
// The rest of the family

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return FillMessage(Said("Nicht genügend Arbeitsspeicher."_cp1252), lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return FillMessage(Said("Dieser Vorgang wird nicht unterstützt."_cp1252), lpszError, nMaxError, pnHelpContext);
}

BOOL CInvalidArgException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return FillMessage(Said("Ungültiges Argument."_cp1252), lpszError, nMaxError, pnHelpContext);
}

// Reports nothing and answers IDOK, so code that calls ReportError on whatever it catches stays
// silent for an exception the user already knows about.
int CUserException::ReportError(UINT, UINT) { return IDOK; }

// Thrown on the heap; the catcher releases it with Delete, which deletes it because bAutoDelete
// defaults to TRUE.
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrowMemoryException()
{
    // Made with bAutoDelete FALSE so that Delete never frees it. Throwing it needs no allocation
    // at the moment memory has run out.
    static CMemoryException shared(FALSE);
    throw &shared;
}

void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowUserException() { throw new CUserException; }
