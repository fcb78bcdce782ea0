/*
 * Wraps a registry key handle that moves to the new object when the key is copied, and reads typed
 * values only after checking them. Copying or assigning takes the handle from the source and
 * leaves the source closed, so the handle is closed once. Each reader checks type, size and
 * terminator before it touches the caller's value, and that value stays unchanged whenever an
 * error code is returned.
 */
#include "core/classes/values/RegKeyEx.h"

#include "core/classes/values/StringEx.h"

#include <cstring>

namespace {

constexpr DWORD kMaxText = 260;

// A terminated text value of at most kMaxText bytes, without its terminator.
LONG QueryText(HKEY key, LPCSTR name, CString& text)
{
    BYTE buffer[kMaxText];
    DWORD type = REG_NONE;
    DWORD size = sizeof buffer;
    const LONG result = RegQueryValueEx(key, name, nullptr, &type, buffer, &size);
    if (result != ERROR_SUCCESS)
        return result;
    // A longer value already fails with ERROR_MORE_DATA; the terminator test rejects text stored
    // without one.
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > sizeof buffer || buffer[size - 1] != 0)
        return ERROR_INVALID_DATA;
    // The text ends at the first NUL byte inside the value.
    text = CString(reinterpret_cast<const char*>(buffer), static_cast<int>(std::strlen(reinterpret_cast<const char*>(buffer))));
    return ERROR_SUCCESS;
}

} // namespace

CRegKeyEx::CRegKeyEx(CRegKeyEx& other) noexcept : CRegKey()
{
    TakeOver(other);
}

CRegKeyEx& CRegKeyEx::operator=(CRegKeyEx& other) noexcept
{
    // Assigning a handle the object already holds would otherwise close it and then take over the
    // closed handle.
    if (this == &other || m_hKey == other.m_hKey)
        return *this;
    Close();
    TakeOver(other);
    return *this;
}

CRegKeyEx::~CRegKeyEx()
{
    if (m_hKey)
        Close();
}

void CRegKeyEx::TakeOver(CRegKeyEx& other) noexcept
{
    m_hKey = other.m_hKey;
    m_samWOW64 = other.m_samWOW64;
    m_pTM = other.m_pTM;
    other.m_hKey = nullptr;
    other.m_samWOW64 = 0;
    other.m_pTM = nullptr;
}

LONG CRegKeyEx::QueryValueEx(int& value, LPCSTR name)
{
    // The type decides first: a longer value of another type is invalid data, not "more data".
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG result = RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS)
        return result;
    if (type != REG_DWORD || size != sizeof(DWORD))
        return ERROR_INVALID_DATA;
    DWORD data = 0;
    size = sizeof data;
    // The value is read again with its type and size checked once more, as it may change between
    // the two calls.
    result = RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    if (result != ERROR_SUCCESS)
        return result;
    if (type != REG_DWORD || size != sizeof data)
        return ERROR_INVALID_DATA;
    // Values above 0x7FFFFFFF come out negative; for example, 0xFFFFFFFF gives -1.
    value = static_cast<int>(data);
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::QueryValueEx(double& value, LPCSTR name)
{
    CString text;
    const LONG result = QueryText(m_hKey, name, text);
    if (result == ERROR_SUCCESS)
        value = CStringEx(text).atof();
    return result;
}

LONG CRegKeyEx::QueryValueEx(CString& value, LPCSTR name)
{
    return QueryText(m_hKey, name, value);
}

LONG CRegKeyEx::SetValueEx(double value, LPCSTR name)
{
    const char* text = dtoa(value, 15);
    // The size counts the terminator, which QueryText requires when the value is read back.
    return RegSetValueEx(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
}
