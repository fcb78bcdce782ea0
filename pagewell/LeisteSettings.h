#pragma once
// What the reading window and its tool bar share: the leading number of a list entry
// ("100 %", "80 % schnell") and the open-at-start switch in the user's registry.
#include "platform/base/String.h"

namespace reading {

// The text before the first blank or percent sign.
CString LeadingNumber(const CString& entry);
CString FormatNumber(int value);
// "OpenLeseleisteAtStartup" (REG_DWORD) under HKCU "SOFTWARE\Morvath Applications\<program>";
// a missing key or value, or one of another type, reads 0.
int GetOpenAtStartup();
void SetOpenAtStartup(int open);

} // namespace reading
