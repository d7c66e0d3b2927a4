// One FLAP frame: a 6-byte header (0x2A, channel, sequence, data length) and
// its data. Outgoing classes write themselves with Pack into a buffer of at
// least MaxFrameSize bytes; incoming classes parse a whole received frame with
// Unpack. Packet objects are plain values used on one thread; they hold no
// locks.
#pragma once

#include <windows.h>

class CPacketWriter;

class CFlapPacket {
public:
    // The send buffer of an account: no packet is ever packed larger.
    static constexpr int MaxFrameSize = 4096;
    static constexpr int HeaderSize = 6;
    static constexpr BYTE StartMarker = 0x2A;

    CFlapPacket();
    CFlapPacket(BYTE channel, WORD sequence, WORD dataLength);
    virtual ~CFlapPacket();

    // Writes the packet and returns its byte count; 0 when it cannot be
    // encoded (a field too long for its length, or a frame over MaxFrameSize).
    virtual int Pack(BYTE* buffer);
    // Parses a whole frame (header included); 0 when it is not this packet or
    // is malformed. Never reads past length.
    virtual int Unpack(const BYTE* data, int length);

    BYTE GetChannel() const { return m_channel; }
    WORD GetSequence() const { return m_sequence; }
    WORD GetDataLength() const { return m_dataLength; }

    // Advances an account's frame counter: 0x8000 wraps to 0.
    static WORD NextSequence(WORD current) { return current == 0x8000 ? 0 : static_cast<WORD>(current + 1); }

protected:
    // Header plus the given data; 0 when it does not fit a frame.
    int PackFrame(BYTE* buffer, const CPacketWriter& data);
    // Shared no-op for the direction a class does not support.
    static int NoPack(BYTE*) { return 0; }
    static int NoUnpack(const BYTE*, int) { return 0; }

    BYTE m_channel;
    WORD m_sequence;
    WORD m_dataLength;
};
