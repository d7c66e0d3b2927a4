/*
 * Sends either a text message or an extended status query through the relay capability. Pack works
 * from the inside out: the message part, then the rendezvous data around it, then TLV 0x0005
 * around that, since each outer length needs the finished inner size. A nonzero transaction
 * selects the query, and the text is then ignored.
 */
#include "CSnacRelayMessage.h"

#include "CapabilityMap.h"
#include "CPacketWriter.h"
#include "IVupAccountContext.h"
#include "VupIcbm.h"
#include "VupText.h"

#include <cstring>

CSnacRelayMessage::CSnacRelayMessage(const IVupAccountContext& account, WORD sequence, DWORD requestId,
                                     DWORD cookie1, DWORD cookie2, const CJuxString& screenName,
                                     const CJuxString& text, int utf8, int transaction)
    : CSnacPacket(sequence, 0, 0x0004, 0x0006, 0, requestId), m_ownNumber(account.GetAccountName()),
      m_cookie1(cookie1), m_cookie2(cookie2), m_screenName(screenName), m_text(text), m_utf8(utf8),
      m_transaction(transaction)
{
}

// The inner XML travels as escaped text inside the outer tags, so the number, which sits one level
// deeper, is escaped twice.
std::string CSnacRelayMessage::QueryXml(int transaction, const std::string& ownNumber)
{
    return "<N><QUERY>&lt;Q&gt;&lt;PluginID&gt;srvMng&lt;/PluginID&gt;&lt;/Q&gt;</QUERY><NOTIFY>&lt;srv&gt;&lt;id&gt;"
           "cAwaySrv&lt;/id&gt;&lt;req&gt;&lt;id&gt;AwayStat&lt;/id&gt;&lt;trans&gt;" +
           std::to_string(transaction) + "&lt;/trans&gt;&lt;senderId&gt;" + VupIcbm::EscapeTwice(ownNumber) +
           "&lt;/senderId&gt;&lt;/req&gt;&lt;/srv&gt;</NOTIFY></N>\r\n";
}

int CSnacRelayMessage::Pack(BYTE* buffer)
{
    // The message part of TLV 0x2711, after its two rendezvous blocks.
    CPacketWriter message;
    if (m_transaction) {
        const BYTE head[9] = {0x1A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
        message.Bytes(head, sizeof(head));
        VupIcbm::WriteXtrazBody(message, QueryXml(m_transaction, VupText::Encode(m_ownNumber, 0)));
    } else {
        std::string text = VupText::Encode(m_text, m_utf8 ? VupText::CodePageUtf8 : VupText::CodePageCyrillic);
        text += '\0';
        // The size includes the terminator, so "Hi" counts as 3, and it must fit the 16-bit length
        // below.
        if (text.size() > 0xFFFF)
            return 0;
        message.U8(0x01);
        message.U8(0);
        message.U16LE(0);
        message.U16LE(4);
        message.U16LE(static_cast<WORD>(text.size()));
        message.Bytes(text);
        message.U32LE(0);
        message.U32LE(0xFFFFFF00);
        // UTF-8 text is marked by a GUID in text form behind its own 32-bit length; Cyrillic text
        // ends without it.
        if (m_utf8) {
            message.U32LE(static_cast<DWORD>(std::strlen(Utf8GuidText)));
            message.Bytes(Utf8GuidText, std::strlen(Utf8GuidText));
        }
    }

    // Cookie 0x12345678 gives sequence 0x5678, which both blocks below must carry.
    const WORD messageSequence = static_cast<WORD>(m_cookie1 & 0xFFFF);
    CPacketWriter rendezvous;
    // 27 counts the bytes after this field up to and including the first sequence number: 2 + 16 +
    // 2 + 4 + 1 + 2.
    rendezvous.U16LE(27);
    rendezvous.U16LE(10);
    rendezvous.Zeros(16);
    rendezvous.U16LE(0);
    rendezvous.U32LE(3);
    rendezvous.U8(0);
    rendezvous.U16LE(messageSequence);
    // The second block holds 14 bytes: the sequence number and 12 zeros.
    rendezvous.U16LE(14);
    rendezvous.U16LE(messageSequence);
    rendezvous.Zeros(12);
    rendezvous.Bytes(message.Data(), message.Size());
    // This limit also covers the length of TLV 0x2711, which is 40 smaller.
    if (rendezvous.Size() + 40 > 0xFFFF)
        return 0;

    const Capability* relay = CapabilityMap::Shared().FindById("caVupRelay");
    CPacketWriter w;
    if (!VupIcbm::WriteHeader(w, m_cookie1, m_cookie2, 2, m_screenName))
        return 0;
    w.U16(0x0005);
    // 40 is the 2-byte zero, 8 cookie bytes, 16 GUID bytes, 6 for TLV 0x000A, 4 for the empty
    // 0x000F and 4 for the header of 0x2711. The closing TLV 0x0003 lies outside.
    w.U16(static_cast<WORD>(rendezvous.Size() + 40));
    w.U16(0);
    w.U32(m_cookie1);
    w.U32(m_cookie2);
    // The built-in GUID steps in when the table has no such row.
    w.Bytes(relay ? relay->GetGuid() : VupIcbm::RelayGuid, Capability::GuidSize);
    w.U16(0x000A);
    w.U16(2);
    w.U16(0x0001);
    w.Tlv(0x000F, nullptr, 0);
    w.Tlv(0x2711, rendezvous.Data(), rendezvous.Size());
    w.Tlv(0x0003, nullptr, 0);
    return PackCommand(buffer, w);
}
