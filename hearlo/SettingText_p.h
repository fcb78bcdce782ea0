#pragma once
// Speech input's text values in the program's key (pellix::core::CompanyAppKeyPath, either hive).
#include "platform/base/Registry.h"
#include "platform/base/String.h"

namespace hearlo {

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
