/*
 * Builds expected packets byte by byte and turns packed or decoded results into forms that tests
 * can compare. The small builders return Bytes, which Cat joins, so a nested frame reads in wire
 * order.
 */
#include "PacketTestUtil.h"

#include <cstdio>
#include <cstdlib>

Bytes Hex(const std::string& text)
{
    Bytes out;
    std::string digits;
    for (char c : text) {
        if (c != ' ' && c != '\n')
            digits += c;
    }
    // Two digits make one byte; a single digit left at the end is dropped.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

std::string ToHex(const Bytes& bytes)
{
    std::string out;
    // Room for a space, two digits and the terminating zero.
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof(buf), i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

Bytes Ascii(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes U16(WORD v) { return {static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)}; }
Bytes U32(DWORD v) { return {static_cast<BYTE>(v >> 24), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)}; }
Bytes U16LE(WORD v) { return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)}; }
Bytes U32LE(DWORD v) { return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)}; }
// The value must fit in 65535 bytes, since its size is cast to 16 bits.
Bytes Tlv(WORD type, const Bytes& value) { return Cat({U16(type), U16(static_cast<WORD>(value.size())), value}); }

Bytes PackBytes(CFlapPacket& packet)
{
    // The filler makes bytes that Pack skipped stand out from zeros it wrote.
    Bytes buffer(CFlapPacket::MaxFrameSize, 0xCD);
    int n = packet.Pack(buffer.data());
    // A result of zero or less gives an empty vector.
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
}

Bytes Snac(WORD family, WORD subtype, const Bytes& command, WORD flags, DWORD requestId, WORD sequence)
{
    // The length counts family, subtype, flags and request id (2 + 2 + 2 + 4 = 10) plus the
    // command: 3 command bytes give 13, in a frame of 19.
    return Cat({Hex("2A 02"), U16(sequence), U16(static_cast<WORD>(10 + command.size())), U16(family), U16(subtype),
                U16(flags), U32(requestId), command});
}

Bytes CommandOf(const Bytes& frame)
{
    // A frame of 16 bytes or fewer has no command data and gives an empty result.
    return frame.size() > 16 ? Bytes(frame.begin() + 16, frame.end()) : Bytes();
}

CJuxString Str(const char16_t* text)
{
    return CJuxString(text);
}

std::string Utf8(const CJuxString& text)
{
    // 65001 is the Windows code page number for UTF-8.
    unsigned char* b = text.GetBuffer(65001);
    std::string out = b ? reinterpret_cast<const char*>(b) : "";
    text.FreeBuffer(b);
    return out;
}
