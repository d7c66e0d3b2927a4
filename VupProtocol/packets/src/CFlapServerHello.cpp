/*
 * Accepts a frame only if it announces four data bytes holding version 1; 10 is header plus
 * version.
 */
#include "CFlapServerHello.h"

#include "CPacketReader.h"

int CFlapServerHello::Unpack(const BYTE* data, int length)
{
    if (!CFlapPacket::Unpack(data, length) || m_dataLength != 4)
        return 0;
    CPacketReader r(data, length, HeaderSize);
    DWORD version = r.U32();
    return r.Ok() && version == 1 ? 10 : 0;
}
