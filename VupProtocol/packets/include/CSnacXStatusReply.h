// 04/0B: answers a contact's extended-status query with the title and
// description of the account's extended status.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

#include <string>

class CSnacXStatusReply : public CSnacPacket {
public:
    CSnacXStatusReply(WORD sequence, DWORD requestId, DWORD cookie1, DWORD cookie2, const CJuxString& ownNumber,
                      const CJuxString& screenName, int index, const CJuxString& title,
                      const CJuxString& description, WORD messageSequence);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

    // The reply XML in UTF-8; title and description are escaped.
    std::string ReplyXml() const;

private:
    DWORD m_cookie1;
    DWORD m_cookie2;
    CJuxString m_ownNumber;
    CJuxString m_screenName;
    int m_index;
    CJuxString m_title;
    CJuxString m_description;
    WORD m_messageSequence;
};
