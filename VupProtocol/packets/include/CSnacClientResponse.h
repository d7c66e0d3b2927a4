// 04/0B from another client: a delivery acknowledgement (kind 4), a plug-in
// answer (kind 2), or an extended-status answer with title and description
// (kind 3); kind 0 when it is none of them.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacClientResponse : public CSnacPacket {
public:
    CSnacClientResponse() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // Family and subtype are left to the caller's dispatch.
    int Unpack(const BYTE* data, int length) override;

    DWORD GetCookie1() const { return m_cookie1; }
    DWORD GetCookie2() const { return m_cookie2; }
    WORD GetMessageChannel() const { return m_messageChannel; }
    const CJuxString& GetSender() const { return m_sender; }
    int GetKind() const { return m_kind; }
    const CJuxString& GetTitle() const { return m_title; }
    const CJuxString& GetDescription() const { return m_description; }

private:
    // Reads the channel-2 body from the reader's position; sets the kind.
    void ParseRendezvous(class CPacketReader& r);

    DWORD m_cookie1 = 0;
    DWORD m_cookie2 = 0;
    WORD m_messageChannel = 0;
    CJuxString m_sender;
    int m_kind = 0;
    CJuxString m_title;
    CJuxString m_description;
};
