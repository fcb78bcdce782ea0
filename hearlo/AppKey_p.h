#pragma once
// Where speech input keeps its settings: the program's key in either hive, "SOFTWARE\" + core
// string 27057 ("Morvath Applications") + "\" + the application's name, and its text values.
#include "platform/base/Registry.h"
#include "platform/base/String.h"
#include "platform/ui/WinApp.h"

namespace hearlo {

inline CString AppKey() { return "SOFTWARE\\" + pellix::LoadText(27057) + "\\" + AfxGetAppName(); }

// A REG_SZ setting of up to 400 bytes; false (out unchanged) when missing, longer or of another type.
inline bool ReadSettingText(CRegKey& key, const char* name, CString& out)
{
    char buffer[401] = {};
    ULONG size = 400;
    DWORD type = 0;
    if (key.QueryValue(name, &type, buffer, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    out = buffer;
    return true;
}

} // namespace hearlo
