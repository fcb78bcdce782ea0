#pragma once
// GUID creation from the system's random source and the registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters, upper-case hex digits).
#include "platform/base/WinTypes.h"
#include "platform/base/String.h"

#include <optional>
#include <string_view>

#ifndef CO_E_CLASSSTRING
#define CO_E_CLASSSTRING (static_cast<HRESULT>(0x800401F3u))
#endif

// A random (version 4) GUID from getrandom(); E_FAIL when the system has no randomness to give.
HRESULT CoCreateGuid(GUID* pguid);

// Writes the 38 characters and a terminator; returns 39, or 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// Strict parsing of the text form (either case of hex digits): CO_E_CLASSSTRING (CLSID) resp.
// E_INVALIDARG (IID) for anything else, leaving the output untouched.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

namespace pellix {
// 8-bit forms of the same text.
CString GuidToString(const GUID& guid);
std::optional<GUID> GuidFromString(std::string_view text);
} // namespace pellix
