#pragma once
// A registry key with typed access to int, double and text values. Doubles are stored as
// REG_SZ text with 15 decimals and read back independently of the C locale.
#include "platform/base/Registry.h"
#include "platform/base/String.h"

class CRegKeyEx : public CRegKey {
public:
    CRegKeyEx() noexcept = default;
    // Copying takes the key over: the source is left without a key.
    CRegKeyEx(CRegKeyEx& other) noexcept;
    CRegKeyEx& operator=(CRegKeyEx& other) noexcept;
    virtual ~CRegKeyEx();

    // A REG_DWORD value; ERROR_INVALID_DATA for another type.
    LONG QueryValueEx(int& value, LPCSTR name);
    // A REG_SZ or REG_EXPAND_SZ text of at most 260 bytes read as a number; the value changes
    // only on success. ERROR_INVALID_DATA for another type or a text without terminator.
    LONG QueryValueEx(double& value, LPCSTR name);
    LONG QueryValueEx(CString& value, LPCSTR name);
    // Writes the value as REG_SZ text with 15 decimals.
    LONG SetValueEx(double value, LPCSTR name);

private:
    void TakeOver(CRegKeyEx& other) noexcept;
};
