#pragma once
// Loading libraries by their Windows names. LoadLibrary("name.dll") looks for "libname.so", then
// "name.so" (also with the name in lower case) in the program's library folder
// (pellix::ProgramLibraryDir()), then in the library folder of a prefix PELLIX_PREFIX names -
// never in the current folder. A name with a folder part ('\' or '/') is looked up in that folder
// only; a name ending in ".so" is taken as it stands. All calls are thread-safe.
#include "platform/base/WinTypes.h"

#include <string>

typedef INT_PTR (*FARPROC)();

#ifndef DONT_RESOLVE_DLL_REFERENCES
#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#endif
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

// Null with GetLastError() ERROR_MOD_NOT_FOUND when no file is found or it cannot be loaded.
HMODULE LoadLibrary(LPCSTR lpLibFileName);
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
// The flags change nothing: the search rule above already uses the library's own folder.
HMODULE LoadLibraryEx(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Each successful LoadLibrary needs one FreeLibrary.
BOOL FreeLibrary(HMODULE hLibModule);
// A C entry point or exported data. A decorated name that is not found is tried undecorated:
// "_name@12" (stdcall) and "?name@@..." (C++) look up "name". Ordinals are not supported.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Null: the program. A name: an already loaded library whose file matches the name rule above
// (any folder); null when none is loaded. The reference count is not changed.
HMODULE GetModuleHandle(LPCSTR lpModuleName);
// The full path of the library or (for null or the program's handle) of the program. Returns the
// length without the terminator; a short buffer gets a truncated, terminated path, the return
// value nSize and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

namespace pellix {
// Where the program's own libraries and plug-ins lie: <prefix>/lib/pellix beside a program
// installed in <prefix>/bin; the program's own folder where there is no such folder (a build
// tree, which keeps every binary in one folder). Every library loaded by name comes from here.
std::string ProgramLibraryDir();
// The file LoadLibrary would load for a name, "" when there is none.
std::string FindLibraryFile(LPCSTR lpLibFileName);
// The loaded library (or the program) that holds `address`: how a library finds its own folder.
HMODULE ModuleFromAddress(const void* address);
// The native path of a module, "" for an unknown handle.
std::string ModulePath(HMODULE module);
// The dynamic loader's message for the last failed LoadLibrary of this thread.
std::string LastLoadError();
} // namespace pellix
