// The entry points of servane on PostgreSQL. One workstation is one database session on the
// main connection (calls come on the user-interface thread) plus the listener's connection.
// Locks are rows the schema's functions write for the main session alone, held while that session
// lives, so a crashed or vanished station frees them with its connection. The session ends with
// that connection: once it breaks or a call runs out of time, nothing this station holds is its
// own any more, so it is told to end as for a lost server, and every later call is refused as
// unconnected.
#include "outside/servane/servane.h"

#include "outside/servane/Listener.h"
#include "outside/servane/LogonDialog.h"
#include "outside/servane/PgConnection.h"
#include "outside/servane/Texts.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#define SERVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace fs = std::filesystem;
using servane::PgConnection;

namespace {

constexpr size_t kMaxPayload = 8000; // the server's limit on a notification

struct Station;
void EndSession(Station& s);

struct Station {
    // Unloading the library ends the session, as closing the program does.
    ~Station() { EndSession(*this); }

    // The main connection's statements: a call that finds the connection lost ends the session.
    servane::Result Exec(const char* sql, const std::vector<std::string>& params = {});
    std::optional<std::string> Value(const char* sql, const std::vector<std::string>& params = {});
    void Lose();

    servane::ServerAddress address;
    PgConnection conn;
    std::unique_ptr<servane::Listener> listener;
    servane::StationWindow window;
    std::set<std::string> held; // lock names this session holds
    std::string profile;        // UTF-8 path of the profile held for the session
    bool ending = false; // the program ends the session itself: nothing to tell
    // The profile the session held when it was lost, and the connection that took it back for
    // the program's last save.
    std::string lostProfile;
    std::string sessionNumber; // the main session's, whose backend may hold the profile still
    PgConnection reclaim;
};

Station& TheStation()
{
    static Station station;
    return station;
}

// The station as an entry point finds it: its lost-server text in the interface's language of the
// moment (the listener's thread cannot look it up itself), and a session the listener found ended
// closed before anything else is asked or answered, so that nothing it held (a lock, the profile)
// is taken for still held.
Station& Ui()
{
    Station& station = TheStation();
    station.window.SetLostText(servane::Text("Die Verbindung zum Server ist abgebrochen."));
    if (station.window.Lost() && station.conn.IsOpen()) {
        station.conn.Close();
        station.Lose();
    }
    return station;
}

bool Connected()
{
    return TheStation().conn.IsOpen();
}

std::string NotConnected()
{
    return servane::Text("Keine Verbindung zum Server.");
}

servane::Result Station::Exec(const char* sql, const std::vector<std::string>& params)
{
    servane::Result result = conn.Exec(sql, params);
    if (conn.Lost())
        Lose();
    return result;
}

std::optional<std::string> Station::Value(const char* sql, const std::vector<std::string>& params)
{
    auto value = conn.Value(sql, params);
    if (conn.Lost())
        Lose();
    return value;
}

void Station::Lose()
{
    if (listener)
        listener->Stop();
    listener.reset();
    // The server frees the profile and the locks with the session.
    held.clear();
    if (!profile.empty())
        lostProfile = profile;
    profile.clear();
    if (!ending)
        window.PostLost();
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
        error = servane::Text("Die Kennwortdatei des Servers fehlt oder ist für andere lesbar.");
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

// Whether two profile names are one file where profiles are kept: the shares of Windows servers
// and FAT sticks find "anna.pdt" as "Anna.pdt".
bool SameProfileName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// What a profile's lock is keyed by: its path in one case, so that no two spellings of it can be
// held at once.
std::string ProfileKey(const std::string& path)
{
    return QString::fromStdString(path).toLower().toStdString();
}

// The statements name pg_catalog's operators and give every value its type: an operator of
// exactly the compared types that a station made in a schema on the path (where the server lets
// stations create there) would be picked over pg_catalog's, and run as this station.
#define SERVANE_EQ " OPERATOR(pg_catalog.=) "

// The kinds of the schema's locks: a resource the program names, a profile by its key.
constexpr const char* kResource = "1";
constexpr const char* kProfile = "2";

bool ProfileInUse(const std::string& path)
{
    const auto held =
        TheStation().Value("SELECT public.servane_holder($1::integer, $2::text) IS NOT NULL", {kProfile, ProfileKey(path)});
    return held && *held == "t";
}

void EndSession(Station& s)
{
    s.ending = true;
    if (s.listener)
        s.listener->Stop();
    s.listener.reset();
    if (s.conn.IsOpen())
        s.Exec("SELECT public.servane_end_session()");
    s.conn.Close();
    s.reclaim.Close();
    s.held.clear();
    s.profile.clear();
    s.lostProfile.clear();
    s.ending = false;
}

} // namespace

SERVANE_EXPORT int OpenServerConnection(const char* host, const char* serverPath, char* error, int size)
{
    (void)serverPath; // the profiles' root comes with each logon
    Station& s = Ui();
    EndSession(s);
    s.address = {};
    s.address.host = Utf8(host);
    std::string reason;
    if (!MachinePassFile(s.address.passFile, reason)) {
        Write(error, size, reason);
        return 0;
    }
    // The program's own sentence first, libpq's words under it.
    const auto unreachable = [&] { return NotConnected() + "\n\n" + pellix::Utf8ToCp1252(reason); };
    if (!s.conn.Open(s.address, reason)) {
        // A station without its password (the set-up's step 16 undone) is told that step, as one
        // without its grant is told the grant, not libpq's words.
        if (s.conn.LackedPassword())
            reason = pellix::Cp1252ToUtf8(servane::Text("Der Server verlangt für die Anmeldung dieses Arbeitsplatzes ein "
                                                        "Kennwort, das hier nicht hinterlegt ist (~/.pgpass).") +
                                          " " + servane::TextWithName("(Schritt %1 der Einrichtung)", "16"));
        Write(error, size, unreachable());
        return 0;
    }
    // The session's row (and the dropping of ended sessions' rows) is the schema's function's to
    // write: no station may change another's rows.
    // The server names the session by its login; the computer is this station's own name.
    const auto number = s.conn.Value("SELECT public.servane_open_session($1::text)", {ComputerName()});
    if (!number) {
        // A role the administrator has not let in is told which grant it lacks.
        const auto refused = s.conn.Lost() ? std::nullopt
                                           : s.conn.Value("SELECT current_user FROM pg_catalog.pg_roles WHERE rolname" SERVANE_EQ
                                                          "'servane_client'::name AND NOT pg_catalog.pg_has_role(oid, "
                                                          "'USAGE'::text)");
        Write(error, size,
              s.conn.Lost() ? NotConnected()
              : refused     ? servane::TextWithName("Die Anmeldung %1 darf die Datenbank des Servers nicht benutzen: "
                                                    "ihr fehlt die Rolle servane_client (GRANT servane_client TO %1).",
                                                    *refused)
                            : servane::Text("Die Datenbank des Servers ist nicht eingerichtet."));
        s.conn.Close();
        return 0;
    }
    s.window.Rearm();
    s.sessionNumber = *number;
    s.listener = std::make_unique<servane::Listener>(s.address, s.conn.BackendPid(), PQsocket(s.conn.Raw()), s.window);
    if (!s.listener->Start(reason)) {
        Write(error, size, unreachable());
        EndSession(s);
        return 0;
    }
    return 1;
}

SERVANE_EXPORT int NetworkLogoff(const char* identifier)
{
    (void)identifier;
    Station& s = Ui();
    if (!Connected())
        return 0;
    EndSession(s);
    return 1;
}

SERVANE_EXPORT void SetClientMainWnd(HWND mainWnd)
{
    Ui().window.Set(mainWnd);
}

SERVANE_EXPORT int GetServerType()
{
    return 1;
}

SERVANE_EXPORT int GetNetworkGobalOption(const char* app, const char* key, char* buffer)
{
    // Without a session the buffer says so: an option that is not set leaves it empty.
    Station& s = Ui();
    const auto value = Connected() ? s.Value("SELECT value FROM servane_option WHERE app" SERVANE_EQ
                                             "$1::text AND name" SERVANE_EQ "$2::text",
                                             {Utf8(app), Utf8(key)})
                                   : std::nullopt;
    if (!Connected()) {
        Write(buffer, kServaneOptionBufferSize, NotConnected());
        return 0;
    }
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
    Station& s = Ui();
    // The identifier a program logs on with is its session's, which its activity rows carry: it
    // is there before the others hear of the logon and ask.
    if (std::string_view(message ? message : "") == "LOGON" && !s.Exec("SELECT public.servane_set_logon($1::text)", {Utf8(app)}))
        return 0;
    if (!s.Exec("SELECT pg_notify($1::text, $2::text)", {servane::kChannel, payload}))
        return 0;
    return 1;
}

SERVANE_EXPORT int LockCommonRessource(const char* name, char* buffer, int size)
{
    Station& s = Ui();
    const std::string key = Utf8(name);
    if (!Connected()) {
        Write(buffer, size, NotConnected());
        return 0;
    }
    if (s.held.count(key)) {
        // Held already (a second hold would need a second unlock). The program asks again before
        // it writes what the lock guards, after a box or a long edit: the server answers, since
        // it may have ended this session meanwhile. A session whose lock the server no longer
        // gives it holds nothing of its own any more, as one whose connection broke.
        const auto still = s.Value("SELECT public.servane_holds($1::integer, $2::text)", {kResource, key});
        if (Connected() && (!still || *still != "t")) {
            s.conn.Close();
            s.Lose();
        }
        if (!Connected()) {
            Write(buffer, size, NotConnected());
            return 0;
        }
        return 1;
    }
    // The schema's function takes the lock for this session and names it as its session row
    // does: a station names only itself. Empty when granted, the holder when refused, nothing when
    // the lock's row is held by another session's open transaction: the server is busy then.
    const auto taken = s.Value("SELECT public.servane_lock($1::integer, $2::text)", {kResource, key});
    if (!Connected()) {
        Write(buffer, size, NotConnected());
        return 0; // lost with the session
    }
    if (!taken) {
        Write(buffer, size, servane::Text("Der Server ist beschäftigt. Bitte versuchen Sie es gleich noch einmal."));
        return 0;
    }
    if (!taken->empty()) {
        Write(buffer, size, pellix::Utf8ToCp1252(*taken));
        return 0;
    }
    s.held.insert(key);
    return 1;
}

SERVANE_EXPORT int UnLockCommonRessource(const char* name)
{
    Station& s = Ui();
    const std::string key = Utf8(name);
    if (!Connected() || !s.held.count(key))
        return 0;
    const auto released = s.Value("SELECT public.servane_unlock($1::integer, $2::text)", {kResource, key});
    s.held.erase(key);
    return released && *released == "t" ? 1 : 0;
}

namespace {

// The profiles of the root with those held by any session marked; null when the session is lost
// on the way.
std::optional<std::vector<servane::ProfileEntry>> ListProfiles(const fs::path& listed, const fs::path& folder,
                                                               const std::vector<std::string>& exts)
{
    std::vector<servane::ProfileEntry> entries;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(listed, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file(ec) && HasExtension(name, exts))
            entries.push_back({name, ProfileInUse((folder / name).string())});
        if (!Connected())
            return std::nullopt;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.fileName < b.fileName; });
    return entries;
}

} // namespace

SERVANE_EXPORT int NetworkLogon(const char* root, const char* extensions, int profileMode, int editMode, char* buffer,
                                DWORD flags)
{
    (void)profileMode;
    (void)flags;
    Station& s = Ui();
    // The program names the folder as the stations share it: "\\server\share\Profiles" once its
    // server folder lies on a mounted share. That name stays the profiles' name (their locks are
    // the same at every station); the folder is read where the share is mounted here.
    std::string shared = Utf8(root);
    std::replace(shared.begin(), shared.end(), '\\', '/');
    const fs::path folder(shared);
    const fs::path listed(pellix::ToNativePath(root));
    const std::vector<std::string> exts = SplitExtensions(Utf8(extensions));
    // Administrators' profiles (EDIT_PROF_ADMIN) are made by the administrator only.
    const bool allowNew = editMode == 1 || editMode == 2;
    // A choice that cannot be had (taken meanwhile by another station, a name not allowed, no
    // choice at all) is said in the dialog, which asks again with the list as it is now: only
    // the learner's cancel ends the logon without a profile, and then with no text.
    std::string notice;
    for (;;) {
        const auto entries = Connected() ? ListProfiles(listed, folder, exts) : std::nullopt;
        if (!entries) {
            Write(buffer, kServanePathBufferSize, NotConnected());
            return 0;
        }
        const auto chosen = servane::ChooseProfile(*entries, allowNew, notice);
        if (!chosen) {
            Write(buffer, kServanePathBufferSize, "");
            return 0;
        }
        std::string name = *chosen;
        if (name.empty()) {
            notice = servane::Text("Bitte wählen Sie ein Profil.");
            continue;
        }
        // A typed name (with or without the extension, in any case) that is a listed profile is
        // that profile, spelt as listed.
        auto listedEntry =
            std::find_if(entries->begin(), entries->end(), [&](const auto& e) { return e.fileName == name; });
        const std::string typed = HasExtension(name, exts) || exts.empty() ? name : name + exts.front();
        if (listedEntry == entries->end())
            listedEntry = std::find_if(entries->begin(), entries->end(),
                                       [&](const auto& e) { return SameProfileName(e.fileName, typed); });
        if (listedEntry != entries->end()) {
            name = listedEntry->fileName;
        } else {
            if (!allowNew || !IsPlainFileName(name)) {
                notice = servane::Text("Dieser Profilname ist nicht erlaubt.");
                continue;
            }
            name = typed;
        }
        const std::string path = (folder / name).string();
        const std::string cp1252 = pellix::Utf8ToCp1252(path);
        // The program knows the profile only by its Windows-1252 path: a name it cannot spell
        // ("Şule.pdt" as "?ule.pdt") would be another file there, one that other names share
        // under locks of their own.
        if (pellix::Cp1252ToUtf8(cp1252) != path) {
            notice = servane::Text("Dieser Profilname ist nicht erlaubt.");
            continue;
        }
        if (cp1252.size() >= static_cast<size_t>(kServanePathBufferSize)) {
            notice = servane::Text("Der Pfad des Profils ist zu lang.");
            continue;
        }
        if (s.profile != path) {
            const auto granted = s.Value("SELECT public.servane_lock($1::integer, $2::text)", {kProfile, ProfileKey(path)});
            if (!Connected())
                continue; // said at the top
            if (!granted || !granted->empty()) {
                notice = servane::TextWithName("Das Profil %1 ist in Benutzung.", name);
                continue;
            }
            // The profile held before goes, unless it is the chosen one under another spelling:
            // its lock is the chosen one's too.
            if (!s.profile.empty() && ProfileKey(s.profile) != ProfileKey(path))
                s.Exec("SELECT public.servane_unlock($1::integer, $2::text)", {kProfile, ProfileKey(s.profile)});
            s.profile = path;
            s.Exec("SELECT public.servane_set_profile($1::text)", {path});
            if (!Connected())
                continue;
        }
        Write(buffer, kServanePathBufferSize, cp1252);
        return 1;
    }
}

// After the session was lost, before the program saves its profile where it was: nonzero when it
// may, having taken the profile back on a connection of its own (held until the logoff), or when
// no server answers to ask; zero when another station has taken the profile since the server
// freed it with the session, whose save would then write over that station's.
SERVANE_EXPORT int ReclaimLostProfile()
{
    Station& s = Ui();
    if (s.lostProfile.empty() || s.reclaim.IsOpen())
        return 1;
    std::string reason;
    if (!s.reclaim.Open(s.address, reason))
        return 1;
    // The lost session's own backend may live on, holding the profile (a stopped station, a pulled
    // cable): the schema's function hands it over to the reclaim's session in one step, where no
    // other station can take it in between, and that backend is ended then.
    const auto number = s.reclaim.Value("SELECT public.servane_open_session($1::text)", {ComputerName()});
    const auto state = number ? s.reclaim.Value("SELECT public.servane_lock($1::integer, $2::text, $3::bigint)",
                                                {kProfile, ProfileKey(s.lostProfile), s.sessionNumber})
                              : std::nullopt;
    // A server that answers without handing the profile over (the row held by another station's
    // transaction taking it) is no server gone: that station's save is the one to keep.
    if (!state && !s.reclaim.Lost()) {
        s.reclaim.Close();
        return 0;
    }
    if (!state || state->empty()) {
        if (state)
            s.reclaim.Exec("SELECT pg_catalog.pg_terminate_backend(s.pid) FROM public.servane_session s WHERE s.sid" SERVANE_EQ
                           "$1::bigint AND EXISTS (SELECT 1 FROM public.servane_live_sessions() l WHERE l.pid" SERVANE_EQ
                           "s.pid AND l.sid" SERVANE_EQ "s.sid)",
                           {s.sessionNumber});
        return 1;
    }
    s.reclaim.Close();
    return 0;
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
        Write(path, kServanePathBufferSize, servane::Text("Der Netzwerkpfad ist zu lang."));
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
    // Written under the logon identifier of this station's own session row.
    const auto written = Ui().Value("SELECT public.servane_add_activity($1::text)", {Utf8(activity)});
    return written && *written == "t" ? 1 : 0;
}

namespace {

std::optional<std::string> NewestActivity(const CString& user, const CString& query)
{
    // An empty identifier asks for every session's activity; another one for the rows that the
    // login of the live session that announced it wrote under it.
    return Ui().Value("SELECT activity FROM servane_activity WHERE ($1::text" SERVANE_EQ "''::text OR (logon" SERVANE_EQ
                      "$1::text AND login" SERVANE_EQ "public.servane_logon_login($1::text))) AND "
                      "pg_catalog.strpos(activity, $2::text) OPERATOR(pg_catalog.>) 0 ORDER BY id DESC LIMIT 1",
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
