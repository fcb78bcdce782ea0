/*
 * Implements CString's members on one std::string of Windows-1252 bytes. Constructors and
 * assignments copy or convert input into m_str. The piece, search and edit methods work on that
 * string and turn sizes into ints through LengthOf and PositionOf. Formatting has two stages:
 * FormatChecked validates the printf format against the argument kinds with CheckFormat and
 * rewrites it, then FormatList prints it in the "C" locale. String ids load through
 * pellix::FindString, and the pellix functions at the end convert between CString and UTF-8 or
 * UTF-16.
 */
#include "platform/base/String.h"

#include "platform/base/Codepage.h"
#include "platform/base/Exception.h"
#include "platform/base/Resources.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

// Shared by GetAt and SetAt; marked noreturn so the callers need no value after the call.
[[noreturn]] void ThrowBadIndex()
{
    AfxThrowInvalidArgException();
}

// A null set matches nothing: the trims and SpanIncluding then stop at once, while SpanExcluding
// takes the whole string.
inline bool InSet(LPCSTR set, char c) noexcept
{
    // A NUL byte is never part of a C-string set.
    return set && c != '\0' && std::strchr(set, c) != nullptr;
}

// Lets a null C string act as empty text in comparisons, Replace and Insert, because building a
// std::string_view from a null pointer is undefined.
inline std::string_view SafeView(LPCSTR psz) noexcept
{
    return psz ? std::string_view(psz) : std::string_view();
}

// Counts char16_t units up to the terminator, the wide counterpart of strlen; s must not be null,
// and the constructor checks that before calling.
size_t WideLength(const char16_t* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// The "C" locale for formatting, whatever the process or thread locale is.
locale_t CLocale()
{
    // Created once on first use through static initialisation and never freed. If newlocale fails
    // the result is null, and FormatList then skips the locale switch.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

CString::CString(LPCSTR psz)
{
    // IS_INTRESOURCE is tested before any read, so a small id passed as a pointer is never
    // dereferenced; it is loaded as a string id, leaving the string empty if no module has it.
    if (psz && IS_INTRESOURCE(psz))
        LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(psz)));
    else if (psz)
        m_str = psz;
}

CString::CString(LPCSTR pch, int length)
{
    // A zero or negative length gives an empty string; otherwise the bytes are copied as they are,
    // so embedded NULs stay.
    if (pch && length > 0)
        m_str.assign(pch, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat)
{
    if (repeat > 0)
        m_str.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(LPCWSTR pwsz)
{
    if (pwsz)
        m_str = pellix::Utf16ToCp1252(std::u16string_view(pwsz, WideLength(pwsz)));
}

CString::CString(LPCWSTR pwch, int length)
{
    if (pwch && length > 0)
        m_str = pellix::Utf16ToCp1252(std::u16string_view(pwch, static_cast<size_t>(length)));
}

CString::CString(const wchar_t* pwsz)
{
    if (pwsz) {
        std::u32string u;
        // Each wchar_t unit becomes one char32_t before conversion.
        for (const wchar_t* p = pwsz; *p; ++p)
            u += static_cast<char32_t>(*p);
        m_str = pellix::Utf32ToCp1252(u);
    }
}

CString& CString::operator=(LPCSTR psz)
{
    // The source may point into this string.
    *this = CString(psz);
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator=(LPCWSTR pwsz)
{
    *this = CString(pwsz);
    return *this;
}

CString& CString::operator=(const wchar_t* pwsz)
{
    *this = CString(pwsz);
    return *this;
}

char CString::GetAt(int index) const
{
    // Valid indexes are 0 to GetLength()-1. operator[] maps negative or oversized integers to -1
    // through CheckedIndex, so they also end here and throw.
    if (index < 0 || index >= GetLength())
        ThrowBadIndex();
    return m_str[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    if (index < 0 || index >= GetLength())
        ThrowBadIndex();
    m_str[static_cast<size_t>(index)] = ch;
}

CString CString::Mid(int first) const
{
    // Passing the full length as count takes everything from first to the end, because Mid clamps
    // the count.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // Negative first and count become 0, then count is cut to what remains: on "abcdef", Mid(4,
    // 10) uses min(10, 2) = 2 and gives "ef", and Mid(-3, 2) gives "ab".
    first = std::max(first, 0);
    count = std::max(count, 0);
    if (first >= GetLength() || count == 0)
        return CString();
    count = std::min(count, GetLength() - first);
    return CString(std::string_view(m_str).substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // Clamping first keeps GetLength() - count a valid start: Right(10) on "abc" becomes Mid(0,
    // 3).
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(LPCSTR charSet) const
{
    size_t n = 0;
    while (n < m_str.size() && InSet(charSet, m_str[n]))
        ++n;
    return CString(std::string_view(m_str).substr(0, n));
}

CString CString::SpanExcluding(LPCSTR charSet) const
{
    size_t n = 0;
    while (n < m_str.size() && !InSet(charSet, m_str[n]))
        ++n;
    return CString(std::string_view(m_str).substr(0, n));
}

CString CString::Tokenize(LPCSTR delimiters, int& start) const
{
    // A start outside the string, including the -1 a finished scan leaves, ends tokenizing at
    // once.
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    size_t i = static_cast<size_t>(start);
    // With no delimiters the rest of the string is one token and start moves to the end, so the
    // next call returns empty and sets start to -1.
    if (!delimiters || !*delimiters) {
        start = GetLength();
        return CString(std::string_view(m_str).substr(i));
    }
    // Leading delimiters are skipped; if only delimiters remain there is no token.
    while (i < m_str.size() && InSet(delimiters, m_str[i]))
        ++i;
    if (i >= m_str.size()) {
        start = -1;
        return CString();
    }
    size_t end = i;
    while (end < m_str.size() && !InSet(delimiters, m_str[end]))
        ++end;
    // Past the delimiter that ended the token (or at the end).
    start = LengthOf(std::min(end + 1, m_str.size()));
    // Example: "a,,b" with "," from 0 gives "a" and start 2; the next call skips index 2, returns
    // "b" and sets start to 4; the call after that sets start to -1.
    return CString(std::string_view(m_str).substr(i, end - i));
}

int CString::Find(char ch, int start) const noexcept
{
    start = std::max(start, 0);
    // Unlike Find(LPCSTR), a start equal to the length already fails, since no character can be
    // there.
    if (start >= GetLength())
        return -1;
    const size_t p = m_str.find(ch, static_cast<size_t>(start));
    return PositionOf(p);
}

int CString::Find(LPCSTR sub, int start) const noexcept
{
    start = std::max(start, 0);
    // start may equal the length so that an empty sub is found at the end: std::string::find
    // returns start for an empty needle.
    if (!sub || start > GetLength())
        return -1;
    const size_t p = m_str.find(sub, static_cast<size_t>(start));
    return PositionOf(p);
}

int CString::ReverseFind(char ch) const noexcept
{
    // rfind without a position scans the whole string from the end; PositionOf turns npos into -1.
    const size_t p = m_str.rfind(ch);
    return PositionOf(p);
}

int CString::FindOneOf(LPCSTR charSet) const noexcept
{
    for (size_t i = 0; i < m_str.size(); ++i)
        if (InSet(charSet, m_str[i]))
            return PositionOf(i);
    return -1;
}

int CString::Replace(char oldCh, char newCh)
{
    // Counts every matching byte, even when oldCh equals newCh.
    int n = 0;
    for (char& c : m_str) {
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    }
    return n;
}

int CString::Replace(LPCSTR oldText, LPCSTR newText)
{
    const std::string_view from = SafeView(oldText);
    // An empty pattern would match at every position without advancing, so it is refused up front.
    if (from.empty())
        return 0;
    const std::string to(SafeView(newText)); // may point into this string
    // The result is built in a separate string, so only the original text is searched, never
    // inserted text: replacing "a" with "aa" in "aa" gives "aaaa" with n = 2.
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        const size_t hit = m_str.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(m_str, pos, hit - pos);
        out += to;
        // Matches do not overlap: the search resumes after the whole match, so "aa" in "aaa"
        // counts once.
        pos = hit + from.size();
        ++n;
    }
    // When nothing matched, m_str is left as it was.
    if (n) {
        out.append(m_str, pos, std::string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    const size_t before = m_str.size();
    // The erase-remove idiom; the number removed is the drop in size.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return LengthOf(before - m_str.size());
}

int CString::Insert(int index, char ch)
{
    // Out-of-range indexes are clamped, so a negative index prepends and a large one appends.
    index = std::clamp(index, 0, GetLength());
    m_str.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCSTR text)
{
    index = std::clamp(index, 0, GetLength());
    // Copied first because text may point into m_str, which insert may reallocate.
    const std::string t(SafeView(text));
    m_str.insert(static_cast<size_t>(index), t);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    index = std::max(index, 0);
    // Nothing is erased when count is 0 or less, or when index is at or past the end; otherwise
    // count is cut so the erase stays inside the string.
    if (count > 0 && index < GetLength()) {
        count = std::min(count, GetLength() - index);
        m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    }
    return GetLength();
}

CString& CString::MakeUpper()
{
    pellix::Cp1252MakeUpper(m_str);
    return *this;
}

CString& CString::MakeLower()
{
    pellix::Cp1252MakeLower(m_str);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    // The leading run is measured first and removed with a single erase.
    while (i < m_str.size() && pellix::Cp1252IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char target)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == target)
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(LPCSTR targets)
{
    size_t i = 0;
    while (i < m_str.size() && InSet(targets, m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && pellix::Cp1252IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::TrimRight(char target)
{
    size_t n = m_str.size();
    while (n > 0 && m_str[n - 1] == target)
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::TrimRight(LPCSTR targets)
{
    size_t n = m_str.size();
    while (n > 0 && InSet(targets, m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::Trim()
{
    // Both ends use the same whitespace test, so the order of the two trims does not change the
    // result.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char target)
{
    return TrimRight(target).TrimLeft(target);
}

CString& CString::Trim(LPCSTR targets)
{
    return TrimRight(targets).TrimLeft(targets);
}

// Goes through the constructor, so an id made by MAKEINTRESOURCE loads a string here just as it
// does at construction.
void CString::SetString(LPCSTR psz)
{
    *this = CString(psz);
}

void CString::SetString(LPCSTR pch, int length)
{
    *this = CString(pch, length);
}

void CString::Append(LPCSTR psz)
{
    if (psz)
        m_str.append(psz); // std::string copes with a source inside itself
}

void CString::Append(LPCSTR pch, int length)
{
    if (pch && length > 0)
        m_str.append(pch, static_cast<size_t>(length));
}

int CString::Compare(LPCSTR psz) const noexcept
{
    // memcmp orders unsigned bytes, so 0xE4 sorts after 'z'. With an equal common prefix the
    // shorter string comes first, and a null psz compares as empty.
    const std::string_view a = m_str, b = SafeView(psz);
    const size_t n = std::min(a.size(), b.size());
    const int r = std::memcmp(a.data(), b.data(), n);
    if (r)
        return r < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CString::Compare(const CString& s) const noexcept
{
    const int r = m_str.compare(s.m_str); // char_traits<char> compares as unsigned char
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCSTR psz) const noexcept
{
    return pellix::Cp1252CompareNoCase(m_str, SafeView(psz));
}

int CString::CompareNoCase(const CString& s) const noexcept
{
    return pellix::Cp1252CompareNoCase(m_str, s.m_str);
}

int CString::Collate(LPCSTR psz) const noexcept
{
    return pellix::Cp1252Collate(m_str, SafeView(psz));
}

int CString::CollateNoCase(LPCSTR psz) const noexcept
{
    return pellix::Cp1252CollateNoCase(m_str, SafeView(psz));
}

namespace {

using pellix::detail::FormatKind;

// Widths and precisions written in a format beyond this are refused (a huge field would be
// allocated in full).
constexpr long kMaxField = 65535;

// The format as the C library should see it ("%I64d" becomes "%lld"), or false when its
// conversions do not fit the argument kinds.
bool CheckFormat(LPCSTR fmt, const FormatKind* kinds, size_t count, std::string& out)
{
    // used indexes the next unused kind. Each star width or precision and each conversion takes
    // one kind, in the order vsnprintf reads the arguments.
    size_t used = 0;
    auto take = [&](std::initializer_list<FormatKind> accepted) {
        if (used >= count)
            return false;
        const FormatKind k = kinds[used++];
        for (FormatKind a : accepted)
            if (a == k)
                return true;
        return false;
    };
    // Copies the digits to out while computing their value, capped at kMaxField + 1 so a long run
    // of digits cannot overflow; "%70000d" fails.
    auto digits = [&](const char*& p) {
        long v = 0;
        while (*p >= '0' && *p <= '9') {
            v = std::min(v * 10 + (*p - '0'), kMaxField + 1);
            out += *p++;
        }
        return v <= kMaxField;
    };
    out.clear();
    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        // "%%" uses no argument.
        if (*p == '%') {
            out += *p++;
            continue;
        }
        while (*p && std::strchr("-+ #0", *p))
            out += *p++;
        // A star width or precision reads an int argument before the value itself, so it must
        // match an Integer kind.
        if (*p == '*') {
            if (!take({FormatKind::Integer}))
                return false;
            out += *p++;
        } else if (!digits(p)) {
            return false;
        }
        if (*p == '$')
            return false; // positional arguments
        if (*p == '.') {
            out += *p++;
            if (*p == '*') {
                if (!take({FormatKind::Integer}))
                    return false;
                out += *p++;
            } else if (!digits(p)) {
                return false;
            }
        }
        bool wide = false;
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            out += "ll";
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        } else if (p[0] == 'I') {
            out += 'z';
            ++p;
        } else {
            // Standard length modifiers are copied. wide records an l so that %lc and %ls, which
            // take wide characters, are refused.
            while (*p && std::strchr("hlLqjzt", *p)) {
                wide = wide || *p == 'l';
                out += *p++;
            }
        }
        const char conv = *p;
        // A format that ends after % or its modifiers is refused.
        if (!conv)
            return false;
        ++p;
        bool ok;
        switch (conv) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
            ok = take({FormatKind::Integer});
            break;
        case 'c':
            // %c reads an int, and a char argument is promoted to int, so any Integer kind fits.
            ok = !wide && take({FormatKind::Integer});
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            ok = take({FormatKind::Floating});
            break;
        case 's':
            ok = !wide && take({FormatKind::String});
            break;
        case 'p':
            // %p also accepts a C-string pointer, since that is a pointer too.
            ok = take({FormatKind::Pointer, FormatKind::String});
            break;
        default: // %n, wide %S/%C and anything unknown
            ok = false;
        }
        if (!ok)
            return false;
        out += conv;
    }
    // Kinds left unused are accepted; printf ignores surplus arguments.
    return true;
}

} // namespace

void CString::FormatChecked(bool append, std::initializer_list<FormatKind> kinds, LPCSTR format, ...)
{
    std::string checked;
    // A format that fails the check is not printed: its bytes become the text as they are, so "%s"
    // with no arguments yields "%s".
    if (!format || !CheckFormat(format, kinds.begin(), kinds.size(), checked)) {
        const std::string_view literal = SafeView(format);
        if (append)
            m_str += literal;
        else
            m_str.assign(literal);
        return;
    }
    va_list args;
    va_start(args, format);
    // The rewritten format is passed rather than the caller's, so the %I64 forms reach vsnprintf
    // in C library spelling.
    FormatList(append, checked.c_str(), args);
    va_end(args);
}

void CString::FormatV(LPCSTR format, va_list args)
{
    FormatList(false, format, args);
}

void CString::AppendFormatV(LPCSTR format, va_list args)
{
    FormatList(true, format, args);
}

void CString::FormatList(bool append, LPCSTR format, va_list args)
{
    // A null format empties the string, unless the call is appending.
    if (!format) {
        if (!append)
            Empty();
        return;
    }
    // Numbers are formatted in the "C" locale for this thread only, then the caller's locale
    // is restored: a German LC_NUMERIC must not turn 1.5 into "1,5".
    locale_t c = CLocale();
    // uselocale returns the thread's previous locale, which is put back after printing.
    locale_t old = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    va_list copy;
    // Each vsnprintf pass uses up a va_list, so every attempt works on a fresh copy and args stays
    // usable.
    va_copy(copy, args);
    char small[256];
    // The first try uses a 256-byte stack buffer. vsnprintf returns the full length needed even
    // when it truncates.
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string out;
    // An n of 256 would mean the terminator did not fit, hence the strict comparison.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        // Resizing to n gives n bytes plus the NUL std::string keeps, so size()+1 bytes of room
        // hold the whole output.
        out.resize(static_cast<size_t>(n));
        va_copy(copy, args);
        std::vsnprintf(out.data(), out.size() + 1, format, copy);
        va_end(copy);
    }
    if (c)
        uselocale(old);
    // A negative n leaves out empty, so Format clears the string and AppendFormat adds nothing.
    if (append)
        m_str += out;
    else
        m_str.swap(out);
}

BOOL CString::LoadString(UINT id)
{
    return LoadString(nullptr, id);
}

BOOL CString::LoadString(HINSTANCE module, UINT id)
{
    // Loaded into a temporary so that this string is replaced only on success; on failure it is
    // emptied instead.
    CString s;
    if (!pellix::FindString(module, id, s)) {
        Empty();
        return FALSE;
    }
    *this = std::move(s);
    return TRUE;
}

LPSTR CString::GetBuffer()
{
    return m_str.data();
}

LPSTR CString::GetBuffer(int minLength)
{
    // Only grows: a minLength at or below the current length keeps both the text and its length,
    // and growth pads with NUL bytes.
    if (minLength > GetLength())
        m_str.resize(static_cast<size_t>(minLength));
    return m_str.data();
}

LPSTR CString::GetBufferSetLength(int length)
{
    // A negative length gives an empty buffer.
    m_str.resize(static_cast<size_t>(std::max(length, 0)));
    return m_str.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // With -1 the new length is the bytes before the first NUL, searched only within the current
    // size: writing "ab\0" into GetBuffer(10) and calling ReleaseBuffer() leaves length 2.
    if (newLength < 0)
        newLength = LengthOf(::strnlen(m_str.data(), m_str.size()));
    // Truncate only shrinks, so a newLength above the size is ignored.
    Truncate(newLength);
}

void CString::Preallocate(int length)
{
    if (length > 0)
        m_str.reserve(static_cast<size_t>(length));
}

void CString::Truncate(int length)
{
    // Lengths at or above the current size, and negative lengths, change nothing.
    if (length >= 0 && length < GetLength())
        m_str.resize(static_cast<size_t>(length));
}

namespace pellix {

CString FromUtf8(std::string_view utf8)
{
    return CString(Utf8ToCp1252(utf8));
}

std::string ToUtf8(const CString& s)
{
    // View includes embedded NULs, so they are passed through the conversion too.
    return Cp1252ToUtf8(s.View());
}

std::u16string ToUtf16(const CString& s)
{
    return Cp1252ToUtf16(s.View());
}

CString FromUtf16(std::u16string_view utf16)
{
    return CString(Utf16ToCp1252(utf16));
}

} // namespace pellix
