// The entry points of servane on PostgreSQL. One workstation is one database session on the
// main connection (calls come on the user-interface thread) plus the listener's connection.
// Locks are advisory locks of the main session, so a crashed or vanished station frees them
// with its connection.
#include "outside/servane/servane.h"

#include "outside/servane/Listener.h"
#include "outside/servane/LogonDialog.h"
#include "outside/servane/PgConnection.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#define SERVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace fs = std::filesystem;
using servane::PgConnection;

namespace {

constexpr size_t kMaxPayload = 8000; // the server's limit on a notification

void EndSession();

struct Station {
    // Unloading the library ends the session, as closing the program does.
    ~Station() { EndSession(); }

    servane::ServerAddress address;
    PgConnection conn;
    std::unique_ptr<servane::Listener> listener;
    std::atomic<void*> window{nullptr};
    std::set<std::string> held; // lock names this session holds
    std::string profile;        // UTF-8 path of the profile held for the session
    // The identifier (a GUID) the program announced its logon with: the program tells it with
    // its "LOGON" broadcast, the only call of a logon that carries it.
    std::string logon;
};

Station& TheStation()
{
    static Station station;
    return station;
}

bool Connected()
{
    return TheStation().conn.IsOpen();
}

// A terminated text in at most size - 1 bytes.
void Write(char* buffer, int size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::string Utf8(const char* cp1252)
{
    return pellix::Cp1252ToUtf8(cp1252 ? cp1252 : "");
}

std::string LoginName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return pw->pw_name;
    return "?";
}

std::string ComputerName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// The machine's password file, when the administrator names one: only if nobody but its owner
// may read it, as libpq asks of the user's own.
bool MachinePassFile(std::string& file, std::string& error)
{
    const char* app = AfxGetAppName();
    CRegKey key;
    if (!app || key.Open(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\Morvath Applications\\") + app).c_str(), KEY_READ) !=
                    ERROR_SUCCESS)
        return true;
    char value[1024] = {};
    ULONG chars = sizeof value;
    if (key.QueryStringValue("ServerPassFile", value, &chars) != ERROR_SUCCESS || !*value)
        return true;
    struct stat st {};
    const std::string path = pellix::Cp1252ToUtf8(value);
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
        error = "Die Kennwortdatei des Servers fehlt oder ist für andere lesbar.";
        return false;
    }
    file = path;
    return true;
}

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions)
{
    for (const std::string& ext : extensions)
        if (name.size() > ext.size() &&
            pellix::Cp1252CompareNoCase(std::string_view(name).substr(name.size() - ext.size()), ext) == 0)
            return true;
    return false;
}

std::vector<std::string> SplitExtensions(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        std::string ext = text.substr(start, end - start);
        if (!ext.empty())
            out.push_back(ext[0] == '.' ? ext : "." + ext);
        start = end + 1;
    }
    return out;
}

// A new profile is a plain name in the root: no folders, nothing hidden.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.find_first_of("/\\") == std::string::npos;
}

bool ProfileInUse(const std::string& path)
{
    const auto held = TheStation().conn.Value(
        "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND classid = 2 "
        "AND objid = hashtext($1)::oid AND objsubid = 2",
        {path});
    return held && *held != "0";
}

void DropStaleRows(PgConnection& conn)
{
    for (const char* table : {"servane_session", "servane_lock_holder"}) {
        const std::string sql =
            std::string("DELETE FROM ") + table + " WHERE pid NOT IN (SELECT pid FROM pg_stat_activity)";
        conn.Exec(sql.c_str());
    }
}

void EndSession()
{
    Station& s = TheStation();
    if (s.listener)
        s.listener->Stop();
    s.listener.reset();
    if (s.conn.IsOpen()) {
        s.conn.Exec("DELETE FROM servane_lock_holder WHERE pid = pg_backend_pid()");
        s.conn.Exec("DELETE FROM servane_session WHERE pid = pg_backend_pid()");
        s.conn.Exec("SELECT pg_advisory_unlock_all()");
    }
    s.conn.Close();
    s.held.clear();
    s.profile.clear();
    s.logon.clear();
}

} // namespace

SERVANE_EXPORT int OpenServerConnection(const char* host, const char* serverPath, char* error, int size)
{
    (void)serverPath; // the profiles' root comes with each logon
    Station& s = TheStation();
    EndSession();
    s.address = {};
    s.address.host = Utf8(host);
    std::string reason;
    if (!MachinePassFile(s.address.passFile, reason)) {
        Write(error, size, pellix::Utf8ToCp1252(reason));
        return 0;
    }
    if (!s.conn.Open(s.address, reason)) {
        Write(error, size, pellix::Utf8ToCp1252("Keine Verbindung zum Server: " + reason));
        return 0;
    }
    DropStaleRows(s.conn);
    if (!s.conn.Exec("INSERT INTO servane_session (pid, login, computer) VALUES (pg_backend_pid(), $1, $2) "
                     "ON CONFLICT (pid) DO UPDATE SET login = excluded.login, computer = excluded.computer",
                     {LoginName(), ComputerName()})) {
        Write(error, size, "Die Datenbank des Servers ist nicht eingerichtet.");
        s.conn.Close();
        return 0;
    }
    s.listener = std::make_unique<servane::Listener>(s.address, s.conn.BackendPid(), s.window);
    if (!s.listener->Start(reason)) {
        Write(error, size, pellix::Utf8ToCp1252("Keine Verbindung zum Server: " + reason));
        EndSession();
        return 0;
    }
    return 1;
}

SERVANE_EXPORT int NetworkLogoff(const char* identifier)
{
    (void)identifier;
    if (!Connected())
        return 0;
    EndSession();
    return 1;
}

SERVANE_EXPORT void SetClientMainWnd(HWND mainWnd)
{
    TheStation().window.store(mainWnd);
}

SERVANE_EXPORT int GetServerType()
{
    return 1;
}

SERVANE_EXPORT int GetNetworkGobalOption(const char* app, const char* key, char* buffer)
{
    if (!Connected())
        return 0;
    const auto value =
        TheStation().conn.Value("SELECT value FROM servane_option WHERE app = $1 AND name = $2", {Utf8(app), Utf8(key)});
    if (!value)
        return 0;
    Write(buffer, kServaneOptionBufferSize, pellix::Utf8ToCp1252(*value));
    return 1;
}

SERVANE_EXPORT int BroadcastNetworkGobalOption(const char* app, const char* message, const char* target)
{
    if (!Connected())
        return 0;
    std::string payload = Utf8(app) + servane::kFieldSeparator + Utf8(message) + servane::kFieldSeparator + Utf8(target);
    if (payload.size() > kMaxPayload || std::count(payload.begin(), payload.end(), servane::kFieldSeparator) != 2)
        return 0;
    if (!TheStation().conn.Exec("SELECT pg_notify($1, $2)", {servane::kChannel, payload}))
        return 0;
    if (std::string_view(message ? message : "") == "LOGON")
        TheStation().logon = Utf8(app);
    return 1;
}

SERVANE_EXPORT int LockCommonRessource(const char* name, char* buffer, int size)
{
    Station& s = TheStation();
    const std::string key = Utf8(name);
    if (!Connected()) {
        Write(buffer, size, "Keine Verbindung zum Server");
        return 0;
    }
    if (s.held.count(key))
        return 1; // held already: a second hold would need a second unlock
    const auto granted = s.conn.Value("SELECT pg_try_advisory_lock(1, hashtext($1))", {key});
    if (granted && *granted == "t") {
        s.conn.Exec("INSERT INTO servane_lock_holder (name, pid, holder) "
                    "VALUES ($1, pg_backend_pid(), $1 || '*' || $2 || '*' || $3 || '*' || "
                    "to_char(now(), 'DD.MM.YYYY HH24:MI:SS')) "
                    "ON CONFLICT (name) DO UPDATE SET pid = excluded.pid, holder = excluded.holder",
                    {key, LoginName(), ComputerName()});
        s.held.insert(key);
        return 1;
    }
    const auto holder = s.conn.Value("SELECT holder FROM servane_lock_holder WHERE name = $1", {key});
    Write(buffer, size, pellix::Utf8ToCp1252(holder ? *holder : key));
    return 0;
}

SERVANE_EXPORT int UnLockCommonRessource(const char* name)
{
    Station& s = TheStation();
    const std::string key = Utf8(name);
    if (!Connected() || !s.held.count(key))
        return 0;
    s.conn.Exec("DELETE FROM servane_lock_holder WHERE name = $1 AND pid = pg_backend_pid()", {key});
    const auto released = s.conn.Value("SELECT pg_advisory_unlock(1, hashtext($1))", {key});
    s.held.erase(key);
    return released && *released == "t" ? 1 : 0;
}

SERVANE_EXPORT int NetworkLogon(const char* root, const char* extensions, int profileMode, int editMode, char* buffer,
                                DWORD flags)
{
    (void)profileMode;
    (void)flags;
    Station& s = TheStation();
    if (!Connected()) {
        Write(buffer, kServanePathBufferSize, "Keine Verbindung zum Server");
        return 0;
    }
    // The program names the folder as the stations share it: "\\server\share\Profiles" once its
    // server folder lies on a mounted share. That name stays the profiles' name (their locks are
    // the same at every station); the folder is read where the share is mounted here.
    std::string shared = Utf8(root);
    std::replace(shared.begin(), shared.end(), '\\', '/');
    const fs::path folder(shared);
    const fs::path listed(pellix::ToNativePath(root));
    const std::vector<std::string> exts = SplitExtensions(Utf8(extensions));
    std::vector<servane::ProfileEntry> entries;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(listed, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file(ec) && HasExtension(name, exts))
            entries.push_back({name, ProfileInUse((folder / name).string())});
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.fileName < b.fileName; });
    // Administrators' profiles (EDIT_PROF_ADMIN) are made by the administrator only.
    const bool allowNew = editMode == 1 || editMode == 2;
    const auto chosen = servane::ChooseProfile(entries, allowNew);
    if (!chosen) {
        Write(buffer, kServanePathBufferSize, "Keine Anmeldung");
        return 0;
    }
    std::string name = *chosen;
    const bool known = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.fileName == name; });
    if (!known) {
        if (!allowNew || !IsPlainFileName(name)) {
            Write(buffer, kServanePathBufferSize, "Dieser Profilname ist nicht erlaubt.");
            return 0;
        }
        if (!HasExtension(name, exts) && !exts.empty())
            name += exts.front();
    }
    const std::string path = (folder / name).string();
    const std::string cp1252 = pellix::Utf8ToCp1252(path);
    if (cp1252.size() >= static_cast<size_t>(kServanePathBufferSize)) {
        Write(buffer, kServanePathBufferSize, "Der Pfad des Profils ist zu lang.");
        return 0;
    }
    if (s.profile != path) {
        const auto granted = s.conn.Value("SELECT pg_try_advisory_lock(2, hashtext($1))", {path});
        if (!granted || *granted != "t") {
            Write(buffer, kServanePathBufferSize, pellix::Utf8ToCp1252("Das Profil " + name + " ist in Benutzung."));
            return 0;
        }
        if (!s.profile.empty())
            s.conn.Exec("SELECT pg_advisory_unlock(2, hashtext($1))", {s.profile});
        s.profile = path;
        s.conn.Exec("UPDATE servane_session SET profile = $1 WHERE pid = pg_backend_pid()", {path});
    }
    Write(buffer, kServanePathBufferSize, cp1252);
    return 1;
}

SERVANE_EXPORT int ConvertPathToUNC(char* path, int* isLocal)
{
    if (!path || !isLocal)
        return 0;
    const std::string native = pellix::Cp1252ToUtf8(std::string_view(path, ::strnlen(path, kServanePathBufferSize - 1)));
    const auto unc = pellix::paths::ToUncPath(native, pellix::paths::NetworkMounts());
    if (!unc) {
        *isLocal = 1;
        return 1;
    }
    const std::string cp1252 = pellix::Utf8ToCp1252(*unc);
    if (cp1252.size() >= static_cast<size_t>(kServanePathBufferSize)) {
        Write(path, kServanePathBufferSize, "Der Netzwerkpfad ist zu lang.");
        return 0;
    }
    Write(path, kServanePathBufferSize, cp1252);
    *isLocal = 0;
    return 1;
}

SERVANE_EXPORT int SetNetUserActivity(const char* activity)
{
    if (!Connected())
        return 0;
    Station& s = TheStation();
    return s.conn.Exec("INSERT INTO servane_activity (pid, logon, activity) VALUES (pg_backend_pid(), $1, $2)",
                       {s.logon, Utf8(activity)})
               ? 1
               : 0;
}

namespace {

std::optional<std::string> NewestActivity(const CString& user, const CString& query)
{
    // An empty identifier asks for every session's activity.
    return TheStation().conn.Value("SELECT activity FROM servane_activity WHERE ($1 = '' OR logon = $1) "
                                   "AND strpos(activity, $2) > 0 ORDER BY id DESC LIMIT 1",
                                   {Utf8(user.GetString()), Utf8(query.GetString())});
}

} // namespace

SERVANE_EXPORT int GetNetUserActivity(CString& result, CString& user, CString& query)
{
    if (!Connected())
        return 0;
    const auto text = NewestActivity(user, query);
    if (!text)
        return 0;
    result = CString(std::string_view(pellix::Utf8ToCp1252(*text)));
    return 1;
}

SERVANE_EXPORT int GetNetUserActivityAsynchron(HWND notify, CString& user, CString& query)
{
    if (!Connected() || !notify)
        return 0;
    const auto text = NewestActivity(user, query);
    if (!text)
        return 0;
    pellix::ui::PostMessageOwned(notify, WM_USER + 15, 0,
                                 std::make_unique<CString>(std::string_view("ACTIVITY_DATA*" + pellix::Utf8ToCp1252(*text))));
    return 1;
}
