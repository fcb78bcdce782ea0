#include "pellix/books/TrashRules.h"

#include "core/CoreFunctions.h"
#include "core/classes/values/DiskPath.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/CompiledDivisions.h"
#include "craftbay/EditorDoc.h"
#include "outside/diagnose/WortListMap.h"
#include "pellix/books/BookRules.h"
#include "pellix/panes/SharedWrite.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pellix::books {

namespace {

// The compiler's own corrections as they were, given back at the end of the scope. A restore takes
// the shared texts' divisions for its compile only: whatever another account compiled there (any
// number of words) neither replaces this account's corrections nor grows the file they are saved
// to when the program ends, and a restore that fails leaves them as it found them.
class OwnDivisionsKept {
public:
    explicit OwnDivisionsKept(CMapStringToString* map) : m_map(map)
    {
        for (POSITION p = m_map ? m_map->GetStartPosition() : nullptr; p;) {
            CString word, division;
            m_map->GetNextAssoc(p, word, division);
            m_entries.emplace_back(word, division);
        }
    }
    ~OwnDivisionsKept()
    {
        if (!m_map)
            return;
        m_map->RemoveAll();
        for (const auto& [word, division] : m_entries)
            m_map->SetAt(word, division);
    }
    OwnDivisionsKept(const OwnDivisionsKept&) = delete;
    OwnDivisionsKept& operator=(const OwnDivisionsKept&) = delete;

private:
    CMapStringToString* m_map;
    std::vector<std::pair<CString, CString>> m_entries;
};

// A kept divisions file is read whole up to this size (a book's words take far less); a word is
// taken up to this length. Anything beyond is no file the bin wrote.
constexpr std::uint64_t kLargestKeptDivisions = std::uint64_t{8} << 20;
constexpr int kLongestKeptWord = 128;

// The divisions the bin kept for a book or chapter (KeptBookDivisions), from a folder other
// accounts write: a file too large is passed over whole, a line that is not a word and its
// division of the same letters alone.
std::vector<std::pair<CString, CString>> ReadKeptDivisions(const CKeptFile& kept)
{
    std::vector<std::pair<CString, CString>> divisions;
    std::string bytes;
    if (!kept.IsOpen() || !pellix::ReadRegularFile(pellix::ToNativePath(kept.Path()), kLargestKeptDivisions, bytes))
        return divisions;
    const auto wordLike = [](std::string_view text) {
        return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b <= ' ' || b == 0x7f;
        });
    };
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        const std::string_view plainBytes = line.substr(0, tab), dividedBytes = line.substr(tab + 1);
        if (plainBytes.size() > 4 * kLongestKeptWord || !wordLike(plainBytes) || !wordLike(dividedBytes))
            continue;
        const CString plain = pellix::FromUtf8(plainBytes), divided = pellix::FromUtf8(dividedBytes);
        CString lower = plain;
        lower.MakeLower();
        // Only text that comes back as it was written is what the bin wrote.
        if (pellix::ToUtf8(plain) != plainBytes || pellix::ToUtf8(divided) != dividedBytes
            || plain.GetLength() > kLongestKeptWord || plain.Find('|') >= 0 || plain != lower)
            continue;
        CString letters = divided;
        letters.Remove('|');
        if (letters != plain || divided[0] == '|' || divided[divided.GetLength() - 1] == '|'
            || divided.Find("||") >= 0)
            continue;
        divisions.emplace_back(plain, divided);
    }
    return divisions;
}

constexpr UINT kIdsReplaceQuestion = 61251; // "In diesem Ordner existiert bereits ein Objekt ..."
constexpr UINT kIdsRestoreFailed = 61289;   // "Wiederherstellen fehlgeschlagen."
constexpr UINT kIdsError = 27020;           // "Fehler"
constexpr UINT kIdsWarning = 27033;         // "Warnung"

bool FileThere(const CString& path)
{
    const DWORD a = ::GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether the bin's folder may hold a file under that name that this account cannot read: the
// file, or the folder, is another account's without the rights the profile gives. A link or a
// file that is not what the program keeps there is no copy of it (CBinFolder::OpenKept).
bool KeptButUnreadable(const CString& binFolder, const CString& name)
{
    if (binFolder.IsEmpty() || name.IsEmpty())
        return false;
    const int fd = ::open(pellix::ToNativePath(binFolder + "/" + name).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

bool FolderThere(const CString& path)
{
    const DWORD a = ::GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

CString FolderOfFile(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash > 0 ? path.Left(slash) : CString();
}

CString NameOfFile(const CString& path)
{
    return path.Mid(std::max(path.ReverseFind('/'), path.ReverseFind('\\')) + 1);
}

CString QuestionsExtension()
{
    CString ext;
    ext.LoadString(27134);
    return ext;
}

// The parts of a tree path between its "\".
std::vector<CString> PathParts(const CString& treePath)
{
    std::vector<CString> parts;
    int start = 0;
    for (int i = 0; i <= treePath.GetLength(); ++i) {
        if (i == treePath.GetLength() || treePath[i] == '\\') {
            parts.push_back(treePath.Mid(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Holds back the boxes that only tell (OK alone) while it is installed, passing every other box on,
// and shows them when told to.
class TellLater : public pellix::MessageSink {
public:
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        if ((type & MB_TYPEMASK) != MB_OK)
            return m_next.MessageBox(owner, text, caption, type);
        m_held.push_back({text, caption, type});
        return IDOK;
    }
    void BeginWaitCursor() override { m_next.BeginWaitCursor(); }
    void EndWaitCursor() override { m_next.EndWaitCursor(); }
    void RestoreWaitCursor() override { m_next.RestoreWaitCursor(); }
    // Once it is no longer installed.
    void Tell()
    {
        for (const Held& box : m_held)
            ::MessageBox(nullptr, box.text, box.caption, box.type);
        m_held.clear();
    }

private:
    struct Held {
        CString text;
        CString caption;
        UINT type;
    };
    pellix::MessageSink& m_next = pellix::GetMessageSink();
    std::vector<Held> m_held;
};

} // namespace

TrashKind KindOfTrashObject(const CObject* object)
{
    if (!object)
        return TrashKind::Other;
    if (object->IsKindOf(RUNTIME_CLASS(CBook)))
        return TrashKind::Book;
    if (object->IsKindOf(RUNTIME_CLASS(CTextContents)))
        return TrashKind::Chapter;
    if (object->IsKindOf(RUNTIME_CLASS(CWortListeDlg)))
        return TrashKind::WordList;
    return TrashKind::Other;
}

CString FormatDeletionTime(const COleDateTime& when)
{
    return when.Format("%d.%m.%Y %H:%M:%S");
}

std::vector<TrashRow> TrashRows(const CTrashList& bin, int language)
{
    std::vector<TrashRow> rows;
    for (POSITION pos = bin.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        const CObject* object = bin.GetAt(pos);
        const CDeletedObj* record = bin.GetNextInfo(pos);
        if (!record || record->m_nLanguage != language)
            continue;
        TrashRow row;
        row.pos = here;
        row.kind = KindOfTrashObject(object);
        row.name = record->m_strName;
        row.deleted = FormatDeletionTime(record->m_dtDeleted);
        row.origin = record->m_strTreePath;
        rows.push_back(row);
    }
    return rows;
}

CString ProjectOfBookPath(const CString& treePath)
{
    const int cut = treePath.ReverseFind('\\');
    return cut < 0 ? treePath : treePath.Mid(cut + 1);
}

void SplitChapterPath(const CString& treePath, CString& project, CString& book)
{
    const std::vector<CString> parts = PathParts(treePath);
    project = parts.size() > 1 ? parts[1] : CString();
    book = parts.back();
}

BinPlace BinPlaceOfProject(const CString& projectFile, const CString& nodePath, int fromEnd)
{
    const CString& path = projectFile;
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    CString title = path.Mid(slash + 1);
    if (const int dot = title.ReverseFind('.'); dot > 0)
        title = title.Left(dot);
    BinPlace place;
    place.origin = slash > 0 ? path.Left(slash) : CString();
    std::vector<CString> parts = PathParts(nodePath);
    const int at = static_cast<int>(parts.size()) - 1 - fromEnd;
    if (at >= 0)
        parts[static_cast<size_t>(at)] = title;
    for (size_t i = 0; i < parts.size(); ++i)
        place.treePath += (i ? "\\" : "") + parts[i];
    return place;
}

// ---------------------------------------------------------------------------------------------

BinDeleteOutcome DeleteIntoBin(CTrashList* bin, const BinDelete& what)
{
    // Each copy goes through its bin's folder, held open from the check to the last step. The
    // copies this delete made go again when it fails; a copy that was there before belongs to an
    // older entry and stays.
    std::vector<std::unique_ptr<CBinFolder>> folders(what.keep.size());
    // Each kept file's own folder (the project's folder of book files), held open from the copy to
    // the delete and opened without following a link another account put in its place: a file is
    // neither taken nor removed where such a link leads.
    struct Held {
        Held() = default;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held()
        {
            if (fd >= 0)
                ::close(fd);
        }
        int fd = -1;
    };
    std::vector<Held> sources(what.keep.size());
    std::vector<size_t> made;
    auto dropCopies = [&] {
        for (const size_t i : made)
            folders[i]->Remove(NameOfFile(what.keep[i].copy));
    };
    if (bin) {
        for (size_t i = 0; i < what.keep.size(); ++i) {
            const BinKeep& keep = what.keep[i];
            sources[i].fd = keep.file.IsEmpty() ? -1 : CAbstractTextCreator::OpenSharedProjectFolder(FolderOfFile(keep.file));
            // A file of its own under that name, not a link (which would carry another file's bytes
            // into the bin and back out), opened without blocking (a pipe would wait for a writer).
            const int in = sources[i].fd < 0 ? -1
                                              : ::openat(sources[i].fd, pellix::ToNativePath(NameOfFile(keep.file)).c_str(),
                                                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            struct stat st {};
            const bool there = in >= 0 && ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
            if (!there && in >= 0)
                ::close(in);
            if (!there && !keep.write)
                continue;
            const CString name = NameOfFile(keep.copy);
            folders[i] = std::make_unique<CBinFolder>(FolderOfFile(keep.copy), true);
            const bool before = folders[i]->HasFile(name);
            const CString copy = folders[i]->PathOf(name);
            const bool copied =
                !copy.IsEmpty() && (there ? pellix::CopyOpenedFile(in, copy, (st.st_mode & 0666) | S_IRUSR | S_IWUSR) != FALSE
                                          : keep.write(copy));
            if (there)
                ::close(in);
            if (!copied) {
                if (keep.help) {
                    // An older entry's copy under that name would stand for this one's.
                    folders[i]->Remove(name);
                    folders[i].reset();
                    continue;
                }
                dropCopies();
                // The stores below say why they fail; this one would leave the delete unanswered.
                CString text = pellix::FromUtf8("Das Objekt konnte nicht in den Papierkorb gelegt werden: der "
                                                "Papierkorb kann seine Dateien nicht aufnehmen. Es wurde nichts gelöscht.");
                pellix::TranslateText(text);
                AfxMessageBox(text, MB_OK | MB_ICONERROR);
                return BinDeleteOutcome::NotKept;
            }
            folders[i]->Share(name);
            if (!before)
                made.push_back(i);
        }
    }
    // A full bin lets its oldest entries go to make room: they are held here (object, then
    // record) so that a delete that fails gives them back.
    std::vector<std::unique_ptr<CObject>> oldest;
    if (bin && what.addEntry)
        while (bin->GetEntryCount() > CTrashList::kMaxEntriesBeforeAdd)
            for (int i = 0; i < 2; ++i)
                oldest.emplace_back(bin->RemoveHead());
    auto giveBackOldest = [&] {
        for (auto it = oldest.rbegin(); it != oldest.rend(); ++it)
            bin->AddHead(it->release());
        oldest.clear();
    };
    const POSITION entry = bin && what.addEntry ? what.addEntry() : nullptr;
    if (entry && what.storeBin && !what.storeBin()) {
        bin->RemoveEntry(entry);
        giveBackOldest();
        dropCopies();
        return BinDeleteOutcome::BinNotStored;
    }
    if (!what.letGo()) {
        if (entry) {
            // The stored bin holds an object that is still in its file: it goes out again. When
            // that store fails too the stored bin keeps the entry, and with it its copies.
            bin->RemoveEntry(entry);
            giveBackOldest();
            if (!what.storeBin || what.storeBin())
                dropCopies();
        }
        return BinDeleteOutcome::NotLetGo;
    }
    if (entry)
        for (size_t i = 0; i < what.keep.size(); ++i)
            if (folders[i] && !what.keep[i].file.IsEmpty() && folders[i]->HasFile(NameOfFile(what.keep[i].copy))
                && sources[i].fd >= 0)
                ::unlinkat(sources[i].fd, pellix::ToNativePath(NameOfFile(what.keep[i].file)).c_str(), 0);
    for (const auto& object : oldest)
        LetGoOfKeptFiles(*bin, object.get());
    return BinDeleteOutcome::Deleted;
}

CString BookQuestionsInBin(const CString& binFolder, const CBook& book)
{
    return binFolder.IsEmpty() ? CString() : binFolder + "/" + KeptQuestionsName(&book);
}

BinKeep KeptBookQuestions(const CString& compiledQuestions, const CString& binFolder, const CBook& book)
{
    BinKeep keep{compiledQuestions, BookQuestionsInBin(binFolder, book), {}};
    // A book without questions keeps none, unless the folder still has a copy under its name from
    // an entry of the same book that left the bin since the profile's last store: this entry's
    // (empty) copy replaces it, or its restore would bring back questions the book no longer had.
    if (!book.m_Fragen.IsEmpty() || CBinFolder(binFolder, false).HasFile(KeptQuestionsName(&book)))
        keep.write = [questions = book.m_Fragen](const CString& copy) mutable {
            return questions.CAbstractFileSerialization::OnSaveDocument(copy, FALSE) != FALSE;
        };
    return keep;
}

namespace {

BinKeep KeptDivisions(const CString& binFolder, const CObject& object,
                      const std::vector<std::pair<CString, CString>>& compiled)
{
    BinKeep keep{CString(), binFolder.IsEmpty() ? CString() : binFolder + "/" + KeptDivisionsName(&object), {}, true};
    // Always written, empty or not: an older entry's copy of the same object must not stand for it.
    // A word once, divided as the text written last divides it.
    std::map<std::string, std::string> divisions;
    for (const auto& [plain, divided] : compiled)
        divisions[pellix::ToUtf8(plain)] = pellix::ToUtf8(divided);
    std::string lines;
    for (const auto& [plain, divided] : divisions)
        lines += plain + "\t" + divided + "\n";
    keep.write = [lines = std::move(lines)](const CString& copy) {
        return pellix::core::ReplaceFileContents(pellix::ToNativePath(copy), lines) == 0;
    };
    return keep;
}

} // namespace

BinKeep KeptBookDivisions(const CString& textsBase, const CString& templatesBase, const CString& projectFolder,
                          const CString& binFolder, const CBook& book)
{
    return KeptDivisions(binFolder, book,
                         craftbay::CompiledDivisionsOfBook(textsBase, templatesBase, projectFolder, book.m_Titel));
}

BinKeep KeptChapterDivisions(const CString& textsBase, const CString& templatesBase, const CString& projectFolder,
                             const CString& binFolder, const CString& bookTitle, const CTextContents& chapter)
{
    return KeptDivisions(binFolder, chapter,
                         craftbay::CompiledDivisionsOfBook(textsBase, templatesBase, projectFolder, bookTitle,
                                                           &chapter.m_IDText));
}

CString CompiledQuestionsOf(const CString& templates, const CString& projectFolder, const CString& bookExt,
                            const CString& title)
{
    // A title from a project or profile others may write names no file outside the book's folder.
    if (!CAbstractTextCreator::IsPlainComponent(title + QuestionsExtension())
        || !CAbstractTextCreator::IsPlainComponent(projectFolder + bookExt))
        return CString();
    return templates + "/" + projectFolder + bookExt + "/" + title + QuestionsExtension();
}

// ---------------------------------------------------------------------------------------------

CTrashRestorer::CTrashRestorer(RestoreFolders folders) : m_folders(std::move(folders)) {}

CTrashRestorer::~CTrashRestorer() = default;

BOOL CTrashRestorer::SaveProject(CEditorDoc& project, const CString& path)
{
    return project.OnSaveDocument(path);
}

BOOL CTrashRestorer::SaveWordList(CWortListeDlg& list, const CString& path)
{
    return list.OnSaveDocument(path, TRUE);
}

CTrashRestorer::Outcome CTrashRestorer::SaveFailed()
{
    Tell(CString(CStringEx(kIdsRestoreFailed)), CString(CStringEx(kIdsError)));
    return Outcome::Failed;
}

CTrashRestorer::Outcome CTrashRestorer::KeptUnreadable(const CBook& book, const CString& kept)
{
    Tell(pellix::TranslatedWithName(pellix::FromUtf8("Die Fragen zum Buch „%1“ im Papierkorb können nicht "
                                                     "gelesen werden. Das Buch bleibt im Papierkorb."),
                                    book.m_Titel)
             + "\n" + kept,
         CString(CStringEx(kIdsError)));
    return Outcome::Failed;
}

CTrashRestorer::Outcome CTrashRestorer::CompileAndSave(CEditorDoc& project, const CString& file,
                                                       const pellix::shared::FileStamp& read,
                                                       const std::vector<std::pair<CString, CString>>& kept)
{
    // The compiled texts are shared as the project is: nothing of them is written once the lock
    // is no longer this program's (a box may have been up long) or the project changed since it
    // was read.
    const CString folder = CAbstractTextCreator::GetProjectFolder(&project);
    CMapStringToString* own = OwnDivisions();
    const OwnDivisionsKept ownKept(own);
    bool ran = false, compiled = false;
    CCompiledFiles placed;
    m_compiled = &placed;
    const bool saved = pellix::shared::WriteAsRead(nullptr, pellix::shared::Kind::Texts, file, read, [&] {
        ran = true;
        LoadSegmentierungenFromTexts(&project, m_folders.texts, m_folders.templates);
        // The book's own texts went with its delete: the bin kept what they divided.
        if (own)
            for (const auto& [plain, divided] : kept)
                own->SetAt(plain, divided);
        compiled = CreateTexte(&project, m_folders.texts + "/" + folder,
                               m_folders.templates + "/" + folder + m_folders.bookExt, project.m_bCompiledOnce) != 0;
        if (!compiled)
            return false;
        // A failed save's box comes once what the compile put in place went back: no station
        // reads the compile while the box is up, and an end of the program during it leaves none.
        TellLater told;
        std::optional<pellix::ScopedMessageSink> holding(&told);
        const bool projectSaved = SaveProject(project, file) != FALSE;
        holding.reset();
        if (projectSaved)
            placed.Keep();
        else
            placed.Undo();
        told.Tell();
        return projectSaved;
    });
    m_compiled = nullptr;
    if (saved)
        return Outcome::Done;
    if (!ran)
        return Outcome::Cancelled; // told by the rule
    return compiled ? SaveFailed() : Outcome::Failed;
}

CString CTrashRestorer::ProjectFileOf(const CDeletedObj& record, const CString& name, const CString* bookTitle) const
{
    const CString named = record.m_strOrigin + "/" + name + m_folders.projectExt;
    if (FileThere(named))
        return named;
    std::vector<pellix::FoundFile> found;
    pellix::FindMatchingFiles((record.m_strOrigin + "/*" + m_folders.projectExt).View(), found);
    std::vector<CString> projects;
    for (const pellix::FoundFile& f : found)
        if (!(f.attributes & FILE_ATTRIBUTE_DIRECTORY))
            projects.push_back(record.m_strOrigin + "/" + CString(f.name.c_str()));
    std::sort(projects.begin(), projects.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    if (!bookTitle)
        return projects.size() == 1 ? projects.front() : named;
    for (const CString& file : projects) {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        if (project.OnOpenDocument(file) && project.GetBookByTitlePos(*bookTitle))
            return file;
    }
    return named;
}

bool CTrashRestorer::OpenProject(CEditorDoc& project, const CString& path)
{
    project.m_bAutoDelete = FALSE;
    if (FileThere(path))
        // A project that is there but does not read is never replaced by a new one.
        return project.OnOpenDocument(path) != FALSE;
    project.OnNewDocument();
    // Titled as the tree will title it, after its file: the compiled texts go where it looks.
    const int slash = path.ReverseFind('/');
    CString title = path.Mid(slash + 1);
    title = title.Left(title.GetLength() - m_folders.projectExt.GetLength());
    project.SetTitle(title);
    return true;
}

CTrashRestorer::Outcome CTrashRestorer::RestoreBook(CBook& book, const CDeletedObj& record, CString& letGo)
{
    letGo.Empty();
    CString name = ProjectOfBookPath(record.m_strTreePath);
    if (name.IsEmpty())
        name = m_folders.defaultProject;
    CEditorDoc project;
    if (!CAbstractTextCreator::IsPlainComponent(name))
        return SaveFailed();
    const CString file = ProjectFileOf(record, name, nullptr);
    // The profile's form of a book holds no questions: they come back from the bin's folder. A
    // copy there that cannot be read (another account's, or broken) is all there is of them: the
    // restore stops, and the book stays in the bin with it.
    const CString keptName = KeptQuestionsName(&book);
    const CBinFolder binFolder(m_folders.binFolder, false);
    const CKeptFile keptFile(binFolder, keptName);
    const bool fromBin = keptFile.IsOpen();
    if (!fromBin && KeptButUnreadable(m_folders.binFolder, keptName))
        return KeptUnreadable(book, m_folders.binFolder + "/" + keptName);
    // The divisions kept with it are only a help: without them the restore goes on.
    const std::vector<std::pair<CString, CString>> keptDivisions =
        ReadKeptDivisions(CKeptFile(binFolder, KeptDivisionsName(&book)));
    // Other stations change the project too: it is read and saved under the texts lock.
    const TextsLock lock(nullptr);
    if (!lock.Held())
        return Outcome::Cancelled;
    const pellix::shared::FileStamp read = pellix::shared::StampOf(file);
    if (!OpenProject(project, file))
        return SaveFailed();
    book.m_bModified = 1;
    if (POSITION same = project.GetBookByTitlePos(book.m_Titel)) {
        if (Ask(record.m_strName + "\n" + CString(CStringEx(kIdsReplaceQuestion)), record.m_strTreePath) != IDOK)
            return Outcome::Cancelled;
        project.m_Books.RemoveAt(same);
        project.m_posActiveBook = nullptr;
    }
    const CString folder = CAbstractTextCreator::GetProjectFolder(&project);
    // Without a copy in the bin they come from the questions file an older delete left beside the
    // compiled book, so that compiling the book never writes an empty questions file over a full one.
    const CString kept = keptFile.Path();
    const CString compiledQuestions = CompiledQuestionsOf(m_folders.templates, folder, m_folders.bookExt, book.m_Titel);
    // Whether the project will hold what the bin's copy holds: a copy that does not read is all
    // there is of the questions when no compiled book takes it back.
    bool held = !book.m_Fragen.IsEmpty();
    if (!held) {
        const CString source = fromBin ? kept : compiledQuestions;
        if (FileThere(source)) {
            held = book.m_Fragen.CAbstractFileSerialization::OnOpenDocument(source, FALSE) != FALSE;
            if (!held) {
                book.m_Fragen.RemoveAll();
                if (fromBin)
                    return KeptUnreadable(book, m_folders.binFolder + "/" + keptName);
            }
        }
    }
    project.m_Books.AddTail(book);
    if (const Outcome outcome = CompileAndSave(project, file, read, keptDivisions); outcome != Outcome::Done)
        return outcome;
    // The questions file goes back as it was kept, byte for byte, beside a compiled book, with the
    // rights of a new file there (the bin's folder is others' to write: its rights say nothing);
    // without one the bin's copy is let go once the project holds the questions.
    if (fromBin
        && (FolderThere(FolderOfFile(compiledQuestions))
                ? pellix::CopyOpenedFile(keptFile.Descriptor(), compiledQuestions, 0666) != FALSE
                : held))
        letGo = keptName;
    BereinigeTexte(&project, m_folders.texts, m_folders.templates);
    ProjectChanged(file);
    return Outcome::Done;
}

CTrashRestorer::Outcome CTrashRestorer::RestoreChapter(CTextContents& chapter, const CDeletedObj& record)
{
    CString name, bookTitle;
    SplitChapterPath(record.m_strTreePath, name, bookTitle);
    if (name.IsEmpty())
        name = m_folders.defaultProject;
    CEditorDoc project;
    if (!CAbstractTextCreator::IsPlainComponent(name))
        return SaveFailed();
    const CString file = ProjectFileOf(record, name, &bookTitle);
    // The divisions kept with it are only a help: without them the restore goes on.
    const std::vector<std::pair<CString, CString>> keptDivisions =
        ReadKeptDivisions(CKeptFile(CBinFolder(m_folders.binFolder, false), KeptDivisionsName(&chapter)));
    const TextsLock lock(nullptr);
    if (!lock.Held())
        return Outcome::Cancelled;
    const pellix::shared::FileStamp read = pellix::shared::StampOf(file);
    if (!OpenProject(project, file))
        return SaveFailed();
    bool newBook = false;
    if (POSITION bookPos = project.GetBookByTitlePos(bookTitle)) {
        project.SetActiveBook(bookPos);
        if (const int same = project.GetKapitelIndexByTitle(bookPos, record.m_strName); same >= 0) {
            if (Ask(record.m_strName + "\n" + CString(CStringEx(kIdsReplaceQuestion)), record.m_strTreePath) != IDOK)
                return Outcome::Cancelled;
            project.SetActiveKapitel(same);
            project.DeleteActiveText();
        }
    } else {
        project.SetActiveBook(project.AddBook(bookTitle, ""));
        newBook = true;
    }
    CBook* book = project.GetActiveBook();
    if (!book)
        return SaveFailed();
    book->InsertBefore(-1, chapter);
    if (const Outcome outcome = CompileAndSave(project, file, read, keptDivisions); outcome != Outcome::Done)
        return outcome;
    if (newBook) {
        BereinigeTexte(&project, m_folders.texts, m_folders.templates);
        ProjectChanged(file);
    }
    return Outcome::Done;
}

CTrashRestorer::Outcome CTrashRestorer::RestoreWordList(CWortListeDlg& list, const CDeletedObj& record,
                                                        CWrdListList& lists, bool& skipped)
{
    skipped = false;
    // The name comes from the profile file: it may only name a file in the origin folder.
    if (!CAbstractTextCreator::IsPlainComponent(record.m_strName))
        return SaveFailed();
    const CString file = record.m_strOrigin + "/" + record.m_strName + m_folders.listExt;
    // Other stations change the lists and their folder map too: both are written under the
    // word-lists lock, and a station without its server brings none back.
    const pellix::shared::SharedLock lock(nullptr, pellix::shared::Kind::WordLists);
    if (!lock.Held())
        return Outcome::Cancelled;
    // A folder in the list's place takes no list.
    if (FolderThere(file))
        return SaveFailed();
    // What the learner agrees to write over is what is written over, or nothing.
    const pellix::shared::FileStamp listRead = pellix::shared::StampOf(file);
    if (FileThere(file) && Ask("  " + record.m_strName, CString(CStringEx(kIdsWarning))) != IDOK) {
        skipped = true;
        return Outcome::Done;
    }
    // A list of the editor's comes back into the folder it was shown in (the folder map beside
    // the lists). The map is checked before the list is written and written after it: either both
    // are as read and both are written, or neither is; a map that does not read or cannot be
    // written leaves the list at the root, the list itself back.
    const CString shownIn = record.m_bNoListIndex ? CString() : wordlists::ListFolderOfBinPath(record.m_strTreePath);
    const CFileName mapFile = wordlists::FolderMapPath(CFileName(record.m_strOrigin));
    const pellix::shared::FileStamp mapRead = pellix::shared::StampOf(mapFile);
    CWortListMap map;
    const bool placed = !shownIn.IsEmpty() && (!FileThere(mapFile) || map.OnOpenDocument(mapFile, FALSE));
    bool ran = false, folderMade = true, saved = false;
    auto writeList = [&] {
        return pellix::shared::WriteAsRead(nullptr, pellix::shared::Kind::WordLists, file, listRead, [&] {
            ran = true;
            folderMade = FolderThere(record.m_strOrigin) || CreateDirectoryRecurse(record.m_strOrigin, nullptr, TRUE);
            saved = folderMade && SaveWordList(list, file) != FALSE;
            return saved;
        });
    };
    if (placed) {
        map.SetAt(record.m_strName, shownIn);
        pellix::shared::WriteAsRead(nullptr, pellix::shared::Kind::WordLists, mapFile, mapRead, [&] {
            return writeList() && map.OnSaveDocument(mapFile, FALSE) != FALSE;
        });
    } else {
        writeList();
    }
    if (!saved) {
        // A refusal was told by the rule; a folder or a save that failed is told here.
        return ran ? SaveFailed() : Outcome::Cancelled;
    }
    if (!record.m_bNoListIndex) {
        list.m_strPfad = file;
        lists.AddFromWordList(list);
    }
    return Outcome::Done;
}

POSITION CTrashRestorer::BookInBinOf(const CTrashList& bin, const CDeletedObj& chapter) const
{
    CString name, bookTitle;
    SplitChapterPath(chapter.m_strTreePath, name, bookTitle);
    if (name.IsEmpty())
        name = m_folders.defaultProject;
    // The bin's order is the order of the deletes: the chapter's book is the first of its title
    // deleted after it; a title made again and deleted later is another book.
    POSITION newest = nullptr, after = nullptr;
    bool passed = false;
    for (POSITION pos = bin.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        const CObject* object = bin.GetAt(pos);
        const CDeletedObj* record = bin.GetNextInfo(pos);
        if (record == &chapter) {
            passed = true;
            continue;
        }
        CString project = ProjectOfBookPath(record->m_strTreePath);
        if (project.IsEmpty())
            project = m_folders.defaultProject;
        if (KindOfTrashObject(object) == TrashKind::Book && record->m_nLanguage == chapter.m_nLanguage
            && record->m_strOrigin == chapter.m_strOrigin && project == name
            && static_cast<const CBook*>(object)->m_Titel == bookTitle) {
            newest = here;
            if (passed && !after)
                after = here;
        }
    }
    if (after)
        newest = after;
    if (!newest || !CAbstractTextCreator::IsPlainComponent(name))
        return nullptr;
    // A book of that title in the project (made again since) takes the chapter itself.
    const CString file = ProjectFileOf(chapter, name, &bookTitle);
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    return FileThere(file) && project.OnOpenDocument(file) && project.GetBookByTitlePos(bookTitle) ? nullptr : newest;
}

CTrashRestorer::Outcome CTrashRestorer::RestoreEntry(CTrashList& bin, POSITION pos, CWrdListList& lists)
{
    CObject* object = bin.GetAt(pos);
    const CDeletedObj* record = bin.GetInfo(pos);
    if (record->m_bNeedsRights && !MayRestore(object)) {
        ++m_nRefused;
        return Outcome::Done;
    }
    // A chapter whose book is in the bin too goes back into that book, which comes back with it:
    // made anew, the book would lack its description and questions, and the book's own restore
    // would then replace it, chapter and all.
    if (KindOfTrashObject(object) == TrashKind::Chapter)
        if (const POSITION book = BookInBinOf(bin, *record)) {
            const int restored = m_nRestored;
            if (const Outcome outcome = RestoreEntry(bin, book, lists); outcome != Outcome::Done)
                return outcome;
            if (m_nRestored == restored) {
                ++m_nRefused; // the book stays in the bin: so does its chapter
                return Outcome::Done;
            }
        }
    Outcome outcome = Outcome::Done;
    bool skipped = false;
    CString letGo;
    const CString keptDivisions = KeptDivisionsName(object);
    switch (KindOfTrashObject(object)) {
    case TrashKind::Book: outcome = RestoreBook(*static_cast<CBook*>(object), *record, letGo); break;
    case TrashKind::Chapter: outcome = RestoreChapter(*static_cast<CTextContents*>(object), *record); break;
    case TrashKind::WordList:
        outcome = RestoreWordList(*static_cast<CWortListeDlg*>(object), *record, lists, skipped);
        break;
    case TrashKind::Other: skipped = true; break;
    }
    if (outcome == Outcome::Done && !skipped) {
        bin.RemoveEntry(pos);
        bin.LetGoOfKept(letGo);
        bin.LetGoOfKept(keptDivisions);
        ++m_nRestored;
    }
    return outcome;
}

CTrashRestorer::Outcome CTrashRestorer::Restore(CTrashList& bin, const std::vector<POSITION>& entries,
                                                CWrdListList& lists)
{
    m_nRefused = m_nRestored = 0;
    for (POSITION pos : entries) {
        // An entry restored already (a book that came back with its chapter) is passed over.
        if (!pos || !bin.IsValidPosition(pos))
            continue;
        if (const Outcome outcome = RestoreEntry(bin, pos, lists); outcome != Outcome::Done)
            return outcome;
    }
    return Outcome::Done;
}

} // namespace pellix::books
