#pragma once
// Dates, times, spans and the clocks: COleDateTime (a DATE double plus a status), COleDateTimeSpan,
// CTime (a time_t), CTimeSpan, the local/system time calls, tick counts and the performance
// counter. No locale is consulted unless a "user-locale" form is asked for explicitly.
#include "platform/base/WinTypes.h"
#include "platform/base/String.h"

#include <ctime>

// Days since 1899-12-30 00:00 (local time); the fraction is the time of day. For days before that
// date the integer part counts backwards and the fraction still adds a positive time of day:
// -1.25 is 1899-12-29 06:00.
typedef double DATE;
typedef DWORD LCID;

#ifndef LOCALE_USER_DEFAULT
#define LOCALE_USER_DEFAULT 0x0400
#endif
#ifndef LANG_USER_DEFAULT
#define LANG_USER_DEFAULT 0x0400
#endif
#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY 0x00000001u
#endif
#ifndef VAR_DATEVALUEONLY
#define VAR_DATEVALUEONLY 0x00000002u
#endif
#ifndef AFX_OLE_DATETIME_ERROR
#define AFX_OLE_DATETIME_ERROR (-1)
#endif

class CTime;
class CTimeSpan;
class COleDateTimeSpan;

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;

    COleDateTime() noexcept = default;
    COleDateTime(DATE dt) noexcept; // invalid when outside the years 100..9999
    COleDateTime(const SYSTEMTIME& st) noexcept; // milliseconds are ignored
    COleDateTime(const CTime& t) noexcept;
    COleDateTime(const FILETIME& ft) noexcept; // UTC file time, shown as local time
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    explicit COleDateTime(time_t t) noexcept;

    static COleDateTime GetCurrentTime() noexcept;

    DateTimeStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
    operator DATE() const noexcept { return m_dt; }

    // FALSE unless valid; wMilliseconds is 0, wDayOfWeek 0 = Sunday.
    bool GetAsSystemTime(SYSTEMTIME& st) const noexcept;
    // Local time to time_t; FALSE when invalid or not representable.
    bool GetAsTime(time_t& t) const noexcept;

    // AFX_OLE_DATETIME_ERROR (-1) unless valid.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept; // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const noexcept; // 1 = January 1st

    // 0 on success; on bad parts the object turns invalid and 1 is returned.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    int SetDate(int nYear, int nMonth, int nDay) noexcept;
    int SetTime(int nHour, int nMin, int nSec) noexcept;

    COleDateTime& operator=(DATE dt) noexcept;
    COleDateTime& operator=(const SYSTEMTIME& st) noexcept;
    COleDateTime& operator=(const CTime& t) noexcept;

    // Two valid dates compare by their point in time; otherwise only the statuses compare.
    bool operator==(const COleDateTime& o) const noexcept;
    bool operator!=(const COleDateTime& o) const noexcept { return !(*this == o); }
    bool operator<(const COleDateTime& o) const noexcept;
    bool operator>(const COleDateTime& o) const noexcept { return o < *this; }
    bool operator<=(const COleDateTime& o) const noexcept { return *this < o || *this == o; }
    bool operator>=(const COleDateTime& o) const noexcept { return o <= *this; }

    COleDateTime operator+(const COleDateTimeSpan& span) const noexcept;
    COleDateTime operator-(const COleDateTimeSpan& span) const noexcept;
    COleDateTime& operator+=(const COleDateTimeSpan& span) noexcept;
    COleDateTime& operator-=(const COleDateTimeSpan& span) noexcept;
    COleDateTimeSpan operator-(const COleDateTime& o) const noexcept;

    // strftime-like forms, locale-free (English names for %a %A %b %B %p); '#' after '%' drops
    // leading zeros ("%#d"). A null date formats as "", an invalid one as "Invalid DateTime".
    CString Format(LPCSTR pFormat) const;
    // The user's locale form (C library, LC_TIME): date and time; only the date when the time is
    // midnight or VAR_DATEVALUEONLY is given; only the time when the date is 1899-12-30 or
    // VAR_TIMEVALUEONLY is given.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;

    // Accepts "d.m.yyyy[ h:mm[:ss]]" (also two-digit years), ISO "yyyy-mm-dd[( |T)hh:mm[:ss]]",
    // a time alone "h:mm[:ss]" (date 1899-12-30) and the user locale's date/time forms.
    // Anything else leaves the object invalid and returns false.
    bool ParseDateTime(LPCSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) noexcept;
};

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    double m_span = 0.0; // days
    DateTimeSpanStatus m_status = valid;

    COleDateTimeSpan() noexcept = default;
    COleDateTimeSpan(double dblSpanSrc) noexcept; // invalid beyond +-3615897 days
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    DateTimeSpanStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeSpanStatus status) noexcept { m_status = status; }
    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;
    operator double() const noexcept { return m_span; }

    double GetTotalDays() const noexcept { return m_span; }
    double GetTotalHours() const noexcept { return m_span * 24.0; }
    double GetTotalMinutes() const noexcept { return m_span * 24.0 * 60.0; }
    double GetTotalSeconds() const noexcept { return m_span * 86400.0; }
    // Parts of the span rounded to the whole second; all carry the span's sign.
    LONG GetDays() const noexcept;
    LONG GetHours() const noexcept;   // 0..23
    LONG GetMinutes() const noexcept; // 0..59
    LONG GetSeconds() const noexcept; // 0..59

    COleDateTimeSpan& operator=(double dblSpanSrc) noexcept;
    COleDateTimeSpan operator+(const COleDateTimeSpan& o) const noexcept;
    COleDateTimeSpan operator-(const COleDateTimeSpan& o) const noexcept;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& o) noexcept;
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& o) noexcept;
    COleDateTimeSpan operator-() const noexcept;

    bool operator==(const COleDateTimeSpan& o) const noexcept;
    bool operator!=(const COleDateTimeSpan& o) const noexcept { return !(*this == o); }
    bool operator<(const COleDateTimeSpan& o) const noexcept;
    bool operator>(const COleDateTimeSpan& o) const noexcept { return o < *this; }
    bool operator<=(const COleDateTimeSpan& o) const noexcept { return !(o < *this); }
    bool operator>=(const COleDateTimeSpan& o) const noexcept { return !(*this < o); }

    // %D whole days, %H hours 00-23, %M minutes 00-59, %S seconds 00-59, %% a percent sign.
    // An invalid span formats as "Invalid DateTimeSpan", a null one as "".
    CString Format(LPCSTR pFormat) const;
};

class CTimeSpan {
public:
    CTimeSpan() noexcept = default;
    CTimeSpan(time_t seconds) noexcept : m_timeSpan(seconds) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    LONGLONG GetDays() const noexcept { return m_timeSpan / 86400; }
    LONGLONG GetTotalHours() const noexcept { return m_timeSpan / 3600; }
    LONG GetHours() const noexcept { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const noexcept { return m_timeSpan / 60; }
    LONG GetMinutes() const noexcept { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const noexcept { return m_timeSpan; }
    LONG GetSeconds() const noexcept { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    time_t GetTimeSpan() const noexcept { return m_timeSpan; }

    CTimeSpan operator+(CTimeSpan o) const noexcept { return CTimeSpan(m_timeSpan + o.m_timeSpan); }
    CTimeSpan operator-(CTimeSpan o) const noexcept { return CTimeSpan(m_timeSpan - o.m_timeSpan); }
    CTimeSpan& operator+=(CTimeSpan o) noexcept { m_timeSpan += o.m_timeSpan; return *this; }
    CTimeSpan& operator-=(CTimeSpan o) noexcept { m_timeSpan -= o.m_timeSpan; return *this; }
    auto operator<=>(const CTimeSpan&) const noexcept = default;

    // %D, %H, %M, %S, %% as for COleDateTimeSpan.
    CString Format(LPCSTR pFormat) const;

private:
    time_t m_timeSpan = 0;
};

class CTime {
public:
    CTime() noexcept = default;
    CTime(time_t t) noexcept : m_time(t) {}
    // Local time; nDST < 0 lets the C library decide. Parts out of range give time -1.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1) noexcept;
    CTime(const SYSTEMTIME& st, int nDST = -1) noexcept;
    CTime(const FILETIME& ft, int nDST = -1) noexcept;

    static CTime GetCurrentTime() noexcept;

    time_t GetTime() const noexcept { return m_time; }
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept; // 1 = Sunday
    struct tm* GetLocalTm(struct tm* ptm) const noexcept;
    struct tm* GetGmtTm(struct tm* ptm) const noexcept;
    bool GetAsSystemTime(SYSTEMTIME& st) const noexcept;

    // The COleDateTime forms, in local time resp. UTC.
    CString Format(LPCSTR pFormat) const;
    CString FormatGmt(LPCSTR pFormat) const;

    CTime operator+(CTimeSpan s) const noexcept { return CTime(m_time + s.GetTimeSpan()); }
    CTime operator-(CTimeSpan s) const noexcept { return CTime(m_time - s.GetTimeSpan()); }
    CTimeSpan operator-(CTime o) const noexcept { return CTimeSpan(m_time - o.m_time); }
    CTime& operator+=(CTimeSpan s) noexcept { m_time += s.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan s) noexcept { m_time -= s.GetTimeSpan(); return *this; }
    auto operator<=>(const CTime&) const noexcept = default;

private:
    time_t m_time = 0;
};

// Wall-clock time with milliseconds.
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime); // UTC
void GetSystemTimeAsFileTime(LPFILETIME lpFileTime);

// Milliseconds from the installed pellix::Clock (virtual in tests); wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// 10 MHz (100 ns units). While the system clock is in force the counter follows steady_clock
// with full resolution; with another clock installed it follows that clock's milliseconds, so
// that timing code sees virtual time.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
// Really sleeps (the clock is not advanced).
void Sleep(DWORD dwMilliseconds);

// DATE <-> SYSTEMTIME, exact to the second; FALSE on a bad date or out-of-range value.
INT SystemTimeToVariantTime(const SYSTEMTIME* lpSystemTime, DATE* pvtime);
INT VariantTimeToSystemTime(DATE vtime, LPSYSTEMTIME lpSystemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);

namespace pellix {
// time_t <-> FILETIME (UTC both).
FILETIME FileTimeFromUnix(time_t seconds, long nanoseconds = 0) noexcept;
time_t UnixFromFileTime(const FILETIME& ft) noexcept;
} // namespace pellix
