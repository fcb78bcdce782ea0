// A recording stand-in for servane, built three ways for the client tests: complete, partial
// (several entry points missing) and full-buffers (every output buffer written to its last byte,
// no terminator). Each call appends one line to the file named by FAKE_SERVANE_LOG; answers are
// steered through FAKE_SERVANE_* environment variables.
#include "outside/servane/servane.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// C linkage and default visibility export each function under its plain name, so the client can
// find it by that name in the built library.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Record(const std::string& line)
{
    // Without FAKE_SERVANE_LOG nothing is recorded.
    const char* path = std::getenv("FAKE_SERVANE_LOG");
    if (!path)
        return;
    // The file is opened in append mode for each line and closed right away, so the lines from
    // every call accumulate; a file that cannot be opened is skipped without any notice.
    if (FILE* f = std::fopen(path, "ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

const char* Env(const char* name)
{
    return std::getenv(name);
}

// Writes an answer into a buffer of `size` bytes: terminated, or (full-buffers build) filled to
// its last byte.
void Answer(char* buffer, size_t size, const char* text)
{
#ifdef FAKE_FULL_BUFFERS
    (void)text;
    // In this build the answer text is ignored and every byte becomes 'X', with no terminator.
    std::memset(buffer, 'X', size);
#else
    // snprintf truncates to size - 1 characters and always terminates when size is not zero.
    std::snprintf(buffer, size, "%s", text);
#endif
}

// Spaces in the key become underscores, so the key "Max Users" is read from
// FAKE_SERVANE_OPT_Max_Users.
std::string OptionVariable(const char* key)
{
    std::string name = "FAKE_SERVANE_OPT_";
    for (const char* p = key; *p; ++p)
        name += *p == ' ' ? '_' : *p;
    return name;
}

} // namespace

FAKE_EXPORT int GetNetworkGobalOption(const char* app, const char* key, char* buffer)
{
    Record(std::string("GetNetworkGobalOption|") + app + "|" + key);
    const char* value = Env(OptionVariable(key).c_str());
    // With the variable unset, the call returns 0 and leaves the buffer untouched.
    if (!value)
        return 0;
    Answer(buffer, kServaneOptionBufferSize, value);
    return 1;
}

FAKE_EXPORT int BroadcastNetworkGobalOption(const char* app, const char* message, const char* target)
{
    Record(std::string("BroadcastNetworkGobalOption|") + app + "|" + message + "|" + target);
    // Records the call and always returns 7, writing nothing back.
    return 7;
}

FAKE_EXPORT int UnLockCommonRessource(const char* name)
{
    Record(std::string("UnLockCommonRessource|") + name);
    return 1;
}

FAKE_EXPORT int ConvertPathToUNC(char* path, int* isLocal)
{
    // The incoming isLocal is recorded before either branch changes it.
    Record(std::string("ConvertPathToUNC|") + path + "|" + std::to_string(*isLocal));
    if (Env("FAKE_SERVANE_UNC_FAIL")) {
        // The failure text replaces the path inside the path buffer itself, and the call returns
        // 0.
        Answer(path, kServanePathBufferSize, "Pfad nicht konvertierbar");
        return 0;
    }
    // With FAKE_SERVANE_UNC set, the path is rewritten and marked remote; otherwise it stays as
    // given and is marked local.
    if (const char* unc = Env("FAKE_SERVANE_UNC")) {
        Answer(path, kServanePathBufferSize, unc);
        *isLocal = 0;
    } else {
        *isLocal = 1;
    }
    return 1;
}

FAKE_EXPORT int GetServerType()
{
    Record("GetServerType");
    return 3;
}

FAKE_EXPORT int GetNetUserActivityAsynchron(HWND notify, CString& user, CString& query)
{
    // Only records the call; both strings are left as they came in.
    Record(std::string("GetNetUserActivityAsynchron|") + (notify ? "window" : "null") + "|" + user.GetString() + "|" +
           query.GetString());
    return 1;
}

#ifndef FAKE_PARTIAL

// These entry points exist only when FAKE_PARTIAL is not defined, so the partial build lacks them.
FAKE_EXPORT int OpenServerConnection(const char* host, const char* serverPath, char* error, int size)
{
    Record(std::string("OpenServerConnection|") + host + "|" + serverPath + "|" + std::to_string(size));
    if (Env("FAKE_SERVANE_CONNECT_FAIL")) {
        // The message is bounded by the size the caller passes, and that size is also recorded.
        Answer(error, static_cast<size_t>(size), "Server nicht erreichbar");
        return 0;
    }
    return 1;
}

FAKE_EXPORT int NetworkLogoff(const char* identifier)
{
    Record(std::string("NetworkLogoff|") + identifier);
    return 1;
}

FAKE_EXPORT int NetworkLogon(const char* root, const char* extensions, int profileMode, int editMode, char* buffer,
                             DWORD flags)
{
    Record(std::string("NetworkLogon|") + root + "|" + extensions + "|" + std::to_string(profileMode) + "|" +
           std::to_string(editMode) + "|" + std::to_string(flags));
    if (Env("FAKE_SERVANE_LOGON_FAIL")) {
        Answer(buffer, kServanePathBufferSize, "Anmeldung abgelehnt");
        return 0;
    }
    // On success the buffer receives a file path under root.
    Answer(buffer, kServanePathBufferSize, (std::string(root) + "\\Anna.pdt").c_str());
    return 1;
}

FAKE_EXPORT int LockCommonRessource(const char* name, char* buffer, int size)
{
    Record(std::string("LockCommonRessource|") + name + "|" + std::to_string(size));
    if (Env("FAKE_SERVANE_LOCK_REFUSE")) {
        // A refusal writes a text into the caller's buffer, bounded by size, and returns 0.
        Answer(buffer, static_cast<size_t>(size), "Arbeitsplatz 3");
        return 0;
    }
    return 1;
}

FAKE_EXPORT void SetClientMainWnd(HWND mainWnd)
{
    // Records only whether a window was passed.
    Record(std::string("SetClientMainWnd|") + (mainWnd ? "window" : "null"));
}

FAKE_EXPORT int ConnectToServer()
{
    Record("ConnectToServer");
    return 1;
}

FAKE_EXPORT int SetNetUserActivity(const char* activity)
{
    Record(std::string("SetNetUserActivity|") + activity);
    // Records the activity and always returns 5.
    return 5;
}

FAKE_EXPORT int GetNetUserActivity(CString& result, CString& user, CString& query)
{
    Record(std::string("GetNetUserActivity|") + user.GetString() + "|" + query.GetString());
    // The result is "liest:" followed by the user argument, so a test can see that value come
    // back.
    result = CString("liest:") + user;
    return 1;
}

#endif
