#pragma once
// The file side of CDocument: new, open, save, path, title and modified flag. Views, frames and
// templates belong to the window layer; the document keeps its views as opaque CView pointers
// and reaches them only through DocumentViewHooks, which the window layer installs.
//
// Open: DeleteContents, then (unless the file is empty) Serialize through a loading archive.
// Any failure is reported through the message sink and FALSE returned; the document is then
// empty, unmodified and without a path, so nothing can save it over the file that failed.
// Save: Serialize into a temporary file beside the target, flush it to disk, then rename it over
// the target; a failure leaves the old file as it was and is reported. A target that is a
// symbolic link is saved into the file it names, beside which the temporary file is made.
#include "platform/base/Archive.h"
#include "platform/base/CmdTarget.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/FileBeside.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

class CView;
class CDocTemplate;
class CDocument;

// The platform's prompt ids for document load and save failures.
inline constexpr UINT AFX_IDP_INVALID_FILENAME = 0xF100;
inline constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 0xF101;
inline constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 0xF102;
inline constexpr UINT AFX_IDP_ASK_TO_SAVE = 0xF103;
inline constexpr UINT AFX_IDP_FAILED_INVALID_FORMAT = 0xF120;
inline constexpr UINT AFX_IDP_FAILED_INVALID_PATH = 0xF121;
inline constexpr UINT AFX_IDP_FAILED_DISK_FULL = 0xF122;
inline constexpr UINT AFX_IDP_FAILED_ACCESS_READ = 0xF123;
inline constexpr UINT AFX_IDP_FAILED_ACCESS_WRITE = 0xF124;
inline constexpr UINT AFX_IDP_FAILED_IO_ERROR_READ = 0xF125;
inline constexpr UINT AFX_IDP_FAILED_IO_ERROR_WRITE = 0xF126;

namespace pellix {

// How the document reaches the window layer. Every hook may be null (headless: nothing to do).
struct DocumentViewHooks {
    // UpdateAllViews: called for each attached view except the sender; the window layer calls
    // pView->OnUpdate(pSender, lHint, pHint).
    void (*pfnUpdateView)(CView* pView, CView* pSender, LPARAM lHint, CObject* pHint) = nullptr;
    // SetTitle / SetPathName changed the title: frames showing the document refresh theirs.
    void (*pfnTitleChanged)(CDocument* pDoc) = nullptr;
    // OnCloseDocument: destroy the frames of the document's views (each view calls RemoveView).
    void (*pfnCloseViews)(CDocument* pDoc) = nullptr;
};
void SetDocumentViewHooks(const DocumentViewHooks& hooks);
const DocumentViewHooks& GetDocumentViewHooks();

// The text of a platform prompt in the interface's language: the string resource when the
// application has one under that id, else the built-in German text. "%1" stands for a file name,
// which the second form puts in (after the translation: no table holds the name).
CString PlatformPrompt(UINT nID);
CString PlatformPrompt(UINT nID, const CString& name);

} // namespace pellix

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    // Title and path
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Also sets the title to the file name.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // File operations
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asks "save changes?" through the message sink when modified; FALSE when cancelled.
    virtual BOOL SaveModified();
    // Saves under lpszPathName (the current path when null or empty); with bReplace the path
    // becomes the document's. Without any path there is nothing to save to: FALSE (the window
    // layer overrides to ask for a name).
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    // Shows the failure as the platform does: nothing for a CUserException, a text chosen by
    // exception kind and cause with the path in it, else nIDPDefault's text.
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
    virtual CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
    virtual void ReleaseFile(CFile* pFile, BOOL bAbort);

    // Views (owned by the window layer; kept here as opaque pointers)
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    // Throws CInvalidArgException for a position that is not one of this document's.
    CView* GetNextView(POSITION& rPosition) const;
    int GetViewCount() const { return static_cast<int>(m_viewList.size()); }
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);
    // Called after AddView/RemoveView; closes the document when its last view went away and
    // m_bAutoDelete is set.
    virtual void OnChangedViewList();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    // Delete the document when it is closed (the window layer's documents are on the heap).
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    // After a failed open: empty, unmodified, no path.
    void ForgetFailedOpen();

    // The file last read or written (device and inode): a save through a symbolic link follows
    // it only while it still ends at this file.
    pellix::FileIdentity m_fileId;

    std::vector<CView*> m_viewList;
};
