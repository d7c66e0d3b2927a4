/*
 * Decodes an incoming message in two stages. Unpack() stores the header and splits the TLVs after
 * it; the text is extracted later, on request, from m_messageTlvs in the form the channel uses.
 * Channel 2 messages nest a length-prefixed structure inside TLV 0x2711, which FindRelayMessage()
 * walks for both RelayText() and IsXStatusRequest(). That walk also sets m_messageSequence, which
 * stays 0 until one of the two has run.
 */
#include "CSnacIncomingMessage.h"

#include "CPacketReader.h"
#include "VupIcbm.h"
#include "VupText.h"
#include "VupTlv.h"

#include <cstring>
#include <string>

namespace {

const char kRtfGuidText[] = "{97B12751-243C-4334-AD22-D6ABF73F1492}";
const char kUtf8GuidText[] = "{0946134E-4C7F-11D1-8222-444553540000}";

bool EqualsText(const BYTE* bytes, int length, const char* text)
{
    // The length test comes first and keeps memcmp inside both texts; a trailing zero among the
    // bytes makes them differ.
    return length == static_cast<int>(std::strlen(text)) && std::memcmp(bytes, text, static_cast<size_t>(length)) == 0;
}

// The extended-status title and description out of the XML of a plug-in
// message, unescaped.
std::string XStatusTexts(const std::string& xml)
{
    std::string title, description;
    VupText::Between(xml, "title&gt;", "&lt;/title", title);
    VupText::Between(xml, "desc&gt;", "&lt;/desc", description);
    return VupIcbm::UnescapeTwice(title) + VupIcbm::UnescapeTwice(description);
}

}  // namespace

struct CSnacIncomingMessage::RelayMessage {
    CTLVCol inner;                // the rendezvous TLVs; owns the bytes below
    const BYTE* value = nullptr;  // TLV 0x2711's value
    int valueLength = 0;
    BYTE type = 0;
    const BYTE* message = nullptr;
    int messageLength = 0;
    int end = 0;  // offset in the value just after the message bytes
};

int CSnacIncomingMessage::Unpack(const BYTE* data, int length)
{
    m_cookie1 = m_cookie2 = 0;
    m_messageChannel = 0;
    m_sender = CJuxString();
    m_warningLevel = 0;
    m_messageSequence = 0;
    m_allTlvs = CTLVCol();
    m_messageTlvs = CTLVCol();

    int h = CSnacPacket::Unpack(data, length);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    DWORD cookie1 = r.U32();
    DWORD cookie2 = r.U32();
    WORD channel = r.U16();
    BYTE nameLength = r.U8();
    const BYTE* name = r.Bytes(nameLength);
    WORD warning = r.U16();
    WORD infoCount = r.U16();
    if (!r.Ok() || nameLength == 0)
        return 0;

    m_cookie1 = cookie1;
    m_cookie2 = cookie2;
    m_messageChannel = channel;
    m_sender = VupText::NormalizeScreenName(VupText::Decode(name, nameLength, VupText::CodePageUtf8));
    m_warningLevel = warning;

    const int first = r.Position();
    int index = 0;
    while (r.Remaining() >= 4) {
        const int start = r.Position();
        r.Skip(2);
        WORD valueLength = r.U16();
        if (!r.Skip(valueLength))
            break;  // a TLV cut by the frame end ends the list
        VupTlv::Parse(m_allTlvs, data + start, 4 + valueLength);
        // The first infoCount TLVs describe the sender and the later ones the message. With
        // infoCount 3 and five TLVs, indexes 3 and 4 go into m_messageTlvs, while m_allTlvs gets
        // all five.
        if (index++ >= infoCount)
            VupTlv::Parse(m_messageTlvs, data + start, 4 + valueLength);
    }
    // The total covers only TLVs that were parsed; one cut by the frame end is not counted.
    return first + m_allTlvs.GetDataLength();
}

int CSnacIncomingMessage::IsOffline() const
{
    // Only the presence of TLV 0x0006 matters; its value is not read.
    return m_messageTlvs.GetTLV(0x0006) != nullptr;
}

DWORD CSnacIncomingMessage::GetTimeStamp() const
{
    return VupTlv::Dword(m_messageTlvs, 0x0016);
}

// Not const, since the channel 2 path updates m_messageSequence.
CJuxString CSnacIncomingMessage::GetText()
{
    switch (m_messageChannel) {
    case 1: return PlainText();
    case 2: return RelayText();
    case 4: return OldStyleText();
    default: return CJuxString();
    }
}

CJuxString CSnacIncomingMessage::PlainText() const
{
    const CTLV* tlv = m_messageTlvs.GetTLV(0x0002);
    if (!tlv)
        return CJuxString();
    CPacketReader r(tlv->GetData(), tlv->GetDataLength());
    // Steps over the first fragment (2-byte id, length, content) and the id of the second, which
    // holds the text.
    r.Skip(2);
    r.Skip(r.U16());
    r.Skip(2);
    WORD fragmentLength = r.U16();
    WORD charset = r.U16();
    r.Skip(2);
    // The fragment length counts the two charset words, so a fragment of 10 bytes holds 6 bytes of
    // text; below 4 the subtraction would go negative.
    if (!r.Ok() || fragmentLength < 4)
        return CJuxString();
    const int textLength = fragmentLength - 4;
    const BYTE* text = r.Bytes(textLength);
    if (!text)
        return CJuxString();
    if (charset == 0x0000 || charset == 0x0003)
        return VupText::Decode(text, textLength, VupText::CodePageCyrillic);
    // Other charsets are read as UTF-16 with the high byte first: 04 10 gives 0x0410, and an odd
    // last byte is dropped.
    std::u16string units;
    for (int i = 0; i + 1 < textLength; i += 2)
        units += static_cast<char16_t>((text[i] << 8) | text[i + 1]);
    return VupText::FromUnits(units);
}

bool CSnacIncomingMessage::FindRelayMessage(RelayMessage& out)
{
    if (m_messageChannel != 2)
        return false;
    const CTLV* rendezvous = m_messageTlvs.GetTLV(0x0005);
    // The 26 bytes are a 2-byte type, an 8-byte cookie and the 16-byte capability id compared at
    // offset 10; nested TLVs follow.
    if (!rendezvous || rendezvous->GetDataLength() < 26 ||
        std::memcmp(rendezvous->GetData() + 10, VupIcbm::RelayGuid, sizeof(VupIcbm::RelayGuid)) != 0)
        return false;
    // The nested TLVs go into the caller's struct, not a local, because value and message still
    // point into them after the return.
    VupTlv::Parse(out.inner, rendezvous->GetData() + 26, rendezvous->GetDataLength() - 26);
    const CTLV* extended = out.inner.GetTLV(0x2711);
    if (!extended || !extended->GetData())
        return false;
    const BYTE* value = extended->GetData();
    const int valueLength = extended->GetDataLength();

    CPacketReader r(value, valueLength);
    WORD firstBlock = r.U16LE();
    const BYTE* block = r.Bytes(firstBlock);
    // The sequence number is the last word of the first block, low byte first, and is stored even
    // if a later field proves short.
    if (block && firstBlock >= 2)
        m_messageSequence = static_cast<WORD>(block[firstBlock - 2] | (block[firstBlock - 1] << 8));
    r.Skip(r.U16LE());
    BYTE type = r.U8();
    r.Skip(5);  // flags, status, priority
    WORD messageLength = r.U16LE();
    const BYTE* message = r.Bytes(messageLength);
    if (!r.Ok())
        return false;
    out.value = value;
    out.valueLength = valueLength;
    out.type = type;
    out.message = message;
    out.messageLength = messageLength;
    out.end = r.Position();
    return true;
}

CJuxString CSnacIncomingMessage::RelayText()
{
    RelayMessage m;
    if (!FindRelayMessage(m))
        return CJuxString();
    if (m.type == 0x01) {
        CPacketReader r(m.value, m.valueLength, m.end);
        // The colours and the id length take 12 bytes; without them the text counts as Cyrillic
        // and is decoded at its full stated length.
        if (r.Remaining() < 12)
            return VupText::Decode(m.message, m.messageLength, VupText::CodePageCyrillic);
        r.Skip(8);  // colours
        DWORD guidLength = r.U32LE();
        if (guidLength > static_cast<DWORD>(r.Remaining()))
            return CJuxString();
        const BYTE* guid = r.Bytes(static_cast<int>(guidLength));
        // RTF is not converted; such a message gives an empty string.
        if (EqualsText(guid, static_cast<int>(guidLength), kRtfGuidText))
            return CJuxString();
        const int textLength = m.messageLength - 1;  // without the terminating zero
        if (textLength <= 0)
            return CJuxString();
        if (EqualsText(guid, static_cast<int>(guidLength), kUtf8GuidText))
            return VupText::Decode(m.message, textLength, VupText::CodePageUtf8);
        return VupText::Decode(m.message, textLength, VupText::CodePageCyrillic);
    }
    if (m.type == 0x1A) {
        const int rest = m.valueLength - m.end;
        if (rest < 24 || std::memcmp(m.value + m.end, VupIcbm::XtrazPluginHeader, 24) != 0)
            return CJuxString();
        // Notify text, trailer and the outer length, then the XML's own length.
        CPacketReader r(m.value, m.valueLength, m.end + 24);
        // The XML length therefore sits 24 + 61 = 85 bytes after the message.
        r.Skip(42 + 15 + 4);
        const DWORD xmlLength = r.U32LE();
        if (!r.Ok() || xmlLength > static_cast<DWORD>(r.Remaining()))
            return CJuxString();
        const char* xml = reinterpret_cast<const char*>(r.Bytes(static_cast<int>(xmlLength)));
        std::string text(xml ? xml : "", xml ? strnlen(xml, xmlLength) : 0);
        std::string texts = XStatusTexts(text);
        return VupText::Decode(reinterpret_cast<const BYTE*>(texts.data()), static_cast<int>(texts.size()),
                               VupText::CodePageCyrillic);
    }
    return CJuxString();
}

// Repeats the header test of RelayText() without reading the XML, so a message with damaged XML
// still counts.
int CSnacIncomingMessage::IsXStatusRequest()
{
    RelayMessage m;
    if (!FindRelayMessage(m) || m.type != 0x1A)
        return 0;
    return m.valueLength - m.end >= 24 && std::memcmp(m.value + m.end, VupIcbm::XtrazPluginHeader, 24) == 0;
}

// On channel 4, TLV 0x0005 holds the message itself rather than the rendezvous data it carries on
// channel 2.
CJuxString CSnacIncomingMessage::OldStyleText() const
{
    const CTLV* tlv = m_messageTlvs.GetTLV(0x0005);
    if (!tlv)
        return CJuxString();
    CPacketReader r(tlv->GetData(), tlv->GetDataLength());
    r.Skip(4);  // sender number
    r.Skip(2);  // type, flags
    WORD textLength = r.U16LE();
    const BYTE* text = r.Bytes(textLength);
    if (!r.Ok())
        return CJuxString();
    return VupText::Decode(text, textLength, VupText::CodePageCyrillic);
}
