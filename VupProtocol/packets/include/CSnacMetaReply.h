// 15/03: a reply of the extension family. TLV 1 wraps a little-endian block:
// length, owner number, reply type, meta sequence, then the reply data.
#pragma once

#include "CSnacPacket.h"

class CPacketReader;

class CSnacMetaReply : public CSnacPacket {
public:
    static constexpr WORD OfflineMessage = 0x0041;
    static constexpr WORD EndOfOfflineMessages = 0x0042;
    static constexpr WORD MetaReply = 0x07DA;

    CSnacMetaReply() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // h + 14; 0 when TLV 1 is missing or runs past the frame.
    int Unpack(const BYTE* data, int length) override;

    WORD GetTlvLength() const { return m_tlvLength; }
    DWORD GetOwnerNumber() const { return m_ownerNumber; }
    WORD GetReplyType() const { return m_replyType; }
    WORD GetMetaSequence() const { return m_metaSequence; }

protected:
    // Parses the reply header and returns a reader over the reply data,
    // bounded by TLV 1; the reader has failed when the header did not parse.
    CPacketReader ReplyData(const BYTE* data, int length);

    WORD m_tlvLength = 0;
    DWORD m_ownerNumber = 0;
    WORD m_replyType = 0;
    WORD m_metaSequence = 0;
};
