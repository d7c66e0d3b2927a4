// 04/02: the message parameters of one ICBM channel.
#pragma once

#include "CSnacPacket.h"

// Stores the limits and flags given to the constructor until Pack writes them as one outgoing
// request.
class CSnacIcbmParams : public CSnacPacket {
public:
    CSnacIcbmParams(WORD sequence, DWORD requestId, WORD channel, DWORD flags, WORD maxMessageSize,
                    WORD maxSenderWarning, WORD maxReceiverWarning, WORD minInterval);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    // Separate from the inherited m_channel, which is the channel of the FLAP frame.
    WORD m_icbmChannel;
    DWORD m_icbmFlags;
    WORD m_maxMessageSize;
    WORD m_maxSenderWarning;
    WORD m_maxReceiverWarning;
    WORD m_minInterval;
};
