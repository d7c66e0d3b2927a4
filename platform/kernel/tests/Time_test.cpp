/*
 * Checks the Win32 time functions in three ways: against the C library's calendar, against fixed
 * expected values and against each other. The helpers build a SYSTEMTIME, turn a FILETIME into one
 * 64-bit count and back, and print a date so that a whole value compares as text. Tests that
 * depend on a time zone run in a fixture that changes TZ for the whole process, so they pick their
 * zone before the first zone call and the fixture puts the old one back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ for one test and restores it afterwards.
class ZoneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        const char* old = std::getenv("TZ");
        m_hadZone = old != nullptr;
        if (old)
            m_oldZone = old;
    }
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it has read, so without this call the test's zone would
        // last beyond the test.
        tzset();
    }
    static void UseZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    // Kept apart from the text because an unset TZ and an empty one are different settings to
    // restore.
    bool m_hadZone = false;
    std::string m_oldZone;
};

// The weekday stays 0, so a comparison with a converted date must first fill it in or clear it on
// the other side.
SYSTEMTIME Date(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0)
{
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

// A FILETIME counts 100 ns steps since 1601-01-01 UTC. The high half is widened before the shift,
// as shifting a 32-bit value by 32 is undefined.
uint64_t Ticks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// The first cast keeps the low 32 bits: 0x8000000000000000 becomes low 0 and high 0x80000000.
FILETIME FromTicks(uint64_t ticks)
{
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

std::string Show(const SYSTEMTIME& st)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow%u", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
    return text;
}

// FILETIME steps from 1601 to 1970: 11644473600 seconds times 10000000.
constexpr uint64_t kUnixEpoch = 116444736000000000ull;

}  // namespace

TEST(Time, SystemTimeAndFileTimeAgreeWithTheCLibrary)
{
    FILETIME ft;
    SYSTEMTIME st = Date(1601, 1, 1);
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(0u, Ticks(ft));
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(1, st.wDayOfWeek) << "1601-01-01 was a Monday";

    // Every 13th day, 1902-2099, at a varying time of day.
    for (time_t t = -2145916800; t < 4102444800; t += 13 * 86400 + 3671) {
        tm parts{};
        gmtime_r(&t, &parts);
        const SYSTEMTIME date = Date(static_cast<WORD>(parts.tm_year + 1900), static_cast<WORD>(parts.tm_mon + 1),
                                     static_cast<WORD>(parts.tm_mday), static_cast<WORD>(parts.tm_hour),
                                     static_cast<WORD>(parts.tm_min), static_cast<WORD>(parts.tm_sec), 250);
        ASSERT_TRUE(SystemTimeToFileTime(&date, &ft));
        // Before 1970 t is negative and the cast wraps, but the unsigned sum wraps back: t = -1
        // gives the epoch minus 10000000. The 2500000 steps are the 250 ms set above.
        ASSERT_EQ(kUnixEpoch + static_cast<uint64_t>(t) * 10000000u + 2500000u, Ticks(ft)) << Show(date);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        SYSTEMTIME expected = date;
        expected.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
        ASSERT_EQ(Show(expected), Show(back));
    }
}

TEST(Time, RefusesInvalidValues)
{
    // Each entry breaks one limit and keeps the other fields valid. 2023 has no 29 February, and
    // 1600-12-31 is the day before FILETIME's zero.
    const SYSTEMTIME bad[] = {Date(2023, 2, 29), Date(2023, 13, 1), Date(2023, 0, 1), Date(2023, 4, 31),
                              Date(1600, 12, 31), Date(2023, 1, 1, 24), Date(2023, 1, 1, 0, 60),
                              Date(2023, 1, 1, 0, 0, 0, 1000), Date(2023, 1, 0)};
    FILETIME ft;
    for (const SYSTEMTIME& st : bad) {
        // Cleared for each entry, or the error left by the previous one could satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << Show(st);
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    }
    const SYSTEMTIME leap = Date(2024, 2, 29, 23, 59, 59, 999);
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
    // With the top bit set the count is negative as a signed 64-bit number, which the conversion
    // must refuse.
    const FILETIME tooLarge = FromTicks(0x8000000000000000ull);
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

TEST(Time, TickCountAdvances)
{
    const DWORD start = GetTickCount();
    Sleep(30);
    // Unsigned subtraction stays right even if the 32-bit millisecond counter wraps between the
    // two reads.
    const DWORD elapsed = GetTickCount() - start;
    // One millisecond less than the sleep allows for rounding of the counter; the upper limit is
    // wide for a busy machine.
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 5000u);
}

TEST_F(ZoneTest, DaylightRulesFromTheZone)
{
    struct Case {
        const char* zone;
        DWORD kind;  // TIME_ZONE_ID_UNKNOWN for zones without daylight time
        // In minutes, with UTC = local time + bias, so zones east of Greenwich are negative. The
        // daylight bias comes on top: CET in summer is -60 + -60 = -120.
        LONG bias, daylightBias;
        // The week is the occurrence of the weekday in the month, where 5 means the last. The hour
        // is local time as it runs just before the change.
        WORD dstMonth, dstWeek, dstHour;
        WORD stdMonth, stdWeek, stdHour;
        const char16_t* standardName;
    };
    // In a TZ string the offset is what must be added to reach UTC, the same sign as Bias: EST5
    // gives 5 * 60 = 300. A rule without "/hour" changes at 2.
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", TIME_ZONE_ID_STANDARD, -60, -60, 3, 5, 2, 10, 5, 3, u"CET"},
        {"EST5EDT,M3.2.0,M11.1.0", TIME_ZONE_ID_STANDARD, 300, -60, 3, 2, 2, 11, 1, 2, u"EST"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", TIME_ZONE_ID_STANDARD, -600, -60, 10, 1, 2, 4, 1, 3, u"AEST"},
        {"<+0530>-5:30", TIME_ZONE_ID_UNKNOWN, -330, 0, 0, 0, 0, 0, 0, 0, u"+0530"},
        {"UTC0", TIME_ZONE_ID_UNKNOWN, 0, 0, 0, 0, 0, 0, 0, 0, u"UTC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        UseZone(c.zone);
        TIME_ZONE_INFORMATION tz;
        const DWORD kind = GetTimeZoneInformation(&tz);
        // Which of the two kinds a daylight zone reports depends on the day the test runs, so
        // either passes.
        if (c.kind == TIME_ZONE_ID_UNKNOWN)
            EXPECT_EQ(TIME_ZONE_ID_UNKNOWN, kind);
        else
            EXPECT_TRUE(kind == TIME_ZONE_ID_STANDARD || kind == TIME_ZONE_ID_DAYLIGHT);
        EXPECT_EQ(c.bias, tz.Bias);
        EXPECT_EQ(0, tz.StandardBias);
        EXPECT_EQ(c.daylightBias, tz.DaylightBias);
        EXPECT_EQ(std::u16string(c.standardName), std::u16string(tz.StandardName));
        EXPECT_EQ(c.dstMonth, tz.DaylightDate.wMonth);
        EXPECT_EQ(c.dstWeek, tz.DaylightDate.wDay);
        EXPECT_EQ(c.dstHour, tz.DaylightDate.wHour);
        EXPECT_EQ(c.stdMonth, tz.StandardDate.wMonth);
        EXPECT_EQ(c.stdWeek, tz.StandardDate.wDay);
        EXPECT_EQ(c.stdHour, tz.StandardDate.wHour);
        if (c.dstMonth) {
            EXPECT_EQ(0, tz.DaylightDate.wDayOfWeek) << "Sunday";
            EXPECT_EQ(0, tz.StandardDate.wYear) << "a yearly rule";
        }
    }
}

// Expects the offset in force at the converted instant, not the one in force today, from both the
// file time call and the rule-based call.
TEST_F(ZoneTest, LocalTimeFollowsTheOffsetOfEachInstant)
{
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        SYSTEMTIME utc;
        SYSTEMTIME local;
    };
    // Both changes happen at 01:00 UTC. In October 00:59 UTC is 02:59 in summer time and 01:00 UTC
    // is 02:00 in winter time, so the local clock steps back.
    const Case cases[] = {
        {Date(2024, 1, 15, 12), Date(2024, 1, 15, 13)},
        {Date(2024, 7, 1, 12, 30), Date(2024, 7, 1, 14, 30)},
        {Date(2024, 3, 31, 0, 59, 59), Date(2024, 3, 31, 1, 59, 59)},  // just before the change
        {Date(2024, 3, 31, 1, 0, 0), Date(2024, 3, 31, 3, 0, 0)},       // just after
        {Date(2024, 10, 27, 0, 59), Date(2024, 10, 27, 2, 59)},
        {Date(2024, 10, 27, 1, 0), Date(2024, 10, 27, 2, 0)},
        {Date(2024, 12, 31, 23, 30), Date(2025, 1, 1, 0, 30)},
    };
    TIME_ZONE_INFORMATION tz;
    GetTimeZoneInformation(&tz);
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.utc));
        FILETIME utc, local, back;
        ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utc));
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        SYSTEMTIME shown;
        ASSERT_TRUE(FileTimeToSystemTime(&local, &shown));
        // The conversion fills in the weekday, which the expected dates leave at 0.
        shown.wDayOfWeek = 0;
        EXPECT_EQ(Show(c.local), Show(shown));

        SYSTEMTIME byRule;
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tz, &c.utc, &byRule));
        byRule.wDayOfWeek = 0;
        EXPECT_EQ(Show(c.local), Show(byRule));

        // Local to UTC is exact outside the repeated hour after the autumn change.
        if (!(c.local.wMonth == 10 && c.local.wDay == 27 && c.local.wHour == 2)) {
            ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
            EXPECT_EQ(Ticks(utc), Ticks(back));
        }
    }
}

TEST_F(ZoneTest, LocalClockMatchesTheZone)
{
    // This zone has no daylight time, so the result is the same all year.
    UseZone("JST-9");
    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    FILETIME a, b;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &b));
    // The clocks are read one after the other, hence the tolerance of 2 seconds around 32400.
    const int64_t difference = static_cast<int64_t>(Ticks(b) - Ticks(a)) / 10000000;
    EXPECT_NEAR(9 * 3600, difference, 2);
}

TEST_F(ZoneTest, ZoneRulesAgreeWithTheSystemAllYear)
{
    // In the third zone daylight time runs across the new year, so its start month is later than
    // its end month.
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "AEST-10AEDT,M10.1.0,M4.1.0/3"}) {
        SCOPED_TRACE(zone);
        UseZone(zone);
        TIME_ZONE_INFORMATION tz;
        GetTimeZoneInformation(&tz);
        const SYSTEMTIME start = Date(2025, 1, 1);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&start, &ft));
        // Covers 366 days in steps of three hours, about 2900 instants per zone, so there are
        // samples within three hours on both sides of each change.
        for (uint64_t t = Ticks(ft); t < Ticks(ft) + 366ull * 864000000000ull; t += 3ull * 36000000000ull + 7) {
            const FILETIME utc = FromTicks(t);
            FILETIME local;
            SYSTEMTIME utcParts, expected, byRule;
            ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
            ASSERT_TRUE(FileTimeToSystemTime(&local, &expected));
            ASSERT_TRUE(FileTimeToSystemTime(&utc, &utcParts));
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tz, &utcParts, &byRule));
            ASSERT_EQ(Show(expected), Show(byRule)) << "at " << Show(utcParts);
        }
    }
}
