#include "pagewell/LeisteSettings.h"

#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"

namespace reading {

namespace {

constexpr const char* kValue = "OpenLeseleisteAtStartup";

CString KeyPath()
{
    CString root;
    root.LoadString(27057);
    const char* app = AfxGetAppName();
    return "SOFTWARE\\" + root + "\\" + (app ? app : "");
}

} // namespace

CString LeadingNumber(const CString& entry)
{
    const std::string_view text = entry.View();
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
    if (key.Open(HKEY_CURRENT_USER, KeyPath().GetString(), KEY_READ) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    if (key.QueryDWORDValue(kValue, value) != ERROR_SUCCESS)
        return 0;
    return static_cast<int>(value);
}

void SetOpenAtStartup(int open)
{
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, KeyPath().GetString()) == ERROR_SUCCESS)
        key.SetDWORDValue(kValue, static_cast<DWORD>(open));
}

} // namespace reading
