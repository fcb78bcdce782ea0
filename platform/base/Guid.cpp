/*
 * Creates random GUIDs and converts them to and from the 38-character braced text form.
 * CoCreateGuid packs 16 random bytes big-endian into the fields, GuidToString writes upper-case
 * hex, GuidFromString parses either case, and the wide-character entry points narrow or widen
 * around those two.
 */
#include "platform/base/Guid.h"

#include <cerrno>
#include <cstdio>
#include <sys/random.h>

HRESULT CoCreateGuid(GUID* pguid)
{
    if (!pguid)
        return E_INVALIDARG;
    BYTE bytes[16];
    size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop keeps
    // filling from where it stopped; a zero or other failing result gives E_FAIL.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return E_FAIL;
        got += static_cast<size_t>(n);
    }
    GUID g;
    g.Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16
        | static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    // Version 4 (random) and the RFC 4122 variant, as generated GUIDs carry them.
    g.Data3 = static_cast<WORD>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    // The variant keeps binary 10 in the top two bits of Data4[0]: 0xFF becomes 0xBF and 0x12
    // becomes 0x92, just as byte 6 of 0xA7 became 0x47 in Data3.
    g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
    *pguid = g;
    return S_OK;
}

namespace pellix {

CString GuidToString(const GUID& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return CString(buf);
}

std::optional<GUID> GuidFromString(std::string_view text)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    uint8_t nibbles[32];
    int count = 0;
    // Positions 1 to 36 lie between the braces; the dashes must sit at 9, 14, 19 and 24, which
    // leaves exactly 32 hex digits, stored in order as nibbles.
    for (size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != '-')
                return std::nullopt;
            continue;
        }
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            return std::nullopt;
        nibbles[count++] = static_cast<uint8_t>(v);
    }
    // Joins n nibbles from index first into one number, most significant first: Data1 takes digits
    // 0 to 7, Data2 8 to 11, Data3 12 to 15, and each Data4 byte two digits from 16 on.
    auto take = [&](int first, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 4 | nibbles[first + i];
        return v;
    };
    GUID g;
    g.Data1 = take(0, 8);
    g.Data2 = static_cast<WORD>(take(8, 4));
    g.Data3 = static_cast<WORD>(take(12, 4));
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<BYTE>(take(16 + 2 * i, 2));
    return g;
}

} // namespace pellix

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    if (!lpsz || cchMax < 39)
        return 0;
    const CString text = pellix::GuidToString(rguid);
    for (int i = 0; i < 38; ++i)
        lpsz[i] = static_cast<WCHAR>(text.GetString()[i]);
    lpsz[38] = 0;
    return 39;
}

namespace {
std::optional<GUID> ParseWide(LPCOLESTR text)
{
    if (!text)
        return std::nullopt;
    char narrow[39];
    int n = 0;
    // At most 39 characters are copied, so a longer string fails the length check; any character
    // above 0x7F is refused before narrowing.
    for (; text[n] && n < 39; ++n) {
        if (text[n] > 0x7F)
            return std::nullopt;
        narrow[n] = static_cast<char>(text[n]);
    }
    if (n != 38)
        return std::nullopt;
    return pellix::GuidFromString(std::string_view(narrow, 38));
}
} // namespace

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (!pclsid)
        return E_INVALIDARG;
    const auto g = ParseWide(lpsz);
    if (!g)
        return CO_E_CLASSSTRING;
    *pclsid = *g;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    if (!lpiid)
        return E_INVALIDARG;
    const auto g = ParseWide(lpsz);
    if (!g)
        return E_INVALIDARG;
    *lpiid = *g;
    return S_OK;
}
