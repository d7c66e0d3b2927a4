/*
 * Writes and parses the header that opens a frame. Packing subclasses gather their data in a
 * CPacketWriter and pass it to PackFrame; parsing ones call Unpack first and read on from
 * HeaderSize.
 */
#include "CFlapPacket.h"

#include "CPacker.h"
#include "CPacketWriter.h"

#include <cstring>

CFlapPacket::CFlapPacket() : m_channel(0), m_sequence(0), m_dataLength(0) {}

CFlapPacket::CFlapPacket(BYTE channel, WORD sequence, WORD dataLength)
    : m_channel(channel), m_sequence(sequence), m_dataLength(dataLength)
{
}

CFlapPacket::~CFlapPacket() = default;

int CFlapPacket::Pack(BYTE* buffer)
{
    CPacker::Pack8(buffer, StartMarker);
    CPacker::Pack8(buffer + 1, m_channel);
    CPacker::Pack16(buffer + 2, m_sequence);
    CPacker::Pack16(buffer + 4, m_dataLength);
    return HeaderSize;
}

// On 0 the fields keep their former values. The announced data length is stored without being
// compared with length.
int CFlapPacket::Unpack(const BYTE* data, int length)
{
    if (!data || length < HeaderSize || data[0] != StartMarker)
        return 0;
    const BYTE* p = data;
    m_channel = CPacker::Unpack8(p + 1);
    m_sequence = CPacker::Unpack16(p + 2);
    m_dataLength = CPacker::Unpack16(p + 4);
    return HeaderSize;
}

int CFlapPacket::PackFrame(BYTE* buffer, const CPacketWriter& data)
{
    // Checked before any write, so the buffer is untouched when 0 is returned.
    if (data.Size() > static_cast<size_t>(MaxFrameSize - HeaderSize))
        return 0;
    // Replaces the length given to the constructor, and must precede Pack, which writes it into
    // the header.
    m_dataLength = static_cast<WORD>(data.Size());
    int header = CFlapPacket::Pack(buffer);
    if (data.Size())
        std::memcpy(buffer + header, data.Data(), data.Size());
    return header + static_cast<int>(data.Size());
}
