/*
 * Helpers for list entries and one registry switch, sharing no state but that registry value.
 * LeadingNumber feeds SpeedFactor and DelaySeconds; SpeedIndex goes from a factor back to the
 * entry SpeedFactor would read it from; DelayText and DelayTenths go between tenths of a second
 * and entry text.
 */
#include "pagewell/LeisteSettings.h"

#include "core/classes/app/CompanyKey.h"
#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"

#include <cmath>
#include <cstdlib>

namespace reading {

namespace {

constexpr const char* kValue = "OpenLeseleisteAtStartup";

} // namespace

CString LeadingNumber(const CString& entry)
{
    const std::string_view text = entry.View();
    // For example, "80 % schnell" gives "80"; an entry with neither a blank nor a "%" is returned
    // whole.
    const size_t end = text.find_first_of(" %");
    return CString(text.substr(0, end == std::string_view::npos ? text.size() : end));
}

CString FormatNumber(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

int GetOpenAtStartup()
{
    CRegKey key;
    // Opened for reading only; any failure reads as 0.
    if (key.Open(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath().GetString(), KEY_READ) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    if (key.QueryDWORDValue(kValue, value) != ERROR_SUCCESS)
        return 0;
    return static_cast<int>(value);
}

void SetOpenAtStartup(int open)
{
    CRegKey key;
    // Create opens the key or makes it; a failure leaves the value unwritten, without notice.
    if (key.Create(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath().GetString()) == ERROR_SUCCESS)
        key.SetDWORDValue(kValue, static_cast<DWORD>(open));
}

double SpeedFactor(const CString& entry)
{
    if (entry.View().substr(0, 1) == "<")
        return 0;
    const double percent = std::atof(LeadingNumber(entry).GetString());
    // "80 %" gives 100 / 80 = 1.25; "0 %", or an entry without a leading number, gives 0.
    return percent > 0 ? 100.0 / percent : 0;
}

int SpeedIndex(const std::vector<CString>& entries, double factor)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return 0;
    // Factor 1.25 gives lround(80) = 80, so the first entry starting with "80 %" is chosen.
    const CString wanted = FormatNumber(static_cast<int>(std::lround(100.0 / factor))) + " %";
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].View().substr(0, wanted.View().size()) == wanted.View())
            return static_cast<int>(i);
    return 0;
}

double DelaySeconds(const CString& entry)
{
    return std::atof(LeadingNumber(entry).GetString());
}

CString DelayText(int tenths, const CString& seconds)
{
    CString text;
    // 23 tenths gives "2.3 " followed by the seconds word.
    text.Format("%d.%d ", tenths / 10, tenths % 10);
    return text + seconds;
}

int DelayTenths(const CString& entry)
{
    // Rounded: 2.3 x 10 is 22.999... in binary.
    return static_cast<int>(std::lround(DelaySeconds(entry) * 10.0));
}

bool DelayTooLong(double seconds, double factor, int baseMs)
{
    if (seconds == 0 || factor == 0)
        return false;
    // For example, 1.0 s with factor 1.25 and base 1000 ms: 1.0 > 1.25 - 0.4 = 0.85, so the delay
    // is too long.
    return seconds > baseMs * factor / 1000.0 - 0.4;
}

} // namespace reading
