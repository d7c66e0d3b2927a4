// A FLAP frame on channel 2 that carries one SNAC command: family, subtype,
// flags and request id, then the command data.
#pragma once

#include "CFlapPacket.h"

class CSnacPacket : public CFlapPacket {
public:
    static constexpr BYTE Channel = 2;
    static constexpr int HeaderSize = 16;  // FLAP and SNAC headers together

    CSnacPacket();
    CSnacPacket(WORD sequence, WORD dataLength, WORD family, WORD subtype, WORD flags, DWORD requestId);

    int Pack(BYTE* buffer) override;
    // Returns the offset of the command data: 16, or past the optional extra
    // header when flag 0x8000 is set.
    int Unpack(const BYTE* data, int length) override;

    WORD GetFamily() const { return m_family; }
    WORD GetSubtype() const { return m_subtype; }
    WORD GetFlags() const { return m_flags; }
    DWORD GetRequestId() const { return m_requestId; }

protected:
    // SNAC header plus the given command data; 0 when it does not fit.
    int PackCommand(BYTE* buffer, const CPacketWriter& command);
    // Parses the headers and checks family and subtype; 0 on mismatch.
    int UnpackCommand(const BYTE* data, int length, WORD family, WORD subtype);

    WORD m_family;
    WORD m_subtype;
    WORD m_flags;
    DWORD m_requestId;
};
