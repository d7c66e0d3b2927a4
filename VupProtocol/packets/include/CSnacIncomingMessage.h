// 04/07: a message from another user on ICBM channel 1, 2 or 4. The text and
// the extended-status query are read on demand from the message TLVs.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"
#include "CTLVCol.h"

class CSnacIncomingMessage : public CSnacPacket {
public:
    CSnacIncomingMessage() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // Family and subtype are left to the caller's dispatch.
    int Unpack(const BYTE* data, int length) override;

    CJuxString GetText();
    int IsXStatusRequest();
    int IsOffline() const;
    DWORD GetTimeStamp() const;

    DWORD GetCookie1() const { return m_cookie1; }
    DWORD GetCookie2() const { return m_cookie2; }
    WORD GetMessageChannel() const { return m_messageChannel; }
    const CJuxString& GetSender() const { return m_sender; }
    WORD GetWarningLevel() const { return m_warningLevel; }
    // Recorded by GetText or IsXStatusRequest on channel 2.
    WORD GetMessageSequence() const { return m_messageSequence; }
    const CTLVCol& GetTLVs() const { return m_allTlvs; }
    const CTLVCol& GetMessageTLVs() const { return m_messageTlvs; }

private:
    struct RelayMessage;
    // The message part of a channel-2 TLV 0x2711; false when absent or cut.
    bool FindRelayMessage(RelayMessage& out);
    CJuxString PlainText() const;
    CJuxString RelayText();
    CJuxString OldStyleText() const;

    DWORD m_cookie1 = 0;
    DWORD m_cookie2 = 0;
    WORD m_messageChannel = 0;
    CJuxString m_sender;
    WORD m_warningLevel = 0;
    WORD m_messageSequence = 0;
    CTLVCol m_allTlvs;
    CTLVCol m_messageTlvs;
};
