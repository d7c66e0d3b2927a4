/*
 * Packs a plain text message as a 0x0004/0x0006 command, with the text either as 16-bit units or
 * in the Cyrillic code page. The text is encoded first, because two nested length fields depend on
 * its size.
 */
#include "CSnacPlainMessage.h"

#include "CPacketWriter.h"
#include "VupIcbm.h"
#include "VupText.h"

CSnacPlainMessage::CSnacPlainMessage(WORD sequence, DWORD requestId, DWORD cookie1, DWORD cookie2,
                                     const CJuxString& screenName, const CJuxString& text, int utf16)
    : CSnacPacket(sequence, 0, 0x0004, 0x0006, 0, requestId), m_cookie1(cookie1), m_cookie2(cookie2),
      m_screenName(screenName), m_text(text), m_utf16(utf16)
{
}

int CSnacPlainMessage::Pack(BYTE* buffer)
{
    std::string text;
    if (m_utf16) {
        for (char16_t unit : VupText::Units(m_text)) {
            if (unit == 0x2029)
                unit = 0x000A;  // the editor's paragraph separator is a line break
            // The high byte goes first, so U+0416 becomes 04 16.
            text += static_cast<char>(unit >> 8);
            text += static_cast<char>(unit & 0xFF);
        }
        // The terminator is as wide as a character: two bytes here, one in the other branch.
        text.append(2, '\0');
    } else {
        text = VupText::Encode(m_text, VupText::CodePageCyrillic);
        text += '\0';
    }
    if (text.size() + 14 > 0xFFFF)
        return 0;

    CPacketWriter w;
    if (!VupIcbm::WriteHeader(w, m_cookie1, m_cookie2, 1, m_screenName))
        return 0;
    w.U16(0x0002);
    // 14 counts the 6 capability bytes, 2 single bytes, the inner length and two 16-bit words.
    // "Hi" in 8-bit form is 3 bytes with its terminator, giving 17 here and 7 in the inner length.
    w.U16(static_cast<WORD>(text.size() + 14));
    const BYTE capabilities[6] = {0x05, 0x01, 0x00, 0x02, 0x01, 0x06};
    w.Bytes(capabilities, sizeof(capabilities));
    w.U8(0x01);
    w.U8(0x01);
    w.U16(static_cast<WORD>(text.size() + 4));
    w.U16(m_utf16 ? 0x0002 : 0x0000);
    w.U16(0x0000);
    w.Bytes(text);
    w.Tlv(0x0003, nullptr, 0);
    w.Tlv(0x0006, nullptr, 0);
    return PackCommand(buffer, w);
}
