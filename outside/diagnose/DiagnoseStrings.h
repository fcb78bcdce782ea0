#pragma once
// The string ids this library registers (texts in DiagnoseModule.cpp), and its error.
#include "platform/base/Exception.h"
#include "platform/base/String.h"

class CWnd;

namespace diagnose {

inline constexpr unsigned kIdListExtension = 2100;     // ".wrdlst"
inline constexpr unsigned kIdSettingsExtension = 2102; // exercise-settings files
inline constexpr unsigned kIdCardBoxSingle = 2351;
inline constexpr unsigned kIdCardBoxGroup = 2353;
inline constexpr unsigned kIdFolderMapFile = 2405;
inline constexpr unsigned kIdModeSupervised = 2411;
inline constexpr unsigned kIdModeAlone = 2412;
inline constexpr unsigned kIdModeChoice = 2413;
inline constexpr unsigned kIdModeTyping = 2414;
inline constexpr unsigned kIdCardBoxDefault = 2415;
inline constexpr unsigned kIdRunResult = 2416; // right answers, words shown
inline constexpr unsigned kIdKeyHint = 2417;   // %1 the key for right, %2 the key for wrong
inline constexpr unsigned kIdForeignTask = 2418; // a task whose settings this library cannot read

// A string of this library (or of the application's chain).
CString Str(unsigned id);

// The library's windows speak the program's interface language: a dialog's caption and its
// direct children, through the running application's translation (as they are without one).
void TranslateWindow(CWnd* wnd);

// A message box of this library over owner: the German text (UTF-8 source) in the interface
// language, the application's name as caption.
int Say(CWnd* owner, const char* germanUtf8, UINT type);

// A file, frame or archive form this library cannot read: a foreign version text, a value out
// of range, a length past the end. Thrown as a pointer, like the platform's exceptions.
[[noreturn]] void ThrowBadFormat(const CString& archiveName);

} // namespace diagnose
