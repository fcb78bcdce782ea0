#pragma once
// GUID values: copied and compared as 16 bytes, made new, written and parsed in the registry
// text form ("{00112233-4455-6677-8899-AABBCCDDEEFF}") and archived as the 16 raw bytes.
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CGUID : public GUID, public CObject {
    DECLARE_SERIAL(CGUID)
public:
    CGUID() noexcept;
    CGUID(const GUID& guid) noexcept;
    CGUID(const CGUID& other) noexcept;
    // Parses the registry text form (dashes optional, either case); anything else gives the
    // zero GUID.
    explicit CGUID(const CString& text);
    ~CGUID() override;

    CGUID& operator=(const CGUID& other) noexcept;
    int operator==(const GUID& other) const noexcept;
    int operator!=(const GUID& other) const noexcept;
    // Two GUID values (and values of derived classes) compare through one symmetric pair, so
    // C++20's reversed candidates find no tie with the members above.
    friend int operator==(const CGUID& a, const CGUID& b) noexcept { return a.operator==(static_cast<const GUID&>(b)); }
    friend int operator!=(const CGUID& a, const CGUID& b) noexcept { return a.operator!=(static_cast<const GUID&>(b)); }

    // A new random GUID; TRUE on success.
    int CoCreateGuid();
    // "{" 8-4-4-4-12 upper-case hexadecimal digits "}", 38 characters.
    CString ConvertIDToString() const;
    void Serialize(CArchive& ar) override;

protected:
    static HRESULT GUIDFromString(LPCSTR text, GUID* guid);
    static int GetDigit(const char* ch);
    // Reads count bytes as digit pairs from the cursor (one "-" skipped before a byte), storing
    // them forwards or, with reverse, from the last byte back. False when the text ends first.
    static bool ConvertField(BYTE* out, const char** cursor, const char* end, int count, int reverse);
    static int AnsiToWide(LPWSTR out, LPCSTR text, int outSize);
    static int WideToAnsi(LPSTR out, LPCWSTR text, int outSize);
};
