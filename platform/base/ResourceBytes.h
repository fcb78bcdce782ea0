#pragma once
// Resources by type name: raw bytes a library registers under a type name ("JPG", "GIF", "RTF",
// "WAVE", ...; compared without regard to case) and a numeric id, reached the platform's way:
// FindResource, then LoadResource and LockResource for the bytes, SizeofResource for their
// count. A numeric type (MAKEINTRESOURCE(n)) is the type name "#n".
//
// Handles stay valid for the whole run, and so do the bytes they lead to, even after the library
// that registered them has gone: a reader never holds a dangling pointer.
#include "platform/base/Resources.h"

#include <string>
#include <string_view>

namespace pellix {
// A later registration of the same type and id in a module replaces the earlier one (handles
// found before keep the earlier bytes).
void AddNamedResource(HINSTANCE module, std::string_view type, UINT id, std::string bytes);
} // namespace pellix

// module null: the chain (the application's module first). Null when no module has it.
HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
#define FindResourceA FindResource
HGLOBAL LoadResource(HINSTANCE module, HRSRC hResInfo);
// The first byte of the resource; null for a handle LoadResource did not give.
LPVOID LockResource(HGLOBAL hResData);
// 0 for a handle FindResource did not give.
DWORD SizeofResource(HINSTANCE module, HRSRC hResInfo);
