#include "craftbay/AbstractTextCreator.h"
#include "craftbay/CompiledDivisions.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/LesenEdit.h"
#include "craftbay/Segmentdialog.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/Wort.h"
#include "core/classes/values/CoreException.h"
#include "core/classes/values/StringEx.h"
#include "core/CoreFunctions.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileRights.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shows the remembered text of status pane 0 again on every way out.
class PaneGuard {
public:
    explicit PaneGuard(CAbstractTextCreator& creator) : m_creator(creator), m_text(creator.GetPaneText()) {}
    ~PaneGuard() { m_creator.SetPaneText(m_text); }
    PaneGuard(const PaneGuard&) = delete;
    PaneGuard& operator=(const PaneGuard&) = delete;

private:
    CAbstractTextCreator& m_creator;
    CString m_text;
};

CString Lower(CString text)
{
    text.MakeLower();
    return text;
}

// The word as one segment, resting as long as its letters ask for.
CWort WholeWord(const CString& word)
{
    const UINT duration = CAbstractTextCreator::GetPhonemTimeout(static_cast<UINT>(word.GetLength()));
    CPhonem segment(word, -1, 0, 0, DBQueryStatusNone, RecogLevelNone, CString(), 0);
    segment.m_nTimeOut = duration;
    CWort whole(1, &segment);
    whole.m_TimeOut = duration;
    return whole;
}

// A path below base/<first> built from a stored relative path ('\' or '/' separated): every
// component must be plain and the first one must be the project's folder. Empty when not.
CString SafeBelow(const CString& base, const CString& project, const CString& relative)
{
    std::vector<std::string> parts;
    std::string part;
    const std::string_view all = relative.View();
    for (size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || all[i] == '\\' || all[i] == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += all[i];
        }
    }
    if (parts.empty() || parts.front() != std::string(project.View()))
        return CString();
    CString path = base;
    for (const std::string& p : parts) {
        if (!CAbstractTextCreator::IsPlainComponent(CString(p)))
            return CString();
        path += "/" + CString(p);
    }
    return path;
}

constexpr int kOwnFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder `name` in the open folder `parent`, opened without following a link another account
// put in its place; with make, made first by the folders' rule where it is missing, and made
// instead of such a link, as a text is written instead of a link in its place. -1 when it cannot
// be had.
int OpenOwnFolder(int parent, const std::string& name, bool make)
{
    if (parent < 0)
        return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (make) {
            const int made = pellix::MakeFolderAt(parent, name);
            if (made != 0 && made != EEXIST)
                return -1;
        }
        const int fd = ::openat(parent, name.c_str(), kOwnFolder);
        struct stat st {};
        if (fd >= 0 || !make || ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(st.st_mode) || ::unlinkat(parent, name.c_str(), 0) != 0)
            return fd;
    }
    return -1;
}

// A project's folder (the last part of `folder`), opened, and with make made, as a book's is:
// never through a link another account put in its place. The folder holding it is the
// installation's or the administrator's, whatever it is reached through. -1 when it cannot be had.
int OpenProjectFolder(const CString& folder, bool make)
{
    const std::string native = pellix::ToNativePath(folder);
    const size_t slash = native.find_last_of('/');
    const std::string project = slash == std::string::npos ? std::string() : native.substr(slash + 1);
    if (project.empty() || !CAbstractTextCreator::IsPlainComponent(CString(project)))
        return -1;
    const std::string base = slash == 0 ? std::string("/") : native.substr(0, slash);
    const int above = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int own = OpenOwnFolder(above, project, make);
    if (above >= 0)
        ::close(above);
    return own;
}

// The book's own folder in the project's texts folder, or -1.
int OpenBookFolder(const CString& textsFolder, const CString& bookFolder, bool make)
{
    const int texts = OpenProjectFolder(textsFolder, make);
    const int book = OpenOwnFolder(texts, pellix::ToNativePath(bookFolder), make);
    if (texts >= 0)
        ::close(texts);
    return book;
}

// Every book file of the open folder of a project's book files: the names of its regular files
// ending in ".book" (in any case), sorted by name without case.
std::vector<std::string> BookFilesAt(int folder)
{
    std::vector<std::string> names;
    const int listed = folder >= 0 ? ::dup(folder) : -1;
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    const std::string ending = pellix::ToNativePath(CString(CStringEx(27077)));
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        struct stat st {};
        if (pellix::WildcardMatch("*" + ending, name) && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Lower(pellix::FromNativePath(a)).View() < Lower(pellix::FromNativePath(b)).View();
    });
    return names;
}

// The book file `name` of the open folder, never read through a link under its name.
bool ReadBookAt(int folder, const std::string& name, CBook& book)
{
    std::string bytes;
    return folder >= 0 && pellix::ReadRegularFileAt(folder, name, std::uint64_t{1} << 30, bytes) &&
           book.LoadFromBytes(bytes);
}

// Before a book is written again: the names of the reading texts of its chapters whose heading
// (and so file name) changed since its book file `name` in the open folder was last written.
std::vector<std::string> RenamedChapterTexts(const CBook& book, int templates, const std::string& name)
{
    // The book as compiled last time knows each chapter's file name then; a chapter whose heading
    // changed has been written under its new name and its old files would stay behind.
    std::vector<std::string> names;
    CBook previous;
    if (!ReadBookAt(templates, name, previous))
        return names;
    for (int i = 0; i < previous.m_nText; ++i) {
        const CTextContents& old = previous.m_pTexte[i];
        bool renamed = false, stillUsed = false;
        for (int j = 0; j < book.m_nText; ++j) {
            const CTextContents& now = book.m_pTexte[j];
            // On FAT or a share that ignores case, "HUND.qby" is the file "Hund.qby" was: kept.
            stillUsed = stillUsed || now.m_Dateiname.CompareNoCase(old.m_Dateiname) == 0;
            renamed = renamed || (now.m_IDText == static_cast<const GUID&>(old.m_IDText) && now.m_Dateiname != old.m_Dateiname);
        }
        // The book file is in a shared folder: what it names goes only if it is a reading text.
        const std::string text = pellix::ToNativePath(old.m_Dateiname);
        if (renamed && !stillUsed && CAbstractTextCreator::IsPlainComponent(old.m_Dateiname) && text.size() > 4 &&
            text.compare(text.size() - 4, 4, ".qby") == 0)
            names.push_back(text);
    }
    return names;
}

// Folders a cleanup goes down into below what it removes: the texts lie two deep in a book's
// folder. What lies deeper (made by someone else) stays, as does its folder.
constexpr int kDeepestRemoved = 16;

// Removes the entry `name` of the open folder `parent`: a folder with everything in it, opened
// without following links; a link or a file as itself. False when something stays.
bool RemoveEntryAt(int parent, const std::string& name, int depth)
{
    const int folder = ::openat(parent, name.c_str(), kOwnFolder);
    if (folder < 0) {
        if (errno == ENOENT)
            return true;
        return (errno == ENOTDIR || errno == ELOOP) && ::unlinkat(parent, name.c_str(), 0) == 0;
    }
    bool whole = depth < kDeepestRemoved;
    std::vector<std::string> entries;
    if (whole) {
        const int listed = ::dup(folder);
        DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (!dir) {
            if (listed >= 0)
                ::close(listed);
            whole = false;
        } else {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string_view entryName(entry->d_name);
                if (entryName != "." && entryName != "..")
                    entries.emplace_back(entryName);
            }
            ::closedir(dir);
        }
    }
    for (const std::string& entry : entries)
        whole = RemoveEntryAt(folder, entry, depth + 1) && whole;
    ::close(folder);
    return whole && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

// Removes `path`, a file or folder below `base` (the texts or templates folder) as BereinigeTexte
// names it, reached from `base` through folders opened without following links: a link another
// account put in the place of a folder on the way (the project's, a book's) leads nowhere, and
// one in the place of `path` goes as a link.
void RemoveBelow(const CString& base, const CString& path)
{
    std::string root = pellix::ToNativePath(base);
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::string native = pellix::ToNativePath(path);
    if (root.empty() || native.size() <= root.size() + 1 || native.compare(0, root.size(), root) != 0 ||
        native[root.size()] != '/')
        return;
    std::vector<std::string> parts;
    for (size_t start = root.size() + 1; start <= native.size();) {
        const size_t end = std::min(native.find('/', start), native.size());
        if (end > start)
            parts.push_back(native.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty())
        return;
    for (const std::string& part : parts)
        if (!CAbstractTextCreator::IsPlainComponent(CString(part)))
            return;
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; i + 1 < parts.size() && folder >= 0; ++i) {
        const int next = ::openat(folder, parts[i].c_str(), kOwnFolder);
        ::close(folder);
        folder = next;
    }
    if (folder < 0)
        return;
    RemoveEntryAt(folder, parts.back(), 0);
    ::close(folder);
}

// Every word of the project's compiled syllable texts with the division it was compiled with
// (lower case, "ba|na|ne"), as `take`(word, division), the texts written last coming last: a word
// divided differently in two books keeps the division compiled last. The books are those of
// `books` (the project's ".book" folder), the texts below `textsBase` (the folder holding the
// project's texts folder). Read quietly: a broken book or text is skipped, not shown. With
// `onlyBook` (a book file's name there) the texts of that book alone, with `onlyChapter` the text
// of that chapter of it.
template <typename Take>
void ForEachCompiledDivision(const CString& books, const CString& textsBase, const CString& project, Take take,
                             const std::string* onlyBook = nullptr, const GUID* onlyChapter = nullptr)
{
    std::vector<std::pair<fs::file_time_type, std::string>> texts;
    const int folder = OpenProjectFolder(books, false);
    for (const std::string& name : BookFilesAt(folder)) {
        if (onlyBook && name != *onlyBook)
            continue;
        CBook book;
        if (!ReadBookAt(folder, name, book))
            continue;
        for (int i = 0; i < book.m_nText; ++i) {
            if (onlyChapter && !(book.m_pTexte[i].m_IDText == *onlyChapter))
                continue;
            const CString text = SafeBelow(textsBase, project, book.GetSubPathToText(i, 80));
            std::error_code error;
            const std::string native = pellix::ToNativePath(text);
            if (text.IsEmpty() || !fs::is_regular_file(native, error))
                continue;
            const fs::file_time_type written = fs::last_write_time(native, error);
            texts.emplace_back(error ? fs::file_time_type::min() : written, native);
        }
    }
    if (folder >= 0)
        ::close(folder);
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [written, native] : texts) {
        // Whole, as the reader would take it: a regular file (never a pipe put in its place, which
        // would wait for a writer) no larger than the reader opens.
        std::string bytes;
        if (!pellix::ReadRegularFile(native, std::uint64_t{1} << 30, bytes))
            continue;
        CLesenbase reading(nullptr);
        if (reading.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), 0, 0) != 0)
            continue;
        for (UINT w = 0; w < reading.m_nWort; ++w) {
            const CString divided = Lower(reading.m_pWort[w].GetWortText(2));
            CString plain = divided;
            plain.Remove('|');
            take(plain, divided);
        }
    }
}

// The divisions of the texts compiled last into the folders CreateTexte writes: the texts folder
// is the project's folder below the texts base, the templates folder its ".book" folder.
std::unordered_map<std::string, CString> CompiledDivisions(CEditorDoc* project, const CString& textsFolder,
                                                           const CString& templatesFolder)
{
    std::unordered_map<std::string, CString> divisions;
    const CString folder = CAbstractTextCreator::GetProjectFolder(project);
    const CString tail = "/" + folder;
    if (folder.IsEmpty() || textsFolder.GetLength() <= tail.GetLength() || textsFolder.Right(tail.GetLength()) != tail)
        return divisions;
    const CString textsBase = textsFolder.Left(textsFolder.GetLength() - tail.GetLength());
    ForEachCompiledDivision(templatesFolder, textsBase, folder, [&divisions](const CString& plain, const CString& divided) {
        divisions[std::string(plain.View())] = divided;
    });
    return divisions;
}

craftbay::SegmentRunner g_segmentRunner = nullptr;

} // namespace

struct CCompiledFiles::Impl {
    // Held open to the end: every file below is reached through them, whatever is renamed or
    // swapped for a link by name meanwhile.
    std::vector<int> folders;
    // Written beside their places, not yet in place (the book being compiled).
    std::vector<pellix::StagedFile> staged;
    // In place, in the order they were put there.
    std::vector<pellix::StagedFile> placed;
    // The old texts of renamed chapters (folder, name): they go once the compile is kept.
    std::vector<std::pair<int, std::string>> stale;

    int Hold(int folder)
    {
        if (folder >= 0)
            folders.push_back(folder);
        return folder;
    }
    void Close()
    {
        staged.clear();
        placed.clear();
        stale.clear();
        for (const int folder : folders)
            ::close(folder);
        folders.clear();
    }
};

CCompiledFiles::CCompiledFiles() : m(std::make_unique<Impl>()) {}

CCompiledFiles::~CCompiledFiles() { Keep(); }

int CCompiledFiles::Undo()
{
    m->staged.clear();
    int all = 1;
    for (auto file = m->placed.rbegin(); file != m->placed.rend(); ++file)
        all = file->Undo() == 0 && all ? 1 : 0;
    m->Close();
    return all;
}

void CCompiledFiles::Keep()
{
    m->staged.clear();
    m->placed.clear();
    for (const auto& [folder, name] : m->stale)
        ::unlinkat(folder, name.c_str(), 0);
    // The renames reach the disk before the caller goes on as if they had.
    for (const int folder : m->folders)
        ::fsync(folder);
    m->Close();
}

void craftbay::SetSegmentRunner(SegmentRunner runner) { g_segmentRunner = runner; }

int CAbstractTextCreator::Segment(CEditorDoc* project, int mode)
{
    if (g_segmentRunner)
        return g_segmentRunner(*this, project, mode);
    CSegmentdialog dialog(project, m_pStatusBar, m_pUserSegmentMap, m_pOwnerWnd);
    dialog.m_nMode = mode;
    return static_cast<int>(dialog.DoModal());
}

CAbstractTextCreator::CAbstractTextCreator() = default;

CAbstractTextCreator::~CAbstractTextCreator() = default;

CString CAbstractTextCreator::MakeValidPathFromTitle(const CString& title)
{
    static const char kReplaced[] = "\\/:*?\"<>|";
    CString result;
    for (const char ch : title.View()) {
        if (ch != '\0' && std::string_view(kReplaced).find(ch) != std::string_view::npos) {
            CString code;
            code.Format("%d", static_cast<int>(static_cast<unsigned char>(ch)));
            result += code;
        } else {
            result += CString(std::string_view(&ch, 1));
        }
    }
    return result;
}

BOOL CAbstractTextCreator::IsPlainComponent(const CString& name)
{
    const std::string_view text = name.View();
    if (text.empty() || text == "." || text == "..")
        return FALSE;
    return text.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos;
}

int CAbstractTextCreator::OpenSharedProjectFolder(const CString& folder)
{
    return OpenProjectFolder(folder, false);
}

CString CAbstractTextCreator::GetProjectFolder(CEditorDoc* project)
{
    if (!project)
        return CString();
    const CString folder = MakeValidPathFromTitle(project->GetTitle());
    return IsPlainComponent(folder) ? folder : CString();
}

int CAbstractTextCreator::CreateDirectoryA(const CString& path)
{
    // The texts' folders are shared with the stations: made as every folder the program makes.
    const std::string native = pellix::ToNativePath(path);
    return !native.empty() && pellix::MakeFolders(native) == 0 ? 1 : 0;
}

int CAbstractTextCreator::RemoveDirectoryA(const CString& path, const CString&)
{
    // Nobody asks for a progress window: every caller passes an empty title.
    const std::string native = pellix::ToNativePath(path);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(native, error);
    if (!fs::exists(status) && !fs::is_symlink(status))
        return 0;
    if (fs::is_directory(status))
        return RemoveDirectoryRecurse(path, TRUE, nullptr) ? 1 : 0;
    return fs::remove(native, error) ? 1 : 0;
}

CString CAbstractTextCreator::GetPaneText()
{
    return m_pStatusBar ? m_pStatusBar->GetPaneText(0) : CString();
}

void CAbstractTextCreator::SetPaneText(const CString& text)
{
    if (m_pStatusBar)
        m_pStatusBar->SetPaneText(0, text);
}

void CAbstractTextCreator::SetPanePercent(UINT id, double share)
{
    CString number;
    number.Format("%d%%", static_cast<int>(share));
    SetPaneText(CString(CStringEx(id)) + number);
}

UINT CAbstractTextCreator::GetPhonemTimeout(UINT letters)
{
    switch (letters) {
    case 1: return 500;
    case 2: return 700;
    default: return 800;
    }
}

CString CAbstractTextCreator::RemoveAkzente(const CString& text)
{
    CString result(text);
    for (int i = 0; i < result.GetLength(); ++i) {
        switch (static_cast<unsigned char>(result[i])) {
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: result.SetAt(i, 'a'); break;
        case 0xE7: result.SetAt(i, 'c'); break;
        case 0xE9: case 0xEA: result.SetAt(i, 'e'); break;
        case 0xED: result.SetAt(i, 'i'); break;
        case 0xF3: case 0xF4: case 0xF5: result.SetAt(i, 'o'); break;
        case 0xFA: result.SetAt(i, 'u'); break;
        default: break;
        }
    }
    return result;
}

CString CAbstractTextCreator::ContentLanguage()
{
    CWinAppEx* app = AfxGetAppEx();
    return app ? app->GetLanguageKontentDIC(static_cast<LANGUAGES_TYPE>(255), 0) : CString("de_DE");
}

int CAbstractTextCreator::MessageOwned(const CString& text, const CString& caption)
{
    return ::MessageBox(m_pOwnerWnd ? m_pOwnerWnd->GetSafeHwnd() : nullptr, text, caption, MB_OK);
}

int CAbstractTextCreator::CreateTexte(CEditorDoc* project, const CString& textsFolder, const CString& templatesFolder,
                                      int onlyChanged, CCompiledFiles* placed)
{
    m_strLastMessage.Empty();
    PaneGuard pane(*this);
    SetPaneText(CStringEx(22010));
    const CString folderError = CString(CStringEx(27036)) + ":\r\n";

    // Every name made from a title or heading must stay one plain component of its folder.
    const CString projectFolder = GetProjectFolder(project);
    auto selected = [onlyChanged](const CBook* book) { return book->m_bModified || !onlyChanged; };
    for (POSITION p = project->m_Books.GetHeadPosition(); p && !projectFolder.IsEmpty();) {
        const CBook* book = project->m_Books.GetNext(p);
        if (selected(book) && (!IsPlainComponent(MakeValidPathFromTitle(book->m_Titel)) ||
                               !IsPlainComponent(book->m_Titel + CString(CStringEx(27077))))) {
            MessageOwned(folderError + textsFolder + "/" + book->m_Titel, CStringEx(27020));
            return 0;
        }
    }
    if (projectFolder.IsEmpty()) {
        MessageOwned(folderError + textsFolder, CStringEx(27020));
        return 0;
    }

    for (const CString& folder : {templatesFolder, textsFolder}) {
        if (!CreateDirectoryA(folder)) {
            MessageOwned(folderError + folder, CStringEx(27020));
            return 0;
        }
    }
    if (!project->IsDocumentOkForCompile(1, 0))
        return 0;

    CWaitCursor wait;
    const CString separators = CLesenEdit::Separators();
    LoadAPI();

    // Pass 1: the words and numbers of every book pass 2 writes.
    std::set<std::string> words, numbers;
    int chapters = 0;
    for (POSITION p = project->m_Books.GetHeadPosition(); p;) {
        const CBook* book = project->m_Books.GetNext(p);
        if (!selected(book))
            continue;
        chapters += book->m_nText;
        for (int i = 0; i < book->m_nText; ++i) {
            CStringEx text(book->m_pTexte[i].m_Text);
            while (!text.IsEmpty()) {
                const CString token = Lower(text.GetToken(separators));
                if (token.IsEmpty())
                    continue;
                if (token[0] >= '0' && token[0] <= '9')
                    numbers.emplace(token.View());
                else
                    words.emplace(token.View());
            }
        }
    }
    if (words.empty()) {
        MessageOwned("Fehler. Erstellung wird abgebrochen", CStringEx(27020));
        return 0;
    }

    // The working maps: word -> its word in one segment per syllable, and as one segment.
    using WordMap = std::unordered_map<std::string, CWort>;
    WordMap syllables, wholeWords;
    syllables.reserve(words.size() + numbers.size());
    wholeWords.reserve(words.size() + numbers.size());
    try {
        bool initialized = false, compiledRead = false;
        // A word the user's own map does not hold keeps the division its compiled text has: the
        // correction may be another account's, made on the same shared texts.
        std::unordered_map<std::string, CString> compiled;
        int n = 0;
        for (const std::string& entry : words) {
            ++n;
            const CString word(entry);
            CWort syllable;
            CString stored;
            bool known = m_pUserSegmentMap && m_pUserSegmentMap->Lookup(word, stored);
            if (!known) {
                if (!compiledRead) {
                    compiled = CompiledDivisions(project, textsFolder, templatesFolder);
                    compiledRead = true;
                }
                const auto found = compiled.find(entry);
                known = found != compiled.end();
                if (known)
                    stored = found->second;
            }
            if (known) {
                syllable.GetFromString(CStringEx(stored));
            } else {
                if (!initialized) {
                    InitializeHyphora2(ContentLanguage());
                    initialized = true;
                }
                CString segmentation = word;
                if (word.GetLength() > 2 && !GetWortSegmentierung2(segmentation, word, -2))
                    throw new CCoreException(CStringEx(22008));
                SetPanePercent(22006, n * 100.0 / static_cast<double>(words.size()));
                syllable.GetFromString(CStringEx(segmentation));
            }
            syllables.emplace(entry, syllable);
            wholeWords.emplace(entry, WholeWord(word));
        }
    } catch (CException* e) {
        char message[500] = {};
        e->GetErrorMessage(message, sizeof message);
        m_strLastMessage = message;
        CWinApp* app = AfxGetApp();
        CWnd* main = app ? app->GetMainWnd() : nullptr;
        ::MessageBox(main ? main->GetSafeHwnd() : nullptr, m_strLastMessage, CStringEx(22119), MB_OK);
        e->Delete();
        return 0;
    }
    for (const std::string& entry : numbers) {
        const CString number(entry);
        syllables.emplace(entry, WholeWord(number));
        wholeWords.emplace(entry, WholeWord(number));
    }

    // Pass 2: each selected book with chapters, on a copy of it. Its texts and its book file are
    // written whole beside their places first and put in place only when all are written, the book
    // file last; a step that fails puts back what this compile replaced.
    CCompiledFiles own;
    CCompiledFiles& files = placed ? *placed : own;
    CCompiledFiles::Impl& held = *files.m;
    CWinApp* app = AfxGetApp();
    const CString caption = app && app->m_pszAppName ? app->m_pszAppName : "";
    // What was put in place goes back before the box waits on the user: the stations read no
    // half of a compile meanwhile, and an end of the program during the box leaves none behind.
    auto failed = [&](const CString& message, const CString& boxCaption) {
        files.Undo();
        MessageOwned(message, boxCaption);
        return 0;
    };
    auto fileFailed = [&](int error, const CString& path) {
        const LONG osError = CFileException::ErrnoToOsError(error);
        const CFileException failure(CFileException::OsErrorToException(osError), osError, path);
        return failed(failure.GetErrorMessage(), caption);
    };
    // The project's folder of book files, held open to the end: a link another account puts in
    // its place meanwhile leads no book file elsewhere. One standing there now is replaced by the
    // folder, as in the texts folder.
    const int templates = held.Hold(OpenProjectFolder(templatesFolder, true));
    if (templates < 0)
        return failed(folderError + templatesFolder, CStringEx(27020));
    struct Level {
        const char* name;
        int difficulty;
        const char* folder;
        const WordMap* words;
    };
    const Level levels[2] = {{"Wörter ohne Limit", 100, "0B", &wholeWords}, {"Silbenweise", 80, "8B", &syllables}};
    int done = 0;
    for (POSITION p = project->m_Books.GetHeadPosition(); p;) {
        const CBook* original = project->m_Books.GetNext(p);
        if (!original->m_nText || !selected(original))
            continue;
        CBook book(*original);
        book.m_CdTitle = CStringEx(22009);
        book.m_CdDir = projectFolder;
        book.m_strExtra = projectFolder;
        const CString bookFolder = MakeValidPathFromTitle(book.m_Titel);
        const CString bookName = book.m_Titel + CString(CStringEx(27077));
        const CString bookTexts = textsFolder + "/" + bookFolder;
        // The book's level folders in the texts folder, made and held as the templates folder is.
        int levelFolders[2] = {-1, -1};
        const int bookFd = OpenBookFolder(textsFolder, bookFolder, true);
        for (int k = 0; k < 2; ++k)
            levelFolders[k] = held.Hold(OpenOwnFolder(bookFd, levels[k].folder, true));
        if (bookFd >= 0)
            ::close(bookFd);
        for (int k = 0; k < 2; ++k) {
            if (levelFolders[k] < 0)
                return failed(folderError + bookTexts + "/" + levels[k].folder, caption);
        }
        // What each staged file is called in a message.
        std::vector<CString> shown;
        for (int c = 0; c < book.m_nText; ++c) {
            CTextContents& chapter = book.m_pTexte[c];
            CLesenEdit reading;
            if (reading.GetText(CStringEx(chapter.m_Text)) == 0)
                continue;
            reading.m_nHeaderMark = 1;
            reading.m_TextID = chapter.m_IDText;
            reading.m_BookID = book.m_ID;
            chapter.m_nDiffrentWords = reading.GetNDiffWords();
            chapter.AllocateSegmentProps(2);
            chapter.m_Dateiname = MakeValidPathFromTitle(chapter.m_Titel) + ".qby";
            // Each word's key, once for both segmentations.
            std::vector<std::string> keys(reading.m_nWort);
            for (UINT w = 0; w < reading.m_nWort; ++w)
                keys[w] = std::string(Lower(reading.m_pWort[w].GetWortText(0)).View());
            for (int k = 0; k < 2; ++k) {
                ++done;
                SetPanePercent(22011, done / (2.0 * chapters) * 100.0);
                int segments = 0;
                for (UINT w = 0; w < reading.m_nWort; ++w) {
                    CWort& word = reading.m_pWort[w];
                    const auto found = levels[k].words->find(keys[w]);
                    if (found != levels[k].words->end())
                        word.CopyParameters(found->second);
                    segments += static_cast<int>(word.GetNPhoneme());
                }
                CSegmentProp& level = chapter.listSeg[k];
                level.m_DiffrentWords = chapter.m_nDiffrentWords;
                level.m_Name = pellix::FromUtf8(levels[k].name);
                level.m_nDiffSegmente = reading.GetNDiffSegmente();
                level.m_nSegmente = segments;
                level.m_nWords = static_cast<int>(reading.m_nWort);
                level.m_Schwierigkeit = levels[k].difficulty;
                level.m_Subdir = bookFolder + "\\" + levels[k].folder;
                shown.push_back(bookTexts + "/" + levels[k].folder + "/" + chapter.m_Dateiname);
                const int error = held.staged.emplace_back().Stage(
                    levelFolders[k], pellix::ToNativePath(chapter.m_Dateiname), reading.SaveToMemory());
                if (error != 0)
                    return fileFailed(error, shown.back());
            }
        }
        // The old texts of renamed chapters go only once the book file naming them is replaced.
        const std::string bookNative = pellix::ToNativePath(bookName);
        const std::vector<std::string> stale = RenamedChapterTexts(book, templates, bookNative);
        std::string bookBytes, questionBytes;
        if (!book.SaveToBytes(bookBytes))
            return failed(book.m_strLastError, caption);
        if (!book.m_Fragen.SaveToBytes(questionBytes))
            return failed(book.m_Fragen.m_strLastError, caption);
        const CString questionsName = CBook::QuestionsPath(bookName);
        for (const auto& [name, bytes] : {std::pair<const CString&, const std::string&>(questionsName, questionBytes),
                                          std::pair<const CString&, const std::string&>(bookName, bookBytes)}) {
            shown.push_back(templatesFolder + "/" + name);
            const int error = held.staged.emplace_back().Stage(templates, pellix::ToNativePath(name), bytes);
            if (error != 0)
                return fileFailed(error, shown.back());
        }
        for (size_t i = 0; i < held.staged.size(); ++i) {
            const int error = held.staged[i].Commit();
            if (error != 0)
                return fileFailed(error, shown[i]);
            held.placed.push_back(std::move(held.staged[i]));
        }
        held.staged.clear();
        for (const std::string& name : stale) {
            for (const int folder : levelFolders)
                held.stale.emplace_back(folder, name);
        }
    }
    if (!onlyChanged)
        project->m_bCompiledOnce = 1;
    return 1;
}

int CAbstractTextCreator::BereinigeTexte(CEditorDoc* project, const CString& textsBase, const CString& templatesBase)
{
    PaneGuard pane(*this);
    SetPaneText(CStringEx(22110));
    CWaitCursor wait;
    const CString folder = GetProjectFolder(project);
    if (folder.IsEmpty())
        return 1; // a title that makes no folder of its own names nothing to delete
    const CString ending = CStringEx(27077);
    // What goes, each below its base: the texts folder or the templates folder.
    std::vector<std::pair<CString, CString>> doomed;
    // The book files, read, saved and removed through their folder opened once without following
    // links: one swapped for a link meanwhile leads none of it elsewhere.
    const CString booksFolder = templatesBase + "/" + folder + ending;
    const int books = project->m_Books.IsEmpty() ? -1 : OpenProjectFolder(booksFolder, false);
    std::error_code error;
    if (!project->m_Books.IsEmpty() && books < 0 && fs::symlink_status(pellix::ToNativePath(booksFolder), error).type() != fs::file_type::not_found)
        return 1; // a link or a file in the folder's place tells nothing of what the project holds
    std::vector<std::string> doomedBooks;
    int kept = 0;
    if (books >= 0) {
        for (const std::string& name : BookFilesAt(books)) {
            CBook compiled;
            if (!ReadBookAt(books, name, compiled))
                continue;
            const CBook* own = nullptr;
            for (POSITION p = project->m_Books.GetHeadPosition(); p && !own;) {
                const CBook* candidate = project->m_Books.GetNext(p);
                if (candidate->m_ID == static_cast<const GUID&>(compiled.m_ID))
                    own = candidate;
            }
            const CString bookTexts =
                SafeBelow(textsBase, folder, compiled.m_strExtra + "\\" + MakeValidPathFromTitle(compiled.m_Titel));
            if (own && own->m_nText) {
                // The texts of the chapters that left go only once no book file names them.
                std::vector<std::pair<CString, CString>> left;
                for (int i = compiled.m_nText - 1; i >= 0; --i) {
                    const CTextContents& chapter = compiled.m_pTexte[i];
                    bool present = false;
                    for (int j = 0; j < own->m_nText && !present; ++j)
                        present = own->m_pTexte[j].m_IDText == static_cast<const GUID&>(chapter.m_IDText);
                    if (present)
                        continue;
                    for (int s = 0; s < chapter.m_nSegmentierungen; ++s) {
                        const CString text = SafeBelow(textsBase, folder,
                                                       compiled.m_strExtra + "\\" + chapter.listSeg[s].m_Subdir + "\\" +
                                                           chapter.m_Dateiname);
                        if (!text.IsEmpty())
                            left.emplace_back(textsBase, text);
                    }
                    compiled.RemoveAt(i);
                }
                if (compiled.m_nText) {
                    std::string bytes;
                    pellix::StagedFile saved;
                    if (compiled.SaveToBytes(bytes) && saved.Stage(books, name, bytes) == 0 && saved.Commit() == 0)
                        doomed.insert(doomed.end(), left.begin(), left.end());
                    kept = 1;
                    continue;
                }
                doomed.insert(doomed.end(), left.begin(), left.end());
            }
            doomedBooks.push_back(name);
            if (!bookTexts.IsEmpty())
                doomed.emplace_back(textsBase, bookTexts);
        }
    }
    if (project->m_Books.IsEmpty() || !kept) {
        doomed = {{textsBase, textsBase + "/" + folder}, {templatesBase, booksFolder}};
        doomedBooks.clear();
    }
    for (const std::string& name : doomedBooks)
        RemoveEntryAt(books, name, 0);
    if (books >= 0)
        ::close(books);
    for (const auto& [base, path] : doomed)
        RemoveBelow(base, path);
    return 1;
}

std::vector<std::pair<CString, CString>> craftbay::CompiledDivisionsOfBook(const CString& textsBase,
                                                                         const CString& templatesBase,
                                                                         const CString& projectFolder,
                                                                         const CString& title,
                                                                         const GUID* chapter)
{
    std::vector<std::pair<CString, CString>> divisions;
    const CString ending = CStringEx(27077);
    if (!CAbstractTextCreator::IsPlainComponent(projectFolder)
        || !CAbstractTextCreator::IsPlainComponent(title + ending))
        return divisions;
    const std::string book = pellix::ToNativePath(title + ending);
    ForEachCompiledDivision(
        templatesBase + "/" + projectFolder + ending, textsBase, projectFolder,
        [&divisions](const CString& plain, const CString& divided) { divisions.emplace_back(plain, divided); }, &book,
        chapter);
    return divisions;
}

int CAbstractTextCreator::LoadSegmentierungenFromTexts(CEditorDoc* project, const CString& textsBase,
                                                       const CString& templatesBase)
{
    if (!m_pUserSegmentMap)
        return 0;
    CWaitCursor wait;
    PaneGuard pane(*this);
    SetPaneText(CStringEx(22110));
    const CString folder = GetProjectFolder(project);
    if (folder.IsEmpty() || project->m_Books.IsEmpty())
        return 1;
    ForEachCompiledDivision(templatesBase + "/" + folder + CString(CStringEx(27077)), textsBase, folder,
                            [this](const CString& plain, const CString& divided) {
                                m_pUserSegmentMap->SetAt(plain, divided);
                            });
    return 1;
}
