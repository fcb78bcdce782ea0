#include "platform/ui/TypedWork.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileBeside.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/WinApp.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pellix::ui {
namespace {

struct Entry {
    TypedWorkHolder* holder;
    std::weak_ptr<const bool> alive;
};

std::vector<Entry>& Holders()
{
    static std::vector<Entry> holders;
    return holders;
}

// The end's file and what it holds so far.
struct EndFile {
    std::string dataFolder; // the user's data folder it belongs to
    std::string folder;     // where it lies
    std::string name;
    std::vector<std::string> pieces; // UTF-8
    std::vector<std::string> unkept; // pieces that could be written nowhere (yet)
    // The folder it lies in, held open from its first write: a later piece goes into that very
    // folder, whatever has been put under its name since.
    int folderFd = -1;
    void Reset(const std::string& data)
    {
        if (folderFd >= 0)
            ::close(folderFd);
        *this = EndFile{};
        dataFolder = data;
    }
};

EndFile& TheEndFile()
{
    static EndFile file;
    return file;
}

constexpr const char* kUntold = ".untold"; // paths not named yet, one a line

CString Caption()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_pszAppName ? CString(app->m_pszAppName) : CString();
}

// Where the end's file goes when the Kept folder is not the user's alone: a new folder of its own
// beside it, or, where the data folder is not the user's either, in the data home.
struct Fallback {
    std::string parent;
    std::string prefix;
};
std::vector<Fallback> Fallbacks()
{
    return {{pellix::paths::AppDataDir(), "Kept."}, {pellix::paths::XdgDataHome(), "pellix-Kept."}};
}

// The folder opened without following a link, when it is the user's own and nobody else may write
// into it: made so where the file system keeps modes (typed work is the user's own: nobody else
// reads it); where it keeps none, or the folder is another account's, it is no place for it.
int OpenOwnFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    (void)::fchmod(fd, 0700);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A folder this process made (or a Kept folder it took), opened without following a link, when
// it is still the user's.
int OpenMadeFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The list of files not named yet in the open folder, opened to add to: the user's own file, made
// anew where something else stands under its name (put there by another account while it could
// write the folder: a pipe, which would hold up the end, or a list of its own). -1 when none.
int OpenOwnList(int folder)
{
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int list = ::openat(folder, kUntold, kFlags, 0600);
    struct stat st {};
    if (list >= 0 && ::fstat(list, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        return list;
    if (list >= 0)
        ::close(list);
    ::unlinkat(folder, kUntold, 0);
    return ::openat(folder, kUntold, kFlags | O_EXCL, 0600);
}

// Writes the first piece as a new file (never over another's end of the same moment) in the Kept
// folder or else a fallback, noting in `file` where; false when no folder took it.
bool WriteFirst(EndFile& file, const std::string& bytes)
{
    const std::string stem =
        "Eingaben " + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")).toStdString();
    auto writeIn = [&](const std::string& folder, int fd) {
        std::string name;
        const int error = pellix::WriteNewFileAt(fd, stem, ".txt", bytes, name, 0600);
        if (error == 0) {
            file.folder = folder;
            file.name = name;
            if (file.folderFd >= 0)
                ::close(file.folderFd);
            file.folderFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            const int untold = OpenOwnList(fd);
            if (untold >= 0) {
                const std::string line = folder + "/" + name + "\n";
                const ssize_t written = ::write(untold, line.data(), line.size());
                (void)written;
                ::close(untold);
            }
        }
        ::close(fd);
        return error == 0;
    };
    std::error_code error;
    std::filesystem::create_directories(file.dataFolder, error);
    if (const int fd = OpenOwnFolder(file.dataFolder); fd >= 0 && writeIn(file.dataFolder, fd))
        return true;
    for (const Fallback& f : Fallbacks()) {
        std::filesystem::create_directories(f.parent, error);
        std::string made = f.parent + "/" + f.prefix + "XXXXXX";
        if (!::mkdtemp(made.data()))
            continue;
        // Made now under a name nobody could foresee: the user's own even where modes are not kept.
        const int fd = OpenMadeFolder(made);
        if (fd >= 0 && writeIn(made, fd))
            return true;
        ::rmdir(made.c_str());
    }
    return false;
}

// Writes the file again with the pieces so far (its own name, taken at the first) in the folder
// it was first written in; false where that is gone (removed with the file).
bool WriteAgain(const EndFile& file, const std::string& bytes)
{
    return file.folderFd >= 0 && pellix::ReplaceFileAt(file.folderFd, file.name, bytes) == 0;
}

std::string Add(const std::string& piece)
{
    EndFile& file = TheEndFile();
    const std::string dataFolder = KeptTypedWorkFolder();
    if (file.dataFolder != dataFolder)
        file.Reset(dataFolder); // another user's data folder (a test's): its own file
    const std::string path = file.name.empty() ? std::string() : file.folder + "/" + file.name;
    if (piece.empty() || std::find(file.pieces.begin(), file.pieces.end(), piece) != file.pieces.end())
        return path;
    file.pieces.push_back(piece);
    std::string all;
    for (const std::string& p : file.pieces)
        all += (all.empty() ? "" : "\n\n") + p;
    all += "\n";
    // A file gone since (its folder removed) is written anew, with all of it, under a new name.
    if ((!file.name.empty() && WriteAgain(file, all)) || WriteFirst(file, all)) {
        std::erase(file.unkept, piece);
        return file.folder + "/" + file.name;
    }
    file.pieces.pop_back();
    if (std::find(file.unkept.begin(), file.unkept.end(), piece) == file.unkept.end())
        file.unkept.push_back(piece);
    return {};
}

std::string Lines(const CString& cp1252)
{
    std::string text = pellix::Cp1252ToUtf8(cp1252.View());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The list of files not named yet in the open folder, removed once read (told once). Read only
// when it is the user's own file: a list another account put into a folder it may write names
// nothing, and a pipe under its name does not hold up the start.
std::string ReadOwnList(int folder)
{
    const int list = ::openat(folder, kUntold, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (list < 0)
        return {};
    struct stat st {};
    std::string text;
    if (::fstat(list, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        constexpr size_t kMost = 1 << 20; // far more lines than ends ever write
        char chunk[4096];
        for (ssize_t n; text.size() < kMost && (n = ::read(list, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(n));
        ::unlinkat(folder, kUntold, 0);
    }
    ::close(list);
    return text;
}

} // namespace

TypedWorkHolder::TypedWorkHolder()
{
    Holders().push_back({this, m_alive});
}

TypedWorkHolder::~TypedWorkHolder()
{
    m_alive.reset();
    auto& holders = Holders();
    std::erase_if(holders, [this](const Entry& e) { return e.holder == this; });
}

bool AskDiscardTypedWork(CWnd* owner, const CString& question, const CString& caption)
{
    if (SessionEnding())
        return true;
    // The dialog base has asked already for the Cancel that runs now.
    if (auto* dialog = dynamic_cast<CDialog*>(owner); dialog && dialog->DiscardConfirmed())
        return true;
    const CString text = pellix::Translated(
        question.IsEmpty() ? pellix::FromUtf8("Beim Abbrechen gehen Ihre Eingaben verloren.\n\n"
                                              "Möchten Sie Ihre Eingaben verwerfen?")
                           : question);
    return ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text,
                        caption.IsEmpty() ? Caption() : pellix::Translated(caption),
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::string KeepAllTypedWork()
{
    // A copy: a holder asked may end others (or itself) in its answer; each is checked first.
    const std::vector<Entry> holders = Holders();
    std::string path;
    for (const Entry& e : holders) {
        if (e.alive.expired() || !e.holder->TypedChanges())
            continue;
        const CString text = e.holder->TypedWorkText();
        if (e.alive.expired())
            continue;
        if (std::string written = Add(Lines(text)); !written.empty())
            path = written;
    }
    return path;
}

std::string KeepTypedWorkAtEnd(const CString& text)
{
    return Add(Lines(text));
}

std::string KeptTypedWorkFolder()
{
    return pellix::paths::AppDataDir() + "/Kept";
}

bool TypedWorkLost()
{
    return !TheEndFile().unkept.empty();
}

CString TypedWorkNotKeptText()
{
    return pellix::Translated(pellix::FromUtf8("Ihre Eingaben konnten nirgends gesichert werden."));
}

bool SayIfTypedWorkLost()
{
    if (!TypedWorkLost())
        return false;
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    std::fprintf(stderr, "%s: what was typed in the open windows could not be kept: no folder of the user's took the "
                 "file (%s)\n", name.constData(), KeptTypedWorkFolder().c_str());
    std::fflush(stderr);
    return true;
}

void NameKeptTypedWork()
{
    // The Kept folder and those an end made when it was not the user's alone; each list is read
    // only where the folder is the user's.
    std::vector<std::string> folders{KeptTypedWorkFolder()};
    for (const Fallback& f : Fallbacks()) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(f.parent, error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().starts_with(f.prefix))
                folders.push_back(it->path().string());
    }
    std::vector<std::string> paths;
    for (const std::string& folder : folders) {
        const int fd = OpenMadeFolder(folder);
        if (fd < 0)
            continue;
        std::istringstream lines(ReadOwnList(fd));
        for (std::string line; std::getline(lines, line);) {
            // Only a file of the user's in this very folder, never through a link: another
            // account that may write the folder could have put its own under a kept file's name.
            const std::string name = line.substr(line.find_last_of('/') + 1);
            struct stat st {};
            if (!name.empty() && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == ::geteuid())
                paths.push_back(folder + "/" + name);
        }
        ::close(fd);
    }
    if (paths.empty())
        return;
    CString text = pellix::Translated(pellix::FromUtf8(
        "Beim letzten Ende des Programms waren Eingaben nicht gespeichert. Sie wurden in diese Datei geschrieben:"));
    for (const std::string& p : paths)
        text += "\n\n" + pellix::FromUtf8(p);
    ::MessageBox(nullptr, text, Caption(), MB_OK | MB_ICONINFORMATION);
}

} // namespace pellix::ui
