/*
 * Holds the typed fields of the chapter editor and decides whether and how they are compiled into
 * the book. Load copies the active chapter and gathers the other chapters' heading keys.
 * ChangedText and OkEnabled check the typed state as it changes. RunOk writes the fields into the
 * project, compiles the book's files and saves. If the compile or the save fails, it puts the
 * chapter, the flags and the files back. Helper statics normalize quotes and apostrophes and find
 * characters the text may not hold.
 */
#include "craftbay/KapitelEditModel.h"
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/LesenEdit.h"
#include "craftbay/TextImport.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/base/Codepage.h"
#include "platform/base/MessageSink.h"

namespace {

// Headings compare ignoring case and as the file names they become.
std::string HeadingKey(CString heading)
{
    // The heading is trimmed, turned into its path form and uppercased, in that order. Two
    // headings with the same result count as the same.
    heading.Trim();
    heading = CAbstractTextCreator::MakeValidPathFromTitle(heading);
    heading.MakeUpper();
    return std::string(heading.View());
}

bool IsWordCharacter(char ch)
{
    // Only ASCII letters and digits count, after the code page's lowercasing.
    const char lower = pellix::Cp1252ToLower(ch);
    return (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
}

} // namespace

void CKapitelEditModel::Load(CEditorDoc* project)
{
    // Every field is reset first, so a null project or a project without a book leaves an empty
    // model.
    m_pProject = project;
    m_otherHeadings.clear();
    m_strBookTitle.Empty();
    m_strHeading.Empty();
    m_strDescription.Empty();
    m_strText.Empty();
    m_nFragen = 0;
    CBook* book = project ? project->GetActiveBook() : nullptr;
    if (!book)
        return;
    m_strBookTitle = book->m_Titel;
    const INT_PTR active = project->GetActiveKapitelIndex();
    for (int i = 0; i < book->m_nText; ++i) {
        // The active chapter's own heading is left out, so keeping a heading unchanged is never a
        // clash.
        if (i != active)
            m_otherHeadings.insert(HeadingKey(book->m_pTexte[i].m_Titel));
    }
    if (const CTextContents* chapter = project->GetActiveKapitel()) {
        m_strHeading = chapter->m_Titel;
        m_strDescription = chapter->m_Beschreibung;
        m_strText = chapter->m_Text;
        m_nFragen = book->GetNFragen(active);
        // A negative count from the book is shown as no questions.
        if (m_nFragen < 0)
            m_nFragen = 0;
    }
}

int CKapitelEditModel::ReplaceSatzzeichen(CString& text)
{
    int changed = 0;
    // Each of the five listed bytes is replaced by a plain double quote. The result is 1 when any
    // was replaced.
    for (const char quote : {'\x93', '\x94', '\x84', '\xBB', '\xAB'})
        changed += text.Replace(quote, '"');
    return changed ? 1 : 0;
}

CKapitelEditModel::Unheld CKapitelEditModel::FindUnheld(std::u16string_view text, bool crlf)
{
    Unheld found;
    int position = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate followed by a low one is joined into one code point. Example: 0xD83D,
        // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units advance the loop.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // Counts every code point that has no single byte in code page 1252, and keeps the
        // position and value of the first.
        if (pellix::UnicodeToCp1252(cp) < 0) {
            if (found.count++ == 0) {
                found.position = position;
                found.character = cp;
            }
        }
        // With crlf each newline counts two, matching text stored with CRLF. Example: "ab\n" then
        // an unheld character puts it at 4, and a surrogate pair counts as one.
        position += crlf && cp == u'\n' ? 2 : 1;
    }
    return found;
}

CString CKapitelEditModel::UnheldMessage(char32_t character)
{
    return CString(CStringEx(22016)) + " " + craftbay::CharacterCode(character);
}

int CKapitelEditModel::ReplaceApostrophes(CString& text)
{
    int changed = 0;
    // The first and last characters are never checked, since each candidate needs a neighbour on
    // both sides. Example: "don't" changes index 3 and answers 1.
    for (int i = 1; i + 1 < text.GetLength(); ++i) {
        if (text[i] == '\'' && IsWordCharacter(text[i - 1]) && IsWordCharacter(text[i + 1])) {
            text.SetAt(i, '\xB4');
            changed = 1;
        }
    }
    return changed;
}

CString CKapitelEditModel::ForbiddenCharacters() { return CString(CStringEx(27028)) + CString(CStringEx(27000)); }

// Counts every occurrence, so repeated characters count each time.
int CKapitelEditModel::CountForbidden(const CString& text)
{
    const CString characters = ForbiddenCharacters();
    const std::string_view forbidden = characters.View();
    int count = 0;
    for (const char ch : text.View())
        count += forbidden.find(ch) != std::string_view::npos ? 1 : 0;
    return count;
}

int CKapitelEditModel::FirstForbidden(const CString& text)
{
    const size_t at = text.View().find_first_of(ForbiddenCharacters().View());
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::pair<int, int> CKapitelEditModel::WidenSelection(const CString& text, int start, int end)
{
    const std::string_view all = text.View();
    const std::string separators(CLesenEdit::Separators().View());
    const int length = static_cast<int>(all.size());
    // Out-of-range input is clamped first, keeping 0 <= start <= end <= length.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    // Both ends move outward until they meet a separator or the text's edge. Example, if space is
    // a separator: "ab cd" with start = end = 4 widens to {3, 5}.
    while (start > 0 && separators.find(all[static_cast<size_t>(start - 1)]) == std::string::npos)
        --start;
    while (end < length && separators.find(all[static_cast<size_t>(end)]) == std::string::npos)
        ++end;
    return {start, end};
}

CKapitelEditModel::TextCheck CKapitelEditModel::ChangedText(const CString& previous, int quiet)
{
    TextCheck check;
    // Quotes are normalized before the search, so they are never reported as forbidden.
    ReplaceSatzzeichen(m_strText);
    check.position = FirstForbidden(m_strText);
    if (check.position >= 0) {
        check.ok = 0;
        check.character = m_strText[check.position];
        // The message shows only when not quiet and the text holds no fewer forbidden characters
        // than before. Deleting them one by one therefore does not ask again.
        check.showMessage = !quiet && CountForbidden(m_strText) >= CountForbidden(previous);
    }
    CString trimmed = m_strText;
    trimmed.Trim();
    // Text holding only whitespace counts as absent.
    m_bTextPresent = trimmed.IsEmpty() ? 0 : 1;
    return check;
}

int CKapitelEditModel::MustCompile()
{
    // Forced after a failed or refused compile, and always when there is no project or active
    // chapter to compare with.
    if (m_bForceCompile || !m_pProject || !m_pProject->GetActiveKapitel())
        return 1;
    return TypedChanges();
}

int CKapitelEditModel::TypedChanges() const
{
    const CTextContents* chapter = m_pProject ? m_pProject->GetActiveKapitel() : nullptr;
    if (!chapter)
        return !m_strHeading.IsEmpty() || !m_strDescription.IsEmpty() || !m_strText.IsEmpty();
    return chapter->m_Beschreibung != m_strDescription || chapter->m_Text != m_strText ||
           chapter->m_Titel != m_strHeading;
}

void CKapitelEditModel::UpdateHeadingValid()
{
    CString trimmed = m_strHeading;
    trimmed.Trim();
    m_bHeadingValid = !trimmed.IsEmpty() && !m_otherHeadings.count(HeadingKey(trimmed));
}

int CKapitelEditModel::OkEnabled()
{
    // The heading's validity is recomputed here because the heading may have changed since the
    // last check.
    UpdateHeadingValid();
    return m_bHeadingValid && m_bTextPresent && MustCompile();
}

CKapitelEditModel::OkResult CKapitelEditModel::RunOk(CAbstractTextCreator& creator)
{
    // Forbidden characters refuse the OK before anything is changed.
    if (FirstForbidden(m_strText) >= 0)
        return OkResult::Refused;
    ReplaceSatzzeichen(m_strText);
    ReplaceApostrophes(m_strText);
    m_strHeading.Trim();
    if (m_strHeading.IsEmpty()) {
        ::MessageBox(nullptr, CStringEx(22128), CStringEx(27144), MB_OK);
        return OkResult::Refused;
    }
    // The syllable library is initialized for the content language before compiling.
    creator.InitializeHyphora2(CAbstractTextCreator::ContentLanguage());
    UpdateHeadingValid();
    if (!m_bHeadingValid) {
        ::MessageBox(nullptr, CStringEx(22129), CStringEx(27144), MB_OK);
        return OkResult::Refused;
    }
    CTextContents* chapter = m_pProject ? m_pProject->GetActiveKapitel() : nullptr;
    if (!MustCompile() || !chapter)
        return OkResult::Cancelled;
    // Compiling writes the book's files from this copy of the project: when another station
    // saved the project meanwhile, or may do so now (the lock was lost), neither they nor the
    // project are touched.
    if (!m_pProject->MaySaveTo(m_pProject->GetPathName())) {
        // Forcing a compile keeps OK meaningful on the next try even when nothing more is typed.
        m_bForceCompile = 1;
        return OkResult::StayOpen;
    }
    // The chapter is compiled from the project, so it takes the fields now; when the compile or
    // the save fails it is put back as saved, for the editor to tell what typed work a cancel loses.
    CBook* book = m_pProject->GetActiveBook();
    // Snapshot of the chapter and both flags. stayOpen restores them so TypedChanges again sees
    // the typed fields as unsaved.
    const CTextContents saved = *chapter;
    const int bookModified = book->m_bModified, compiledOnce = m_pProject->m_bCompiledOnce;
    auto stayOpen = [&] {
        *chapter = saved;
        book->m_bModified = bookModified;
        m_pProject->m_bCompiledOnce = compiledOnce;
        m_bForceCompile = 1;
        return OkResult::StayOpen;
    };
    chapter->m_bModified = 1;
    book->m_bModified = 1;
    chapter->m_Beschreibung = m_strDescription;
    chapter->m_Text = m_strText;
    chapter->m_Titel = m_strHeading;

    CWinAppEx* app = AfxGetAppEx();
    const CString folder = CAbstractTextCreator::GetProjectFolder(m_pProject);
    const CString texts = (app ? CString(app->GetPathTexte(LANGUAGE_ALL)) : CString()) + "/" + folder;
    const CString templates =
        (app ? CString(app->GetPathVorlagen(LANGUAGE_ALL)) : CString()) + "/" + folder + CString(CStringEx(27077));
    const CString unknownWords = CStringEx(22008);
    // The texts and book files stay only with the project that holds the chapter they were
    // compiled from: a save that fails puts them back as they were.
    CCompiledFiles compiled;
    for (;;) {
        // On failure the compile is retried only when its last message is the unknown-words text
        // and the segmentation dialog ends with OK. Any other failure stays open.
        if (creator.CreateTexte(m_pProject, texts, templates, m_pProject->m_bCompiledOnce, &compiled))
            break;
        // Nothing is saved, the dialog stays with the text as typed.
        if (creator.m_strLastMessage != unknownWords || creator.Segment(m_pProject, 1) != IDOK)
            return stayOpen();
    }
    if (!m_pProject->OnSaveDocument(m_pProject->GetPathName())) {
        // A failed save puts the compiled files back as they were before the loop.
        compiled.Undo();
        return stayOpen();
    }
    compiled.Keep();
    ::MessageBox(nullptr, CStringEx(22026), app ? app->GetAppName() : CString(), MB_OK);
    return OkResult::Done;
}
