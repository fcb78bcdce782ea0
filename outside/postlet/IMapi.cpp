/*
 * Collects one recipient, subject, body and attachments in a CIMapi; Send then checks them, looks
 * up xdg-email, copies the attachments into a fresh folder under the cache directory and starts
 * xdg-email with an argument list built from those fields. To and Attach record refusals in
 * m_bAddressOk and m_bAttachRefused, which Send reads before anything else, so To must be called
 * before Send or Send answers 0. Processes that outlive the bounded wait are parked in a
 * process-wide list and deleted by a later Send once they have ended. Copies older than a week are
 * pruned at each Send, and the tool's output goes to one log in the same cache folder.
 */
#include "IMapi.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// One value in milliseconds for all instances; SetWaitMs stores it and Send loads it for its
// waitForFinished.
std::atomic<int> g_waitMs{15000};
// Mail programs still running after their wait: kept (never killed), dropped once they ended.
std::vector<QProcess*>& Running()
{
    // Allocated with new and never deleted, so the vector is not destroyed at exit even while its
    // processes still run.
    static auto* running = new std::vector<QProcess*>;
    return *running;
}

void DropEnded()
{
    auto& running = Running();
    for (auto it = running.begin(); it != running.end();) {
        // waitForFinished(0) checks without waiting, letting Qt notice an exit whose state change
        // it has not yet processed.
        if ((*it)->state() == QProcess::NotRunning || (*it)->waitForFinished(0)) {
            delete *it;
            // erase returns the next element, so the iterator advances only in the else branch.
            it = running.erase(it);
        } else {
            ++it;
        }
    }
}
// 7 days, 168 hours: a folder last written 8 days ago is removed at the next Send, one written 6
// days ago is kept.
constexpr auto kKeepCopies = std::chrono::hours(24 * 7);
// xdg-email's exit code when no program takes the mail.
constexpr int kToolNotFound = 3;

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A null pointer gives an empty string, so an unset subject becomes an empty --subject value.
std::string ToUtf8(LPCSTR cp1252)
{
    return cp1252 ? pellix::Cp1252ToUtf8(cp1252) : std::string();
}

// Passes the length, so the whole std::string is converted, embedded NUL bytes included.
QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The private folder of the copies: <cache home>/pellix/postlet, 0700.
fs::path CacheFolder()
{
    const fs::path folder = fs::path(pellix::paths::AppCacheDir()) / "postlet";
    std::error_code ec;
    // Errors are ignored: the path is returned even if the folder could not be made, and later
    // calls on it then fail.
    fs::create_directories(folder, ec);
    // replace sets exactly rwx for the owner, clearing group and other bits on a folder that
    // already existed too.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return folder;
}

void RemoveOldCopies(const fs::path& folder)
{
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // Iteration stops at the first error, a missing folder included; entries whose time cannot be
    // read are kept, and remove_all takes whole per-mail folders.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (!timeError && now - written > kKeepCopies) {
            std::error_code removeError;
            fs::remove_all(it->path(), removeError);
        }
    }
}

// A new folder of its own for one mail's copies, so that names never collide.
fs::path NewCopyFolder(const fs::path& folder)
{
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Two random_device draws make the name; create_directory returns false for an existing
        // candidate, so 16 names are tried before the empty path that Send treats as failure.
        const fs::path candidate = folder / ("mail-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec) && !ec)
            return candidate;
    }
    return {};
}

} // namespace

CIMapi::CIMapi() = default;
CIMapi::~CIMapi() = default;

void CIMapi::SetWaitMs(int ms) { g_waitMs = ms; }

// Goes through CacheFolder, so the folder is created and its permissions reset even when only the
// path is wanted.
fs::path CIMapi::LogFile() { return CacheFolder() / "mail.log"; }

bool CIMapi::IsSafeAddress(const std::string& a)
{
    if (a.empty() || a.size() > 254 || a[0] == '-')
        return false;
    const size_t at = a.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string::npos)
        return false;
    for (size_t i = 0; i < at; ++i)
        if (!IsAsciiAlnum(a[i]) && a[i] != '.' && a[i] != '_' && a[i] != '+' && a[i] != '-')
            return false;
    size_t label = 0;
    for (size_t i = at + 1; i <= a.size(); ++i) {
        if (i == a.size() || a[i] == '.') {
            if (label == 0)
                return false; // empty label: "a@.b", "a@b..c", "a@b."
            label = 0;
        } else if (IsAsciiAlnum(a[i]) || a[i] == '-') {
            ++label;
        } else {
            return false;
        }
    }
    return true;
}

std::string CIMapi::SafeFileName(const std::string& utf8)
{
    static const std::u16string kUmlauts = u"äöüÄÖÜß";
    std::u16string name = pellix::Utf8ToUtf16(utf8);
    for (char16_t& c : name) {
        // Works on UTF-16 units so each umlaut is one unit and can be kept; every other non-ASCII
        // unit, each half of a surrogate pair included, becomes '_'.
        const bool ascii = c < 0x80 && (IsAsciiAlnum(static_cast<char>(c)) || c == '.' || c == '_' || c == '-');
        if (!ascii && kUmlauts.find(c) == std::u16string::npos)
            c = u'_';
    }
    std::string out = pellix::Utf16ToUtf8(name);
    // An empty name, "." or ".." would make the copy target the folder itself or its parent, so a
    // fixed name replaces them.
    if (out.empty() || out == "." || out == "..")
        out = "Anhang";
    return out;
}

int CIMapi::To(LPCSTR address)
{
    // Kept as given in Windows-1252; only an address passing IsSafeAddress, which admits ASCII
    // alone, reaches the arguments.
    m_strAddress = address ? address : "";
    m_bAddressOk = IsSafeAddress(m_strAddress);
    return m_bAddressOk ? 1 : 0;
}

int CIMapi::Text(LPCSTR body)
{
    m_strBody = body ? body : "";
    return 1;
}

int CIMapi::Attach(LPCSTR path, LPCSTR title)
{
    const std::string utf8 = pellix::ToNativePath(path);
    std::error_code ec;
    // A missing path or a directory sets m_bAttachRefused, which makes every later Send of this
    // object answer 0, whatever the other attachments are.
    if (utf8.empty() || !fs::is_regular_file(fs::path(utf8), ec)) {
        m_bAttachRefused = true;
        return 0;
    }
    // Either the caller's title or the source's own file name passes through SafeFileName before
    // naming the copy.
    const std::string name = title ? ToUtf8(title) : fs::path(utf8).filename().string();
    m_Attachments.push_back({utf8, SafeFileName(name)});
    return 1;
}

int CIMapi::Send(unsigned long)
{
    if (!m_bAddressOk || m_bAttachRefused)
        return 0;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    // Set only from here on: a refusal by address or attachment leaves the flag as an earlier Send
    // left it.
    m_bNoMailProgram = program.isEmpty();
    if (program.isEmpty())
        return 0;
    // Housekeeping runs only when a hand-over is about to be tried: ended earlier processes are
    // deleted, week-old copies pruned.
    DropEnded();
    const fs::path cache = CacheFolder();
    RemoveOldCopies(cache);

    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), Q(ToUtf8(m_pszSubject)),
                     QStringLiteral("--body"), Q(pellix::Cp1252ToUtf8(m_strBody))};
    if (!m_Attachments.empty()) {
        const fs::path folder = NewCopyFolder(cache);
        if (folder.empty())
            return 0;
        for (const Attachment& a : m_Attachments) {
            const fs::path copy = folder / a.title;
            std::error_code ec;
            // overwrite_existing lets a later attachment with the same sanitized title replace an
            // earlier copy; any copy failure answers 0 and leaves the copies made so far to the
            // weekly pruning.
            if (!fs::copy_file(a.path, copy, fs::copy_options::overwrite_existing, ec) || ec)
                return 0;
            args << QStringLiteral("--attach") << Q(copy.string());
        }
    }
    args << Q(m_strAddress); // checked: ASCII only

    // Left running when the wait ends (the mail program may stay open): never killed.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(args);
    // What the tool and the programs it tries print (pages of "not found" on a machine without
    // a mail program) goes to the log of the last hand-over, never to the program's own output.
    const QString log = Q(LogFile().string());
    // Output truncates and error appends to the same file, so each hand-over starts a fresh log
    // holding both streams.
    process->setStandardOutputFile(log, QIODevice::Truncate);
    process->setStandardErrorFile(log, QIODevice::Append);
    process->start();
    // A process not started within 5 s is deleted here, as nothing else refers to it.
    if (!process->waitForStarted(5000)) {
        delete process;
        return 0;
    }
    pellix::GetMessageSink().BeginWaitCursor();
    // With the default 15000 ms the caller blocks at most about 15 s beyond the 5 s start limit.
    const bool finished = process->waitForFinished(g_waitMs.load());
    pellix::GetMessageSink().EndWaitCursor();
    if (!finished) {
        // Still running: handed over.
        Running().push_back(process);
        return 1;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    // A crash counts as failure but never as a missing program: only a normal exit with code 3
    // sets the flag, while exit 4 answers 0 with the flag false.
    m_bNoMailProgram = process->exitStatus() == QProcess::NormalExit && process->exitCode() == kToolNotFound;
    delete process;
    return ok ? 1 : 0;
}
