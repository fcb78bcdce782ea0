/*
 * Tests COleDateTime, whose value counts days from 30 December 1899 with the time of day as a
 * fraction, and its conversions to and from parts, SYSTEMTIME, time_t and FILETIME. Values are
 * rounded to the whole second. Parts and ranges outside the limits give an invalid status. Also
 * tested are the Format and ParseDateTime forms, COleDateTimeSpan, and CTime under a fixed time
 * zone. Last, GetTickCount and the performance counter are driven by an installable Clock.
 */
#include "platform/base/Time.h"

#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Fills only the date and time parts; day of week and milliseconds stay zero.
SYSTEMTIME MakeSt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    return st;
}

// Each known date pairs its parts with its DATE value and day of week. For example, -1.25 has day
// part -1, 29 December, and the fraction .25 counts forward from that midnight to 06:00.
struct DateCase {
    int y, mo, d, h, mi, s;
    double date;
    int dayOfWeek; // 1 = Sunday
};

// Known DATE values, including days before the epoch, whose time of day still counts forwards.
const DateCase kDates[] = {
    {1899, 12, 30, 0, 0, 0, 0.0, 7},
    {1899, 12, 30, 6, 0, 0, 0.25, 7},
    {1899, 12, 31, 0, 0, 0, 1.0, 1},
    {1899, 12, 29, 6, 0, 0, -1.25, 6},
    {1899, 12, 29, 18, 0, 0, -1.75, 6},
    {1800, 1, 1, 12, 0, 0, -36522.5, 4},
    {1900, 3, 1, 0, 0, 0, 61.0, 5},
    {2000, 2, 29, 12, 0, 0, 36585.5, 3},
    {2023, 3, 15, 18, 0, 0, 45000.75, 4},
    {100, 1, 1, 0, 0, 0, -657434.0, 6},
    {9999, 12, 31, 0, 0, 0, 2958465.0, 6},
};

TEST(OleDateTime, KnownDatesConvertBothWays)
{
    for (const auto& c : kDates) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h);
        COleDateTime fromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_EQ(fromParts.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(fromParts.m_dt, c.date);

        COleDateTime fromDate(c.date);
        EXPECT_EQ(fromDate.GetYear(), c.y);
        EXPECT_EQ(fromDate.GetMonth(), c.mo);
        EXPECT_EQ(fromDate.GetDay(), c.d);
        EXPECT_EQ(fromDate.GetHour(), c.h);
        EXPECT_EQ(fromDate.GetDayOfWeek(), c.dayOfWeek);

        SYSTEMTIME st{};
        ASSERT_TRUE(fromDate.GetAsSystemTime(st));
        // SYSTEMTIME counts weekdays from 0 for Sunday, one less than GetDayOfWeek.
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek - 1);
        EXPECT_EQ(st.wMilliseconds, 0);
        COleDateTime back(st);
        EXPECT_DOUBLE_EQ(back.m_dt, c.date);
    }
}

TEST(OleDateTime, EverySecondOfADayRoundTripsThroughSystemTime)
{
    // Fractions of a day are inexact doubles: each second must come back as itself.
    const SYSTEMTIME days[] = {MakeSt(1899, 12, 29), MakeSt(1899, 12, 30), MakeSt(2024, 2, 29), MakeSt(100, 1, 1)};
    for (const SYSTEMTIME& day : days) {
        // Steps of 7 seconds reach every value of the second and minute fields over the day in
        // about 12,343 conversions per day.
        for (int sec = 0; sec < 86400; sec += 7) {
            SYSTEMTIME st = day;
            st.wHour = static_cast<WORD>(sec / 3600);
            st.wMinute = static_cast<WORD>(sec / 60 % 60);
            st.wSecond = static_cast<WORD>(sec % 60);
            DATE dt = 0;
            ASSERT_TRUE(SystemTimeToVariantTime(&st, &dt));
            SYSTEMTIME out{};
            ASSERT_TRUE(VariantTimeToSystemTime(dt, &out));
            // ASSERT stops at the first wrong second instead of reporting thousands.
            ASSERT_EQ(out.wHour * 3600 + out.wMinute * 60 + out.wSecond, sec) << day.wYear;
            ASSERT_EQ(out.wDay, day.wDay);
            ASSERT_EQ(out.wYear, day.wYear);
        }
    }
}

TEST(OleDateTime, RoundsToTheNearestSecondAcrossBoundaries)
{
    // One second as a fraction of a day.
    const double oneSecond = 1.0 / 86400.0;
    // Just below midnight rounds into the next day, also before the epoch.
    COleDateTime nearMidnight(45000.0 + 1.0 - 0.4 * oneSecond);
    EXPECT_EQ(nearMidnight.GetDay(), 16);
    EXPECT_EQ(nearMidnight.GetHour(), 0);
    // The value is -2 + 0.4 s, which is 29 December 23:59:59.6. It rounds to 30 December 00:00:00.
    COleDateTime beforeEpoch(-1.0 - (1.0 - 0.4 * oneSecond));
    EXPECT_EQ(beforeEpoch.GetDay(), 30);
    EXPECT_EQ(beforeEpoch.GetMonth(), 12);
    EXPECT_EQ(beforeEpoch.GetSecond(), 0);
    // 1e-9 days is under a tenth of a millisecond, so the value still rounds to second 10.
    COleDateTime justAfter(45000.0 + 10 * oneSecond - 1e-9);
    EXPECT_EQ(justAfter.GetSecond(), 10);
}

TEST(OleDateTime, InvalidPartsAndRangesGiveInvalidStatus)
{
    // The bad parts are 29 February in 2023 and in 1900, which is not a leap year, plus month 13,
    // day 0, hour 24, minute 60, second 60, and years 99 and 10000.
    struct {
        int y, mo, d, h, mi, s;
    } bad[] = {{2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2023, 13, 1, 0, 0, 0}, {2023, 1, 0, 0, 0, 0},
               {2023, 1, 1, 24, 0, 0}, {2023, 1, 1, 0, 60, 0}, {2023, 1, 1, 0, 0, 60}, {99, 12, 31, 0, 0, 0},
               {10000, 1, 1, 0, 0, 0}};
    for (const auto& b : bad) {
        COleDateTime dt(b.y, b.mo, b.d, b.h, b.mi, b.s);
        EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid) << b.y << "-" << b.mo << "-" << b.d;
        // An invalid date reports AFX_OLE_DATETIME_ERROR for its parts.
        EXPECT_EQ(dt.GetYear(), AFX_OLE_DATETIME_ERROR);
        SYSTEMTIME st{};
        EXPECT_FALSE(dt.GetAsSystemTime(st));
    }
    // 3e6 lies past 2958465, the last day of 9999, and -7e5 lies before -657434, the first day of
    // year 100.
    EXPECT_EQ(COleDateTime(3e6).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(-7e5).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(std::nan("")).GetStatus(), COleDateTime::invalid);
    COleDateTime ok(2024, 2, 29, 0, 0, 0);
    // SetDate returns nonzero for a bad date and marks the object invalid. SetTime makes it valid
    // again with date part 0: 13:05 is 785 / 1440.
    EXPECT_EQ(ok.SetDate(2023, 2, 29), 1);
    EXPECT_EQ(ok.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(ok.SetTime(13, 5, 0), 0);
    EXPECT_DOUBLE_EQ(ok.m_dt, (13 * 60 + 5) / 1440.0);
}

TEST(OleDateTime, DayOfYearAndComparisonAcrossTheEpoch)
{
    // 2024 is a leap year, so 31 December is day 366. 1 March 2023 is 31 + 28 + 1 = 60.
    EXPECT_EQ(COleDateTime(2024, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
    EXPECT_EQ(COleDateTime(2023, 3, 1, 0, 0, 0).GetDayOfYear(), 60);
    // -1.75 (29th, 18:00) is later than -1.25 (29th, 06:00) though smaller as a number.
    EXPECT_TRUE(COleDateTime(-1.25) < COleDateTime(-1.75));
    EXPECT_TRUE(COleDateTime(-1.75) < COleDateTime(0.0));
    EXPECT_TRUE(COleDateTime(45000.0) == COleDateTime(45000.0));
    COleDateTime invalid(2023, 2, 30, 0, 0, 0);
    // An invalid value never equals a valid one.
    EXPECT_FALSE(invalid == COleDateTime(0.0));
}

TEST(OleDateTime, ArithmeticWithSpans)
{
    const COleDateTime start(1899, 12, 29, 18, 0, 0); // -1.75
    const COleDateTime end(1899, 12, 30, 6, 0, 0);    // 0.25
    // The span is 12 hours (29th 18:00 to 30th 06:00), although the raw numbers -1.75 and 0.25
    // differ by 2.0.
    const COleDateTimeSpan span = end - start;
    EXPECT_DOUBLE_EQ(span.GetTotalHours(), 12.0);
    EXPECT_EQ(start + span, end);
    EXPECT_EQ(end - span, start);
    // 23:00 plus two hours crosses into 29 February of the leap year.
    const COleDateTime leap = COleDateTime(2024, 2, 28, 23, 0, 0) + COleDateTimeSpan(0, 2, 0, 0);
    EXPECT_EQ(leap.GetMonth(), 2);
    EXPECT_EQ(leap.GetDay(), 29);
    EXPECT_EQ(leap.GetHour(), 1);
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    // An invalid operand gives an invalid span. A sum past 31 December 9999 gives an invalid date.
    EXPECT_EQ((invalid - end).GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ((COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(2.0)).GetStatus(), COleDateTime::invalid);
}

TEST(OleDateTime, FormatForms)
{
    // 5 March 2023 is a Sunday and day 31 + 28 + 5 = 64, as %A and %j show.
    const COleDateTime dt(2023, 3, 5, 7, 8, 9);
    struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%d.%m.%Y %H:%M:%S", "05.03.2023 07:08:09"},
        {"%d.%m.%Y %H:%M", "05.03.2023 07:08"},
        {"%H %M %S %d.%m.%Y", "07 08 09 05.03.2023"},
        {"%#d.%#m.%y", "5.3.23"},
        {"%A %a %B %b %j %p %I %%", "Sunday Sun March Mar 064 AM 07 %"},
        {"no forms", "no forms"},
        {"%Q trailing %", "%Q trailing "},
    };
    // %# drops leading zeros. An unknown form like %Q is copied as is, and a lone trailing % is
    // dropped.
    for (const auto& c : cases)
        EXPECT_STREQ(dt.Format(c.format), c.expected) << c.format;

    COleDateTime invalid(2023, 2, 30, 0, 0, 0);
    // An invalid value formats as a fixed text and a null one as an empty string, whatever the
    // format.
    EXPECT_STREQ(invalid.Format("%d.%m.%Y"), "Invalid DateTime");
    EXPECT_STREQ(invalid.Format(VAR_DATEVALUEONLY), "Invalid DateTime");
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    EXPECT_STREQ(null.Format("%d"), "");
}

TEST(OleDateTime, UserLocaleFormParsesBack)
{
    const COleDateTime dt(2023, 3, 5, 7, 8, 9);
    COleDateTime parsed;
    // Format without arguments gives the user-locale form, which ParseDateTime must read back.
    // VAR_DATEVALUEONLY leaves the time out.
    ASSERT_TRUE(parsed.ParseDateTime(dt.Format()));
    EXPECT_EQ(parsed, dt);
    ASSERT_TRUE(parsed.ParseDateTime(dt.Format(VAR_DATEVALUEONLY)));
    EXPECT_EQ(parsed, COleDateTime(2023, 3, 5, 0, 0, 0));
}

TEST(OleDateTime, ParseDateTimeForms)
{
    // Two-digit years 23 and 45 become 2023 and 1945. A time alone gets date 0, 30 December 1899.
    // A bad day or hour, a one-digit minute, a three-digit year, trailing text, words and an
    // incomplete ISO date all fail.
    struct {
        const char* text;
        double expected; // < -1e9: must fail
    } cases[] = {
        {"05.03.2023", COleDateTime(2023, 3, 5, 0, 0, 0).m_dt},
        {"5.3.2023 7:08", COleDateTime(2023, 3, 5, 7, 8, 0).m_dt},
        {" 05.03.2023 07:08:09 ", COleDateTime(2023, 3, 5, 7, 8, 9).m_dt},
        {"05.03.23", COleDateTime(2023, 3, 5, 0, 0, 0).m_dt},
        {"05.03.45", COleDateTime(1945, 3, 5, 0, 0, 0).m_dt},
        {"2023-03-05", COleDateTime(2023, 3, 5, 0, 0, 0).m_dt},
        {"2023-03-05T07:08:09", COleDateTime(2023, 3, 5, 7, 8, 9).m_dt},
        {"2023-03-05 07:08", COleDateTime(2023, 3, 5, 7, 8, 0).m_dt},
        {"07:08", COleDateTime(1899, 12, 30, 7, 8, 0).m_dt},
        {"", -2e9},
        {"31.02.2023", -2e9},
        {"05.03.2023 25:00", -2e9},
        {"05.03.2023 07:8", -2e9},
        {"05.03.123", -2e9},
        {"5.3.2023x", -2e9},
        {"yesterday", -2e9},
        {"2023-3", -2e9},
    };
    for (const auto& c : cases) {
        // dt starts valid, so a failed parse must itself set the status to invalid.
        COleDateTime dt(1.0);
        const bool ok = dt.ParseDateTime(c.text);
        if (c.expected < -1e9) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid) << c.text;
        } else {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_DOUBLE_EQ(dt.m_dt, c.expected) << c.text;
        }
    }
    COleDateTime dt;
    // VAR_DATEVALUEONLY drops the parsed time, and a null text fails.
    ASSERT_TRUE(dt.ParseDateTime("05.03.2023 07:08", VAR_DATEVALUEONLY));
    EXPECT_EQ(dt, COleDateTime(2023, 3, 5, 0, 0, 0));
    EXPECT_FALSE(dt.ParseDateTime(nullptr));
}

TEST(OleDateTimeSpan, PartsFormatAndLimits)
{
    // 65 minutes carries one hour into the hours, 2 to 3, leaving 5 minutes.
    const COleDateTimeSpan span(1, 2, 65, 7); // 1 day 03:05:07
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 3);
    EXPECT_EQ(span.GetMinutes(), 5);
    EXPECT_EQ(span.GetSeconds(), 7);
    EXPECT_DOUBLE_EQ(span.GetTotalSeconds(), 86400 + 3 * 3600 + 5 * 60 + 7);
    EXPECT_STREQ(span.Format("%M Min. %S Sek."), "05 Min. 07 Sek.");
    EXPECT_STREQ(span.Format("%D:%H:%M:%S %%"), "1:03:05:07 %");
    // A sum of inexact fractions still shows the whole second.
    COleDateTimeSpan sum;
    // Each 6-second span is an inexact fraction of a day, yet the ten add up to exactly 1:00, not
    // 0:59.
    for (int i = 0; i < 10; ++i)
        sum += COleDateTimeSpan(0, 0, 0, 6);
    EXPECT_EQ(sum.GetMinutes(), 1);
    EXPECT_EQ(sum.GetSeconds(), 0);

    // Negation makes each part negative.
    const COleDateTimeSpan negative = -COleDateTimeSpan(0, 1, 30, 0);
    EXPECT_EQ(negative.GetHours(), -1);
    EXPECT_EQ(negative.GetMinutes(), -30);

    // 3615897 days is accepted in size. Half a day more, or -3615898, is invalid, as is a sum that
    // exceeds the limit.
    EXPECT_EQ(COleDateTimeSpan(3615897.0).GetStatus(), COleDateTimeSpan::valid);
    EXPECT_EQ(COleDateTimeSpan(3615897.5).GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ(COleDateTimeSpan(-3615898.0).GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_STREQ(COleDateTimeSpan(4e6).Format("%M"), "Invalid DateTimeSpan");
    EXPECT_EQ((COleDateTimeSpan(3e6) + COleDateTimeSpan(1e6)).GetStatus(), COleDateTimeSpan::invalid);
}

// Sets TZ to Europe/Berlin and calls tzset so local-time functions follow it. TearDown restores
// the earlier TZ or removes it.
class TimeZoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        m_hadTz = tz != nullptr;
        // The value is copied because setenv may replace the string getenv returned.
        if (tz)
            m_oldTz = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(TimeZoneTest, CTimeAndOleDateTimeAgreeOnLocalTime)
{
    const CTime summer(2023, 7, 1, 12, 30, 15);
    // Berlin keeps summer time in July, UTC+2, so 12:30:15 local time is 10:30:15 UTC.
    EXPECT_EQ(summer.GetTime(), 1688207415); // 10:30:15 UTC
    EXPECT_STREQ(summer.Format("%d.%m.%Y %H:%M:%S"), "01.07.2023 12:30:15");
    EXPECT_STREQ(summer.FormatGmt("%H:%M %Z"), "10:30 UTC");
    const COleDateTime ole(summer);
    EXPECT_EQ(ole, COleDateTime(2023, 7, 1, 12, 30, 15));
    time_t back = 0;
    ASSERT_TRUE(ole.GetAsTime(back));
    EXPECT_EQ(back, summer.GetTime());
    // An impossible date gives -1.
    EXPECT_EQ(CTime(2023, 2, 30, 0, 0, 0).GetTime(), -1);

    // 2 July 14:31:16 minus 1 July 12:30:15 is 1 day, 2 hours, 1 minute, 1 second.
    const CTimeSpan span = CTime(2023, 7, 2, 14, 31, 16) - summer;
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 1);
    EXPECT_EQ(span.GetSeconds(), 1);
    EXPECT_STREQ(span.Format("%D %H:%M:%S"), "1 02:01:01");

    // FileTimeFromUnix and UnixFromFileTime convert between the two epochs.
    // FileTimeToLocalFileTime adds the two-hour offset.
    FILETIME ft = pellix::FileTimeFromUnix(summer.GetTime());
    SYSTEMTIME utc{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &utc));
    EXPECT_EQ(utc.wHour, 10);
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &utc));
    EXPECT_EQ(utc.wHour, 12);
    FILETIME again{};
    const SYSTEMTIME noon = MakeSt(2023, 7, 1, 10, 30, 15);
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &again));
    EXPECT_EQ(pellix::UnixFromFileTime(again), summer.GetTime());
    EXPECT_EQ(COleDateTime(ft), ole);
}

class FakeClock : public pellix::Clock {
public:
    uint64_t NowMs() const override { return now; }
    uint64_t now = 0;
};

TEST(Clocks, TickCountAndCounterFollowAnInstalledClock)
{
    FakeClock fake;
    // 2^32 + 500 ms: GetTickCount keeps only the low 32 bits, giving 500, while GetTickCount64
    // keeps all of them.
    fake.now = (1ull << 32) + 500; // the DWORD tick count wraps
    pellix::SetClock(&fake);
    EXPECT_EQ(GetTickCount(), 500u);
    EXPECT_EQ(GetTickCount64(), (1ull << 32) + 500);
    LARGE_INTEGER freq{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    fake.now += 250;
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    // The fake is removed before it goes out of scope and before the checks.
    pellix::SetClock(nullptr);
    // The counter difference times 1000, divided by the frequency, gives milliseconds: the 250 the
    // fake clock moved.
    EXPECT_EQ((b.QuadPart - a.QuadPart) * 1000 / freq.QuadPart, 250);

    // Back on the system clock the counter runs on its own, at sub-millisecond resolution.
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    const auto ms = (b.QuadPart - a.QuadPart) * 1000 / freq.QuadPart;
    // Sleep(20) gives at least 20 ms, and the upper bound only rules out a runaway counter.
    EXPECT_GE(ms, 20);
    EXPECT_LT(ms, 10000);
}

TEST(Clocks, LocalTimeMatchesCurrentDate)
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const COleDateTime fromSt(st);
    // The two reads of the clock may straddle a second, so up to 5 seconds apart is allowed.
    EXPECT_LT(std::abs((now - fromSt).GetTotalSeconds()), 5.0);
    // GetDayOfWeek counts from 1 and wDayOfWeek from 0.
    EXPECT_EQ(fromSt.GetDayOfWeek() - 1, st.wDayOfWeek);
}

} // namespace
