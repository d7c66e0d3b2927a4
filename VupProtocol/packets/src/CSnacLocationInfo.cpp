/*
 * Announces the client's capabilities as one TLV 0x0005 filled with GUIDs. The constructor picks
 * the long list, the short list, or the short list plus one extra status GUID. Pack first gathers
 * the GUIDs in a writer of their own, because the TLV length must be known before its data.
 */
#include "CSnacLocationInfo.h"

#include "CapabilityTable.h"
#include "CPacketWriter.h"

namespace {

const char* const kLongList[] = {"caTyping",       "caVupRelay",    "caVupBI",      "caUnification",
                                 "caUTF8support",  "caRTFsupport",  "caShortSupport", "capXSStatuses",
                                 "caFTSend",       "caRouteFinder", "caVupVoiceChat", "caXtraz"};
const char* const kShortList[] = {"caShortSupport", "caRouteFinder", "caVupRelay",
                                  "caUTF8support",  "caXtraz",       "caJuxPDA"};

template <size_t N>
void WriteGuids(CPacketWriter& w, const char* const (&ids)[N])
{
    for (const char* id : ids) {
        BYTE guid[Capability::GuidSize] = {};
        CapabilityTable::Guid(id, guid);
        w.Bytes(guid, sizeof(guid));
    }
}

}  // namespace

// 126 is the 14 bytes of SNAC and TLV headers plus seven 16-byte GUIDs: six from the short list
// and the status one.
CSnacLocationInfo::CSnacLocationInfo(WORD sequence, DWORD requestId, const Capability& xStatus)
    : CSnacPacket(sequence, 126, 0x0002, 0x0004, 0, requestId), m_longList(0), m_xStatus(xStatus),
      m_hasXStatus(true)
{
}

// Twelve GUIDs give 14 + 192 = 206 and six give 14 + 96 = 110, so a change to either list changes
// these numbers.
CSnacLocationInfo::CSnacLocationInfo(WORD sequence, DWORD requestId, int longList)
    : CSnacPacket(sequence, longList ? 206 : 110, 0x0002, 0x0004, 0, requestId), m_longList(longList),
      m_hasXStatus(false)
{
}

int CSnacLocationInfo::Pack(BYTE* buffer)
{
    CPacketWriter guids;
    if (m_longList) {
        WriteGuids(guids, kLongList);
    } else {
        WriteGuids(guids, kShortList);
        if (m_hasXStatus)
            guids.Bytes(m_xStatus.GetGuid(), Capability::GuidSize);
    }
    CPacketWriter w;
    w.Tlv(0x0005, guids.Data(), guids.Size());
    return PackCommand(buffer, w);
}
