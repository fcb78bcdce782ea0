#pragma once
// The own-book panes' rules without a window: which book names may be taken, which chapter
// buttons are live, where a book's compiled files lie, finding a book and chapter again in a
// project read afresh, the texts lock, and the file steps of renaming a compiled book.
#include "core/classes/values/Guid.h"
#include "pellix/panes/SharedWrite.h"
#include "platform/base/base.h"

#include <string>
#include <string_view>
#include <vector>

class CBook;
class CEditorDoc;

namespace pellix::books {

// --- Book names

enum class BookName {
    Ok,
    Empty,      // nothing after trimming: nothing is done
    Forbidden,  // a character of the forbidden list (named in the verdict)
    NotPlain,   // beginning or ending with a dot ("." and ".." among them)
    Duplicate,  // another book has that title without regard to case
    TooLong,    // longer than a book title may be
};

struct BookNameVerdict {
    BookName result = BookName::Ok;
    char forbidden = 0; // the first forbidden character found
};

// The checks of a rename in their order: forbidden characters (forbiddenChars is the editor's
// list, string 22024), empty, longer than a title may be, not a plain component, a title of
// another row (any but index) equal without case. name is taken as it stands (the caller trims).
BookNameVerdict CheckBookName(const CString& name, int index, const std::vector<CString>& titles,
                              const CString& forbiddenChars);

// Whether a title of another row (any but index) equals name without regard to case.
bool TitleOfAnotherRow(const CString& name, int index, const std::vector<CString>& titles);

// Label editing ends with nothing to do when the names differ only in case (or not at all).
bool SameBookName(const CString& oldName, const CString& newName);

// --- Chapter list

struct ChapterButtons {
    bool remove = false; // "Kapitel löschen"
    bool edit = false;   // "Kapitel bearbeiten"
    bool up = false;     // "auf"
    bool down = false;   // "ab"
};

// From the selection mark s (-1: none) and the row count n.
ChapterButtons ChapterButtonStates(int s, int n);

// The row a chapter at s goes to when moved; -1 when the move does nothing.
int ChapterMoveTarget(int s, int n, bool up);

// --- Files

// templatesFolder \ projectTitle + ext \ bookTitle + ext (ext is ".book").
CString BookFilePath(const CString& templatesFolder, const CString& projectTitle, const CString& bookTitle,
                     const CString& ext);
// textsFolder \ projectTitle \ bookTitle.
CString BookTextsFolder(const CString& textsFolder, const CString& projectTitle, const CString& bookTitle);

// A segmentation's sub-folder begins with the book's title: its first "\"-separated part
// becomes newTitle.
CString RetitleSubFolder(const CString& subFolder, const CString& newTitle);

struct CompiledBookRename {
    CString oldBookFile;
    CString newBookFile;
    CString oldTextsFolder;
    CString newTextsFolder;
};

enum class CompiledRename {
    Done,
    NotOpened,    // the old book file did not open: nothing changed on disk
    NotSaved,     // the new book file could not be written: nothing changed on disk
    QuestionsKept, // the questions file could not be moved: the new book file was removed again
    FolderKept,   // the texts folder could not be moved: questions and book file as they were
};

// A book file's questions file: its name with ".frg" for the extension.
CString QuestionsFileOf(const CString& bookFile);

// The bytes written as the book file `name` of the open folder, as the book's own save writes it:
// a file under the name this account may not write (another's, or one marked read-only) is not
// renamed over but refused (EACCES). 0 or the errno.
int SaveBookFileAt(int folder, const std::string& name, std::string_view bytes);

// The old book file retitled and written as the new one, its questions file moved to the new
// name, then the texts folder moved (never over an existing one), and only then the old book
// file deleted, so that no book file ever names folders that are not there and the questions
// stay with the book; a step that fails undoes the ones before. Each step goes through the
// project's folders, opened once without following a link in their place (refused then).
CompiledRename RenameCompiledBook(const CompiledBookRename& files, const CString& newTitle);

// --- Finding again

// Projects lie in a folder other stations write too, so a pane finds what it shows again in the
// project as read when it acts, never by a row or node position. A book by its id; a book shown
// without one (a zero id) by its title, without regard to case. Null when it is gone.
POSITION FindBook(CEditorDoc& project, const CGUID& id, const CString& title);
// The book a book node names: the one at its index when the titles agree, else the one of its
// title. Null when neither is there.
POSITION FindBookOfNode(CEditorDoc& project, int index, const CString& title);
// The chapter of the book with that id; -1 when it is gone.
int FindChapter(const CBook& book, const CGUID& id);

// --- The texts lock

// "EDIT_TEXTE", held by every change to a shared project from before it reads the project until
// it has saved it (the chapter editor for as long as it is open), so no station saves a copy
// another one changed meanwhile: the shared-write rule's lock of the texts. A refusal shows who
// holds it (61569), or the server's own text when it names nobody; the operation then does
// nothing. While it is held, every project save asks the server again first and is refused,
// with the same message, once the lock is no longer this program's.
class TextsLock : public pellix::shared::SharedLock {
public:
    explicit TextsLock(HWND owner) : SharedLock(owner, pellix::shared::Kind::Texts) {}
};

using pellix::shared::LockHolder;
using pellix::shared::LockMessage;

} // namespace pellix::books
