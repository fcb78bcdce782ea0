#pragma once
// What the reading window and its tool bar share: the leading number of a list entry
// ("100 %", "80 % schnell"), the open-at-start switch in the user's registry, and the tool bar's
// rules for its speed and delay lists.
#include "platform/base/String.h"

#include <vector>

namespace reading {

// The text before the first blank or percent sign.
CString LeadingNumber(const CString& entry);
CString FormatNumber(int value);
// "OpenLeseleisteAtStartup" (REG_DWORD) under HKCU "SOFTWARE\Morvath Applications\<program>";
// a missing key or value, or one of another type, reads 0.
int GetOpenAtStartup();
void SetOpenAtStartup(int open);

// A speed entry's timer factor: 0 for an entry starting with "<" (no timer), else 100 divided
// by its percentage (80 % gives 1.25); 0 for an entry without a positive number.
double SpeedFactor(const CString& entry);
// The entry for a factor: the first one that starts with 100 / factor (rounded) and " %"; 0 when
// the factor is 0 or nothing matches.
int SpeedIndex(const std::vector<CString>& entries, double factor);
// A delay entry's seconds (its leading number).
double DelaySeconds(const CString& entry);
// The entry text of a delay in tenths of a second: one decimal, a blank, the seconds' word.
CString DelayText(int tenths, const CString& seconds);
// Tenths of a second of a delay entry, rounded.
int DelayTenths(const CString& entry);
// The delayed beep must come 0.4 s before the next step: whether a delay and a speed factor
// break that with the base step time (ms). Never when either is 0.
bool DelayTooLong(double seconds, double factor, int baseMs);

} // namespace reading
