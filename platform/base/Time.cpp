/*
 * Implements OLE-style DATE values (days counted from 1899-12-30, with the time of day as a
 * fraction) together with their spans, CTime/CTimeSpan over time_t, tick and performance clocks,
 * and conversions between SYSTEMTIME, FILETIME, time_t and DATE. Day-number arithmetic comes from
 * DaysFromCivil/CivilFromDays. PartsToDate and DateToParts convert between a DATE and broken-down
 * parts, and ToLinear/FromLinear put dates before day 0 on a continuous scale for comparison and
 * arithmetic. Formatting of the fixed strftime forms is done by hand, except for
 * COleDateTime::Format(flags), which uses the C locale functions. Parsing tries the fixed forms
 * before the locale's own. A status of valid, invalid or null travels through every operation, and
 * null takes precedence over invalid.
 */
#include "platform/base/Time.h"

#include "platform/base/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// DATE limits: the days 0100-01-01 (counted backwards, so its times lie below -657434) to
// 9999-12-31.
constexpr double kMinDate = -657435.0;
// Both limits are exclusive in DateInRange.
constexpr double kMaxDate = 2958466.0;
// COleDateTimeSpan marks any span whose magnitude exceeds this as invalid.
constexpr double kMaxSpanDays = 3615897.0;
// DaysFromCivil returns 0 for 1970-01-01, so adding this turns its day counts into DATE days;
// 1899-12-30 gives -25569 + 25569 = 0.
constexpr int64_t kUnixEpochSerial = 25569; // 1970-01-01 as a DATE day number

// Broken-down local date and time.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int dayOfWeek = 0; // 0 = Sunday
    int dayOfYear = 0; // 1-based
};

// Gregorian rule: 1900 is not a leap year and 2000 is.
bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must already lie in 1..12. ValidParts and the other callers test the month before they
    // reach this, thanks to short-circuit order.
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // Shifting the year to start in March puts the leap day at the end of the year. For
    // 1970-01-01: y becomes 1969, era = 4, yoe = 369, doy = (153·10+2)/5 = 306, doe = 134685 + 92
    // − 3 + 306 = 135080, and 4·146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d)
{
    // Inverse of DaysFromCivil. For z = 0: z = 719468, era = 4, doe = 135080, yoe = 369, doy =
    // 306, mp = 10, d = 1, m = 1, and y = 369 + 1600 + 1 = 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool ValidParts(int y, int mo, int d, int h, int mi, int s)
{
    // Years are limited to 100..9999, the range DATE covers; leap seconds (60) are refused.
    return y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0
        && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
}

bool PartsToDate(int y, int mo, int d, int h, int mi, int s, DATE& out)
{
    if (!ValidParts(y, mo, d, h, mi, s))
        return false;
    const int64_t serial = DaysFromCivil(y, mo, d) + kUnixEpochSerial;
    const double time = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before day 0, days count backwards but the time fraction still counts forwards, so it is
    // subtracted: 1899-12-29 12:00 gives serial −1 and −1 − 0.5 = −1.5.
    out = serial >= 0 ? static_cast<double>(serial) + time : static_cast<double>(serial) - time;
    return true;
}

bool DateInRange(DATE dt) { return dt > kMinDate && dt < kMaxDate; } // false for NaN

// Rounds to the nearest second; 23:59:59.6 carries into the next day.
bool DateToParts(DATE dt, Parts& p)
{
    if (!DateInRange(dt))
        return false;
    // trunc and fabs read the fraction as the time of day for negative values too: −1.5 gives day
    // −1 and 43200 seconds, which is 12:00.
    const double whole = std::trunc(dt);
    int64_t days = static_cast<int64_t>(whole);
    int64_t secs = std::llround(std::fabs(dt - whole) * 86400.0);
    // Rounding can reach a full day; the carry moves to the following calendar day, and for
    // negative values ++days is exactly that day.
    if (secs >= 86400) {
        secs -= 86400;
        ++days;
    }
    int64_t y;
    CivilFromDays(days - kUnixEpochSerial, y, p.month, p.day);
    // A carry just below kMaxDate can push the year past 9999, which is refused here.
    if (y < 100 || y > 9999)
        return false;
    p.year = static_cast<int>(y);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    // Day 0 (1899-12-30) was a Saturday.
    p.dayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7);
    // Day of year is 1 plus the distance from this year's 1 January, counted in DATE days.
    p.dayOfYear = static_cast<int>(days - (DaysFromCivil(y, 1, 1) + kUnixEpochSerial)) + 1;
    return true;
}

// Dates before 1899-12-30 count days backwards but time forwards; arithmetic needs a
// continuous scale.
double ToLinear(DATE dt)
{
    if (dt >= 0)
        return dt;
    const double whole = std::trunc(dt);
    // −1.25 (1899-12-29 06:00) becomes −1 + 0.25 = −0.75, six hours after that day's start at −1.
    return whole + (whole - dt);
}

DATE FromLinear(double x)
{
    if (x >= 0)
        return x;
    // Inverse of ToLinear: −0.75 gives floor −1, frac 0.25, and −1.25. Whole days are returned
    // unchanged.
    const double whole = std::floor(x);
    const double frac = x - whole;
    return frac == 0.0 ? whole : whole - frac;
}

COleDateTime::DateTimeStatus StatusOf(DATE dt)
{
    return DateInRange(dt) ? COleDateTime::valid : COleDateTime::invalid;
}

// localtime_r is the POSIX reentrant form; a false return means the time could not be converted.
bool LocalTm(time_t t, struct tm& out) { return localtime_r(&t, &out) != nullptr; }

Parts PartsFromTm(const struct tm& tm)
{
    Parts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    p.dayOfWeek = tm.tm_wday;
    p.dayOfYear = tm.tm_yday + 1;
    return p;
}

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March", "April", "May", "June", "July",
                                     "August", "September", "October", "November", "December"};

void AppendNumber(std::string& out, long long v, int width, bool pad)
{
    char buf[32];
    // With pad, %0*lld zero-fills to width (width 0 adds nothing); without it the width is
    // ignored.
    if (pad)
        std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    else
        std::snprintf(buf, sizeof buf, "%lld", v);
    out += buf;
}

// The strftime forms in the C locale, computed by hand so that no locale can change them.
std::string FormatParts(const Parts& p, const char* fmt, bool utc)
{
    std::string out;
    if (!fmt)
        return out;
    for (const char* c = fmt; *c; ++c) {
        if (*c != '%') {
            out += *c;
            continue;
        }
        ++c;
        bool pad = true;
        // A '#' after '%' turns off zero padding for numeric forms, so %#d prints 5 rather than
        // 05.
        if (*c == '#') {
            pad = false;
            ++c;
        }
        // Maps hours 0 and 12 to 12 and hour 13 to 1.
        const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        switch (*c) {
        case '\0':
            // A '%' at the very end of the format adds nothing.
            return out;
        case '%': out += '%'; break;
        case 'a': out.append(kDayNames[p.dayOfWeek], 3); break;
        case 'A': out += kDayNames[p.dayOfWeek]; break;
        case 'b':
        case 'h': out.append(kMonthNames[p.month - 1], 3); break;
        case 'B': out += kMonthNames[p.month - 1]; break;
        case 'c':
            // %c, %x and %X expand through fixed C-locale forms by calling this function again, so
            // no locale can change them.
            out += FormatParts(p, "%m/%d/%y %H:%M:%S", utc);
            break;
        case 'd': AppendNumber(out, p.day, 2, pad); break;
        case 'e': AppendNumber(out, p.day, pad ? 2 : 0, false); break;
        case 'H': AppendNumber(out, p.hour, 2, pad); break;
        case 'I': AppendNumber(out, hour12, 2, pad); break;
        case 'j': AppendNumber(out, p.dayOfYear, 3, pad); break;
        case 'm': AppendNumber(out, p.month, 2, pad); break;
        case 'M': AppendNumber(out, p.minute, 2, pad); break;
        case 'p': out += p.hour < 12 ? "AM" : "PM"; break;
        case 'S': AppendNumber(out, p.second, 2, pad); break;
        case 'w': AppendNumber(out, p.dayOfWeek, 1, false); break;
        case 'x': out += FormatParts(p, "%m/%d/%y", utc); break;
        case 'X': out += FormatParts(p, "%H:%M:%S", utc); break;
        case 'y': AppendNumber(out, p.year % 100, 2, pad); break;
        case 'Y': AppendNumber(out, p.year, 4, pad); break;
        case 'z':
        case 'Z':
            // Local formatting has no offset to show, so %z and %Z produce nothing unless utc is
            // set.
            if (utc)
                out += *c == 'z' ? "+0000" : "UTC";
            break;
        default:
            // Unknown forms stay as written.
            out += '%';
            out += *c;
            break;
        }
    }
    return out;
}

struct SpanParts {
    long long days, hours, minutes, seconds;
};

SpanParts SplitSeconds(long long total)
{
    // Division truncates toward zero, so every part of a negative total is zero or negative: −90
    // gives 0 days, 0 hours, −1 minute and −30 seconds.
    return {total / 86400, total / 3600 % 24, total / 60 % 60, total % 60};
}

std::string FormatSpan(const SpanParts& s, const char* fmt)
{
    std::string out;
    if (!fmt)
        return out;
    for (const char* c = fmt; *c; ++c) {
        if (*c != '%') {
            out += *c;
            continue;
        }
        ++c;
        switch (*c) {
        case '\0': return out;
        case '%': out += '%'; break;
        // Days are not padded because a span may have any number of them.
        case 'D': AppendNumber(out, s.days, 0, false); break;
        case 'H': AppendNumber(out, s.hours, 2, true); break;
        case 'M': AppendNumber(out, s.minutes, 2, true); break;
        case 'S': AppendNumber(out, s.seconds, 2, true); break;
        default:
            out += '%';
            out += *c;
            break;
        }
    }
    return out;
}

// --- parsing -----------------------------------------------------------------------------------

struct Cursor {
    const char* p;
    bool Number(int& v, int maxDigits)
    {
        int n = 0;
        v = 0;
        // Reads at most maxDigits digits and fails if it read none, or if a further digit follows,
        // so "123" with a limit of 2 is refused rather than split.
        while (n < maxDigits && *p >= '0' && *p <= '9') {
            v = v * 10 + (*p - '0');
            ++p;
            ++n;
        }
        return n > 0 && !(*p >= '0' && *p <= '9');
    }
    int DigitsAhead() const
    {
        int n = 0;
        // Counts digits without consuming them, so the caller can choose a form before reading.
        while (p[n] >= '0' && p[n] <= '9')
            ++n;
        return n;
    }
    bool Eat(char c)
    {
        if (*p != c)
            return false;
        ++p;
        return true;
    }
    void Blanks()
    {
        while (*p == ' ' || *p == '\t')
            ++p;
    }
};

int ExpandYear(int y, int digits)
{
    // For example, 29 gives 2029 and 30 gives 1930.
    if (digits > 2)
        return y;
    // Two-digit years: 00-29 are this century, 30-99 the last one.
    return y < 30 ? 2000 + y : 1900 + y;
}

bool ParseTime(Cursor& c, int& h, int& mi, int& s)
{
    s = 0;
    // The hour takes one or two digits; minutes, and seconds when present, need exactly two, so
    // "9:05" parses and "9:5" fails. Ranges such as 25:00 are left for SetDateTime to refuse.
    if (!c.Number(h, 2) || !c.Eat(':') || c.DigitsAhead() != 2 || !c.Number(mi, 2))
        return false;
    if (c.Eat(':') && (c.DigitsAhead() != 2 || !c.Number(s, 2)))
        return false;
    return true;
}

// Our fixed forms; `hasDate`/`hasTime` say which parts were present.
bool ParseFixed(const char* text, Parts& p, bool& hasDate, bool& hasTime)
{
    Cursor c{text};
    c.Blanks();
    hasDate = hasTime = false;
    p = Parts{};
    // Defaults are day 0 at midnight, so text holding only a time yields a DATE between 0 and 1.
    p.year = 1899;
    p.month = 12;
    p.day = 30;
    const char* start = c.p;
    const int lead = c.DigitsAhead();
    int a = 0, b = 0, y = 0;
    // Four leading digits followed by '-' select yyyy-mm-dd; month and day then take one or two
    // digits.
    if (lead == 4 && c.Number(y, 4) && c.Eat('-')) {
        // ISO: yyyy-mm-dd
        if (!c.Number(b, 2) || !c.Eat('-') || !c.Number(a, 2))
            return false;
        p.year = y;
        p.month = b;
        p.day = a;
        hasDate = true;
        // A 'T' between date and time is skipped; a date with nothing after it still parses.
        if (*c.p == 'T')
            ++c.p;
    } else {
        // Number has already consumed the year digits, so the cursor rewinds before the next form
        // is tried.
        c.p = start;
        if (lead >= 1 && lead <= 2 && c.Number(a, 2) && c.Eat('.')) {
            // d.m.yyyy
            if (!c.Number(b, 2) || !c.Eat('.'))
                return false;
            const int digits = c.DigitsAhead();
            // Only two-digit or four-digit years are accepted; the Number call below cannot fail
            // after this check, so its result is not tested.
            if (digits != 2 && digits != 4)
                return false;
            c.Number(y, 4);
            p.day = a;
            p.month = b;
            p.year = ExpandYear(y, digits);
            hasDate = true;
        } else {
            c.p = start;
        }
    }
    c.Blanks();
    if (*c.p) {
        if (!ParseTime(c, p.hour, p.minute, p.second))
            return false;
        hasTime = true;
        c.Blanks();
    }
    // The whole text must be used up apart from trailing blanks, and blank text fails because it
    // holds neither part.
    return *c.p == '\0' && (hasDate || hasTime);
}

// The user locale's forms through the C library (LC_TIME as the program set it).
bool ParseLocale(const char* text, Parts& p, bool& hasDate, bool& hasTime)
{
    static const struct {
        const char* fmt;
        bool date, time;
    } kForms[] = {{"%x %X", true, true}, {"%x %H:%M", true, true}, {"%x", true, false}, {"%X", false, true}};
    // Forms are tried in order, and a form counts only if all text after it is blanks; otherwise
    // the next form is tried.
    for (const auto& f : kForms) {
        struct tm tm {};
        tm.tm_year = -1;
        const char* end = strptime(text, f.fmt, &tm);
        if (!end)
            continue;
        while (*end == ' ' || *end == '\t')
            ++end;
        if (*end)
            continue;
        p = Parts{};
        // Parts a form does not read take the same defaults as ParseFixed: day 0 and midnight.
        p.year = f.date ? tm.tm_year + 1900 : 1899;
        p.month = f.date ? tm.tm_mon + 1 : 12;
        p.day = f.date ? tm.tm_mday : 30;
        p.hour = f.time ? tm.tm_hour : 0;
        p.minute = f.time ? tm.tm_min : 0;
        p.second = f.time ? tm.tm_sec : 0;
        hasDate = f.date;
        hasTime = f.time;
        return true;
    }
    return false;
}

CString ToCString(const std::string& s) { return CString(std::string_view(s)); }

} // namespace

// --- COleDateTime ------------------------------------------------------------------------------

COleDateTime::COleDateTime(DATE dt) noexcept : m_dt(dt), m_status(StatusOf(dt)) {}

COleDateTime::COleDateTime(const SYSTEMTIME& st) noexcept { *this = st; }

COleDateTime::COleDateTime(const CTime& t) noexcept { *this = t; }

// The FILETIME drops to whole seconds and then goes through the time_t constructor, so it is read
// as local time.
COleDateTime::COleDateTime(const FILETIME& ft) noexcept : COleDateTime(pellix::UnixFromFileTime(ft)) {}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

// Goes through CTime, so t becomes local clock time, and years before 100 end up invalid.
COleDateTime::COleDateTime(time_t t) noexcept { *this = CTime(t); }

COleDateTime COleDateTime::GetCurrentTime() noexcept
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return COleDateTime(st);
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept
{
    // Milliseconds are always 0, and the day of the week is 0-based from Sunday.
    return m_status == valid && VariantTimeToSystemTime(m_dt, &st);
}

bool COleDateTime::GetAsTime(time_t& t) const noexcept
{
    Parts p;
    if (m_status != valid || !DateToParts(m_dt, p))
        return false;
    struct tm tm {};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // tm_isdst −1 lets mktime decide daylight saving for the local parts, and a result of −1 is
    // read as failure.
    tm.tm_isdst = -1;
    t = mktime(&tm);
    return t != static_cast<time_t>(-1);
}

#define PELLIX_DATE_PART(name, field)                                                                  \
    int COleDateTime::name() const noexcept                                                            \
    {                                                                                                  \
        Parts p;                                                                                       \
        return m_status == valid && DateToParts(m_dt, p) ? p.field : AFX_OLE_DATETIME_ERROR;           \
    }
// Null or invalid objects, and values DateToParts refuses, give AFX_OLE_DATETIME_ERROR.
PELLIX_DATE_PART(GetYear, year)
PELLIX_DATE_PART(GetMonth, month)
PELLIX_DATE_PART(GetDay, day)
PELLIX_DATE_PART(GetHour, hour)
PELLIX_DATE_PART(GetMinute, minute)
PELLIX_DATE_PART(GetSecond, second)
PELLIX_DATE_PART(GetDayOfYear, dayOfYear)
#undef PELLIX_DATE_PART

int COleDateTime::GetDayOfWeek() const noexcept
{
    Parts p;
    // Adding 1 gives 1 for Sunday through 7 for Saturday.
    return m_status == valid && DateToParts(m_dt, p) ? p.dayOfWeek + 1 : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
{
    DATE dt;
    if (PartsToDate(nYear, nMonth, nDay, nHour, nMin, nSec, dt)) {
        m_dt = dt;
        m_status = valid;
        return 0;
    }
    // Failure leaves 0.0 marked invalid and returns 1; success returns 0.
    m_dt = 0.0;
    m_status = invalid;
    return 1;
}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay) noexcept
{
    return SetDateTime(nYear, nMonth, nDay, 0, 0, 0);
}

int COleDateTime::SetTime(int nHour, int nMin, int nSec) noexcept
{
    // Using day 0 keeps the value a pure fraction of a day.
    return SetDateTime(1899, 12, 30, nHour, nMin, nSec);
}

COleDateTime& COleDateTime::operator=(DATE dt) noexcept
{
    m_dt = dt;
    m_status = StatusOf(dt);
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st) noexcept
{
    DATE dt;
    if (SystemTimeToVariantTime(&st, &dt)) {
        m_dt = dt;
        m_status = valid;
    } else {
        m_dt = 0.0;
        m_status = invalid;
    }
    return *this;
}

COleDateTime& COleDateTime::operator=(const CTime& t) noexcept
{
    struct tm tm {};
    // The CTime is read as local time; a failed conversion or a year below 100 makes the object
    // invalid.
    if (!t.GetLocalTm(&tm)) {
        m_dt = 0.0;
        m_status = invalid;
        return *this;
    }
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return *this;
}

bool COleDateTime::operator==(const COleDateTime& o) const noexcept
{
    if (m_status == valid && o.m_status == valid)
        return m_dt == o.m_dt;
    return m_status == o.m_status;
}

bool COleDateTime::operator<(const COleDateTime& o) const noexcept
{
    // Compares on the linear scale, so −1.25 (06:00) is less than −1.5 (12:00) on the same day. If
    // either side is not valid, the result is false.
    return m_status == valid && o.m_status == valid && ToLinear(m_dt) < ToLinear(o.m_dt);
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const noexcept
{
    COleDateTime r;
    // Null takes precedence over invalid, which takes precedence over a computed value.
    if (m_status == null || span.m_status == COleDateTimeSpan::null) {
        r.m_status = null;
        return r;
    }
    if (m_status != valid || span.m_status != COleDateTimeSpan::valid) {
        r.m_status = invalid;
        return r;
    }
    // Assigning the DATE recomputes the status, so a result outside the DATE range is invalid. For
    // example, −1.25 plus half a day is linear −0.25, which returns as −1.75 (18:00).
    r = FromLinear(ToLinear(m_dt) + span.m_span);
    return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const noexcept
{
    return *this + (-span);
}

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& span) noexcept
{
    return *this = *this + span;
}

COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan& span) noexcept
{
    return *this = *this - span;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& o) const noexcept
{
    COleDateTimeSpan r;
    if (m_status == null || o.m_status == null)
        r.m_status = COleDateTimeSpan::null;
    else if (m_status != valid || o.m_status != valid)
        r.m_status = COleDateTimeSpan::invalid;
    else
        r = ToLinear(m_dt) - ToLinear(o.m_dt);
    return r;
}

CString COleDateTime::Format(LPCSTR pFormat) const
{
    if (m_status == null)
        return CString();
    Parts p;
    if (m_status != valid || !DateToParts(m_dt, p))
        return CString("Invalid DateTime");
    return ToCString(FormatParts(p, pFormat, false));
}

CString COleDateTime::Format(DWORD dwFlags, LCID) const
{
    if (m_status == null)
        return CString();
    Parts p;
    if (m_status != valid || !DateToParts(m_dt, p))
        return CString("Invalid DateTime");
    const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
    const bool dayZero = p.year == 1899 && p.month == 12 && p.day == 30;
    const char* form = "%x %X";
    // VAR_DATEVALUEONLY wins over VAR_TIMEVALUEONLY. Without flags, midnight prints only the date
    // and day 0 prints only the time. Unlike the other Format, this one uses the C library's
    // strftime with the current LC_TIME; the LCID is ignored.
    if ((dwFlags & VAR_DATEVALUEONLY) || (midnight && !(dwFlags & VAR_TIMEVALUEONLY)))
        form = "%x";
    else if ((dwFlags & VAR_TIMEVALUEONLY) || dayZero)
        form = "%X";
    struct tm tm {};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_wday = p.dayOfWeek;
    tm.tm_yday = p.dayOfYear - 1;
    tm.tm_isdst = -1;
    char buf[128];
    const size_t n = strftime(buf, sizeof buf, form, &tm);
    // strftime returns 0 when the text does not fit in buf, which gives an empty string.
    return CString(buf, static_cast<int>(n));
}

bool COleDateTime::ParseDateTime(LPCSTR lpszDate, DWORD dwFlags, LCID) noexcept
{
    // Cleared first, so every failure leaves 0.0 marked invalid.
    m_dt = 0.0;
    m_status = invalid;
    if (!lpszDate)
        return false;
    Parts p;
    bool hasDate = false, hasTime = false;
    // Fixed forms are tried before the locale's, so yyyy-mm-dd and d.m.yyyy are read the same in
    // every locale.
    if (!ParseFixed(lpszDate, p, hasDate, hasTime) && !ParseLocale(lpszDate, p, hasDate, hasTime))
        return false;
    if (dwFlags & VAR_DATEVALUEONLY)
        p.hour = p.minute = p.second = 0;
    if (dwFlags & VAR_TIMEVALUEONLY) {
        p.year = 1899;
        p.month = 12;
        p.day = 30;
    }
    // Ranges are checked only here, by SetDateTime through ValidParts.
    return SetDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second) == 0;
}

// --- COleDateTimeSpan ----------------------------------------------------------------------------

COleDateTimeSpan::COleDateTimeSpan(double dblSpanSrc) noexcept { *this = dblSpanSrc; }

COleDateTimeSpan::COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
{
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

// For example, (1, 12, 0, 0) gives 1.5 days; negative parts reduce the total.
void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
{
    *this = lDays + (static_cast<double>(nHours) * 3600.0 + nMins * 60.0 + nSecs) / 86400.0;
}

COleDateTimeSpan& COleDateTimeSpan::operator=(double dblSpanSrc) noexcept
{
    m_span = dblSpanSrc;
    m_status = std::fabs(dblSpanSrc) <= kMaxSpanDays ? valid : invalid; // NaN: invalid
    return *this;
}

namespace {
// Rounds to the nearest second: 1.5 days is 129600 seconds, so GetDays is 1 and GetHours is 12.
long long SpanSeconds(double days) { return std::llround(days * 86400.0); }
} // namespace

LONG COleDateTimeSpan::GetDays() const noexcept
{
    return static_cast<LONG>(SplitSeconds(SpanSeconds(m_span)).days);
}

LONG COleDateTimeSpan::GetHours() const noexcept
{
    return static_cast<LONG>(SplitSeconds(SpanSeconds(m_span)).hours);
}

LONG COleDateTimeSpan::GetMinutes() const noexcept
{
    return static_cast<LONG>(SplitSeconds(SpanSeconds(m_span)).minutes);
}

LONG COleDateTimeSpan::GetSeconds() const noexcept
{
    return static_cast<LONG>(SplitSeconds(SpanSeconds(m_span)).seconds);
}

namespace {
// Same precedence as for dates: null before invalid.
COleDateTimeSpan::DateTimeSpanStatus Combine(COleDateTimeSpan::DateTimeSpanStatus a,
                                             COleDateTimeSpan::DateTimeSpanStatus b)
{
    if (a == COleDateTimeSpan::null || b == COleDateTimeSpan::null)
        return COleDateTimeSpan::null;
    if (a != COleDateTimeSpan::valid || b != COleDateTimeSpan::valid)
        return COleDateTimeSpan::invalid;
    return COleDateTimeSpan::valid;
}
} // namespace

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& o) const noexcept
{
    COleDateTimeSpan r;
    const auto st = Combine(m_status, o.m_status);
    if (st == valid)
        r = m_span + o.m_span;
    else
        r.m_status = st;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& o) const noexcept
{
    return *this + (-o);
}

COleDateTimeSpan& COleDateTimeSpan::operator+=(const COleDateTimeSpan& o) noexcept
{
    return *this = *this + o;
}

COleDateTimeSpan& COleDateTimeSpan::operator-=(const COleDateTimeSpan& o) noexcept
{
    return *this = *this - o;
}

COleDateTimeSpan COleDateTimeSpan::operator-() const noexcept
{
    // The status is copied unchanged, so negating an invalid or null span keeps that status.
    COleDateTimeSpan r(*this);
    r.m_span = -m_span;
    return r;
}

bool COleDateTimeSpan::operator==(const COleDateTimeSpan& o) const noexcept
{
    if (m_status == valid && o.m_status == valid)
        return m_span == o.m_span;
    return m_status == o.m_status;
}

bool COleDateTimeSpan::operator<(const COleDateTimeSpan& o) const noexcept
{
    // False whenever either side is not valid.
    return m_status == valid && o.m_status == valid && m_span < o.m_span;
}

CString COleDateTimeSpan::Format(LPCSTR pFormat) const
{
    if (m_status == null)
        return CString();
    if (m_status != valid)
        return CString("Invalid DateTimeSpan");
    // Negative spans format with negative parts, following SplitSeconds.
    return ToCString(FormatSpan(SplitSeconds(SpanSeconds(m_span)), pFormat));
}

// --- CTimeSpan / CTime -------------------------------------------------------------------------

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
    : m_timeSpan(static_cast<time_t>(lDays) * 86400 + static_cast<time_t>(nHours) * 3600
                 + static_cast<time_t>(nMins) * 60 + nSecs)
{
}

CString CTimeSpan::Format(LPCSTR pFormat) const
{
    return ToCString(FormatSpan(SplitSeconds(m_timeSpan), pFormat));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) noexcept
{
    // The C library normalises out-of-range parts silently; the platform refuses them.
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > DaysInMonth(nYear, nMonth) || nHour < 0
        || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59) {
        // −1 also marks the case where mktime fails.
        m_time = -1;
        return;
    }
    struct tm tm {};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    // nDST becomes tm_isdst: negative lets mktime decide, positive forces daylight saving, zero
    // forces standard time.
    tm.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
    m_time = mktime(&tm);
}

CTime::CTime(const SYSTEMTIME& st, int nDST) noexcept
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

// Fractions of a second are dropped (rounding down), and the DST argument is ignored.
CTime::CTime(const FILETIME& ft, int) noexcept : m_time(pellix::UnixFromFileTime(ft)) {}

CTime CTime::GetCurrentTime() noexcept { return CTime(::time(nullptr)); }

// −1 means localtime_r could not convert m_time; GetDayOfWeek numbers the days 1 (Sunday) to 7.
#define PELLIX_CTIME_PART(name, expr)                                                                   \
    int CTime::name() const noexcept                                                                    \
    {                                                                                                   \
        struct tm tm {};                                                                                \
        return LocalTm(m_time, tm) ? (expr) : -1;                                                       \
    }
PELLIX_CTIME_PART(GetYear, tm.tm_year + 1900)
PELLIX_CTIME_PART(GetMonth, tm.tm_mon + 1)
PELLIX_CTIME_PART(GetDay, tm.tm_mday)
PELLIX_CTIME_PART(GetHour, tm.tm_hour)
PELLIX_CTIME_PART(GetMinute, tm.tm_min)
PELLIX_CTIME_PART(GetSecond, tm.tm_sec)
PELLIX_CTIME_PART(GetDayOfWeek, tm.tm_wday + 1)
#undef PELLIX_CTIME_PART

struct tm* CTime::GetLocalTm(struct tm* ptm) const noexcept
{
    return ptm && localtime_r(&m_time, ptm) ? ptm : nullptr;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const noexcept
{
    return ptm && gmtime_r(&m_time, ptm) ? ptm : nullptr;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept
{
    struct tm tm {};
    // Years are limited to 1601..30827, the same limits SystemTimeToFileTime accepts.
    if (!LocalTm(m_time, tm) || tm.tm_year + 1900 < 1601 || tm.tm_year + 1900 > 30827)
        return false;
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    st.wSecond = static_cast<WORD>(tm.tm_sec);
    st.wMilliseconds = 0;
    return true;
}

CString CTime::Format(LPCSTR pFormat) const
{
    struct tm tm {};
    if (!LocalTm(m_time, tm))
        return CString();
    return ToCString(FormatParts(PartsFromTm(tm), pFormat, false));
}

CString CTime::FormatGmt(LPCSTR pFormat) const
{
    struct tm tm {};
    if (!gmtime_r(&m_time, &tm))
        return CString();
    // Passing utc lets %z and %Z print "+0000" and "UTC"; local Format prints nothing for them.
    return ToCString(FormatParts(PartsFromTm(tm), pFormat, true));
}

// --- Clocks ------------------------------------------------------------------------------------

namespace {

void FillSystemTime(LPSYSTEMTIME st, bool local)
{
    if (!st)
        return;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // ms is split into whole seconds for the calendar and a remainder for wMilliseconds. Any
    // failed conversion zeroes the whole structure.
    const time_t secs = static_cast<time_t>(ms / 1000);
    struct tm tm {};
    if (!(local ? localtime_r(&secs, &tm) : gmtime_r(&secs, &tm))) {
        std::memset(st, 0, sizeof *st);
        return;
    }
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ms % 1000);
}

// The clock installed when the library was loaded is the system clock: nothing installs a
// virtual one before tests (or the program) start running.
pellix::Clock* const g_systemClock = &pellix::GetClock();

// Ten million ticks per second, i.e. 100 ns units, matching the steady_clock branch's
// nanoseconds/100.
constexpr int64_t kCounterFrequency = 10'000'000;
constexpr int64_t kFileTimeUnixOffset = 116444736000000000LL; // 1601-01-01 to 1970-01-01 in 100 ns

} // namespace

void GetLocalTime(LPSYSTEMTIME lpSystemTime) { FillSystemTime(lpSystemTime, true); }

void GetSystemTime(LPSYSTEMTIME lpSystemTime) { FillSystemTime(lpSystemTime, false); }

void GetSystemTimeAsFileTime(LPFILETIME lpFileTime)
{
    if (!lpFileTime)
        return;
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    *lpFileTime = pellix::FileTimeFromUnix(static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000));
}

// The 64-bit millisecond count is cut to 32 bits, so it wraps after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(pellix::GetClock().NowMs()); }

ULONGLONG GetTickCount64() { return pellix::GetClock().NowMs(); }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return FALSE;
    lpFrequency->QuadPart = kCounterFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return FALSE;
    pellix::Clock& clock = pellix::GetClock();
    // When an installed clock has replaced the one captured at load, the counter follows its
    // milliseconds times 10000, so elapsed ticks match that clock's time; otherwise it reads
    // steady_clock.
    if (&clock != g_systemClock) {
        lpPerformanceCount->QuadPart = static_cast<LONGLONG>(clock.NowMs()) * (kCounterFrequency / 1000);
        return TRUE;
    }
    using namespace std::chrono;
    lpPerformanceCount->QuadPart = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
    return TRUE;
}

// Always sleeps in real time, whatever clock is installed.
void Sleep(DWORD dwMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds)); }

// --- Conversions -------------------------------------------------------------------------------

INT SystemTimeToVariantTime(const SYSTEMTIME* lpSystemTime, DATE* pvtime)
{
    if (!lpSystemTime || !pvtime)
        return FALSE;
    const SYSTEMTIME& st = *lpSystemTime;
    // Milliseconds and the day of the week are ignored, and only years 100..9999 convert.
    return PartsToDate(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, *pvtime) ? TRUE : FALSE;
}

INT VariantTimeToSystemTime(DATE vtime, LPSYSTEMTIME lpSystemTime)
{
    Parts p;
    if (!lpSystemTime || !DateToParts(vtime, p))
        return FALSE;
    lpSystemTime->wYear = static_cast<WORD>(p.year);
    lpSystemTime->wMonth = static_cast<WORD>(p.month);
    // 0 is Sunday here, unlike GetDayOfWeek's 1-based numbering.
    lpSystemTime->wDayOfWeek = static_cast<WORD>(p.dayOfWeek);
    lpSystemTime->wDay = static_cast<WORD>(p.day);
    lpSystemTime->wHour = static_cast<WORD>(p.hour);
    lpSystemTime->wMinute = static_cast<WORD>(p.minute);
    lpSystemTime->wSecond = static_cast<WORD>(p.second);
    lpSystemTime->wMilliseconds = 0;
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    if (!lpSystemTime || !lpFileTime)
        return FALSE;
    const SYSTEMTIME& st = *lpSystemTime;
    // The fields are unsigned WORDs, so only upper limits need checking for hours, minutes and
    // seconds.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1
        || st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59
        || st.wMilliseconds > 999)
        return FALSE;
    const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    const int64_t secs = days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    // 1970-01-01 00:00:00.000 gives v equal to kFileTimeUnixOffset, and 1601-01-01 gives 0.
    const uint64_t v = static_cast<uint64_t>(secs * 10'000'000 + kFileTimeUnixOffset + st.wMilliseconds * 10'000LL);
    lpFileTime->dwLowDateTime = static_cast<DWORD>(v);
    lpFileTime->dwHighDateTime = static_cast<DWORD>(v >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (!lpFileTime || !lpSystemTime)
        return FALSE;
    const uint64_t v = (static_cast<uint64_t>(lpFileTime->dwHighDateTime) << 32) | lpFileTime->dwLowDateTime;
    // Values above the int64 maximum are refused, so the cast below stays non-negative.
    if (v > 0x7FFFFFFFFFFFFFFFull)
        return FALSE;
    const int64_t rel = static_cast<int64_t>(v) - kFileTimeUnixOffset; // 100 ns since 1970
    int64_t secs = rel / 10'000'000;
    int64_t rem = rel % 10'000'000;
    // This makes the division round down for times before 1970: rel −1 gives secs −1 and rem
    // 9,999,999, i.e. 1969-12-31 23:59:59.999.
    if (rem < 0) {
        rem += 10'000'000;
        --secs;
    }
    int64_t days = secs / 86400;
    int64_t sod = secs % 86400;
    if (sod < 0) {
        sod += 86400;
        --days;
    }
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    lpSystemTime->wYear = static_cast<WORD>(y);
    lpSystemTime->wMonth = static_cast<WORD>(m);
    lpSystemTime->wDay = static_cast<WORD>(d);
    // days −1 gives (−1+7+4)%7 = 3, Wednesday.
    lpSystemTime->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7); // 1970-01-01: Thursday
    lpSystemTime->wHour = static_cast<WORD>(sod / 3600);
    lpSystemTime->wMinute = static_cast<WORD>(sod / 60 % 60);
    lpSystemTime->wSecond = static_cast<WORD>(sod % 60);
    lpSystemTime->wMilliseconds = static_cast<WORD>(rem / 10'000);
    return TRUE;
}

namespace {
// The local offset from UTC in force at `t` (seconds east).
long LocalOffset(time_t t)
{
    struct tm tm {};
    if (!localtime_r(&t, &tm))
        return 0;
    // tm_gmtoff is a BSD/glibc field of struct tm, not standard C; a failed conversion is treated
    // as offset 0.
    return tm.tm_gmtoff;
}

BOOL ShiftFileTime(const FILETIME* in, LPFILETIME out, int direction)
{
    if (!in || !out)
        return FALSE;
    const time_t t = pellix::UnixFromFileTime(*in);
    // The offset in force at the input instant is scaled to 100 ns units: +3600 s gives
    // 36,000,000,000. The direction is +1 going to local time and −1 coming back.
    const int64_t shift = static_cast<int64_t>(LocalOffset(t)) * 10'000'000 * direction;
    const uint64_t v = (static_cast<uint64_t>(in->dwHighDateTime) << 32) | in->dwLowDateTime;
    // Unsigned addition wraps modulo 2^64, so a negative shift still subtracts correctly.
    const uint64_t r = v + static_cast<uint64_t>(shift);
    out->dwLowDateTime = static_cast<DWORD>(r);
    out->dwHighDateTime = static_cast<DWORD>(r >> 32);
    return TRUE;
}
} // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    return ShiftFileTime(lpFileTime, lpLocalFileTime, +1);
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    return ShiftFileTime(lpLocalFileTime, lpFileTime, -1);
}

namespace pellix {

FILETIME FileTimeFromUnix(time_t seconds, long nanoseconds) noexcept
{
    // Seconds are widened before scaling, and nanoseconds are truncated to 100 ns units.
    const uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(seconds) * 10'000'000 + nanoseconds / 100
                                             + kFileTimeUnixOffset);
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

time_t UnixFromFileTime(const FILETIME& ft) noexcept
{
    const uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const int64_t rel = static_cast<int64_t>(v) - kFileTimeUnixOffset;
    int64_t secs = rel / 10'000'000;
    // Rounds toward negative infinity: rel −1 gives −1, not 0, and the fraction of a second is
    // dropped.
    if (rel % 10'000'000 < 0)
        --secs;
    return static_cast<time_t>(secs);
}

} // namespace pellix
