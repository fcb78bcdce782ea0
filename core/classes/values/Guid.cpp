/*
 * GUID values are held as the 16 raw bytes of the GUID base. Copies and comparisons work on those
 * bytes, and Serialize writes them unchanged. ConvertIDToString writes the registry text form, and
 * GUIDFromString reads it back, byte by byte, through ConvertField and GetDigit. The CStringEx tag
 * helpers at the end carry a GUID as that text, so a value written with AddTagData comes back
 * equal through GetTagDataEx.
 */
#include "core/classes/values/Guid.h"

#include "core/classes/values/StringEx.h"

#include "platform/base/Archive.h"
#include "platform/base/Codepage.h"
#include "platform/base/Guid.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_SERIAL(CGUID, CObject, 1)

CGUID::CGUID() noexcept : GUID(GUID_NULL), CObject() {}

CGUID::CGUID(const GUID& guid) noexcept : GUID(guid), CObject() {}

CGUID::CGUID(const CGUID& other) noexcept : GUID(other), CObject() {}

// A text that does not parse leaves the zero GUID, since GUIDFromString writes it on every
// failure.
CGUID::CGUID(const CString& text) : GUID(GUID_NULL), CObject()
{
    GUIDFromString(text, this);
}

CGUID::~CGUID() = default;

CGUID& CGUID::operator=(const CGUID& other) noexcept
{
    static_cast<GUID&>(*this) = other;
    return *this;
}

int CGUID::operator==(const GUID& other) const noexcept
{
    return std::memcmp(static_cast<const GUID*>(this), &other, sizeof(GUID)) == 0;
}

int CGUID::operator!=(const GUID& other) const noexcept
{
    // Gives the memcmp result, so a difference can be any nonzero value, a negative one too, not
    // just 1.
    return std::memcmp(static_cast<const GUID*>(this), &other, sizeof(GUID));
}

int CGUID::CoCreateGuid()
{
    return SUCCEEDED(::CoCreateGuid(static_cast<GUID*>(this))) ? TRUE : FALSE;
}

CString CGUID::ConvertIDToString() const
{
    // 38 characters of the form plus the terminator.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1, Data2, Data3,
                  Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return CString(text);
}

void CGUID::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar.Write(static_cast<const GUID*>(this), sizeof(GUID));
    else
        ar.EnsureRead(static_cast<GUID*>(this), sizeof(GUID));
}

int CGUID::GetDigit(const char* ch)
{
    const char c = *ch;
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Any other character counts as 0; the parse does not reject it.
    return 0;
}

bool CGUID::ConvertField(BYTE* out, const char** cursor, const char* end, int count, int reverse)
{
    const char* p = *cursor;
    for (int i = 0; i < count; ++i) {
        // A dash is accepted before any byte, not only between the groups, so dashes may also be
        // left out.
        if (p < end && *p == '-')
            ++p;
        if (end - p < 2)
            return false;
        const BYTE value = static_cast<BYTE>(GetDigit(p) * 16 + GetDigit(p + 1));
        p += 2;
        // With reverse the first digit pair lands in the last byte: "00112233" fills Data1's bytes
        // as 33 22 11 00, which on a little-endian machine reads as 0x00112233.
        out[reverse == 1 ? count - 1 - i : i] = value;
    }
    *cursor = p;
    return true;
}

HRESULT CGUID::GUIDFromString(LPCSTR text, GUID* guid)
{
    if (!text || !guid || text[0] != '{')
        return E_FAIL;
    // Only the first 64 characters are looked at; the text ends at its terminator.
    const char* end = text + strnlen(text, 64);
    const char* cursor = text + 1;
    GUID parsed{};
    const bool ok = ConvertField(reinterpret_cast<BYTE*>(&parsed.Data1), &cursor, end, 4, 1) &&
                    ConvertField(reinterpret_cast<BYTE*>(&parsed.Data2), &cursor, end, 2, 1) &&
                    ConvertField(reinterpret_cast<BYTE*>(&parsed.Data3), &cursor, end, 2, 1) &&
                    ConvertField(parsed.Data4, &cursor, end, 8, 0);
    // The 32 digits must be followed directly by '}'; any text after it is ignored.
    if (!ok || cursor >= end || *cursor != '}') {
        *guid = GUID_NULL;
        return E_FAIL;
    }
    *guid = parsed;
    return S_OK;
}

int CGUID::AnsiToWide(LPWSTR out, LPCSTR text, int outSize)
{
    // The length -1 converts through the terminator, which the returned character count includes;
    // 0 means failure.
    return MultiByteToWideChar(CP_ACP, 0, text, -1, out, outSize);
}

int CGUID::WideToAnsi(LPSTR out, LPCWSTR text, int outSize)
{
    return WideCharToMultiByte(CP_ACP, 0, text, -1, out, outSize, nullptr, nullptr);
}

// --- The CStringEx operations on GUIDs -------------------------------------------------------

int CStringEx::AddTagData(const CGUID& value, const CString& tag, const CString& endTag)
{
    return AddTagData(value.ConvertIDToString(), tag, endTag);
}

int CStringEx::GetTagDataEx(CGUID& value, const CString& tag, const CString& endTag) const
{
    // Always returns 1; a text that does not parse leaves the zero GUID in value.
    value = CGUID(static_cast<const CString&>(GetTagData(tag, endTag)));
    return 1;
}
