/*
 * Bounds-checked cursor over a byte buffer that it does not own. Failure is sticky: after one
 * short read, later reads give 0 or null and move nothing. Callers can therefore read a run of
 * fields and check Ok() once.
 */
#include "CPacketReader.h"

#include "CPacker.h"

// A null buffer or negative length counts as empty, and a start outside the data makes the reader
// failed from the beginning.
CPacketReader::CPacketReader(const BYTE* data, int length, int position)
    : m_data(data), m_length(data && length > 0 ? length : 0), m_position(position)
{
    if (position < 0 || position > m_length) {
        m_position = m_length;
        m_failed = true;
    }
}

bool CPacketReader::Take(int count)
{
    // Comparing with the bytes left avoids the overflow that m_position + count could cause.
    if (m_failed || count < 0 || count > m_length - m_position) {
        m_failed = true;
        return false;
    }
    return true;
}

bool CPacketReader::Seek(int position)
{
    if (m_failed || position < 0 || position > m_length) {
        m_failed = true;
        return false;
    }
    m_position = position;
    return true;
}

bool CPacketReader::Skip(int count)
{
    if (!Take(count))
        return false;
    m_position += count;
    return true;
}

BYTE CPacketReader::U8()
{
    if (!Take(1))
        return 0;
    return m_data[m_position++];
}

WORD CPacketReader::U16()
{
    if (!Take(2))
        return 0;
    WORD v = CPacker::Unpack16(m_data + m_position);
    m_position += 2;
    return v;
}

DWORD CPacketReader::U32()
{
    if (!Take(4))
        return 0;
    DWORD v = static_cast<DWORD>(CPacker::Unpack32(m_data + m_position));
    m_position += 4;
    return v;
}

WORD CPacketReader::U16LE()
{
    if (!Take(2))
        return 0;
    const BYTE* p = m_data + m_position;
    m_position += 2;
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD CPacketReader::U32LE()
{
    if (!Take(4))
        return 0;
    const BYTE* p = m_data + m_position;
    m_position += 4;
    // Without the casts, a high p[3] would be shifted into the sign bit of int.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

// The result points into the caller's buffer and is valid only as long as that buffer.
const BYTE* CPacketReader::Bytes(int count)
{
    if (!Take(count))
        return nullptr;
    const BYTE* p = m_data + m_position;
    m_position += count;
    return p;
}
