#pragma once
// The recycle bin's rules without a window: the rows of the content language and the restore of
// books, chapters and word lists into their files. The pane supplies the questions, the rights
// check, the compiler and the tree through CTrashRestorer's hooks; the tests supply their own.
//
// An entry leaves the bin only once the file it went back into was saved: a restore that cannot
// save stops there (string 61289) and keeps the entry, so nothing is ever in neither place.
#include "pellix/BinFolder.h"
#include "pellix/ProfileLists.h"
#include "pellix/panes/SharedWrite.h"
#include "platform/base/base.h"

#include <functional>
#include <utility>
#include <vector>

class CCompiledFiles;
class CEditorDoc;

namespace pellix::books {

enum class TrashKind { Book, Chapter, WordList, Other };

TrashKind KindOfTrashObject(const CObject* object);

struct TrashRow {
    POSITION pos = nullptr; // the entry's object node in the bin
    TrashKind kind = TrashKind::Other;
    CString name;
    CString deleted; // "%d.%m.%Y %H:%M:%S"; empty for a null date
    CString origin;  // the tree path
};

// The entries of that content language, in the bin's order.
std::vector<TrashRow> TrashRows(const CTrashList& bin, int language);

// The deletion time as the date column shows it.
CString FormatDeletionTime(const COleDateTime& when);

// A book's tree path ends in its project's name; a chapter's names the project second and the
// book last ("Eigenes Material\Lesestart\Tiere").
CString ProjectOfBookPath(const CString& treePath);
void SplitChapterPath(const CString& treePath, CString& project, CString& book);

// What a delete records of a book's or chapter's project. Every project node shows the same
// text, so the tree path names the project by its file's title instead, in the part that is
// fromEnd parts before the last (0 for a book deleted from the project node, 1 for a chapter
// deleted from its book's node); the origin is the project file's folder. The restore opens
// origin/<title>.bsd: the project the object came from.
struct BinPlace {
    CString origin;
    CString treePath;
};
BinPlace BinPlaceOfProject(const CString& projectFile, const CString& nodePath, int fromEnd);

// --- Deleting into the bin, one rule for books, chapters and word lists. The bin takes the entry,
// the files the entry cannot hold itself are copied into the bin's folder, the profile is stored,
// and only then does the object leave its file; once it has, the kept files' originals go. Any
// failure undoes the steps before it: the object is always in its file, in the stored bin, or
// both, and nothing is left in the bin's folder for an entry the bin does not hold. A full bin
// lets its oldest entries go; their kept files go after the profile's next own save
// (pellix/BinFolder.h), as those of entries restored or deleted for good do.
struct BinKeep {
    CString file; // a file the entry cannot hold itself
    CString copy; // its copy in the bin's folder (BinFolderOf the profile)
    // Writes the copy from what is in memory when the file is not there; without it such a file
    // is passed over.
    std::function<bool(const CString& copy)> write;
    // Only a help to the entry: a copy that cannot be made is passed over, not the delete.
    bool help = false;
};
struct BinDelete {
    std::function<POSITION()> addEntry;  // puts the entry into the bin (in memory)
    std::function<bool()> storeBin;      // stores the profile; null when there is none to store
    std::function<bool()> letGo;         // takes the object out of its file
    std::vector<BinKeep> keep;
};
enum class BinDeleteOutcome {
    Deleted,
    NotKept,      // a kept file could not be copied: nothing changed
    BinNotStored, // the profile could not be stored: nothing changed
    NotLetGo,     // the object stayed in its file; the bin gave the entry back
};
// Without a bin (no profile) the object only leaves its file.
BinDeleteOutcome DeleteIntoBin(CTrashList* bin, const BinDelete& what);

// A deleted book's comprehension questions in the bin's folder: "<bin folder>/<book id>.frg"
// (the profile's form of a book holds no questions); empty without a bin folder.
CString BookQuestionsInBin(const CString& binFolder, const CBook& book);
// What the bin keeps of a deleted book's questions: the compiled questions file, or for a book
// never compiled (no such file) the questions its project holds, written from the book (none
// written when it holds none and the folder has no copy under its name yet).
BinKeep KeptBookQuestions(const CString& compiledQuestions, const CString& binFolder, const CBook& book);
// What the bin keeps of the syllable divisions a deleted book's compiled texts hold (read now,
// before its texts go): "<bin folder>/<book id>.div", one "word<TAB>divided" line each, UTF-8. A
// restore divides the book's words so again, over what the project's other compiled texts divide.
// Only a help: a delete goes on without it, and a restore too.
BinKeep KeptBookDivisions(const CString& textsBase, const CString& templatesBase, const CString& projectFolder,
                          const CString& binFolder, const CBook& book);
// The same of a chapter deleted on its own (its text alone): "<bin folder>/<chapter id>.div".
BinKeep KeptChapterDivisions(const CString& textsBase, const CString& templatesBase, const CString& projectFolder,
                             const CString& binFolder, const CString& bookTitle, const CTextContents& chapter);
// The questions file beside a compiled book: "<templates>/<project folder><book ext>/<title>.frg".
CString CompiledQuestionsOf(const CString& templates, const CString& projectFolder, const CString& bookExt,
                            const CString& title);

// Where a restore puts things back.
struct RestoreFolders {
    CString texts;      // texts folder of the content language
    CString templates;  // templates folder of the content language
    CString bookExt;    // ".book"
    CString projectExt; // ".bsd"
    CString listExt;    // the word lists' extension
    CString defaultProject; // "Eigene Lesetexte": the project of an entry that names none
    CString binFolder;      // BinFolderOf the profile: a deleted book's questions
};

class CTrashRestorer {
public:
    enum class Outcome {
        Done,      // every selected entry was handled (restored, refused or skipped)
        Cancelled, // a replace question was answered Cancel, or a lock was refused (told)
        Failed,    // compiling, a folder or a save failed (61289 shown for the last two), or the
                   // bin's copy of a book's questions did not read (said)
    };

    explicit CTrashRestorer(RestoreFolders folders);
    virtual ~CTrashRestorer();
    CTrashRestorer(const CTrashRestorer&) = delete;
    CTrashRestorer& operator=(const CTrashRestorer&) = delete;

    // Restores the entries (object nodes of bin) in order; a restored entry is removed from the
    // bin, a refused or skipped one stays. Refused entries are counted in GetRefused. A book's
    // questions kept in the bin's folder are noted in the bin as let go once the book holds them
    // again; a copy that does not read ends the restore, the book staying in the bin with it, all
    // there is of those questions. A chapter whose
    // book is in the bin while its project holds no book of that title brings the book back
    // first (the newest entry of it) and goes into it; when the book stays, so does the chapter.
    Outcome Restore(CTrashList& bin, const std::vector<POSITION>& entries, CWrdListList& lists);

    int GetRefused() const { return m_nRefused; }
    int GetRestored() const { return m_nRestored; }

protected:
    // --- Hooks
    // IDOK or IDCANCEL.
    virtual int Ask(const CString& text, const CString& caption) = 0;
    virtual void Tell(const CString& text, const CString& caption) = 0;
    virtual BOOL MayRestore(CObject* object) = 0;
    virtual int CreateTexte(CEditorDoc* project, const CString& textsFolder, const CString& templatesFolder,
                            int onlyChanged) = 0;
    // While a restore compiles: where the compile leaves what it put in place (CAbstractTextCreator::
    // CreateTexte's `placed`), kept once the project is saved and put back when its save fails.
    CCompiledFiles* CompiledUntilSaved() const { return m_compiled; }
    virtual int BereinigeTexte(CEditorDoc* project, const CString& textsBase, const CString& templatesBase) = 0;
    // Takes the divisions of the project's compiled texts into the compiler's own corrections.
    virtual int LoadSegmentierungenFromTexts(CEditorDoc* project, const CString& textsBase,
                                             const CString& templatesBase) = 0;
    // The compiler's own corrections the import writes into (saved when the program ends); null
    // where there are none.
    virtual CMapStringToString* OwnDivisions() { return nullptr; }
    // The project's books changed on disk (a book came back, was replaced or made anew): the tree
    // shows the project's books again, each with its index. projectFile is the project's path.
    virtual void ProjectChanged(const CString& projectFile) = 0;
    // Saving: the project and the word list (tests make them fail).
    virtual BOOL SaveProject(CEditorDoc& project, const CString& path);
    virtual BOOL SaveWordList(CWortListeDlg& list, const CString& path);

private:
    // One entry, counted as restored or refused; a chapter's book in the bin first.
    Outcome RestoreEntry(CTrashList& bin, POSITION pos, CWrdListList& lists);
    // The bin's newest entry of the book a chapter came from, when the chapter's project holds
    // no book of that title; else null.
    POSITION BookInBinOf(const CTrashList& bin, const CDeletedObj& chapter) const;
    // letGo: the name of the kept questions file the book took back, else empty.
    Outcome RestoreBook(CBook& book, const CDeletedObj& record, CString& letGo);
    Outcome RestoreChapter(CTextContents& chapter, const CDeletedObj& record);
    Outcome RestoreWordList(CWortListeDlg& list, const CDeletedObj& record, CWrdListList& lists, bool& skipped);
    // The project the entry names (origin/<name>.bsd). When that file is gone (an entry made
    // before the bin named projects by their files says "Eigene Lesetexte" for any of them, or
    // the project went): for a chapter the project in the origin folder that holds its book, for
    // a book the origin folder's only project; else the named file, made anew.
    CString ProjectFileOf(const CDeletedObj& record, const CString& name, const CString* bookTitle) const;
    // Opens the project file, or a new project when it is not there; titled after its file.
    bool OpenProject(CEditorDoc& project, const CString& path);
    Outcome SaveFailed();
    // The bin keeps questions of the book that cannot be read: said, and the book stays.
    Outcome KeptUnreadable(const CBook& book, const CString& kept);
    // Compiles the project's texts and saves it, once the texts lock is confirmed and the project
    // file still holds what was read (read: its stamp from before). The words are divided as the
    // project's compiled texts divide them, before this account's own corrections: a correction
    // another account compiled into the shared texts stays. This account's own corrections stand
    // after it as they were, whether it failed or not. What the compile put in place stays only
    // with the project saved: the texts and book files never name a book the project does not.
    // kept: divisions the bin kept for the book or chapter being restored, taken after the
    // compiled texts'.
    Outcome CompileAndSave(CEditorDoc& project, const CString& file, const pellix::shared::FileStamp& read,
                           const std::vector<std::pair<CString, CString>>& kept = {});

    RestoreFolders m_folders;
    CCompiledFiles* m_compiled = nullptr;
    int m_nRefused = 0;
    int m_nRestored = 0;
};

} // namespace pellix::books
