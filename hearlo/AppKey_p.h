#pragma once
// The program's key in either hive, where speech input keeps its settings:
// "SOFTWARE\" + core string 27057 ("Morvath Applications") + "\" + the application's name.
#include "platform/base/String.h"
#include "platform/ui/WinApp.h"

namespace hearlo {

inline CString AppKey() { return "SOFTWARE\\" + pellix::LoadText(27057) + "\\" + AfxGetAppName(); }

} // namespace hearlo
