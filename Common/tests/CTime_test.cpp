/*
 * Checks how CTime converts between Unix seconds and local calendar fields under fixed time zones.
 * The zone is process-wide state in the TZ variable, so the tests use the ZoneTest fixture, which
 * notes the old value before a test and puts it back afterwards. A test must call SetZone before
 * it builds a CTime, or the result depends on the machine. The cases cover the epoch, the text
 * forms, both daylight saving changes and the limits of the accepted range.
 */
#include "CTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::u16string Text(const CJuxString& s)
{
    return s.GetLength() ? std::u16string(s.GetUnits(), static_cast<size_t>(s.GetLength())) : std::u16string();
}

// Runs the test in the given time zone and restores the old one.
class ZoneTest : public ::testing::Test {
protected:
    void SetZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        // Setting the variable changes only the environment; tzset makes the C library take over
        // the new zone.
        tzset();
    }
    void SetUp() override
    {
        // The text is copied because a later setenv may invalidate this pointer. Whether TZ was
        // set at all is kept apart, since an unset TZ and an empty one can mean different zones.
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
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_oldZone;
};

}  // namespace

TEST_F(ZoneTest, EpochInUtc)
{
    SetZone("UTC");
    CTime t(static_cast<DWORD>(0));
    EXPECT_EQ(t.GetYear(), 1970);
    // Months count from 0 but days of the month from 1; weekday 4 is Thursday, counted from Sunday
    // as 0.
    EXPECT_EQ(t.GetMonth(), 0);
    EXPECT_EQ(t.GetDay(), 1);
    EXPECT_EQ(t.GetHour() + t.GetMinute() + t.GetSecond(), 0);
    EXPECT_EQ(t.GetDayOfWeek(), 4);
    EXPECT_EQ(t.GetDayOfYear(), 0);
    EXPECT_EQ(t.GetDaylightFlag(), 0);
    EXPECT_EQ(t.GetUnixTime(), 0u);
    EXPECT_EQ(Text(t.GetShortDateString()), u"01/01/70 00:00:00");
}

TEST_F(ZoneTest, DateTextsShowLocalWallClock)
{
    SetZone("Europe/Berlin");
    // FromLocal counts months from 1, unlike GetMonth, so 12 is December.
    const CTime t = CTime::FromLocal(2008, 12, 9, 14, 5, 9);
    EXPECT_EQ(t.GetUnixTime(), 1228827909u);  // 13:05:09 UTC
    EXPECT_EQ(Text(t.GetShortDateString()), u"12/09/08 14:05:09");
    EXPECT_EQ(Text(t.GetDateString()), u"12/09/08 14:05:09");
    EXPECT_EQ(Text(t.GetShortDateOnlyString()), u"12/09/08");

    const CTime summer = CTime::FromLocal(2024, 7, 1, 23, 59, 58);
    EXPECT_EQ(summer.GetDaylightFlag(), 1);
    EXPECT_EQ(Text(summer.GetShortDateString()), u"07/01/24 23:59:58");
}

TEST_F(ZoneTest, DaylightSavingChanges)
{
    SetZone("Europe/Berlin");
    // Spring: 01:59:59 CET is followed by 03:00:00 CEST.
    const int64_t spring = 1679792400;  // 2023-03-26 01:00:00 UTC
    // These are neighbouring seconds, yet their clock times lie an hour and a second apart,
    // because 02:00:00 to 02:59:59 does not exist that day.
    const CTime before(spring - 1), after(spring);
    EXPECT_EQ(Text(before.GetShortDateString()), u"03/26/23 01:59:59");
    EXPECT_EQ(before.GetDaylightFlag(), 0);
    EXPECT_EQ(Text(after.GetShortDateString()), u"03/26/23 03:00:00");
    EXPECT_EQ(after.GetDaylightFlag(), 1);

    // Autumn: 02:30 happens twice; the flag tells them apart.
    const int64_t autumn = 1698541200;  // 2023-10-29 01:00:00 UTC
    // Half an hour to each side of the change: 00:30 UTC is 02:30 at two hours ahead, and 01:30
    // UTC is 02:30 again at one hour ahead.
    const CTime first(autumn - 1800), second(autumn + 1800);
    EXPECT_EQ(Text(first.GetShortDateString()), u"10/29/23 02:30:00");
    EXPECT_EQ(Text(second.GetShortDateString()), u"10/29/23 02:30:00");
    EXPECT_EQ(first.GetDaylightFlag(), 1);
    EXPECT_EQ(second.GetDaylightFlag(), 0);
    // The way back must keep the two 02:30 times apart although their texts are equal.
    for (int64_t s : {spring - 1, spring, autumn - 1800, autumn + 1800, autumn - 1, autumn})
        EXPECT_EQ(CTime(s).GetUnixTime(), static_cast<DWORD>(s)) << s;
}

TEST_F(ZoneTest, RoundTripsAndRange)
{
    SetZone("America/New_York");
    // 2147483647 and 2147483648 lie on either side of the signed 32-bit limit and 4294967295 is
    // the largest DWORD, so a signed 32-bit step would break the round trip.
    for (DWORD s : {0u, 1u, 86399u, 1228831509u, 2147483647u, 2147483648u, 4294967295u})
        EXPECT_EQ(CTime(s).GetUnixTime(), s) << s;

    // An invalid time has -1 in its fields and an empty text; the year reads 1899, which is 1900
    // plus -1.
    const CTime negative(static_cast<int64_t>(-1));
    EXPECT_FALSE(negative.IsValid());
    EXPECT_EQ(negative.GetSecond(), -1);
    EXPECT_EQ(negative.GetYear(), 1899);
    EXPECT_EQ(negative.GetDaylightFlag(), -1);
    EXPECT_EQ(negative.GetShortDateString().GetLength(), 0);
    // The limit is the end of the year 3000 in UTC: 32535215999 is its last second, and the next
    // one is refused.
    EXPECT_FALSE(CTime(static_cast<int64_t>(32535216000LL)).IsValid());
    EXPECT_TRUE(CTime(static_cast<int64_t>(32535215999LL)).IsValid());

    CTime copy(static_cast<DWORD>(5));
    copy = CTime(static_cast<DWORD>(7));
    EXPECT_EQ(copy.GetUnixTime(), 7u);
}

TEST_F(ZoneTest, NowIsCurrentTime)
{
    SetZone("UTC");
    const DWORD before = static_cast<DWORD>(std::time(nullptr));
    const DWORD now = CTime().GetUnixTime();
    EXPECT_GE(now, before);
    // The clock may tick between the two readings, so a small difference is allowed.
    EXPECT_LE(now, before + 2);
}
