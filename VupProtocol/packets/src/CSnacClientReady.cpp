/*
 * Packs SNAC 0x0001/0x0002 with four words for each family that VupFamilies::Used() lists.
 */
#include "CSnacClientReady.h"

#include "CPacketWriter.h"
#include "VupFamilies.h"

CSnacClientReady::CSnacClientReady(WORD sequence, DWORD requestId)
    : CSnacPacket(sequence, 90, 0x0001, 0x0002, 0, requestId)
{
}

int CSnacClientReady::Pack(BYTE* buffer)
{
    CPacketWriter w;
    // Each family takes 8 bytes, so the body grows with that list.
    for (const FamilyVersion& v : VupFamilies::Used()) {
        w.U16(v.family);
        w.U16(v.version);
        w.U16(0x0110);
        w.U16(0x08E4);
    }
    return PackCommand(buffer, w);
}
