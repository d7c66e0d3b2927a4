/*
 * Reads the wrapper common to meta replies and returns a reader placed on the data behind it. The
 * outer TLV fields use U16, while the fields inside it are little-endian.
 */
#include "CSnacMetaReply.h"

#include "CPacketReader.h"

CPacketReader CSnacMetaReply::ReplyData(const BYTE* data, int length)
{
    m_tlvLength = 0;
    m_ownerNumber = 0;
    m_replyType = 0;
    m_metaSequence = 0;
    int h = CSnacPacket::Unpack(data, length);
    if (!h) {
        // An empty reader already marked as failed lets callers test Ok() alone.
        CPacketReader failed(nullptr, 0);
        failed.Fail();
        return failed;
    }
    CPacketReader r(data, length, h);
    WORD type = r.U16();
    WORD tlvLength = r.U16();
    if (!r.Ok() || type != 0x0001 || tlvLength > r.Remaining()) {
        r.Fail();
        return r;
    }
    // The reply data ends with TLV 1.
    CPacketReader body(data, r.Position() + tlvLength, r.Position());
    body.Skip(2);  // inner length
    DWORD owner = body.U32LE();
    WORD replyType = body.U16LE();
    WORD metaSequence = body.U16LE();
    if (body.Ok()) {
        m_tlvLength = tlvLength;
        m_ownerNumber = owner;
        m_replyType = replyType;
        m_metaSequence = metaSequence;
    }
    return body;
}

int CSnacMetaReply::Unpack(const BYTE* data, int length)
{
    CPacketReader body = ReplyData(data, length);
    return body.Ok() ? body.Position() : 0;
}
