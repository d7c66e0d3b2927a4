/*
 * Writes and reads the SNAC header that follows the FLAP header, and serves as the base of the
 * command classes. Outgoing commands build their body in a CPacketWriter and hand it to
 * PackCommand. Incoming ones start from Unpack or UnpackCommand, which return the body's offset or
 * 0 on failure.
 */
#include "CSnacPacket.h"

#include "CPacker.h"
#include "CPacketReader.h"
#include "CPacketWriter.h"

#include <cstring>

CSnacPacket::CSnacPacket() : m_family(0), m_subtype(0), m_flags(0), m_requestId(0)
{
    m_channel = Channel;
}

CSnacPacket::CSnacPacket(WORD sequence, WORD dataLength, WORD family, WORD subtype, WORD flags, DWORD requestId)
    : CFlapPacket(Channel, sequence, dataLength), m_family(family), m_subtype(subtype), m_flags(flags),
      m_requestId(requestId)
{
}

int CSnacPacket::Pack(BYTE* buffer)
{
    int offset = CFlapPacket::Pack(buffer);
    CPacker::Pack16(buffer + offset, m_family);
    CPacker::Pack16(buffer + offset + 2, m_subtype);
    CPacker::Pack16(buffer + offset + 4, m_flags);
    CPacker::Pack32(buffer + offset + 6, m_requestId);
    return HeaderSize;
}

int CSnacPacket::Unpack(const BYTE* data, int length)
{
    if (!CFlapPacket::Unpack(data, length))
        return 0;
    CPacketReader r(data, length, CFlapPacket::HeaderSize);
    WORD family = r.U16();
    WORD subtype = r.U16();
    WORD flags = r.U16();
    DWORD requestId = r.U32();
    // This flag puts a length-prefixed block before the body; a length of 6 moves the body 8 bytes
    // on.
    if (flags & 0x8000) {
        WORD extra = r.U16();
        r.Skip(extra);
    }
    // The SNAC fields change only after the header has been read in full.
    if (!r.Ok())
        return 0;
    m_family = family;
    m_subtype = subtype;
    m_flags = flags;
    m_requestId = requestId;
    return r.Position();
}

int CSnacPacket::PackCommand(BYTE* buffer, const CPacketWriter& command)
{
    if (command.Size() > static_cast<size_t>(MaxFrameSize - HeaderSize))
        return 0;
    // The length must be set before the header is packed; it counts the 10 SNAC bytes but not the
    // FLAP header.
    m_dataLength = static_cast<WORD>(10 + command.Size());
    // The qualified call writes headers only and cannot lead back into the derived Pack that came
    // here.
    CSnacPacket::Pack(buffer);
    if (command.Size())
        std::memcpy(buffer + HeaderSize, command.Data(), command.Size());
    return HeaderSize + static_cast<int>(command.Size());
}

int CSnacPacket::UnpackCommand(const BYTE* data, int length, WORD family, WORD subtype)
{
    int h = CSnacPacket::Unpack(data, length);
    if (!h || m_family != family || m_subtype != subtype)
        return 0;
    return h;
}
