// Broken-down local time, converted to and from seconds since 1970-01-01 UTC
// by the platform's time-zone rules, with the short date texts shown with
// messages. A time outside the range the breakdown accepts (negative, or past
// the year 3000) holds -1 in every field.
#pragma once

#include <windows.h>

#include "CJuxString.h"

class CTime {
public:
    CTime();  // now
    CTime(DWORD unixTime);
    CTime(int64_t unixTime);
    CTime(const CTime& other) = default;
    virtual ~CTime();
    CTime& operator=(const CTime& other) = default;

    // Local wall-clock time; month 1-12. Seconds past 59 or days past the end
    // of the month roll over as in mktime.
    static CTime FromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // Seconds since 1970 UTC, cut to 32 bits.
    DWORD GetUnixTime() const;
    int64_t GetUnixTime64() const;
    // "MM/dd/yy HH:mm:ss" of the stored wall-clock time.
    CJuxString GetShortDateString() const;
    CJuxString GetDateString() const { return GetShortDateString(); }
    // "MM/dd/yy".
    CJuxString GetShortDateOnlyString() const;

    int GetSecond() const { return m_sec; }
    int GetMinute() const { return m_min; }
    int GetHour() const { return m_hour; }
    int GetDay() const { return m_mday; }
    int GetMonth() const { return m_mon; }         // 0-11
    int GetYear() const { return m_year + 1900; }
    int GetDayOfWeek() const { return m_wday; }    // Sunday 0
    int GetDayOfYear() const { return m_yday; }    // 0-365
    int GetDaylightFlag() const { return m_isdst; }
    bool IsValid() const { return m_mday != -1; }

private:
    void SetUnixTime(int64_t unixTime);
    CJuxString Format(bool withTime) const;

    int m_sec = -1;
    int m_min = -1;
    int m_hour = -1;
    int m_mday = -1;
    int m_mon = -1;
    int m_year = -1;
    int m_wday = -1;
    int m_yday = -1;
    int m_isdst = -1;
};
