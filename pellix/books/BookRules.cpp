#include "pellix/books/BookRules.h"

#include "core/classes/text/Book.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/TitleRules.h"
#include "platform/base/FileSystem.h"

#include <algorithm>

namespace pellix::books {

namespace {
constexpr UINT kIdsQuestionsExt = 27134; // ".frg"
}

BookNameVerdict CheckBookName(const CString& name, int index, const std::vector<CString>& titles,
                              const CString& forbiddenChars)
{
    BookNameVerdict v;
    if (const int at = name.FindOneOf(forbiddenChars); at >= 0 && !forbiddenChars.IsEmpty()) {
        v.result = BookName::Forbidden;
        v.forbidden = name[at];
        return v;
    }
    if (name.IsEmpty()) {
        v.result = BookName::Empty;
        return v;
    }
    // The same limit as a new book's: a name is refused, never cut.
    if (name.GetLength() > CTitleRules::kBookTitleChars) {
        v.result = BookName::TooLong;
        return v;
    }
    // The title names a file and a folder: one component of the path, neither hidden nor losing
    // its last dot on a Windows disk (the new-book dialog refuses the same).
    if (name[0] == '.' || name[name.GetLength() - 1] == '.' || name.Find('/') >= 0 || name.Find('\\') >= 0) {
        v.result = BookName::NotPlain;
        return v;
    }
    if (TitleOfAnotherRow(name, index, titles))
        v.result = BookName::Duplicate;
    return v;
}

bool TitleOfAnotherRow(const CString& name, int index, const std::vector<CString>& titles)
{
    for (size_t i = 0; i < titles.size(); ++i)
        if (static_cast<int>(i) != index && titles[i].CompareNoCase(name) == 0)
            return true;
    return false;
}

bool SameBookName(const CString& oldName, const CString& newName)
{
    return oldName.CompareNoCase(newName) == 0;
}

ChapterButtons ChapterButtonStates(int s, int n)
{
    ChapterButtons b;
    b.remove = b.edit = s != -1;
    b.up = s > 0;
    b.down = s != -1 && s + 1 < n;
    return b;
}

int ChapterMoveTarget(int s, int n, bool up)
{
    if (up)
        return s > 0 && s < n ? s - 1 : -1;
    return s >= 0 && s + 1 < n ? s + 1 : -1;
}

CString BookFilePath(const CString& templatesFolder, const CString& projectTitle, const CString& bookTitle,
                     const CString& ext)
{
    return templatesFolder + "/" + projectTitle + ext + "/" + bookTitle + ext;
}

CString BookTextsFolder(const CString& textsFolder, const CString& projectTitle, const CString& bookTitle)
{
    return textsFolder + "/" + projectTitle + "/" + bookTitle;
}

CString RetitleSubFolder(const CString& subFolder, const CString& newTitle)
{
    const int cut = subFolder.Find('\\');
    return cut < 0 ? newTitle : newTitle + subFolder.Mid(cut);
}

CString QuestionsFileOf(const CString& bookFile)
{
    const int dot = bookFile.ReverseFind('.');
    const int slash = std::max(bookFile.ReverseFind('/'), bookFile.ReverseFind('\\'));
    return (dot > slash ? bookFile.Left(dot) : bookFile) + CString(CStringEx(kIdsQuestionsExt));
}

CompiledRename RenameCompiledBook(const CompiledBookRename& files, const CString& newTitle)
{
    CBook book;
    if (!book.OnOpenDocument(files.oldBookFile, FALSE, FALSE))
        return CompiledRename::NotOpened;
    book.m_Titel = newTitle;
    for (int c = 0; c < book.m_nText; ++c) {
        CTextContents& chapter = book.m_pTexte[c];
        for (int s = 0; s < chapter.m_nSegmentierungen; ++s)
            chapter.listSeg[s].m_Subdir = RetitleSubFolder(chapter.listSeg[s].m_Subdir, newTitle);
    }
    if (!book.OnSaveDocument(files.newBookFile, FALSE, FALSE))
        return CompiledRename::NotSaved;
    // The questions file is named after the book file and moves with it; a book without
    // questions has none to move.
    const CString oldQuestions = QuestionsFileOf(files.oldBookFile);
    const CString newQuestions = QuestionsFileOf(files.newBookFile);
    const bool questions = ::GetFileAttributes(oldQuestions) != INVALID_FILE_ATTRIBUTES;
    if (questions && !::MoveFileEx(oldQuestions, newQuestions, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFile(files.newBookFile);
        return CompiledRename::QuestionsKept;
    }
    if (!::MoveFile(files.oldTextsFolder, files.newTextsFolder)) {
        if (questions)
            ::MoveFileEx(newQuestions, oldQuestions, MOVEFILE_REPLACE_EXISTING);
        ::DeleteFile(files.newBookFile);
        return CompiledRename::FolderKept;
    }
    ::DeleteFile(files.oldBookFile);
    return CompiledRename::Done;
}

POSITION FindBook(CEditorDoc& project, const CGUID& id, const CString& title)
{
    const bool byId = id != CGUID();
    for (POSITION p = project.m_Books.GetHeadPosition(); p;) {
        const POSITION here = p;
        const CBook* book = project.m_Books.GetNext(p);
        if (byId ? book->m_ID == id : book->m_Titel.CompareNoCase(title) == 0)
            return here;
    }
    return nullptr;
}

POSITION FindBookOfNode(CEditorDoc& project, int index, const CString& title)
{
    if (POSITION at = index >= 0 ? project.m_Books.FindIndex(index) : nullptr;
        at && project.m_Books.GetAt(at)->m_Titel.CompareNoCase(title) == 0)
        return at;
    return project.GetBookByTitlePos(title);
}

int FindChapter(const CBook& book, const CGUID& id)
{
    for (int i = 0; i < book.m_nText; ++i)
        if (book.m_pTexte[i].m_IDText == id)
            return i;
    return -1;
}

} // namespace pellix::books
