/*
 * Writes the recurring pieces of message packets: the leading cookie, channel and name block, the
 * acknowledgement blocks, and the body that carries Xtraz XML. The functions append to the
 * caller's CPacketWriter and keep no state, so the order of calls is the order on the wire.
 */
#include "VupIcbm.h"

#include "CPacketWriter.h"
#include "VupText.h"

namespace VupIcbm {

const BYTE XtrazPluginHeader[24] = {0x4F, 0x00, 0x3B, 0x60, 0xB3, 0xEF, 0xD8, 0x2A, 0x6C, 0x45, 0xA4, 0xE0,
                                    0x9C, 0x5A, 0x5E, 0x67, 0xE8, 0x65, 0x08, 0x00, 0x2A, 0x00, 0x00, 0x00};
const char XtrazNotifyText[] = "Script Plug-in: Remote Notification Arrive";
const BYTE XtrazTrailer[15] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const BYTE RelayGuid[16] = {0x09, 0x46, 0x13, 0x49, 0x4C, 0x7F, 0x11, 0xD1,
                            0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};

bool WriteHeader(CPacketWriter& w, DWORD cookie1, DWORD cookie2, WORD channel, const CJuxString& screenName)
{
    // Encoded before anything is written, so a name over 255 bytes, too long for the one-byte
    // length, fails with the writer untouched.
    std::string name = VupText::Encode(screenName, VupText::CodePageCyrillic);
    if (name.size() > 255)
        return false;
    w.U32(cookie1);
    w.U32(cookie2);
    w.U16(channel);
    w.U8(static_cast<BYTE>(name.size()));
    w.Bytes(name);
    return true;
}

void WriteAckBlocks(CPacketWriter& w, WORD messageSequence)
{
    w.U16(3);
    // Counts the bytes of this block after the length itself: 2 + 16 + 2 + 5 + 2 = 27.
    w.U16LE(27);
    w.U16LE(9);
    w.Zeros(16);
    w.U16(0);
    const BYTE flags[5] = {0x01, 0x00, 0x00, 0x00, 0x00};
    w.Bytes(flags, sizeof(flags));
    w.U16LE(messageSequence);
    // The second block is the sequence again plus 12 zeros: 14 bytes.
    w.U16LE(14);
    w.U16LE(messageSequence);
    w.Zeros(12);
}

void WriteXtrazBody(CPacketWriter& w, const std::string& xml)
{
    w.Bytes(XtrazPluginHeader, sizeof(XtrazPluginHeader));
    w.Bytes(XtrazNotifyText, sizeof(XtrazNotifyText) - 1);
    w.Bytes(XtrazTrailer, sizeof(XtrazTrailer));
    // The outer length also covers the inner 4-byte length: 10 bytes of XML give 14, then 10.
    w.U32LE(static_cast<DWORD>(xml.size() + 4));
    w.U32LE(static_cast<DWORD>(xml.size()));
    w.Bytes(xml);
}

std::string EscapeTwice(const std::string& text)
{
    // '<' becomes "&lt;" and then "&amp;lt;".
    return VupText::EscapeXml(VupText::EscapeXml(text));
}

std::string UnescapeTwice(const std::string& text)
{
    return VupText::UnescapeXml(VupText::UnescapeXml(text));
}

}  // namespace VupIcbm
