/*
 * Acknowledges a rate info frame by reusing its request id and sending back the group class id of
 * each parsed class.
 */
#include "CSnacRateAck.h"

#include "CPacketWriter.h"
#include "CSnacRateInfo.h"

CSnacRateAck::CSnacRateAck(const CSnacRateInfo& info, WORD sequence)
    : CSnacPacket(sequence, 0, 0x0001, 0x0008, 0, info.GetRequestId())
{
    for (const RateClass& c : info.GetClasses())
        m_classIds.push_back(c.groupClassId);
    // Five classes give 10 + 2 * 5 = 20.
    m_dataLength = static_cast<WORD>(10 + 2 * m_classIds.size());
}

int CSnacRateAck::Pack(BYTE* buffer)
{
    CPacketWriter w;
    for (int id : m_classIds)
        w.U16(static_cast<WORD>(id));
    return PackCommand(buffer, w);
}
