/*
 * Builds a packet body by appending to a growing byte container, with numbers converted in a small
 * local array and passed on to Bytes().
 */
#include "CPacketWriter.h"

#include "CPacker.h"
#include "CTLVCol.h"

void CPacketWriter::U16(WORD value)
{
    BYTE b[2];
    CPacker::Pack16(b, value);
    Bytes(b, 2);
}

void CPacketWriter::U32(DWORD value)
{
    BYTE b[4];
    CPacker::Pack32(b, value);
    Bytes(b, 4);
}

void CPacketWriter::U16LE(WORD value)
{
    BYTE b[2];
    CPacker::Pack16LE(b, value);
    Bytes(b, 2);
}

void CPacketWriter::U32LE(DWORD value)
{
    BYTE b[4];
    CPacker::Pack32LE(b, value);
    Bytes(b, 4);
}

void CPacketWriter::Bytes(const void* data, size_t count)
{
    // A null pointer is fine with a zero count, as for an empty TLV value.
    if (count == 0)
        return;
    const BYTE* p = static_cast<const BYTE*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

// The length field has 16 bits, so a value must not exceed 65535 bytes.
void CPacketWriter::Tlv(WORD type, const void* value, size_t length)
{
    U16(type);
    U16(static_cast<WORD>(length));
    Bytes(value, length);
}

void CPacketWriter::TlvCol(const CTLVCol& col, bool littleEndian)
{
    for (size_t i = 0; i < col.size(); ++i) {
        const CTLV& item = col[i];
        if (littleEndian) {
            U16LE(item.GetType());
            U16LE(item.GetDataLength());
        } else {
            U16(item.GetType());
            U16(item.GetDataLength());
        }
        Bytes(item.GetData(), item.GetDataLength());
    }
}

void CPacketWriter::Patch16(size_t offset, WORD value)
{
    // Overwrites two bytes already written; an offset without two such bytes is ignored.
    if (offset + 2 <= m_bytes.size())
        CPacker::Pack16(&m_bytes[offset], value);
}
