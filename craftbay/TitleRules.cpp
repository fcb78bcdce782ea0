/*
 * Checks new book titles and chapter headings against refused characters and against titles
 * already in use. LoadBooks or LoadHeadings first fills the shared set of upper-cased titles (and
 * m_own), and the Ok and Taken checks then read it; each load clears what the other left.
 */
#include "craftbay/TitleRules.h"
#include "craftbay/EditorDoc.h"

#include "core/classes/values/StringEx.h"

namespace {
std::string Upper(CString text)
{
    // Upper-casing makes lookups case-blind: "Tiere" and "TIERE" give one key.
    text.MakeUpper();
    return std::string(text.View());
}
} // namespace

BOOL CTitleRules::HasForbidden(const CString& text)
{
    return text.View().find_first_of(CStringEx(22024).View()) != std::string_view::npos;
}

CString CTitleRules::Filter(const CString& previous, const CString& typed)
{
    return HasForbidden(typed) ? previous : typed;
}

void CTitleRules::LoadBooks(CEditorDoc* project, const CString& ownTitle)
{
    m_taken.clear();
    m_own = ownTitle.IsEmpty() ? std::string() : Upper(ownTitle);
    for (POSITION p = project ? project->m_Books.GetHeadPosition() : nullptr; p;)
        m_taken.insert(Upper(project->m_Books.GetNext(p)->m_Titel));
}

BOOL CTitleRules::BookTitleTaken(const CString& title) const
{
    const std::string key = Upper(title);
    // Renaming a book to its own title in another case, "Tiere" to "tiere", still passes.
    return m_taken.count(key) && key != m_own;
}

BOOL CTitleRules::BookTitleOk(const CString& title) const
{
    CString trimmed = title;
    trimmed.Trim();
    if (trimmed.IsEmpty() || BookTitleTaken(title))
        return FALSE;
    // A dot at either end refuses ".", ".." and ".Tiere" alike.
    return trimmed.View().front() != '.' && trimmed.View().back() != '.';
}

void CTitleRules::LoadHeadings(CEditorDoc* project)
{
    m_taken.clear();
    // Headings have no own title, so every loaded heading counts as taken.
    m_own.clear();
    const CBook* book = project ? project->GetActiveBook() : nullptr;
    for (int i = 0; book && i < book->m_nText; ++i)
        m_taken.insert(Upper(book->m_pTexte[i].m_Titel));
}

BOOL CTitleRules::HeadingOk(const CString& heading) const
{
    CString trimmed = heading;
    trimmed.Trim();
    return !trimmed.IsEmpty() && !m_taken.count(Upper(heading));
}
