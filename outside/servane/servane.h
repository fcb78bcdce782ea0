#pragma once
// The contract of servane, the network-server library of network mode. The program loads it at
// run time as "servane.dll" (libservane.so in the program's folder or <prefix>/lib/pellix) and
// resolves each entry point by name; every entry point is optional, and a missing one makes only
// its own wrapper in CWinAppEx neutral.
//
// Calls come on the user-interface thread. Texts are the program's Windows-1252 strings. Output
// buffers arrive zeroed; servane writes a terminated text into at most size - 1 bytes of them.
// Once given a window by SetClientMainWnd, servane posts WM_USER+14 (quit network mode) and
// WM_USER+15 (a network command) to it through the window layer's thread-safe PostMessage.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// Buffer sizes the program passes.
inline constexpr int kServanePathBufferSize = 260;   // NetworkLogon output, ConvertPathToUNC path
inline constexpr int kServaneOptionBufferSize = 300; // GetNetworkGobalOption (301 where profiles are read)

extern "C" {

// Connects this workstation to the server `host` (as GetHostName found it) below `serverPath`:
// nonzero on success, else a text for the user in `error` (size bytes).
typedef int (*PFN_OpenServerConnection)(const char* host, const char* serverPath, char* error, int size);
// Ends the session of the program `identifier`: its profile and locks are free for others.
typedef int (*PFN_NetworkLogoff)(const char* identifier);

// Logs the user on below `root`: nonzero on success with the chosen profile file in `buffer`
// (260 bytes), else an error text there.
typedef int (*PFN_NetworkLogon)(const char* root, const char* extensions, int profileMode, int editMode,
                                char* buffer, DWORD flags);
// Nonzero when the option exists; its value in `buffer` (300 or 301 bytes). Zero with the buffer
// empty when the option is not set, with a reason there when there is no session.
typedef int (*PFN_GetNetworkGobalOption)(const char* app, const char* key, char* buffer);
typedef int (*PFN_BroadcastNetworkGobalOption)(const char* app, const char* message, const char* target);
// Nonzero when granted; on refusal `buffer` (size bytes) names the holder.
typedef int (*PFN_LockCommonRessource)(const char* name, char* buffer, int size);
typedef int (*PFN_UnLockCommonRessource)(const char* name);
// `path` (260 bytes, in and out): nonzero with the network form there and *isLocal set, else an
// error text there.
typedef int (*PFN_ConvertPathToUNC)(char* path, int* isLocal);
typedef void (*PFN_SetClientMainWnd)(HWND mainWnd);
// Only its presence is asked about (the mobile service is installed).
typedef int (*PFN_ConnectToServer)();
typedef int (*PFN_GetServerType)();
typedef int (*PFN_SetNetUserActivity)(const char* activity);
typedef int (*PFN_GetNetUserActivity)(CString& result, CString& user, CString& query);
typedef int (*PFN_GetNetUserActivityAsynchron)(HWND notify, CString& user, CString& query);

} // extern "C"
