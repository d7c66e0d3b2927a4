/*
 * Breaks a Unix time down into local calendar fields, converts it back and formats it as text.
 * SetUnixTime fills all the fields or leaves them all at -1, and the other methods check for that
 * state before using them.
 */
#include "CTime.h"

#include <cstdio>
#include <ctime>

namespace {

// 3001-01-01 00:00:00 UTC: the first second the breakdown refuses.
constexpr int64_t kEndOfRange = 32535216000LL;

}  // namespace

CTime::CTime()
{
    SetUnixTime(static_cast<int64_t>(std::time(nullptr)));
}

CTime::CTime(DWORD unixTime)
{
    SetUnixTime(unixTime);
}

CTime::CTime(int64_t unixTime)
{
    SetUnixTime(unixTime);
}

CTime::~CTime() = default;

void CTime::SetUnixTime(int64_t unixTime)
{
    // Cleared first, so that both early returns leave an invalid time instead of the previous one.
    m_sec = m_min = m_hour = m_mday = m_mon = m_year = m_wday = m_yday = m_isdst = -1;
    if (unixTime < 0 || unixTime >= kEndOfRange)
        return;
    const time_t t = static_cast<time_t>(unixTime);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return;
    m_sec = local.tm_sec;
    m_min = local.tm_min;
    m_hour = local.tm_hour;
    m_mday = local.tm_mday;
    m_mon = local.tm_mon;
    m_year = local.tm_year;
    m_wday = local.tm_wday;
    m_yday = local.tm_yday;
    // Reduced to 0 or 1, so a negative "unknown" from the system isn't mistaken for the -1 of an
    // invalid time.
    m_isdst = local.tm_isdst > 0 ? 1 : 0;
}

CTime CTime::FromLocal(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    // The C library counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative flag lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    const time_t t = std::mktime(&local);
    // mktime gives -1 both for an error and for one second before 1970.
    return CTime(static_cast<int64_t>(t));
}

int64_t CTime::GetUnixTime64() const
{
    if (!IsValid())
        return -1;
    std::tm local{};
    local.tm_sec = m_sec;
    local.tm_min = m_min;
    local.tm_hour = m_hour;
    local.tm_mday = m_mday;
    local.tm_mon = m_mon;
    local.tm_year = m_year;
    // The stored flag tells apart the two passes through the hour that repeats when clocks go
    // back.
    local.tm_isdst = m_isdst;
    return static_cast<int64_t>(std::mktime(&local));
}

DWORD CTime::GetUnixTime() const
{
    // An invalid time comes out as 0xFFFFFFFF, because -1 is cut to 32 unsigned bits.
    return static_cast<DWORD>(GetUnixTime64());
}

// The stored fields are the local wall-clock time; they are shown as they are.
CJuxString CTime::Format(bool withTime) const
{
    if (!IsValid())
        return CJuxString();
    // The order is month, day, year, with two digits for the year: a stored 124 prints as 24.
    char text[64];
    if (withTime)
        std::snprintf(text, sizeof(text), "%02d/%02d/%02d %02d:%02d:%02d", m_mon + 1, m_mday, m_year % 100, m_hour,
                      m_min, m_sec);
    else
        std::snprintf(text, sizeof(text), "%02d/%02d/%02d", m_mon + 1, m_mday, m_year % 100);
    WCHAR units[64];
    int i = 0;
    // The text is plain ASCII, so widening each byte gives the right UTF-16 unit.
    for (; text[i]; ++i)
        units[i] = static_cast<unsigned char>(text[i]);
    units[i] = 0;
    return CJuxString(units);
}

CJuxString CTime::GetShortDateString() const
{
    return Format(true);
}

CJuxString CTime::GetShortDateOnlyString() const
{
    return Format(false);
}
