// 15/02: a request of the extension family. TLV 1 wraps a little-endian block:
// length, owner number, command, meta sequence, then the command data that
// subclasses add.
#pragma once

#include "CSnacPacket.h"

class CSnacMetaRequest : public CSnacPacket {
public:
    static constexpr WORD RequestOfflineMessages = 0x003C;
    static constexpr WORD DeleteOfflineMessages = 0x003E;
    static constexpr WORD MetaCommand = 0x07D0;

    // Without command data the inner length is 10; the TLV length written is
    // always the length of what follows it.
    CSnacMetaRequest(WORD sequence, DWORD requestId, WORD innerLength, DWORD ownerNumber, WORD command,
                     WORD metaSequence);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

protected:
    // The request around the given command data; 0 when it does not fit.
    int PackMeta(BYTE* buffer, const class CPacketWriter& commandData);

    WORD m_innerLength;
    DWORD m_ownerNumber;
    WORD m_command;
    WORD m_metaSequence;
};
