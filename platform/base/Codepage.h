#pragma once
// Windows-1252, the 8-bit code page of all stored text: conversion to and from Unicode, case
// tables and character classes. Nothing here depends on the C locale.
#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

namespace pellix {

// --- Single characters
// The Unicode code point of a byte. The five bytes Windows-1252 leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so every byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char byte) noexcept;
// The byte for a code point, or -1 when Windows-1252 has no such character.
int UnicodeToCp1252(char32_t cp) noexcept;

// Case mapping: ASCII, the accented letters À-Þ/à-þ (not × and ÷), Š/š, Œ/œ, Ž/ž, Ÿ/ÿ.
// ß, ƒ and µ have no upper-case letter in Windows-1252 and stay as they are.
unsigned char Cp1252ToUpper(unsigned char c) noexcept;
unsigned char Cp1252ToLower(unsigned char c) noexcept;
inline char Cp1252ToUpper(char c) noexcept { return static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(c))); }
inline char Cp1252ToLower(char c) noexcept { return static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c))); }

// Character classes. Letters: A-Z, a-z, the accented letters, Š š Œ œ Ž ž Ÿ ƒ ª µ º ß.
// Digits: 0-9 only. Space: space, tab, LF, VT, FF, CR.
bool Cp1252IsAlpha(unsigned char c) noexcept;
bool Cp1252IsUpper(unsigned char c) noexcept;
bool Cp1252IsLower(unsigned char c) noexcept;
bool Cp1252IsDigit(unsigned char c) noexcept;
bool Cp1252IsSpace(unsigned char c) noexcept;
bool Cp1252IsAlnum(unsigned char c) noexcept;
inline bool Cp1252IsAlpha(char c) noexcept { return Cp1252IsAlpha(static_cast<unsigned char>(c)); }
inline bool Cp1252IsUpper(char c) noexcept { return Cp1252IsUpper(static_cast<unsigned char>(c)); }
inline bool Cp1252IsLower(char c) noexcept { return Cp1252IsLower(static_cast<unsigned char>(c)); }
inline bool Cp1252IsDigit(char c) noexcept { return Cp1252IsDigit(static_cast<unsigned char>(c)); }
inline bool Cp1252IsSpace(char c) noexcept { return Cp1252IsSpace(static_cast<unsigned char>(c)); }
inline bool Cp1252IsAlnum(char c) noexcept { return Cp1252IsAlnum(static_cast<unsigned char>(c)); }

// Whole texts, folded in place.
void Cp1252MakeUpper(std::string& s) noexcept;
void Cp1252MakeLower(std::string& s) noexcept;
// <0, 0, >0 comparing lower-case folds byte by byte (unsigned), the shorter first on a tie.
int Cp1252CompareNoCase(std::string_view a, std::string_view b) noexcept;
// Dictionary order: base letters first (Ä sorts with A, ß as "ss"), then accents, then case.
int Cp1252Collate(std::string_view a, std::string_view b) noexcept;
int Cp1252CollateNoCase(std::string_view a, std::string_view b) noexcept;

// --- Whole texts. Characters Windows-1252 cannot hold become `replacement`; malformed UTF-8
// and lone UTF-16 surrogates become `replacement` too.
std::string Cp1252ToUtf8(std::string_view cp1252);
std::u16string Cp1252ToUtf16(std::string_view cp1252);
std::u32string Cp1252ToUtf32(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
std::string Utf16ToCp1252(std::u16string_view utf16, char replacement = '?');
std::string Utf32ToCp1252(std::u32string_view utf32, char replacement = '?');
// UTF-8 <-> UTF-16; malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace pellix

// --- The Windows conversion calls. CP_ACP, CP_THREAD_ACP and 1252 are Windows-1252.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_1252 1252
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

// Counts include the terminating NUL when the input length is -1. With an output size of 0 the
// needed size is returned; too small a buffer returns 0 and writes nothing. An unknown code
// page returns 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst, int dstLength);
// `usedDefault` (when given) is set TRUE if a character had to be replaced by `defaultChar`
// ('?' when null). Both must be null for CP_UTF8.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst, int dstLength,
                        LPCSTR defaultChar, LPBOOL usedDefault);
