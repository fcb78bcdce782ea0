#pragma once
// ShellExecute, as the program uses it: "open" a document with the desktop's program for it.
// Only a local file that exists and is a regular file (a link to one counts) is handed on, as a
// file URL to QDesktopServices; nothing else is started: no programs (a file with an execute
// bit, a ".desktop" launcher), no web or mail addresses, no folders, no other verbs. Parameters
// are ignored (a document takes none).
//
// lpFile is Windows-1252, '/' or '\' separated; a relative name is taken in lpDirectory, else in
// the current folder. Returns a value above 32 when the desktop took the file, else an error:
// SE_ERR_FNF / SE_ERR_PNF (nothing there), SE_ERR_ACCESSDENIED (there, but no regular file),
// SE_ERR_NOASSOC (another verb, or the desktop had nothing to open it with).
#include "platform/ui/UiTypes.h"

#include <string>

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                       INT nShowCmd);
#define ShellExecuteA ShellExecute

namespace pellix::ui {
// What hands a checked file (absolute native path) to the desktop; true when it took it. Tests
// replace it to see the call without opening anything; null restores QDesktopServices.
using FileOpener = bool (*)(const std::string& nativePath);
void SetFileOpener(FileOpener opener);
} // namespace pellix::ui
