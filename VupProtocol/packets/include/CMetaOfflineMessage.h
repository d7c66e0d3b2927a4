// A stored offline message (reply type 0x0041).
#pragma once

#include "CJuxString.h"
#include "CSnacMetaReply.h"

// Takes in one stored message through Unpack and hands out its parts through getters, which give
// zeros and an empty text until a parse has filled them.
class CMetaOfflineMessage : public CSnacMetaReply {
public:
    CMetaOfflineMessage() = default;
    // h + 28 + text length; 0 when cut short.
    int Unpack(const BYTE* data, int length) override;

    DWORD GetSender() const { return m_sender; }
    // Returned by value, unlike GetText, because only the numeric sender is stored.
    CJuxString GetSenderUin() const;
    WORD GetYear() const { return m_year; }
    BYTE GetMonth() const { return m_month; }
    BYTE GetDay() const { return m_day; }
    BYTE GetHour() const { return m_hour; }
    BYTE GetMinute() const { return m_minute; }
    BYTE GetMessageType() const { return m_messageType; }
    BYTE GetMessageFlags() const { return m_messageFlags; }
    // Counts toward Unpack's result: a length of 5 makes it h + 33.
    WORD GetTextLength() const { return m_textLength; }
    const CJuxString& GetText() const { return m_text; }

private:
    DWORD m_sender = 0;
    WORD m_year = 0;
    BYTE m_month = 0, m_day = 0, m_hour = 0, m_minute = 0;
    BYTE m_messageType = 0, m_messageFlags = 0;
    WORD m_textLength = 0;
    CJuxString m_text;
};
