// The time zone as TIME_ZONE_INFORMATION, read from the process's zone (TZ):
// the daylight rules are found by scanning the current year for changes.
#include "CCivilTime.h"

#include "winbase.h"

#include <cstring>
#include <ctime>

namespace {

// One change of the daylight flag. when is the first second of the new state, while offsetBefore
// is the offset in seconds that still applied just before it, because RuleOf states the rule in
// the old wall-clock time.
struct Transition {
    time_t when = 0;
    long offsetBefore = 0;
    bool toDaylight = false;
};

// Returns the flag and also hands out the offset and the broken-down time, which callers need for
// the year and zone name. A negative tm_isdst, meaning unknown, counts as standard time.
bool IsDaylight(time_t when, long* offset, tm* parts)
{
    *offset = CCivilTime::LocalOffset(when, parts);
    return parts->tm_isdst > 0;
}

// The first second in (from, to] whose daylight flag differs from from's.
time_t FindChange(time_t from, time_t to)
{
    tm parts{};
    long offset = 0;
    const bool start = IsDaylight(from, &offset, &parts);
    // Binary search: from keeps the starting flag and to keeps the other one, until they are a
    // second apart. The caller must pass a range whose ends differ, otherwise the result is just
    // to. A one-day range takes about 17 steps.
    while (to - from > 1) {
        const time_t mid = from + (to - from) / 2;
        if (IsDaylight(mid, &offset, &parts) == start)
            from = mid;
        else
            to = mid;
    }
    return to;
}

void CopyName(WCHAR* out, const char* name)
{
    size_t i = 0;
    // Stops at 31 characters to leave room for the terminator in the 32-element name fields; a
    // null name gives an empty string. Going through unsigned char keeps bytes above 0x7F from
    // being sign-extended.
    for (; name && name[i] && i < 31; ++i)
        out[i] = static_cast<WCHAR>(static_cast<unsigned char>(name[i]));
    out[i] = 0;
}

// The transition's wall-clock time (in the offset before it) as a
// day-in-month rule: month, day of week, week (5 = last), time of day.
SYSTEMTIME RuleOf(const Transition& t)
{
    // A change at 01:00 UTC with offsetBefore 3600 comes out as 02:00, the time local clocks show
    // when it happens.
    const int64_t local = (static_cast<int64_t>(t.when) + t.offsetBefore) * CCivilTime::kTicksPerSecond +
                          CCivilTime::kUnixEpochTicks;
    SYSTEMTIME at = CCivilTime::ToSystemTime(local);
    // wYear stays 0, which marks the rule as day-in-month; RuleInstant tests for that.
    SYSTEMTIME rule{};
    rule.wMonth = at.wMonth;
    rule.wDayOfWeek = at.wDayOfWeek;
    // A day with no same weekday after it in the month is the last one. In a 31-day month, day 25
    // gives 5 because 25 + 7 exceeds 31, while day 24 gives 23 / 7 + 1 = 4.
    rule.wDay = at.wDay + 7 > CCivilTime::DaysInMonth(at.wYear, at.wMonth) ? 5 : static_cast<WORD>((at.wDay - 1) / 7 + 1);
    rule.wHour = at.wHour;
    rule.wMinute = at.wMinute;
    rule.wSecond = at.wSecond;
    return rule;
}

// The instant (Unix seconds) of a day-in-month or absolute rule in a year,
// read as local time with the given bias (minutes).
int64_t RuleInstant(const SYSTEMTIME& rule, int year, LONG bias)
{
    int day = rule.wDay;
    if (rule.wYear == 0) {
        const int64_t first = CCivilTime::DaysFromCivil(year, rule.wMonth, 1);
        // Finds the first wanted weekday, then adds whole weeks; the + 7 keeps the remainder from
        // going negative. For the last Sunday (wDay 5) of a 31-day month starting on a Wednesday:
        // 1 + 4 + 28 = 33, which the loop brings back to 26.
        day = 1 + (rule.wDayOfWeek - CCivilTime::DayOfWeek(first) + 7) % 7 + (rule.wDay - 1) * 7;
        while (day > CCivilTime::DaysInMonth(year, rule.wMonth))
            day -= 7;
    }
    const int64_t days = CCivilTime::DaysFromCivil(year, rule.wMonth, static_cast<unsigned>(day));
    // Bias is UTC minus local time, so it is added to reach UTC: 02:00 with a bias of -60 is 01:00
    // UTC.
    return days * 86400 + rule.wHour * 3600 + rule.wMinute * 60 + rule.wSecond + int64_t{bias} * 60;
}

}  // namespace

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation)
{
    if (!lpTimeZoneInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    TIME_ZONE_INFORMATION& info = *lpTimeZoneInformation;
    // Zeroing also sets wMonth to 0 in both dates, which says that the zone has no daylight rule.
    // The early return below relies on it.
    std::memset(&info, 0, sizeof info);
    tzset();

    const time_t now = time(nullptr);
    tm nowParts{};
    long nowOffset = 0;
    const bool nowDaylight = IsDaylight(now, &nowOffset, &nowParts);

    // Scan the year in steps of a day for changes of the daylight flag.
    const int year = nowParts.tm_year + 1900;
    // The scan starts a day before the year and ends a day after it, both in UTC, so the whole
    // local year is covered whatever the offset.
    const time_t begin = static_cast<time_t>(CCivilTime::DaysFromCivil(year, 1, 1) * 86400 - 86400);
    const time_t end = static_cast<time_t>(CCivilTime::DaysFromCivil(year + 1, 1, 1) * 86400 + 86400);
    Transition toDaylight, toStandard;
    bool haveDaylight = false, haveStandard = false;
    long standardOffset = nowDaylight ? 0 : nowOffset;
    long daylightOffset = nowDaylight ? nowOffset : 0;
    char standardName[32] = "", daylightName[32] = "";
    tm parts{};
    long offset = 0;
    bool daylight = IsDaylight(begin, &offset, &parts);
    // At most 31 bytes go into zero-filled buffers of 32, so the names stay terminated even when
    // cut.
    std::strncpy(daylight ? daylightName : standardName, parts.tm_zone ? parts.tm_zone : "", 31);
    (daylight ? daylightOffset : standardOffset) = offset;
    for (time_t t = begin; t < end; t += 86400) {
        long nextOffset = 0;
        tm nextParts{};
        const bool nextDaylight = IsDaylight(t + 86400, &nextOffset, &nextParts);
        // Only the flag is compared, so a change of offset that leaves the flag alone is not
        // recorded as a transition. Two flips within one step would cancel out unseen.
        if (nextDaylight != daylight) {
            Transition change{FindChange(t, t + 86400), offset, nextDaylight};
            std::strncpy(nextDaylight ? daylightName : standardName, nextParts.tm_zone ? nextParts.tm_zone : "", 31);
            (nextDaylight ? daylightOffset : standardOffset) = nextOffset;
            // The first change in each direction becomes the rule. Later ones in the scan do not
            // replace it.
            if (nextDaylight && !haveDaylight) {
                toDaylight = change;
                haveDaylight = true;
            } else if (!nextDaylight && !haveStandard) {
                toStandard = change;
                haveStandard = true;
            }
        }
        daylight = nextDaylight;
        offset = nextOffset;
    }

    CopyName(info.StandardName, standardName);
    // A rule needs both directions. With one or none, the current offset alone becomes the bias
    // and the dates stay zero.
    if (!haveDaylight || !haveStandard) {
        info.Bias = static_cast<LONG>(-nowOffset / 60);
        CopyName(info.DaylightName, daylightName[0] ? daylightName : standardName);
        return TIME_ZONE_ID_UNKNOWN;
    }
    CopyName(info.DaylightName, daylightName);
    // Offsets are seconds east of UTC, biases are minutes the other way. Offsets of 3600 and 7200
    // give Bias -60 and, since DaylightBias is relative to it, DaylightBias -60.
    info.Bias = static_cast<LONG>(-standardOffset / 60);
    info.StandardBias = 0;
    info.DaylightBias = static_cast<LONG>(-(daylightOffset - standardOffset) / 60);
    info.DaylightDate = RuleOf(toDaylight);
    info.StandardDate = RuleOf(toStandard);
    return nowDaylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZone, const SYSTEMTIME* lpUniversalTime,
                                     LPSYSTEMTIME lpLocalTime)
{
    FILETIME utc;
    // A null lpUniversalTime is caught by SystemTimeToFileTime, which refuses null.
    if (!lpLocalTime || !SystemTimeToFileTime(lpUniversalTime, &utc))
        return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    FILETIME local;
    // Without a zone, the process's own zone is used, with the offset in force at that instant.
    if (!lpTimeZone) {
        if (!FileTimeToLocalFileTime(&utc, &local))
            return FALSE;
        return FileTimeToSystemTime(&local, lpLocalTime);
    }
    const TIME_ZONE_INFORMATION& tz = *lpTimeZone;
    const auto ticks = static_cast<int64_t>(CCivilTime::ToTicks(utc));
    LONG bias = tz.Bias + tz.StandardBias;
    // A month of 0 in either date means no daylight rule, so the standard bias holds all year.
    if (tz.DaylightDate.wMonth != 0 && tz.StandardDate.wMonth != 0) {
        const int64_t when = CCivilTime::UnixSeconds(ticks);
        const int year = lpUniversalTime->wYear;
        // Each change is written in the wall-clock time in force before it: daylight time starts
        // by the standard clock and ends by the daylight clock, hence the different biases.
        const int64_t start = RuleInstant(tz.DaylightDate, year, tz.Bias + tz.StandardBias);
        const int64_t end = RuleInstant(tz.StandardDate, year, tz.Bias + tz.DaylightBias);
        // When daylight time runs over the new year, start lies after end and the test turns into
        // "outside the gap". With a start in October and an end in April, January counts as
        // daylight and July does not.
        const bool daylight = start < end ? (when >= start && when < end) : (when >= start || when < end);
        if (daylight)
            bias = tz.Bias + tz.DaylightBias;
    }
    // Bias is subtracted to get from UTC to local time: -120 adds two hours.
    const int64_t localTicks = ticks - int64_t{bias} * 60 * CCivilTime::kTicksPerSecond;
    if (localTicks < 0)
        return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    *lpLocalTime = CCivilTime::ToSystemTime(localTicks);
    return TRUE;
}
