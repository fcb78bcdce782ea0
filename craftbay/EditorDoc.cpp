/*
 * Holds the project's books with an active book position and chapter index, stores them in the
 * versioned archive format, and checks titles before compiling. Opening and saving run through
 * CDocument but are wrapped. During an open, GetFile stamps the very file CDocument reads, and
 * OnOpenDocument keeps that stamp only if the open succeeds. OnSaveDocument writes only after
 * MaySaveTo has confirmed the shared lock and that the file still matches the stamp, then stamps
 * what it wrote. Any change marked as modified clears the published flag.
 */
#include "craftbay/EditorDoc.h"
#include "craftbay/AbstractTextCreator.h"

#include "core/classes/values/StringEx.h"
#include "platform/base/MessageSink.h"

#include <cstdio>
#include <set>
#include <string>

IMPLEMENT_DYNCREATE(CEditorDoc, CDocument)

namespace {

// A zero show suppresses the message. Replace puts name into every "%name" of the text.
void ShowError(int show, UINT id, const CString& name = CString())
{
    if (!show)
        return;
    CString text = CStringEx(id);
    text.Replace("%name", name);
    ::MessageBox(nullptr, text, CStringEx(27020), MB_OK);
}

// Titles compare ignoring case and as the file names they become (a/b and a47b are one name).
std::string Folded(const CString& text)
{
    CString copy = CAbstractTextCreator::MakeValidPathFromTitle(text);
    copy.MakeUpper();
    return std::string(copy.View());
}

// The file name without folder and, unless its only dot leads, without extension.
CString TitleFromPath(const CString& path)
{
    // ReverseFind gives -1 without a separator, so Mid(0) keeps the whole name. For example,
    // "C:\p\Projekt.v1.bsd" gives "Projekt.v1", while ".bsd" has its dot at 0 and stays ".bsd".
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    CString name = path.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    if (dot > 0)
        name = name.Left(dot);
    return name;
}

// The stamp of what a file holds from its start: its size and a 64-bit FNV-1a hash of its bytes.
// The file is read to its end and put back at its start; a file that cannot be read has no stamp.
CEditorDoc::FileStamp StampOf(CFile& file)
{
    CEditorDoc::FileStamp stamp;
    // The 64-bit FNV-1a offset basis; each byte is then XORed in and multiplied by the FNV prime.
    stamp.hash = 14695981039346656037ULL;
    try {
        file.SeekToBegin();
        unsigned char buffer[16384];
        // Read returns 0 at the end of the file, which ends the loop; size adds up the bytes
        // hashed.
        for (UINT n; (n = file.Read(buffer, sizeof buffer)) > 0;) {
            for (UINT i = 0; i < n; ++i)
                stamp.hash = (stamp.hash ^ buffer[i]) * 1099511628211ULL;
            stamp.size += n;
        }
        // The rewind matters because GetFile hands this same CFile on to CDocument, which must
        // read the project from its first byte.
        file.SeekToBegin();
        stamp.known = true;
    } catch (CException* e) {
        e->Delete();
        return {};
    }
    return stamp;
}

CEditorDoc::FileStamp StampOf(LPCTSTR path)
{
    CFile file;
    // shareDenyNone lets stamping open a file that another process holds open.
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return {};
    return StampOf(file);
}

// Runs step (an open or a save) under the title the path gives; a failed step restores the old
// title.
template <class Step>
BOOL UnderTitleOf(CDocument& doc, LPCTSTR path, Step step)
{
    const CString old = doc.GetTitle();
    // The new title is set before the step runs, so the open or save already sees the name taken
    // from path.
    doc.SetTitle(TitleFromPath(path));
    if (step())
        return TRUE;
    doc.SetTitle(old);
    return FALSE;
}

} // namespace

CEditorDoc::CEditorDoc() = default;

CEditorDoc::~CEditorDoc() = default;

void CEditorDoc::DeleteContents()
{
    // The active position pointed into the removed list, so it is cleared with it.
    m_Books.RemoveAll();
    m_posActiveBook = nullptr;
    m_nActiveKapitel = 0;
}

void CEditorDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Always writes version 3, whatever version was read.
        m_nFileVersion = 3;
        ar << m_nFileVersion;
        m_Books.Serialize(ar);
        ar << m_bCompiledOnce;
        for (POSITION p = m_Books.GetHeadPosition(); p;)
            m_Books.GetNext(p)->m_Fragen.Serialize(ar);
        ar << m_bSegmentierungenImported;
        return;
    }
    // Reading replaces the whole project, and the active book and chapter start unset.
    DeleteContents();
    int version = 0;
    ar >> version;
    // Version 0 or 1 reads no question maps; version 2 reads them but leaves the segmentation flag
    // at 0.
    m_nFileVersion = version > 3 ? 3 : version;
    m_Books.Serialize(ar);
    ar >> m_bCompiledOnce;
    if (m_nFileVersion >= 2) {
        for (POSITION p = m_Books.GetHeadPosition(); p;) {
            CBook* book = m_Books.GetNext(p);
            // Emptied first, so each book's questions are exactly those in the archive.
            book->m_Fragen.RemoveAll();
            book->m_Fragen.Serialize(ar);
        }
    }
    // Reset before the check, so files older than version 3 load with 0.
    m_bSegmentierungenImported = 0;
    if (m_nFileVersion >= 3)
        ar >> m_bSegmentierungenImported;
}

void CEditorDoc::SetModifiedFlag(BOOL modified)
{
    CDocument::SetModifiedFlag(modified);
    // Only a nonzero value clears the flag; SetModifiedFlag(FALSE) leaves the published state as
    // it is.
    if (modified)
        m_bVeroeffentlicht = 0;
}

BOOL CEditorDoc::OnNewDocument()
{
    // Cleared before the base call, so a new project is never compared with the file last opened.
    m_fileStamp = {};
    m_strStampedPath.Empty();
    if (!CDocument::OnNewDocument())
        return FALSE;
    DeleteContents();
    m_bCompiledOnce = 0;
    SetTitle("unbenannt");
    return TRUE;
}

CFile* CEditorDoc::GetFile(LPCTSTR name, UINT flags, CFileException* error)
{
    CFile* file = CDocument::GetFile(name, flags, error);
    // m_openingStamp is taken over only by OnOpenDocument; any other caller's stamp here is
    // overwritten or ignored.
    m_openingStamp = file ? StampOf(*file) : FileStamp{};
    return file;
}

BOOL CEditorDoc::OnOpenDocument(LPCTSTR path)
{
    // Cleared first, so an open that fails before GetFile leaves no stale stamp.
    m_openingStamp = {};
    const BOOL opened = UnderTitleOf(*this, path, [&] { return CDocument::OnOpenDocument(path); });
    m_fileStamp = opened ? m_openingStamp : FileStamp{};
    // The path is kept only with a known stamp. With no path kept, IsUnchangedOnDisk answers TRUE
    // for every path.
    m_strStampedPath = opened && m_fileStamp.known ? CString(path) : CString();
    return opened;
}

CEditorDoc::FileStamp CEditorDoc::StampOfFile(LPCTSTR path)
{
    return StampOf(path);
}

BOOL CEditorDoc::IsUnchangedOnDisk(LPCTSTR path) const
{
    // Checks only the stamped file. For example, with a known stamp for "p.bsd" that now has
    // another size or hash, "p.bsd" gives FALSE. An unknown stamp, a null path or any other path,
    // as when saving under a new name, gives TRUE.
    return !m_fileStamp.known || !path || m_strStampedPath != path || StampOf(path) == m_fileStamp;
}

BOOL CEditorDoc::CheckUnchangedOnDisk(LPCTSTR path) const
{
    if (IsUnchangedOnDisk(path))
        return TRUE;
    using namespace pellix::literals;
    ::MessageBox(nullptr,
                 pellix::Translated("Das Projekt wurde inzwischen an einem anderen Rechner geändert.\n"
                                    "Ihre Änderung wurde nicht gespeichert."_cp1252),
                 CStringEx(27020), MB_OK | MB_ICONERROR);
    return FALSE;
}

BOOL CEditorDoc::MaySaveTo(LPCTSTR path) const
{
    // The lock first: a station that saved while the server kept this answer waiting shows in
    // the file only after it.
    return (!s_pfnSharedLockHeld || s_pfnSharedLockHeld()) && CheckUnchangedOnDisk(path);
}

BOOL CEditorDoc::OnSaveDocument(LPCTSTR path)
{
    // The refusal comes before any title change, so the title stays as it was.
    if (!MaySaveTo(path))
        return FALSE;
    if (!UnderTitleOf(*this, path, [&] { return CDocument::OnSaveDocument(path); }))
        return FALSE;
    // Stamped from the file as written. If it cannot be read back, the stamp is unknown and the
    // disk check is off until the next open or save.
    m_fileStamp = StampOf(path);
    m_strStampedPath = m_fileStamp.known ? CString(path) : CString();
    return TRUE;
}

void CEditorDoc::SetTitle(LPCTSTR title)
{
    // The new title has not been cut yet; the next GetTitle will cut it.
    m_bTitleCut = false;
    CDocument::SetTitle(title);
}

const CString& CEditorDoc::GetTitle()
{
    // Cut only once per title. For example, "a.b.c" answers "a.b" on every call, not "a" on the
    // second.
    if (!m_bTitleCut) {
        const int dot = m_strTitle.ReverseFind('.');
        if (dot >= 0)
            CDocument::SetTitle(m_strTitle.Left(dot));
        m_bTitleCut = true;
    }
    return m_strTitle;
}

INT_PTR CEditorDoc::AddBook(const char* title, const char* description)
{
    CBook book;
    book.m_Titel = title ? title : "";
    book.m_Beschreibung = description ? description : "";
    // Each book gets a new GUID. The new book becomes the active one with chapter 0, and its index
    // is the last one in the list.
    book.m_ID.CoCreateGuid();
    m_posActiveBook = m_Books.AddTail(book);
    m_nActiveKapitel = 0;
    SetModifiedFlag();
    UpdateAllViews(nullptr, 1);
    return m_Books.GetCount() - 1;
}

INT_PTR CEditorDoc::AddText(const char* heading, const char* text, const char* description, int insertBefore)
{
    CBook* book = GetActiveBook();
    if (!book)
        return -1;
    CTextContents chapter;
    chapter.m_IDText.CoCreateGuid();
    chapter.m_Titel = heading ? heading : "";
    chapter.m_Text = text ? text : "";
    chapter.m_Beschreibung = description ? description : "";
    // The index returned is the one InsertBefore gives the chapter in the active book.
    const INT_PTR index = book->InsertBefore(insertBefore, chapter);
    SetModifiedFlag();
    UpdateAllViews(nullptr, 2);
    return index;
}

void CEditorDoc::DeleteActiveBook()
{
    if (m_posActiveBook) {
        // Steps back on a copy, so m_posActiveBook is still valid for RemoveAt. The previous book
        // becomes active, or the new head when the first book was removed (null once the list is
        // empty).
        POSITION before = m_posActiveBook;
        m_Books.CObList::GetPrev(before);
        m_Books.RemoveAt(m_posActiveBook);
        m_posActiveBook = before ? before : m_Books.GetHeadPosition();
        m_nActiveKapitel = 0;
    }
    SetModifiedFlag();
}

void CEditorDoc::DeleteActiveText()
{
    if (CBook* book = GetActiveBook()) {
        // After the removal the active index moves one back, except at 0.
        book->RemoveAt(m_nActiveKapitel);
        if (m_nActiveKapitel > 0)
            --m_nActiveKapitel;
    }
    SetModifiedFlag();
}

CBook* CEditorDoc::GetActiveBook() { return m_posActiveBook ? m_Books.GetAt(m_posActiveBook) : nullptr; }

INT_PTR CEditorDoc::GetActiveBookIndex() const
{
    INT_PTR index = 0;
    // A linear walk; -1 when no book is active.
    for (POSITION p = m_Books.GetHeadPosition(); p; m_Books.CObList::GetNext(p), ++index) {
        if (p == m_posActiveBook)
            return index;
    }
    return -1;
}

CTextContents* CEditorDoc::GetActiveKapitel()
{
    CBook* book = GetActiveBook();
    // Null when no book is active, when the index lies outside 0..m_nText-1, or when the book has
    // no text array.
    if (!book || m_nActiveKapitel < 0 || m_nActiveKapitel >= book->m_nText || !book->m_pTexte)
        return nullptr;
    return &book->m_pTexte[m_nActiveKapitel];
}

int CEditorDoc::SetActiveBook(POSITION position)
{
    m_posActiveBook = position;
    m_nActiveKapitel = 0;
    return 1;
}

int CEditorDoc::SetActiveBook(CBook* book)
{
    for (POSITION p = m_Books.GetHeadPosition(); p;) {
        const POSITION here = p;
        if (m_Books.GetNext(p) == book)
            return SetActiveBook(here);
    }
    return 0;
}

int CEditorDoc::SetActiveBook(INT_PTR index)
{
    if (index >= m_Books.GetCount())
        return 0;
    // A negative index clears the active book and still returns 1; an index at or past the count
    // changes nothing and returns 0.
    return SetActiveBook(index < 0 ? nullptr : m_Books.FindIndex(index));
}

int CEditorDoc::SetActiveKapitel(INT_PTR index)
{
    if (!m_posActiveBook) {
        m_nActiveKapitel = 0;
        return 0;
    }
    // The index is not checked here; GetActiveKapitel checks the range before using it.
    m_nActiveKapitel = index;
    return 1;
}

POSITION CEditorDoc::GetBookByTitlePos(CString title)
{
    for (POSITION p = m_Books.GetHeadPosition(); p;) {
        const POSITION here = p;
        // Compares the raw titles without case, not the folded form used by
        // IsDocumentOkForCompile.
        if (m_Books.GetNext(p)->m_Titel.CompareNoCase(title) == 0)
            return here;
    }
    return nullptr;
}

int CEditorDoc::GetKapitelIndexByTitle(POSITION position, CString heading)
{
    // position must be a valid position in m_Books.
    const CBook* book = m_Books.GetAt(position);
    for (int i = 0; i < book->m_nText; ++i) {
        if (book->m_pTexte[i].m_Titel.CompareNoCase(heading) == 0)
            return i;
    }
    return -1;
}

int CEditorDoc::IsDocumentOkForCompile(int showMessages, int requireChapters)
{
    // Checks run in order: any books, then for each book its chapters (when required), a unique
    // folded book title, and non-empty, unique folded chapter headings. The first failure reports
    // and returns 0.
    if (m_Books.IsEmpty()) {
        ShowError(showMessages, 22021);
        return 0;
    }
    std::set<std::string> titles;
    for (POSITION p = m_Books.GetHeadPosition(); p;) {
        const CBook* book = m_Books.GetNext(p);
        if (book->m_nText == 0 && requireChapters) {
            ShowError(showMessages, 22022, book->m_Titel);
            return 0;
        }
        // Folded titles collide, for example "Kapitel 1" and "kapitel 1".
        if (!titles.insert(Folded(book->m_Titel)).second) {
            ShowError(showMessages, 22019, book->m_Titel);
            return 0;
        }
        // A new set for each book, so the same heading may appear in different books.
        std::set<std::string> headings;
        for (int i = 0; i < book->m_nText; ++i) {
            const CString& heading = book->m_pTexte[i].m_Titel;
            if (heading.IsEmpty()) {
                ShowError(showMessages, 22023, book->m_Titel);
                return 0;
            }
            if (!headings.insert(Folded(heading)).second) {
                ShowError(showMessages, 22020, heading);
                return 0;
            }
        }
    }
    return 1;
}

int CEditorDoc::CanPublished()
{
    if (m_Books.IsEmpty())
        return 0;
    for (POSITION p = m_Books.GetHeadPosition(); p;) {
        // 1 only when there is at least one book and every book has a chapter.
        if (m_Books.GetNext(p)->m_nText < 1)
            return 0;
    }
    return 1;
}

int CEditorDoc::CreateIniFile(const CString& path)
{
    // The first line is the project's title as GetTitle answers it.
    CString text = GetTitle() + "\r\n0B 8B\r\n\r\n";
    for (POSITION p = m_Books.GetHeadPosition(); p;) {
        const CBook* book = m_Books.GetNext(p);
        // Each book becomes a bracketed section with its chapter headings one per line and a blank
        // line after, such as "[Buch]\r\nKap 1\r\nKap 2\r\n\r\n".
        text += "[" + book->m_Titel + "]\r\n";
        for (int i = 0; i < book->m_nText; ++i)
            text += book->m_pTexte[i].m_Titel + "\r\n";
        text += "\r\n";
    }
    CFileException error;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error)) {
        error.ReportError();
        return 0;
    }
    try {
        // Writes the string's characters without a terminator. A write or close failure is
        // reported and gives 0.
        file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
        file.Close();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return 0;
    }
    return 1;
}
