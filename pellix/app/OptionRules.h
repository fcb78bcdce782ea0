#pragma once
// The window-free rules of the options dialog: the numbers its combo boxes carry in their entry
// texts, the answer keys it refuses and the reading-font size it stores.
//
// Seconds are read and written as decimal digits ("1.15" is 1150 ms both ways, never through a
// floating-point number, which would make 1149 of it); digits beyond the millisecond are cut.
#include "platform/base/String.h"

#include <vector>

namespace pellix {

// The leading whole number of an entry ("30", "37 Durchgänge"); false without one.
bool ParseLeadingNumber(const CString& entry, int& value);
// The leading number of an entry in seconds, as milliseconds ("1.15 Sekunden" -> 1150; a comma
// serves as the decimal mark too); false without one.
bool ParseSecondsAsMs(const CString& entry, int& ms);
// Milliseconds as seconds, without trailing zeros: 1150 -> "1.15", 2000 -> "2", 50 -> "0.05".
CString FormatMsAsSeconds(int ms);

// The passes entry: the index of the first entry whose number is `passes`, or -1.
int FindPassesEntry(const std::vector<CString>& entries, int passes);
// The input-pause and fixation entries: the index of the first entry whose seconds are `ms`;
// the second entry (1) when none is.
int FindSecondsEntry(const std::vector<CString>& entries, int ms);

// Answer keys: keys the exercises use themselves (Escape, the number-block arrows, Num Lock,
// space, "W", F8) cannot answer; neither can the other answer's key.
enum class AnswerKeyCheck {
    Accepted,
    Refused,     // string 21309
    AlreadyUsed, // string 21400
};
bool IsRefusedAnswerKey(UINT virtualKey);
AnswerKeyCheck CheckAnswerKey(UINT virtualKey, UINT scanCode, UINT otherAnswerScanCode);

// The profile keeps the reading-font size in tenths of a point.
inline int FontSizeFromPoints(int points) { return points * 10; }
inline int FontPointsFromSize(int size) { return size / 10; }
// The point size of a font height (LOGFONT: negative for the character height) at dpi pixels per
// inch, rounded: what the font dialog's choice stands for.
int PointsFromFontHeight(LONG lfHeight, int dpi);
// "<face> <points> <unit>", the unit being "Punkte" in the interface language.
CString FontText(const CString& face, int points, const CString& unit);

} // namespace pellix
