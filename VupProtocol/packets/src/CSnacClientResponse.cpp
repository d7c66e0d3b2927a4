/*
 * Decodes a client's response to a message: cookies, sender and, on channel 2, a rendezvous body
 * that decides m_kind. Unpack() stores the header first and hands the reader to ParseRendezvous(),
 * which reports damage through the reader's failed state instead of a return value. On such damage
 * the body results are cleared but the header is kept.
 */
#include "CSnacClientResponse.h"

#include "CPacketReader.h"
#include "VupIcbm.h"
#include "VupText.h"

#include <cstring>
#include <string>

namespace {

const BYTE kAckPlugin[16] = {0xBE, 0x6B, 0x73, 0x05, 0x0F, 0xC2, 0x10, 0x4F,
                             0xA6, 0xDE, 0x4D, 0xB1, 0xE3, 0x56, 0x4B, 0x0E};
const BYTE kStatusPlugin[16] = {0x81, 0x1A, 0x18, 0xBC, 0x0E, 0x6C, 0x18, 0x47,
                                0xA5, 0x91, 0x6F, 0x18, 0xDC, 0xC7, 0x6F, 0x1A};

}  // namespace

int CSnacClientResponse::Unpack(const BYTE* data, int length)
{
    m_cookie1 = m_cookie2 = 0;
    m_messageChannel = 0;
    m_sender = CJuxString();
    m_kind = 0;
    m_title = CJuxString();
    m_description = CJuxString();

    int h = CSnacPacket::Unpack(data, length);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    DWORD cookie1 = r.U32();
    DWORD cookie2 = r.U32();
    WORD channel = r.U16();
    BYTE nameLength = r.U8();
    const BYTE* name = r.Bytes(nameLength);
    r.Skip(2);  // reason
    // Nothing is stored before this check, so a short header leaves the reset values in place; an
    // empty sender name is refused as well.
    if (!r.Ok() || nameLength == 0)
        return 0;
    m_cookie1 = cookie1;
    m_cookie2 = cookie2;
    m_messageChannel = channel;
    m_sender = VupText::NormalizeScreenName(VupText::Decode(name, nameLength, VupText::CodePageUtf8));
    const int header = r.Position();
    // Other channels still count as a success, with m_kind left at 0.
    if (channel != 2)
        return header;

    ParseRendezvous(r);
    if (!r.Ok()) {
        // A length ran past the frame: nothing of the body is trusted.
        m_kind = 0;
        m_title = CJuxString();
        m_description = CJuxString();
        return header;
    }
    return r.Position();
}

void CSnacClientResponse::ParseRendezvous(CPacketReader& r)
{
    const WORD firstBlock = r.U16LE();
    const BYTE* block = r.Bytes(firstBlock);
    if (!block)
        return;
    static const BYTE zeros[16] = {};
    // The length test has to come first, as the comparison reads bytes 2 to 17 of the block.
    if (firstBlock < 18 || std::memcmp(block + 2, zeros, 16) != 0)
        return;  // not a plain message block
    r.Skip(r.U16LE());
    const BYTE type = r.U8();
    r.Skip(5);  // flags, status, priority
    if (!r.Ok())
        return;

    int functionId = -1;
    std::string xml;
    if (type == 0x1A) {
        r.Skip(r.U16LE());  // the message
        if (r.Ok() && r.Remaining() > 0) {
            const WORD sectionLength = r.U16LE();
            const int sectionStart = r.Position();
            if (sectionLength > 16) {
                // Seventeen bytes hold the 16-byte plug-in id and a function id at index 16, which
                // is why the section must be longer than 16.
                const BYTE* plugin = r.Bytes(17);
                if (plugin && std::memcmp(plugin, kAckPlugin, 16) == 0)
                    m_kind = 4;
                else if (plugin && std::memcmp(plugin, kStatusPlugin, 16) == 0)
                    m_kind = 2;
                else if (plugin)
                    functionId = plugin[16];
            }
            // Going back lets the stated length decide where the next part begins: with a length
            // of 40, 17 bytes may have been read, yet parsing resumes 40 bytes after the section
            // start.
            r.Seek(sectionStart);
            r.Skip(sectionLength);
            r.Skip(4);
            const DWORD xmlLength = r.U32LE();
            // The unsigned comparison comes before the cast to int below, where a length such as
            // 0xFFFFFFFF would turn negative.
            if (r.Ok() && xmlLength > static_cast<DWORD>(r.Remaining())) {
                r.Fail();  // the XML runs past the frame
                return;
            }
            const BYTE* bytes = r.Bytes(static_cast<int>(xmlLength));
            if (bytes) {
                const char* text = reinterpret_cast<const char*>(bytes);
                // The text ends at the first zero byte, even if the stated length is longer.
                xml.assign(text, strnlen(text, xmlLength));
            }
        }
    }
    if (!r.Ok())
        return;

    if (functionId == 8) {
        std::string part;
        // The tags are themselves escaped in the XML, so the search uses entity forms, and the
        // text between them still goes through UnescapeTwice().
        if (VupText::Between(xml, "title&gt;", "&lt;/title", part)) {
            std::string title = VupIcbm::UnescapeTwice(part);
            m_title = VupText::Decode(reinterpret_cast<const BYTE*>(title.data()), static_cast<int>(title.size()),
                                      VupText::CodePageUtf8);
            m_kind = 3;
        }
        if (VupText::Between(xml, "desc&gt;", "&lt;/desc", part)) {
            std::string description = VupIcbm::UnescapeTwice(part);
            m_description = VupText::Decode(reinterpret_cast<const BYTE*>(description.data()),
                                            static_cast<int>(description.size()), VupText::CodePageUtf8);
            m_kind = 3;
        }
    } else if (m_cookie2 != 0) {
        // Any function id other than 8 lands here, including -1 for none, and a nonzero second
        // cookie then replaces the kind set above.
        m_kind = 4;
    }
}
