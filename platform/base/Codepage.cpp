/*
 * Converts between Windows-1252 bytes and UTF-8, UTF-16 and UTF-32, and classifies, case-maps and
 * collates 1252 text using lookup tables built at compile time. Decoders turn bad input into a
 * sentinel; each encoder then writes either U+FFFD or a caller-chosen replacement byte. Collation
 * compares derived keys: first with accents folded to base letters, then with accents kept, then
 * by case. MultiByteToWideChar and WideCharToMultiByte sit on top, treating every ANSI page as
 * 1252, accepting UTF-8, and following the size-query and buffer-error rules in CopyOut.
 */
#include "platform/base/Codepage.h"

#include "platform/base/FileSystem.h"

#include <algorithm>
#include <array>

namespace pellix {
namespace {

// 0x80-0x9F; unassigned bytes keep their own value (C1 control).
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// These are bit flags, so one byte can carry several classes; the Cp1252Is* tests mask several
// flags together.
enum : unsigned char { kUpper = 1, kLower = 2, kDigit = 4, kSpace = 8, kOtherLetter = 16 };

struct Tables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> cls{};
    // Base letter for dictionary order (lower case, accents removed); 0 = the byte itself.
    std::array<const char*, 256> base{};

    // Every byte starts as its own upper case, lower case and base, with no class. Only the pairs
    // and flags set below change that.
    constexpr Tables()
    {
        for (int i = 0; i < 256; ++i) {
            upper[i] = static_cast<unsigned char>(i);
            lower[i] = static_cast<unsigned char>(i);
            base[i] = nullptr;
        }
        // Each pair sets both directions and flags both bytes. A byte that is never paired maps to
        // itself either way.
        auto pair = [this](int up, int low) {
            upper[low] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(low);
            cls[up] |= kUpper;
            cls[low] |= kLower;
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        // This loop pairs 0xC0 with 0xE0 through 0xDE with 0xFE; 0xD7 and its partner 0xF7 are
        // left unpaired.
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7)
                pair(c, c + 32);
        pair(0x8A, 0x9A); // Š š
        pair(0x8C, 0x9C); // Œ œ
        pair(0x8E, 0x9E); // Ž ž
        pair(0x9F, 0xFF); // Ÿ ÿ
        cls[0xDF] |= kLower; // ß
        cls[0x83] |= kLower; // ƒ
        cls[0xB5] |= kLower; // µ
        cls[0xAA] |= kOtherLetter; // ª
        cls[0xBA] |= kOtherLetter; // º
        for (int c = '0'; c <= '9'; ++c)
            cls[c] |= kDigit;
        for (int c : {' ', '\t', '\n', '\v', '\f', '\r'})
            cls[c] |= kSpace;

        const char* const accented[] = {
            // C0-DF
            "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
            "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",
        };
        // The lower half copies the upper half's entries. Index 0x17 is skipped because its entry
        // is null anyway; index 0x1F is skipped so that 0xFF does not get 0xDF's "ss" and takes
        // "y" from below.
        for (int i = 0; i < 32; ++i) {
            base[0xC0 + i] = accented[i];
            if (i != 0x17 && i != 0x1F)
                base[0xE0 + i] = accented[i];
        }
        base[0x8A] = base[0x9A] = "s";
        base[0x8C] = base[0x9C] = "oe";
        base[0x8E] = base[0x9E] = "z";
        base[0x9F] = base[0xFF] = "y";
        base[0x83] = "f";
        base[0xAA] = "a";
        base[0xBA] = "o";
    }
};

// Because the constructor is constexpr, the tables are filled at compile time and need no start-up
// code.
constexpr Tables kTables;

inline unsigned char U(char c) { return static_cast<unsigned char>(c); }

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Example: 0xE9 becomes 0xC3 (0xC0 | 0x03) followed by 0xA9 (0x80 | 0x29).
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Example: 0x1F600 minus 0x10000 is 0xF600, which gives 0xD83D (0xD800 + 0x3D) and then
        // 0xDE00 (0xDC00 + 0x200).
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// This value lies above every valid code point, so it cannot collide with real output.
constexpr char32_t kBad = 0xFFFFFFFF;

// Decodes one code point at `i` and advances; malformed input yields kBad and skips one byte
// (or the whole malformed prefix of a sequence).
char32_t NextUtf8(std::string_view s, size_t& i)
{
    const unsigned char b0 = U(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need;
    char32_t cp;
    char32_t min;
    // 0xC0, 0xC1 and 0xF5 through 0xFF fall through to the else branch as bad lead bytes, as do
    // stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1; cp = b0 & 0x1F; min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2; cp = b0 & 0x0F; min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3; cp = b0 & 0x07; min = 0x10000;
    } else {
        ++i;
        return kBad;
    }
    size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        if (j >= s.size() || (U(s[j]) & 0xC0) != 0x80) {
            // i stops on the offending byte without consuming it, so the next call re-reads it as
            // a possible lead byte.
            i = j;
            return kBad;
        }
        cp = (cp << 6) | (U(s[j]) & 0x3F);
    }
    i = j;
    // The whole sequence is consumed before this range check. Example: E0 80 80 decodes to 0,
    // which is below 0x800, so it yields one kBad for all three bytes. For E2 82 AC the value
    // builds up 0x2, then 0x82, then 0x20AC.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kBad;
    return cp;
}

// Lone surrogates yield kBad.
char32_t NextUtf16(std::u16string_view s, size_t& i)
{
    const char16_t c = s[i++];
    if (c < 0xD800 || c > 0xDFFF)
        return c;
    if (c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i] - 0xDC00);
        ++i;
        return cp;
    }
    // A lone high surrogate consumes only itself, so a following non-surrogate unit is still
    // decoded normally.
    return kBad;
}

void AppendCp1252(std::string& out, char32_t cp, char replacement, bool* replaced)
{
    // kBad is tested first because it is not a real code point.
    const int b = cp == kBad ? -1 : UnicodeToCp1252(cp);
    if (b < 0) {
        out += replacement;
        if (replaced)
            *replaced = true;
    } else {
        out += static_cast<char>(b);
    }
}

std::string CollationKey(std::string_view s, bool accents)
{
    std::string key;
    key.reserve(s.size());
    for (char ch : s) {
        const unsigned char c = U(ch);
        const char* b = kTables.base[c];
        // With accents false, folded letters expand and may lengthen the key: 0xC6 gives "ae", so
        // it sorts with "ae". Any other byte, or any byte when accents is true, becomes its
        // lower-case form.
        if (b && !accents)
            key += b;
        else
            key += static_cast<char>(kTables.lower[c]);
    }
    return key;
}

int CompareBytes(std::string_view a, std::string_view b) noexcept
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return U(a[i]) < U(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

char32_t Cp1252ToUnicode(unsigned char byte) noexcept
{
    // Only 0x80 through 0x9F differ from their code point.
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

int UnicodeToCp1252(char32_t cp) noexcept
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // A code point from 0x80 to 0x9F maps back only where kHigh keeps the byte's own value; every
    // other code point not in the table returns -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

unsigned char Cp1252ToUpper(unsigned char c) noexcept { return kTables.upper[c]; }
unsigned char Cp1252ToLower(unsigned char c) noexcept { return kTables.lower[c]; }
bool Cp1252IsUpper(unsigned char c) noexcept { return kTables.cls[c] & kUpper; }
bool Cp1252IsLower(unsigned char c) noexcept { return kTables.cls[c] & kLower; }
bool Cp1252IsAlpha(unsigned char c) noexcept { return kTables.cls[c] & (kUpper | kLower | kOtherLetter); }
bool Cp1252IsDigit(unsigned char c) noexcept { return kTables.cls[c] & kDigit; }
bool Cp1252IsSpace(unsigned char c) noexcept { return kTables.cls[c] & kSpace; }
bool Cp1252IsAlnum(unsigned char c) noexcept { return kTables.cls[c] & (kUpper | kLower | kOtherLetter | kDigit); }

void Cp1252MakeUpper(std::string& s) noexcept
{
    for (char& c : s)
        c = static_cast<char>(kTables.upper[U(c)]);
}

void Cp1252MakeLower(std::string& s) noexcept
{
    for (char& c : s)
        c = static_cast<char>(kTables.lower[U(c)]);
}

int Cp1252CompareNoCase(std::string_view a, std::string_view b) noexcept
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = kTables.lower[U(a[i])];
        const unsigned char y = kTables.lower[U(b[i])];
        // Only lower-case folding is used, so bytes with no pair are compared as raw values.
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int Cp1252CollateNoCase(std::string_view a, std::string_view b) noexcept
{
    // Example: 0xC4 against "a". Both fold to "a", so they tie in the first pass. In the second
    // pass the keys are 0xE4 against 0x61, so "a" sorts first.
    if (int r = CompareBytes(CollationKey(a, false), CollationKey(b, false)))
        return r;
    return CompareBytes(CollationKey(a, true), CollationKey(b, true));
}

int Cp1252Collate(std::string_view a, std::string_view b) noexcept
{
    if (int r = Cp1252CollateNoCase(a, b))
        return r;
    // Same letters: lower case before upper case, as dictionaries list them.
    const size_t n = std::min(a.size(), b.size());
    // Only reached when both strings already tie case- and accent-insensitively. Example: "a"
    // against "A": au is false and bu is true, so the result is -1.
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            const bool au = Cp1252IsUpper(U(a[i])), bu = Cp1252IsUpper(U(b[i]));
            if (au != bu)
                return au ? 1 : -1;
            return U(a[i]) < U(b[i]) ? -1 : 1;
        }
    }
    // Reached when no byte differs within the common length, so only length can still decide.
    return CompareBytes(a, b);
}

std::string Cp1252ToUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (char c : s)
        AppendUtf8(out, Cp1252ToUnicode(U(c)));
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    // Every 1252 byte maps into the BMP, so each byte becomes exactly one UTF-16 unit.
    for (char c : s)
        out += static_cast<char16_t>(Cp1252ToUnicode(U(c)));
    return out;
}

std::u32string Cp1252ToUtf32(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (char c : s)
        out += Cp1252ToUnicode(U(c));
    return out;
}

std::string Utf8ToCp1252(std::string_view s, char replacement)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        AppendCp1252(out, NextUtf8(s, i), replacement, nullptr);
    return out;
}

std::string Utf16ToCp1252(std::u16string_view s, char replacement)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        AppendCp1252(out, NextUtf16(s, i), replacement, nullptr);
    return out;
}

std::string Utf32ToCp1252(std::u32string_view s, char replacement)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s)
        AppendCp1252(out, cp, replacement, nullptr);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const char32_t cp = NextUtf8(s, i);
        // Each malformed stretch becomes one U+FFFD rather than being dropped.
        AppendUtf16(out, cp == kBad ? 0xFFFD : cp);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const char32_t cp = NextUtf16(s, i);
        AppendUtf8(out, cp == kBad ? 0xFFFD : cp);
    }
    return out;
}

} // namespace pellix

namespace {

bool IsAnsiPage(UINT cp)
{
    // All ANSI and OEM page identifiers are treated as 1252 here.
    return cp == CP_ACP || cp == CP_THREAD_ACP || cp == CP_OEMCP || cp == CP_1252;
}

// The size query (dstLength 0), or the copy when it fits; else 0 and the buffer error.
template <class S, class C>
int CopyOut(const S& out, C* dst, int dstLength)
{
    // An oversized result fails even in a size query, because the size cannot be returned as an
    // int.
    if (out.size() > static_cast<size_t>(INT32_MAX)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A dstLength of 0 asks for the required size; dst may then be null.
    if (dstLength == 0)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(dstLength)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(out.begin(), out.end(), dst);
    return static_cast<int>(out.size());
}

size_t WideLength(LPCWSTR s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCSTR src, int srcLength, LPWSTR dst, int dstLength)
{
    if (!src || srcLength == 0 || srcLength < -1 || dstLength < 0 || (dstLength > 0 && !dst)
        || (!IsAnsiPage(codePage) && codePage != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted and counted too.
    const size_t n = srcLength == -1 ? std::char_traits<char>::length(src) + 1 : static_cast<size_t>(srcLength);
    const std::string_view in(src, n);
    const std::u16string out = IsAnsiPage(codePage) ? pellix::Cp1252ToUtf16(in) : pellix::Utf8ToUtf16(in);
    return CopyOut(out, dst, dstLength);
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR src, int srcLength, LPSTR dst, int dstLength,
                        LPCSTR defaultChar, LPBOOL usedDefault)
{
    // The flag is cleared before validation, so it reads FALSE on every failure path.
    if (usedDefault)
        *usedDefault = FALSE;
    if (!src || srcLength == 0 || srcLength < -1 || dstLength < 0 || (dstLength > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = srcLength == -1 ? WideLength(src) + 1 : static_cast<size_t>(srcLength);
    const std::u16string_view in(src, n);
    std::string out;
    if (codePage == CP_UTF8) {
        // For UTF-8, passing a default character or a usedDefault flag is itself a parameter
        // error, even though usedDefault was already cleared.
        if (defaultChar || usedDefault) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        out = pellix::Utf16ToUtf8(in);
    } else if (IsAnsiPage(codePage)) {
        // Only the first byte of defaultChar is used.
        const char replacement = defaultChar ? defaultChar[0] : '?';
        bool replaced = false;
        out.reserve(in.size());
        for (size_t i = 0; i < in.size();)
            pellix::AppendCp1252(out, pellix::NextUtf16(in, i), replacement, &replaced);
        if (usedDefault)
            *usedDefault = replaced ? TRUE : FALSE;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(out, dst, dstLength);
}
