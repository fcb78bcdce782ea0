/*
 * Plain helpers behind the options dialog. They read whole numbers and seconds from list entries,
 * find the entry that matches a stored value, turn milliseconds back into seconds, check answer
 * keys and convert font heights to points. None of them touches a window.
 */
#include "pellix/app/OptionRules.h"

#include <climits>

namespace pellix {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips leading blanks; the position of the first character after them.
int SkipBlanks(const CString& text, int pos)
{
    // Only spaces and tabs count as blanks.
    while (pos < text.GetLength() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    return pos;
}

} // namespace

bool ParseLeadingNumber(const CString& entry, int& value)
{
    int pos = SkipBlanks(entry, 0);
    // After the blanks a digit must follow, so a minus sign is refused; text after the digits is
    // ignored, so "3 times" gives 3.
    if (pos >= entry.GetLength() || !IsDigit(entry[pos]))
        return false;
    long long v = 0;
    for (; pos < entry.GetLength() && IsDigit(entry[pos]); ++pos) {
        v = v * 10 + (entry[pos] - '0');
        // Passing INT_MAX fails the whole parse instead of wrapping.
        if (v > INT_MAX)
            return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool ParseSecondsAsMs(const CString& entry, int& ms)
{
    int pos = SkipBlanks(entry, 0);
    long long whole = 0;
    bool digits = false;
    for (; pos < entry.GetLength() && IsDigit(entry[pos]); ++pos) {
        whole = whole * 10 + (entry[pos] - '0');
        // This limit keeps whole × 1000 within int.
        if (whole > INT_MAX / 1000)
            return false;
        digits = true;
    }
    int fraction = 0;
    // A point or a comma starts the fraction: ".5" gives 500 and "2,25" gives 2250.
    if (pos < entry.GetLength() && (entry[pos] == '.' || entry[pos] == ',')) {
        ++pos;
        // Three digits make the milliseconds; what follows is cut, as the stored value is.
        int scale = 100;
        for (; pos < entry.GetLength() && IsDigit(entry[pos]); ++pos) {
            fraction += (entry[pos] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    // No digits on either side of the separator means no number.
    if (!digits)
        return false;
    const long long total = whole * 1000 + fraction;
    if (total > INT_MAX)
        return false;
    ms = static_cast<int>(total);
    return true;
}

CString FormatMsAsSeconds(int ms)
{
    if (ms < 0)
        return "-" + FormatMsAsSeconds(ms == INT_MIN ? INT_MAX : -ms);
    CString text;
    text.Format("%d", ms / 1000);
    // The fraction is padded to three digits, then its trailing zeros are dropped: 1500 gives
    // "1.5", 1050 gives "1.05" and 2000 gives just "2".
    int rest = ms % 1000;
    if (rest == 0)
        return text;
    CString fraction;
    fraction.Format("%03d", rest);
    while (fraction.GetLength() > 0 && fraction[fraction.GetLength() - 1] == '0')
        fraction = fraction.Left(fraction.GetLength() - 1);
    return text + "." + fraction;
}

int FindPassesEntry(const std::vector<CString>& entries, int passes)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        int value = 0;
        // Matches by the entry's leading number, so any label after it does not matter.
        if (ParseLeadingNumber(entries[i], value) && value == passes)
            return static_cast<int>(i);
    }
    return -1;
}

int FindSecondsEntry(const std::vector<CString>& entries, int ms)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        int value = 0;
        if (ParseSecondsAsMs(entries[i], value) && value == ms)
            return static_cast<int>(i);
    }
    return 1;
}

bool IsRefusedAnswerKey(UINT virtualKey)
{
    // Keys the exercise window takes for itself, by their key codes.
    switch (virtualKey) {
    case 27:
    case 98:
    case 100:
    case 102:
    case 104:
    case 144:
    case 32:
    case 87:
    case 119:
        return true;
    default:
        return false;
    }
}

AnswerKeyCheck CheckAnswerKey(UINT virtualKey, UINT scanCode, UINT otherAnswerScanCode)
{
    // A refused key is reported before the duplicate check.
    if (IsRefusedAnswerKey(virtualKey))
        return AnswerKeyCheck::Refused;
    // The two answer keys are compared by scan code, not by key code.
    if (scanCode == otherAnswerScanCode)
        return AnswerKeyCheck::AlreadyUsed;
    return AnswerKeyCheck::Accepted;
}

int PointsFromFontHeight(LONG lfHeight, int dpi)
{
    if (dpi <= 0)
        return 0;
    // The sign of lfHeight is dropped, so a negative and a positive height give the same result.
    const long long height = lfHeight < 0 ? -static_cast<long long>(lfHeight) : lfHeight;
    // Rounds to the nearest point: a height of 13 pixels at 96 dpi gives (936 + 48) / 96 = 10.
    return static_cast<int>((height * 72 + dpi / 2) / dpi);
}

CString FontText(const CString& face, int points, const CString& unit)
{
    CString text;
    text.Format("%s %d %s", face.GetString(), points, unit.GetString());
    return text;
}

} // namespace pellix
