/*
 * Loads and saves a document and tracks its views. Opening reads the whole file into the document
 * through a load archive. Saving writes a temporary file in the target's folder and renames it
 * over the target. Both report failures through ReportSaveLoadException, which maps exception
 * causes to prompts. Views live in a vector and are handed out as 1-based positions. Title
 * changes, view closing and view updates go out through process-wide hooks. DeleteContents and
 * Serialize are what a derived document supplies, and m_fileId ties the document to the file
 * identity it last opened or wrote.
 */
#include "platform/base/Document.h"

#include "platform/base/FileBeside.h"
#include "platform/base/FileRights.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace pellix::literals;

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace pellix {

namespace {
// Process-wide hooks, replaced as a whole by SetDocumentViewHooks. Any function pointer in them
// may be null, and each caller here checks before calling.
DocumentViewHooks g_hooks;

// Built-in prompt text, used when the string resource for nID is missing or empty. %1 is where
// PlatformPrompt(nID, name) puts the document name. An id not listed gives an empty string.
CString FallbackPrompt(UINT nID)
{
    switch (nID) {
    case AFX_IDP_INVALID_FILENAME: return "Ungültiger Dateiname."_cp1252;
    case AFX_IDP_FAILED_TO_OPEN_DOC: return "Das Dokument %1 konnte nicht geöffnet werden."_cp1252;
    case AFX_IDP_FAILED_TO_SAVE_DOC: return "Das Dokument %1 konnte nicht gespeichert werden."_cp1252;
    case AFX_IDP_ASK_TO_SAVE: return "Sollen die Änderungen an %1 gespeichert werden?"_cp1252;
    case AFX_IDP_FAILED_INVALID_FORMAT: return "%1 hat ein unerwartetes Dateiformat."_cp1252;
    case AFX_IDP_FAILED_INVALID_PATH: return "%1 wurde nicht gefunden oder der Pfad ist ungültig."_cp1252;
    case AFX_IDP_FAILED_DISK_FULL: return "%1 kann nicht gespeichert werden: der Datenträger ist voll."_cp1252;
    case AFX_IDP_FAILED_ACCESS_READ:
        return "%1 kann nicht geöffnet werden: der Zugriff wurde verweigert oder die Datei wird gerade verwendet."_cp1252;
    case AFX_IDP_FAILED_ACCESS_WRITE:
        return "%1 kann nicht gespeichert werden: die Datei ist schreibgeschützt, der Zugriff wurde verweigert oder sie wird gerade verwendet."_cp1252;
    case AFX_IDP_FAILED_IO_ERROR_READ: return "Beim Lesen von %1 ist ein Fehler aufgetreten."_cp1252;
    case AFX_IDP_FAILED_IO_ERROR_WRITE: return "Beim Schreiben von %1 ist ein Fehler aufgetreten."_cp1252;
    default: return CString();
    }
}

} // namespace

void SetDocumentViewHooks(const DocumentViewHooks& hooks) { g_hooks = hooks; }
const DocumentViewHooks& GetDocumentViewHooks() { return g_hooks; }

namespace {
CString UntranslatedPrompt(UINT nID)
{
    // The resource wins only when it loads and is non-empty, so an id with neither a resource nor
    // a fallback yields an empty prompt.
    if (CString loaded; loaded.LoadString(nID) && !loaded.IsEmpty())
        return loaded;
    return FallbackPrompt(nID);
}
} // namespace

// Both overloads choose the source text first and translate it afterwards, so resource text and
// fallback text are translated the same way.
CString PlatformPrompt(UINT nID) { return Translated(UntranslatedPrompt(nID)); }

CString PlatformPrompt(UINT nID, const CString& name) { return TranslatedWithName(UntranslatedPrompt(nID), name); }

} // namespace pellix

namespace {

// POSITION of view i: i + 1, so that null ends the walk.
POSITION PositionOf(size_t i) { return reinterpret_cast<POSITION>(static_cast<UINT_PTR>(i + 1)); }

} // namespace

CDocument::CDocument() = default;

CDocument::~CDocument() = default;

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    // A null title becomes empty. The hook runs after the assignment, so it sees the new title.
    m_strTitle = lpszTitle ? lpszTitle : "";
    if (pellix::GetDocumentViewHooks().pfnTitleChanged)
        pellix::GetDocumentViewHooks().pfnTitleChanged(this);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    // Either separator counts. For "/home/a/b.txt" slash is 7 and the title is "b.txt". With no
    // separator both searches give -1, and Mid(0) keeps the whole string.
    const int slash = std::max(m_strPathName.ReverseFind('/'), m_strPathName.ReverseFind('\\'));
    SetTitle(m_strPathName.Mid(slash + 1));
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    // Clearing the identity keeps a later save from following the file of a previous document.
    m_fileId = {};
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::DeleteContents() {}

CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // On success the caller owns the heap CFile and must hand it to ReleaseFile. On failure pError
    // carries the cause and null is returned.
    auto* pFile = new CFile;
    if (!pFile->Open(lpszFileName, nOpenFlags, pError)) {
        delete pFile;
        return nullptr;
    }
    return pFile;
}

// Always deletes a non-null file, even when Close throws; the exception is passed on after the
// delete. A null file is ignored.
void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort)
{
    if (pFile == nullptr)
        return;
    if (bAbort) {
        pFile->Abort();
    } else {
        try {
            pFile->Close();
        } catch (CException*) {
            delete pFile;
            throw;
        }
    }
    delete pFile;
}

// Leaves no path, identity or half-read contents behind, so a failed open cannot later be saved
// over the file it came from.
void CDocument::ForgetFailedOpen()
{
    m_fileId = {};
    DeleteContents();
    SetModifiedFlag(FALSE);
    m_strPathName.Empty();
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
    if (pFile == nullptr) {
        ForgetFailedOpen();
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    // Contents are dropped only after the file has opened, so an open that fails at this point
    // leaves less undone.
    DeleteContents();
    SetModifiedFlag(); // until the whole file is in
    m_fileId = pellix::IdentityOf(pFile->m_hFile);

    CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
    loadArchive.m_pDocument = this;
    AfxBeginWaitCursor();
    try {
        try {
            // A zero-length file skips Serialize and opens as an empty document instead of failing
            // at end of file.
            if (pFile->GetLength() != 0)
                Serialize(loadArchive);
            loadArchive.Close();
            // pFile is cleared before the release. If Close throws, ReleaseFile has already
            // deleted the file, and the handler's ReleaseFile(pFile, TRUE) then gets null instead
            // of deleting it a second time.
            CFile* done = pFile;
            pFile = nullptr;
            ReleaseFile(done, FALSE);
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException(); // reported like the platform's own memory failure
        }
    } catch (CException* e) {
        // The archive is aborted before its file, and the document is reset before the message.
        // The wait cursor ends before the message box appears.
        loadArchive.Abort();
        ReleaseFile(pFile, TRUE);
        ForgetFailedOpen();
        AfxEndWaitCursor();
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        e->Delete();
        return FALSE;
    }
    AfxEndWaitCursor();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString target(lpszPathName ? lpszPathName : "");
    // Turns an errno value into an OS error, then into an exception cause, and reports it under
    // the document's own name.
    auto fail = [&](int error) {
        const LONG osError = CFileException::ErrnoToOsError(error);
        CFileException fe(CFileException::OsErrorToException(osError), osError, target);
        ReportSaveLoadException(target, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    };
    pellix::SaveSpot spot;
    // A nonzero result is treated as an errno value. spot.folder is a descriptor of the target's
    // folder and spot.name the entry within it; all later calls work relative to them.
    if (const int error = pellix::OpenSaveSpot(pellix::ToNativePath(target), m_fileId, spot))
        return fail(error);
    // Closes the folder descriptor on every way out, including thrown exceptions.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } folderCloser{spot.folder};

    // A read-only file (no owner write bit: the read-only attribute) or one the user may not
    // write stays untouched, as on Windows; renaming over it would otherwise replace it. A link
    // that is replaced is no file of the document's: only its folder's rights count.
    struct stat targetStat {};
    const bool exists = ::fstatat(spot.folder, spot.name.c_str(), &targetStat, AT_SYMLINK_NOFOLLOW) == 0
                        && !S_ISLNK(targetStat.st_mode);
    if (exists
        && (S_ISDIR(targetStat.st_mode) || !(targetStat.st_mode & S_IWUSR)
            || ::faccessat(spot.folder, spot.name.c_str(), W_OK, 0) != 0)) {
        // Reported as access denied before anything is written, so the target file is never
        // touched.
        CFileException fe(CFileException::accessDenied, ERROR_ACCESS_DENIED, target);
        ReportSaveLoadException(target, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }

    std::string temp;
    // A short name (".~<pid>-<n>-<random>.tmp"): a long target name leaves no room for a suffix.
    const int fd = pellix::CreateFileAt(spot.folder, std::string(), ".tmp", O_RDWR, temp);
    // Nothing has been created yet, so only the errno needs reporting.
    if (fd < 0)
        return fail(errno);
    if (exists)
        pellix::TakeRightsOf(fd, targetStat);
    // Taken from the temporary file. A rename keeps the file's identity, so after the rename this
    // is the saved file's identity.
    const pellix::FileIdentity written = pellix::IdentityOf(fd);
    CFile* pFile = new CFile;
    // The CFile now owns the descriptor and closes it when it is deleted.
    pFile->m_hFile = fd;
    pFile->m_bCloseOnDelete = TRUE;
    pFile->SetFilePath(target); // failures name the document, not the temporary file

    CArchive saveArchive(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
    saveArchive.m_pDocument = this;
    saveArchive.m_strFileName = target;
    AfxBeginWaitCursor();
    try {
        try {
            Serialize(saveArchive);
            saveArchive.Close();
            pFile->Flush(); // on the disk before it replaces the old file
            CFile* done = pFile;
            pFile = nullptr;
            ReleaseFile(done, FALSE);
            // If the rename fails, the handler unlinks the temporary file and the old target stays
            // as it was. pFile is already null by then, so the release in the handler does
            // nothing.
            if (::renameat(spot.folder, temp.c_str(), spot.folder, spot.name.c_str()) != 0)
                CFileException::ThrowErrno(errno, target);
            ::fsync(spot.folder);
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    } catch (CException* e) {
        // The catch covers every step above, so a failure anywhere removes the temporary file and
        // reports the error under the target's name.
        saveArchive.Abort();
        ReleaseFile(pFile, TRUE);
        ::unlinkat(spot.folder, temp.c_str(), 0);
        AfxEndWaitCursor();
        ReportSaveLoadException(target, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }
    AfxEndWaitCursor();
    m_fileId = written; // the next save through the link follows it to this file
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    // A CUserException shows no message. A null exception matches no downcast below and gets the
    // default prompt.
    if (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return;

    UINT nIDP = nIDPDefault;
    CString ownMessage;
    if (auto* ae = DYNAMIC_DOWNCAST(CArchiveException, e)) {
        switch (ae->m_cause) {
        case CArchiveException::badClass:
        case CArchiveException::badSchema:
        case CArchiveException::badIndex:
        case CArchiveException::endOfFile: nIDP = AFX_IDP_FAILED_INVALID_FORMAT; break;
        default: break;
        }
    } else if (auto* fe = DYNAMIC_DOWNCAST(CFileException, e)) {
        switch (fe->m_cause) {
        case CFileException::fileNotFound:
        case CFileException::badPath: nIDP = AFX_IDP_FAILED_INVALID_PATH; break;
        case CFileException::diskFull: nIDP = AFX_IDP_FAILED_DISK_FULL; break;
        case CFileException::accessDenied:
        case CFileException::sharingViolation:
            nIDP = bSaving ? AFX_IDP_FAILED_ACCESS_WRITE : AFX_IDP_FAILED_ACCESS_READ;
            break;
        case CFileException::endOfFile: nIDP = AFX_IDP_FAILED_INVALID_FORMAT; break;
        // Any other file cause shows the exception's own message instead of a prompt.
        default: ownMessage = fe->GetErrorMessage(); break;
        }
    }

    CString path(lpszPathName ? lpszPathName : "");
    // The shown path is cut to MAX_PATH - 1 characters; a longer path loses its end.
    if (path.GetLength() > MAX_PATH - 1)
        path.Truncate(MAX_PATH - 1);
    CString text = ownMessage;
    if (text.IsEmpty())
        text = pellix::PlatformPrompt(nIDP, path);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // The path is preferred over the title. With neither set, the fixed name below is used.
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty())
        name = "Unbenannt";
    switch (AfxMessageBox(pellix::PlatformPrompt(AFX_IDP_ASK_TO_SAVE, name), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    // Yes returns whether the save succeeded. No, and any other answer, lets the caller go on
    // without saving.
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    // An empty or null path falls back to the current path. With no path at all the result is
    // FALSE and nothing is shown.
    CString path(lpszPathName ? lpszPathName : "");
    if (path.IsEmpty())
        path = m_strPathName;
    if (path.IsEmpty())
        return FALSE;
    if (!OnSaveDocument(path))
        return FALSE;
    // The path changes only after a successful save.
    if (bReplace)
        SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName); }

void CDocument::OnCloseDocument()
{
    // The close-views hook runs first; views that detach then reach RemoveView while auto-delete
    // is switched off below.
    if (pellix::GetDocumentViewHooks().pfnCloseViews)
        pellix::GetDocumentViewHooks().pfnCloseViews(this);
    const BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // views going away must not close it a second time
    DeleteContents();
    m_bAutoDelete = bAutoDelete;
    // After this the document may be gone, so the caller must not touch it again.
    if (m_bAutoDelete)
        delete this;
}

void CDocument::AddView(CView* pView)
{
    // Null views and views already in the list are ignored.
    if (pView == nullptr || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
        return;
    m_viewList.push_back(pView);
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // Removing the last view of an auto-delete document closes it, and closing may delete the
    // document.
    if (m_viewList.empty() && m_bAutoDelete)
        OnCloseDocument();
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.empty() ? nullptr : PositionOf(0); }

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    // Positions are index + 1. With three views, position 1 returns view 0 and moves to 2;
    // position 3 returns view 2 and becomes null. A null position, or one past the current count
    // after a view was removed, raises the invalid-argument exception.
    const auto raw = reinterpret_cast<UINT_PTR>(rPosition);
    if (raw == 0 || raw > m_viewList.size())
        AfxThrowInvalidArgException();
    const size_t i = raw - 1;
    rPosition = i + 1 < m_viewList.size() ? PositionOf(i + 1) : nullptr;
    return m_viewList[i];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    const auto hook = pellix::GetDocumentViewHooks().pfnUpdateView;
    // Without an update hook no view is told anything.
    if (hook == nullptr)
        return;
    // A copy: a view may detach itself while it updates.
    const std::vector<CView*> views = m_viewList;
    for (CView* v : views) {
        // The sender already knows about the change and is skipped.
        if (v != pSender)
            hook(v, pSender, lHint, pHint);
    }
}
