#pragma once
// CString: 8-bit text in Windows-1252, one byte per character, exactly as files store it.
// Value semantics; embedded NUL bytes are kept and never cause a read past the end.
#include "platform/base/WinTypes.h"

#include <concepts>
#include <compare>
#include <cstdarg>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

class CString;

namespace pellix::detail {
// Format arguments: strings become their C pointer, everything else passes unchanged.
template <typename T>
decltype(auto) FormatArg(const T& v);
// What a formatted argument is, so that the format's conversions can be checked against it.
enum class FormatKind : unsigned char { Integer, Floating, String, Pointer };
template <typename T>
constexpr FormatKind FormatKindOf();
} // namespace pellix::detail

class CString {
public:
    CString() noexcept = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    ~CString() = default;

    // nullptr gives an empty string; a value below 0x10000 (MAKEINTRESOURCE) loads that string id.
    CString(LPCSTR psz);
    CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}
    // Exactly `length` bytes (NULs included); a negative length is taken as 0.
    CString(LPCSTR pch, int length);
    CString(char ch, int repeat = 1);
    // Wide text is converted; characters outside Windows-1252 become '?'.
    CString(LPCWSTR pwsz);
    CString(LPCWSTR pwch, int length);
    CString(const wchar_t* pwsz);
    explicit CString(std::string_view bytes) : m_str(bytes) {}
    explicit CString(std::string&& bytes) noexcept : m_str(std::move(bytes)) {}

    CString& operator=(LPCSTR psz);
    CString& operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }
    CString& operator=(char ch);
    CString& operator=(LPCWSTR pwsz);
    CString& operator=(const wchar_t* pwsz);

    // --- Access
    // Never negative: a string past INT_MAX bytes (only reachable through std::string) counts
    // as INT_MAX, and positions beyond that are not found.
    int GetLength() const noexcept { return LengthOf(m_str.size()); }
    bool IsEmpty() const noexcept { return m_str.empty(); }
    void Empty() noexcept { m_str.clear(); }
    LPCSTR GetString() const noexcept { return m_str.c_str(); }
    operator LPCSTR() const noexcept { return m_str.c_str(); }
    // The bytes as a view / standard string (NULs included).
    std::string_view View() const noexcept { return m_str; }
    const std::string& Str() const noexcept { return m_str; }

    // Out-of-range indexes raise the invalid-argument exception.
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    template <std::integral I>
    char operator[](I index) const
    {
        return GetAt(CheckedIndex(index));
    }

    // --- Pieces (counts and positions are clamped to the string)
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(LPCSTR charSet) const;
    CString SpanExcluding(LPCSTR charSet) const;
    // Skips leading delimiters, returns the next token and moves `start` past its delimiter;
    // at the end returns an empty string and sets `start` to -1.
    CString Tokenize(LPCSTR delimiters, int& start) const;

    // --- Search (-1 when not found or when start is past the end)
    int Find(char ch, int start = 0) const noexcept;
    int Find(LPCSTR sub, int start = 0) const noexcept;
    int ReverseFind(char ch) const noexcept;
    int FindOneOf(LPCSTR charSet) const noexcept;

    // --- Changes
    int Replace(char oldCh, char newCh);
    // Returns the number of replacements; an empty `oldText` replaces nothing.
    int Replace(LPCSTR oldText, LPCSTR newText);
    int Remove(char ch);
    // Inserting beyond the end appends. Both return the new length.
    int Insert(int index, char ch);
    int Insert(int index, LPCSTR text);
    int Delete(int index, int count = 1);

    // Windows-1252 case tables, independent of the C locale.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Whitespace: space, tab, CR, LF, VT, FF.
    CString& Trim();
    CString& Trim(char target);
    CString& Trim(LPCSTR targets);
    CString& TrimLeft();
    CString& TrimLeft(char target);
    CString& TrimLeft(LPCSTR targets);
    CString& TrimRight();
    CString& TrimRight(char target);
    CString& TrimRight(LPCSTR targets);

    void SetString(LPCSTR psz);
    void SetString(LPCSTR pch, int length);
    void Append(LPCSTR psz);
    void Append(LPCSTR pch, int length);
    void Append(const CString& s) { m_str += s.m_str; }
    void AppendChar(char ch) { m_str += ch; }

    // --- Comparison: byte order (unsigned); NoCase folds by the Windows-1252 tables.
    int Compare(LPCSTR psz) const noexcept;
    int Compare(const CString& s) const noexcept;
    int CompareNoCase(LPCSTR psz) const noexcept;
    int CompareNoCase(const CString& s) const noexcept;
    // Dictionary order: letters by their base letter (Ä beside A), case and accents only break ties.
    int Collate(LPCSTR psz) const noexcept;
    int CollateNoCase(LPCSTR psz) const noexcept;

    // --- Formatting: printf forms, numbers always in the "C" locale whatever the process locale.
    // The format's conversions are checked against the arguments given: a format that asks for
    // more arguments or other kinds than given (a translated text with other placeholders), or
    // uses %n, is taken as literal text rather than read past the arguments. "%I64d" and
    // "%I64u" are understood.
    template <typename... Args>
    void Format(LPCSTR format, const Args&... args)
    {
        FormatChecked(false, {pellix::detail::FormatKindOf<Args>()...}, format, pellix::detail::FormatArg(args)...);
    }
    // The format is the string with that id in the resource chain.
    template <typename... Args>
    void Format(UINT formatId, const Args&... args)
    {
        CString f;
        f.LoadString(formatId);
        FormatChecked(false, {pellix::detail::FormatKindOf<Args>()...}, f.GetString(),
                      pellix::detail::FormatArg(args)...);
    }
    template <typename... Args>
    void AppendFormat(LPCSTR format, const Args&... args)
    {
        FormatChecked(true, {pellix::detail::FormatKindOf<Args>()...}, format, pellix::detail::FormatArg(args)...);
    }
    // Unchecked: the caller vouches that the arguments match.
    void FormatV(LPCSTR format, va_list args);
    void AppendFormatV(LPCSTR format, va_list args);

    // --- Resources: FALSE and an empty string when the id is in no module.
    BOOL LoadString(UINT id);
    BOOL LoadString(HINSTANCE module, UINT id);

    // --- Raw buffer. GetBuffer(n) gives room for n bytes plus a NUL; ReleaseBuffer(-1) takes the
    // length up to the first NUL within that room.
    LPSTR GetBuffer();
    LPSTR GetBuffer(int minLength);
    LPSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength < 0 ? 0 : newLength); }
    void Preallocate(int length);
    void FreeExtra() { m_str.shrink_to_fit(); }
    void Truncate(int length);

    // --- Operators
    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(LPCSTR psz) { Append(psz); return *this; }
    CString& operator+=(char ch) { m_str += ch; return *this; }
    CString& operator+=(LPCWSTR pwsz) { return *this += CString(pwsz); }

    friend CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, LPCSTR b) { CString r(a); r += b; return r; }
    friend CString operator+(LPCSTR a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(CString&& a, const CString& b) { a += b; return std::move(a); }
    friend CString operator+(CString&& a, LPCSTR b) { a += b; return std::move(a); }
    friend CString operator+(CString&& a, char b) { a += b; return std::move(a); }

    friend bool operator==(const CString& a, const CString& b) noexcept { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCSTR b) noexcept { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) noexcept
    {
        return a.Compare(b) <=> 0;
    }
    friend std::strong_ordering operator<=>(const CString& a, LPCSTR b) noexcept
    {
        return a.Compare(b) <=> 0;
    }

private:
    template <typename I>
    static int CheckedIndex(I index)
    {
        if constexpr (std::is_signed_v<I>) {
            if (index < 0 || index > static_cast<I>(INT32_MAX))
                return -1;
        } else if (index > static_cast<std::make_unsigned_t<int>>(INT32_MAX)) {
            return -1;
        }
        return static_cast<int>(index);
    }
    static constexpr int LengthOf(size_t n) noexcept
    {
        return n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(n);
    }
    // A position as an int; -1 for none and for one past INT_MAX.
    static constexpr int PositionOf(size_t p) noexcept
    {
        return p > static_cast<size_t>(INT32_MAX) ? -1 : static_cast<int>(p);
    }
    void FormatChecked(bool append, std::initializer_list<pellix::detail::FormatKind> kinds, LPCSTR format, ...);
    void FormatList(bool append, LPCSTR format, va_list args);

    std::string m_str;
};

namespace pellix::detail {
template <typename T>
decltype(auto) FormatArg(const T& v)
{
    if constexpr (std::is_base_of_v<CString, T>) // also CString's derived classes
        return static_cast<const CString&>(v).GetString();
    else if constexpr (std::is_same_v<T, std::string>)
        return v.c_str();
    else {
        // Only what printf can take: numbers, characters, pointers. Anything else (a string
        // view, a class) would pass garbage through the variable argument list.
        using D = std::decay_t<T>;
        static_assert(std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_pointer_v<D>
                          || std::is_null_pointer_v<D>,
                      "CString::Format takes numbers, characters, pointers, C strings and CString");
        return (v);
    }
}

template <typename T>
constexpr FormatKind FormatKindOf()
{
    using D = std::decay_t<decltype(FormatArg(std::declval<const T&>()))>;
    if constexpr (std::is_floating_point_v<D>)
        return FormatKind::Floating;
    else if constexpr (std::is_pointer_v<D>
                       && (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, char>
                           || std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, unsigned char>
                           || std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, signed char>))
        return FormatKind::String;
    else if constexpr (std::is_pointer_v<D> || std::is_null_pointer_v<D>)
        return FormatKind::Pointer;
    else
        return FormatKind::Integer;
}
} // namespace pellix::detail

template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string_view>()(s.View()); }
};

namespace pellix {

// Non-ASCII text written in (UTF-8) source code, turned into Windows-1252.
CString FromUtf8(std::string_view utf8);
std::string ToUtf8(const CString& s);
std::u16string ToUtf16(const CString& s);
CString FromUtf16(std::u16string_view utf16);

// The string table's text of that id (empty when no module has it).
inline CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

namespace literals {
// "Prüfsummenfehler"_cp1252 is the Windows-1252 CString of a UTF-8 source literal.
inline CString operator""_cp1252(const char* utf8, size_t length)
{
    return FromUtf8(std::string_view(utf8, length));
}
} // namespace literals

} // namespace pellix
