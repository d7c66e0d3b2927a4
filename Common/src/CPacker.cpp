/*
 * Converts integers and byte blocks to and from byte buffers, in big-endian order unless the name
 * ends in LE. The Pack and Unpack functions check no bounds and leave buffer sizes to the caller.
 * The Read functions test the remaining length through Fits first, then advance the caller's
 * position, so consecutive calls walk through a message.
 */
#include "CPacker.h"

#include <cstring>
#include <new>

void CPacker::Pack8(unsigned char* p, BYTE value)
{
    p[0] = value;
}

void CPacker::Pack16(unsigned char* p, WORD value)
{
    // High byte first: 0x1234 is stored as 12 34.
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value);
}

void CPacker::Pack16LE(unsigned char* p, WORD value)
{
    // Low byte first: 0x1234 is stored as 34 12.
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

void CPacker::Pack32(unsigned char* p, DWORD value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

void CPacker::Pack32LE(unsigned char* p, DWORD value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

void CPacker::PackBuffer(unsigned char* p, const unsigned char* source, int n)
{
    // A count of zero or less copies nothing, so the pointers are not touched then.
    if (n > 0)
        std::memcpy(p, source, static_cast<size_t>(n));
}

BYTE CPacker::Unpack8(const unsigned char* p)
{
    return p[0];
}

WORD CPacker::Unpack16(const unsigned char* p)
{
    return static_cast<WORD>((p[0] << 8) | p[1]);
}

DWORD CPacker::Unpack32(const unsigned char* p)
{
    // The cast comes before the shift because a byte of 0x80 or more, shifted by 24 as an int,
    // would reach the sign bit.
    return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) | p[3];
}

unsigned char* CPacker::UnpackBuffer(const unsigned char* p, int n)
{
    if (n < 0)
        return nullptr;
    // At least one byte is allocated, so an empty block is still distinct from the null that
    // reports failure. The caller frees the result with delete[].
    auto* block = new (std::nothrow) unsigned char[n > 0 ? static_cast<size_t>(n) : 1];
    if (block && n > 0)
        std::memcpy(block, p, static_cast<size_t>(n));
    return block;
}

namespace {
bool Fits(const unsigned char* data, int length, int pos, int n)
{
    // Compares n with what is left instead of adding pos + n, which could overflow. With length 10
    // and pos 8, 2 bytes fit and 3 don't.
    return data && pos >= 0 && n >= 0 && pos <= length && n <= length - pos;
}
}  // namespace

bool CPacker::Read8(const unsigned char* data, int length, int& pos, BYTE& value)
{
    // On failure both the position and the value stay as they were; the other Read functions keep
    // to this as well.
    if (!Fits(data, length, pos, 1))
        return false;
    value = data[pos++];
    return true;
}

bool CPacker::Read16(const unsigned char* data, int length, int& pos, WORD& value)
{
    if (!Fits(data, length, pos, 2))
        return false;
    value = Unpack16(data + pos);
    pos += 2;
    return true;
}

bool CPacker::Read16LE(const unsigned char* data, int length, int& pos, WORD& value)
{
    if (!Fits(data, length, pos, 2))
        return false;
    value = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return true;
}

bool CPacker::Read32(const unsigned char* data, int length, int& pos, DWORD& value)
{
    if (!Fits(data, length, pos, 4))
        return false;
    value = Unpack32(data + pos);
    pos += 4;
    return true;
}

bool CPacker::Read32LE(const unsigned char* data, int length, int& pos, DWORD& value)
{
    if (!Fits(data, length, pos, 4))
        return false;
    const unsigned char* p = data + pos;
    value = p[0] | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
    pos += 4;
    return true;
}

bool CPacker::ReadBuffer(const unsigned char* data, int length, int& pos, unsigned char* out, int n)
{
    if (!Fits(data, length, pos, n))
        return false;
    if (n > 0)
        std::memcpy(out, data + pos, static_cast<size_t>(n));
    // A read of zero bytes succeeds and leaves the position where it is.
    pos += n;
    return true;
}
