/*
 * Converts between calendar dates, 100 ns ticks since 1601 and Unix seconds with integer
 * arithmetic. Dates pass through a day count relative to 1970: ToTicks builds that count with
 * DaysFromCivil, and ToSystemTime takes it apart again. The methods share no state; only
 * LocalOffset depends on the process's time zone.
 */
#include "CCivilTime.h"

int64_t CCivilTime::DaysFromCivil(int year, unsigned month, unsigned day)
{
    // Years start in March so that the leap day ends the year.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // C++ division truncates toward zero, so negative years are shifted first to round down: y =
    // -1 gives era -1 and yearOfEra 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // Counts the days before a month in a year that starts in March: March gives 0, April 155 / 5
    // = 31, May 308 / 5 = 61.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the days in 400 years and 719468 the days from 0000-03-01 to 1970-01-01. For
    // 1970-01-01, era 4 and dayOfEra 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

int CCivilTime::DaysInMonth(int year, unsigned month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    // The month must be 1 to 12; ToTicks checks that before it calls here.
    return kDays[month - 1];
}

int CCivilTime::DayOfWeek(int64_t daysSince1970)
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((daysSince1970 % 7) + 11) % 7);
}

int64_t CCivilTime::UnixSeconds(int64_t ticks)
{
    const int64_t t = ticks - kUnixEpochTicks;
    // Plain division would round times before 1970 up: t = -1 has to give -1, not 0.
    return t >= 0 ? t / kTicksPerSecond : -((-t + kTicksPerSecond - 1) / kTicksPerSecond);
}

bool CCivilTime::ToTicks(const SYSTEMTIME& time, int64_t* ticks)
{
    // The month test stands before DaysInMonth because that indexes a table with it. wDayOfWeek is
    // not looked at, and *ticks stays untouched on failure.
    if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
        time.wDay > DaysInMonth(time.wYear, time.wMonth) || time.wHour > 23 || time.wMinute > 59 ||
        time.wSecond > 59 || time.wMilliseconds > 999)
        return false;
    const int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) - DaysFromCivil(1601, 1, 1);
    const int64_t seconds = time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    *ticks = days * kTicksPerDay + seconds * kTicksPerSecond + time.wMilliseconds * int64_t{10000};
    return true;
}

SYSTEMTIME CCivilTime::ToSystemTime(int64_t ticks)
{
    const int64_t days1601 = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    const int64_t days = days1601 + DaysFromCivil(1601, 1, 1);  // since 1970

    // Inverse of DaysFromCivil.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // The corrections take out leap days before dividing by 365: day 1460 is the leap day of year
    // 3, and (1460 - 1) / 365 = 3 where 1460 / 365 would give 4.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(days));
    st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond));
    rest %= 60 * kTicksPerSecond;
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
    st.wMilliseconds = static_cast<WORD>((rest % kTicksPerSecond) / 10000);
    return st;
}

long CCivilTime::LocalOffset(time_t when, tm* local)
{
    tm parts{};
    // When the conversion fails the offset is 0 and *local is left as it was.
    if (!localtime_r(&when, &parts))
        return 0;
    if (local)
        *local = parts;
    return parts.tm_gmtoff;
}
