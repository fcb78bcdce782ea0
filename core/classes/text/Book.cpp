/*
 * Keeps a book as an array of chapters, read as empty whenever the array pointer is null, plus a
 * map of question sets keyed by each chapter's GUID as a string. Inserts, removals and loads build
 * a new array and swap it in, so a pointer to a chapter holds only until the next of these. The
 * book is stored in an archive with its questions in a second file beside it, or as a boxtree
 * frame that also carries the questions.
 */
#include "core/classes/text/Book.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/BookArchive_p.h"
#include "core/classes/values/CoreException.h"
#include "core/classes/values/StringEx.h"

#include <utility>

using namespace pellix::core::books;

namespace {
// Smallest chapter record: four empty strings, the segmentation count, the GUID, an empty text
// and the word count.
constexpr ULONGLONG kMinChapterRecord = 4 + 4 + 16 + 1 + 4;

std::unique_ptr<CTextContents[]> NewChapters(INT_PTR n)
{
    // A count of 0 or less gives no array at all, and callers keep m_nText at 0 then.
    return n > 0 ? std::make_unique<CTextContents[]>(static_cast<size_t>(n)) : nullptr;
}
} // namespace

IMPLEMENT_SERIAL(CBook, CObject, 1)

CBook::CBook() = default;

CBook::CBook(const CBook& other) : CObject(), CAbstractFileSerialization() { *this = other; }

CBook& CBook::operator=(const CBook& other)
{
    if (this == &other)
        return *this;
    // The copy is built first, so a failed allocation leaves this book unchanged.
    auto chapters = NewChapters(other.m_pTexte ? other.m_nText : 0);
    for (int i = 0; chapters && i < other.m_nText; ++i)
        chapters[i] = other.m_pTexte[i];
    m_Fragen = other.m_Fragen;
    m_nText = chapters ? other.m_nText : 0;
    m_pTexte = std::move(chapters);
    m_strExtra = other.m_strExtra;
    m_ID = other.m_ID;
    m_Beschreibung = other.m_Beschreibung;
    m_Titel = other.m_Titel;
    m_CdDir = other.m_CdDir;
    m_CdTitle = other.m_CdTitle;
    m_bModified = other.m_bModified;
    return *this;
}

CBook::~CBook() = default;

void CBook::AllocateTexts(int n)
{
    m_pTexte = NewChapters(n);
    m_nText = m_pTexte ? n : 0;
}

void CBook::DeleteAll() { AllocateTexts(0); }

INT_PTR CBook::InsertBefore(INT_PTR index, const CTextContents& chapter)
{
    const INT_PTR count = m_pTexte ? m_nText : 0;
    // An index outside 0..count appends; with three chapters and index 7 the chapter goes to index
    // 3, which is returned.
    if (index < 0 || index > count)
        index = count;
    auto chapters = NewChapters(count + 1);
    for (INT_PTR i = 0; i < index; ++i)
        chapters[i] = m_pTexte[i];
    chapters[index] = chapter;
    for (INT_PTR i = index; i < count; ++i)
        chapters[i + 1] = m_pTexte[i];
    m_pTexte = std::move(chapters);
    m_nText = static_cast<int>(count + 1);
    m_bModified = 1;
    return index;
}

void CBook::RemoveAt(INT_PTR index)
{
    const INT_PTR count = m_pTexte ? m_nText : 0;
    m_bModified = 1;
    // With one chapter or none the book is emptied whatever the index; otherwise an out-of-range
    // index removes the last chapter, so index -1 of three removes index 2.
    if (count <= 1) {
        DeleteAll();
        return;
    }
    if (index < 0 || index >= count)
        index = count - 1;
    auto chapters = NewChapters(count - 1);
    for (INT_PTR i = 0, j = 0; i < count; ++i) {
        if (i != index)
            chapters[j++] = m_pTexte[i];
    }
    m_pTexte = std::move(chapters);
    m_nText = static_cast<int>(count - 1);
}

int CBook::Swap(INT_PTR i, INT_PTR j)
{
    // The book counts as modified and 1 is returned even when the indices leave nothing to swap.
    m_bModified = 1;
    if (IsChapter(i) && IsChapter(j) && i != j) {
        CTextContents held(m_pTexte[i]);
        m_pTexte[i] = m_pTexte[j];
        m_pTexte[j] = held;
    }
    return 1;
}

int CBook::MoveUp(INT_PTR i)
{
    if (i == 0 || !IsChapter(i))
        return 0;
    return Swap(i, i - 1);
}

int CBook::MoveDown(INT_PTR i)
{
    if (!IsChapter(i) || !IsChapter(i + 1))
        return 0;
    return Swap(i, i + 1);
}

int CBook::GetKapitelIndex(const CTextContents* chapter) const
{
    for (int i = 0; m_pTexte && i < m_nText; ++i) {
        // Compares addresses, so only a pointer into the current array is found.
        if (&m_pTexte[i] == chapter)
            return i;
    }
    return -1;
}

int CBook::GetSegmentierung(INT_PTR index, int level) const
{
    if (!IsChapter(index))
        return -1;
    const CTextContents& chapter = m_pTexte[index];
    for (int i = 0; chapter.listSeg && i < chapter.m_nSegmentierungen; ++i) {
        if (chapter.listSeg[i].m_Schwierigkeit == level)
            return i;
    }
    return -1;
}

CString CBook::GetSubPathToText(INT_PTR index, int level) const
{
    const int seg = GetSegmentierung(index, level);
    if (seg < 0)
        return CString();
    const CTextContents& chapter = m_pTexte[index];
    // m_CdDir, the segmentation's m_Subdir and the chapter's m_Dateiname are joined with
    // backslashes; no segmentation for level gives an empty string.
    CString path = m_CdDir;
    path.Append("\\");
    path.Append(chapter.listSeg[seg].m_Subdir);
    path.Append("\\");
    path.Append(chapter.m_Dateiname);
    return path;
}

CTextFragenMap* CBook::GetFrage(const CGUID& textId)
{
    CTextFragenMap* map = nullptr;
    m_Fragen.Lookup(textId.ConvertIDToString(), map);
    return map;
}

CTextFragenMap* CBook::GetFrage(INT_PTR index)
{
    if (!IsChapter(index))
        return nullptr;
    return GetFrage(m_pTexte[index].m_IDText);
}

int CBook::GetNFragen(INT_PTR index)
{
    const CTextFragenMap* map = GetFrage(index);
    return map ? static_cast<int>(map->GetCount()) : 0;
}

int CBook::GetNFragen(const CTextContents* chapter)
{
    const int index = GetKapitelIndex(chapter);
    // -1 tells a chapter outside this book apart from one without questions, which gives 0.
    return index < 0 ? -1 : GetNFragen(static_cast<INT_PTR>(index));
}

CTextFragenMap* CBook::NewFrage(INT_PTR index)
{
    if (!IsChapter(index))
        return nullptr;
    CTextFragenMap empty;
    const CString key = m_pTexte[index].m_IDText.ConvertIDToString();
    // Any question set already stored for the chapter is replaced by an empty one; the pointer
    // returned points into the map's own storage.
    m_Fragen.SetAt(key, empty);
    CTextFragenMap* stored = nullptr;
    m_Fragen.Lookup(key, stored);
    return stored;
}

void CBook::SetFrage(INT_PTR index, CTextFragenMap& map)
{
    if (IsChapter(index))
        m_Fragen.SetAt(m_pTexte[index].m_IDText.ConvertIDToString(), map);
}

void CBook::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The count written is the number of chapter records that follow.
        const int count = m_pTexte ? m_nText : 0;
        ar << CString(CStringEx(27076)) << count << m_Beschreibung << m_Titel;
        for (int i = 0; i < count; ++i)
            m_pTexte[i].Serialize(ar);
        ar << m_CdDir << m_CdTitle;
        WriteGuid(ar, m_ID);
        ar << m_strExtra;
        return;
    }
    // Questions are not part of this record; they come from the separate file that OnOpenDocument
    // reads afterwards.
    m_Fragen.RemoveAll();
    CString version;
    ar >> version;
    if (version != CString(CStringEx(27076)))
        throw new CCoreException();
    // Read into locals first: a broken file leaves the book as it was.
    CString description;
    CString title;
    // The count comes right after the version string, as in the store branch above.
    const int n = ReadRecordCount(ar, kMinChapterRecord);
    ar >> description >> title;
    auto chapters = NewChapters(n);
    for (int i = 0; i < n; ++i)
        chapters[i].Serialize(ar);
    CString cdDir;
    CString cdTitle;
    ar >> cdDir >> cdTitle;
    const GUID id = ReadGuid(ar);
    CString extra;
    ar >> extra;

    // Only now, with everything read, is the book replaced; m_bModified is left untouched.
    m_nText = n;
    m_pTexte = std::move(chapters);
    m_Beschreibung = description;
    m_Titel = title;
    m_CdDir = cdDir;
    m_CdTitle = cdTitle;
    m_ID = CGUID(id);
    m_strExtra = extra;
}

CString CBook::QuestionsPath(LPCSTR bookPath)
{
    CString path(bookPath);
    // Everything from the last dot on is replaced by resource string 27134; without a dot the
    // string is appended to the whole path.
    const int dot = path.ReverseFind('.');
    if (dot >= 0)
        path = path.Left(dot);
    CString ext;
    ext.LoadString(27134);
    path.Append(ext);
    return path;
}

int CBook::OnOpenDocument(LPCSTR path, BOOL report, BOOL withQuestions)
{
    const BOOL result = CAbstractFileSerialization::OnOpenDocument(path, report);
    // The questions file is opened without reporting, and its result does not change the value
    // returned.
    if (withQuestions)
        m_Fragen.CAbstractFileSerialization::OnOpenDocument(QuestionsPath(path), FALSE);
    return result;
}

int CBook::OnSaveDocument(LPCSTR path, BOOL report, BOOL withQuestions)
{
    BOOL result = CAbstractFileSerialization::OnSaveDocument(path, report);
    if (withQuestions) {
        // The questions live only in this file: a failed save must not pass as success. It is
        // shown when the book itself was saved (one message per save).
        const BOOL questions =
            m_Fragen.CAbstractFileSerialization::OnSaveDocument(QuestionsPath(path), result && report);
        if (result && !questions) {
            m_strLastError = m_Fragen.m_strLastError;
            m_nOsError = m_Fragen.m_nOsError;
            result = FALSE;
        }
    }
    return result;
}

int CBook::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "Book")
        return 0;
    frame.GetData(m_Beschreibung, "m_Beschreibung");
    frame.GetData(m_Titel, "m_Titel");
    frame.GetData(m_CdDir, "m_CdDir");
    frame.GetData(m_CdTitle, "m_CdTitle");
    GUID id{};
    if (frame.GetData(id, "m_ID"))
        m_ID = CGUID(id);
    frame.GetData(m_nText, "m_nText");

    // Each child of frFragen becomes a question set under the child's name, and children that do
    // not load are skipped.
    m_Fragen.RemoveAll();
    if (CBoxtreeFrame* questions = FindChildFrame(frame, "frFragen")) {
        ForEachChildFrame(*questions, [&](CBoxtreeFrame& child) {
            CTextFragenMap map;
            if (map.GetFromFrame(child))
                m_Fragen.SetAt(child.m_strName, map);
        });
    }

    CBoxtreeFrame* list = FindChildFrame(frame, "frTextContents");
    const INT_PTR count = list ? list->GetCount() : 0;
    // The child count is capped at the largest int so it fits m_nText.
    const int n = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
    // The children decide; the frame is told when its count said otherwise.
    if (m_nText != n)
        frame.SetAt(n, "m_nText");
    AllocateTexts(n);
    if (list) {
        ForEachChildFrame(*list, [&](CBoxtreeFrame& child) {
            // Children are placed by their name read as a number; with children 0, 1 and 5, three
            // chapters are allocated, the one named 5 is skipped and chapter 2 stays default.
            const int index = pellix::core::AtoI(child.m_strName.View());
            if (index >= 0 && index < m_nText)
                m_pTexte[index].GetFromFrame(child);
        });
    }
    return 1;
}

int CBook::SetToFrame(CBoxtreeFrame& frame)
{
    BeginFrame(frame, "Book");
    frame.AddData(m_Beschreibung, "m_Beschreibung");
    frame.AddData(m_Titel, "m_Titel");
    frame.AddData(m_CdDir, "m_CdDir");
    frame.AddData(m_CdTitle, "m_CdTitle");
    frame.AddData(static_cast<const GUID&>(m_ID), "m_ID");
    frame.AddData(m_nText, "m_nText");
    CBoxtreeFrame& chapters = AddChildFrame(frame, "frTextContents");
    for (int i = 0; m_pTexte && i < m_nText; ++i) {
        CStringEx name;
        name._ltoa(i);
        // Chapter children are named by their decimal index, the names GetFromFrame reads back.
        m_pTexte[i].SetToFrame(AddChildFrame(chapters, name));
    }
    CBoxtreeFrame& questions = AddChildFrame(frame, "frFragen");
    for (auto* pair = m_Fragen.PGetFirstAssoc(); pair; pair = m_Fragen.PGetNextAssoc(pair))
        static_cast<CTextFragenMap*>(pair->value)->SetToFrame(AddChildFrame(questions, pair->key));
    return 1;
}
