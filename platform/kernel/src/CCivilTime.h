// Calendar arithmetic for FILETIME (100 ns ticks since 1601-01-01 UTC) and
// SYSTEMTIME, proleptic Gregorian.
#pragma once

#include "wintypes.h"

#include <ctime>

class CCivilTime
{
public:
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
    // Ticks from 1601-01-01 to 1970-01-01.
    static constexpr int64_t kUnixEpochTicks = 116444736000000000;

    static int64_t DaysFromCivil(int year, unsigned month, unsigned day);  // days since 1970-01-01
    static int DaysInMonth(int year, unsigned month);
    static int DayOfWeek(int64_t daysSince1970);  // 0 = Sunday

    static uint64_t ToTicks(const FILETIME& time)
    {
        return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    }
    static FILETIME ToFileTime(uint64_t ticks)
    {
        return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    }
    static int64_t UnixSeconds(int64_t ticks);  // rounded down

    // False when a field is out of range.
    static bool ToTicks(const SYSTEMTIME& time, int64_t* ticks);
    static SYSTEMTIME ToSystemTime(int64_t ticks);

    // The UTC offset in seconds in force at a Unix time, in the process's zone.
    static long LocalOffset(time_t when, tm* local = nullptr);
};
