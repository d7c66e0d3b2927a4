/*
 * Holds one record of type, length and value and owns a private copy of the value bytes. The
 * constructors, copy assignment and Parse go through Load, which replaces type, length and block
 * together; moves hand the block over instead. Integer values are stored big-endian.
 */
#include "CTLV.h"

#include <cstring>
#include <new>
#include <utility>

#include "CPacker.h"

CTLV::CTLV() = default;

CTLV::CTLV(WORD type, BYTE value)
{
    Load(type, 1, &value);
}

CTLV::CTLV(WORD type, WORD value)
{
    unsigned char bytes[2];
    CPacker::Pack16(bytes, value);
    Load(type, 2, bytes);
}

CTLV::CTLV(WORD type, DWORD value)
{
    unsigned char bytes[4];
    CPacker::Pack32(bytes, value);
    Load(type, 4, bytes);
}

CTLV::CTLV(WORD type, WORD length, const unsigned char* value)
{
    Load(type, length, value);
}

// Takes no length, so the caller must ensure that the 4 header bytes and the value length they
// announce are readable.
CTLV::CTLV(const unsigned char* wire)
{
    Load(CPacker::Unpack16(wire), CPacker::Unpack16(wire + 2), wire + 4);
}

CTLV::CTLV(const CTLV& other)
{
    Load(other.m_type, other.m_length, other.m_value);
}

// The source is left with no block and length 0, so its destructor frees nothing.
CTLV::CTLV(CTLV&& other) noexcept
    : m_type(other.m_type), m_length(std::exchange(other.m_length, 0)), m_value(std::exchange(other.m_value, nullptr))
{
}

CTLV::~CTLV()
{
    delete[] m_value;
}

CTLV& CTLV::operator=(const CTLV& other)
{
    if (this != &other)
        Load(other.m_type, other.m_length, other.m_value);
    return *this;
}

CTLV& CTLV::operator=(CTLV&& other) noexcept
{
    if (this != &other) {
        delete[] m_value;
        m_type = other.m_type;
        m_length = std::exchange(other.m_length, 0);
        m_value = std::exchange(other.m_value, nullptr);
    }
    return *this;
}

void CTLV::Load(WORD type, WORD length, const unsigned char* value)
{
    unsigned char* copy = nullptr;
    if (length > 0 && value) {
        copy = new (std::nothrow) unsigned char[length];
        if (copy)
            std::memcpy(copy, value, length);
    }
    delete[] m_value;  // after the copy: value may point into the own block
    m_type = type;
    m_value = copy;
    // The length is 0 whenever there is no block, including after a failed allocation, so it never
    // announces bytes that aren't there.
    m_length = copy ? length : 0;
}

int CTLV::Parse(const unsigned char* data, int length)
{
    int pos = 0;
    WORD type = 0;
    WORD size = 0;
    // A record cut short gives 0 and leaves this object unchanged. The bytes 00 05 00 02 AA BB
    // give type 5, a value of 2 bytes and a return value of 6.
    if (!CPacker::Read16(data, length, pos, type) || !CPacker::Read16(data, length, pos, size) ||
        size > length - pos)
        return 0;
    Load(type, size, data + pos);
    return pos + size;
}
