#include "pellix/books/BookRules.h"

#include "core/classes/text/Book.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/TitleRules.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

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

int SaveBookFileAt(int folder, const std::string& name, std::string_view bytes)
{
    // Opening it for writing would fail, and renaming over it must not succeed instead.
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode) &&
        ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return pellix::ReplaceFileAt(folder, name, bytes);
}

namespace {

// A file or folder of a project's folder: that folder's path and the plain name in it.
struct InProjectFolder {
    explicit InProjectFolder(const CString& path)
    {
        const int slash = path.ReverseFind('/');
        folder = slash > 0 ? path.Left(slash) : CString();
        const CString last = path.Mid(slash + 1);
        if (CAbstractTextCreator::IsPlainComponent(last))
            name = pellix::ToNativePath(last);
    }
    CString folder;
    std::string name; // empty when the path ends in no plain name
};

// An open folder, closed at the end of the scope.
struct HeldFolder {
    explicit HeldFolder(const CString& path) : fd(CAbstractTextCreator::OpenSharedProjectFolder(path)) {}
    ~HeldFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    int fd;
};

// Moves `from` to `to` in the open folder, never over something under the new name.
int MoveNoReplaceAt(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st {};
    if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

} // namespace

CompiledRename RenameCompiledBook(const CompiledBookRename& files, const CString& newTitle)
{
    // Every step goes through the project's folders of book files and of texts, each opened once
    // without following a link another account put in its place: a folder swapped meanwhile
    // leads no write, move or delete elsewhere.
    const InProjectFolder oldBook(files.oldBookFile), newBook(files.newBookFile);
    const InProjectFolder oldTexts(files.oldTextsFolder), newTexts(files.newTextsFolder);
    if (oldBook.name.empty() || newBook.name.empty() || oldBook.folder != newBook.folder)
        return CompiledRename::NotOpened;
    const HeldFolder books(oldBook.folder);
    CBook book;
    std::string bytes;
    if (books.fd < 0 || !pellix::ReadRegularFileAt(books.fd, oldBook.name, std::uint64_t{1} << 30, bytes) ||
        !book.LoadFromBytes(bytes))
        return CompiledRename::NotOpened;
    book.m_Titel = newTitle;
    for (int c = 0; c < book.m_nText; ++c) {
        CTextContents& chapter = book.m_pTexte[c];
        for (int s = 0; s < chapter.m_nSegmentierungen; ++s)
            chapter.listSeg[s].m_Subdir = RetitleSubFolder(chapter.listSeg[s].m_Subdir, newTitle);
    }
    std::string renamed;
    if (!book.SaveToBytes(renamed) || SaveBookFileAt(books.fd, newBook.name, renamed) != 0)
        return CompiledRename::NotSaved;
    // The questions file is named after the book file and moves with it; a book without
    // questions has none to move.
    const std::string oldQuestions = pellix::ToNativePath(QuestionsFileOf(pellix::FromNativePath(oldBook.name)));
    const std::string newQuestions = pellix::ToNativePath(QuestionsFileOf(pellix::FromNativePath(newBook.name)));
    struct stat st {};
    const bool questions = ::fstatat(books.fd, oldQuestions.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (questions && ((::fstatat(books.fd, newQuestions.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) ||
                      ::renameat(books.fd, oldQuestions.c_str(), books.fd, newQuestions.c_str()) != 0)) {
        ::unlinkat(books.fd, newBook.name.c_str(), 0);
        return CompiledRename::QuestionsKept;
    }
    const HeldFolder texts(oldTexts.folder);
    if (oldTexts.name.empty() || newTexts.name.empty() || oldTexts.folder != newTexts.folder || texts.fd < 0 ||
        MoveNoReplaceAt(texts.fd, oldTexts.name, newTexts.name) != 0) {
        if (questions)
            ::renameat(books.fd, newQuestions.c_str(), books.fd, oldQuestions.c_str());
        ::unlinkat(books.fd, newBook.name.c_str(), 0);
        return CompiledRename::FolderKept;
    }
    ::unlinkat(books.fd, oldBook.name.c_str(), 0);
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
