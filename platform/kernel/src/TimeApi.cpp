// Clocks and FILETIME / SYSTEMTIME conversions.
#include "CCivilTime.h"

#include "winbase.h"

#include <ctime>

namespace {

// Wall-clock time as FILETIME ticks of 100 ns. kUnixEpochTicks moves the origin from 1970 to that
// of FILETIME, and the nanoseconds are cut down to whole ticks: 1234567 ns adds 12345.
int64_t NowTicks()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return CCivilTime::kUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * CCivilTime::kTicksPerSecond +
           now.tv_nsec / 100;
}

// Lets a caller set the error and return FALSE in one statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// FILETIMEs above this do not convert (as on the device).
constexpr uint64_t kMaxTicks = 0x7FFFFFFFFFFFFFFFull;

}  // namespace

DWORD GetTickCount()
{
    timespec now{};
    // The monotonic clock is used so that setting the wall clock does not make the count jump.
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits, then cut to 32, so the count wraps to 0 after about 49.7 days. Unsigned
    // differences across one wrap stay right. 5 s and 250000000 ns give 5250.
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    *lpSystemTimeAsFileTime = CCivilTime::ToFileTime(static_cast<uint64_t>(NowTicks()));
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    *lpSystemTime = CCivilTime::ToSystemTime(NowTicks());
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    const int64_t ticks = NowTicks();
    // Takes up a TZ value changed since the last call before the offset is asked for.
    tzset();
    // The offset is in seconds, positive east of UTC: two hours ahead is 7200, which is scaled to
    // ticks and added.
    const long offset = CCivilTime::LocalOffset(static_cast<time_t>(CCivilTime::UnixSeconds(ticks)));
    *lpSystemTime = CCivilTime::ToSystemTime(ticks + offset * CCivilTime::kTicksPerSecond);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    int64_t ticks = 0;
    // The null tests come first because the conversion dereferences lpSystemTime. On failure
    // *lpFileTime is left untouched.
    if (!lpSystemTime || !lpFileTime || !CCivilTime::ToTicks(*lpSystemTime, &ticks))
        return Fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = CCivilTime::ToFileTime(static_cast<uint64_t>(ticks));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    // The limit is the largest int64_t, so the cast below cannot turn a large FILETIME into a
    // negative tick count.
    if (!lpFileTime || !lpSystemTime || CCivilTime::ToTicks(*lpFileTime) > kMaxTicks)
        return Fail(ERROR_INVALID_PARAMETER);
    *lpSystemTime = CCivilTime::ToSystemTime(static_cast<int64_t>(CCivilTime::ToTicks(*lpFileTime)));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime || CCivilTime::ToTicks(*lpFileTime) > kMaxTicks)
        return Fail(ERROR_INVALID_PARAMETER);
    const auto ticks = static_cast<int64_t>(CCivilTime::ToTicks(*lpFileTime));
    tzset();
    // The offset in force at the converted instant, not today's: a July time gets the summer
    // offset even when converted in January.
    const long offset = CCivilTime::LocalOffset(static_cast<time_t>(CCivilTime::UnixSeconds(ticks)));
    const int64_t local = ticks + offset * CCivilTime::kTicksPerSecond;
    // The shift can leave the valid range: tick 0 in a zone one hour west of UTC becomes negative
    // and is refused.
    if (local < 0 || static_cast<uint64_t>(local) > kMaxTicks)
        return Fail(ERROR_INVALID_PARAMETER);
    *lpLocalFileTime = CCivilTime::ToFileTime(static_cast<uint64_t>(local));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (!lpLocalFileTime || !lpFileTime || CCivilTime::ToTicks(*lpLocalFileTime) > kMaxTicks)
        return Fail(ERROR_INVALID_PARAMETER);
    const auto local = static_cast<int64_t>(CCivilTime::ToTicks(*lpLocalFileTime));
    tzset();
    // The offset at the guessed instant, corrected once if that crosses a
    // change of offset.
    long offset = CCivilTime::LocalOffset(static_cast<time_t>(CCivilTime::UnixSeconds(local)));
    // For example, a zone goes from 3600 to 7200 at 01:00 UTC and local is 01:30. Read as UTC,
    // that lies after the change, so the guess is 7200; 01:30 less two hours lies before it, which
    // gives 3600. The result is 00:30 UTC.
    const long corrected = CCivilTime::LocalOffset(
        static_cast<time_t>(CCivilTime::UnixSeconds(local - offset * CCivilTime::kTicksPerSecond)));
    if (corrected != offset)
        offset = corrected;
    const int64_t utc = local - offset * CCivilTime::kTicksPerSecond;
    if (utc < 0 || static_cast<uint64_t>(utc) > kMaxTicks)
        return Fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = CCivilTime::ToFileTime(static_cast<uint64_t>(utc));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2)
{
    // Both halves are joined into one unsigned 64-bit value first, so the high part outweighs the
    // low one. Neither pointer may be null.
    const uint64_t a = CCivilTime::ToTicks(*lpFileTime1);
    const uint64_t b = CCivilTime::ToTicks(*lpFileTime2);
    return a < b ? -1 : a > b ? 1 : 0;
}
