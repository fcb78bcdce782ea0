// Network mode: the binding to servane and the wrappers the rest of the system calls.
#include "core/classes/app/WinAppEx.h"

#include "core/classes/app/NetworkSetupCheck.h"

#include "core/CoreFunctions.h"
#include "core/classes/probes/MachineProbes.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Codepage.h"
#include "platform/base/MessageSink.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// Needs a CWinAppEx member context, since it logs through this object's WriteToLogfile with the
// calling file, line and class.
#define NET_TRACE(text) WriteToLogfile((text), __FILE__, __LINE__, this)

namespace {

constexpr const char* kServaneName = "servane.dll";

// servane's answer in a buffer it was given: at most size - 1 bytes, whatever it wrote.
CString BufferText(const char* buffer, size_t size)
{
    // strnlen is bounded by size - 1, so a buffer servane left unterminated yields at most size -
    // 1 bytes and is never read past its end.
    return CString(std::string_view(buffer, ::strnlen(buffer, size - 1)));
}

struct ProfileModeName {
    const char* text;
    int mode;
};
// Maps servane's "Benutzerprofile" option text to m_nProfileMode. The numbers 0, 1, 6 and 7 are
// what LogonNetwork, IsNetworkGuest and LockRessource test.
constexpr ProfileModeName kProfileModes[] = {
    {"PROFILE_NONE", 0},          {"PROFILE_LOCAL", 1},     {"PROFILE_NET_SHELL", 2},
    {"PROFILE_NET", 3},           {"PROFILE_NET_SHELL_LOGIN", 4}, {"PROFILE_NET_LOGIN", 5},
    {"PROFILE_LOCAL_MULTI", 6},   {"PROFILE_NET_MULTI", 7},
};

// Any other text, an empty one included, counts as mode 0.
int EditModeFrom(const CString& text)
{
    if (text == "EDIT_PROF_MIXED")
        return 1;
    if (text == "EDIT_PROF_ALL")
        return 2;
    return 0;
}

// Empty when the user query fails, and callers treat empty as no known user.
CString LoggedOnUser()
{
    CString user, computer, rights;
    if (!GetWinNT_UserInfo(user, computer, rights))
        return CString();
    return user;
}

// The length check keeps a lone "/" or "\": "C:\p\\" gives "C:\p", but "/" stays "/".
CString WithoutTrailingSeparators(CString path)
{
    while (path.GetLength() > 1 && (path[path.GetLength() - 1] == '\\' || path[path.GetLength() - 1] == '/'))
        path = path.Left(path.GetLength() - 1);
    return path;
}

// The program's folder less its last part: /opt/pellix/bin/pellix gives /opt/pellix.
CString ProgramParentFolder()
{
    // An empty program folder gives an empty result, which GetHostName reports as its error.
    const std::string dir = pellix::paths::ProgramDir();
    if (dir.empty())
        return CString();
    return CFileName(pellix::FromUtf8(dir)).GetPath();
}

} // namespace

// --- Binding ---------------------------------------------------------------------------------

BOOL CWinAppEx::LoadNetworkDriver()
{
    // Calling again while loaded returns TRUE without rebinding.
    if (m_hNetworkDriver)
        return TRUE;
    // Looked for in the program's folder and the installation's library folder only: a
    // servane.dll in the working folder (a USB stick, a download folder) is never loaded.
    HMODULE module = LoadLibrary(kServaneName);
    if (!module)
        return FALSE;
    m_hNetworkDriver = module;
    // A name the library lacks leaves its slot null without failing the load. Every wrapper below
    // therefore tests its own pointer before the call.
    auto bind = [module](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    bind(m_pfnNetworkLogon, "NetworkLogon");
    bind(m_pfnGetNetworkGobalOption, "GetNetworkGobalOption");
    bind(m_pfnBroadcastNetworkGobalOption, "BroadcastNetworkGobalOption");
    bind(m_pfnLockCommonRessource, "LockCommonRessource");
    bind(m_pfnUnLockCommonRessource, "UnLockCommonRessource");
    bind(m_pfnConvertPathToUNC, "ConvertPathToUNC");
    bind(m_pfnSetClientMainWnd, "SetClientMainWnd");
    bind(m_pfnConnectToServer, "ConnectToServer");
    bind(m_pfnGetServerType, "GetServerType");
    bind(m_pfnSetNetUserActivity, "SetNetUserActivity");
    bind(m_pfnGetNetUserActivity, "GetNetUserActivity");
    bind(m_pfnGetNetUserActivityAsynchron, "GetNetUserActivityAsynchron");
    bind(m_pfnOpenServerConnection, "OpenServerConnection");
    bind(m_pfnNetworkLogoff, "NetworkLogoff");
    return TRUE;
}

BOOL CWinAppEx::UnloadNetworkDriver()
{
    // On failure to free, the bound pointers and the connection flag stay as they were.
    if (!m_hNetworkDriver || !FreeLibrary(m_hNetworkDriver))
        return FALSE;
    m_hNetworkDriver = nullptr;
    m_pfnNetworkLogon = nullptr;
    m_pfnGetNetworkGobalOption = nullptr;
    m_pfnBroadcastNetworkGobalOption = nullptr;
    m_pfnLockCommonRessource = nullptr;
    m_pfnUnLockCommonRessource = nullptr;
    m_pfnConvertPathToUNC = nullptr;
    m_pfnSetClientMainWnd = nullptr;
    m_pfnConnectToServer = nullptr;
    m_pfnGetServerType = nullptr;
    m_pfnSetNetUserActivity = nullptr;
    m_pfnGetNetUserActivity = nullptr;
    m_pfnGetNetUserActivityAsynchron = nullptr;
    m_pfnOpenServerConnection = nullptr;
    m_pfnNetworkLogoff = nullptr;
    // Unloading also ends the connection state, so MayChangeShared and LockRessource see no server
    // afterwards.
    m_bNetworkConnected = 0;
    return TRUE;
}

BOOL CWinAppEx::HasNetworkDriver()
{
    // Only looks for the file and loads nothing, so this can be TRUE while GetRunningOnNetworkMode
    // is FALSE.
    return pellix::FindLibraryFile(kServaneName).empty() ? FALSE : TRUE;
}

BOOL CWinAppEx::GetRunningOnNetworkMode()
{
    // Network mode means only that servane is loaded, not that a server answered.
    return m_hNetworkDriver ? TRUE : FALSE;
}

BOOL CWinAppEx::SetClientServaneMainWnd()
{
    CWnd* main = m_pMainWnd;
    // Traced before the checks, so the log shows whether a main window existed even when the call
    // is refused.
    NET_TRACE(CString("SetClientServaneMainWnd  ") + (main ? "m_pMainWnd OK" : "m_pMainWnd NULL"));
    if (!m_pfnSetClientMainWnd || !main)
        return FALSE;
    m_pfnSetClientMainWnd(main->GetSafeHwnd());
    return TRUE;
}

// --- Server, install type and profiles -------------------------------------------------------

BOOL CWinAppEx::GetHostName(CString& host, CString& error)
{
    NET_TRACE("GetHostName");
    if (!m_pfnConvertPathToUNC) {
        error = "Interner Fehler";
        return FALSE;
    }
    CRegKey key;
    // The registry's "Server" sets the host, and its "ServerPath" replaces m_ServerPath. Missing
    // values leave both as they were.
    if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS) {
        CString value;
        if (QueryStringFromReg(key, "Server", value))
            host = value;
        if (QueryStringFromReg(key, "ServerPath", value))
            m_ServerPath = value;
    }
    // With no server path configured, the folder above the program's is taken as the server path.
    if (m_ServerPath.IsEmpty()) {
        m_ServerPath = ProgramParentFolder();
        if (m_ServerPath.IsEmpty()) {
            error = CString("Fehler Nummer") + CStringEx::ltoa(static_cast<LONG>(::GetLastError()));
            return FALSE;
        }
    }
    char buffer[kServanePathBufferSize] = {};
    // The zeroed buffer plus a copy of at most size - 1 bytes keeps a terminator. servane rewrites
    // the buffer in place with the UNC form and sets m_bLocalLogOn, or writes its error text
    // there.
    std::strncpy(buffer, m_ServerPath.GetString(), sizeof buffer - 1);
    if (!m_pfnConvertPathToUNC(buffer, &m_bLocalLogOn)) {
        error = BufferText(buffer, sizeof buffer);
        return FALSE;
    }
    m_ServerPath = BufferText(buffer, sizeof buffer);
    // The host is taken from a UNC path: "\\srv\share\app" gives "srv", and "\\srv" gives "srv"
    // too because the find yields npos. Any other path means this computer.
    if (host.IsEmpty()) {
        const std::string_view path = m_ServerPath.View();
        if (path.starts_with("\\\\") || path.starts_with("//")) {
            const std::string_view rest = path.substr(2);
            host = CString(rest.substr(0, rest.find_first_of("\\/")));
        } else {
            host = "127.0.0.1";
        }
    }
    NET_TRACE(CString("GetHostName Host: ") + host + " PathServer" + m_ServerPath);
    return TRUE;
}

BOOL CWinAppEx::OpenServerConnection(CString* why)
{
    NET_TRACE("OpenServerConnection");
    // Cleared first, so every failing path below leaves the station disconnected.
    m_bNetworkConnected = 0;
    if (!m_pfnOpenServerConnection)
        return FALSE;
    CString host, error;
    const bool named = MachineNamesItsServer() != FALSE;
    // A failing GetHostName leaves its own error text for the report below.
    if (GetHostName(host, error)) {
        if (!named && m_bLocalLogOn) {
            // Installed but never set up (a home computer with the network package): a server
            // guessed on this computer would only ever answer with a password or connection
            // error. A program run from the server's share names its server by that share.
            error = pellix::Translated(pellix::FromUtf8("Der Netzwerkbetrieb ist nicht vollständig eingerichtet:")) +
                    "\n- " + pellix::core::MissingServerSettings();
        } else {
            char buffer[kServaneOptionBufferSize] = {};
            if (m_pfnOpenServerConnection(host, m_ServerPath, buffer, sizeof buffer)) {
                m_bNetworkConnected = 1;
                return TRUE;
            }
            error = BufferText(buffer, sizeof buffer);
        }
    }
    // With why given, the caller shows the error; without it, a message box shows it here. The
    // early return for a missing entry point sets neither.
    if (why)
        *why = error;
    else
        ::MessageBox(nullptr, error, CStringEx(27020u), MB_OK | MB_ICONERROR);
    return FALSE;
}

BOOL CWinAppEx::MachineNamesItsServer()
{
    CRegKey key;
    CString value;
    // TRUE when either "Server" or "ServerPath" holds a non-empty value.
    return key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS &&
           ((QueryStringFromReg(key, "Server", value) && !value.IsEmpty()) ||
            (QueryStringFromReg(key, "ServerPath", value) && !value.IsEmpty()));
}

BOOL CWinAppEx::IsNetworkGuest() const
{
    // Mode 0 comes from PROFILE_NONE, an unrecognised option text, or a logon that failed, because
    // LogonNetwork resets the mode on failure.
    return m_hNetworkDriver && m_nProfileMode == 0 ? TRUE : FALSE;
}

BOOL CWinAppEx::MayChangeShared() const
{
    // Without servane every station may change shared data. With it, only a connected non-guest
    // may.
    return !m_hNetworkDriver || (m_bNetworkConnected && !IsNetworkGuest()) ? TRUE : FALSE;
}

BOOL CWinAppEx::NetworkLogoff(const CString& identifier)
{
    if (!m_pfnNetworkLogoff || !m_bNetworkConnected)
        return FALSE;
    // Cleared before the call, so even a logoff servane refuses counts as disconnected here.
    m_bNetworkConnected = 0;
    return m_pfnNetworkLogoff(identifier);
}

int CWinAppEx::GetInstallType()
{
    CRegKey key;
    int stored = 0;
    // A stored "InstallType" value wins, and servane is not touched then.
    if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS &&
        QueryIntFromReg(key, "InstallType", stored))
        return stored;
    if (!HasNetworkDriver())
        return 0;
    // servane is loaded only for this question and unloaded afterwards, so a session already open
    // keeps its library and pointers.
    const bool loadedHere = !m_hNetworkDriver;
    if (loadedHere && !LoadNetworkDriver())
        return 0;
    int type = 0;
    if (m_pfnConvertPathToUNC) {
        char buffer[kServanePathBufferSize] = {};
        std::strncpy(buffer, pellix::paths::ProgramPath().c_str(), sizeof buffer - 1);
        // Starts at 1, so a conversion that leaves it unwritten counts as local and yields type 0.
        int isLocal = 1;
        if (m_pfnConvertPathToUNC(buffer, &isLocal) && !isLocal && m_pfnGetServerType)
            type = m_pfnGetServerType();
    }
    if (loadedHere)
        UnloadNetworkDriver();
    return type;
}

BOOL CWinAppEx::HasMobilerDienstSupport()
{
    // Any non-zero install type rules the service out before servane is loaded.
    if (GetInstallType() != 0 || !HasNetworkDriver())
        return FALSE;
    const bool loadedHere = !m_hNetworkDriver;
    if (loadedHere && !LoadNetworkDriver())
        return FALSE;
    const BOOL supported = m_pfnConnectToServer ? TRUE : FALSE;
    if (loadedHere)
        UnloadNetworkDriver();
    return supported;
}

CString CWinAppEx::GetProfileRootPath()
{
    const CFileName server(m_ServerPath);
    CFileName root = server.GetPath() ^ "Profiles";
    if (!root.Exist())
        root = server ^ "Profiles";
    NET_TRACE(CString("GetProfileRootPath: ") + root);
    return root;
}

BOOL CWinAppEx::GetProfilePath(const CString& app, CFileName& path, CString& mode)
{
    NET_TRACE("GetProfilePath");
    // path holds the profile root even when FALSE is returned.
    path = GetProfileRootPath();
    if (!m_pfnGetNetworkGobalOption)
        return FALSE;
    // servane's answer is cached after the first successful read, and later calls never ask again.
    if (!m_strProfileOption.IsEmpty()) {
        mode = m_strProfileOption;
    } else {
        char buffer[kServaneOptionBufferSize + 1] = {};
        if (!m_pfnGetNetworkGobalOption(app, "Benutzerprofile", buffer))
            return FALSE;
        m_strProfileOption = BufferText(buffer, sizeof buffer);
        mode = m_strProfileOption;
    }
    // Only PROFILE_NET, PROFILE_NET_LOGIN and PROFILE_NET_MULTI succeed. The multi mode also sets
    // mode 7 and adds the logged-on user's folder when a user is known.
    if (mode == "PROFILE_NET" || mode == "PROFILE_NET_LOGIN")
        return TRUE;
    if (mode == "PROFILE_NET_MULTI") {
        m_nProfileMode = 7;
        const CString user = LoggedOnUser();
        if (!user.IsEmpty())
            path = path ^ user;
        return TRUE;
    }
    return FALSE;
}

BOOL CWinAppEx::LogonNetwork(CString& profilePath, const CString& app, const CString& extensions,
                             const CString& broadcastApp, DWORD flags)
{
    NET_TRACE("LogonNetwork");
    // Reset first, so each early return leaves the station in guest mode.
    m_nProfileMode = 0;
    CString root = CFileName(m_ServerPath) ^ "Profiles";
    if (!m_pfnNetworkLogon || !m_pfnGetNetworkGobalOption || !m_pfnConvertPathToUNC)
        return FALSE;
    char profileOption[kServaneOptionBufferSize + 1] = {};
    char editOption[kServaneOptionBufferSize + 1] = {};
    // A read that fails leaves servane's reason in the buffer when it has no session (the caller
    // gets it), nothing when the option is not set.
    auto read = [&](const char* option, char* buffer) {
        if (m_pfnGetNetworkGobalOption(app, option, buffer))
            return true;
        if (*buffer)
            profilePath = BufferText(buffer, kServaneOptionBufferSize + 1);
        return false;
    };
    if (!read("Benutzerprofile", profileOption) || !read("Benutzerprofile bearbeiten", editOption))
        return FALSE;
    const int editMode = EditModeFrom(BufferText(editOption, sizeof editOption));
    const CString profileText = BufferText(profileOption, sizeof profileOption);
    // Text that matches no entry leaves mode 0.
    for (const ProfileModeName& entry : kProfileModes)
        if (profileText == entry.text)
            m_nProfileMode = entry.mode;
    if (m_nProfileMode == 1 || m_nProfileMode == 6) {
        // "%USERPROFILE%\": the user's home folder.
        root = pellix::FromUtf8(pellix::paths::HomeDir()) + "/";
    } else if (m_nProfileMode == 7) {
        const CString user = LoggedOnUser();
        // With no logged-on user the station falls back to guest mode on the shared root rather
        // than a per-user folder.
        if (user.IsEmpty()) {
            ::MessageBox(nullptr, CStringEx(27460u), CStringEx(27033u), MB_OK);
            m_nProfileMode = 0;
        } else {
            root = CFileName(root) ^ user;
        }
    }
    // The home path plus "/" from modes 1 and 6 loses its slash here: "/home/u/" gives "/home/u".
    // The folder is created before servane is given it.
    root = WithoutTrailingSeparators(root);
    CreateDirectoryRecurse(root, nullptr, TRUE);
    char buffer[kServanePathBufferSize] = {};
    // On failure the mode returns to 0, and profilePath carries servane's text instead of a path.
    if (!m_pfnNetworkLogon(root, extensions, m_nProfileMode, editMode, buffer, flags)) {
        m_nProfileMode = 0;
        profilePath = BufferText(buffer, sizeof buffer);
        return FALSE;
    }
    profilePath = BufferText(buffer, sizeof buffer);
    // The profile name is the last part of the returned path. That name is what the "LOGON"
    // broadcast announces.
    m_strProfileName = CFileName(profilePath).GetFileName();
    if (!broadcastApp.IsEmpty())
        BroadcastNetwork(broadcastApp, "LOGON", m_strProfileName);
    return TRUE;
}

BOOL CWinAppEx::GetLocalLogOn()
{
    return m_bLocalLogOn;
}

// --- Options, broadcasts and locks -----------------------------------------------------------

BOOL CWinAppEx::GetNetworkOption(const CString& app, const CString& key, CString& value)
{
    if (!m_pfnGetNetworkGobalOption)
        return FALSE;
    char buffer[kServaneOptionBufferSize] = {};
    const int result = m_pfnGetNetworkGobalOption(app, key, buffer);
    // value is set from the buffer even on failure, so a failing call may hand back servane's
    // text.
    value = BufferText(buffer, sizeof buffer);
    return result;
}

BOOL CWinAppEx::GetNetworkOption(const CString& key, CString& value)
{
    // The edition's name, which the program's other network calls pass too: nothing sets an
    // executable's name here, and its file name ("pellix") is no edition's.
    const char* app = m_pszExeName ? m_pszExeName : m_pszAppName;
    // An application with neither name set passes an empty string.
    return GetNetworkOption(CString(app ? app : ""), key, value);
}

BOOL CWinAppEx::BroadcastNetwork(const CString& app, const CString& message, CString target)
{
    NET_TRACE("BroadcastNetwork");
    if (!m_pfnBroadcastNetworkGobalOption)
        return 0;
    // "ABC" becomes "ABC*?", and a target already ending in "*?" is passed as it is.
    if (!target.View().ends_with("*?"))
        target += "*?";
    return m_pfnBroadcastNetworkGobalOption(app, message, target);
}

BOOL CWinAppEx::LockRessource(const char* name, char* buffer, int size)
{
    // Without servane there is nothing to lock against, so the lock is granted.
    if (!m_pfnLockCommonRessource)
        return TRUE;
    // A network station without its server cannot know who holds what the lock guards, which the
    // other stations share; a guest's work is not kept, and what it put into the recycle bin would
    // be gone for every station. Both are refused, and instead of a holder's "*" fields the buffer
    // holds the reason, to be shown as it stands.
    const char* refusal = !m_bNetworkConnected
                              ? "Keine Verbindung zum Server: was die Arbeitsplätze teilen, kann jetzt nicht "
                                "bearbeitet werden."
                          : m_nProfileMode == 0
                              ? "Sie arbeiten als Gast, Ihre Arbeit wird nicht gespeichert: was die Arbeitsplätze "
                                "teilen, können Sie nicht ändern."
                              : nullptr;
    if (refusal) {
        // Copies at most size - 1 bytes and always terminates, so a size of 1 yields just an empty
        // string.
        if (buffer && size > 0) {
            const CString reason = pellix::Translated(pellix::FromUtf8(refusal));
            const size_t n = std::min(static_cast<size_t>(reason.GetLength()), static_cast<size_t>(size - 1));
            std::memcpy(buffer, reason.GetString(), n);
            buffer[n] = '\0';
        }
        return FALSE;
    }
    // The wait cursor stays for the length of servane's call, which may wait on the server.
    CWaitCursor wait;
    return m_pfnLockCommonRessource(name, buffer, size);
}

BOOL CWinAppEx::UnLockRessource(const char* name)
{
    // Without a connection nothing is released, and the call reports success.
    if (!m_pfnUnLockCommonRessource || !m_bNetworkConnected)
        return TRUE;
    CWaitCursor wait;
    return m_pfnUnLockCommonRessource(name);
}

// --- User activity ---------------------------------------------------------------------------

BOOL CWinAppEx::SetUserActivity(CString activity)
{
    // Activity reporting is switched by m_bUserActivity. With it off, or no entry point bound,
    // nothing is sent and 0 is returned.
    if (!m_pfnSetNetUserActivity || !m_bUserActivity)
        return 0;
    return m_pfnSetNetUserActivity(activity);
}

BOOL CWinAppEx::GetUserActivity(CString& result, CGUID user, const CString& query)
{
    if (!m_pfnGetNetUserActivity || !m_bUserActivity)
        return 0;
    // servane receives the user's GUID in its string form.
    CString userText = user.ConvertIDToString();
    CString queryText = query;
    return m_pfnGetNetUserActivity(result, userText, queryText);
}

BOOL CWinAppEx::GetUserActivityAsynchron(HWND notify, CGUID user, const CString& query)
{
    if (!m_pfnGetNetUserActivityAsynchron || !m_bUserActivity)
        return 0;
    CString userText = user.ConvertIDToString();
    CString queryText = query;
    return m_pfnGetNetUserActivityAsynchron(notify, userText, queryText);
}
