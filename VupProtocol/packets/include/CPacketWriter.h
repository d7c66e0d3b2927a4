// Growing byte buffer for the content of an outgoing packet. Numbers are
// big-endian unless the name ends in LE.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CTLVCol;

class CPacketWriter {
public:
    void U8(BYTE value) { m_bytes.push_back(value); }
    void U16(WORD value);
    void U32(DWORD value);
    void U16LE(WORD value);
    void U32LE(DWORD value);
    void Bytes(const void* data, size_t count);
    void Bytes(const std::string& data) { Bytes(data.data(), data.size()); }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    // TLV header then value (big-endian type and length).
    void Tlv(WORD type, const void* value, size_t length);
    void Tlv(WORD type, const std::string& value) { Tlv(type, value.data(), value.size()); }
    // The collection's items in order; little-endian type and length when asked.
    void TlvCol(const CTLVCol& col, bool littleEndian = false);

    // Writes a 16-bit value later, at an offset already written.
    void Patch16(size_t offset, WORD value);

    size_t Size() const { return m_bytes.size(); }
    const BYTE* Data() const { return m_bytes.data(); }
    const std::vector<BYTE>& Buffer() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};
