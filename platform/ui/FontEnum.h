#pragma once
// The installed font families, listed the way the platform's font enumeration lists them.
//
// Families come from fontconfig through QFontDatabase. A smoothly scalable family counts as a
// TrueType font, one that exists only as bitmaps as a raster font. Names that Windows-1252
// cannot spell, or that are longer than a face name holds (31 characters), are left out: a
// LOGFONTA could not name them. The text metrics handed to the callback carry only the weight
// and the italic flag (callers of this system read neither).
#include "platform/base/String.h"
#include "platform/ui/UiTypes.h"

#define RASTER_FONTTYPE 0x0001u
#define DEVICE_FONTTYPE 0x0002u
#define TRUETYPE_FONTTYPE 0x0004u
#define LF_FULLFACESIZE 64

struct ENUMLOGFONTEXA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
    BYTE elfScript[LF_FACESIZE];
};
typedef ENUMLOGFONTEXA ENUMLOGFONTEX;

// The LOGFONTA is the first member of an ENUMLOGFONTEXA; returning 0 stops the enumeration.
typedef int (*FONTENUMPROCA)(const LOGFONTA* lpelfe, const TEXTMETRICA* lpntme, DWORD fontType, LPARAM lParam);
typedef FONTENUMPROCA FONTENUMPROC;

// An empty lfFaceName lists every family once; a face name lists that family's styles. The
// character set of the request is echoed (DEFAULT_CHARSET: the families are given as
// ANSI_CHARSET). Returns the callback's last answer (1 when it was never called). The device
// context is not consulted: screen and memory contexts share the installed fonts.
int EnumFontFamiliesExA(HDC hdc, LOGFONTA* lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam, DWORD dwFlags);
#define EnumFontFamiliesEx EnumFontFamiliesExA

namespace pellix::ui {
// The installed family a request for this face is drawn with: the face itself when installed,
// else its metric twin through fontconfig ("Arial" -> "Liberation Sans"); empty for a face with
// no twin. Lists of installed families find a stored face name by it.
CString InstalledFaceName(const CString& face);
} // namespace pellix::ui
