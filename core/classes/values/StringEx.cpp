/*
 * Implements the extended string: number parsing and formatting that ignore the C locale,
 * tokenizers that remove what they return, tag-delimited data written by AddTagData and read back
 * by GetTagData and EnumerateTags, and reading and writing whole files. The counting functions run
 * the tokenizers on a copy, so the string itself stays unchanged. The id constructors load a
 * string-table text and pass it through a process-wide translation hook unless a process-wide lock
 * is set; both are atomics shared by all threads. The free ltoa and dtoa return per-thread
 * buffers, and the parsers in pellix::core back atoi and atof.
 */
#include "core/classes/values/StringEx.h"

#include "core/classes/values/DiskPath.h"

#include "platform/base/Exception.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Any nonzero value blocks translation in the id constructors.
std::atomic<int> g_translateLock{0};
std::atomic<CStringEx::TranslateHook> g_translateHook{nullptr};

// With no explicit end tag the closing tag is derived by turning every "<" into "</": "<Name>"
// gives "</Name>".
CString EndTagFor(const CString& tag, const CString& endTag)
{
    if (!endTag.IsEmpty())
        return endTag;
    CString end(tag);
    end.Replace("<", "</");
    return end;
}

// These are the six characters isspace accepts in the C locale, so skipping blanks does not depend
// on the current locale.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Fixed-point text with the given decimals; empty when it does not fit in capacity bytes.
std::string FixedText(double value, unsigned decimals, size_t capacity)
{
    // 309 integer digits, sign and point are the most a double needs before its decimals.
    const size_t need = 320 + static_cast<size_t>(std::min(decimals, 1100u));
    // The buffer is the smaller of the worst-case size and capacity; decimals are capped at 1100
    // both here and in the precision passed to to_chars.
    std::string buffer(std::min(need, capacity), '\0');
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                static_cast<int>(std::min(decimals, 1100u)));
    // Any failure, including a buffer too small for the text, comes back as an empty string.
    if (result.ec != std::errc())
        return {};
    buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
    return buffer;
}

std::string ShortestText(double value)
{
    // 64 bytes hold any shortest round-trip double text, whose longest forms run to about two
    // dozen characters such as "-2.2250738585072014e-308".
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

namespace pellix::core {

// Parses like atoi: leading blanks, one optional sign, then decimal digits up to the first other
// character; a text with no digits gives 0.
int AtoI(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The magnitude is held at INT_MAX + 1 so a negative text can still reach INT_MIN exactly:
        // "-2147483648" gives 2147483648, negated to INT_MIN, while "99999999999" stops at
        // 2147483648 and the clamp below turns it into INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // saturate, keep reading digits
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Parses like atof: blanks, one sign handled here, then whatever from_chars accepts in general
// format; a text with no number, such as "abc", gives 0, and so does a second sign as in "+-1".
double AtoF(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // from_chars takes no sign of its own here; it never looks at the locale.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return 0.0;
    double value = 0.0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    // On a range error from_chars leaves value untouched, so the result is chosen from the matched
    // text: a negative exponent, as in "1e-400", is taken as underflow and gives 0; otherwise, as
    // in "1e400", it gives infinity, and the sign is then applied.
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero, as atof does.
        const std::string_view number = text.substr(i, static_cast<size_t>(result.ptr - (text.data() + i)));
        value = number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos
            ? 0.0
            : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

} // namespace pellix::core

// --- Construction ----------------------------------------------------------------------------

CStringEx::CStringEx(UINT id)
{
    LoadString(id);
    // The hook is loaded once, so the null check and the call use the same pointer even if another
    // thread changes it in between.
    if (g_translateLock.load() == 0)
        if (TranslateHook hook = g_translateHook.load())
            hook(*this);
}

CStringEx::CStringEx(UINT id, const CString& arg) : CStringEx(id)
{
    // This runs after translation, so the "%s" markers of the translated text are the ones
    // replaced.
    Replace("%s", arg);
}

CStringEx::~CStringEx() = default;

CStringEx& CStringEx::operator=(const CString& text)
{
    CString::operator=(text);
    return *this;
}

CStringEx& CStringEx::operator=(LPCSTR text)
{
    CString::operator=(text);
    return *this;
}

void CStringEx::LockTranslate(BOOL lock)
{
    // Stores the flag, not a count: one FALSE call ends any number of TRUE calls.
    g_translateLock = lock;
}

void CStringEx::SetTranslateHook(TranslateHook hook)
{
    g_translateHook = hook;
}

// --- Tokens ----------------------------------------------------------------------------------

CString CStringEx::GetToken(const CString& separators, CString* separatorsOut)
{
    // Cleared first so that a call which finds no separator reports an empty run.
    if (separatorsOut)
        separatorsOut->Empty();
    const std::string_view text = View();
    // An empty separator set finds nothing, so the whole text becomes the token and the string is
    // left empty.
    const size_t first = separators.IsEmpty() ? std::string_view::npos : text.find_first_of(separators.View());
    if (first == std::string_view::npos) {
        CString token(*this);
        Empty();
        return token;
    }
    // The run may mix any of the separator characters: with ",;" on "a,;,b" the token is "a", the
    // run is ",;," and "b" remains.
    size_t end = text.find_first_not_of(separators.View(), first);
    if (end == std::string_view::npos)
        end = text.size();
    // A text that starts with a separator yields an empty token: ",a" gives "" and leaves "a".
    CString token(text.substr(0, first));
    if (separatorsOut)
        *separatorsOut = CString(text.substr(first, end - first));
    *this = CString(text.substr(end));
    return token;
}

CString CStringEx::GetSingleToken(char separator)
{
    const std::string_view text = View();
    // Exactly one separator is consumed, so "a,,b" yields "a", then "", then "b".
    const size_t pos = text.find(separator);
    if (pos == std::string_view::npos) {
        CString token(*this);
        Empty();
        return token;
    }
    CString token(text.substr(0, pos));
    *this = CString(text.substr(pos + 1));
    return token;
}

CStringEx CStringEx::GetTagToken(const CString& separator)
{
    const std::string_view text = View();
    // An empty separator is never "found": the whole text is the token, so loops end.
    const size_t pos = separator.IsEmpty() ? std::string_view::npos : text.find(separator.View());
    if (pos == std::string_view::npos) {
        CStringEx token(*this);
        Empty();
        return token;
    }
    CStringEx token(CString(text.substr(0, pos)));
    *this = CString(text.substr(pos + separator.View().size()));
    return token;
}

// Each token is followed by its separator run, except the token whose index equals count, whose
// run is added only with keepLastSeparators. On "a,b,c" with count 1 the result is "a,b", or
// "a,b," with keepLastSeparators. A negative count never matches an index, so the whole text comes
// back.
CString CStringEx::GetLeftTokens(const CString& separators, int count, BOOL keepLastSeparators) const
{
    CStringEx copy(*this);
    CString result;
    for (int index = 0; !copy.IsEmpty(); ++index) {
        CString run;
        result += copy.GetToken(separators, &run);
        if (index == count) {
            if (keepLastSeparators)
                result += run;
            break;
        }
        result += run;
    }
    return result;
}

int CStringEx::GetNToken(const CString& separators) const
{
    CStringEx copy(*this);
    int count = 0;
    // Each GetToken call removes at least one character or empties the copy, so the loop ends.
    // Empty tokens are not counted: ",a" counts 1.
    while (!copy.IsEmpty())
        if (!copy.GetToken(separators).IsEmpty())
            ++count;
    return count;
}

int CStringEx::GetNToken(char ch) const
{
    const std::string_view text = View();
    int runs = 0;
    // Counting starts at index 1, so a run that opens the text is skipped: with ',' the text
    // "a,,b,c" counts 2 and ",a" counts 0.
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == ch && text[i - 1] != ch)
            ++runs;
    return runs;
}

int CStringEx::GetSingleTokenCount(char separator) const
{
    CStringEx copy(*this);
    int count = 0;
    // A trailing separator adds no empty token, because the copy is already empty at that point:
    // "a,b," counts 2, while "a,,b" counts 3.
    while (!copy.IsEmpty()) {
        copy.GetSingleToken(separator);
        ++count;
    }
    return count;
}

int CStringEx::GetTagTokenCount(const CString& separator) const
{
    CStringEx copy(*this);
    int count = 0;
    // With an empty separator the first call takes the whole text, so a non-empty text counts 1.
    while (!copy.IsEmpty()) {
        copy.GetTagToken(separator);
        ++count;
    }
    return count;
}

int CStringEx::GetNTagToken(const CString& separator) const
{
    const std::string_view text = View();
    const std::string_view sep = separator.View();
    // An empty separator would match at every position, so it is counted as none.
    if (sep.empty())
        return 0;
    int count = 0;
    // The next search starts after the end of the match, so "aaaa" with "aa" counts 2, not 3.
    for (size_t pos = text.find(sep); pos != std::string_view::npos; pos = text.find(sep, pos + sep.size()))
        ++count;
    return count;
}

// --- Tag data --------------------------------------------------------------------------------

int CStringEx::AddTagData(int value, const CString& tag, const CString& endTag)
{
    // The number is formatted in this thread's ltoa buffer and turned into a CString before any
    // further call on the thread can reuse that buffer.
    return AddTagData(CString(::ltoa(value)), tag, endTag);
}

int CStringEx::AddTagData(const CString& value, const CString& tag, const CString& endTag)
{
    *this += tag;
    *this += value;
    *this += EndTagFor(tag, endTag);
    // Always returns 1; the text only grows.
    return 1;
}

int CStringEx::AddTagData(LPCSTR value, const CString& tag, const CString& endTag)
{
    return AddTagData(CString(value), tag, endTag);
}

CStringEx CStringEx::GetTagData(const CString& tag, const CString& endTag) const
{
    const std::string_view text = View();
    // Only the first occurrence of the tag is used.
    const size_t open = text.find(tag.View());
    if (open == std::string_view::npos)
        return CStringEx();
    const size_t start = open + tag.View().size();
    const CString end = EndTagFor(tag, endTag);
    const size_t close = text.find(end.View(), start);
    // A missing end tag makes the data run to the end of the text.
    if (close == std::string_view::npos)
        return CStringEx(CString(text.substr(start)));
    return CStringEx(CString(text.substr(start, close - start)));
}

int CStringEx::GetTagDataEx(BYTE& value, const CString& tag, const CString& endTag) const
{
    // Only the low byte of the int is kept: "300" gives 44 and "-1" gives 255.
    value = static_cast<BYTE>(GetTagData(tag, endTag).atoi());
    return 1;
}

int CStringEx::GetTagDataEx(int& value, const CString& tag, const CString& endTag) const
{
    value = GetTagData(tag, endTag).atoi();
    return 1;
}

int CStringEx::GetTagDataEx(UINT& value, const CString& tag, const CString& endTag) const
{
    // Negative numbers wrap around: "-1" gives 4294967295.
    value = static_cast<UINT>(GetTagData(tag, endTag).atoi());
    return 1;
}

int CStringEx::GetTagDataEx(double& value, const CString& tag, const CString& endTag) const
{
    // A double keeps its fraction ("0.75" is 0.75, not 0).
    value = GetTagData(tag, endTag).atof();
    return 1;
}

int CStringEx::GetTagDataEx(CString& value, const CString& tag, const CString& endTag) const
{
    value = GetTagData(tag, endTag);
    return 1;
}

// Finds the first "<" at or after position, takes everything up to the next ">" as the tag name,
// and takes the value up to the first "</name>" after that; any text between pairs is skipped. On
// "<a>1</a><b>2</b>" from position 0 it yields "a" and "1" and moves position to 4 + 1 + 3 = 8,
// where "<b>" starts.
int CStringEx::EnumerateTags(int& position, CString& tag, CString& value) const
{
    const std::string_view text = View();
    if (position < 0 || static_cast<size_t>(position) >= text.size())
        return 0;
    const size_t open = text.find('<', static_cast<size_t>(position));
    if (open == std::string_view::npos)
        return 0;
    const size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos)
        return 0;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    tag = CString(name);
    const std::string endTag = "</" + std::string(name) + ">";
    const size_t end = text.find(endTag, close + 1);
    // By this point tag has already been overwritten, while position and value keep their old
    // contents.
    if (end == std::string_view::npos)
        return 0;
    value = CString(text.substr(close + 1, end - close - 1));
    // The new position lies past the end tag: the end tag's start plus the name and the three
    // characters of "</" and ">".
    position = static_cast<int>(end + name.size() + 3);
    return 1;
}

// --- Search ----------------------------------------------------------------------------------

int CStringEx::FindNoCase(LPCSTR text, int start) const
{
    // Both sides are lowercased copies, so the string keeps its case; a null text searches for the
    // empty string, and a negative start counts as 0.
    CString haystack(*this);
    CString needle(text ? text : "");
    haystack.MakeLower();
    needle.MakeLower();
    return haystack.Find(needle, std::max(start, 0));
}

int CStringEx::ReverseFind(char ch) const
{
    return CString::ReverseFind(ch);
}

int CStringEx::ReverseFind(LPCSTR text) const
{
    const std::string_view needle(text ? text : "");
    // A null or empty needle, or one longer than the text, gives -1.
    if (needle.empty() || needle.size() > View().size())
        return -1;
    const size_t pos = View().rfind(needle);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int CStringEx::ReverseFindOneOf(LPCSTR characters, int end) const
{
    std::string_view text = View();
    // end is clamped into 0..length: end 3 on "a.b.c" with "." searches "a.b" and returns 1, while
    // a negative end other than -1 searches nothing.
    if (end != -1)
        text = text.substr(0, static_cast<size_t>(std::clamp(end, 0, static_cast<int>(text.size()))));
    const size_t pos = text.find_last_of(characters ? characters : "");
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

DWORD CStringEx::CountChar(char ch) const
{
    return static_cast<DWORD>(std::count(View().begin(), View().end(), ch));
}

int CStringEx::GetCount(char ch) const
{
    return static_cast<int>(CountChar(ch));
}

CString CStringEx::Right(int count) const
{
    // A count beyond the length returns the whole text, and a negative count returns an empty one.
    if (count >= GetLength())
        return *this;
    return CString::Right(std::max(count, 0));
}

// --- Numbers ---------------------------------------------------------------------------------

CStringEx& CStringEx::_ltoa(LONG value)
{
    return _lltoa(value);
}

CStringEx& CStringEx::_lltoa(__int64 value)
{
    // 24 bytes cover the longest 64-bit text, "-9223372036854775808" at 20 characters.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    *this = CString(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
    return *this;
}

CStringEx& CStringEx::_dtoa(double value, UINT decimals)
{
    // npos lifts the capacity limit, so the buffer is FixedText's own worst-case size; if to_chars
    // still fails, the shortest exact form is used.
    std::string text = FixedText(value, decimals, std::string::npos);
    *this = CString(text.empty() ? ShortestText(value) : std::move(text));
    return *this;
}

CStringEx CStringEx::ltoa(LONG value)
{
    return CStringEx()._ltoa(value);
}

CStringEx CStringEx::lltoa(__int64 value)
{
    return CStringEx()._lltoa(value);
}

CStringEx CStringEx::dtoa(double value, UINT decimals)
{
    return CStringEx()._dtoa(value, decimals);
}

double CStringEx::atof() const
{
    return pellix::core::AtoF(View());
}

int CStringEx::atoi() const
{
    return pellix::core::AtoI(View());
}

char* ltoa(__int64 value)
{
    // The returned pointer is this thread's buffer; calls on other threads do not touch it.
    thread_local char buffer[40];
    // One byte is held back for the terminator written after the digits.
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<long long>(value));
    *result.ptr = '\0';
    return buffer;
}

char* dtoa(double value, UINT decimals)
{
    thread_local char buffer[100];
    // With 99 bytes available, a longer text, such as 1e100 with 2 decimals at 104 characters,
    // comes back empty and is replaced by the shortest form "1e+100".
    std::string text = FixedText(value, decimals, sizeof buffer - 1);
    if (text.empty())
        text = ShortestText(value);
    // The shortest form fits in the buffer; the min keeps the copy within the buffer in every
    // case.
    const size_t n = std::min(text.size(), sizeof buffer - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return buffer;
}

// --- Files -----------------------------------------------------------------------------------

namespace {

// errno is mapped to an OS error, and from there to the exception's cause; nothing is shown unless
// report is set.
void Report(int error, const CString& path, BOOL report)
{
    if (!report)
        return;
    const LONG osError = pellix::core::OsErrorFromErrno(error);
    CFileException exception(CFileException::OsErrorToException(osError), osError, path);
    exception.ReportError();
}

} // namespace

BOOL CStringEx::ReadFromFile(const CString& path, BOOL report)
{
    // Emptied first, so every failure path leaves an empty text.
    Empty();
    const std::string diskPath = pellix::core::DiskPath(path);
    const int fd = ::open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Report(errno, path, report);
        return FALSE;
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // An interrupted read is retried, not reported.
            if (errno == EINTR)
                continue;
            // errno is saved before close, which may change it.
            const int error = errno;
            ::close(fd);
            Report(error, path, report);
            return FALSE;
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    // The text ends at the first NUL, as a C string read of the file would.
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    *this = CString(std::move(bytes));
    return TRUE;
}

BOOL CStringEx::WriteToFile(const CString& path, BOOL report) const
{
    // A link in the file's place is replaced, never written through: nothing says which file it
    // may end at.
    const int error = pellix::core::ReplaceFileContents(pellix::core::DiskPath(path), View());
    // A nonzero result is an errno value, passed to Report the same way as the read errors.
    if (error) {
        Report(error, path, report);
        return FALSE;
    }
    return TRUE;
}
