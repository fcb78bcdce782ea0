/*
 * Opens and saves a tagged-tree document whose content is one root frame and two texts. Opening
 * bounds the file size twice: OnOpenDocument checks the size on disk, and Serialize checks the
 * archive's file length. After a load the root checksum can be tested, and parent links are
 * rebuilt before success. Saving can store the checksum first and, when a progress factory has
 * been registered, attaches a progress control to every frame for the write and detaches it
 * afterwards.
 */
#include "boxtree/BoxtreeDoc.h"

#include "boxtree/BoxtreeProgress_p.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <sys/stat.h>

IMPLEMENT_DYNCREATE(CBoxtreeDoc, CDocument)

BEGIN_MESSAGE_MAP(CBoxtreeDoc, CDocument)
END_MESSAGE_MAP()

namespace boxtree {
namespace {
// Process-wide and null until SetSaveProgressFactory is called; while it is null, saves run
// without progress.
SaveProgressFactory g_progressFactory = nullptr;
} // namespace
void SetSaveProgressFactory(SaveProgressFactory factory) { g_progressFactory = factory; }
SaveProgressFactory GetSaveProgressFactory() { return g_progressFactory; }
} // namespace boxtree

namespace {

void ReportDamaged(LPCTSTR lpszPathName)
{
    using namespace pellix::literals;
    // A null path gives a message that starts with the text " ist beschädigt.".
    const CString text = CString(lpszPathName ? lpszPathName : "") + " ist beschädigt."_cp1252;
    ::MessageBox(nullptr, text, "Prüfsummenfehler"_cp1252, MB_ICONERROR);
}

// The test is strictly greater, so a file of exactly kMaxFileBytes (32 MiB) is still read.
bool IsTooLarge(ULONGLONG length) { return length > CBoxtreeDoc::kMaxFileBytes; }

} // namespace

BOOL CBoxtreeDoc::OnOpenDocument(LPCTSTR lpszPathName, BOOL bTestChecksum)
{
    // Told as a damaged file, before a byte of it is read. Serialize asks again of the file it
    // reads, for one put in this one's place meanwhile.
    struct stat st {};
    // Only a path that stat succeeds on and that is a regular file is checked here. Any other path
    // goes on to the base open, which reports its own failure.
    if (::stat(pellix::ToNativePath(lpszPathName).c_str(), &st) == 0 && S_ISREG(st.st_mode)
        && IsTooLarge(static_cast<ULONGLONG>(st.st_size))) {
        ForgetFailedOpen();
        ReportDamaged(lpszPathName);
        return FALSE;
    }
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    if (bTestChecksum && !m_RootFrame.TestCheckSumme()) {
        ReportDamaged(lpszPathName);
        return FALSE;
    }
    // Parent pointers are not part of the file, so they are rebuilt from the loaded tree. This
    // runs only after the checksum passed or was not asked for.
    m_RootFrame.UpdateParentData();
    return TRUE;
}

BOOL CBoxtreeDoc::OnSaveDocument(LPCTSTR lpszPathName, BOOL bSetChecksum, BOOL bShowProgress)
{
    if (bSetChecksum)
        m_RootFrame.SetCheckSumme();
    const boxtree::SaveProgressFactory factory = boxtree::GetSaveProgressFactory();
    if (!bShowProgress || factory == nullptr)
        return CDocument::OnSaveDocument(lpszPathName);

    std::unique_ptr<boxtree::SaveProgress> progress = factory();
    if (!progress || progress->Control() == nullptr)
        return CDocument::OnSaveDocument(lpszPathName);
    // SetProgressCtrl counts the nested frames below the root, and every frame steps once as it is
    // written, so the range is that count plus the root. For example, a root with two child
    // frames, one of which holds a frame of its own, gives 3 and the range 0 to 4.
    const int nested = m_RootFrame.SetProgressCtrl(progress->Control());
    progress->SetRange32(0, nested + 1);
    const BOOL saved = CDocument::OnSaveDocument(lpszPathName);
    // A failed save leaves frames that were not written still attached to a control that is
    // about to go away.
    m_RootFrame.SetProgressCtrl(nullptr);
    return saved;
}

void CBoxtreeDoc::Serialize(CArchive& ar)
{
    // The check is repeated here on the archive's own file, so a file that grew since the stat is
    // still rejected before any of it is read.
    if (ar.IsLoading() && ar.GetFile() != nullptr && IsTooLarge(ar.GetFile()->GetLength()))
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    m_RootFrame.Serialize(ar);
    if (ar.IsStoring())
        ar << m_strInfo1 << m_strInfo2;
    else
        ar >> m_strInfo1 >> m_strInfo2;
}

void CBoxtreeDoc::DeleteContents()
{
    // The tree is emptied before the base class clears the rest of the document.
    m_RootFrame.RemoveAll();
    m_strInfo1.Empty();
    m_strInfo2.Empty();
    CDocument::DeleteContents();
}

BOOL CBoxtreeDoc::OnNewDocument() { return CDocument::OnNewDocument() ? TRUE : FALSE; }
