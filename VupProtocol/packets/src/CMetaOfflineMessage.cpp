/*
 * Decodes one stored message from a meta reply: sender number, date and time parts, type, flags
 * and Cyrillic text.
 */
#include "CMetaOfflineMessage.h"

#include "CPacketReader.h"
#include "VupText.h"

#include <string>

int CMetaOfflineMessage::Unpack(const BYTE* data, int length)
{
    *this = CMetaOfflineMessage();
    CPacketReader r = ReplyData(data, length);
    DWORD sender = r.U32LE();
    WORD year = r.U16LE();
    BYTE month = r.U8(), day = r.U8(), hour = r.U8(), minute = r.U8();
    BYTE type = r.U8(), flags = r.U8();
    WORD textLength = r.U16LE();
    const BYTE* text = r.Bytes(textLength);
    // One check covers all the reads above, since the reader stays failed after the first short
    // read and gives zeros or null from then on.
    if (!r.Ok())
        return 0;
    m_sender = sender;
    m_year = year;
    m_month = month;
    m_day = day;
    m_hour = hour;
    m_minute = minute;
    m_messageType = type;
    m_messageFlags = flags;
    m_textLength = textLength;
    m_text = VupText::Decode(text, textLength, VupText::CodePageCyrillic);
    return r.Position();
}

CJuxString CMetaOfflineMessage::GetSenderUin() const
{
    return VupText::FromAscii(std::to_string(m_sender).c_str());
}
